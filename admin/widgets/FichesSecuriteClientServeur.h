#pragma once
// The two frames of the tab "Sécurité": the security parameters ("Gérer la connexion par
// adresse") and the control panel ("Liste des connexions"). Every rule is their presenters'
// (admin/model/PresentateurParametresSecurite.h, PanneauControleSecurite.h); the frames show
// their answers and hand them the clicks.
//
// Main thread only.

#include "admin/model/PanneauControleSecurite.h"
#include "admin/model/PresentateurParametresSecurite.h"
#include "admin/widgets/FichesAffichage.h"
#include "skin/widgets/KXSkinFrame.h"

#include <array>

namespace orv {

struct IServeur;
class TKXLabel;
class TKXSkinCheckBox;
class TKXSkinCheckBoxGroupBox;
class TKXSkinGroupBox;
class TKXSkinListe;
class TKXSkinPanelTitre;
class TKXSkinRadioButton;
class TKXbsSkinButton;
class TKXbsSkinSlider;

class TFicheParametreSecuriteClientServeur : public TKXSkinFrame, public IActualisable
{
public:
    TFicheParametreSecuriteClientServeur(QWidget* AParent, const Ref<IServeur>& AServeur,
                                         const Ref<IAdminParametresSecuriteClientServeur>& AAdministration,
                                         TKXbsSkinData* ASkinData = nullptr);

    // Read-only while the server is active, editable otherwise.
    void Actualiser() override;

    TPresentateurParametresSecurite& Presentateur() { return FPresentateur; }
    TKXSkinListe* Liste(TypeListeSecurite AListe) const { return FListes[size_t(AListe)]; }
    TKXbsSkinSlider* Curseur() const { return FCurseur; }
    // A range typed on a list's creation row, as the two in-place inputs give it.
    bool AjouterPlage(TypeListeSecurite AListe, const QString& ADe, const QString& AA);

private:
    TKXSkinListe* CreerListe(QWidget* AParent, const QString& ANom, TypeListeSecurite AListe);
    void AfficherNiveau();
    // The controls brought to the presenter's state, without their events.
    void MettreAJour();
    void ActualiserListes();

    TPresentateurParametresSecurite FPresentateur;
    Ref<IServeur> FServeur;
    bool FSynchronisation = false;
    TKXSkinPanelTitre* FTitre = nullptr;
    TKXSkinGroupBox* FGroupeNiveau = nullptr;
    TKXbsSkinSlider* FCurseur = nullptr;
    std::array<TKXLabel*, 4> FNomsNiveaux{};
    TKXLabel* FTitreNiveau = nullptr;
    // Why nothing can be changed while the controller serves.
    TKXLabel* FCommentaireActif = nullptr;
    std::array<TKXLabel*, 3> FLignesNiveau{};
    TKXSkinGroupBox* FGroupePrivilegiees = nullptr;
    TKXSkinGroupBox* FGroupeControlees = nullptr;
    TKXSkinRadioButton* FParInterdiction = nullptr;
    TKXSkinRadioButton* FParAutorisation = nullptr;
    std::array<TKXSkinCheckBoxGroupBox*, 2> FGroupesFiltrage{};
    std::array<TKXSkinListe*, NombreListesSecurite> FListes{};
    std::array<TKXSkinCheckBox*, NombreCasesSecurite> FCases{};
};

class TFichePanneauControleSecuriteClientServeur : public TKXSkinFrame, public IActualisable
{
public:
    TFichePanneauControleSecuriteClientServeur(QWidget* AParent,
                                               const Ref<IAdminParametresSecuriteClientServeur>& AAdministration,
                                               TKXbsSkinData* ASkinData = nullptr);

    // Shows the level reminder again for the level read at creation.
    void Actualiser() override;
    // Reads the monitoring text again.
    void Rafraichir();
    // The connected list sorted by one of its columns, as a click on its band would.
    void TrierPar(const QString& AColonne);

    const TPanneauControleSecurite& Panneau() const { return FPanneau; }
    TKXSkinListe* ListePostes() const { return FListePostes; }

private:
    void ActualiserListes();
    void SurTri();

    Ref<IAdminParametresSecuriteClientServeur> FAdministration;
    TPanneauControleSecurite FPanneau;
    int32_t FNiveau = 0;
    TKXLabel* FRappel = nullptr;
    TKXLabel* FErreur = nullptr;
    TKXSkinPanelTitre* FTitrePostes = nullptr;
    TKXSkinListe* FListePostes = nullptr;
    TKXSkinListe* FListeSaturations = nullptr;
    TKXbsSkinButton* FRafraichir = nullptr;
};

void InitialiserFichesSecuriteClientServeur();
void FinaliserFichesSecuriteClientServeur();

} // namespace orv
