#pragma once
// The form of a question to the support service: who asks and how to reach him, the support's
// address and the problem's description, copied into the mail as they are typed. "Envoyer"
// closes only once the required fields are there; the command around it checks the connection
// first and sends the mail after.

#include "admin/messagerie/model/ReglesCourrierAssistance.h"

#include <QDialog>

class QLabel;

namespace orv {

class TKXbsSkinButton;
class TKXbsSkinEdit;
class TKXbsSkinMaskEdit;
class TKXSkinMemo;
class TKXSkinPanel;
class TKXSkinRadioButton;

class TFicheEnvoiCourrierAssistance : public QDialog
{
public:
    explicit TFicheEnvoiCourrierAssistance(QWidget* AParent = nullptr);

    // The mail edited (not owned); the options byte chooses the screen-capture panel (bit 0).
    void SetCourrier(TCourrierAssistance* ACourrier, uint8_t AOptions);
    void AfficherChoixFichier(bool AValeur);
    // The mail shown in the controls, as the form opens.
    void FormShow();
    int exec() override;
    // "Envoyer": closes when the mail holds what it needs, else says so and focuses the field.
    void BtnValiderClick();

    TKXbsSkinMaskEdit* EditTelephone() const { return FEditTelephone; }
    TKXSkinMemo* MemoDescription() const { return FMemoDescription; }

protected:
    bool eventFilter(QObject* AObjet, QEvent* AEvenement) override;

private:
    void ValiderTelephone();
    void AppliquerTelephone(const TypeTelephoneAssistance& ATelephone);

    TCourrierAssistance* FCourrier = nullptr;
    uint8_t FOptions = 0;
    bool FAffichage = false;
    QWidget* FClient;
    QLabel* FLabelNomExpediteur;
    TKXbsSkinEdit* FEditNomEtablissement;
    TKXbsSkinEdit* FEditNomExpediteur;
    TKXbsSkinMaskEdit* FEditTelephone;
    TKXSkinRadioButton* FRBDirect;
    TKXSkinRadioButton* FRBStandard;
    TKXbsSkinEdit* FEditContact;
    TKXbsSkinEdit* FEditEmailDest;
    TKXSkinMemo* FMemoDescription;
    TKXSkinPanel* FPanelChoixFichier;
    TKXSkinPanel* FPanelCaptureDEcran;
    TKXbsSkinButton* FBtnValider;
    TKXbsSkinButton* FBtnAnnuler;
};

// The command "Poser une question au service d'assistance": the connection checked behind a wait
// window (the settings dialog offered while it fails, a cancel ending the command quietly), the
// form, then the sending. Whether the question left.
bool PoserQuestionAssistance(QWidget* AParent, const TypeOptionsTLS& AOptionsTLS = {});

} // namespace orv
