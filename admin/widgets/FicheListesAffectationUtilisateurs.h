#pragma once
// The assignments screen: the plannings the connected user administers on the left, the
// profiles of the selected planning with their users on the right. What each list shows and
// what a click, a drag or a deletion writes is its content's (admin/model/
// ContenusAffectationUtilisateurs.h); the frame places the lists, keeps the planning selection
// across refreshes, relays the users list's drags to its content and opens the user picker.
//
// Main thread only.

#include "admin/model/ContenusAffectationUtilisateurs.h"
#include "admin/model/PresentateurAffectationsUtilisateurs.h"
#include "admin/widgets/FichesAffichage.h"
#include "skin/widgets/KXSkinFrame.h"

#include <functional>
#include <memory>

namespace orv {

struct IUtilisateurConnecte;

class TCadreListeSelec;
class TFrameSelec;
class TKXLabel;
class TKXSkinPanel;
class TKXSkinPanelTitre;

// The user picker of a profile on a planning; True when it assigned someone. The real picker
// (TEcranSelec) unless a test puts its own; an empty one puts the real picker back.
using TypeSelecteurUtilisateursAAffecter =
    std::function<bool(QWidget* AControle, uint32_t AGroupe, uint32_t APlanning)>;
void DefinirSelecteurUtilisateursAAffecter(TypeSelecteurUtilisateursAAffecter ASelecteur);

class TFicheListesAffectationUtilisateurs : public TKXSkinFrame, public IContainerListeSelec, public IActualisable
{
public:
    explicit TFicheListesAffectationUtilisateurs(QWidget* AParent = nullptr, TKXbsSkinData* ASkinData = nullptr);
    ~TFicheListesAffectationUtilisateurs() override;

    // Read again at each refresh, so that a change of user shows at the next one.
    void SetUtilisateurConnecte(IUtilisateurConnecte* AConnecte);
    // A user fixed once for all (the gallery, tests).
    void SetUtilisateurConnecte(uint32_t ANumeroUtilisateur);
    void Actualiser() override;

    const TPresentateurAffectationsUtilisateurs& Presentateur() const { return FPresentateur; }
    TFrameSelec* ListePlannings() const { return FListePlannings; }
    TCadreListeSelec* ListeUtilisateurs() const { return FListeUtilisateurs; }
    TContenuServeurDonnees* ContenuPlannings() const { return FContenuPlannings.get(); }
    TContenuSelecOV_Utilisateurs* ContenuUtilisateurs() const { return FContenuUtilisateurs.get(); }
    // Selects plannings as a click in the list would.
    void SelectionnerPlannings(const std::vector<uint32_t>& APlannings);
    TKXLabel* LegendeDroite() const { return FLegendeDroite; }

    void SurChangementSelection(TListeSelec& AListe) override;
    void SurValidation(TListeSelec&, int32_t) override {}
    void SurModificationLigne(TListeSelec&, int32_t, int32_t) override {}
    void SurEdition(TListeSelec&, bool) override {}
    void AjusterTailleListe(TListeSelec& AListe, int32_t ALargeur, int32_t AHauteur) override;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void CreerListes();
    void Disposer();

    TPresentateurAffectationsUtilisateurs FPresentateur;
    IUtilisateurConnecte* FConnecte = nullptr;
    uint32_t FNumeroConnecte = 0;
    TKXSkinPanel* FPanelGauche = nullptr;
    TKXSkinPanel* FPanelDroit = nullptr;
    TKXSkinPanelTitre* FTitrePlannings = nullptr;
    TKXSkinPanelTitre* FTitreUtilisateurs = nullptr;
    TFrameSelec* FListePlannings = nullptr;
    TCadreListeSelec* FListeUtilisateurs = nullptr;
    TKXLabel* FLegendeDroite = nullptr;
    std::unique_ptr<TContenuServeurDonnees> FContenuPlannings;
    std::unique_ptr<TContenuSelecOV_Utilisateurs> FContenuUtilisateurs;
    std::unique_ptr<TContenuServeurDonnees> FContenuPlanningsRemplace;
    std::unique_ptr<TContenuSelecOV_Utilisateurs> FContenuUtilisateursRemplace;
    bool FActualisation = false;
};

void EnregistrerFicheListesAffectationUtilisateurs();
void RetirerFicheListesAffectationUtilisateurs();

} // namespace orv
