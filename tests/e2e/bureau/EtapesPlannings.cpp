// 9: the plannings tab as a person walks it: "+" then "Ajouter un planning", the new planning
// renamed in place, an HTTP publication added to it and switched to HTTPS, the planning's
// public port typed. What the base holds afterwards is read by the tool (BaseApresBureau.txt).

#include "EtapesBureau.h"

#include "admin/model/PresentateurFenetrePrincipale.h"
#include "admin/model/PresentateurServeursPlanning.h"
#include "admin/widgets/FicheListeServeursPlanning.h"
#include "admin/widgets/FrameParametresServeurDonnees.h"
#include "admin/widgets/FramesPublication.h"
#include "lists/widgets/KXSkinListe.h"
#include "lists/widgets/ZubWidgetListe.h"
#include "skin/widgets/KXBoiteDeDialogue.h"
#include "skin/widgets/KXControleOngletsEtAffichages.h"
#include "skin/widgets/KXFlatBoutonImage.h"
#include "skin/widgets/KXPopupMenu.h"
#include "skin/widgets/KXRadioButton.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/Saisies.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/TableUTI_ServeurDonnees.h"
#include "userbase/TableUTI_ServeurSecondaire.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>

namespace orv::bureau {

namespace {

// Typed by "renommer" and compared letter for letter by the later lookups, in the list and in the
// base. A change here reaches both sides at once.
const QString NomPlanningB = QStringLiteral("Planning B");

// Gives null when the window or the frame is missing, and also while the frame is hidden, so a
// step's test can use it as "the tab is on show". The helpers call it again at each use instead of
// keeping the pointer from one step to the next.
TFrameListeServeursPlanning* FichePlanningsEtape()
{
    QWidget* fenetre = FenetreVisible(QStringLiteral("FormServeurLicences"));
    auto* fiche = fenetre
                      ? fenetre->findChild<TFrameListeServeursPlanning*>(QStringLiteral("TFrameListeServeursPlanning"))
                      : nullptr;
    return fiche && fiche->isVisible() ? fiche : nullptr;
}

// Reports when ATenu is false, then returns: a failed check does not stop the rest of the step's
// action. For the step "9 renommer" and the expectation "le nom tapé", an AVu of "x" gives "9
// renommer : le nom tapé (vu : « x »)". The seen part is left out for a null AVu, not for an empty
// one.
void VerifierPlannings(TContexteBureau& AContexte, const QString& AEtape, bool ATenu, const QString& AAttendu,
                       const QString& AVu = QString())
{
    if (!ATenu)
        AContexte.Scenario->Signaler(
            AEtape + QStringLiteral(" : ") + AAttendu +
            (AVu.isNull() ? QString() : QStringLiteral(" (vu : « ") + AVu + QStringLiteral(" »)")));
}

// The rank (from 1) of the row that shows the name; 0 when none does.
int32_t RangPlanningEtape(const QString& ANom)
{
    TFrameListeServeursPlanning* fiche = FichePlanningsEtape();
    if (fiche == nullptr)
        return 0;
    TAffichageListeServeurPlanning& table = fiche->Presentateur().Table();
    // Ranks run from 1 to NombreLignes() included, which leaves 0 free for "not found". If two
    // rows bear the same name, the first one wins.
    for (int32_t rang = 1; rang <= table.NombreLignes(); ++rang) {
        TypeAffichageServeurPlanning ligne;
        table.LireLigne(rang, ligne);
        if (ligne.Nom == ANom)
            return rang;
    }
    return 0;
}

// ARang counts from 1 and the grid's rows from 0, so rank 1 reads the rectangle of row 0. With a
// cell whose left edge is at 10, the point is at x = 70, halfway down the row. The callers turn
// ranks below 1 away beforehand.
QPoint PointLignePlanningEtape(TZubWidgetListe& AGrille, int32_t ARang)
{
    // Past the expansion box and the picture: on the name.
    const QRect r = AGrille.RectangleCellule(0, ARang - 1);
    return {r.left() + 60, r.center().y()};
}

// Takes the result of RangPlanningEtape as it comes: a rank of 0, or a hidden tab, means no click
// and no message. The failure then shows in the step that waits for what the click should have
// brought.
void CliquerLignePlanningEtape(int32_t ARang)
{
    TFrameListeServeursPlanning* fiche = FichePlanningsEtape();
    if (fiche == nullptr || ARang <= 0)
        return;
    TZubWidgetListe& grille = fiche->Liste().Grille();
    Cliquer(grille.viewport(), PointLignePlanningEtape(grille, ARang));
}

// Builds the sequence in two parts: an ordinary click through Cliquer, then a double-click press
// and its release made by hand at the same point. As with the simple click, a rank of 0 does
// nothing.
void DoubleCliquerLignePlanningEtape(int32_t ARang)
{
    TFrameListeServeursPlanning* fiche = FichePlanningsEtape();
    if (fiche == nullptr || ARang <= 0)
        return;
    TZubWidgetListe& grille = fiche->Liste().Grille();
    QWidget* vue = grille.viewport();
    const QPointF local = PointLignePlanningEtape(grille, ARang);
    // Worked out before any event is sent, because the viewport may no longer exist once the
    // double click has been handled.
    const QPointF global = vue->mapToGlobal(local);
    Cliquer(vue, local.toPoint());
    // The double click opens the rename's input, whose loop runs inside this event.
    QPointer<QWidget> garde(vue);
    // The last button argument is the state once the event has happened: the left button is down
    // for the double click, and no button is down for the release sent below.
    QMouseEvent double_(QEvent::MouseButtonDblClick, local, local, global, Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(vue, &double_);
    // The guard turns null if the viewport was destroyed while the double click was being handled.
    // Sending the release would then use a dead pointer.
    if (!garde)
        return;
    QMouseEvent relache(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(vue, &relache);
}

// The "+" menu opened by its button, as a person opens it.
void OuvrirMenuPlusEtape()
{
    TFrameListeServeursPlanning* fiche = FichePlanningsEtape();
    if (fiche == nullptr)
        return;
    QWidget* bouton = fiche->Liste().AscenseurV().Bouton(blPlus);
    // The menu opens at the pointer: a person's pointer is on the button.
    if (bouton != nullptr)
        QCursor::setPos(bouton->mapToGlobal(bouton->rect().center()));
    Cliquer(bouton);
}

// The test of both steps that choose in this menu. It also gives false while the plannings tab is
// hidden, since there is then no frame to ask.
bool MenuPlusOuvertEtape()
{
    TFrameListeServeursPlanning* fiche = FichePlanningsEtape();
    return fiche && fiche->MenuPlus().isVisible();
}

// Finds the action by its exact label and takes it when it is enabled. The frame is used without a
// null test, so call this once MenuPlusOuvertEtape has answered true.
void ChoisirMenuPlusEtape(TContexteBureau& AContexte, const QString& AEtape, const QString& ALibelle)
{
    TKXPopupMenu& menu = FichePlanningsEtape()->MenuPlus();
    for (QAction* action : menu.actions())
        if (action->text() == ALibelle && action->isEnabled()) {
            // The menu is closed before the action is triggered, so whatever the action opens does
            // not come up under a popup. The function then returns without touching the menu or
            // its actions again, as the action may have changed them.
            menu.hide();
            action->trigger();
            return;
        }
    // Reached when no enabled action bears the label. The menu is closed here too, so that it does
    // not stay open over the following steps, and the missing label is reported.
    menu.hide();
    VerifierPlannings(AContexte, AEtape, false, QStringLiteral("l'élément « ") + ALibelle + QStringLiteral(" »"));
}

// The in-place input open over the plannings list, or over a field of the right side.
QLineEdit* SaisieOuverteEtape(QWidget* ADans)
{
    // Null is accepted because callers pass FramePlanningEtape() directly, and that is null while
    // the planning's frame is not on show. The result is then the same as "no input open".
    if (ADans == nullptr)
        return nullptr;
    // The skinned classes have no meta-object of their own: the search is by QLineEdit.
    for (QLineEdit* e : ADans->findChildren<QLineEdit*>())
        if (e->isVisible() && dynamic_cast<TChampsSaisieSimple*>(e) != nullptr)
            return e;
    return nullptr;
}

// The keys go to the input itself: without a window manager the focus may be elsewhere.
void TaperSaisieEtape(QLineEdit* ASaisie, const QString& ATexte)
{
    if (ASaisie == nullptr)
        return;
    ASaisie->setFocus();
    // With the old text selected, the first character typed replaces it. Without this, the new
    // text would be added to what the field already held.
    ASaisie->selectAll();
    for (const QChar c : ATexte) {
        // Qt's codes for letters and digits are those of the capital or digit in ASCII: "a" (0x61)
        // gives 0x41, Qt::Key_A, and "5" stays 0x35. A character outside ASCII gets code 0, and
        // the event's text alone carries it.
        const int touche = c.unicode() < 0x80 ? c.toUpper().unicode() : 0;
        QKeyEvent appui(QEvent::KeyPress, touche, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(ASaisie, &appui);
        QKeyEvent relache(QEvent::KeyRelease, touche, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(ASaisie, &relache);
    }
    LaisserTourner(50);
    Touche(ASaisie, Qt::Key_Return);
}

// The keys in the plannings list, not on the start/stop button, nor lost.
void VerifierFocusPlannings(TContexteBureau& AContexte, const QString& AEtape)
{
    TFrameListeServeursPlanning* fiche = FichePlanningsEtape();
    QWidget* focus = FocusFenetrePrincipaleBureau();
    // Compares with the grid inside the list, not with the list's frame. When the tab is hidden
    // the test is false, so this reports a failure and does not dereference null.
    VerifierPlannings(AContexte, AEtape, fiche && focus == &fiche->Liste().Grille(),
                      QStringLiteral("les touches à la liste des plannings"), NomFocusBureau(focus));
}

// The right side holds one frame for a publication and another for a planning. A non-null result
// therefore tells two things: the parameters are on show, and they are those of a publication.
TFrameParametresPublicationServeurSecondaire* FramePublicationEtape()
{
    TFrameListeServeursPlanning* fiche = FichePlanningsEtape();
    if (fiche == nullptr || !fiche->FrameParametres().isVisible())
        return nullptr;
    auto* f = &fiche->FrameParametres().FramePublicationServeurSecondaire();
    return f->isVisible() ? f : nullptr;
}

// Its counterpart for the planning itself. After a click on the planning's row, waiting for this
// to be non-null is how the steps know that the right side has followed the selection.
TFrameParametresPublicationServeurDonnees* FramePlanningEtape()
{
    TFrameListeServeursPlanning* fiche = FichePlanningsEtape();
    if (fiche == nullptr || !fiche->FrameParametres().isVisible())
        return nullptr;
    auto* f = &fiche->FrameParametres().FramePublicationServeurDonnees();
    return f->isVisible() ? f : nullptr;
}

// What the base holds, not what the frame shows: the publication of "Planning B" ciphered.
bool PublicationChiffreeEtape()
{
    TXiServeurSecondaire* secondaires = GetXiServeurSecondaire();
    TXiServeurDonnees* serveurs = GetXiServeurDonnees();
    if (secondaires == nullptr || serveurs == nullptr)
        return false;
    // Record numbers start at 1 and may have gaps: a number that TryGetArticle does not find is
    // passed over, not taken as the end.
    for (uint32_t n = 1; n <= secondaires->NumeroMaximum(); ++n) {
        TypeServeurSecondaire s;
        TypeServeurDonnees d;
        // The order of the tests matters: the publication must be read before its
        // NumeroServeurDonnees can lead to the planning. The first publication attached to
        // "Planning B" gives the answer, and the search stops there.
        if (secondaires->TryGetArticle(n, s) && serveurs->TryGetArticle(s.NumeroServeurDonnees, d) &&
            d.NomSysteme == NomPlanningB)
            return s.ParametresPublication.Chiffre;
    }
    return false;
}

} // namespace

// Adds the steps in the order they are played and runs none of them here. An entry holds the
// step's number, its name, the test it waits on and its action. The tests hand nothing over, so an
// action looks its controls up again.
void EtapesPlannings(TContexteBureau& AContexte, std::vector<TEtapeBureau>& AEtapes)
{
    // The lambdas copy this pointer and run after the function has returned, so the context must
    // outlive the list of steps.
    TContexteBureau* c = &AContexte;
    // Used for the failure message alone: the tab is chosen by its place, not by its label.
    const QString legende = QString::fromUtf16(OngletsPrincipaux[0].Legende);
    AEtapes.push_back(
        {9, QStringLiteral("onglet-plannings"), nullptr, [c, legende] {
             QWidget* fenetre = FenetreVisible(QStringLiteral("FormServeurLicences"));
             auto* controle =
                 fenetre ? fenetre->findChild<TKXControleOngletsEtAffichages*>(QStringLiteral("ControleOnglets"))
                         : nullptr;
             std::vector<TGraphicTab*> onglets = controle ? controle->Onglets() : std::vector<TGraphicTab*>();
             // The order in which Onglets() returns the tabs is not relied on. Tabs at x = 120, 0
             // and 60 are sorted to 0, 60 and 120, and the front one is the leftmost on screen.
             std::sort(onglets.begin(), onglets.end(), [](TGraphicTab* A, TGraphicTab* B) { return A->x() < B->x(); });
             // Covers a missing window and a missing tab control as well, since both leave the
             // vector empty. Calling front() on it would be undefined.
             if (onglets.empty())
                 VerifierPlannings(*c, QStringLiteral("9 onglet-plannings"), false,
                                   QStringLiteral("l'onglet « ") + legende + QStringLiteral(" »"));
             else
                 Cliquer(onglets.front(), onglets.front()->rect().center());
         }});
    AEtapes.push_back({9, QStringLiteral("plus-planning"), [] { return FichePlanningsEtape() != nullptr; },
                       [c] {
                           // Checked before the "+" is clicked, because opening the menu can move
                           // the focus.
                           VerifierFocusPlannings(*c, QStringLiteral("9 plus-planning"));
                           OuvrirMenuPlusEtape();
                       }});
    AEtapes.push_back(
        {9, QStringLiteral("menu-plus"), [] { return MenuPlusOuvertEtape(); },
         [c] { ChoisirMenuPlusEtape(*c, QStringLiteral("9 menu-plus"), QStringLiteral("Ajouter un planning")); }, 30000,
         true});
    // The new planning is selected; a double click on its name renames it in place.
    AEtapes.push_back({9, QStringLiteral("sans-nom"), [] { return RangPlanningEtape(QStringLiteral("Sans nom")) > 0; },
                       [] { DoubleCliquerLignePlanningEtape(RangPlanningEtape(QStringLiteral("Sans nom"))); }});
    // Ready once the double click has opened the input somewhere under the list. The input is
    // looked for among the list's children, so one open in the right side does not count.
    AEtapes.push_back({9, QStringLiteral("renommer"),
                       [] {
                           TFrameListeServeursPlanning* fiche = FichePlanningsEtape();
                           return fiche && SaisieOuverteEtape(&fiche->Liste()) != nullptr;
                       },
                       [c] {
                           // Typed through the X server, Shift with the capitals, then Return.
                           QLineEdit* saisie = SaisieOuverteEtape(&FichePlanningsEtape()->Liste());
                           (void)Activer(saisie->window());
                           // The keys come through the X server and go to whatever holds the
                           // focus, so the window is activated first, then the input. Selecting
                           // its text makes the new name replace "Sans nom".
                           saisie->setFocus();
                           saisie->selectAll();
                           // Return is added to the same list of keys, so the name and its
                           // validation go out in one call. An empty string back means that the
                           // typing succeeded.
                           const QString erreur = TaperAuClavier(TouchesDuTexte(NomPlanningB) << QStringLiteral("Return"));
                           VerifierPlannings(*c, QStringLiteral("9 renommer"), erreur.isEmpty(),
                                             QStringLiteral("le nom tapé"), erreur);
                       }});
    AEtapes.push_back({9, QStringLiteral("planning-b"),
                       [] { return RangPlanningEtape(NomPlanningB) > 0 && ModalActif(QString()) == nullptr; },
                       [c] {
                           // Renamed, the keys stay in the list.
                           VerifierFocusPlannings(*c, QStringLiteral("9 planning-b"));
                           // The planning's row is clicked before the menu opens, so that
                           // "Planning B" is the selected row when the publication is added.
                           CliquerLignePlanningEtape(RangPlanningEtape(NomPlanningB));
                           OuvrirMenuPlusEtape();
                       }});
    AEtapes.push_back({9, QStringLiteral("menu-publication"), [] { return MenuPlusOuvertEtape(); },
                       [c] {
                           ChoisirMenuPlusEtape(*c, QStringLiteral("9 menu-publication"),
                                                QStringLiteral("Ajouter une publication ORVENTA.net"));
                       }});
    AEtapes.push_back(
        {9, QStringLiteral("https"), [] { return FramePublicationEtape() != nullptr; },
         [] { Cliquer(FramePublicationEtape()->findChild<TKXSkinRadioButton*>(QStringLiteral("RB1CRHTTPS"))); }});
    AEtapes.push_back({9, QStringLiteral("https-coche"),
                       [] {
                           TFrameParametresPublicationServeurSecondaire* f = FramePublicationEtape();
                           auto* https = f ? f->findChild<TKXSkinRadioButton*>(QStringLiteral("RB1CRHTTPS")) : nullptr;
                           return https && https->Checked();
                       },
                       [c] {
                           // The base is read while the publication is still selected. The
                           // ciphering must thus be stored by the time the radio button shows as
                           // checked, without the help of a change of row.
                           VerifierPlannings(*c, QStringLiteral("9 https-coche"), PublicationChiffreeEtape(),
                                             QStringLiteral("la publication « ORVENTA.net » chiffrée dans la base"));
                           // Back to the planning's own row: its frame must replace the
                           // publication's before the public port can be reached.
                           CliquerLignePlanningEtape(RangPlanningEtape(NomPlanningB));
                       },
                       30000, true});
    AEtapes.push_back(
        {9, QStringLiteral("port-public"), [] { return FramePlanningEtape() != nullptr; },
         [] { Cliquer(FramePlanningEtape()->findChild<TKXbsSkinEdit*>(QStringLiteral("EditTCPServeurExterne"))); }});
    AEtapes.push_back({9, QStringLiteral("saisie-port"),
                       [] { return SaisieOuverteEtape(FramePlanningEtape()) != nullptr; },
                       [] { TaperSaisieEtape(SaisieOuverteEtape(FramePlanningEtape()), QStringLiteral("50000")); }});
    AEtapes.push_back(
        {9, QStringLiteral("plannings"),
         [] {
             TFrameParametresPublicationServeurDonnees* f = FramePlanningEtape();
             auto* port = f ? f->findChild<TKXbsSkinEdit*>(QStringLiteral("EditTCPServeurExterne")) : nullptr;
             // Both conditions are needed: the field shows the new port, and the input that was
             // typed into has closed.
             return port && port->text() == QStringLiteral("50000") && SaisieOuverteEtape(f) == nullptr;
         },
         [c] {
             // Publications are rows of the same table as the plannings, so the same lookup finds
             // them by name.
             VerifierPlannings(*c, QStringLiteral("9 plannings"), RangPlanningEtape(QStringLiteral("ORVENTA.net")) > 0,
                               QStringLiteral("la publication « ORVENTA.net » sous « Planning B »"));
         },
         30000, true});
    // "Planning B" selected, the bin clicked through the X server: the question opens with its
    // keys on "Non", and Return typed through the X server keeps the planning.
    AEtapes.push_back({9, QStringLiteral("supprimer-planning"),
                       [] {
                           return FichePlanningsEtape() && ModalActif(QString()) == nullptr &&
                                  RangPlanningEtape(NomPlanningB) > 0 &&
                                  SaisieOuverteEtape(FramePlanningEtape()) == nullptr;
                       },
                       [c] {
                           CliquerLignePlanningEtape(RangPlanningEtape(NomPlanningB));
                           // The row was clicked by events sent inside the program, while the bin
                           // is clicked from outside, through the X server. Pending events get a
                           // turn in between, so the selection is settled when the bin is pressed.
                           LaisserTourner(100);
                           const QString erreur =
                               CliquerAuServeurX(FichePlanningsEtape()->Liste().AscenseurV().Bouton(blPoubelle));
                           VerifierPlannings(*c, QStringLiteral("9 supprimer-planning"), erreur.isEmpty(),
                                             QStringLiteral("la corbeille cliquée"), erreur);
                       }});
    // The whole text must match, so another dialog that happened to be open would not start this
    // step.
    AEtapes.push_back({9, QStringLiteral("question-planning"),
                       [] { return TexteModalBureau() == EcrListeServeursPlanning_RS_ConfirmezSuppressionDuServeurSelectionne(); },
                       [c] {
                           auto* boite = dynamic_cast<TKXCustomBoiteDeDialogue*>(QApplication::activeModalWidget());
                           // Asks the dialog for its own focus child, which Qt keeps even when the
                           // window is not the active one. The check can therefore come before
                           // Activer.
                           QWidget* focus = boite ? boite->focusWidget() : nullptr;
                           VerifierPlannings(*c, QStringLiteral("9 question-planning"),
                                             boite && focus && focus == boite->BoutonRangee(TKXBDBouton::KXBNo),
                                             QStringLiteral("les touches sur « Non »"),
                                             focus ? focus->objectName() : QString());
                           (void)Activer(boite);
                           // Return presses the button that has the keys, which is why the focus
                           // is checked first. On the other answer, this same key would delete the
                           // planning.
                           const QString erreur = TaperAuClavier({QStringLiteral("Return")});
                           VerifierPlannings(*c, QStringLiteral("9 question-planning"), erreur.isEmpty(),
                                             QStringLiteral("Entrée tapée"), erreur);
                       },
                       10000, true});
    // The list is filled again once the question has closed, and a loaded machine may show it
    // empty for a moment: the step waits for "Planning B" to show again, and a planning deleted
    // by the question never does (the step fails at its bound).
    AEtapes.push_back({9, QStringLiteral("planning-garde"),
                       [] {
                           return FichePlanningsEtape() && ModalActif(QString()) == nullptr &&
                                  RangPlanningEtape(NomPlanningB) > 0;
                       },
                       [] { (void)Activer(FenetrePrincipaleBureau()); }, 10000, true});
}

} // namespace orv::bureau
