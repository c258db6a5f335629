#pragma once
// The assignments screen: the plannings the connected user administers on the left, the
// profiles of the selected planning with their users on the right. The rules are the
// presenter's (admin/model/PresentateurAffectationsUtilisateurs.h); the frame shows them and
// hands it the clicks, deletions and drags of its lists.
//
// Main thread only.

#include "admin/model/PresentateurAffectationsUtilisateurs.h"
#include "skin/widgets/KXSkinFrame.h"

#include <functional>

namespace orv {

class TKXSkinListe;
class TKXSkinPanel;
class TKXSkinPanelTitre;

// The user picker of a profile on a planning; True when it assigned someone. Until a picker is
// filed, a click on a profile opens nothing.
using TypeSelecteurUtilisateursAAffecter =
    std::function<bool(QWidget* AControle, uint32_t AGroupe, uint32_t APlanning)>;
void DefinirSelecteurUtilisateursAAffecter(TypeSelecteurUtilisateursAAffecter ASelecteur);

class TFicheListesAffectationUtilisateurs : public TKXSkinFrame
{
public:
    explicit TFicheListesAffectationUtilisateurs(QWidget* AParent = nullptr, TKXbsSkinData* ASkinData = nullptr);

    void SetUtilisateurConnecte(uint32_t ANumeroUtilisateur);
    void Actualiser();

    TPresentateurAffectationsUtilisateurs& Presentateur() { return FPresentateur; }
    TKXSkinListe* ListePlannings() const { return FListePlannings; }
    TKXSkinListe* ListeUtilisateurs() const { return FListeUtilisateurs; }
    // Selects plannings as a click in the list would.
    void SelectionnerPlannings(const std::vector<uint32_t>& APlannings);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void CreerListes();
    void RemplirUtilisateurs();
    std::vector<TypeLigneAffectation> LignesSelectionnees() const;
    void Disposer();

    TPresentateurAffectationsUtilisateurs FPresentateur;
    std::vector<uint32_t> FPlannings;
    std::vector<TypeLigneAffectation> FLignes;
    TKXSkinPanel* FPanelGauche = nullptr;
    TKXSkinPanel* FPanelDroit = nullptr;
    TKXSkinPanelTitre* FTitrePlannings = nullptr;
    TKXSkinPanelTitre* FTitreUtilisateurs = nullptr;
    TKXSkinListe* FListePlannings = nullptr;
    TKXSkinListe* FListeUtilisateurs = nullptr;
    class TKXLabel* FLegendeDroite = nullptr;
    bool FRemplissage = false;
};

void EnregistrerFicheListesAffectationUtilisateurs();
void RetirerFicheListesAffectationUtilisateurs();

} // namespace orv
