#pragma once
// The skinned frame that edits the server part of the outgoing-mail settings: server, port,
// time-out, authentication with its account, and the TLS mode. The profiles screen and the
// e-mail settings dialog embed it; each loads a record, reads it back and decides whether to run
// its check. Controls carry their names as objectName for the tests and the desktop program.

#include "admin/messagerie/model/SaisieServeurSmtp.h"
#include "skin/widgets/KXSkinFrame.h"

class QLabel;

namespace orv {

class TKXbsSkinEdit;
class TKXbsSkinPasswordEdit;
class TKXbsSkinSlider;
class TKXSkinCheckBox;
class TKXSkinPanel;
class TKXSkinGroupBox;
class TKXSkinRadioButton;
class TKXLabelVerrMaj;

class TFrameParametresMessagerie : public TKXSkinFrame
{
public:
    explicit TFrameParametresMessagerie(QWidget* AParent = nullptr, TKXbsSkinData* ASkinData = nullptr);

    void AfficherParametres(const TypeParametresSmtp& AParametres);
    // Raises EConvertError on a port that does not read (the callers check before).
    TypeParametresSmtp ObtenirParametres() const;
    // The frame's check: an empty port shows the default one; a fault focuses its field and is
    // shown as an error.
    bool ParametresValides();

    TypeSaisieServeurSmtp Saisie() const;
    void AfficherSaisie(const TypeSaisieServeurSmtp& ASaisie);
    // Focuses the server-part field a check pointed at; False when it is not one of the frame's.
    bool FocaliserChamp(TypeChampParametresInternet AChamp);

    TKXbsSkinEdit* EditSmtp() const { return FEditSmtp; }
    TKXbsSkinEdit* EditPortSmtp() const { return FEditPortSmtp; }
    TKXbsSkinSlider* RegletteTimeout() const { return FRegletteTimeout; }
    QLabel* LabelValeurTimeout() const { return FLabelValeurTimeout; }
    TKXSkinCheckBox* CheckBoxRequiertAuthentification() const { return FCheckBoxAuthentification; }
    TKXSkinPanel* PanelAuthentificationSMTP() const { return FPanelAuthentification; }
    TKXbsSkinEdit* EditNomCompteSMTP() const { return FEditNomCompte; }
    TKXbsSkinPasswordEdit* EditMotDePasseSMTP() const { return FEditMotDePasse; }

    static constexpr int Largeur = 430;
    static constexpr int Hauteur = 296;

private:
    void MettreAJourLabelValeurTimeout();
    void CheckBoxRequiertAuthentificationClick();

    TKXbsSkinEdit* FEditSmtp;
    TKXbsSkinEdit* FEditPortSmtp;
    TKXbsSkinSlider* FRegletteTimeout;
    QLabel* FLabelValeurTimeout;
    TKXSkinCheckBox* FCheckBoxAuthentification;
    TKXSkinPanel* FPanelAuthentification;
    TKXbsSkinEdit* FEditNomCompte;
    TKXbsSkinPasswordEdit* FEditMotDePasse;
    TKXLabelVerrMaj* FVerrMaj;
    TKXSkinGroupBox* FGroupBoxTLS;
    TKXSkinRadioButton* FTLSImplicite;
    TKXSkinRadioButton* FTLSExplicite;
    TKXSkinRadioButton* FIgnorerStartTls;
};

} // namespace orv
