// Step 12's commands before the end: from the locked window, "Fichier" > "Utilitaires" >
// "Modifier le mot de passe ..." asks who is there (an administrator's login, not the super
// user's) before the password dialog opens; then "?" > "A propos ..."; then "Fichier" > "Créer le
// service système associé", whose change goes through pkexec to the configuration helper built
// beside the program (the run's pkexec, from its root, records the argument list and changes
// nothing); then the screens are locked again by their button, as the end of the path expects
// them.

#include "EtapesBureau.h"

#include "admin/model/IdentificationAdministrateur.h"
#include "admin/model/PresentateurFenetrePrincipale.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace orv::bureau {

namespace {

// Object name that the login step passes to ModalActif twice, once in its condition and once in
// its action, so both look for the same dialog.
const QString GNomLoginMenus = QStringLiteral("PasswordDlgSkinee");

// Looks a descendant up by object name and by type T, at any depth under the main window. The
// result is null when the window is absent, when no child has that name, or when the child that
// has it is not a T, so callers test it before use.
template <class T>
T* EnfantMenus(const QString& ANom)
{
    QWidget* fenetre = FenetrePrincipaleBureau();
    return fenetre ? fenetre->findChild<T*>(ANom) : nullptr;
}

// Locked takes two signs together: the lock panel is visible and the window title does not end
// with the connected suffix. A missing window or panel also gives false, so a negated call says
// something only once the main window is known to exist.
bool VerrouilleMenus()
{
    QWidget* fenetre = FenetrePrincipaleBureau();
    auto* panneau = EnfantMenus<QWidget>(QStringLiteral("PanelControleurVerrouille"));
    return fenetre && panneau && panneau->isVisible() && !fenetre->windowTitle().endsWith(EslPrincipal_RS_Connecte());
}

// As a click on the menu's title in the bar.
void OuvrirMenuBureau(const QString& AMenu)
{
    auto* barre = EnfantMenus<QMenuBar>(QStringLiteral("MainMenu"));
    auto* menu = EnfantMenus<QMenu>(AMenu);
    // Making the title active in the bar also drops its popup down. When the bar or the menu is
    // not found nothing opens, and the next step's condition on MenuVisibleBureau stays false.
    if (barre && menu)
        barre->setActiveAction(menu->menuAction());
}

bool MenuVisibleBureau(const QString& AMenu)
{
    auto* menu = EnfantMenus<QMenu>(AMenu);
    return menu && menu->isVisible();
}

// The popups closed as a click on their entry closes them, then the entry's command, whose
// modal dialogs the next steps drive.
void ChoisirCommandeBureau(const QString& ACommande)
{
    // findChildren is recursive, so a submenu such as CmdUtilitaire is hidden along with the menu
    // that holds it. This comes before the trigger because an open popup keeps grabbing mouse and
    // keyboard input, which the dialog needs.
    for (QMenu* menu : FenetrePrincipaleBureau()->findChildren<QMenu*>())
        menu->hide();
    // trigger() runs the connected slots before it returns, so a command that executes a modal
    // dialog keeps this call, and the step that made it, on the stack until that dialog closes.
    if (auto* commande = EnfantMenus<QAction>(ACommande))
        commande->trigger();
}

// What the run's pkexec was handed, one argument a line (its root is the data root's parent).
QStringList ArgumentsPkexec()
{
    // The ".." climbs from the data root to its parent: with ORVENTA_COMMON_APPDATA at
    // /tmp/run/data, the file read is /tmp/run/pkexec.txt.
    QFile f(QDir(qEnvironmentVariable("ORVENTA_COMMON_APPDATA")).absoluteFilePath(QStringLiteral("../pkexec.txt")));
    // No file, as when pkexec was not run, gives an empty list. The comparison in "service-cree"
    // then fails as an ordinary check.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Skipping empty parts drops the one after the last newline, so "a\nb\n" gives two entries. An
    // empty argument would be dropped too, shifting those after it.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Appends the steps in the order they must run: each condition describes the state that the
// previous action leaves behind, so a step cannot be moved or removed without adapting its
// neighbours.
void EtapesMenus(TContexteBureau& AContexte, std::vector<TEtapeBureau>& AEtapes)
{
    // The lambdas are stored here and run after this function has returned. They keep the address
    // of the context, which must therefore outlive AEtapes.
    TContexteBureau* c = &AContexte;
    AEtapes.push_back({12, QStringLiteral("menu-fichier"),
                       [] { return ModalActif(QString()) == nullptr && VerrouilleMenus(); },
                       [] { OuvrirMenuBureau(QStringLiteral("MenuFichier")); }});
    AEtapes.push_back(
        {12, QStringLiteral("menu-utilitaires"), [] { return MenuVisibleBureau(QStringLiteral("MenuFichier")); },
         [] {
             auto* fichier = EnfantMenus<QMenu>(QStringLiteral("MenuFichier"));
             auto* utilitaires = EnfantMenus<QMenu>(QStringLiteral("CmdUtilitaire"));
             if (!fichier || !utilitaires)
                 return;
             // The entry is highlighted in its parent menu, then its submenu is placed explicitly
             // at the entry's top right corner. actionGeometry is relative to the menu while
             // popup() wants screen coordinates: for an entry at 0,40 that is 200 wide, in a menu
             // at 100,50 on the screen, topRight is 199,40 and the submenu opens at 299,90.
             fichier->setActiveAction(utilitaires->menuAction());
             utilitaires->popup(fichier->mapToGlobal(fichier->actionGeometry(utilitaires->menuAction()).topRight()));
         }});
    AEtapes.push_back({12, QStringLiteral("menu-motdepasse"),
                       [] { return MenuVisibleBureau(QStringLiteral("CmdUtilitaire")); },
                       [c] {
                           // The text is compared whole, so a changed space, a different ellipsis
                           // or an added "&" mnemonic fails the check.
                           auto* commande = EnfantMenus<QAction>(QStringLiteral("CmdModifierMotDePasse"));
                           VerifierBureau(*c, QStringLiteral("12 menu-motdepasse"),
                                          commande && commande->isEnabled() &&
                                              commande->text() == QStringLiteral("Modifier le mot de passe ..."),
                                          QStringLiteral("« Modifier le mot de passe ... » sous « Utilitaires »"));
                           ChoisirCommandeBureau(QStringLiteral("CmdModifierMotDePasse"));
                       },
                       10000, true});
    // The screens are locked: an administrator says who they are, the super user among them.
    AEtapes.push_back({12, QStringLiteral("motdepasse-connexion"),
                       [] {
                           // The dialog being up is not enough: the step waits until the login
                           // field is enabled and can take the typing.
                           QWidget* login = ModalActif(GNomLoginMenus);
                           auto* edit =
                               login ? login->findChild<QLineEdit*>(QString::fromUtf16(NomEditLogin)) : nullptr;
                           return edit && edit->isEnabled();
                       },
                       [c] {
                           QWidget* login = ModalActif(GNomLoginMenus);
                           auto* edit = login->findChild<QLineEdit*>(QString::fromUtf16(NomEditLogin));
                           auto* motDePasse = login->findChild<QLineEdit*>(QString::fromUtf16(NomEditMotDePasse));
                           edit->setFocus();
                           // Selecting everything first makes the typed login replace a name
                           // already in the field instead of being added to it.
                           edit->selectAll();
                           Taper(login, QString::fromUtf16(LoginSuperUtilisateur));
                           motDePasse->setFocus();
                           Taper(login, c->MotDePasseSpr);
                           Touche(motDePasse, Qt::Key_Return);
                           // The focus widget is read again after the first Return, since that key
                           // may have moved the focus away from the password field.
                           Touche(login->focusWidget(), Qt::Key_Return);
                       },
                       10000, true});
    AEtapes.push_back({12, QStringLiteral("motdepasse"),
                       [] {
                           // Requiring POldPassword here is what lets the action use that panel
                           // without testing it.
                           QWidget* ecran = ModalActif(QStringLiteral("EcranMotDePasse"));
                           return ecran && ecran->findChild<QWidget*>(QStringLiteral("POldPassword"));
                       },
                       [c] {
                           QWidget* ecran = ModalActif(QStringLiteral("EcranMotDePasse"));
                           auto* ancien = ecran->findChild<QWidget*>(QStringLiteral("POldPassword"));
                           auto* nouveau = ecran->findChild<QWidget*>(QStringLiteral("PNewPassword"));
                           // The old password has to come first: its panel is enabled while the
                           // new one's is still disabled.
                           VerifierBureau(*c, QStringLiteral("12 motdepasse"),
                                          ancien->isEnabled() && nouveau && !nouveau->isEnabled(),
                                          QStringLiteral("l'ancien mot de passe demandé d'abord"));
                           // Escape from the keyboard, in the field that has the focus.
                           (void)Activer(ecran);
                           // Activating the dialog beforehand matters, as keyboard input goes to
                           // the active window. An empty string returned means the key was typed;
                           // otherwise the text is the error, passed on as the check's detail.
                           const QString erreur = TaperAuClavier({QStringLiteral("Escape")});
                           VerifierBureau(*c, QStringLiteral("12 motdepasse"), erreur.isEmpty(),
                                          QStringLiteral("Échap tapé"), erreur);
                       },
                       10000, true});
    AEtapes.push_back({12, QStringLiteral("motdepasse-ferme"),
                       [] { return ModalActif(QString()) == nullptr && FenetrePrincipaleBureau(); },
                       [c] {
                           (void)Activer(FenetrePrincipaleBureau());
                           // Escape cancelled the password change but not the login that came
                           // before it, so the screens are expected to be unlocked from here until
                           // "reverrou".
                           VerifierBureau(*c, QStringLiteral("12 motdepasse-ferme"), !VerrouilleMenus(),
                                          QStringLiteral("les écrans ouverts par la connexion"));
                           OuvrirMenuBureau(QStringLiteral("APropos"));
                       }});
    AEtapes.push_back({12, QStringLiteral("menu-apropos"), [] { return MenuVisibleBureau(QStringLiteral("APropos")); },
                       [] { ChoisirCommandeBureau(QStringLiteral("CmdApropos")); }, 10000, true});
    AEtapes.push_back({12, QStringLiteral("apropos"), [] { return ModalActif(QStringLiteral("AboutBox")) != nullptr; },
                       [c] {
                           QWidget* boite = ModalActif(QStringLiteral("AboutBox"));
                           auto* logo = boite->findChild<QWidget*>(QStringLiteral("ImageLogo"));
                           // isVisible() is true only if the logo's parents are shown as well, so
                           // it also covers a logo inside a hidden panel.
                           VerifierBureau(*c, QStringLiteral("12 apropos"), logo && logo->isVisible(),
                                          QStringLiteral("la boîte « A propos » avec le logo"));
                           Touche(boite, Qt::Key_Escape);
                       },
                       10000, true});
    // A service command: the helper is found beside the program, never installed on this machine.
    AEtapes.push_back({12, QStringLiteral("menu-service"),
                       [] { return ModalActif(QString()) == nullptr && FenetrePrincipaleBureau(); },
                       [] {
                           (void)Activer(FenetrePrincipaleBureau());
                           OuvrirMenuBureau(QStringLiteral("MenuFichier"));
                       }});
    AEtapes.push_back({12, QStringLiteral("menu-creer-service"),
                       [] { return MenuVisibleBureau(QStringLiteral("MenuFichier")); },
                       [c] {
                           auto* commande = EnfantMenus<QAction>(QStringLiteral("CmdEnregistrerLeService"));
                           VerifierBureau(*c, QStringLiteral("12 menu-creer-service"),
                                          commande && commande->isEnabled() &&
                                              commande->text() == QStringLiteral("Créer le service système associé"),
                                          QStringLiteral("« Créer le service système associé » sous « Fichier »"));
                           ChoisirCommandeBureau(QStringLiteral("CmdEnregistrerLeService"));
                       },
                       10000, true});
    AEtapes.push_back({12, QStringLiteral("service-cree"), [] { return !TexteModalBureau().isEmpty(); },
                       [c] {
                           const QString texte = TexteModalBureau();
                           // Only the end of the message is compared. What precedes it is left
                           // free, and the full text goes along as the check's detail.
                           VerifierBureau(*c, QStringLiteral("12 service-cree"),
                                          texte.endsWith(QStringLiteral("sera exécuté comme un service système.")),
                                          QStringLiteral("le service dit créé"), texte);
                           // The expected helper path is absolute and built from the running
                           // program's directory, so the check also proves which copy was handed
                           // to pkexec.
                           const QString assistant =
                               QDir(QApplication::applicationDirPath())
                                   .absoluteFilePath(QStringLiteral("orventa-config-admin"));
                           const QStringList arguments = ArgumentsPkexec();
                           // Just the first three arguments are compared: helper, "service",
                           // "creer". Later ones are not checked but appear in the joined detail.
                           // With fewer than three recorded, mid() returns what there is and the
                           // lists differ.
                           VerifierBureau(*c, QStringLiteral("12 service-cree"),
                                          arguments.mid(0, 3) ==
                                              QStringList{assistant, QStringLiteral("service"), QStringLiteral("creer")},
                                          QStringLiteral("pkexec ") + assistant + QStringLiteral(" service creer …"),
                                          arguments.join(u' '));
                           Touche(QApplication::activeModalWidget(), Qt::Key_Return);
                       },
                       10000, true});
    // The end of the path starts from locked screens: its "Quitter" asks for the super user.
    AEtapes.push_back({12, QStringLiteral("reverrou"),
                       [] { return ModalActif(QString()) == nullptr && FenetrePrincipaleBureau(); },
                       [] {
                           (void)Activer(FenetrePrincipaleBureau());
                           Cliquer(EnfantMenus<QWidget>(QStringLiteral("BoutonVerrou")));
                       }});
    // With no action, this step just waits for the lock to show, so the path does not go on while
    // the click on BoutonVerrou is still taking effect.
    AEtapes.push_back({12, QStringLiteral("reverrouille"), [] { return VerrouilleMenus(); }, nullptr});
}

} // namespace orv::bureau
