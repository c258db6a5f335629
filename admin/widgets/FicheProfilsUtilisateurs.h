#pragma once
// The profiles screen: the profiles list on the left; on the right the categories of the
// selected profile, the rights group boxes built from the rights table, and the automatic
// disconnection. Every rule is the presenter's (admin/model/PresentateurProfilsUtilisateurs.h);
// the frame shows its answers and hands it the clicks.
//
// Main thread only.

#include "admin/model/PresentateurProfilsUtilisateurs.h"
#include "skin/widgets/KXSkinFrame.h"

#include <array>
#include <map>

namespace orv {

class TKXSkinListe;
class TKXSkinPanel;
class TKXSkinPanelTitre;
class TKXSkinGroupBox;
class TKXSkinCheckBox;
class TKXLabel;
class TKXbsSkinPanelEdit;

class TFicheProfilsUtilisateurs : public TKXSkinFrame
{
public:
    explicit TFicheProfilsUtilisateurs(QWidget* AParent = nullptr, TKXbsSkinData* ASkinData = nullptr);

    void SetUtilisateurConnecte(uint32_t ANumeroUtilisateur);
    void Actualiser();

    TPresentateurProfilsUtilisateurs& Presentateur() { return FPresentateur; }
    TKXSkinListe* ListeProfils() const { return FListeProfils; }
    TKXSkinListe* ListeCategorie() const { return FListeCategorie; }
    TKXSkinGroupBox* Boite(TypeBoiteDroits ABoite) const { return FBoites[size_t(ABoite)]; }
    TKXSkinCheckBox* Case(const QString& ANom) const;
    TKXSkinCheckBox* CaseDeconnexion() const { return FCBDeconnexion; }

    // What a click on the list does, for the screen's callers and the tests.
    void SelectionnerProfil(uint32_t ANumero);
    void SelectionnerCategorie(int ALigne);
    void CliquerCase(const QString& ANom);
    // The delay typed in place over its edit, in minutes.
    void SaisirDelai();

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void CreerListes();
    void CreerBoites();
    void ListeProfilsSurSelection();
    void ListeCategorieSurSelection();
    void MasquerPanneauxDroits();
    void AfficherDroits();
    void AfficherDeconnexionAutomatique();
    void DisposerDetails();
    void DisposerNotation();
    void AjusterColonneNom(int ALargeurGrille);

    TPresentateurProfilsUtilisateurs FPresentateur;
    TKXSkinPanel* FPanelGauche = nullptr;
    TKXSkinPanel* FPanelDroit = nullptr;
    TKXSkinPanel* FPanelDetails = nullptr;
    TKXSkinPanelTitre* FTitreListeProfils = nullptr;
    TKXSkinPanelTitre* FTitreAutorisations = nullptr;
    TKXSkinListe* FListeProfils = nullptr;
    TKXSkinListe* FListeCategorie = nullptr;
    std::array<TKXSkinGroupBox*, NombreBoitesDroits> FBoites{};
    std::map<QString, TKXSkinCheckBox*> FCases;
    QWidget* FPanelModif = nullptr;
    QWidget* FPanelModifEtConsult = nullptr;
    TKXSkinGroupBox* FGBDeconnexion = nullptr;
    TKXSkinCheckBox* FCBDeconnexion = nullptr;
    TKXbsSkinPanelEdit* FEditDelai = nullptr;
    TKXLabel* FLabelDelai = nullptr;
    TKXLabel* FLabelFinDeconnexion = nullptr;
    bool FAffichage = false;
    int32_t FColonneNom = 0;
    int32_t FColonneCategorie = 0;
};

// Files the screen under its display class.
void EnregistrerFicheProfilsUtilisateurs();
void RetirerFicheProfilsUtilisateurs();

} // namespace orv
