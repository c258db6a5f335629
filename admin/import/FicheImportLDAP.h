#pragma once
// The LDAP user import window: the connection, the object classes and the filter, the mapping
// frame with its dry run and its column choice, the format file, and the import with its report.
// The users' import is the only one the program offers, so the window is that variant directly
// over its driver (TPiloteImportLDAPUtilisateur).
//
// Main thread only.

#include "importexport/utilisateurs/PiloteImportLDAPUtilisateur.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;

namespace orv {

class TFrameImportSelectionChamps;
class TKXbsSkinButton;
class TKXbsSkinComboBox;
class TKXbsSkinEdit;
class TKXbsSkinPasswordEdit;
class TKXSkinCheckBox;

ORV_RESOURCESTRING(FicheImportLDAP_RS_Titre, u"Import de données depuis un LDAP")
ORV_RESOURCESTRING(FicheImportLDAP_RS_SelectionPromotions, u"Sélection des promotions")

class TFicheImportUtilisateurOV : public QDialog
{
public:
    explicit TFicheImportUtilisateurOV(QWidget* AParent = nullptr, std::function<void()> AActualiser = {},
                                       TypeFabriqueAnnuaireLdap AFabrique = CreerAnnuaireLdap);
    ~TFicheImportUtilisateurOV() override;

    TPiloteImportLDAPUtilisateur& Pilote() { return *FPilote; }
    TFrameImportSelectionChamps& Cadre() const { return *FCadre; }

    // The window as it shows (FormShow).
    void Preparer();
    int exec() override;
    void done(int AResultat) override;

    TypeSaisieConnexionLDAP Saisie() const;
    void Connecter();
    void AppliquerFiltre();
    void Importer();
    void EnregistrerFormat();
    void ChargerFormat();
    // The multiple choice of classes; a test may replace it (false: nothing ticked or cancelled).
    std::function<bool(QStringList&)> ChoisirClassesMultiples;

private:
    void MontrerConnexion();
    void MontrerClasses();
    void MontrerApercu();
    void DesactiverApercu();
    void ChangerClasse(int AIndex);
    bool ChoisirClassesParSelection(QStringList& AClasses);

    std::unique_ptr<TPiloteImportLDAPUtilisateur> FPilote;
    TFrameImportSelectionChamps* FCadre;
    QWidget* FPanelVisualisation;
    QLabel* FNomFormat;
    TKXbsSkinComboBox* FChoixDonnees;
    TKXbsSkinEdit* FURL;
    TKXbsSkinEdit* FRacine;
    TKXbsSkinEdit* FLogin;
    TKXbsSkinPasswordEdit* FMotDePasse;
    TKXSkinCheckBox* FAnonyme;
    TKXSkinCheckBox* FMemoriserMdp;
    TKXSkinCheckBox* FNonChiffre;
    TKXbsSkinComboBox* FObjectClass;
    TKXbsSkinEdit* FFiltre;
    TKXSkinCheckBox* FToutVisualiser;
    TKXSkinCheckBox* FFermerImport;
    TKXbsSkinButton* FImporter;
    bool FAffichage = false;
};

void OuvrirImportLDAPUtilisateur(QWidget* AParent, std::function<void()> AActualiser);

} // namespace orv
