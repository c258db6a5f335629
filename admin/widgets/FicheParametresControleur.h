#pragma once
// The controller's connection parameters frame (display LISTE of the tab "Adresse de connexion"):
// the UDP and TCP ports typed in place over their fields, the machine's addresses, and
// "Valeurs par défaut". Every rule is the presenter's (admin/model/PresentateurParametresControleur.h).
//
// Main thread only.

#include "admin/model/PresentateurParametresControleur.h"
#include "admin/widgets/FichesAffichage.h"
#include "skin/widgets/KXSkinFrame.h"

class QListWidget;

namespace orv {

class TKXLabel;
class TKXSkinGroupBox;
class TKXSkinPanelTitre;
class TKXbsSkinButton;
class TKXbsSkinPanelEdit;

class TFicheParametresControleur : public TKXSkinFrame, public IActualisable
{
public:
    TFicheParametresControleur(QWidget* AParent, const Ref<IServeur>& AServeur,
                               const Ref<IGestionPublicationControleur>& APublication,
                               TPresentateurParametresControleur::TypeAdressesLocales AAdresses = {},
                               TKXbsSkinData* ASkinData = nullptr);

    void Actualiser() override;

    TPresentateurParametresControleur& Presentateur() { return FPresentateur; }
    // The click on a port field: the in-place input, then the write. AProtocole 0 UDP, 1 TCP.
    void SaisirPort(uint8_t AProtocole);
    void RestaurerDefauts();

private:
    TPresentateurParametresControleur FPresentateur;
    TKXSkinPanelTitre* FTitre = nullptr;
    TKXSkinGroupBox* FGroupeUdp = nullptr;
    TKXSkinGroupBox* FGroupeTcp = nullptr;
    TKXbsSkinPanelEdit* FEditUdp = nullptr;
    TKXbsSkinPanelEdit* FEditTcp = nullptr;
    TKXLabel* FValeurUdp = nullptr;
    TKXLabel* FValeurTcp = nullptr;
    TKXLabel* FLabelAdresseIp = nullptr;
    QListWidget* FListeAdresses = nullptr;
    TKXLabel* FValeurPortTcp = nullptr;
    TKXbsSkinButton* FBoutonDefaut = nullptr;
};

void InitialiserFicheParametresControleur();
void FinaliserFicheParametresControleur();

} // namespace orv
