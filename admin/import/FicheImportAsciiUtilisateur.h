#pragma once
// The text-file user import window: the file, its separator and header lines, the mapping frame
// with its dry run, the format file, and the import with its report. The rules are the driver's
// (TPiloteImportAsciiUtilisateur); the window hands it what the controls hold and shows what it
// answers.
//
// Main thread only.

#include "importexport/utilisateurs/PiloteImportAsciiUtilisateur.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;

namespace orv {

class TFrameImportSelectionChamps;
class TKXbsSkinButton;
class TKXbsSkinComboBox;
class TKXbsSkinEdit;
class TKXSkinCheckBox;
class TKXSkinRadioButton;

ORV_RESOURCESTRING(EcrImportAsciiUtilisateur_RS_Titre, u"Import de données")
ORV_RESOURCESTRING(EcrImportAsciiUtilisateur_RS_ChoisirFichier, u"Choisissez le fichier à importer")
ORV_RESOURCESTRING(EcrImportAscii_RS_FichiersFormat, u"Fichiers de format d'import")

class TFicheImportAsciiUtilisateurOV : public QDialog
{
public:
    // AActualiser: the screen that opened the window refreshes itself after an import.
    explicit TFicheImportAsciiUtilisateurOV(QWidget* AParent = nullptr, std::function<void()> AActualiser = {});
    ~TFicheImportAsciiUtilisateurOV() override;

    TPiloteImportAsciiUtilisateur& Pilote() { return *FPilote; }
    TFrameImportSelectionChamps& Cadre() const { return *FCadre; }

    // The file dialog; cancelled: false and nothing changes.
    bool ChoisirFichierAImporter();
    // The file taken as chosen (the dialog's answer).
    void OuvrirFichier(const QString& ANomFichier);
    // The window as it shows (FormShow): the format read, the options shown, the preview.
    void Preparer();
    int exec() override;
    void done(int AResultat) override;

    void Importer();
    void EnregistrerFormat();
    void ChargerFormat();

private:
    void MontrerOptions();
    void RafraichirApercu();
    void ChoisirSeparateur(int ATag);

    std::unique_ptr<TPiloteImportAsciiUtilisateur> FPilote;
    TFrameImportSelectionChamps* FCadre;
    TKXbsSkinComboBox* FChoixDonnees;
    QLabel* FNomFormat;
    QLabel* FNomFichier;
    TKXSkinRadioButton* FSelTab;
    TKXSkinRadioButton* FSelPointVirgule;
    TKXSkinRadioButton* FSelEspace;
    TKXSkinRadioButton* FSelVirgule;
    TKXSkinRadioButton* FSelAutre;
    TKXbsSkinEdit* FEditAutre;
    TKXSkinCheckBox* FChampsPremiereLigne;
    TKXbsSkinComboBox* FLignesIgnorees;
    TKXSkinCheckBox* FToutVisualiser;
    TKXSkinCheckBox* FFermerImport;
    TKXbsSkinButton* FImporter;
    bool FAffichageOptions = false;
};

// Made, its file chosen and, only then, shown modally; freed afterwards.
void OuvrirImportAsciiUtilisateur(QWidget* AParent, std::function<void()> AActualiser);

} // namespace orv
