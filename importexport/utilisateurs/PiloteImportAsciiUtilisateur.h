#pragma once
// The rules of the text-file user import window, without the window: the separator choice, the
// header lines, the preview option, the dirty format and its file (the session value "Format
// Import", "DefautImport.xml" by default), and the import with its report. The window gives its
// choices (the file picked, the answer to a question) and shows what the driver says; the
// messages go through the simple-message handlers.

#include "importexport/ImportExportCorrespondance.h"
#include "importexport/ImportExportSauvegardeFormat.h"
#include "importexport/utilisateurs/SupImportBaseUtilisateurs.h"

#include <functional>
#include <memory>

namespace orv {

class TFileStream;
class IProgressionImport;
class TImportUtilisateurs;

ORV_RESOURCESTRING(EcrImportAsciiUtilisateur_RS_TitreRapport, u"Rapport d'import")
ORV_RESOURCESTRING(EcrImportAsciiUtilisateur_RS_ImportInterrompu_S, u"L'import a été interrompu : %s")
ORV_RESOURCESTRING(EcrImportAsciiUtilisateur_RS_RemplacerFormat,
                   u"Voulez-vous vraiment remplacer ce fichier par le nouveau format ?")
ORV_RESOURCESTRING(EcrImportAsciiUtilisateur_RS_EnregistrerAvantQuitter,
                   u"Avant de quitter, voulez-vous enregistrer ce format d'import ?")

// The separators the radio buttons carry in their tags; "Autre" carries 0.
inline constexpr int KTagTabulation = 9;
inline constexpr int KTagPointVirgule = 59;
inline constexpr int KTagEspace = 32;
inline constexpr int KTagVirgule = 44;
inline constexpr int KTagAutre = 0;

// What the option controls show.
struct TypeOptionsAffichees
{
    bool Tabulation = false;
    bool PointVirgule = false;
    bool Espace = false;
    bool Virgule = false;
    bool Autre = false;
    QString TexteAutre;
    bool Entete = false;
    // The item of the list "1" to "5"; the stored number stays what it is.
    int IndexLignesIgnorees = 1;
    bool LignesIgnoreesActif = false;
    bool ToutVisualiser = false;
    bool FermerApresImport = false;
};

struct TypeResultatImportTexte
{
    bool Reussi = false;
    // The report, partial when the import failed.
    QString Rapport;
    QString Erreur;
    // The window closes after the report box.
    bool Fermer = false;
};

// Saving a format over the window's own format file asks first (AConfirmerRemplacement, else a
// question box); any other file is written without asking.
bool RemplacementFormatAccepte(const QString& AFichier, const QString& ANomFormat,
                               const std::function<bool()>& AConfirmerRemplacement);

class TPiloteImportAsciiUtilisateur
{
public:
    // AActualiserOuvreur: the screen that opened the window refreshes itself; ARafraichirApercu:
    // the preview is shown again (the mapping frame's work).
    explicit TPiloteImportAsciiUtilisateur(std::function<void()> AActualiserOuvreur = {},
                                           std::function<void()> ARafraichirApercu = {});
    ~TPiloteImportAsciiUtilisateur();
    TPiloteImportAsciiUtilisateur(const TPiloteImportAsciiUtilisateur&) = delete;
    TPiloteImportAsciiUtilisateur& operator=(const TPiloteImportAsciiUtilisateur&) = delete;

    TViewImportBaseUtilisateurs& VueBase() const { return *FVueBase; }
    TViewImportSimulationUtilisateurs& VueSimulation() const { return *FVueSimulation; }
    TViewSourceImportTxt& VueSource() const { return *FVueSimulation->GetViewSourceTxt(); }
    TImportUtilisateurs* Import() const;
    TImportExportSauvegardeFormat& FormatFichier() { return FFormat; }
    // The correspondence the format file gave: the preview's reference.
    TCorrespondanceImport& CorrespondanceSauvee() { return FCorrespondanceSauvee; }

    // Where the default format lives; empty: the user's application folder.
    QString FDossierStockage;

    void SelectionnerTable(int APosition);

    // The file to import, opened for reading (others may read, not write). A file that cannot
    // be opened is reported and the previous one stays the source; the name is taken either way.
    void ChoisirFichierAImporter(const QString& ANomFichier);
    const QString& NomFichier() const { return FNomFichier; }
    bool AFichierOuvert() const { return bool(FFlux); }
    // The open file, which the window's preview reads through the dry-run view.
    TFileStream* Flux() const { return FFlux.get(); }

    // The window is shown: the last format (or the default one) read silently, the format clean.
    void Afficher();
    const QString& CheminFormat() const { return FCheminFormat; }
    // The format file's name without folder and extension.
    QString NomFormat() const;
    TypeOptionsAffichees OptionsAffichees() const;

    void ChoisirSeparateur(int ATag, const QString& ATexteAutre);
    void ChangerTexteAutre(const QString& ATexte, bool AAutreCoche);
    void ChangerEntete(bool AAvecEntete);
    void ChangerLignesIgnorees(int ANombre);
    void ChangerToutVisualiser(bool ATout);
    void ChangerFermerApresImport(bool AFermer);
    // An association changed in the mapping frame.
    void AssociationModifiee() { FModifie = true; }
    bool EstModifie() const { return FModifie; }

    // Saves the format into AFichier with the frame's correspondence. Replacing the current
    // format's file asks AConfirmerRemplacement first (nil: the simple-message question). A save
    // that fails keeps the former file current and the format dirty. Whether it was saved.
    bool EnregistrerFormat(const QString& AFichier, const TCorrespondanceImport* ACorrespondanceCadre,
                           const std::function<bool()>& AConfirmerRemplacement = {});
    // Reads a chosen format loudly and makes it current.
    bool ChargerFormat(const QString& AFichier);
    // Leaving the window: whether to ask to save the format first.
    bool DemanderEnregistrementAvantFermeture(bool AFermeParAnnulation) const
    {
        return FModifie && !AFermeParAnnulation;
    }

    // The import of the chosen file with the frame's associations, column by column name. The
    // report is shown in the box "Rapport d'import"; a failure shows the partial report with
    // the error. The opener is refreshed in every case.
    TypeResultatImportTexte Importer(const TCorrespondanceImport& ACorrespondanceCadre,
                                     IProgressionImport* AProgression = nullptr);

private:
    QString DossierStockage() const;
    void Rafraichir();

    std::function<void()> FActualiserOuvreur;
    std::function<void()> FRafraichirApercu;
    std::unique_ptr<TViewImportBaseUtilisateurs> FVueBase;
    std::unique_ptr<TViewImportSimulationUtilisateurs> FVueSimulation;
    TImportExportSauvegardeFormat FFormat;
    TCorrespondanceImport FCorrespondanceSauvee{true};
    QString FCheminFormat;
    QString FNomFichier;
    std::unique_ptr<TFileStream> FFlux;
    bool FModifie = false;
};

} // namespace orv
