#pragma once
// The e-mail and SMS settings dialog "Paramètres de connexion": the sender part, the server
// frame, a server taken from a messaging profile, the tests of the mail server and of the SMS
// gateway with their results shown. It gives the record back to its caller, which stores it.
// Its unit installs it as the dialog the mail senders ask for complete settings through.

#include "admin/messagerie/model/PresentateurParametresInternet.h"
#include "messaging/SessionTLS.h"

#include <QDialog>

namespace orv {

class TCustomTraceur;
class TFrameParametresMessagerie;
class TKXbsSkinButton;
class TKXbsSkinEdit;
class TKXPopupMenu;
class TKXSkinCheckBox;
class TKXSkinGroupBox;
class TKXSkinPanel;
class TKXSkinPuceTitre;

class TFicheParametresInternet : public QDialog
{
public:
    explicit TFicheParametresInternet(QWidget* AParent = nullptr);

    void AfficherParametres(const TypeParametresSmtp& AParametres);
    TypeParametresSmtp Parametres() const;
    void SetTraceur(TCustomTraceur* ATraceur) { FTraceur = ATraceur; }
    void SetModeComplet(bool AValeur);
    void SetServiceProfils(IServiceProfilsMessagerie* AService);
    // The TLS session's settings of the mail test (the authorities to trust, the client
    // certificates).
    void SetOptionsTLS(const TypeOptionsTLS& AOptions) { FOptionsTLS = AOptions; }

    // The check in the dialog's order; a fault focuses its field and is shown as an error.
    bool ParametresValides();
    void BtnValiderClick();
    void BtnTesterSmtpClick();
    void BtnTesterSMSClick();
    // Builds the profiles' menu afresh (one entry per profile, in the service's order).
    TKXPopupMenu* ConstruireMenuProfils();
    void ChoisirProfil(int AIndex);

    TFrameParametresMessagerie* Frame() const { return FFrame; }
    TKXbsSkinButton* BtnRecuperationProfils() const { return FBtnRecuperationProfils; }
    TKXSkinPanel* PanelUtilisateurPlus() const { return FPanelUtilisateurPlus; }
    const TPresentateurParametresInternet& Presentateur() const { return FPresentateur; }

private:
    TypeSaisieExpediteur SaisieExpediteur() const;
    void Disposer();

    TPresentateurParametresInternet FPresentateur;
    TCustomTraceur* FTraceur = nullptr;
    TypeOptionsTLS FOptionsTLS;
    QWidget* FClient;
    TKXSkinGroupBox* FGroupBoxSmtp;
    TKXSkinPuceTitre* FPuceUtilisateurs;
    TKXbsSkinEdit* FEditName;
    TKXbsSkinEdit* FEditEmail;
    TKXSkinPanel* FPanelUtilisateurPlus;
    TKXbsSkinEdit* FEditReplyTo;
    TKXSkinCheckBox* FCBConserverUneCopie;
    TKXbsSkinEdit* FEditAdresseDesCopies;
    TKXSkinCheckBox* FCBEnCopieCachee;
    TKXSkinPuceTitre* FPuceServeur;
    TKXbsSkinButton* FBtnRecuperationProfils;
    TKXSkinPanel* FPanelServeurSMTP;
    TFrameParametresMessagerie* FFrame;
    TKXbsSkinButton* FBtnTesterSmtp;
    TKXSkinGroupBox* FGroupBoxSMS;
    TKXbsSkinButton* FBtnTesterSMS;
    TKXbsSkinButton* FBtnAnnuler;
    TKXbsSkinButton* FBtnValider;
    TKXPopupMenu* FMenuProfils = nullptr;
};

// What TDemandeParametresInternet.EditerParametres opens: the dialog on the record, with the
// profiles the controller publishes. Never in service mode, nor without a display: the answer
// is then a cancel.
bool EditerParametresInternetSkinne(TypeParametresSmtp& AParametres, TCustomTraceur* ATraceur,
                                    bool AAvecUtilisateurComplet);

void InitialiserUniteFicheParametresInternet();
void FinaliserUniteFicheParametresInternet();

} // namespace orv
