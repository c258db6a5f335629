/*
 * Shows the mail and SMS settings dialog and hands back the edited record. The presenter splits a
 * record into a sender part, held by this form's own fields, and a server part, held by the shared
 * settings frame, and joins them again when the record is read. Checks run on a copy of the
 * presenter; only "Valider" runs them on the real one. The full mode and the profile service
 * decide which controls show, so changing either lays the dialog out again. The last functions
 * plug the dialog into the settings request as its editor.
 */
#include "admin/messagerie/widgets/FicheParametresInternet.h"

#include "admin/messagerie/widgets/DialogueMessagerie.h"
#include "admin/messagerie/widgets/FrameParametresMessagerie.h"
#include "admin/widgets/ControlesPlaces.h"
#include "controller/ActivationDesactivationServeur.h"
#include "foundation/GestionMessageSimple.h"
#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXFormArrondie.h"
#include "skin/widgets/KXGroupBox.h"
#include "skin/widgets/KXPopupMenu.h"
#include "skin/widgets/KXPuceTitre.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/Patience.h"
#include "skin/widgets/ProprietaireFenetre.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QUrl>

namespace orv {

namespace {

// The dialog's width is fixed and only its height varies. The groups take 16 less, 454, and a
// field starting at 190 with a width of 250 ends at 440, inside them.
constexpr int LargeurClientParametresInternet = 470;
constexpr int LargeurChampParametresInternet = 250;

TKXSkinCheckBox* CaseParametresInternet(QWidget* AParent, const QString& ANom, const QString& ACaption,
                                        const QRect& ARect)
{
    auto* c = new TKXSkinCheckBox(AParent);
    c->setObjectName(ANom);
    // Automatic sizing goes off before the caption is set, so that the box keeps the rectangle it
    // is given.
    c->SetAutoSize(false);
    c->SetCaption(ACaption);
    c->setGeometry(ARect);
    return c;
}

} // namespace

TFicheParametresInternet::TFicheParametresInternet(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("FicheParametresInternet"));
    setWindowTitle(FicheParametresInternet_RS_Titre());
    // The height of 600 is only a start: Disposer works out the real one from the controls shown.
    FClient = HabillerDialogueArrondi(*this, {LargeurClientParametresInternet, 600})->Client();

    FGroupBoxSmtp = new TKXSkinGroupBox(FClient);
    FGroupBoxSmtp->setObjectName(QStringLiteral("GroupBoxSmtp"));
    FGroupBoxSmtp->SetCaption(FicheParametresInternet_RS_EnvoiEmails());
    FPuceUtilisateurs = new TKXSkinPuceTitre(FGroupBoxSmtp);
    FPuceUtilisateurs->setObjectName(QStringLiteral("PuceParametresUtilisateurs"));
    FPuceUtilisateurs->SetCaption(FicheParametresInternet_RS_ParametresUtilisateurs());
    // Placed by the dialog's layout: a bullet that sized itself would skip the paint it resizes in.
    FPuceUtilisateurs->SetVertAutoSize(false);
    LibellePlace(FGroupBoxSmtp, QStringLiteral("LabelNom"), FicheParametresInternet_RS_Nom(), {16, 50, 170, 18});
    FEditName = EditPlace(FGroupBoxSmtp, QStringLiteral("EditName"), {190, 48, LargeurChampParametresInternet, 22});
    LibellePlace(FGroupBoxSmtp, QStringLiteral("LabelEmail"), FicheParametresInternet_RS_AdresseMessagerie(),
                 {16, 78, 170, 18});
    FEditEmail = EditPlace(FGroupBoxSmtp, QStringLiteral("EditEmail"), {190, 76, LargeurChampParametresInternet, 22});

    FPanelUtilisateurPlus = new TKXSkinPanel(FGroupBoxSmtp);
    FPanelUtilisateurPlus->setObjectName(QStringLiteral("PanelUtilisateurPlus"));
    LibellePlace(FPanelUtilisateurPlus, QStringLiteral("LabelReply"), FicheParametresInternet_RS_AdresseReponse(),
                 {4, 4, 170, 18});
    // Fields in this panel start at 178 because Disposer puts the panel at 12 in the group: 12 +
    // 178 = 190, in line with the name and e-mail fields above.
    FEditReplyTo =
        EditPlace(FPanelUtilisateurPlus, QStringLiteral("EditReplyTo"), {178, 2, LargeurChampParametresInternet, 22});
    FCBConserverUneCopie = CaseParametresInternet(FPanelUtilisateurPlus, QStringLiteral("CBConserverUneCopie"),
                                                  FicheParametresInternet_RS_ConserverCopie(), {4, 32, 420, 18});
    FEditAdresseDesCopies = EditPlace(FPanelUtilisateurPlus, QStringLiteral("EditAdresseDesCopies"),
                                      {178, 54, LargeurChampParametresInternet, 22});
    FCBEnCopieCachee = CaseParametresInternet(FPanelUtilisateurPlus, QStringLiteral("CBEnCopieCachee"),
                                              FicheParametresInternet_RS_CopieCachee(), {4, 84, 420, 18});

    FPuceServeur = new TKXSkinPuceTitre(FGroupBoxSmtp);
    FPuceServeur->setObjectName(QStringLiteral("PuceParametresServeurSMTP"));
    FPuceServeur->SetCaption(FicheParametresInternet_RS_ParametresServeur());
    FPuceServeur->SetVertAutoSize(false);
    FBtnRecuperationProfils =
        ControleTitrePlace<TKXbsSkinButton>(FGroupBoxSmtp, QStringLiteral("BtnRecuperationProfils"),
                                            FicheParametresInternet_RS_RecupererProfil(), {16, 0, 250, 24});
    // The menu is built anew at each click, so it lists the profiles the presenter holds at that
    // moment. The button stays pressed until the menu's closing callback releases it.
    FBtnRecuperationProfils->OnClick = [this](QObject*) {
        TKXPopupMenu* menu = ConstruireMenuProfils();
        FBtnRecuperationProfils->SetDown(true);
        menu->PopupDepuis(FBtnRecuperationProfils,
                          FBtnRecuperationProfils->mapToGlobal(QPoint(0, FBtnRecuperationProfils->height())));
    };
    FPanelServeurSMTP = new TKXSkinPanel(FGroupBoxSmtp);
    FPanelServeurSMTP->setObjectName(QStringLiteral("PanelServeurSMTP"));
    FFrame = new TFrameParametresMessagerie(FPanelServeurSMTP);
    FFrame->move(0, 0);
    FBtnTesterSmtp = ControleTitrePlace<TKXbsSkinButton>(FGroupBoxSmtp, QStringLiteral("BtnTesterSmtp"),
                                                         FicheParametresInternet_RS_TesterSmtp(), {16, 0, 280, 26});
    FBtnTesterSmtp->OnClick = [this](QObject*) { BtnTesterSmtpClick(); };

    FGroupBoxSMS = new TKXSkinGroupBox(FClient);
    FGroupBoxSMS->setObjectName(QStringLiteral("GroupBoxSMS"));
    FGroupBoxSMS->SetCaption(FicheParametresInternet_RS_EnvoiSMS());
    FBtnTesterSMS = ControleTitrePlace<TKXbsSkinButton>(FGroupBoxSMS, QStringLiteral("BtnTesterSMS"),
                                                        FicheParametresInternet_RS_TesterSMS(), {16, 24, 220, 26});
    FBtnTesterSMS->OnClick = [this](QObject*) { BtnTesterSMSClick(); };

    FBtnAnnuler = ControleTitrePlace<TKXbsSkinButton>(FClient, QStringLiteral("BtnAnnuler"),
                                                      FicheParametresInternet_RS_Annuler(), {0, 0, 90, 26});
    FBtnAnnuler->SetCancel(true);
    FBtnAnnuler->OnClick = [this](QObject*) { reject(); };
    FBtnValider = ControleTitrePlace<TKXbsSkinButton>(FClient, QStringLiteral("BtnValider"),
                                                      FicheParametresInternet_RS_Valider(), {0, 0, 90, 26});
    FBtnValider->SetDefault(true);
    FBtnValider->OnClick = [this](QObject*) { BtnValiderClick(); };
    InstallerTouchesDialogue(FClient);

    // This also does the first layout, so it must stay after the creation of all the controls that
    // Disposer moves.
    SetServiceProfils(nullptr);
}

// Stacks the controls from top to bottom, with y as the next free position, and skips the hidden
// ones so that they leave no gap. With neither option shown, the server title is at 104 and the
// frame at 128. In full mode the extra panel takes 110, which puts them at 214 and 238.
void TFicheParametresInternet::Disposer()
{
    const int largeurGroupe = LargeurClientParametresInternet - 16;
    FPuceUtilisateurs->setGeometry(12, 22, largeurGroupe - 24, 20);
    int y = 104;
    // Hiding the panel does not empty its fields: SaisieExpediteur still reads them, so values
    // shown from the record come back with it in the short mode.
    FPanelUtilisateurPlus->setVisible(FPresentateur.ModeComplet());
    if (FPresentateur.ModeComplet()) {
        FPanelUtilisateurPlus->setGeometry(12, y, largeurGroupe - 24, 106);
        y += 110;
    }
    FPuceServeur->setGeometry(12, y, largeurGroupe - 24, 20);
    y += 24;
    FBtnRecuperationProfils->setVisible(FPresentateur.BoutonProfilsVisible());
    if (FPresentateur.BoutonProfilsVisible()) {
        FBtnRecuperationProfils->move(16, y);
        y += FBtnRecuperationProfils->height() + 4;
    }
    FPanelServeurSMTP->setGeometry(6, y, TFrameParametresMessagerie::Largeur, TFrameParametresMessagerie::Hauteur);
    y += TFrameParametresMessagerie::Hauteur + 4;
    FBtnTesterSmtp->move(16, y);
    y += FBtnTesterSmtp->height() + 10;
    // Up to here y was counted inside the group, so it serves as the group's height. The next line
    // turns it into a position in the dialog: 6 for the group's own top and 6 for the gap below
    // it.
    FGroupBoxSmtp->setGeometry(8, 6, largeurGroupe, y);
    y += 6 + 6;
    FGroupBoxSMS->setGeometry(8, y, largeurGroupe, 60);
    y += 60 + 10;
    // The buttons are set from the right edge: with widths of 90, "Valider" starts at 470 - 8 - 90
    // = 372 and "Annuler" at 372 - 8 - 90 = 274.
    FBtnValider->move(LargeurClientParametresInternet - 8 - FBtnValider->width(), y);
    FBtnAnnuler->move(FBtnValider->x() - 8 - FBtnAnnuler->width(), y);
    y += FBtnValider->height() + 8;
    RedimensionnerDialogueMessagerie(*this, {LargeurClientParametresInternet, y});
}

void TFicheParametresInternet::SetModeComplet(bool AValeur)
{
    FPresentateur.SetModeComplet(AValeur);
    Disposer();
}

// The service decides whether the profile button shows, hence the new layout. Null is accepted, as
// the constructor passes it.
void TFicheParametresInternet::SetServiceProfils(IServiceProfilsMessagerie* AService)
{
    FPresentateur.SetServiceProfils(AService);
    Disposer();
}

// Splits the record through the presenter and fills both halves of the form. Parametres later
// reads through the same presenter, so this call comes before the user's edits and would overwrite
// them if made again.
void TFicheParametresInternet::AfficherParametres(const TypeParametresSmtp& AParametres)
{
    TypeSaisieExpediteur expediteur;
    TypeSaisieServeurSmtp serveur;
    FPresentateur.Afficher(AParametres, expediteur, serveur);
    FFrame->AfficherSaisie(serveur);
    FEditName->setText(expediteur.NomExpediteur);
    FEditEmail->setText(expediteur.AdresseExpediteur);
    FCBConserverUneCopie->SetCheckedSansClic(expediteur.ConserverUneCopie);
    FEditAdresseDesCopies->setText(expediteur.AdresseDesCopies);
    FCBEnCopieCachee->SetCheckedSansClic(expediteur.TousEnCopieCachee);
    FEditReplyTo->setText(expediteur.AdresseReponse);
}

TypeSaisieExpediteur TFicheParametresInternet::SaisieExpediteur() const
{
    TypeSaisieExpediteur expediteur;
    expediteur.NomExpediteur = FEditName->text();
    expediteur.AdresseExpediteur = FEditEmail->text();
    expediteur.AdresseReponse = FEditReplyTo->text();
    expediteur.ConserverUneCopie = FCBConserverUneCopie->Checked();
    expediteur.AdresseDesCopies = FEditAdresseDesCopies->text();
    expediteur.TousEnCopieCachee = FCBEnCopieCachee->Checked();
    return expediteur;
}

// Builds the record from the controls at each call and checks nothing, so callers that need a
// valid record must run ParametresValides first or wait for the dialog to be accepted.
TypeParametresSmtp TFicheParametresInternet::Parametres() const
{
    return FPresentateur.Lire(SaisieExpediteur(), FFrame->Saisie());
}

// Checks what is typed, and on a refusal puts the focus on the field at fault, shows the message
// and returns false. Both "Valider" and the mail test go through it.
bool TFicheParametresInternet::ParametresValides()
{
    TypeSaisieServeurSmtp serveur = FFrame->Saisie();
    // The check confirms the record only once the user validates, not when a test runs it.
    TPresentateurParametresInternet essai = FPresentateur;
    const TypeValidationParametresInternet validation = essai.Valider(SaisieExpediteur(), serveur);
    // Valider receives the server values by reference and may rewrite the port. The field is
    // updated whatever the outcome, so that the next reading of the frame finds the same text as
    // the check left.
    FFrame->EditPortSmtp()->setText(serveur.Port);
    if (validation.Valide())
        return true;
    switch (validation.Champ) {
    case TypeChampParametresInternet::cpiNomExpediteur: FEditName->setFocus(); break;
    case TypeChampParametresInternet::cpiAdresseExpediteur: FEditEmail->setFocus(); break;
    case TypeChampParametresInternet::cpiAdresseReponse:
        // The reply and copy addresses sit in the panel hidden in the short mode. The focus then
        // stays where it is, but the message is still shown.
        if (FEditReplyTo->isVisible())
            FEditReplyTo->setFocus();
        break;
    case TypeChampParametresInternet::cpiAdresseDesCopies:
        if (FEditAdresseDesCopies->isVisible())
            FEditAdresseDesCopies->setFocus();
        break;
    // Any other field belongs to the server part, and the frame knows which of its controls to
    // focus.
    default: FFrame->FocaliserChamp(validation.Champ); break;
    }
    (void)AfficherMessageSimple(true, validation.Message, QString(), true, false, nullptr, {}, GMS_NoticeErreur);
    return false;
}

void TFicheParametresInternet::BtnValiderClick()
{
    if (!ParametresValides())
        return;
    // The frame is read again because the check may have rewritten the port. This second pass runs
    // on the real presenter; its result can be ignored since the same input has just passed on the
    // copy.
    TypeSaisieServeurSmtp serveur = FFrame->Saisie();
    (void)FPresentateur.Valider(SaisieExpediteur(), serveur);
    accept();
}

void TFicheParametresInternet::BtnTesterSmtpClick()
{
    if (!ParametresValides())
        return;
    // The keys are read at once, before the wait window opens and the user lets go of them. The
    // match is exact: Ctrl+Alt asks for the trace file, while Ctrl+Alt+Shift does not.
    const Qt::KeyboardModifiers touches = QGuiApplication::queryKeyboardModifiers();
    const bool avecFichier = touches == (Qt::ControlModifier | Qt::AltModifier);
    // The record is taken from the controls before the wait starts, so the test itself reads no
    // widget.
    const TypeParametresSmtp parametres = Parametres();
    TypeResultatTestSmtp resultat;
    ExecuterAvecPatience(FicheParametresInternet_RS_TesterSmtp(),
                         [&] { resultat = TesterParametresSmtp(parametres, FTraceur, avecFichier, FOptionsTLS); });
    (void)AfficherMessageSimple(true, resultat.Message, resultat.Titre, true, false, nullptr, {},
                                resultat.Reussi ? GMS_Notice : GMS_NoticeErreur);
    if (!resultat.FichierTrace.isEmpty())
        (void)QDesktopServices::openUrl(QUrl::fromLocalFile(resultat.FichierTrace));
}

// The SMS test takes nothing from this form, so the fields are not checked first and a wrong mail
// setting does not block it.
void TFicheParametresInternet::BtnTesterSMSClick()
{
    TypeResultatTestSmtp resultat;
    ExecuterAvecPatience(FicheParametresInternet_RS_TesterSMS(), [&] { resultat = TesterEnvoiSMS(); });
    (void)AfficherMessageSimple(true, resultat.Message, resultat.Titre, true, false, nullptr, {},
                                resultat.Reussi ? GMS_Notice : GMS_NoticeErreur);
}

TKXPopupMenu* TFicheParametresInternet::ConstruireMenuProfils()
{
    // The former menu is deleted here and not when it closes, so a chosen entry's action does not
    // lose its menu while running. The last one goes with the dialog, its parent.
    delete FMenuProfils;
    FMenuProfils = new TKXPopupMenu(this);
    FMenuProfils->setObjectName(QStringLiteral("PopupChoixChoixProfil"));
    FMenuProfils->OnPopupClosed = [this](QObject*) { FBtnRecuperationProfils->SetDown(false); };
    const TArrayProfilMessagerie& profils = FPresentateur.Profils();
    // Each entry keeps only its index, by value. It stands for a position in the presenter's list,
    // which must therefore not change between the opening of the menu and the choice.
    for (int i = 0; i < int(profils.size()); ++i)
        FMenuProfils->AjouterElement(profils[size_t(i)].Nom, [this, i] { ChoisirProfil(i); });
    return FMenuProfils;
}

// Replaces the server part alone; the sender's name and addresses stay as typed. When the
// presenter gives no server for the index, the frame is left unchanged.
void TFicheParametresInternet::ChoisirProfil(int AIndex)
{
    TypeSaisieServeurSmtp serveur;
    if (FPresentateur.ServeurDuProfil(AIndex, serveur))
        FFrame->AfficherSaisie(serveur);
}

// Returns true only when the user validates; in the other cases AParametres is left as it was.
// Besides the service mode, it gives up without a QApplication, which widgets require, and on the
// offscreen platform, where no window could be seen and the modal wait would have nobody to end
// it.
bool EditerParametresInternetSkinne(TypeParametresSmtp& AParametres, TCustomTraceur* ATraceur,
                                    bool AAvecUtilisateurComplet)
{
    // A service has nobody to answer a dialog: the settings stay incomplete.
    if (EstEnModeService() || !qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        QGuiApplication::platformName() == QStringLiteral("offscreen"))
        return false;
    // Declared before the form, so the service is released after the form that uses it. A null one
    // is passed on as such.
    const Ref<IServiceProfilsMessagerie> service = ServiceProfilsMessagerieLocal();
    TFicheParametresInternet fiche(FenetreProprietaire());
    fiche.AfficherParametres(AParametres);
    fiche.SetTraceur(ATraceur);
    fiche.SetModeComplet(AAvecUtilisateurComplet);
    fiche.SetServiceProfils(service.get());
    if (fiche.exec() != QDialog::Accepted)
        return false;
    // The dialog is closed but its controls still exist, so the accepted values can be read from
    // them here.
    AParametres = fiche.Parametres();
    return true;
}

// Makes this dialog the editor that the settings request calls, so the model side needs no link to
// the widgets. FinaliserUniteFicheParametresInternet is its counterpart and puts an empty editor
// back.
void InitialiserUniteFicheParametresInternet()
{
    (void)TDemandeParametresInternet::InstallerEditeur(&EditerParametresInternetSkinne);
}

void FinaliserUniteFicheParametresInternet()
{
    (void)TDemandeParametresInternet::InstallerEditeur({});
}

} // namespace orv
