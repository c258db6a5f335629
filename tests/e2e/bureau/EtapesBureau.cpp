#include "EtapesBureau.h"

#include "admin/model/IdentificationAdministrateur.h"
#include "admin/model/PresentateurFenetrePrincipale.h"
#include "admin/widgets/FicheListeUtilisateurs.h"
#include "admin/widgets/FormServeurLicences.h"
#include "controller/VerrouillageAdmin.h"
#include "foundation/DictionnaireExtensions.h"
#include "lists/widgets/KXSkinListe.h"
#include "lists/widgets/ZubWidgetListe.h"
#include "network/I_Serveur.h"
#include "skin/widgets/KXControleOngletsEtAffichages.h"
#include "skin/widgets/KXMessagesNCheckBox.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <typeinfo>

namespace orv::bureau {

namespace {

const QString NomFenetrePrincipale = QStringLiteral("FormServeurLicences");
const QString NomLogin = QStringLiteral("PasswordDlgSkinee");
const QString MotDePasseFaux = QStringLiteral("pas-le-bon");

template <class T>
T* EnfantBureau(QWidget* AParent, const QString& ANom)
{
    return AParent ? AParent->findChild<T*>(ANom) : nullptr;
}

QString TexteLabelBureau(QWidget* AParent, const QString& ANom)
{
    const QLabel* label = EnfantBureau<QLabel>(AParent, ANom);
    return label ? label->text() : QString();
}

bool VisibleBureau(QWidget* AParent, const QString& ANom)
{
    const QWidget* w = EnfantBureau<QWidget>(AParent, ANom);
    return w && w->isVisible();
}

QString LibelleEtat(bool AActif)
{
    return EslPrincipal_RS_Controleur() + u' ' + EslPrincipal_RS_Produit() + u' ' +
           (AActif ? EslPrincipal_RS_Active() : EslPrincipal_RS_Desactive());
}

// The login as the dialog shows it: super-user mode has its login fixed on SPR.
bool EstLoginSuperUtilisateur(QWidget* ALogin)
{
    const QLineEdit* login = EnfantBureau<QLineEdit>(ALogin, QString::fromUtf16(NomEditLogin));
    return login && login->text() == QString::fromUtf16(LoginSuperUtilisateur) && !login->isEnabled();
}

// A password typed and validated from the keyboard: Enter moves from the password to "Valider",
// Enter again presses it.
void SaisirMotDePasse(const QString& AMotDePasse)
{
    QWidget* login = ModalActif(NomLogin);
    if (login == nullptr)
        return;
    QWidget* champ = EnfantBureau<QWidget>(login, QString::fromUtf16(NomEditMotDePasse));
    if (champ)
        champ->setFocus();
    Taper(login, AMotDePasse);
    Touche(champ, Qt::Key_Return);
    Touche(login->focusWidget(), Qt::Key_Return);
}

// The window a person looks at again once a modal has closed.
TEtapeBureau EtapeRetourFenetre(int ANumero, const QString& ANom)
{
    return {ANumero, ANom, [] { return ModalActif(QString()) == nullptr && FenetrePrincipaleBureau(); },
            [] { (void)Activer(FenetrePrincipaleBureau()); }};
}

// The window's tabs from left to right.
std::vector<TGraphicTab*> OngletsBureau()
{
    auto* controle =
        EnfantBureau<TKXControleOngletsEtAffichages>(FenetrePrincipaleBureau(), QStringLiteral("ControleOnglets"));
    if (controle == nullptr)
        return {};
    std::vector<TGraphicTab*> onglets = controle->Onglets();
    std::sort(onglets.begin(), onglets.end(), [](TGraphicTab* A, TGraphicTab* B) { return A->x() < B->x(); });
    return onglets;
}

bool OngletCourantBureau(size_t AIndice)
{
    auto* controle =
        EnfantBureau<TKXControleOngletsEtAffichages>(FenetrePrincipaleBureau(), QStringLiteral("ControleOnglets"));
    const std::vector<TGraphicTab*> onglets = OngletsBureau();
    return controle && AIndice < onglets.size() && controle->OngletCourant() == onglets[AIndice];
}

// Notes the state of the server at the moment the window goes: after that the program ends.
class TTemoinFermeture : public QObject
{
public:
    TTemoinFermeture(QWidget* AFenetre, TContexteBureau& AContexte) : QObject(AFenetre), FContexte(AContexte) {}

protected:
    bool eventFilter(QObject* AObjet, QEvent* AEvenement) override
    {
        if (AEvenement->type() == QEvent::Hide && !FContexte.FenetreFermee) {
            FContexte.FenetreFermee = true;
            const Ref<IServeur> serveur = GetExtensionInterface<IServeur>();
            FContexte.ServeurActifALaFermeture = serveur && serveur->GetActif();
            (void)AObjet;
        }
        return QObject::eventFilter(AObjet, AEvenement);
    }

private:
    TContexteBureau& FContexte;
};

} // namespace

QWidget* FenetrePrincipaleBureau()
{
    return FenetreVisible(NomFenetrePrincipale);
}

// Each failed check names its step and what was seen.
void VerifierBureau(TContexteBureau& AContexte, const QString& AEtape, bool ATenu, const QString& AAttendu,
                    const QString& AVu)
{
    if (!ATenu)
        AContexte.Scenario->Signaler(
            AEtape + QStringLiteral(" : ") + AAttendu +
            (AVu.isNull() ? QString() : QStringLiteral(" (vu : « ") + AVu + QStringLiteral(" »)")));
}

QString TexteModalBureau()
{
    if (auto* boite = dynamic_cast<INCheckBoxable*>(QApplication::activeModalWidget()))
        return boite->NCheckBox().TexteMessage();
    return QString();
}

QWidget* FocusFenetrePrincipaleBureau()
{
    QWidget* fenetre = FenetrePrincipaleBureau();
    if (fenetre == nullptr || !Activer(fenetre))
        return nullptr;
    return QApplication::focusWidget();
}

bool ServeurActifBureau()
{
    return TexteLabelBureau(FenetrePrincipaleBureau(), QStringLiteral("LabelTitre")) == LibelleEtat(true);
}

QString NomFocusBureau(const QWidget* AFocus)
{
    if (AFocus == nullptr)
        return QStringLiteral("aucun");
    return AFocus->objectName().isEmpty() ? QString::fromLatin1(typeid(*AFocus).name()) : AFocus->objectName();
}

QLineEdit* EditeurGrilleBureau(TZubWidgetListe& AGrille)
{
    for (QLineEdit* editeur : AGrille.viewport()->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
        if (editeur->isVisible())
            return editeur;
    return nullptr;
}

void EtapesConnexion(TContexteBureau& AContexte, std::vector<TEtapeBureau>& AEtapes)
{
    TContexteBureau* c = &AContexte;
    AEtapes.push_back(
        {1, QStringLiteral("demarrage"), [] { return ModalActif(NomLogin) && FenetrePrincipaleBureau(); },
         [c] {
             const QString etape = QStringLiteral("1 demarrage");
             QWidget* fenetre = FenetrePrincipaleBureau();
             fenetre->installEventFilter(new TTemoinFermeture(fenetre, *c));
             VerifierBureau(*c, etape, fenetre->windowTitle().startsWith(LibelleEtat(false).section(u' ', 0, 1)),
                            QStringLiteral("le titre du contrôleur"), fenetre->windowTitle());
             VerifierBureau(*c, etape, !fenetre->windowTitle().endsWith(EslPrincipal_RS_Connecte()),
                            QStringLiteral("personne de connecté"), fenetre->windowTitle());
             VerifierBureau(*c, etape, VisibleBureau(fenetre, QStringLiteral("PanelControleurVerrouille")),
                            QStringLiteral("le panneau verrouillé"));
             VerifierBureau(*c, etape, TexteLabelBureau(fenetre, QStringLiteral("LabelTitre")) == LibelleEtat(false),
                            LibelleEtat(false), TexteLabelBureau(fenetre, QStringLiteral("LabelTitre")));
             QWidget* login = ModalActif(NomLogin);
             VerifierBureau(*c, etape, login->windowTitle() == NetUserSkinee_RS_Identification(),
                            NetUserSkinee_RS_Identification(), login->windowTitle());
             VerifierBureau(*c, etape, EstLoginSuperUtilisateur(login), QStringLiteral("« SPR » fixé"));
             VerifierBureau(*c, etape,
                            login->focusWidget() &&
                                login->focusWidget()->objectName() == QString::fromUtf16(NomEditMotDePasse),
                            QStringLiteral("le curseur dans le mot de passe"));
             SaisirMotDePasse(MotDePasseFaux);
         },
         60000, true});
    AEtapes.push_back({2, QStringLiteral("mot-de-passe-refuse"),
                       [] { return TexteModalBureau() == NetUserSkinee_RS_IdentifiantIncorrect(); },
                       [c] {
                           ++c->MessagesIdentifiantIncorrect;
                           Touche(QApplication::activeModalWidget(), Qt::Key_Escape);
                       }});
    AEtapes.push_back({2, QStringLiteral("mot-de-passe"),
                       [] {
                           QWidget* login = ModalActif(NomLogin);
                           const QLineEdit* champ =
                               EnfantBureau<QLineEdit>(login, QString::fromUtf16(NomEditMotDePasse));
                           return champ && champ->text().isEmpty();
                       },
                       [c] { SaisirMotDePasse(c->MotDePasseSpr); }});
    AEtapes.push_back(EtapeRetourFenetre(2, QStringLiteral("retour-fenetre")));
    AEtapes.push_back(
        {2, QStringLiteral("connecte"),
         [] {
             QWidget* fenetre = FenetrePrincipaleBureau();
             return fenetre && ModalActif(QString()) == nullptr &&
                    fenetre->windowTitle().endsWith(EslPrincipal_RS_Connecte()) &&
                    TexteLabelBureau(fenetre, QStringLiteral("LabelTitre")) == LibelleEtat(true);
         },
         [c] {
             const QString etape = QStringLiteral("2 connecte");
             QWidget* fenetre = FenetrePrincipaleBureau();
             VerifierBureau(*c, etape, c->MessagesIdentifiantIncorrect == 1,
                            QStringLiteral("un seul « Identifiant ou mot de passe incorrect ! »"),
                            QString::number(c->MessagesIdentifiantIncorrect));
             VerifierBureau(*c, etape, !VisibleBureau(fenetre, QStringLiteral("PanelControleurVerrouille")),
                            QStringLiteral("le panneau verrouillé parti"));
             VerifierBureau(*c, etape, OngletCourantBureau(0), QStringLiteral("l'onglet Plannings"));
             VerifierBureau(*c, etape, VisibleBureau(fenetre, QStringLiteral("TFrameListeServeursPlanning")),
                            QStringLiteral("la liste des plannings"));
         },
         60000, true});
}

TFicheListeUtilisateurs* FicheUtilisateursBureau()
{
    auto* fiche =
        EnfantBureau<TFicheListeUtilisateurs>(FenetrePrincipaleBureau(), QStringLiteral("TFicheListeUtilisateurs"));
    return fiche && fiche->isVisible() ? fiche : nullptr;
}

void CliquerOngletBureau(TContexteBureau& AContexte, const QString& AEtape, const QString& ALegende)
{
    const std::vector<TGraphicTab*> onglets = OngletsBureau();
    for (size_t i = 0; i < std::size(OngletsPrincipaux); ++i)
        if (QString::fromUtf16(OngletsPrincipaux[i].Legende) == ALegende && i < onglets.size()) {
            Cliquer(onglets[i], onglets[i]->rect().center());
            return;
        }
    VerifierBureau(AContexte, AEtape, false, QStringLiteral("l'onglet « ") + ALegende + QStringLiteral(" »"));
}

namespace {

// The logins of the list's rows, as the list shows them.
QStringList LoginsListeBureau(TFicheListeUtilisateurs& AFiche)
{
    QStringList logins;
    TPresentateurListeUtilisateurs& presentateur = AFiche.Presentateur();
    for (int32_t ligne = 1; ligne <= presentateur.NombreLignes(); ++ligne)
        logins << presentateur.TexteCellule(TypeColonneUtilisateur::Login, ligne);
    return logins;
}

// The input laid over a cell of the list while it edits in place; nil when none is open.
QLineEdit* EditeurListeBureau()
{
    TFicheListeUtilisateurs* fiche = FicheUtilisateursBureau();
    return fiche ? EditeurGrilleBureau(fiche->Liste().Grille()) : nullptr;
}

// A value typed into the open input through the X server, then Enter, as a person's keyboard
// sends them: Shift pressed and released around a capital, an accented letter a key of its own.
// Without a window manager the window is given the focus first.
void SaisirCelluleBureau(TContexteBureau& AContexte, const QString& AEtape, const QString& ATexte)
{
    QLineEdit* editeur = EditeurListeBureau();
    if (editeur == nullptr)
        return;
    (void)Activer(editeur->window());
    editeur->setFocus();
    const QString erreur = TaperAuClavier(TouchesDuTexte(ATexte) << QStringLiteral("Return"));
    VerifierBureau(AContexte, AEtape, erreur.isEmpty(), QStringLiteral("les touches tapées"), erreur);
}

} // namespace

void CliquerLigneCreationBureau()
{
    TFicheListeUtilisateurs* fiche = FicheUtilisateursBureau();
    if (fiche == nullptr)
        return;
    TZubWidgetListe& grille = fiche->Liste().Grille();
    Cliquer(grille.viewport(), grille.RectangleCellule(0, grille.Liste().FixedRows() - 1).center());
}

namespace {

// An empty input open on the list, once the pending value of the walk's previous place is the
// one typed.
bool EditeurVideBureau(const std::function<bool(TPresentateurListeUtilisateurs&)>& AEnAttente)
{
    const QLineEdit* editeur = EditeurListeBureau();
    return editeur && editeur->text().isEmpty() && AEnAttente(FicheUtilisateursBureau()->Presentateur());
}

// The list's selected row (0: none): the first Down on an empty selection selects the current
// row, the next ones move it.
int32_t LigneSelectionneeBureau(const TZubStringList& AListe)
{
    return AListe.NombreLignesSelectionnees() > 0 ? int32_t(AListe.GetLigneSelectionnee(1)) : 0;
}

// The list's selected row before an arrow typed.
int32_t& LigneAvantFleche()
{
    static int32_t ligne = -1;
    return ligne;
}

// Keys typed through the X server into the window that has its focus.
void TaperBureau(TContexteBureau& AContexte, const QString& AEtape, const QStringList& ATouches)
{
    const QString erreur = TaperAuClavier(ATouches);
    VerifierBureau(AContexte, AEtape, erreur.isEmpty(), ATouches.join(u' ') + QStringLiteral(" tapé"), erreur);
}

void VerifierFocusListeBureau(TContexteBureau& AContexte, const QString& AEtape, const QString& AApres)
{
    TFicheListeUtilisateurs* fiche = FicheUtilisateursBureau();
    QWidget* focus = FocusFenetrePrincipaleBureau();
    VerifierBureau(AContexte, AEtape, fiche && focus == &fiche->Liste().Grille(),
                   QStringLiteral("les touches à la liste après ") + AApres, NomFocusBureau(focus));
}

// Bob's row selected by a click on a cell that takes no input (his LDAP identifier), then the
// key typed through the X server.
void ToucheLigneBobBureau(TContexteBureau& AContexte, const QString& AEtape, const QString& ATouche)
{
    TFicheListeUtilisateurs* fiche = FicheUtilisateursBureau();
    const int32_t bob = int32_t(LoginsListeBureau(*fiche).indexOf(QStringLiteral("bob"))) + 1;
    TZubStringList& l = fiche->Liste().Liste();
    TZubWidgetListe& grille = fiche->Liste().Grille();
    const int32_t colonne = l.GetRangAfficheColParNum(int32_t(TypeColonneUtilisateur::Ldap) + 1) - 1;
    Cliquer(grille.viewport(), grille.RectangleCellule(colonne, bob + l.FixedRows() - 1).center());
    TaperBureau(AContexte, AEtape, {ATouche});
}

// The keys still in the list once the creation's inputs ended; then bob's row selected by a
// click on a cell that takes no input (his LDAP identifier), and Return typed: the list's Return
// opens the row's input.
void OuvrirLigneBobAuClavier(TContexteBureau& AContexte, const QString& AEtape)
{
    VerifierFocusListeBureau(AContexte, AEtape, QStringLiteral("la création"));
    ToucheLigneBobBureau(AContexte, AEtape, QStringLiteral("Return"));
}

// Lets the loop run until the condition holds, for at most AMs: nothing in it may open an input,
// whose own loop would run under this one.
void AttendreBureau(const std::function<bool()>& ACondition, int AMs = 3000)
{
    for (int t = 0; t < AMs && !ACondition(); t += 50)
        LaisserTourner(50);
}

// Another program's window, which takes the X focus from the main window and gives it back.
QWidget& AutreFenetreBureau()
{
    static QWidget* fenetre = [] {
        auto* w = new QWidget(nullptr, Qt::Window);
        w->setObjectName(QStringLiteral("AutreFenetreBureau"));
        w->setWindowTitle(QStringLiteral("Autre programme"));
        w->setGeometry(700, 600, 200, 120);
        return w;
    }();
    return *fenetre;
}

// When the last key was typed: the next step waits for the loop to have taken it.
QElapsedTimer& DepuisToucheBureau()
{
    static QElapsedTimer t;
    return t;
}

bool ToucheTraiteeBureau()
{
    return DepuisToucheBureau().isValid() && DepuisToucheBureau().elapsed() > 400;
}

// What a stray key must leave: the controller running, no question, the keys elsewhere than on
// the start/stop button.
void VerifierArretBureau(TContexteBureau& AContexte, const QString& AEtape)
{
    auto* bouton = EnfantBureau<QWidget>(FenetrePrincipaleBureau(), QStringLiteral("ButtonArretDemarrage"));
    VerifierBureau(AContexte, AEtape, ModalActif(QString()) == nullptr, QStringLiteral("aucune question"),
                   TexteModalBureau());
    VerifierBureau(AContexte, AEtape, QApplication::focusWidget() != bouton,
                   QStringLiteral("les touches ailleurs que sur « Désactiver le contrôleur »"),
                   NomFocusBureau(QApplication::focusWidget()));
    VerifierBureau(AContexte, AEtape, ServeurActifBureau(), QStringLiteral("le serveur toujours actif"));
}

// One path of the sequences after its dialog, if any: bob's row chosen and F2 typed (the input
// left open) or not. The keys are typed by the next steps, each in a step of its own: an input
// that a key opens runs its own loop, from which the steps go on.
void DebutSequenceArretBureau(TContexteBureau& AContexte, const QString& AEtape, bool ASaisie)
{
    (void)Activer(FenetrePrincipaleBureau());
    if (ASaisie)
        ToucheLigneBobBureau(AContexte, AEtape, QStringLiteral("F2"));
}

// The window left for another X window through the X server. The keys come back by a step of
// its own: a person's switch lasts long enough for everything the deactivation starts (an input
// it ends, that input's editor hidden) to run before the window is active again. AClic: by a
// click on the other window, else as a program takes the focus.
void QuitterFenetreBureau(TContexteBureau& AContexte, const QString& AEtape, bool AClic)
{
    QWidget* fenetre = FenetrePrincipaleBureau();
    QWidget& autre = AutreFenetreBureau();
    autre.show();
    AttendreBureau([&autre] { return autre.windowHandle() && autre.windowHandle()->isExposed(); });
    const QString erreur = AClic ? CliquerAuServeurX(&autre) : FocaliserAuServeurX(&autre);
    AttendreBureau([fenetre] { return !fenetre->isActiveWindow(); });
    VerifierBureau(AContexte, AEtape, erreur.isEmpty() && !fenetre->isActiveWindow(),
                   QStringLiteral("une autre fenêtre prend le clavier"), erreur);
    DepuisToucheBureau().start();
}

// The main window given the keys back through the X server. The other window goes only once the
// main one is active again: the keys wait for it. AClic: by a click on the window's title, which
// takes no keys.
void RevenirFenetreBureau(TContexteBureau& AContexte, const QString& AEtape, bool AClic)
{
    QWidget* fenetre = FenetrePrincipaleBureau();
    DepuisToucheBureau().invalidate();
    const QString erreur = AClic ? CliquerAuServeurX(EnfantBureau<QWidget>(fenetre, QStringLiteral("LabelTitre")))
                                 : FocaliserAuServeurX(fenetre);
    AttendreBureau([fenetre] { return fenetre->isActiveWindow(); });
    VerifierBureau(AContexte, AEtape, erreur.isEmpty() && fenetre->isActiveWindow(),
                   QStringLiteral("la fenêtre principale reprend le clavier"), erreur);
    AutreFenetreBureau().hide();
}

} // namespace

void EtapesUtilisateurs(TContexteBureau& AContexte, std::vector<TEtapeBureau>& AEtapes)
{
    TContexteBureau* c = &AContexte;
    AEtapes.push_back({3, QStringLiteral("onglet-utilisateurs"), nullptr, [c] {
                           CliquerOngletBureau(*c, QStringLiteral("3 onglet-utilisateurs"),
                                               QStringLiteral("Utilisateurs du réseau"));
                       }});
    AEtapes.push_back({3, QStringLiteral("utilisateurs"),
                       [] {
                           TFicheListeUtilisateurs* fiche = FicheUtilisateursBureau();
                           return fiche && fiche->Presentateur().NombreLignes() > 0;
                       },
                       [c] {
                           const QStringList logins = LoginsListeBureau(*FicheUtilisateursBureau());
                           VerifierBureau(*c, QStringLiteral("3 utilisateurs"),
                                          logins.contains(QStringLiteral("SPR")) &&
                                              logins.contains(QStringLiteral("alice")) &&
                                              !logins.contains(QStringLiteral("INV")),
                                          QStringLiteral("SPR et alice, sans INV"), logins.join(u' '));
                           // The tab clicked, the keys go to the list: an arrow moves its row.
                           TZubWidgetListe& grille = FicheUtilisateursBureau()->Liste().Grille();
                           QWidget* focus = FocusFenetrePrincipaleBureau();
                           VerifierBureau(*c, QStringLiteral("3 utilisateurs"), focus == &grille,
                                          QStringLiteral("les touches à la liste après le clic sur l'onglet"),
                                          NomFocusBureau(focus));
                           LigneAvantFleche() = LigneSelectionneeBureau(grille.Liste());
                           const QString erreur = TaperAuClavier({QStringLiteral("Down")});
                           VerifierBureau(*c, QStringLiteral("3 utilisateurs"), erreur.isEmpty(),
                                          QStringLiteral("Bas tapé"), erreur);
                       },
                       30000, true});
    AEtapes.push_back({3, QStringLiteral("fleche"),
                       [] {
                           TFicheListeUtilisateurs* fiche = FicheUtilisateursBureau();
                           return fiche && LigneSelectionneeBureau(fiche->Liste().Liste()) != LigneAvantFleche();
                       },
                       [c] {
                           VerifierBureau(*c, QStringLiteral("3 fleche"), ServeurActifBureau(),
                                          QStringLiteral("le serveur toujours actif"));
                           CliquerLigneCreationBureau();
                       },
                       10000});
    // 4: bob created from the creation line, then a login that exists under another case.
    AEtapes.push_back({4, QStringLiteral("creation-login"),
                       [] { return EditeurVideBureau([](TPresentateurListeUtilisateurs&) { return true; }); },
                       [c] { SaisirCelluleBureau(*c, QStringLiteral("4 creation-login"), QStringLiteral("bob")); }});
    AEtapes.push_back({4, QStringLiteral("creation-nom"),
                       [] {
                           return EditeurVideBureau([](TPresentateurListeUtilisateurs& P) {
                               return P.LoginEnAttente().GetEnClair() == QStringLiteral("bob");
                           });
                       },
                       [c] { SaisirCelluleBureau(*c, QStringLiteral("4 creation-nom"), QStringLiteral("Martin")); }});
    AEtapes.push_back({4, QStringLiteral("creation-prenom"),
                       [] {
                           return EditeurVideBureau([](TPresentateurListeUtilisateurs& P) {
                               return P.NomEnAttente() == QStringLiteral("Martin");
                           });
                       },
                       [c] {
                           SaisirCelluleBureau(*c, QStringLiteral("4 creation-prenom"), QStringLiteral("Léonce"));
                       }});
    AEtapes.push_back({4, QStringLiteral("creation"),
                       [] {
                           TFicheListeUtilisateurs* fiche = FicheUtilisateursBureau();
                           return fiche && LoginsListeBureau(*fiche).contains(QStringLiteral("bob"));
                       },
                       [c] {
                           TPresentateurListeUtilisateurs& p = FicheUtilisateursBureau()->Presentateur();
                           const int32_t bob =
                               int32_t(LoginsListeBureau(*FicheUtilisateursBureau()).indexOf(QStringLiteral("bob"))) +
                               1;
                           const QString vu = p.TexteCellule(TypeColonneUtilisateur::Nom, bob) + u' ' +
                                              p.TexteCellule(TypeColonneUtilisateur::Prenom, bob);
                           VerifierBureau(*c, QStringLiteral("4 creation"), vu == QStringLiteral("Martin Léonce"),
                                          QStringLiteral("bob Martin Léonce dans la liste"), vu);
                           // The walk goes on to a next user by itself; otherwise the creation
                           // line is clicked again.
                           if (EditeurListeBureau() == nullptr)
                               CliquerLigneCreationBureau();
                       },
                       30000, true});
    // The next walk starts from an empty login, not from the one just created.
    AEtapes.push_back({4, QStringLiteral("login-double-saisie"), [] { return EditeurListeBureau() != nullptr; },
                       [c] {
                           VerifierBureau(
                               *c, QStringLiteral("4 login-double-saisie"), EditeurListeBureau()->text().isEmpty(),
                               QStringLiteral("une saisie vide après la création"), EditeurListeBureau()->text());
                           SaisirCelluleBureau(*c, QStringLiteral("4 login-double-saisie"), QStringLiteral("ALICE"));
                       }});
    AEtapes.push_back({4, QStringLiteral("login-double"),
                       [] { return TexteModalBureau() == EcrListeUtilisateurs_RS_IdentifiantExistant(); },
                       [c] {
                           // The box closed by Escape from the keyboard.
                           (void)Activer(QApplication::activeModalWidget());
                           const QString erreur = TaperAuClavier({QStringLiteral("Escape")});
                           VerifierBureau(*c, QStringLiteral("4 login-double"), erreur.isEmpty(),
                                          QStringLiteral("Échap tapé"), erreur);
                       },
                       30000, true});
    // Should the input stay open on the refused login, it is cancelled.
    AEtapes.push_back({4, QStringLiteral("login-double-annule"), [] { return ModalActif(QString()) == nullptr; },
                       [] {
                           if (QLineEdit* editeur = EditeurListeBureau())
                               Touche(editeur, Qt::Key_Escape);
                       }});
    AEtapes.push_back({4, QStringLiteral("fin-creation"), [] { return EditeurListeBureau() == nullptr; },
                       [] { (void)Activer(FenetrePrincipaleBureau()); }});
    // An input ended, the keys stay in the list: Return on bob's row opens its input, Escape ends
    // it, and the next Return opens it again rather than pressing the start/stop button (which,
    // with no data server connected, stopped the controller without a question).
    AEtapes.push_back({4, QStringLiteral("clavier-bob"),
                       [] {
                           TFicheListeUtilisateurs* fiche = FicheUtilisateursBureau();
                           return fiche && ModalActif(QString()) == nullptr && EditeurListeBureau() == nullptr &&
                                  LoginsListeBureau(*fiche).contains(QStringLiteral("bob"));
                       },
                       [c] { OuvrirLigneBobAuClavier(*c, QStringLiteral("4 clavier-bob")); }});
    AEtapes.push_back({4, QStringLiteral("clavier-echap"), [] { return EditeurListeBureau() != nullptr; },
                       [c] { TaperBureau(*c, QStringLiteral("4 clavier-echap"), {QStringLiteral("Escape")}); }, 10000,
                       true});
    AEtapes.push_back({4, QStringLiteral("clavier-retour"), [] { return EditeurListeBureau() == nullptr; },
                       [c] {
                           VerifierFocusListeBureau(*c, QStringLiteral("4 clavier-retour"), QStringLiteral("Échap"));
                           TaperBureau(*c, QStringLiteral("4 clavier-retour"), {QStringLiteral("Return")});
                       }});
    AEtapes.push_back({4, QStringLiteral("clavier-valider"), [] { return EditeurListeBureau() != nullptr; },
                       [c] {
                           VerifierBureau(*c, QStringLiteral("4 clavier-valider"), ServeurActifBureau(),
                                          QStringLiteral("le serveur toujours actif"));
                           // Validated unchanged: the input of an existing row ends there.
                           TaperBureau(*c, QStringLiteral("4 clavier-valider"), {QStringLiteral("Return")});
                       },
                       10000});
    AEtapes.push_back({4, QStringLiteral("clavier-fin"),
                       [] { return EditeurListeBureau() == nullptr && ModalActif(QString()) == nullptr; },
                       [c] {
                           VerifierFocusListeBureau(*c, QStringLiteral("4 clavier-fin"), QStringLiteral("Entrée"));
                           VerifierBureau(*c, QStringLiteral("4 clavier-fin"), ServeurActifBureau(),
                                          QStringLiteral("le serveur toujours actif"));
                       },
                       30000, true});
    // Whatever path of inputs, dialogs and window switches comes first, neither Return nor Space
    // stops the controller: every sequence, each ending with both keys, typed twice. The input is
    // none, left open, or ended by Escape before the switch; the switch none, by the focus
    // given as a program takes it, or by clicks.
    for (const bool dialogue : {false, true})
        for (const int saisie : {0, 1, 2})
            for (const int bascule : {0, 1, 2})
                for (const char* touche : {"Return", "space"}) {
                    const QString nom = QStringLiteral("arret") + (dialogue ? QStringLiteral("-dialogue") : QString()) +
                                        (saisie == 1   ? QStringLiteral("-saisie")
                                         : saisie == 2 ? QStringLiteral("-saisie-echap")
                                                       : QString()) +
                                        (bascule == 1   ? QStringLiteral("-bascule")
                                         : bascule == 2 ? QStringLiteral("-bascule-clic")
                                                        : QString()) +
                                        u'-' + QString::fromLatin1(touche).toLower();
                    const QString etape = QStringLiteral("4 ") + nom;
                    const auto calme = [] {
                        return FicheUtilisateursBureau() && ModalActif(QString()) == nullptr &&
                               EditeurListeBureau() == nullptr;
                    };
                    if (dialogue) {
                        // The password change opened from the menu's command and closed by Escape
                        // from the keyboard; the run gives the window back, as after every modal.
                        AEtapes.push_back(
                            {4, nom + QStringLiteral("-dialogue"), calme, [] {
                                 static_cast<TFormServeurLicences*>(FenetrePrincipaleBureau())->ModifierMotDePasse();
                             }});
                        AEtapes.push_back({4, nom + QStringLiteral("-dialogue-active"),
                                           [] { return ModalActif(QStringLiteral("EcranMotDePasse")) != nullptr; },
                                           [] { (void)Activer(ModalActif(QStringLiteral("EcranMotDePasse"))); }});
                        // On a loaded machine the X server may give the dialog the keys later
                        // than the activation returns: Escape is typed once it has them.
                        AEtapes.push_back({4, nom + QStringLiteral("-dialogue-echap"),
                                           [] {
                                               QWidget* dialogue = ModalActif(QStringLiteral("EcranMotDePasse"));
                                               return dialogue && dialogue->isActiveWindow();
                                           },
                                           [c, etape] { TaperBureau(*c, etape, {QStringLiteral("Escape")}); }});
                    }
                    AEtapes.push_back(
                        {4, nom, calme, [c, etape, saisie] { DebutSequenceArretBureau(*c, etape, saisie != 0); }});
                    if (saisie == 2)
                        AEtapes.push_back({4, nom + QStringLiteral("-echap"),
                                           [] { return EditeurListeBureau() != nullptr; },
                                           [c, etape] { TaperBureau(*c, etape, {QStringLiteral("Escape")}); }, 10000});
                    AEtapes.push_back({4, nom + QStringLiteral("-prete"),
                                       [saisie] { return (EditeurListeBureau() != nullptr) == (saisie == 1); },
                                       [c, etape, bascule] {
                                           if (bascule)
                                               QuitterFenetreBureau(*c, etape, bascule == 2);
                                       },
                                       10000, saisie == 1 && bascule != 0});
                    if (bascule)
                        AEtapes.push_back({4, nom + QStringLiteral("-retour"),
                                           [] {
                                               return ToucheTraiteeBureau() && (EditeurListeBureau() == nullptr ||
                                                                                DepuisToucheBureau().elapsed() > 3000);
                                           },
                                           [c, etape, bascule] { RevenirFenetreBureau(*c, etape, bascule == 2); }});
                    for (int i = 1; i <= 2; ++i)
                        AEtapes.push_back({4, nom + QStringLiteral("-touche-") + QString::number(i),
                                           [i] {
                                               // The steps' waits turn the loop: the keys wait for
                                               // the switch to have ended.
                                               return i == 1 ? !AutreFenetreBureau().isVisible() &&
                                                                   FenetrePrincipaleBureau()->isActiveWindow()
                                                             : ToucheTraiteeBureau();
                                           },
                                           [c, etape, touche] {
                                               VerifierArretBureau(*c, etape);
                                               TaperBureau(*c, etape, {QString::fromLatin1(touche)});
                                               DepuisToucheBureau().start();
                                           }});
                    AEtapes.push_back({4, nom + QStringLiteral("-fin"), [] { return ToucheTraiteeBureau(); },
                                       [c, etape] {
                                           VerifierArretBureau(*c, etape);
                                           DepuisToucheBureau().invalidate();
                                           // What the keys typed into an input still open goes.
                                           if (QLineEdit* editeur = EditeurListeBureau())
                                               Touche(editeur, Qt::Key_Escape);
                                       }});
                }
}

void EtapesVerrou(TContexteBureau& AContexte, std::vector<TEtapeBureau>& AEtapes)
{
    TContexteBureau* c = &AContexte;
    // The countdown starts here, not earlier: nothing is typed or clicked from here, and the lock
    // counts from the last input.
    AEtapes.push_back({11, QStringLiteral("verrou-delai"), nullptr, [] {
                           if (const Ref<IVerrouillageAdministrationAuthentification> verrou =
                                   GetExtensionInterface<IVerrouillageAdministrationAuthentification>())
                               verrou->SetDelai(DelaiVerrouBureauS);
                       }});
    AEtapes.push_back(
        {11, QStringLiteral("verrou"),
         [] {
             QWidget* fenetre = FenetrePrincipaleBureau();
             return fenetre && VisibleBureau(fenetre, QStringLiteral("PanelControleurVerrouille")) &&
                    !fenetre->windowTitle().endsWith(EslPrincipal_RS_Connecte());
         },
         [c] {
             const QString etape = QStringLiteral("11 verrou");
             QWidget* fenetre = FenetrePrincipaleBureau();
             VerifierBureau(*c, etape, !VisibleBureau(fenetre, QStringLiteral("TFrameListeServeursPlanning")),
                            QStringLiteral("plus de liste sous le verrou"));
             VerifierBureau(*c, etape, TexteLabelBureau(fenetre, QStringLiteral("LabelTitre")) == LibelleEtat(true),
                            QStringLiteral("le serveur toujours actif"),
                            TexteLabelBureau(fenetre, QStringLiteral("LabelTitre")));
             // The lock's button while locked asks who is there before anything shows again
             // (the locked panel covers the tabs).
             Cliquer(EnfantBureau<QWidget>(fenetre, QStringLiteral("BoutonVerrou")));
         },
         (DelaiVerrouBureauS + 30) * 1000, true});
    AEtapes.push_back({11, QStringLiteral("verrou-connexion"), [] { return ModalActif(NomLogin) != nullptr; },
                       [] { Touche(ModalActif(NomLogin), Qt::Key_Escape); }});
    AEtapes.push_back(EtapeRetourFenetre(11, QStringLiteral("verrou-annule")));
    AEtapes.push_back({11, QStringLiteral("verrou-garde"), nullptr, [c] {
                           QWidget* fenetre = FenetrePrincipaleBureau();
                           VerifierBureau(*c, QStringLiteral("11 verrou-garde"),
                                          VisibleBureau(fenetre, QStringLiteral("PanelControleurVerrouille")) &&
                                              !fenetre->windowTitle().endsWith(EslPrincipal_RS_Connecte()),
                                          QStringLiteral("toujours verrouillé après l'annulation"));
                       }});
}

void EtapesFin(TContexteBureau& AContexte, std::vector<TEtapeBureau>& AEtapes)
{
    TContexteBureau* c = &AContexte;
    AEtapes.push_back({12, QStringLiteral("quitter"), nullptr, [c] {
                           auto* quitter =
                               EnfantBureau<QAction>(FenetrePrincipaleBureau(), QStringLiteral("CmdQuitter"));
                           VerifierBureau(*c, QStringLiteral("12 quitter"), quitter && quitter->isEnabled(),
                                          QStringLiteral("« Quitter » dans « Fichier »"));
                           if (quitter)
                               quitter->trigger();
                       }});
    AEtapes.push_back({12, QStringLiteral("fin"),
                       [] {
                           QWidget* login = ModalActif(NomLogin);
                           return login && EstLoginSuperUtilisateur(login);
                       },
                       [c] { SaisirMotDePasse(c->MotDePasseSpr); }, 30000, true});
}

std::vector<TEtapeBureau> TableEtapesBureau(TContexteBureau& AContexte)
{
    std::vector<TEtapeBureau> etapes;
    EtapesConnexion(AContexte, etapes);
    EtapesUtilisateurs(AContexte, etapes);
    EtapesProfils(AContexte, etapes);
    EtapesPlannings(AContexte, etapes);
    EtapesSecurite(AContexte, etapes);
    EtapesVerrou(AContexte, etapes);
    EtapesMenus(AContexte, etapes);
    EtapesFin(AContexte, etapes);
    return etapes;
}

void VerifierApresBoucle(TContexteBureau& AContexte)
{
    const QString etape = QStringLiteral("12 fin");
    VerifierBureau(AContexte, etape, AContexte.FenetreFermee, QStringLiteral("la fenêtre fermée"));
    VerifierBureau(AContexte, etape, !AContexte.ServeurActifALaFermeture,
                   QStringLiteral("le serveur désactivé avant la fermeture"));
}

} // namespace orv::bureau
