#pragma once
// What the print preview and its page-range dialog decide, without their windows: the zoom and
// its bounds, the fitted zooms, the page navigation and the edits' rules, where the page and its
// thumbnails are drawn, and the texts that change with the target.

#include "platform/rtl/ResourceString.h"
#include "printing/CibleRapport.h"

#include <QRect>
#include <QString>
#include <functional>

namespace orv {

ORV_RESOURCESTRING(ApercuImp_RS_Page, u"Page")
ORV_RESOURCESTRING(ApercuImp_RS_NombreEntierAttendu, u"Nombre entier attendu !")
ORV_RESOURCESTRING(ApercuImp_RS_PageSur_DD, u" Page %d sur %d")
ORV_RESOURCESTRING(ApercuImp_RS_ApercuAvantGeneration, u"Aperçu avant génération")
ORV_RESOURCESTRING(ApercuImp_RS_ApercuAvantImpression, u"Aperçu avant impression")
ORV_RESOURCESTRING(ApercuImp_RS_ImprimerMailer, u"Imprimer/Mailer")
ORV_RESOURCESTRING(ApercuImp_RS_Generer, u"Générer")
ORV_RESOURCESTRING(ApercuImp_RS_Imprimer, u"Imprimer")
ORV_RESOURCESTRING(ApercuImp_RS_MemoireInsuffisante, u"Mémoire insuffisante pour afficher la page")
ORV_RESOURCESTRING(ApercuImp_RS_PageCourante_D, u"Page courante (n°%d)")

class TModeleApercu
{
public:
    static constexpr int ZoomMin = 20;
    static constexpr int ZoomMax = 240;
    static constexpr int PasZoom = 20;

    explicit TModeleApercu(TypeCibleRapport ACible) : FCible(ACible) {}

    // A report without pages is not taken: the preview then shows nothing.
    void SetNombrePages(int ANombre);
    int NombrePages() const { return FNombrePages; }
    int PageCourante() const { return FPageCourante; }
    int Zoom() const { return FZoom; }
    void SetZoom(int AZoom) { FZoom = BornerZoom(AZoom); }
    int PremierePageImp = 1;
    int DernierePageImp = 1;

    static int BornerZoom(int AZoom) { return std::clamp(AZoom, ZoomMin, ZoomMax); }
    void ZoomMoins() { SetZoom(FZoom - PasZoom); }
    void ZoomPlus() { SetZoom(FZoom + PasZoom); }
    bool ZoomPlusActif() const { return FZoom < 221; }
    bool ZoomMoinsActif() const { return FZoom > 39; }

    // The zoom that shows the whole page (or its width) in a view of ABoite screen pixels, with
    // the non-printable left and top margins (screen pixels) on both sides and the page in
    // millimetres.
    static int ZoomAjuste(QSize ABoite, QPoint AMarges, QSizeF APageMm, double APixelsParPouce);
    static int ZoomLargeur(QSize ABoite, QPoint AMarges, QSizeF APageMm, double APixelsParPouce);

    // The edits: false when the text is not a whole number (the page edit keeps its page).
    bool SaisirZoom(const QString& ATexte);
    bool SaisirPage(const QString& ATexte);
    static QString TitreSaisieInvalide() { return QStringLiteral("Saisie invalide"); }
    static QString MessageSaisieInvalide(const QString& ATexte);

    void AllerPremierePage() { AllerPage(1); }
    void AllerPagePrecedente() { AllerPage(FPageCourante - 1); }
    void AllerPageSuivante() { AllerPage(FPageCourante + 1); }
    void AllerDernierePage() { AllerPage(FNombrePages); }
    void AllerPage(int APage);
    bool PrecedenteActive() const { return FPageCourante > 1; }
    bool SuivanteActive() const { return FPageCourante < FNombrePages; }
    // The wheel over the thumbnails turns pages (up: previous), over the page it zooms (up: out).
    void Molette(bool ASurMiniatures, bool AVersLeHaut);

    QString TexteZoom() const { return QString::number(FZoom) + QLatin1Char('%'); }
    QString TextePage() const { return QStringLiteral("Page ") + QString::number(FPageCourante); }
    QString TextePanneauZoom() const { return QLatin1Char(' ') + TexteZoom(); }
    QString TextePanneauPage() const;

    QString Titre() const;
    QString TexteBoutonImprimer() const;
    bool BoutonOutilVisible(bool AUnDocumentParRessource) const
    {
        return FCible == TypeCibleRapport::impCibleImprimante && !AUnDocumentParRessource;
    }
    // The window's size for the main window's, by the report's orientation.
    static QSize TailleFenetre(TPrinterOrientation AOrientation, QSize APrincipale);

    // The page's rectangle in the image and the image's size, at the current zoom.
    QRect RectPage(QSizeF APageMm, QPoint AMarges, double APixelsParPouce) const;
    static QSize TailleImage(const QRect& ARectPage, QPoint AMarges);

    // Draws through ADessiner (false when the image could not be made at that zoom); each
    // failure lowers the zoom by a step, down to the smallest, and a failure there raises
    // EExceptionImpression rather than trying forever.
    void DessinerAvecRepli(const std::function<bool(int)>& ADessiner);

    // Where a thumbnail's page goes in its cell: AHauteurTexte is the page number's line, the
    // page and its non-printable margins in any one unit.
    static QRect RectMiniature(const QRect& ACellule, int AHauteurTexte, QSizeF APage, const QMarginsF& AMarges);

private:
    TypeCibleRapport FCible;
    int FNombrePages = 0;
    int FPageCourante = 1;
    int FZoom = 100;
};

// The page-range dialog's document and rules.
class TConfigurationPagesImp
{
public:
    enum class TypeSelection : uint8_t { Toutes, PageCourante, PagesChoisies };

    void Ouvrir(int ANombrePages, int APageCourante, int ANombreCopies);
    // More than one page: the range choices are offered.
    bool ChoixActifs() const { return FNombrePages > 1; }

    void ChoisirToutes();
    void ChoisirPageCourante();
    void ChoisirPages() { Selection = TypeSelection::PagesChoisies; }
    // Leaving an edit: the text it shows afterwards.
    QString QuitterPremierePage(const QString& ATexte);
    QString QuitterDernierePage(const QString& ATexte);
    QString SaisirCopies(const QString& ATexte);

    QString TexteRadioPageCourante() const;
    static QString TexteRadioPages() { return QStringLiteral("Pages de"); }

    TypeSelection Selection = TypeSelection::Toutes;
    int PremierePage() const { return FPremierePage; }
    int DernierePage() const { return FDernierePage; }
    int NombreCopies() const { return FNombreCopies; }

private:
    int FNombrePages = 0;
    int FPageCourante = 0;
    int FPremierePage = 0;
    int FDernierePage = 0;
    int FNombreCopies = 0;
};

} // namespace orv
