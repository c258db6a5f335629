/*
 * Holds three modal dialogs dressed with the rounded form: login, password change and about box.
 * The login only gathers input, and TIdentificationAdministrateur drives it. The password change
 * keeps its rules in FEtat: the fields' texts go in through Appliquer, which then greys, clears or
 * lights the controls from the state's answers, and Suivre turns the state's verdict into a focus
 * move or the end of the dialog. The about box is filled once in its constructor, and its links
 * open through an event filter.
 */
#include "admin/widgets/DialoguesAdmin.h"

#include "admin/model/APropos.h"
#include "admin/widgets/ControlesPlaces.h"
#include "admin/widgets/DialogueArrondi.h"
#include "controller/PaysDistribution.h"
#include "foundation/I_InformationApplication.h"
#include "network/I_GestionUtilisateurConnecte.h"
#include "skin/model/GestionLogo.h"
#include "skin/model/ReglesSaisie.h"
#include "skin/widgets/KXFormArrondie.h"
#include "skin/widgets/KXLabelVerrMaj.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/KXbsSkinCtrls.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>

namespace orv {

namespace {
// A click on a link label opens its address when it is one the program lets out.
class TFiltreLien : public QObject
{
public:
    TFiltreLien(QObject* AParent, QUrl AUrl) : QObject(AParent), FUrl(std::move(AUrl)) {}

protected:
    bool eventFilter(QObject* AObjet, QEvent* AEvenement) override
    {
        // An address LienAutorise refuses falls through to the label, so the click does nothing
        // visible. The result of openUrl is dropped: a failed opening is not reported.
        if (AEvenement->type() == QEvent::MouseButtonRelease && LienAutorise(FUrl)) {
            (void)QDesktopServices::openUrl(FUrl);
            return true;
        }
        return QObject::eventFilter(AObjet, AEvenement);
    }

private:
    QUrl FUrl;
};

bool EstEntree(QEvent* AEvenement)
{
    // The type is tested before the cast, since only a key event may be read as QKeyEvent.
    // Key_Return is the main key, Key_Enter the keypad's.
    if (AEvenement->type() != QEvent::KeyPress)
        return false;
    const int touche = static_cast<QKeyEvent*>(AEvenement)->key();
    return touche == Qt::Key_Return || touche == Qt::Key_Enter;
}
} // namespace

// ---- the login

TPasswordDlgSkinee::TPasswordDlgSkinee(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("PasswordDlgSkinee"));
    setWindowTitle(NetUserSkinee_RS_Identification());
    // The dialog's controls live in the rounded form's client area.
    QWidget* client = HabillerDialogueArrondi(*this, {300, 150})->Client();
    LibellePlace(client, QStringLiteral("Label2"), NetUserSkinee_RS_IdentifiantConnexion() + QStringLiteral(" :"),
                 {12, 14, 150, 20});
    FEditLogin = new TKXbsSkinEdit(client);
    FEditLogin->setObjectName(QString::fromUtf16(NomEditLogin));
    FEditLogin->setGeometry(165, 12, 120, 22);
    FEditLogin->setMaxLength(LongueurMaxLogin);
    LibellePlace(client, QStringLiteral("Label1"), NetUserSkinee_RS_MotDePasse() + QStringLiteral(" :"),
                 {12, 46, 150, 20});
    FEditMotDePasse = new TKXbsSkinPasswordEdit(client);
    FEditMotDePasse->setObjectName(QString::fromUtf16(NomEditMotDePasse));
    FEditMotDePasse->setGeometry(165, 44, 120, 22);
    FVerrMaj = new TKXLabelVerrMaj(client);
    FVerrMaj->setObjectName(QStringLiteral("KXLabelVerrMaj1"));
    FVerrMaj->setGeometry(165, 70, 120, 18);
    FOK = ControleTitrePlace<TKXbsSkinButton>(client, QString::fromUtf16(NomOKBtn), NetUserSkinee_RS_Valider(),
                                              {110, 110, 85, 26});
    FOK->SetModalResult(QDialog::Accepted);
    FOK->SetDefault(true);
    FAnnuler = ControleTitrePlace<TKXbsSkinButton>(client, QString::fromUtf16(NomCancelBtn), NetUserSkinee_RS_Annuler(),
                                                   {200, 110, 85, 26});
    FAnnuler->SetCancel(true);
    FAnnuler->SetModalResult(QDialog::Rejected);
    // The filter recognises its source by comparing these four pointers, so a control added to its
    // rules must be added here too.
    for (QObject* o : {static_cast<QObject*>(FEditLogin), static_cast<QObject*>(FEditMotDePasse),
                       static_cast<QObject*>(FOK), static_cast<QObject*>(FAnnuler)})
        o->installEventFilter(this);
}

bool TPasswordDlgSkinee::eventFilter(QObject* AObjet, QEvent* AEvenement)
{
    // Enter moves on rather than closing: the login to the password, the password to "Valider".
    if (EstEntree(AEvenement)) {
        // Enter is consumed here, otherwise it would reach the dialog and press the default
        // button, "Valider", before a password is typed. On "Valider" itself Enter is not
        // intercepted, so from the login it takes three presses to accept.
        if (AObjet == FEditLogin) {
            FEditMotDePasse->setFocus();
            return true;
        }
        if (AObjet == FEditMotDePasse) {
            FOK->setFocus();
            return true;
        }
    }
    // A press on a button first validates whatever input is still open elsewhere.
    if (AEvenement->type() == QEvent::MouseButtonPress && (AObjet == FOK || AObjet == FAnnuler))
        (void)TerminerSaisieEnCours(false);
    // The press on a button is passed on whatever TerminerSaisieEnCours answered, so the click
    // still takes place.
    return QDialog::eventFilter(AObjet, AEvenement);
}

// A locked login is recorded only as the disabled state of its field; Montrer reads it back from
// there to choose where the keys go.
void TPasswordDlgSkinee::Preparer(const QString& ALogin, bool ALoginVerrouille, const QString& AMotDePasse)
{
    FEditLogin->setText(ALogin);
    FEditLogin->setEnabled(!ALoginVerrouille);
    FEditMotDePasse->setText(AMotDePasse);
    (ALoginVerrouille ? static_cast<QWidget*>(FEditMotDePasse) : FEditLogin)->setFocus();
}

// Blocks until the dialog closes and tells whether it was accepted. The password given to Preparer
// is erased here, so MotDePasse returns it only until this call and returns what was typed
// afterwards.
bool TPasswordDlgSkinee::Montrer()
{
    // Each showing starts without a password, as the form's showing does.
    FEditMotDePasse->clear();
    (FEditLogin->isEnabled() ? static_cast<QWidget*>(FEditLogin) : FEditMotDePasse)->setFocus();
    return exec() == QDialog::Accepted;
}

QString TPasswordDlgSkinee::Login() const
{
    return FEditLogin->text();
}

QString TPasswordDlgSkinee::MotDePasse() const
{
    return FEditMotDePasse->text();
}

bool TPasswordDlgSkinee::Executer(QWidget* AParent, bool AModeSuperUtilisateur, uint32_t& AUtilisateur)
{
    // Declared before the identification that is built on it, so it is destroyed after it.
    TPasswordDlgSkinee dialogue(AParent);
    TIdentificationAdministrateur identification(dialogue, GetGestionUtilisateurConnecte().get(),
                                                 TIdentificationAdministrateur::AutologinDemande());
    return identification.Executer(AModeSuperUtilisateur, true, AUtilisateur);
}

// ---- the password change

TEcranMotDePasse::TEcranMotDePasse(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("EcranMotDePasse"));
    setWindowTitle(EcrMotDePasse_RS_Titre());
    QWidget* client = HabillerDialogueArrondi(*this, {340, 190})->Client();
    // Places one row and wires its field. The label sits 2 pixels lower than the field to line up
    // their texts: AY = 12 puts the label at 14 and the field at 12.
    const auto ligne = [this, client](const QString& ALabel, const QString& ATexte, TKXbsSkinEdit* AEdit,
                                      const QString& AEditNom, int AY) {
        LibellePlace(client, ALabel, ATexte + QStringLiteral(" :"), {12, AY + 2, 160, 20});
        AEdit->setObjectName(AEditNom);
        AEdit->setGeometry(180, AY, 145, 22);
        AEdit->installEventFilter(this);
        // textEdited comes from typing and not from setText, so the texts Appliquer writes do not
        // call it again through this connection.
        QObject::connect(AEdit, &QLineEdit::textEdited, this, [this] { Appliquer(); });
    };
    // Tab follows the order of creation, so these four lines also set the path from the user code
    // to the confirmation.
    FUserName = new TKXbsSkinEdit(client);
    FOld = new TKXbsSkinPasswordEdit(client);
    FNew = new TKXbsSkinPasswordEdit(client);
    FConfirmation = new TKXbsSkinPasswordEdit(client);
    ligne(QStringLiteral("LUserName"), EcrMotDePasse_RS_CodeUtilisateur(), FUserName, QStringLiteral("PUserName"), 12);
    ligne(QStringLiteral("LOldPassword"), EcrMotDePasse_RS_AncienMotDePasse(), FOld, QStringLiteral("POldPassword"),
          40);
    ligne(QStringLiteral("LNewPassword"), EcrMotDePasse_RS_NouveauMotDePasse(), FNew, QStringLiteral("PNewPassword"),
          68);
    ligne(QStringLiteral("LConfirmation"), EcrMotDePasse_RS_Confirmation(), FConfirmation,
          QStringLiteral("PConfirmation"), 96);
    auto* verrMaj = new TKXLabelVerrMaj(client);
    verrMaj->setObjectName(QStringLiteral("KXLabelVerrMaj1"));
    verrMaj->setGeometry(180, 122, 145, 18);
    FAnnuler = ControleTitrePlace<TKXbsSkinButton>(client, QStringLiteral("BAnnuler"), NetUserSkinee_RS_Annuler(),
                                                   {150, 152, 85, 26});
    FAnnuler->SetCancel(true);
    FAnnuler->SetModalResult(QDialog::Rejected);
    FValider = ControleTitrePlace<TKXbsSkinButton>(client, QStringLiteral("BValider"), NetUserSkinee_RS_Valider(),
                                                   {240, 152, 85, 26});
    // Unlike "Annuler", this button has no modal result: the state decides, and the dialog closes
    // only if Suivre receives Fermer or Valide.
    FValider->OnClick = [this](QObject*) { Suivre(FEtat.Valider()); };
}

// The state is reset first, then the fields, and Appliquer comes last because it copies the fields
// into the state: passwords left from an earlier showing would otherwise go straight back in.
void TEcranMotDePasse::Ouvrir()
{
    FEtat.Ouvrir();
    FUserName->setText(FEtat.Code());
    for (TKXbsSkinEdit* e : {static_cast<TKXbsSkinEdit*>(FOld), static_cast<TKXbsSkinEdit*>(FNew),
                             static_cast<TKXbsSkinEdit*>(FConfirmation)})
        e->clear();
    Appliquer();
    (FEtat.CodeModifiable() ? static_cast<QWidget*>(FUserName) : FOld)->setFocus();
}

// Every run through exec starts from a fresh state, so one dialog object can be run again.
int TEcranMotDePasse::exec()
{
    Ouvrir();
    return QDialog::exec();
}

void TEcranMotDePasse::Appliquer()
{
    // Changing texts and enabled states below can send events that lead back here; the flag stops
    // such a nested pass from reading half-updated fields.
    if (FApplication)
        return;
    FApplication = true;
    FEtat.SetCode(FUserName->text());
    FEtat.SetAncien(FOld->text());
    FEtat.SetNouveau(FNew->text());
    FEtat.SetConfirmation(FConfirmation->text());
    // Read back from the state, which has the last word on the code.
    FUserName->setText(FEtat.Code());
    FUserName->setEnabled(FEtat.CodeModifiable());
    FUserName->setReadOnly(!FEtat.CodeModifiable());
    FOld->setEnabled(FEtat.AncienActif());
    FNew->setEnabled(FEtat.NouveauActif());
    FConfirmation->setEnabled(FEtat.NouveauActif());
    // A field that goes grey loses its text, so nothing typed there returns when it is lit again.
    for (TKXbsSkinEdit* e : {static_cast<TKXbsSkinEdit*>(FOld), static_cast<TKXbsSkinEdit*>(FNew),
                             static_cast<TKXbsSkinEdit*>(FConfirmation)})
        if (!e->isEnabled())
            e->clear();
    FValider->setEnabled(FEtat.ValiderActif());
    FApplication = false;
}

void TEcranMotDePasse::Suivre(TypeSuiteMotDePasse ASuite)
{
    // Must come before the focus moves: a disabled widget refuses the focus. When the old password
    // is accepted, for instance, FNew has to be lit here before FocusNouveau can reach it.
    Appliquer();
    switch (ASuite) {
    case TypeSuiteMotDePasse::Rester: break;
    case TypeSuiteMotDePasse::FocusAncien: FOld->setFocus(); break;
    case TypeSuiteMotDePasse::FocusNouveau: FNew->setFocus(); break;
    case TypeSuiteMotDePasse::FocusConfirmation: FConfirmation->setFocus(); break;
    case TypeSuiteMotDePasse::Fermer: reject(); break;
    case TypeSuiteMotDePasse::Valide: accept(); break;
    }
}

// Checks the current password and tells whether the keys may leave its field. The first Appliquer
// hands the typed text to the state, the second shows what the check changed. On true the focus is
// not moved here: Tab goes on by itself, and the click handler in eventFilter sets it.
bool TEcranMotDePasse::QuitterAncien()
{
    Appliquer();
    const TypeSuiteMotDePasse suite = FEtat.SortieAncien();
    Appliquer();
    switch (suite) {
    case TypeSuiteMotDePasse::FocusNouveau: return true;
    case TypeSuiteMotDePasse::Fermer: reject(); return false;
    default:
        // An empty field is left freely; a wrong password keeps the keys for another try.
        if (FOld->text().isEmpty())
            return true;
        FOld->setFocus(Qt::OtherFocusReason);
        FOld->selectAll();
        return false;
    }
}

bool TEcranMotDePasse::eventFilter(QObject* AObjet, QEvent* AEvenement)
{
    // Leaving the current password's field checks it as Enter does: Tab then reaches the new
    // one. Leaving it for "Annuler", or with the window, checks nothing.
    if (AObjet == FOld && AEvenement->type() == QEvent::KeyPress) {
        const auto* touche = static_cast<QKeyEvent*>(AEvenement);
        // Shift+Tab arrives as Key_Backtab and is checked as well, while Ctrl or Alt combinations
        // are left alone. A refused exit consumes the key, so the focus stays; an accepted one
        // lets Tab run its normal course.
        if ((touche->key() == Qt::Key_Tab || touche->key() == Qt::Key_Backtab) &&
            !(touche->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !QuitterAncien())
            return true;
    }
    // When FocusOut arrives Qt has already recorded the new focus widget, so the comparison with
    // FAnnuler tells where the click went.
    if (AObjet == FOld && AEvenement->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(AEvenement)->reason() == Qt::MouseFocusReason &&
        QApplication::focusWidget() != FAnnuler && !FOld->text().isEmpty() && isVisible())
        // After the click that moved the keys: its box must not run inside the focus change.
        QTimer::singleShot(0, this, [this] {
            // Tested again when the timer fires: by then the dialog may have closed, or the state
            // may have reached 2, from which the old password is no longer checked.
            if (isVisible() && FEtat.Etat() < 2)
                (void)QuitterAncien();
        });
    // A click on a new password's field while it is still greyed: the current password typed is
    // checked as Tab checks it, and the keys go where the click aimed once it is lit. Greyed, the
    // field takes no focus, so leaving the current one never told it.
    if ((AObjet == FNew || AObjet == FConfirmation) && AEvenement->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(AEvenement)->button() == Qt::LeftButton && !FNew->isEnabled()) {
        if (FEtat.Etat() == 1 && !FOld->text().isEmpty()) {
            auto* vise = static_cast<QWidget*>(AObjet);
            // After the click: a wrong password's box must not run inside the press.
            QTimer::singleShot(0, this, [this, vise] {
                // The order matters: QuitterAncien performs the check that can light the field, so
                // isEnabled is read after it. If the check fails, the keys are already back in the
                // old password's field and the click's target is dropped.
                if (isVisible() && FEtat.Etat() < 2 && QuitterAncien() && vise->isEnabled())
                    vise->setFocus(Qt::MouseFocusReason);
            });
        }
        // Consumed even with nothing to check, for example when the old password is still empty.
        return true;
    }
    if (AEvenement->type() == QEvent::KeyPress && AObjet == FUserName) {
        // Each key pressed in the user code is first put to the state. Only Fermer stops it;
        // otherwise the key goes on, and Enter still reaches the handling below.
        const auto suite = FEtat.ToucheCode();
        if (suite == TypeSuiteMotDePasse::Fermer) {
            Suivre(suite);
            return true;
        }
    }
    if (EstEntree(AEvenement)) {
        // Brings the state level with the fields before it judges them.
        Appliquer();
        if (AObjet == FUserName)
            Suivre(FEtat.EntreeCode());
        else if (AObjet == FOld)
            Suivre(FEtat.EntreeAncien());
        else if (AObjet == FNew)
            Suivre(FEtat.EntreeNouveau());
        else if (AObjet == FConfirmation)
            Suivre(FEtat.EntreeConfirmation());
        // Consumed whatever the verdict, so Enter in a field cannot set off a button of the
        // dialog.
        return true;
    }
    return QDialog::eventFilter(AObjet, AEvenement);
}

// ---- the about box

TAboutBox::TAboutBox(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(EcrPropo_RS_Titre());
    QWidget* client = HabillerDialogueArrondi(*this, {LargeurAPropos, HauteurAPropos})->Client();
    // May be null: the logo then uses genre 5 and the product line stays empty.
    const Ref<IInformationApplication> info = GetInformationApplication();
    auto* logo = new QLabel(client);
    logo->setObjectName(QStringLiteral("ImageLogo"));
    logo->setGeometry(12, 12, LargeurAPropos - 24, 300);
    logo->setAlignment(Qt::AlignCenter);
    logo->setPixmap(QPixmap::fromImage(TGestionLogo().GetGraphicAPropos(info ? info->GetGenreApplication() : 5)));
    // The logo ends at 12 + 300 = 312, which leaves 8 pixels. Each row then takes 22, its 20 of
    // height and a gap of 2: the first three stand at 320, 342 and 364, and after the extra 8
    // "Commentaires" stands at 394.
    int y = 320;
    const auto ligne = [&](const QString& ANom, const QString& ATexte) {
        LibellePlace(client, ANom, ATexte, {12, y, LargeurAPropos - 24, 20});
        y += 22;
    };
    ligne(QStringLiteral("ProductName"), info ? info->GetTexteVersion(4, 0) : QString());
    ligne(QStringLiteral("Version"), TexteVersionAPropos(GetPaysDistribution()));
    // Empty, yet it keeps its named label and its row.
    ligne(QStringLiteral("Special"), QString());
    y += 8;
    ligne(QStringLiteral("Commentaires"), EcrPropo_RS_Contacter());
    ligne(QStringLiteral("Societe"), QString::fromUtf16(SocieteAPropos));
    ligne(QStringLiteral("Ville"), QString::fromUtf16(VilleAPropos));
    ligne(QStringLiteral("Telephone"), QString::fromUtf16(TelephoneAPropos));
    ligne(QStringLiteral("Fax"), QString::fromUtf16(FaxAPropos));
    ligne(QStringLiteral("Mention"), QString::fromUtf16(MentionAPropos));
    y += 8;
    const auto lien = [&](const QString& ANomLabel, const QString& ALabel, const QString& ANomLien,
                          const QString& ATexte, QUrl AUrl) {
        QLabel* l = LibellePlace(client, ANomLabel, ALabel, {12, y, 80, 20});
        // Shrunk to its text so that the link follows 5 pixels after it: a caption 60 wide ends at
        // 72 and its link starts at 77.
        l->setFixedWidth(l->sizeHint().width());
        QLabel* v = LibellePlace(client, ANomLien, ATexte, {l->x() + l->width() + 5, y, 240, 20});
        v->setCursor(Qt::PointingHandCursor);
        v->setStyleSheet(QStringLiteral("color: #0000C0; text-decoration: underline;"));
        // Opened by the program, never by the label: the address is checked first.
        v->installEventFilter(new TFiltreLien(v, std::move(AUrl)));
        y += 22;
    };
    lien(QStringLiteral("Label1"), EcrPropo_RS_SiteWeb(), QStringLiteral("LabelWeb"),
         QString::fromUtf16(SiteWebAPropos), UrlSiteWeb(QString::fromUtf16(SiteWebAPropos)));
    lien(QStringLiteral("Label2"), EcrPropo_RS_EMail(), QStringLiteral("LabelEMail"), QString::fromUtf16(EMailAPropos),
         UrlEMail(QString::fromUtf16(EMailAPropos)));
    // The offsets leave the same 12 pixel margin at the right (97 - 85) and at the bottom (38 -
    // 26).
    auto* fermer = ControleTitrePlace<TKXbsSkinButton>(client, QStringLiteral("OkButton"), EcrPropo_RS_Fermer(),
                                                       {LargeurAPropos - 97, HauteurAPropos - 38, 85, 26});
    fermer->SetModalResult(QDialog::Accepted);
    fermer->SetDefault(true);
}

void AfficherAPropos(QWidget* AParent)
{
    TAboutBox boite(AParent);
    boite.exec();
}

} // namespace orv
