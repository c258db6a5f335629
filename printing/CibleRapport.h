#pragma once
// The targets a report's pages go to: the printer (one print job per document), the screen (the
// pages kept for a preview) and PDF files (one file per document, protected on request), and the
// list of targets a print screen offers, with their options in a property tree.
//
// What needs a person (the save dialog, the page-count question, opening the folder, the error
// box) goes through the seams below, so that a caller without windows and the tests decide.

#include "platform/rtl/ResourceString.h"
#include "printing/Rapport.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class QIODevice;

namespace orv {

ORV_RESOURCESTRING(ImpressionCible_RS_MsgInfos,
                   u"Vous avez lancé une impression de %d pages. Confirmez-vous cette impression ?")
ORV_RESOURCESTRING(ImpressionCible_RS_Attention, u"Attention !")
ORV_RESOURCESTRING(ChainesImpression_RS_TxtCibleGenerationImage, u"Génération en cours...")
ORV_RESOURCESTRING(ChainesImpression_RS_TxtCibleImpression, u"Impression")
ORV_RESOURCESTRING(ChainesImpression_RS_EnCours, u"en cours...")
ORV_RESOURCESTRING(ChainesImpression_RS_CreationFichierPDF, u"Création des fichiers PDF")
ORV_RESOURCESTRING(ChainesImpression_RS_VerifiezOuverturePDF,
                   u"Vérifiez qu'il n'est pas déjà ouvert par un autre programme.")
ORV_RESOURCESTRING(ChainesImpression_RS_Creation, u"Création de ")
ORV_RESOURCESTRING(ChainesImpression_RS_Impossible, u"impossible")
ORV_RESOURCESTRING(ImpressionCible_RS_ImpressionNonCommencee, u"L'impression n'a pas pu commencer")
ORV_RESOURCESTRING(ImpressionCible_RS_ImpressionInterrompue, u"L'impression n'a pas pu continuer")
ORV_RESOURCESTRING(ImpressionCible_RS_FichierProtege, u"Le fichier est protégé en écriture")
ORV_RESOURCESTRING(ImpressionCible_RS_EcriturePdfImpossible, u"Écriture du PDF impossible")

enum class TypeCibleRapport : uint8_t {
    impCibleAucune,
    impCibleImprimante,
    impCibleMail,
    impCiblePDF,
    impCibleICAL,
    impCiblePublication
};

// A printer's paper codes (9 is A4) and the page sizes they stand for.
std::optional<QPageSize::PageSizeId> TailleDeCodePapier(int ACode);
int CodePapierDeTaille(QPageSize::PageSizeId ATaille);

// The sheet a page goes on: the page's pixels (at its target's resolution) to the device's,
// turned by a quarter when the page's orientation is not the sheet's. Turning by -90 degrees
// puts the page above the sheet; it is brought down by exactly its width (the sheet's height),
// so that it lands on the sheet edge to edge.
QTransform TransformationPageSurFeuille(QSize ATaillePage, double AEchelle, bool APivoter);

class TCibleRapportImprimante : public TCibleRapport
{
public:
    // Without a printer: the system's default one.
    explicit TCibleRapportImprimante(std::unique_ptr<QPrinter> AImprimante = nullptr);
    ~TCibleRapportImprimante() override;

    TOptionsCibleImprimante& OptionsImprimante() { return static_cast<TOptionsCibleImprimante&>(*FOptions); }
    QPrinter& Imprimante() { return *FImprimante; }

    // Pages to print (from 1); 0 for the first or the last: the report's.
    int PremierePage = 0;
    int DernierePage = 0;

    // The Yes/No question (text, title); true for Yes. Without one, the answer is Yes.
    std::function<bool(const QString&, const QString&)> Question;
    // Called with the job's title before each job starts (a test sends each job to its own file).
    std::function<void(QPrinter&, const QString&)> AvantTravail;

    // Paper names with their codes, sorted by name.
    struct TFormatPapier
    {
        QString Nom;
        int Code = 0;
    };
    std::vector<TFormatPapier> FormatsPapier;
    // From the printer's own list.
    void ListerFormatsPapier();
    void ListerFormatsPapier(const QList<QPageSize>& ATailles);
    // Keeps the chosen paper when the printer has it, else A4, else its first format.
    void ControlerConfigurationCible();

    void ConfigurerCible() override;
    // The printer's paper, copies, resolution (the quality), collation and colour read back into
    // the options, its sheet in tenths of a millimetre into Papier (portrait); the paper is then
    // checked against the printer's list.
    void LireConfigurationCible(bool& ACibleModifie) override;
    // Straight to the printer, the options left as they are.
    void SetCollate(bool ACollate);
    void RestaurerCible() override;
    void OrienterCible(TPrinterOrientation AOrientation) override;
    // The generation turns the printer's page at each change of orientation and asks it for the
    // sheet, while the GUI thread's preview and dialogs use the same printer: it stays there.
    bool GenerationHorsFilPrincipal() const override { return false; }
    // True when the user wants the pages printed.
    bool ConfirmerNombrePages(int ANombre);
    bool Lancer() override;

private:
    struct TSauvegarde
    {
        QString NomImprimante;
        QPageLayout MiseEnPage;
        int NbCopies = 1;
        bool CopiesTriees = false;
        int ModeCouleur = 0;
    };
    void CalculerMargesNonImprimables();
    bool ImprimerDocument(const std::set<int>& APages, int APremiere, int ADerniere, const QString& ATitre);

    std::unique_ptr<QPrinter> FImprimante;
    std::optional<TSauvegarde> FSauvegarde;
};

// The pages sized to a document format, for display.
class TCibleRapportEcran : public TCibleRapport
{
public:
    TCibleRapportEcran() : TCibleRapportEcran(std::make_unique<TOptionsCibleImage>()) {}

    TOptionsCibleImage& OptionsImage() { return static_cast<TOptionsCibleImage&>(*FOptions); }
    const TOptionsCibleImage& OptionsImage() const { return static_cast<const TOptionsCibleImage&>(*FOptions); }

    void ConfigurerCible() override;
    // Nothing to read from a screen: the paper is the document's again.
    void LireConfigurationCible(bool& ACibleModifie) override;
    QSize TaillePhysiquePage(TPrinterOrientation AOrientation) const override;
    // The screen only shows what a preview asks for.
    bool Lancer() override { return false; }

    // Page ANumero (from 1) drawn on white at AEchelle times its size in device pixels.
    QImage ImagePage(int ANumero, double AEchelle) const;

protected:
    explicit TCibleRapportEcran(std::unique_ptr<TOptionsCibleImage> AOptions) : TCibleRapport(std::move(AOptions)) {}
};

class TCibleRapportPDF : public TCibleRapportEcran
{
public:
    TCibleRapportPDF() : TCibleRapportEcran(std::make_unique<TOptionsCiblePDF>()) {}

    TOptionsCiblePDF& OptionsPDF() { return static_cast<TOptionsCiblePDF&>(*FOptions); }

    // The save dialog: given the folder and the file name, gives back the chosen ones (name
    // without extension); false when cancelled. AConfirmerEcrasement: ask before replacing.
    std::function<bool(QString& ADossier, QString& ANom, bool AConfirmerEcrasement)> EnregistrerSous;
    std::function<void(const QString&)> OuvrirDossier;
    // An error (text, title).
    std::function<void(const QString&, const QString&)> AfficherErreur;

    bool Lancer() override;
    // The files the last Lancer wrote.
    const QStringList& FichiersEcrits() const { return FFichiersEcrits; }

    // The pages as one PDF (protected as the options say) in AChemin, by a temporary file
    // beside it renamed over it: a failure leaves the old file as it was. Raises
    // EExceptionImpression when the file cannot be written.
    void EcrireDocument(const std::set<int>& APages, const QString& AChemin, const QString& ATitre);

private:
    QStringList FFichiersEcrits;
};

class TListeCibleRapport
{
public:
    // Frees the target already in that slot.
    void AjouterCible(std::unique_ptr<TCibleRapport> ACible, TypeCibleRapport AType);
    TCibleRapport* GetCibleRapport(TypeCibleRapport AType) const;
    void Vider();
    static QString Cle(TypeCibleRapport AType);
    void LireOptions(const TProprietes& AProprietes);
    void EcrireOptions(TProprietes& AProprietes) const;

private:
    std::array<std::unique_ptr<TCibleRapport>, 5> FCibles;
};

} // namespace orv
