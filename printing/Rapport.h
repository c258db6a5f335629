#pragma once
// A report: its printables, the sources they are run over, the pages they fill and the documents
// the pages are filed into, and the generation that lays the blocks out page by page with the
// header, the footer and the page numbers.
//
// The target is reduced here to what the generation needs (resolution, sheet, pages as display
// lists, documents); a printer, the screen and PDF files take the pages from it.

#include "platform/graphique/ListeAffichage.h"
#include "printing/BlocImpression.h"
#include "printing/ConvertisseurUnitesImp.h"
#include "printing/OptionsImpression.h"

#include <QDateTime>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(ChainesImpression_RS_DocumentSansNom, u"DocumentSansNom")
ORV_RESOURCESTRING(ChainesImpression_RS_Page, u"Page")

class TRapport;

// The wait gauge a screen hands to a report; it also carries the user's request to stop.
class IProgressionImpression
{
public:
    virtual ~IProgressionImpression() = default;
    virtual void Initialiser(int AMax) = 0;
    virtual void Avancer(int AVariation) = 0;
    virtual bool ArretDemande() const = 0;
    virtual void SetTitre(const QString&) {}
    virtual void SetTexte(const QString&) {}
    virtual void Afficher(bool) {}
};

// One run of the printables (a resource: a teacher, a class...).
class TSourceImprimable
{
public:
    virtual ~TSourceImprimable() = default;
    bool SautPageForcer = true;
    QString Nom;
};

// Block option bits that a printable answers with its block size.
inline constexpr int impBlocNouvellePage = 1;
inline constexpr int impBlocForceAGauche = 2;
inline constexpr int impBlocNonAdaptatif = 4;
inline constexpr int impBlocHauteurMinimale = 8;
inline constexpr int impBlocSauter = 64;

class TImprimable
{
public:
    virtual ~TImprimable() = default;

    TOptionsImprimable Options;

    virtual void SetSourceImprimable(TSourceImprimable* ASource) { FSource = ASource; }
    virtual void DebuterImpression() {}
    virtual void TerminerImpression() {}
    virtual bool ResteAImprimer() = 0;
    // The size of the next block and its option bits.
    virtual QSize CalculerTailleBloc(bool APageVierge, bool ARenvois, int& AOptions) = 0;
    virtual bool EstTermine() { return false; }
    virtual void ElementSuivant() {}
    // True when the block received content.
    virtual bool ImprimerBloc(TBlocImpression& ABloc, bool APageVierge) = 0;
    virtual int HauteurMinimaleBloc(TBlocImpression&) { return 0; }
    virtual bool RenvoisAImprimer() { return false; }
    virtual void ImprimerRenvois(TBlocImpression&, bool) {}
    // May draw a page heading and move the free area's origin and size.
    virtual void ReserverEntetePage(TBlocImpression&, QPoint&, QSize&) {}
    // The document the current page goes into; empty: the unnamed document.
    virtual QString NouveauDocument() { return FSource != nullptr ? FSource->Nom : QString(); }
    virtual TPrinterOrientation GetOrientationCourante() const = 0;

    void SetRapport(TRapport* ARapport) { FRapport = ARapport; }

protected:
    TRapport* FRapport = nullptr;
    TSourceImprimable* FSource = nullptr;
};

struct TDocument
{
    QString Nom;
    std::set<int> Pages; // page numbers from 1, ascending
};

class TListeDocuments
{
public:
    static QString NomDocumentSansNom() { return ChainesImpression_RS_DocumentSansNom(); }
    // Files a page under a name; a page lies in one document only.
    void AjouterPage(int APage, const QString& ANom);
    void Vider() { FDocuments.clear(); }
    const std::vector<TDocument>& Documents() const { return FDocuments; }
    const TDocument* DocumentDePage(int APage) const;
    int NbPagesTotal() const;

private:
    std::vector<TDocument> FDocuments;
};

// Where a report's pages go. The pages are always recorded as display lists at the target's
// resolution (600 dpi simulated by default); a target takes them from here to a printer, a PDF
// file or the screen. This base is the simulated target that only keeps the pages.
class TCibleRapport
{
public:
    explicit TCibleRapport(std::unique_ptr<TOptionsCible> AOptions = std::make_unique<TOptionsCible>())
        : FOptions(std::move(AOptions))
    {}
    virtual ~TCibleRapport() = default;
    TCibleRapport(const TCibleRapport&) = delete;
    TCibleRapport& operator=(const TCibleRapport&) = delete;

    TOptionsCible& Options() { return *FOptions; }
    const TOptionsCible& Options() const { return *FOptions; }

    virtual void ConfigurerCible() {}
    // Takes back into the options what the device now holds (after its own dialog changed it);
    // ACibleModifie: the paper is not the one the options had.
    virtual void LireConfigurationCible(bool& ACibleModifie) { ACibleModifie = false; }
    // Puts back what ConfigurerCible changed on a shared device.
    virtual void RestaurerCible() {}
    virtual std::unique_ptr<TConvertisseurUnitesImp> CreerConvertisseur() const;
    // The sheet in device pixels for an orientation.
    virtual QSize TaillePhysiquePage(TPrinterOrientation AOrientation) const;
    virtual void OrienterCible(TPrinterOrientation AOrientation) { FOrientation = AOrientation; }
    TPrinterOrientation Orientation() const { return FOrientation; }
    // Whether a report's pages for this target may be generated on a worker (see GenererPages).
    virtual bool GenerationHorsFilPrincipal() const { return true; }
    // Sends the pages on (generating them first when there are none); false when nothing went.
    virtual bool Lancer() { return false; }

    void LireOptions(const TProprietes& AProprietes) { FOptions->LireProps(AProprietes); }
    void EcrireOptions(TProprietes& AProprietes) const { FOptions->EcrireProps(AProprietes); }

    TRapport* Rapport() const { return FRapport; }

    // Paper in tenths of a millimetre, portrait (A4 by default).
    QSize Papier{2100, 2970};
    int Resolution = TConvertisseurUnitesImp::PixelsPerInchSimule();

    std::vector<std::unique_ptr<TListeAffichage>> Pages;
    std::vector<QSize> TaillesPages;
    // Each page's orientation, as it was generated.
    std::vector<TPrinterOrientation> OrientationsPages;
    TListeDocuments Documents;

    // Writes every page to a PDF file (one page per sheet, at the target's resolution).
    bool EcrirePdf(const QString& AChemin, const QString& ATitre) const;

protected:
    std::unique_ptr<TOptionsCible> FOptions;

private:
    friend class TRapport;
    TRapport* FRapport = nullptr;
    // Set by a generation on its worker, read by the GUI thread meanwhile.
    std::atomic<TPrinterOrientation> FOrientation = TPrinterOrientation::poLandscape;
};

class TRapport
{
public:
    explicit TRapport(TCibleRapport& ACible);
    ~TRapport();
    TRapport(const TRapport&) = delete;
    TRapport& operator=(const TRapport&) = delete;

    TOptionsRapport Options;
    TReservationRectsNumeroPage ReservationsNumeros;
    // The maker's mention at the end of the footer; the year follows it.
    QString MentionEditeur = QStringLiteral("© ORVENTA");
    // The date the header shows; the current time when not set (tests pin it).
    std::function<QDateTime()> Maintenant = [] { return QDateTime::currentDateTime(); };

    void AjouterImprimable(TImprimable* AImprimable);
    void AjouterSource(TSourceImprimable* ASource) { FSources.push_back(ASource); }

    // Raises EExceptionImpressionAucuneDonnee when nothing was drawn; on any failure the pages
    // are dropped and no unit converter is left behind.
    // On the GUI thread, which also serves the protocol, the pages of a target that allows it are
    // generated on a worker while the loop keeps serving (the user's input held back), and handed
    // to the target once whole: the printables then run on that worker and must touch nothing the
    // loop's handlers touch; the gauge is told from the GUI thread.
    void GenererPages();

    // The target's pages; during the generation, on its own thread, the pages made so far.
    int NbPages() const;
    // Long work over the pages (their generation, a target writing them): on the GUI thread and
    // when AHorsFilPrincipal, on a worker while the loop keeps serving, the gauge told from the
    // GUI thread; elsewhere, on the calling thread. Raises while another is under way.
    void ExecuterTravailLong(const std::function<void()>& ATravail, bool AHorsFilPrincipal);
    // Drops the pages and their documents, and lets the target put its device back.
    void LibererPages();
    // Sends the pages to the target (generating them when there are none).
    bool Lancer() { return FCible.Lancer(); }
    // The pages made for a preview; a target then sends them as they are.
    void LancerApercu()
    {
        FEstApercu = true;
        GenererPages();
    }
    void LibererApercu()
    {
        FEstApercu = false;
        LibererPages();
    }
    bool EstApercu() const { return FEstApercu; }

    // Progress: nothing without a gauge. Progresser raises EExceptionImpressionInterruption
    // once the user asked to stop.
    IProgressionImpression* Progression = nullptr;
    void InitProgression(int AMax);
    void Progresser(int AVariation = 1);
    void TitreInfoProgression(const QString& ATitre);
    void TextInfoProgression(const QString& ATexte);
    void AfficherProgression();
    void MasquerProgression();
    TCibleRapport& Cible() { return FCible; }

    // Layout (also used by printables).
    TBlocImpression* GetBloc(const TGouttieres* AGouttieres, QSize ATailleBloc, bool AForceAGauche);
    void ReleaseBloc(TBlocImpression*& ABloc, bool AEstResteVierge);
    void AppliquerBlocAdaptatif(const TBlocImpression& ABloc);
    QSize TailleLibrePage() const;
    static QSize DecoupageRegulier(int ANbBlocsX, int ANbBlocsY, const TGouttieres* AGouttieres, QSize ATaille);
    QSize DecoupageRegulierDeLaPage(int ANbBlocsX, int ANbBlocsY, const TGouttieres* AGouttieres) const;
    void CalculerMiseEnPage();
    QPoint OriginePage() const { return FOriginePage; }
    QSize TaillePage() const { return FTaillePage; }
    int HauteurReelPiedPage() const { return FHauteurReelPiedPage; }
    TRectImp RectEntete() const { return FRectEntete; }

private:
    void Generer();
    bool GenererSource(TSourceImprimable* ASource);
    void NouvellePage(bool APremierePage);
    void DebuterPage();
    void TerminerPage();
    void ImprimerNumerosDePage();
    void InitialiserPositionsLibres();
    void SupprimerDernierePage();
    void RepeterPourMassicotage();
    void ViderPages();
    Canvas& CanvasCourant();
    QString TexteMention() const;

    TCibleRapport& FCible;
    std::vector<TImprimable*> FImprimables;
    std::vector<TSourceImprimable*> FSources;
    TImprimable* FImprimableCourant = nullptr;
    TRepartiteurBloc FRepartiteur;

    TBlocImpression FBloc;
    bool FBlocEstReserve = false;
    QPoint FOriginePage;
    QSize FTaillePage;
    QPoint FOriginePourNouvellePage;
    QSize FTaillePourNouvellePage;
    QPoint FPosBlocLibre;
    int FPosLigneLibreY = 0;
    QPoint FAnciennePosBlocLibre;
    int FAnciennePosLigneLibreY = -1;
    QSize FTaillePapier;
    int FHauteurReelPiedPage = 0;
    TRectImp FRectEntete;
    TPrinterOrientation FOrientationPage = TPrinterOrientation::poLandscape;

    // The generation's own state.
    bool FQuelqueChoseImprime = false;
    bool FDernierBlocUtilise = true;
    bool FPageVierge = true;
    bool FImpressionRenvois = false;
    bool FPageFermee = false;
    TBlocImpression* FBlocTenu = nullptr;
    bool FEstApercu = false;

    // The pages being generated, the target's once whole.
    struct TPagesEnCours
    {
        std::vector<std::unique_ptr<TListeAffichage>> Pages;
        std::vector<QSize> TaillesPages;
        std::vector<TPrinterOrientation> OrientationsPages;
        TListeDocuments Documents;
    };
    TPagesEnCours FEnCours;
    bool FEnGeneration = false;
    bool FTravailLong = false;
    // The pages the layout works on: those being generated, or the target's when the layout is
    // driven outside a generation.
    struct TPagesTravail
    {
        std::vector<std::unique_ptr<TListeAffichage>>& Pages;
        std::vector<QSize>& TaillesPages;
        std::vector<TPrinterOrientation>& OrientationsPages;
        TListeDocuments& Documents;
    };
    TPagesTravail Travail();
};

} // namespace orv
