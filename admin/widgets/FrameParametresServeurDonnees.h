#pragma once
// The plannings screen's right side for one selected server: a planning shows its publication
// settings and the assignment of users to it on two tabs; a publication shows its settings
// alone. Made once by the plannings list and shown again at each single selection or refresh;
// the users tab's content is made again for each planning, with the rights of the user logged
// on to the screens.
//
// Main thread only.

#include "lists/model/ListeSelec.h"
#include "platform/rtl/ResourceString.h"
#include "skin/widgets/KXSkinFrame.h"

#include <memory>

namespace orv {

class TCadreListeSelec;
class TContenuSelecOV_Utilisateurs;
class TFrameParametresPublicationServeurDonnees;
class TFrameParametresPublicationServeurSecondaire;
class TKXbsSkinPageControl;
class TKXbsSkinTabSheet;
class TKXSkinPanel;

ORV_RESOURCESTRING(FrameParametresServeurDonnees_RS_ParametresPublication, u"Paramètres de publication")
ORV_RESOURCESTRING(FrameParametresServeurDonnees_RS_ParametresUtilisateur, u"Affectation des utilisateurs")

class TFrameParametresServeurDonnees : public TKXSkinFrame, public IContainerListeSelec
{
public:
    // AUtilisateur: the user logged on to the administration screens.
    TFrameParametresServeurDonnees(QWidget* AParent, TKXbsSkinData* ASkinData, uint32_t AUtilisateur);
    ~TFrameParametresServeurDonnees() override;

    // A planning when ASecondaire is 0, else that publication of it.
    void Initialiser(uint32_t AServeurDonnees, uint32_t AServeurSecondaire, int AHauteur, int ALargeur);

    TKXbsSkinPageControl& Onglets() const { return *FOngletsParametres; }
    TFrameParametresPublicationServeurDonnees& FramePublicationServeurDonnees() const { return *FFrameDonnees; }
    TFrameParametresPublicationServeurSecondaire& FramePublicationServeurSecondaire() const
    {
        return *FFrameSecondaire;
    }
    TCadreListeSelec& ListeUtilisateurs() const { return *FListeUtilisateurs; }
    // Whether the users tab is offered (a planning is shown).
    bool OngletUtilisateursVisible() const;

    void SurChangementSelection(TListeSelec&) override {}
    void SurValidation(TListeSelec&, int32_t) override {}
    void SurModificationLigne(TListeSelec&, int32_t, int32_t) override {}
    void SurEdition(TListeSelec&, bool) override {}
    void AjusterTailleListe(TListeSelec&, int32_t, int32_t) override {}

private:
    uint32_t FUtilisateur;
    uint32_t FNumeroServeurDonnees = 0;
    uint32_t FNumeroServeurSecondaire = 0;
    TKXbsSkinPageControl* FOngletsParametres;
    TKXbsSkinTabSheet *FTabSheetPublication, *FTabSheetUtilisateurs;
    TKXSkinPanel *FPanelParametresPublication, *FPanelUtilisateurs;
    TFrameParametresPublicationServeurDonnees* FFrameDonnees;
    TFrameParametresPublicationServeurSecondaire* FFrameSecondaire;
    TCadreListeSelec* FListeUtilisateurs;
    std::unique_ptr<TContenuSelecOV_Utilisateurs> FContenuUtilisateurs;
    // The content replaced may be the one calling: it goes at the next initialisation.
    std::unique_ptr<TContenuSelecOV_Utilisateurs> FContenuUtilisateursRemplace;
};

} // namespace orv
