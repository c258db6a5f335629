// Steps 5 to 8 of the person's path: bob edited in place in the users list, a profile made and
// changed, then bob assigned to it on the test planning through the picker. Each step finds its
// controls by their names and acts as a person would: a double click opens a cell's input, a
// click a check box or a profile line, a button answers a question.

#include "EtapesBureau.h"

#include "admin/model/PresentateurListeUtilisateurs.h"
#include "admin/model/PresentateurProfilsUtilisateurs.h"
#include "admin/widgets/EcranSelection.h"
#include "admin/widgets/FicheListeUtilisateurs.h"
#include "admin/widgets/FicheListesAffectationUtilisateurs.h"
#include "admin/widgets/FicheProfilsUtilisateurs.h"
#include "lists/model/ListeSelec.h"
#include "lists/widgets/CadreListeSelec.h"
#include "lists/widgets/KXFrameSelec.h"
#include "lists/widgets/KXSkinListe.h"
#include "lists/widgets/ZubWidgetListe.h"
#include "platform/rtl/Exceptions.h"
#include "skin/model/GroupeDeTravail.h"
#include "skin/widgets/KXBoiteDeDialogue.h"
#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXControleOngletsEtAffichages.h"
#include "skin/widgets/KXMessagesNCheckBox.h"
#include "skin/widgets/KXbsSkinCtrls.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <cstdio>

namespace orv::bureau {

namespace {

// The logins are compared exactly, capitals included, with the Login column and with the rows of
// the assignments and of the picker.
const QString LoginBob = QStringLiteral("bob");
const QString LoginAlice = QStringLiteral("alice");
const QString NomAlice = QStringLiteral("Durand");
const QString CiviliteBob = QStringLiteral("M.");
const QString EmailBob = QStringLiteral("bob.martin@exemple.fr");
// Its length counts too: the check of "mot-de-passe" refuses a mask of the same 11 characters.
const QString MotDePasseBob = QStringLiteral("bob-essai-1");
const QString NomSecretariat = QStringLiteral("Secretariat");
const QString PlanningEssai = QStringLiteral("serveur-essai");
const QString CaseImpressions = QStringLiteral("SBActiverImpressions1");

// The common lookup of the three screens below, by type and object name under the main window. A
// screen that exists but is hidden gives null, so the steps can wait on the result to know that a
// display has been reached.
template <class T>
T* EcranProfilsBureau(const QString& ANom)
{
    QWidget* fenetre = FenetrePrincipaleBureau();
    T* ecran = fenetre ? fenetre->findChild<T*>(ANom) : nullptr;
    return ecran && ecran->isVisible() ? ecran : nullptr;
}

TFicheListeUtilisateurs* ListeUtilisateursProfils()
{
    return EcranProfilsBureau<TFicheListeUtilisateurs>(QStringLiteral("TFicheListeUtilisateurs"));
}

TFicheProfilsUtilisateurs* FicheProfilsBureau()
{
    return EcranProfilsBureau<TFicheProfilsUtilisateurs>(QStringLiteral("TFicheProfilsUtilisateurs"));
}

TFicheListesAffectationUtilisateurs* FicheAffectationsBureau()
{
    return EcranProfilsBureau<TFicheListesAffectationUtilisateurs>(
        QStringLiteral("TFicheListesAffectationUtilisateurs"));
}

// A double click as the system sends it: press, release, the second press as a double click,
// release. The double click may run an input's loop and free the widget meanwhile.
void DoubleCliquerProfils(QWidget* ACible, QPoint APoint)
{
    if (ACible == nullptr)
        return;
    const QPointF local(APoint);
    // Taken before the first event, while the target is known to exist.
    const QPointF global = ACible->mapToGlobal(local);
    QPointer<QWidget> cible(ACible);
    // AEnfonces is the state of the buttons after the event: left for the two presses, none for
    // the two releases. The target is tested again before each event, so once it has been freed
    // the rest of the sequence is dropped.
    const auto envoyer = [&](QEvent::Type AType, Qt::MouseButtons AEnfonces) {
        if (!cible)
            return;
        QMouseEvent e(AType, local, local, global, Qt::LeftButton, AEnfonces, Qt::NoModifier);
        QCoreApplication::sendEvent(cible, &e);
    };
    envoyer(QEvent::MouseButtonPress, Qt::LeftButton);
    envoyer(QEvent::MouseButtonRelease, Qt::NoButton);
    envoyer(QEvent::MouseButtonDblClick, Qt::LeftButton);
    envoyer(QEvent::MouseButtonRelease, Qt::NoButton);
}

// ---- the users list

int32_t LigneLoginProfils(TFicheListeUtilisateurs& AFiche, const QString& ALogin)
{
    TPresentateurListeUtilisateurs& p = AFiche.Presentateur();
    // The presenter counts its rows from 1, hence 0 for a login that is not in the list. The
    // callers test for it before they use the row.
    for (int32_t ligne = 1; ligne <= p.NombreLignes(); ++ligne)
        if (p.TexteCellule(TypeColonneUtilisateur::Login, ligne) == ALogin)
            return ligne;
    return 0;
}

int32_t LigneBobProfils(TFicheListeUtilisateurs& AFiche)
{
    return LigneLoginProfils(AFiche, LoginBob);
}

// Alice's row, her administrator mark: what no key typed on her row may change.
int32_t LigneAliceProfils()
{
    TFicheListeUtilisateurs* fiche = ListeUtilisateursProfils();
    return fiche ? LigneLoginProfils(*fiche, LoginAlice) : 0;
}

bool AliceAdministrateurProfils()
{
    TFicheListeUtilisateurs* fiche = ListeUtilisateursProfils();
    const int32_t ligne = LigneAliceProfils();
    // A positive row can only come from a list on show, so fiche needs no null test of its own
    // here. The result is false both when alice has lost her mark and when her row is missing.
    return ligne > 0 && fiche->Presentateur().AfficheCoche(ligne);
}

// A key typed through the X server into the window that has its focus.
void TaperProfils(TContexteBureau& AContexte, const QString& AEtape, const QString& ATouche)
{
    // The keyboard helper takes a list of key names and gives back an error text, empty on
    // success. A failure is reported with that text as what was seen.
    const QString erreur = TaperAuClavier({ATouche});
    VerifierBureau(AContexte, AEtape, erreur.isEmpty(), ATouche + QStringLiteral(" tapé"), erreur);
}

// A click through the X server on alice's cell of that column, then the key typed through it, as
// a person does.
void CliquerEtTaperAliceProfils(TContexteBureau& AContexte, const QString& AEtape, TypeColonneUtilisateur AColonne,
                                const QString& ATouche)
{
    TFicheListeUtilisateurs* fiche = ListeUtilisateursProfils();
    const int32_t ligne = LigneAliceProfils();
    // Stands as the error when alice has no row, since nothing below then replaces it. The report
    // at the end thus covers a missing row, a failed click and a failed key in one place.
    QString erreur = QStringLiteral("pas de ligne pour alice");
    if (ligne > 0) {
        TZubStringList& l = fiche->Liste().Liste();
        TZubWidgetListe& grille = fiche->Liste().Grille();
        // The column goes through two numberings: the enum value plus 1 is the list's column
        // number, which is turned into a displayed rank counted from 1, and the grid counts from
        // 0. An enum value of 2 asks for column 3, and if that is displayed fourth, the grid's
        // column is 3.
        const int32_t colonne = l.GetRangAfficheColParNum(int32_t(AColonne) + 1) - 1;
        (void)Activer(fiche->window());
        // The data row counts from 1 and the fixed rows come first in the grid: row 2 under one
        // fixed row is grid row 2 + 1 - 1 = 2.
        erreur = CliquerAuServeurX(grille.viewport(), grille.RectangleCellule(colonne, ligne + l.FixedRows() - 1).center());
        // The key is sent only after a click that succeeded. Otherwise it would act on whichever
        // cell was current before, and its result would hide the click's error.
        if (erreur.isEmpty())
            erreur = TaperAuClavier({ATouche});
    }
    VerifierBureau(AContexte, AEtape, erreur.isEmpty(), QStringLiteral("un clic sur la cellule d'alice, puis ") + ATouche,
                   erreur);
}

// The question on screen opens with the keys on its answer that keeps things as they are.
void VerifierToucheNonProfils(TContexteBureau& AContexte, const QString& AEtape)
{
    auto* boite = dynamic_cast<TKXCustomBoiteDeDialogue*>(QApplication::activeModalWidget());
    QWidget* focus = boite ? boite->focusWidget() : nullptr;
    // The comparison is with the button object, not its label. With no dialog of this type on
    // screen, the check fails with nothing seen.
    VerifierBureau(AContexte, AEtape, boite && focus && focus == boite->BoutonRangee(TKXBDBouton::KXBNo),
                   QStringLiteral("les touches sur « Non »"), focus ? focus->objectName() : QString());
}

// A double click on bob's cell of that column opens its input (or toggles a mark).
void OuvrirCelluleBobProfils(TypeColonneUtilisateur AColonne)
{
    TFicheListeUtilisateurs* fiche = ListeUtilisateursProfils();
    // No list and no row for bob both give 0, and the function then does nothing. The failure
    // shows in the next step, whose wait for an input or a mark is not met.
    const int32_t ligne = fiche ? LigneBobProfils(*fiche) : 0;
    if (ligne == 0)
        return;
    TZubStringList& l = fiche->Liste().Liste();
    TZubWidgetListe& grille = fiche->Liste().Grille();
    const int32_t colonne = l.GetRangAfficheColParNum(int32_t(AColonne) + 1) - 1;
    // Same conversion as for alice's cell: bob on data row 1 under one fixed row is on grid row 1.
    const int32_t rangee = ligne + l.FixedRows() - 1;
    DoubleCliquerProfils(grille.viewport(), grille.RectangleCellule(colonne, rangee).center());
}

// Null means that no input is open, but also that the list is not on show. A step that needs the
// list at rest must therefore test the list as well.
QLineEdit* EditeurUtilisateursProfils()
{
    TFicheListeUtilisateurs* fiche = ListeUtilisateursProfils();
    return fiche ? EditeurGrilleBureau(fiche->Liste().Grille()) : nullptr;
}

// The text typed into an open input, then Enter: through the X server as a keyboard sends it
// (Shift for a capital), or, for a text with characters behind AltGr ("@"), as key events
// carrying it.
void SaisirEditeurProfils(QLineEdit* AEditeur, const QString& ATexte, bool AParLeClavier = true)
{
    if (AEditeur == nullptr)
        return;
    // Activated and focused before typing, as keys from the X server go to the focused window and
    // not to a given widget. Return is in the same list of keys and ends the input.
    if (AParLeClavier) {
        (void)Activer(AEditeur->window());
        AEditeur->setFocus();
        AEditeur->selectAll();
        const QString erreur = TaperAuClavier(TouchesDuTexte(ATexte) << QStringLiteral("Return"));
        // No context is at hand here to signal the failure, so it goes to the error output. The
        // step that follows then waits for a value that does not come.
        if (!erreur.isEmpty())
            std::fprintf(stderr, "orv-e2e-bureau: %s\n", erreur.toUtf8().constData());
        return;
    }
    // The text is sent to the window and not to the input itself, so the input takes the focus
    // first. Its old text is selected in order to be replaced.
    AEditeur->setFocus();
    AEditeur->selectAll();
    Taper(AEditeur->window(), ATexte);
    LaisserTourner(50);
    Touche(AEditeur, Qt::Key_Return);
}

// Bob's cell as the list shows it.
QString CelluleBobProfils(TypeColonneUtilisateur AColonne)
{
    TFicheListeUtilisateurs* fiche = ListeUtilisateursProfils();
    const int32_t ligne = fiche ? LigneBobProfils(*fiche) : 0;
    // A null string when bob has no row, which differs from the values the steps wait for: they
    // keep waiting until the list shows him again.
    return ligne ? fiche->Presentateur().TexteCellule(AColonne, ligne) : QString();
}

// ---- the main window's displays

// The display button of the current tab for that display, once the strip has placed it.
QWidget* BoutonAffichageProfils(const QString& AAffichage)
{
    auto* controle =
        FenetrePrincipaleBureau()
            ? FenetrePrincipaleBureau()->findChild<TKXControleOngletsEtAffichages*>(QStringLiteral("ControleOnglets"))
            : nullptr;
    TGraphicTab* onglet = controle ? controle->OngletCourant() : nullptr;
    // While the strip is still placing its buttons, none is returned, and the step asks again
    // later. A click sent at that moment could land where the button no longer is.
    if (onglet == nullptr || controle->Placement())
        return nullptr;
    // The tab carries its data object, and the display is searched by its identifier among that
    // tab's displays alone. A display of another tab gives null, so the right tab must already be
    // the current one.
    auto* objet = AsObjet<TOnglet>(onglet->Objet());
    TAffichage* affichage = objet ? objet->GetAffichages()->GetItemFromID(AAffichage) : nullptr;
    QWidget* bouton = affichage ? controle->GetBoutonAffichage(affichage) : nullptr;
    return bouton && bouton->isVisible() ? bouton : nullptr;
}

// ---- the profiles screen

int LigneProfilProfils(TFicheProfilsUtilisateurs& AFiche, const QString& ANom)
{
    TPresentateurProfilsUtilisateurs& p = AFiche.Presentateur();
    // Rows count from 1 and the name is in column 0. As in the users list, 0 means that no profile
    // bears the name.
    for (int ligne = 1; ligne <= p.NombreProfils(); ++ligne)
        if (p.TexteCellule(ligne, 0) == ANom)
            return ligne;
    return 0;
}

// ALigne counts from 1 below the fixed rows: row 1 under two fixed rows is grid row 2. AColonne is
// already a grid column, from 0, and goes through no conversion, unlike the columns of the users
// list.
QPoint CentreCelluleProfils(TKXSkinListe& AListe, int32_t AColonne, int32_t ALigne)
{
    return AListe.Grille().RectangleCellule(AColonne, ALigne + AListe.Liste().FixedRows() - 1).center();
}

QLineEdit* EditeurProfilsProfils()
{
    TFicheProfilsUtilisateurs* fiche = FicheProfilsBureau();
    return fiche ? EditeurGrilleBureau(fiche->ListeProfils()->Grille()) : nullptr;
}

// ---- the assignments screen

// The users list's rows as their first column reads.
QStringList LignesAffectationsProfils(TFicheListesAffectationUtilisateurs& AFiche)
{
    QStringList textes;
    TListeSelec& m = AFiche.ListeUtilisateurs()->Modele();
    // A hidden list or one without contents gives no rows, which a step sees as "not there yet".
    if (!AFiche.ListeUtilisateurs()->isVisible() || m.Contenu() == nullptr)
        return textes;
    // Unlike the presenters above, selection lists count their rows from 0. A text's index in the
    // result is therefore the row itself, ready for CliquerLigneSelecProfils.
    for (int32_t l = 0; l < m.NombreLignes(); ++l) {
        // GetTexteCellule fills in the text through its last argument and takes the background as
        // a variable too. The background is not used afterwards.
        TypeFondCellule fond = cFondInchangeCellule;
        QString texte;
        m.Contenu()->GetTexteCellule(m, 0, l, fond, texte);
        textes << texte;
    }
    return textes;
}

// A click on a row of a selection list, counted from 0 below its titles.
void CliquerLigneSelecProfils(TCadreListeSelec& AListe, int32_t ALigne, int32_t AColonne = 0)
{
    // The row is shifted by the number of fixed rows: row 0 under one title row is grid row 1.
    TZubWidgetListe& grille = AListe.Grille();
    Cliquer(grille.viewport(),
            grille.RectangleCellule(AColonne, ALigne + AListe.Modele().NombreLignesFixes()).center());
}

int32_t LignePlanningProfils(TFicheListesAffectationUtilisateurs& AFiche, const QString& ANom)
{
    TListeSelec& m = AFiche.ListePlannings()->Modele();
    if (m.Contenu() == nullptr)
        return -1;
    // Row 0 is a valid answer here, so "not found" is -1 and the callers test for >= 0. The name
    // is read in column 1.
    for (int32_t l = 0; l < m.NombreLignes(); ++l) {
        TypeFondCellule fond = cFondInchangeCellule;
        QString texte;
        m.Contenu()->GetTexteCellule(m, 1, l, fond, texte);
        if (texte == ANom)
            return l;
    }
    return -1;
}

TEcranSelec* SelecteurProfils()
{
    return dynamic_cast<TEcranSelec*>(ModalActif(QStringLiteral("TEcranSelec")));
}

} // namespace

// Adds steps 5 to 8 in the order they are played. They build on one another: the profile assigned
// in step 8 is the one made in step 7, and alice's keys in step 6 start from the column left
// current by bob's last double click. Moving a step changes what the next ones find.
void EtapesProfils(TContexteBureau& AContexte, std::vector<TEtapeBureau>& AEtapes)
{
    // Copied into the lambdas, which run after this function has returned: the context must stay
    // alive until the last step has been played.
    TContexteBureau* c = &AContexte;
    using C = TypeColonneUtilisateur;
    // 5: bob's civility, then his e-mail, typed in place.
    AEtapes.push_back({5, QStringLiteral("civilite"),
                       [] { return ListeUtilisateursProfils() && EditeurUtilisateursProfils() == nullptr; },
                       [] { OuvrirCelluleBobProfils(C::Civilite); }});
    AEtapes.push_back({5, QStringLiteral("civilite-saisie"), [] { return EditeurUtilisateursProfils() != nullptr; },
                       [] { SaisirEditeurProfils(EditeurUtilisateursProfils(), CiviliteBob); }});
    // Waits for the input to close and for the list to show the typed value. The first alone would
    // also be true if the typing had been dropped.
    AEtapes.push_back(
        {5, QStringLiteral("email"),
         [] { return EditeurUtilisateursProfils() == nullptr && CelluleBobProfils(C::Civilite) == CiviliteBob; },
         [] { OuvrirCelluleBobProfils(C::Email); }});
    // The e-mail holds an "@", so it takes the path that sends key events and not the keyboard
    // one.
    AEtapes.push_back({5, QStringLiteral("email-saisie"), [] { return EditeurUtilisateursProfils() != nullptr; },
                       [] { SaisirEditeurProfils(EditeurUtilisateursProfils(), EmailBob, false); }});
    AEtapes.push_back(
        {5, QStringLiteral("edition"),
         [] { return EditeurUtilisateursProfils() == nullptr && CelluleBobProfils(C::Email) == EmailBob; },
         [c] {
             // The civility is read a second time, after the e-mail: editing one cell must not
             // have undone the other.
             VerifierBureau(*c, QStringLiteral("5 edition"), CelluleBobProfils(C::Civilite) == CiviliteBob,
                            QStringLiteral("la civilité de bob"), CelluleBobProfils(C::Civilite));
         },
         30000, true});
    // 6: his password, typed masked, then the Adm. mark.
    AEtapes.push_back({6, QStringLiteral("mot-de-passe-bob"), nullptr, [] { OuvrirCelluleBobProfils(C::MotDePasse); }});
    AEtapes.push_back({6, QStringLiteral("mot-de-passe-saisie"), [] { return EditeurUtilisateursProfils() != nullptr; },
                       [c] {
                           QLineEdit* editeur = EditeurUtilisateursProfils();
                           // Any echo mode other than Normal is accepted. It is read before the
                           // typing, because the Return that ends it closes the input.
                           VerifierBureau(*c, QStringLiteral("6 mot-de-passe-saisie"),
                                          editeur->echoMode() != QLineEdit::Normal,
                                          QStringLiteral("une saisie masquée"));
                           SaisirEditeurProfils(editeur, MotDePasseBob);
                       }});
    // Waits until the list no longer says that bob is without a password, so the password is
    // recorded before his mark is touched. The double click on this column toggles the mark and
    // opens no input, which is why the next step waits on the mark.
    AEtapes.push_back({6, QStringLiteral("administrateur"),
                       [] {
                           TFicheListeUtilisateurs* fiche = ListeUtilisateursProfils();
                           return EditeurUtilisateursProfils() == nullptr && fiche &&
                                  !fiche->Presentateur().SansMotDePasse(LigneBobProfils(*fiche));
                       },
                       [] { OuvrirCelluleBobProfils(C::Admin); }});
    AEtapes.push_back({6, QStringLiteral("mot-de-passe"),
                       [] {
                           TFicheListeUtilisateurs* fiche = ListeUtilisateursProfils();
                           return fiche && fiche->Presentateur().AfficheCoche(LigneBobProfils(*fiche));
                       },
                       [c] {
                           // Three conditions on what the cell shows: it is not empty, does not
                           // contain the password, and does not have its 11 characters. A mask of
                           // one sign per character would fail the last one.
                           const QString masque = CelluleBobProfils(C::MotDePasse);
                           // Administrators see that a password is set, never its length.
                           VerifierBureau(*c, QStringLiteral("6 mot-de-passe"),
                                          !masque.isEmpty() && !masque.contains(MotDePasseBob) &&
                                              masque.size() != MotDePasseBob.size(),
                                          QStringLiteral("un masque fixe"), masque);
                       },
                       30000, true});

    // 6, then: the double click left "Adm." the current column. A click on alice's name makes that
    // cell current: Return and F2 open her name's input, a click on her password then Return its
    // masked input, and none of them changes her administrator mark. Delete asks whether to
    // delete her, with the keys on "Non": Return keeps her.
    const auto calmeAlice = [] {
        return ListeUtilisateursProfils() && EditeurUtilisateursProfils() == nullptr &&
               ModalActif(QString()) == nullptr && LigneAliceProfils() > 0;
    };
    // Shared by the three steps that find an input open on alice's row. The step's test has
    // already found the input, so it is used here without a null test.
    const auto saisieAlice = [c](const QString& AEtape, bool AMasquee, const QString& ATexte) {
        // Her name is hers alone; her password's input is the masked one.
        QLineEdit* editeur = EditeurUtilisateursProfils();
        // The first part asks that the input be masked exactly when expected. The text is compared
        // for the plain input alone: for her name it must read "Durand", while for the password
        // the masked mode is enough and ATexte is ignored.
        VerifierBureau(*c, AEtape,
                       (editeur->echoMode() != QLineEdit::Normal) == AMasquee && (AMasquee || editeur->text() == ATexte),
                       AMasquee ? QStringLiteral("la saisie masquée du mot de passe")
                                : QStringLiteral("la saisie du nom d'alice"),
                       editeur->text());
        // Read while the input is still open, so a mark toggled by the key that opened it would be
        // caught here.
        VerifierBureau(*c, AEtape, AliceAdministrateurProfils(), QStringLiteral("alice toujours administratrice"));
        // The input is left with Escape and nothing is typed into it, so her name and password are
        // not replaced. The next step can then find the list at rest.
        TaperProfils(*c, AEtape, QStringLiteral("Escape"));
    };
    AEtapes.push_back({6, QStringLiteral("alice-nom"), calmeAlice, [c] {
                           CliquerEtTaperAliceProfils(*c, QStringLiteral("6 alice-nom"), C::Nom,
                                                      QStringLiteral("Return"));
                       }});
    AEtapes.push_back({6, QStringLiteral("alice-nom-saisie"), [] { return EditeurUtilisateursProfils() != nullptr; },
                       [saisieAlice] { saisieAlice(QStringLiteral("6 alice-nom-saisie"), false, NomAlice); }, 10000,
                       true});
    // F2 is typed without a click: it relies on her name's cell being still the current one after
    // the Escape of "alice-nom-saisie". A step put in between that clicks elsewhere would break
    // this.
    AEtapes.push_back({6, QStringLiteral("alice-f2"), calmeAlice,
                       [c] { TaperProfils(*c, QStringLiteral("6 alice-f2"), QStringLiteral("F2")); }});
    AEtapes.push_back({6, QStringLiteral("alice-f2-saisie"), [] { return EditeurUtilisateursProfils() != nullptr; },
                       [saisieAlice] { saisieAlice(QStringLiteral("6 alice-f2-saisie"), false, NomAlice); }, 10000});
    AEtapes.push_back({6, QStringLiteral("alice-mot-de-passe"), calmeAlice, [c] {
                           CliquerEtTaperAliceProfils(*c, QStringLiteral("6 alice-mot-de-passe"), C::MotDePasse,
                                                      QStringLiteral("Return"));
                       }});
    // The expected text is empty because it is not compared for a masked input.
    AEtapes.push_back({6, QStringLiteral("alice-mot-de-passe-saisie"),
                       [] { return EditeurUtilisateursProfils() != nullptr; },
                       [saisieAlice] { saisieAlice(QStringLiteral("6 alice-mot-de-passe-saisie"), true, QString()); },
                       10000, true});
    // Delete is typed from a third column, and the question expected next concerns the whole row.
    AEtapes.push_back({6, QStringLiteral("alice-supprimer"), calmeAlice, [c] {
                           CliquerEtTaperAliceProfils(*c, QStringLiteral("6 alice-supprimer"), C::Ldap,
                                                      QStringLiteral("Delete"));
                       }});
    AEtapes.push_back({6, QStringLiteral("alice-question"),
                       [] {
                           // Only the beginning is compared: the question followed by her login in
                           // quotes. This ties the dialog to alice and not to another user, and
                           // leaves the end of the text free.
                           return TexteModalBureau().startsWith(EcrListeUtilisateurs_RS_ConfirmerSuppression() +
                                                                QStringLiteral(" 'alice'"));
                       },
                       [c] {
                           // Checked before Return is typed, since Return presses the button that
                           // has the keys. On the other answer it would delete alice, and the
                           // later checks could not find her.
                           VerifierToucheNonProfils(*c, QStringLiteral("6 alice-question"));
                           (void)Activer(QApplication::activeModalWidget());
                           TaperProfils(*c, QStringLiteral("6 alice-question"), QStringLiteral("Return"));
                       },
                       10000, true});
    // The test already holds that alice has a row, so reaching the action shows that she was kept.
    // What is left to check is her mark.
    AEtapes.push_back({6, QStringLiteral("alice-gardee"), calmeAlice,
                       [c] {
                           VerifierBureau(*c, QStringLiteral("6 alice-gardee"), AliceAdministrateurProfils(),
                                          QStringLiteral("alice gardée, administratrice"));
                       },
                       10000, true});

    // 7: the profiles display; "Secretariat" made from the creation line.
    AEtapes.push_back({7, QStringLiteral("affichage-profils"),
                       [] { return BoutonAffichageProfils(QStringLiteral("LST_PRF_UTIL")) != nullptr; },
                       [] { Cliquer(BoutonAffichageProfils(QStringLiteral("LST_PRF_UTIL"))); }});
    AEtapes.push_back({7, QStringLiteral("nouveau-profil"), [] { return FicheProfilsBureau() != nullptr; },
                       [c] {
                           TKXSkinListe& liste = *FicheProfilsBureau()->ListeProfils();
                           // The display's picture clicked, the keys go to the new screen's list.
                           QWidget* focus = FocusFenetrePrincipaleBureau();
                           // Done before the click below, which could give the focus to the grid
                           // by itself and make the check meaningless.
                           VerifierBureau(*c, QStringLiteral("7 nouveau-profil"), focus == &liste.Grille(),
                                          QStringLiteral("les touches à la liste des profils"), NomFocusBureau(focus));
                           // The creation line is the last of the fixed rows, at FixedRows() - 1:
                           // with two fixed rows, it is grid row 1. A single click is enough to
                           // open its input, where the cells of the users list take a double
                           // click.
                           Cliquer(liste.Grille().viewport(),
                                   liste.Grille().RectangleCellule(0, liste.Liste().FixedRows() - 1).center());
                       }});
    AEtapes.push_back({7, QStringLiteral("nom-profil"), [] { return EditeurProfilsProfils() != nullptr; },
                       [] { SaisirEditeurProfils(EditeurProfilsProfils(), NomSecretariat); }});
    // Waits for the input to close and for the new name to be among the profiles, so that the row
    // to click exists.
    AEtapes.push_back({7, QStringLiteral("choix-profil"),
                       [] {
                           TFicheProfilsUtilisateurs* fiche = FicheProfilsBureau();
                           return fiche && EditeurProfilsProfils() == nullptr &&
                                  LigneProfilProfils(*fiche, NomSecretariat) > 0;
                       },
                       [] {
                           TFicheProfilsUtilisateurs* fiche = FicheProfilsBureau();
                           TKXSkinListe& liste = *fiche->ListeProfils();
                           Cliquer(liste.Grille().viewport(),
                                   CentreCelluleProfils(liste, 0, LigneProfilProfils(*fiche, NomSecretariat)));
                       }});
    // A new profile opens on its general rights, where printing is allowed.
    AEtapes.push_back({7, QStringLiteral("impressions"),
                       [] {
                           TFicheProfilsUtilisateurs* fiche = FicheProfilsBureau();
                           TKXSkinCheckBox* impressions = fiche ? fiche->Case(CaseImpressions) : nullptr;
                           // The title must name "Secretariat": the same check box serves
                           // whichever profile is selected, and without this the step could act on
                           // the rights of the profile shown before.
                           return impressions && impressions->isVisible() && impressions->isEnabled() &&
                                  fiche->Presentateur().TitreAutorisations().contains(NomSecretariat);
                       },
                       [c] {
                           TKXSkinCheckBox* impressions = FicheProfilsBureau()->Case(CaseImpressions);
                           // The state is read before the click, because the click reverses it.
                           // The next step waits for the box to be unchecked.
                           VerifierBureau(*c, QStringLiteral("7 impressions"), impressions->Checked(),
                                          QStringLiteral("les impressions permises à un nouveau profil"));
                           Cliquer(impressions);
                       }});
    AEtapes.push_back({7, QStringLiteral("consultation"),
                       [] {
                           TFicheProfilsUtilisateurs* fiche = FicheProfilsBureau();
                           return fiche && !fiche->Case(CaseImpressions)->Checked();
                       },
                       [] {
                           TFicheProfilsUtilisateurs* fiche = FicheProfilsBureau();
                           TKXSkinListe& liste = *fiche->ListeProfils();
                           // Column 1 is the one the step "profils" reads the profile's kind in.
                           // The double click there raises the question that the next step
                           // answers.
                           DoubleCliquerProfils(
                               liste.Grille().viewport(),
                               CentreCelluleProfils(liste, 1, LigneProfilProfils(*fiche, NomSecretariat)));
                       }});
    AEtapes.push_back({7, QStringLiteral("confirmation"),
                       [] { return TexteModalBureau() == EcrListeProfilsUtilisateurs_RS_ConfirmerModification(); },
                       [c] {
                           // The question changes the rights of the profile's users: it opens on "Non".
                           VerifierToucheNonProfils(*c, QStringLiteral("7 confirmation"));
                           auto* boite = dynamic_cast<TKXCustomBoiteDeDialogue*>(QApplication::activeModalWidget());
                           // The keys are on "Non", but here the change is wanted, so "Oui" is
                           // clicked. This is the one question of these steps that is answered
                           // that way.
                           Cliquer(boite ? boite->BoutonRangee(TKXBDBouton::KXBYes) : nullptr);
                       }});
    AEtapes.push_back({7, QStringLiteral("profils"),
                       [] {
                           TFicheProfilsUtilisateurs* fiche = FicheProfilsBureau();
                           // The dialog must be gone and the profile's second column must read as
                           // the consultation kind. The count of categories is checked after that,
                           // when the change has shown in the list.
                           return ModalActif(QString()) == nullptr && fiche &&
                                  fiche->Presentateur().TexteCellule(LigneProfilProfils(*fiche, NomSecretariat), 1) ==
                                      TexteGenreProfil(TypeGenreAutorisation::GA_Consult);
                       },
                       [c] {
                           TFicheProfilsUtilisateurs* fiche = FicheProfilsBureau();
                           VerifierBureau(*c, QStringLiteral("7 profils"),
                                          fiche->Presentateur().NombreCategories() == 8,
                                          QStringLiteral("8 catégories en consultation"),
                                          QString::number(fiche->Presentateur().NombreCategories()));
                           (void)Activer(FenetrePrincipaleBureau());
                       },
                       30000, true});

    // 8: the assignments display, the test planning, its new profile's line, bob picked.
    AEtapes.push_back({8, QStringLiteral("affichage-affectations"),
                       [] { return BoutonAffichageProfils(QStringLiteral("AFF_UTL")) != nullptr; },
                       [] { Cliquer(BoutonAffichageProfils(QStringLiteral("AFF_UTL"))); }});
    AEtapes.push_back({8, QStringLiteral("planning"),
                       [] {
                           TFicheListesAffectationUtilisateurs* fiche = FicheAffectationsBureau();
                           return fiche && LignePlanningProfils(*fiche, PlanningEssai) >= 0;
                       },
                       [] {
                           TFicheListesAffectationUtilisateurs* fiche = FicheAffectationsBureau();
                           // The click goes to column 1, the one where the planning's name was
                           // read.
                           CliquerLigneSelecProfils(*fiche->ListePlannings(),
                                                    LignePlanningProfils(*fiche, PlanningEssai), 1);
                       }});
    AEtapes.push_back({8, QStringLiteral("profil-secretariat"),
                       [] {
                           TFicheListesAffectationUtilisateurs* fiche = FicheAffectationsBureau();
                           return fiche && LignesAffectationsProfils(*fiche).contains(NomSecretariat);
                       },
                       [] {
                           TFicheListesAffectationUtilisateurs* fiche = FicheAffectationsBureau();
                           // The index in the list of texts is the row counted from 0, as the
                           // click expects it. The rows are read again here, since they may have
                           // changed since the test.
                           CliquerLigneSelecProfils(*fiche->ListeUtilisateurs(),
                                                    int32_t(LignesAffectationsProfils(*fiche).indexOf(NomSecretariat)));
                       }});
    AEtapes.push_back({8, QStringLiteral("selecteur"),
                       [] {
                           TEcranSelec* ecran = SelecteurProfils();
                           // An open picker with no rows is not ready yet: looking for bob in it
                           // would report him missing when the list is just not filled.
                           return ecran && ecran->ListeSelection().Modele().NombreLignes() > 0;
                       },
                       [c] {
                           TEcranSelec* ecran = SelecteurProfils();
                           TListeSelec& m = ecran->ListeSelection().Modele();
                           int32_t bob = -1;
                           // Stops at the first match, as bob is then no longer negative. If he is
                           // not offered, the value stays at -1.
                           for (int32_t l = 0; l < m.NombreLignes() && bob < 0; ++l) {
                               TypeFondCellule fond = cFondInchangeCellule;
                               QString texte;
                               m.Contenu()->GetTexteCellule(m, 0, l, fond, texte);
                               if (texte == LoginBob)
                                   bob = l;
                           }
                           VerifierBureau(*c, QStringLiteral("8 selecteur"), bob >= 0,
                                          QStringLiteral("bob parmi les utilisateurs proposés"));
                           // Without this test, row -1 would be shifted like any other: under one
                           // title row it gives grid row 0, the title itself.
                           if (bob >= 0)
                               CliquerLigneSelecProfils(ecran->ListeSelection(), bob);
                       },
                       30000, true});
    AEtapes.push_back({8, QStringLiteral("valider"),
                       [] {
                           TEcranSelec* ecran = SelecteurProfils();
                           // Waits until the click on bob has counted as a selection, so that the
                           // picker is not validated with nothing chosen.
                           return ecran && !ecran->LignesSelectionnees().empty();
                       },
                       [] { Cliquer(SelecteurProfils()->findChild<QWidget*>(QStringLiteral("BoutonValider"))); }});
    AEtapes.push_back({8, QStringLiteral("affectation"),
                       [] {
                           TFicheListesAffectationUtilisateurs* fiche = FicheAffectationsBureau();
                           // While the picker or another dialog is open, the rows are not looked
                           // at: the result is read once the choice has been validated.
                           if (ModalActif(QString()) != nullptr || fiche == nullptr)
                               return false;
                           const QStringList lignes = LignesAffectationsProfils(*fiche);
                           const qsizetype profil = lignes.indexOf(NomSecretariat);
                           // Bob must be on the row just below the profile. The search starts at
                           // the profile's row, so a "bob" listed higher up is ignored: with
                           // "Secretariat" at 1 and bob at 2 the test holds, with bob at 4 it does
                           // not.
                           return profil >= 0 && lignes.indexOf(LoginBob, profil) == profil + 1;
                       },
                       [] { (void)Activer(FenetrePrincipaleBureau()); }, 30000, true});
}

} // namespace orv::bureau
