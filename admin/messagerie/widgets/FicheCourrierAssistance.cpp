/*
 * Checks the connection, shows the assistance request form and sends the mail once the form is
 * accepted. PoserQuestionAssistance holds the courrier as a local and lends it to the form, so
 * SetCourrier must come before exec: without a courrier the form shows and stores nothing. Plain
 * fields write into the courrier at each change, while the telephone and the description are taken
 * when their field is left and, at the latest, at validation. FAffichage is raised while FormShow
 * fills the controls, so that showing a value does not count as typing it.
 */
#include "admin/messagerie/widgets/FicheCourrierAssistance.h"

#include "admin/messagerie/widgets/DialogueMessagerie.h"
#include "admin/widgets/ControlesPlaces.h"
#include "admin/widgets/DialogueArrondi.h"
#include "foundation/GestionMessageSimple.h"
#include "platform/rtl/Exceptions.h"
#include "skin/widgets/KXFormArrondie.h"
#include "skin/widgets/KXRadioButton.h"
#include "skin/widgets/KXSkinMemoScrollBars.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/Patience.h"
#include "skin/widgets/ProprietaireFenetre.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

namespace orv {

namespace {

// The three go together: the fields end at 200 + 300 = 500 and the asterisks take 504 to 514,
// which leaves 6 pixels of the 520. Widening one means checking the others.
constexpr int LargeurClientAssistance = 520;
constexpr int XChampAssistance = 200;
constexpr int LargeurChampAssistance = 300;

TKXbsSkinEdit* EditAssistance(QWidget* AParent, const QString& ANom, int AY)
{
    // Owned by its parent, as Qt widgets are: nothing here deletes it.
    auto* e = new TKXbsSkinEdit(AParent);
    e->setObjectName(ANom);
    e->setMaxLength(LongueurMaxChampAssistance);
    e->setGeometry(XChampAssistance, AY, LargeurChampAssistance, 22);
    return e;
}

void AsterixAssistance(QWidget* AParent, const QString& ANom, int AY)
{
    LibellePlace(AParent, ANom, QStringLiteral("*"), {XChampAssistance + LargeurChampAssistance + 4, AY + 2, 10, 18});
}

} // namespace

// Builds the controls without values. FCourrier is set only later, by SetCourrier, which is why
// the handlers installed here test it before writing.
TFicheEnvoiCourrierAssistance::TFicheEnvoiCourrierAssistance(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("FicheEnvoiCourrierAssistance"));
    setWindowTitle(FicheCourrierAssistance_RS_Titre());
    FClient = HabillerDialogueArrondi(*this, {LargeurClientAssistance, 440})->Client();

    LibellePlace(FClient, QStringLiteral("LabelNomEtablissement"), FicheCourrierAssistance_RS_NomEtablissement(),
                 {12, 14, 185, 18});
    FEditNomEtablissement = EditAssistance(FClient, QStringLiteral("EditNomEtablissement"), 12);
    FLabelNomExpediteur = LibellePlace(FClient, QStringLiteral("LabelNomExpediteur"), QString(), {12, 42, 185, 36});
    FLabelNomExpediteur->setWordWrap(true);
    FEditNomExpediteur = EditAssistance(FClient, QStringLiteral("EditNomExpediteur"), 44);
    AsterixAssistance(FClient, QStringLiteral("Asterix1"), 44);
    LibellePlace(FClient, QStringLiteral("LabelTelephone"), FicheCourrierAssistance_RS_Telephone(), {12, 86, 185, 18});
    FEditTelephone = new TKXbsSkinMaskEdit(FClient);
    FEditTelephone->setObjectName(QStringLiteral("EditTelephone"));
    FEditTelephone->setInputMask(QString::fromUtf16(MasqueTelephoneAssistance));
    FEditTelephone->setMaxLength(LongueurMaxTelephoneAssistance);
    FEditTelephone->setGeometry(XChampAssistance, 84, 140, 22);
    FEditTelephone->installEventFilter(this);
    AsterixAssistance(FClient, QStringLiteral("Asterix3"), 84);
    FRBDirect = new TKXSkinRadioButton(FClient);
    FRBDirect->setObjectName(QStringLiteral("RBDirect"));
    FRBDirect->SetCaption(FicheCourrierAssistance_RS_Direct());
    FRBDirect->move(XChampAssistance + 152, 86);
    FRBStandard = new TKXSkinRadioButton(FClient);
    FRBStandard->setObjectName(QStringLiteral("RBStandard"));
    FRBStandard->SetCaption(FicheCourrierAssistance_RS_Standard());
    FRBStandard->move(XChampAssistance + 222, 86);
    // One handler serves both buttons and reads FRBDirect alone: choosing the other one must leave
    // it unchecked for TelephoneDirect to become false.
    const auto direct = [this](QObject*) {
        if (FCourrier && !FAffichage)
            FCourrier->TelephoneDirect = FRBDirect->Checked();
    };
    FRBDirect->OnClick = direct;
    FRBStandard->OnClick = direct;
    LibellePlace(FClient, QStringLiteral("LabelContact"), FicheCourrierAssistance_RS_Contact(), {12, 118, 185, 18});
    FEditContact = EditAssistance(FClient, QStringLiteral("EditContact"), 116);
    LibellePlace(FClient, QStringLiteral("LabelMailDest"), FicheCourrierAssistance_RS_MailDest(), {12, 150, 185, 18});
    FEditEmailDest = EditAssistance(FClient, QStringLiteral("EditEmailDest"), 148);
    AsterixAssistance(FClient, QStringLiteral("Asterix4"), 148);
    LibellePlace(FClient, QStringLiteral("LabelDescription"), FicheCourrierAssistance_RS_Description(),
                 {12, 182, 300, 18});
    FMemoDescription = new TKXSkinMemo(FClient);
    FMemoDescription->setObjectName(QStringLiteral("MemoDescription"));
    FMemoDescription->setGeometry(12, 204, LargeurClientAssistance - 40, 160);
    // The memo has no change handler here: eventFilter takes its text when it loses the focus.
    FMemoDescription->installEventFilter(this);
    AsterixAssistance(FClient, QStringLiteral("Asterix5"), 204);
    LibellePlace(FClient, QStringLiteral("LabelObligatoire"), FicheCourrierAssistance_RS_Obligatoire(),
                 {12, 372, 400, 18});

    // Choices the controller never offers: they stay hidden, the form keeps their places.
    FPanelChoixFichier = new TKXSkinPanel(FClient);
    FPanelChoixFichier->setObjectName(QStringLiteral("PanelChoixFichier"));
    FPanelChoixFichier->hide();
    FPanelCaptureDEcran = new TKXSkinPanel(FClient);
    FPanelCaptureDEcran->setObjectName(QStringLiteral("PanelCaptureDEcran"));
    FPanelCaptureDEcran->hide();

    FBtnValider =
        ControleTitrePlace<TKXbsSkinButton>(FClient, QStringLiteral("BtnValider"), FicheCourrierAssistance_RS_Envoyer(),
                                            {LargeurClientAssistance - 100, 402, 90, 26});
    FBtnValider->OnClick = [this](QObject*) { BtnValiderClick(); };
    FBtnAnnuler =
        ControleTitrePlace<TKXbsSkinButton>(FClient, QStringLiteral("BtnAnnuler"), FicheCourrierAssistance_RS_Annuler(),
                                            {LargeurClientAssistance - 198, 402, 90, 26});
    FBtnAnnuler->SetCancel(true);
    FBtnAnnuler->OnClick = [this](QObject*) { reject(); };
    InstallerTouchesDialogue(FClient);

    // Ties a field to a member of the courrier through a pointer to member. FCourrier is read at
    // each change and not captured, so a courrier given after the constructor is the one written
    // to. AChamp is copied into the inner function because copier's own parameters are gone by
    // then.
    const auto copier = [this](TKXbsSkinEdit* AEdit, QString TCourrierAssistance::*AChamp) {
        QObject::connect(AEdit, &QLineEdit::textChanged, this, [this, AChamp](const QString& ATexte) {
            if (FCourrier && !FAffichage)
                FCourrier->*AChamp = ATexte;
        });
    };
    copier(FEditNomEtablissement, &TCourrierAssistance::NomEtablissement);
    copier(FEditNomExpediteur, &TCourrierAssistance::NomExpediteur);
    copier(FEditContact, &TCourrierAssistance::NomContact);
    copier(FEditEmailDest, &TCourrierAssistance::EMailContact);
}

void TFicheEnvoiCourrierAssistance::SetCourrier(TCourrierAssistance* ACourrier, uint8_t AOptions)
{
    // Only the pointer is kept: the caller's object has to live as long as the form may use it.
    FCourrier = ACourrier;
    FOptions = AOptions;
    FPanelCaptureDEcran->setVisible(false);
}

void TFicheEnvoiCourrierAssistance::AfficherChoixFichier(bool AValeur)
{
    FPanelChoixFichier->setVisible(AValeur);
}

void TFicheEnvoiCourrierAssistance::FormShow()
{
    if (!FCourrier)
        return;
    // setText emits textChanged, which would run the handlers that write into the courrier while
    // it is still being read.
    FAffichage = true;
    FEditEmailDest->setText(FCourrier->EMailContact);
    FEditContact->setText(FCourrier->NomContact);
    FEditNomExpediteur->setText(FCourrier->NomExpediteur);
    FEditNomEtablissement->setText(FCourrier->NomEtablissement);
    FEditTelephone->setText(TCourrierAssistance::FormatageTelephonePourAffichage(FCourrier->Telephone()));
    // The modified mark decides later whether the telephone is taken, so a number that was only
    // shown must not carry it.
    FEditTelephone->setModified(false);
    FRBDirect->SetChecked(FCourrier->TelephoneDirect);
    FRBStandard->SetChecked(!FCourrier->TelephoneDirect);
    FMemoDescription->setPlainText(FCourrier->Description.join(QLatin1Char('\n')));
    FLabelNomExpediteur->setText(LibelleNomExpediteurAssistance(FCourrier->InformationClient.NumeroClient));
    FAffichage = false;
}

int TFicheEnvoiCourrierAssistance::exec()
{
    // The controls are filled at each opening, when the courrier is known, and not in the
    // constructor.
    FormShow();
    return QDialog::exec();
}

void TFicheEnvoiCourrierAssistance::ValiderTelephone()
{
    // Takes the text at once, without asking TelephoneAValider whether another input is open:
    // validation cannot wait for a later attempt.
    AppliquerTelephone(SaisieTelephoneAssistance(FEditTelephone->text()));
}

void TFicheEnvoiCourrierAssistance::AppliquerTelephone(const TypeTelephoneAssistance& ATelephone)
{
    if (!FCourrier)
        return;
    // The two forms part here: the stored number goes to the courrier and the shown one back to
    // the field. Clearing the modified mark then keeps the same text from being taken a second
    // time.
    FCourrier->SetTelephone(ATelephone.Stocke);
    FEditTelephone->setText(ATelephone.Affiche);
    FEditTelephone->setModified(false);
}

bool TFicheEnvoiCourrierAssistance::eventFilter(QObject* AObjet, QEvent* AEvenement)
{
    if (AObjet == FEditTelephone) {
        if (AEvenement->type() == QEvent::FocusOut) {
            // Nothing comes back when the field was left as it was, or when another input was
            // open. In the second case the field keeps its modified mark, so BtnValiderClick still
            // takes the number.
            if (const auto telephone = TelephoneAValider(FEditTelephone->text(), false, FEditTelephone->isModified()))
                AppliquerTelephone(*telephone);
        } else if (AEvenement->type() == QEvent::KeyPress) {
            const int touche = static_cast<QKeyEvent*>(AEvenement)->key();
            if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
                // Taken even when it only ended another input: it must not press "Envoyer".
                if (const auto telephone = TelephoneAValider(FEditTelephone->text(), true, true)) {
                    AppliquerTelephone(*telephone);
                    // Moving the focus makes this field lose it and brings the filter back through
                    // FocusOut, which finds the field unmodified and does nothing.
                    FEditContact->setFocus();
                }
                return true;
            }
        }
    } else if (AObjet == FMemoDescription && AEvenement->type() == QEvent::FocusOut && FCourrier) {
        // One entry per line, the reverse of the join in FormShow. An empty memo gives a list of
        // one empty line, not an empty list.
        FCourrier->Description = FMemoDescription->toPlainText().split(QLatin1Char('\n'));
    }
    // The loss of focus is handed on, so that the control still does its own work with it.
    return QDialog::eventFilter(AObjet, AEvenement);
}

void TFicheEnvoiCourrierAssistance::BtnValiderClick()
{
    if (!FCourrier)
        return;
    // What has not left its field yet counts as typed.
    FCourrier->Description = FMemoDescription->toPlainText().split(QLatin1Char('\n'));
    // The button can be triggered without the telephone losing the focus. This has to come before
    // the check below, which reads the courrier and not the controls.
    if (FEditTelephone->isModified())
        ValiderTelephone();
    const auto erreur = FCourrier->VerificationConformiteInfos();
    if (erreur == TCourrierAssistance::TypeErreurConformiteInfos::TECIAucun) {
        accept();
        return;
    }
    // An address typed that mail would not go to as typed is told with its reason.
    const QString raisonEMail = erreur == TCourrierAssistance::TypeErreurConformiteInfos::TECIEmail
                                    ? FCourrier->ErreurEMailContact()
                                    : QString();
    (void)AfficherMessageSimple(true, raisonEMail.isEmpty() ? FicheCourrierAssistance_RS_ChampObligatoire() : raisonEMail,
                                FicheCourrierAssistance_RS_EnvoiImpossible(), true, false, nullptr, {},
                                GMS_NoticeErreur);
    // findChild with an empty name could return some unrelated child, so a refusal that has no
    // field of its own moves no focus.
    if (auto* champ = FClient->findChild<QWidget*>(ChampRefusAssistance(erreur));
        champ && !ChampRefusAssistance(erreur).isEmpty())
        champ->setFocus();
}

// True only when the mail was sent. No connection, an interrupted wait and a cancelled form all
// give false.
bool PoserQuestionAssistance(QWidget* AParent, const TypeOptionsTLS& AOptionsTLS)
{
    bool connecte = false;
    try {
        // The function captures by reference, and connecte is read once the wait is over. Only
        // EAbort is taken as giving up; other exceptions go on to the caller.
        ExecuterAvecPatience(SupEnvoiBaseAssistance_RS_VerificationConnexion(),
                             [&] { connecte = TCourrierAssistanceOV::VerificationConnectionInternet(AOptionsTLS); });
    } catch (const EAbort&) {
        return false;
    }
    if (!connecte)
        return false;
    // Declared before the form, and so destroyed after it: the form keeps a pointer to it to the
    // end.
    TCourrierAssistanceOV courrier;
    courrier.OptionsTLS = AOptionsTLS;
    // Comes before the form is opened, since FormShow reads its values from the courrier.
    courrier.Init();
    TFicheEnvoiCourrierAssistance fiche(AParent ? AParent : FenetreProprietaire());
    fiche.AfficherChoixFichier(false);
    fiche.SetCourrier(&courrier, 0);
    if (fiche.exec() != QDialog::Accepted)
        return false;
    return courrier.EnvoyerMailAssistance();
}

} // namespace orv
