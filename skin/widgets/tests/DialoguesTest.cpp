// Dialogs and message boxes on widgets: their rows, how they close, the queue, the timed boxes,
// the skinned simple-message handler answered by an injected responder, the help boxes, and
// their look.

#include "foundation/DictionnaireExtensions.h"
#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/KXConstantes.h"
#include "skin/widgets/ImplGestionMessageSimpleSkin.h"
#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXMessagesAvecDelai.h"
#include "skin/widgets/KXSkinCadreEditeur.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/MonsieurFiche.h"
#include "tests/support/Rendu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

using namespace orv;

namespace {

using enum TKXBDBouton;

// Opens real dialogs and drives them without a user: a test sets a responder, shows a box, and the
// responder is handed that box to press a button, send Escape or record what it sees. The number
// returned to the caller is then checked, along with the button reported, the focus, the sizes or
// the captured picture. The responder, the help folder and the registered handlers are state
// shared by the whole program, so a test puts them back before it ends. The fixture readies the
// application and the fonts first, since widgets and measured widths depend on them.
class Dialogues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget or font measurement, so this
        // stays ahead of the font check and of everything the tests build.
        ApplicationRendu();
        // A fatal failure in SetUp makes the framework skip the test body. Without the fonts, the
        // measured widths and the reference pictures would fail for a reason that has nothing to
        // do with the dialogs.
        ASSERT_TRUE(PolicesRenduPresentes());
    }
};

// Installs a responder for the test's life.
struct RepondeurD
{
    // The responder that was in place before this one. Guards declared in nested blocks are
    // destroyed in reverse order, so each hands back exactly what it found.
    TRepondeurDialogue Ancien;
    // DefinirRepondeurDialogue installs the new responder and returns the previous one, so a
    // single call both sets and saves. The parameter is taken by value and moved in.
    explicit RepondeurD(TRepondeurDialogue ARepondeur) : Ancien(DefinirRepondeurDialogue(std::move(ARepondeur))) {}
    ~RepondeurD() { DefinirRepondeurDialogue(Ancien); }
};

// Sends the key straight to the box rather than to the focused widget. Delivery is synchronous:
// once this returns the box has handled Escape, and the event on the stack is no longer needed.
void EchapD(QWidget& AWidget)
{
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&AWidget, &e);
}

// Presses a row button, or Escape for KXBAucun.
TRepondeurDialogue Presser(TKXBDBouton ABouton)
{
    // The button is captured by value because the returned function runs later, once the box is
    // open. The button must be in that box's row: the pointer from BoutonRangee is used without a
    // null check.
    return [ABouton](TKXCustomBoiteDeDialogue& d) {
        if (ABouton == KXBAucun)
            EchapD(d);
        else
            d.BoutonRangee(ABouton)->Click();
    };
}

// Gives the captions as a user reads them, whatever order the row was asked for in, so a test
// checks the layout and the texts together.
QStringList Libelles(const TKXCustomBoiteDeDialogue& d)
{
    // Left to right.
    std::vector<std::pair<int, QString>> boutons;
    // The count starts at 1, leaving out value 0, and a button missing from the row gives a null
    // pointer and is skipped. A box with no buttons therefore yields an empty list.
    for (int b = 1; b < NbKXBDBoutons; ++b)
        if (TKXbsSkinButton* c = d.BoutonRangee(TKXBDBouton(b)))
            boutons.push_back({c->x(), c->Caption()});
    // Pairs compare by x first, and by caption only for equal x. Buttons found as (80, "&Non") and
    // (3, "&Oui") come out as "&Oui", "&Non".
    std::sort(boutons.begin(), boutons.end());
    QStringList l;
    for (const auto& b : boutons)
        l << b.second;
    return l;
}

// Fixes the layout of the button row and the number each way of closing returns. The answers
// follow the usual message box values: 1 for OK, 2 for Cancel, 6 for Yes, 7 for No.
TEST_F(Dialogues, RangeeEtFermetures)
{
    TKXBoiteDeDialogueGenerale d(nullptr, {KXBYes, KXBNo}, QStringLiteral("Question"), {}, QImage(), nullptr);
    EXPECT_EQ(Libelles(d), (QStringList{QStringLiteral("&Oui"), QStringLiteral("&Non")}));
    // Right-aligned, 2 pixels apart without skin data.
    TKXbsSkinButton* non = d.BoutonRangee(KXBNo);
    // No's right edge is the panel's right edge. The gap on the next line is No's left edge less
    // Yes's right edge, so it holds whatever widths the captions give.
    EXPECT_EQ(non->x() + non->width(), d.PanneauBoutons()->width());
    EXPECT_EQ(non->x() - (d.BoutonRangee(KXBYes)->x() + d.BoutonRangee(KXBYes)->width()), 2);
    // Without a frame, 300 x 100 of frame; never narrower than the row.
    EXPECT_EQ(d.ClientWidth(), 300);
    EXPECT_EQ(d.ClientHeight(), 100);
    EXPECT_EQ(d.minimumWidth(), LargeurRangee(d.Boutons(), {0, 75, 0, 75}, false) + 16);

    // One closing: the row, what the responder does, the number ShowModal returns and the button
    // the box reports. The last two are separate because they do not always correspond.
    struct Cas
    {
        TKXBDBoutons Rangee;
        TKXBDBouton Action;
        int Resultat;
        TKXBDBouton Clique;
    };
    // Escape picks its answer from the row: with Yes and No it counts as No (7), with OK alone it
    // returns 1 yet reports KXBFermer, not KXBOK. KXBCreer returns 0, so the number alone does not
    // identify it and BoutonClique must be read.
    for (const Cas& c : {Cas{{KXBYes, KXBNo}, KXBAucun, 7, KXBNo}, Cas{{KXBOK}, KXBAucun, 1, KXBFermer},
                         Cas{{KXBCreer}, KXBCreer, 0, KXBCreer}, Cas{{KXBOK, KXBCancel}, KXBOK, 1, KXBOK}}) {
        TKXBoiteDeDialogueGenerale b(nullptr, c.Rangee, QString(), {}, QImage(), nullptr);
        RepondeurD r(Presser(c.Action));
        EXPECT_EQ(b.ShowModal(), c.Resultat);
        EXPECT_EQ(b.BoutonClique(), c.Clique);
    }
    // The band's close button answers as Escape does, after its event.
    {
        TKXBoiteDeDialogueGenerale b(nullptr, {KXBYes, KXBNo}, QString(), {}, QImage(), nullptr);
        // Counts the dialog's own event, which must run once before the box closes with 7, the
        // same answer Escape gives for this row.
        int fermetures = 0;
        b.OnBoutonFermerTitreClick = [&] { ++fermetures; };
        // Calls the band's handler directly instead of simulating a mouse click, so the check does
        // not depend on where the close button is drawn.
        RepondeurD r([](TKXCustomBoiteDeDialogue& d) { d.BarreDeTitre()->OnFermerClick(); });
        EXPECT_EQ(b.ShowModal(), 7);
        EXPECT_EQ(fermetures, 1);
    }
    // A disabled Cancel still answers Escape.
    TKXBoiteDeDialogueGenerale b(nullptr, {KXBOK, KXBCancel}, QString(), {}, QImage(), nullptr);
    // Disabling acts on the button, not on the box's way out: Escape still returns 2, so a user is
    // not locked in while Cancel is greyed.
    b.SetBoutonActif(KXBCancel, false);
    EXPECT_FALSE(b.BoutonRangee(KXBCancel)->isEnabled());
    RepondeurD r(Presser(KXBAucun));
    EXPECT_EQ(b.ShowModal(), 2);
}

// Checks what each kind of message box sets up without being told: its buttons, first focus, band
// colour and whether it goes through the queue.
TEST_F(Dialogues, MessagesParGenre)
{
    TKXConfirmation confirmation(nullptr);
    EXPECT_EQ(Libelles(confirmation), (QStringList{QStringLiteral("&Oui"), QStringLiteral("&Non")}));
    EXPECT_TRUE(confirmation.Caption().startsWith(QStringLiteral("Confirmation - ")));
    {
        // The focus is read inside the responder because that is when the box is open. By the time
        // Executer returns, the box is closed.
        RepondeurD r([](TKXCustomBoiteDeDialogue& d) {
            EXPECT_EQ(d.focusWidget(), d.BoutonRangee(KXBYes));
            EchapD(d);
        });
        // Executer(true) waits and returns the answer, here 7 from Escape. BoutonClique names No
        // as well, though that button was never pressed.
        EXPECT_EQ(confirmation.Executer(true), 7);
        EXPECT_EQ(confirmation.BoutonClique(), KXBNo);
    }
    // The same class with one closing button instead of its default pair: the focus goes to that
    // button, and the answer is 1 instead of 6 or 7.
    TKXConfirmation fermer(nullptr, {KXBFermer});
    {
        RepondeurD r([](TKXCustomBoiteDeDialogue& d) {
            EXPECT_EQ(d.focusWidget(), d.BoutonRangee(KXBFermer));
            d.BoutonRangee(KXBFermer)->Click();
        });
        EXPECT_EQ(fermer.Executer(true), 1);
    }
    // Without skin data: the grey set, the band in the colour of its kind.
    TKXInformation information(nullptr);
    TKXMrFiche aide(nullptr, QStringLiteral("Aide"));
    // The three boxes have different classes, so the pointers are cast to their common base; a
    // braced list in a range loop needs one element type.
    for (TKXCustomBoiteDeDialogue* d :
         {static_cast<TKXCustomBoiteDeDialogue*>(&information), static_cast<TKXCustomBoiteDeDialogue*>(&aide),
          static_cast<TKXCustomBoiteDeDialogue*>(&confirmation)}) {
        EXPECT_EQ(d->Color(), TColor(0xF5F5F5));
        EXPECT_EQ(d->GetCouleurBordure().CouleurActive(), TColor(0x737373));
    }
    // Read with red in the low byte, 0x9999CC is red 204, green 153, blue 153: the pink that the
    // look test further down expects for a confirmation. Swapping the byte order would turn it
    // blue.
    EXPECT_EQ(information.BarreDeTitre()->Color(), TColor(0x99CC99));
    EXPECT_EQ(confirmation.BarreDeTitre()->Color(), TColor(0x9999CC));
    EXPECT_EQ(aide.BarreDeTitre()->Color(), TColor(0x77E4FC));
    // An information may wait its turn behind another box, while a confirmation does not join the
    // queue: its caller needs the answer before going on.
    EXPECT_TRUE(information.EnFile());
    EXPECT_FALSE(confirmation.EnFile());
    EXPECT_EQ(Libelles(information), QStringList{QStringLiteral("&Fermer")});
}

TEST_F(Dialogues, InformationSansAttenteMontreeParLaFile)
{
    // No other box opens: the queued call shows it, and it frees itself once closed.
    QPointer<TKXInformation> information = new TKXInformation(nullptr);
    // Must end at exactly 1: zero would mean the queue never showed the box, two that it was shown
    // again after being closed.
    int montrees = 0;
    RepondeurD r([&](TKXCustomBoiteDeDialogue& d) {
        ++montrees;
        d.BoutonRangee(KXBFermer)->Click();
    });
    // Without waiting there is no answer yet, so 0 comes back at once and the box stays in the
    // queue until the event loop runs.
    EXPECT_EQ(information->Executer(false), 0);
    EXPECT_TRUE(information->LaisseeEnFile());
    QElapsedTimer t;
    t.start();
    // The QPointer becomes null when the box is deleted, which ends the loop. The 5 second limit
    // turns a box that never frees itself into a failed check instead of a test that hangs.
    while (information && t.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(montrees, 1);
    EXPECT_TRUE(information.isNull());
}

// Covers a notice requested from inside a confirmation that is still open, with the requester
// waiting for the notice to be closed.
TEST_F(Dialogues, InformationAttendueApresLaConfirmation)
{
    // Filled in the order things happen: the first word of each caption as its box reaches the
    // responder, then "retour" when the waiting call comes back.
    QStringList ordre;
    TKXConfirmation confirmation(nullptr);
    // Runs twice, the second time inside the first. The confirmation adds "Confirmation", arms the
    // timer and blocks in Executer; the notice then enters here again, adds "Information" and
    // closes; only then does the outer run add "retour".
    RepondeurD r([&](TKXCustomBoiteDeDialogue& d) {
        ordre << d.Caption().section(u' ', 0, 0);
        // Boxes are told apart by address, since both pass through the one installed responder.
        if (&d == &confirmation) {
            // While it is open a timer asks for a notice and waits; the user then answers No.
            QTimer::singleShot(30, &d, [&d] { d.BoutonRangee(KXBNo)->Click(); });
            TKXInformation information(nullptr);
            EXPECT_EQ(information.Executer(true), 1);
            ordre << QStringLiteral("retour");
        } else
            d.BoutonRangee(KXBFermer)->Click();
    });
    // The confirmation still returns its own 7, from the No clicked by the timer, and not the 1 of
    // the notice handled in between.
    EXPECT_EQ(confirmation.Executer(true), 7);
    EXPECT_EQ(ordre,
              (QStringList{QStringLiteral("Confirmation"), QStringLiteral("Information"), QStringLiteral("retour")}));
}

// Timed boxes have two ways out, the delay and a button, and the returned number tells which came
// first.
TEST_F(Dialogues, BoitesAvecDelai)
{
    {
        // The delay is in milliseconds, and 0 turns the automatic closing off; the box below is
        // then shown with it off.
        TKXInformationNCheckBoxAvecDelai boite(nullptr);
        boite.SetDelai(3000);
        EXPECT_EQ(boite.GetDelai(), 3000);
        boite.SetDelai(0);
        EXPECT_EQ(boite.GetDelai(), 0);
        // Stopped: still open 100 ms later, until its button closes it.
        RepondeurD r([](TKXCustomBoiteDeDialogue& d) {
            // The box is the timer's context object, so if it were destroyed first the callback
            // would not run on a dead reference. The click is needed because nothing else closes
            // this box.
            QTimer::singleShot(100, &d, [&d] {
                EXPECT_TRUE(d.isVisible());
                d.BoutonRangee(KXBFermer)->Click();
            });
        });
        EXPECT_EQ(boite.ShowModal(), 1);
    }
    // The Ref owns the handler, and the plain reference on the next line is only a shorter way to
    // call it, valid while the Ref lives.
    Ref<TGestionMessageSimpleSkin> g = CreerRef<TGestionMessageSimpleSkin>(true);
    TGestionMessageSimpleSkin& gestion = *g;
    using enum TypeBoutonMessage;
    {
        // Left alone, it closes by itself and answers 0.
        RepondeurD r([](TKXCustomBoiteDeDialogue&) {});
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(
            gestion.AfficherAvecDelai(QStringLiteral("Sauvegarde faite"), QString(), true, {BMS_OK}, GMS_Notice, 50),
            0);
        // Only a lower bound is checked, 10 ms under the delay of 50, because Qt timers may fire
        // slightly early by default. No upper bound is set, as a busy machine can delay the
        // closing.
        EXPECT_GE(t.elapsed(), 40);
    }
    {
        // Closed by its button before the delay: the button's answer.
        RepondeurD r([](TKXCustomBoiteDeDialogue& d) { d.BoutonRangee(KXBYes)->Click(); });
        // The 5 second delay is far longer than the click takes, so 6 can only come from Yes and
        // not from the box closing by itself, which answers 0.
        EXPECT_EQ(gestion.AfficherAvecDelai(QStringLiteral("Continuer ?"), QString(), true, {BMS_Oui, BMS_Non},
                                            GMS_Question, 5000),
                  6);
    }
}

// An error never reads as an information: its own caption and band, the information's kept for
// information, whether the box holds its text or the caller's control.
TEST_F(Dialogues, UneErreurPorteSonPropreAspect)
{
    Ref<TGestionMessageSimpleSkin> g = CreerRef<TGestionMessageSimpleSkin>(true);
    // What was seen of one box, copied while it was open so that the checks after the loop need no
    // box to be alive.
    struct Vu
    {
        QString Legende;
        QColor Bande;
        bool Erreur = false;
    };
    std::vector<Vu> vus;
    RepondeurD r([&vus](TKXCustomBoiteDeDialogue& d) {
        // The class is recorded besides the caption and colour: the box must really be of the
        // error family and not an information with altered looks.
        vus.push_back(
            {d.Caption(), VersQColor(d.BarreDeTitre()->Color()), dynamic_cast<TKXCustomErreur*>(&d) != nullptr});
        d.BoutonRangee(KXBFermer)->Click();
    });
    QWidget controle;
    controle.resize(200, 60);
    // The control varies in the outer loop and the kind in the inner one, so the boxes arrive as
    // error, notice, error, notice. The checks below rely on this order to know which is which.
    for (QWidget* avec : {static_cast<QWidget*>(nullptr), &controle})
        for (const uint8_t genre : {GMS_NoticeErreur, GMS_Notice}) {
            EXPECT_EQ(g->Afficher(true, QStringLiteral("Vos droits sont insuffisants."), true, false, avec, {}, genre,
                                  QStringLiteral("Accès impossible !")),
                      1);
        }
    // A fatal check, because the loop below pairs each index with a kind; with one box missing,
    // the parity would no longer mean anything.
    ASSERT_EQ(vus.size(), 4u);
    for (size_t i = 0; i < vus.size(); ++i) {
        // Even positions are errors: 0 holds its own text and 2 the caller's control, with notices
        // at 1 and 3.
        const bool erreur = i % 2 == 0;
        SCOPED_TRACE(i);
        EXPECT_EQ(vus[i].Erreur, erreur);
        // Keeps what comes before the first " - ", so "Erreur - something" gives "Erreur" and the
        // rest of the caption does not matter here.
        EXPECT_EQ(vus[i].Legende.section(QStringLiteral(" - "), 0, 0),
                  erreur ? QStringLiteral("Erreur") : QStringLiteral("Information"));
        EXPECT_EQ(vus[i].Bande, erreur ? VersQColor(TColor(0x8080FF)) : VersQColor(TColor(0x99CC99)));
    }
}

// Walks the handler through its cases: messages not shown, the buttons and answers of each kind,
// the fitted width, and the loan of a caller's control.
TEST_F(Dialogues, GestionMessageSimpleSkin)
{
    using enum TypeBoutonMessage;
    Ref<TGestionMessageSimpleSkin> g = CreerRef<TGestionMessageSimpleSkin>(true);
    TGestionMessageSimpleSkin& gestion = *g;
    EXPECT_TRUE(gestion.GetOptionGestion());
    int montrees = 0;
    {
        // With false as first argument no box opens and the caller gets the favourable answer at
        // once: 1 for a plain message, 6 for a question. A caller that switches messages off is
        // therefore told Yes.
        RepondeurD r([&](TKXCustomBoiteDeDialogue&) { ++montrees; });
        EXPECT_EQ(gestion.Afficher(false, QStringLiteral("x"), true, false, nullptr, {}, GMS_BoutonsPropres, {}), 1);
        EXPECT_EQ(gestion.Afficher(false, QStringLiteral("x"), true, false, nullptr, {}, GMS_Question, {}), 6);
    }
    EXPECT_EQ(montrees, 0);

    // One message: its kind, the buttons asked for, the captions really shown from left to right,
    // what the responder does and the expected answer.
    struct Cas
    {
        uint8_t Genre;
        TypeBoutonsMessage Bits;
        QStringList Libelles;
        TKXBDBouton Action;
        int Resultat;
    };
    const QString oui = QStringLiteral("&Oui"), non = QStringLiteral("&Non"), fermer = QStringLiteral("&Fermer");
    // The kind can override the buttons asked for: a notice given Yes and No shows only "&Fermer".
    // OK alone also reads "&Fermer", but beside Cancel it reads "&Valider"; both return 1. A box
    // without buttons can still be left by Escape and returns 1.
    for (const Cas& c :
         {Cas{GMS_Question, {BMS_Oui, BMS_Non}, {oui, non}, KXBYes, 6},
          Cas{GMS_Question, {BMS_Oui, BMS_Non}, {oui, non}, KXBNo, 7},
          Cas{GMS_Question, {BMS_Oui, BMS_Non}, {oui, non}, KXBAucun, 7},
          Cas{GMS_Boutons, {BMS_OK}, {fermer}, KXBFermer, 1},
          Cas{GMS_Boutons, {BMS_Annuler, BMS_OK}, {QStringLiteral("&Annuler"), QStringLiteral("&Valider")}, KXBOK, 1},
          Cas{GMS_Boutons,
              {BMS_Annuler, BMS_OK},
              {QStringLiteral("&Annuler"), QStringLiteral("&Valider")},
              KXBCancel,
              2},
          Cas{GMS_Boutons, {BMS_SansBouton}, {}, KXBAucun, 1},
          Cas{GMS_Notice, {BMS_Oui, BMS_Non}, {fermer}, KXBFermer, 1}}) {
        QStringList vus;
        RepondeurD r([&](TKXCustomBoiteDeDialogue& d) {
            // The captions are read before the action, because the action closes the box. Presser
            // only builds a function, so the next line calls it at once on the same box.
            vus = Libelles(d);
            Presser(c.Action)(d);
        });
        EXPECT_EQ(gestion.Afficher(true, QStringLiteral("Le texte"), true, false, nullptr, c.Bits, c.Genre,
                                   QStringLiteral("Titre")),
                  c.Resultat)
            << int(c.Genre) << " " << int(c.Action);
        EXPECT_EQ(vus, c.Libelles) << int(c.Genre);
    }

    // The width fitted to the longest line (and never below 300).
    const QFont police(QStringLiteral("Arial"), 9);
    QString longue;
    // The text is grown by measuring it, not by a fixed count of letters, so it passes 500 pixels
    // whatever width the font gives to an m.
    while (MesureurPolice(police)(longue) < 500)
        longue += u'm';
    for (const QString& texte : {QStringLiteral("court"), longue}) {
        int largeur = 0;
        RepondeurD r([&](TKXCustomBoiteDeDialogue& d) {
            // The cast is to a reference, so a box without choices would throw instead of passing
            // a null pointer on.
            largeur = dynamic_cast<INCheckBoxable&>(d).NCheckBox().Largeur();
            EchapD(d);
        });
        gestion.Afficher(true, texte, true, true, nullptr, {BMS_OK}, GMS_Notice, QString());
        // The text's width plus 30, with a floor of 300: a line measuring 500 gives 530, while
        // "court" stays at 300.
        EXPECT_EQ(largeur, std::max(300, MesureurPolice(police)(texte) + 30));
    }

    // A caller's control shown in a box goes back to its parent with its place.
    QWidget parent;
    // Owned by its parent and placed away from the corner, so that losing either the parent or the
    // position on the way back would show.
    auto* controle = new QWidget(&parent);
    controle->setGeometry(5, 6, 200, 80);
    RepondeurD r([&](TKXCustomBoiteDeDialogue& d) {
        // During the loan the control is a child of the box's frame, and the box takes the
        // control's size, 200 x 80, below the 300 floor used for texts.
        EXPECT_EQ(controle->parentWidget(), d.Cadre());
        EXPECT_EQ(d.ClientWidth(), 200);
        EXPECT_EQ(d.ClientHeight(), 80);
        d.BoutonRangee(KXBYes)->Click();
    });
    // Even when the caller did not ask to wait.
    EXPECT_EQ(gestion.Afficher(true, QString(), false, false, controle, {BMS_Oui, BMS_Non}, GMS_Question, {}), 6);
    // The parent is restored, and the geometry with it: setting a parent in Qt moves a widget to
    // the corner of its new parent, so the place has to be put back separately.
    EXPECT_EQ(controle->parentWidget(), &parent);
    EXPECT_EQ(controle->geometry(), QRect(5, 6, 200, 80));
}

// A stray Return or Space in a question whose Yes loses something (here the one that stops a
// service) answers No: the keys are on No whichever way the box is shown (plain, timed, around a
// caller's control).
TEST_F(Dialogues, LaQuestionQuiArreteUnServiceDonneLesTouchesANon)
{
    using enum TypeBoutonMessage;
    Ref<TGestionMessageSimpleSkin> gestion = CreerRef<TGestionMessageSimpleSkin>(true);
    QWidget parent;
    // Two keys by three ways of showing the box make six questions. Both keys are tried because
    // buttons may treat Return and Space differently.
    for (const Qt::Key touche : {Qt::Key_Return, Qt::Key_Space})
        for (int forme = 0; forme < 3; ++forme) {
            // Set by the responder and only compared afterwards, never dereferenced, since the box
            // they belonged to has been closed by then. They start at null on each turn so that a
            // box that did not open is noticed.
            QWidget* focus = nullptr;
            QWidget* non = nullptr;
            RepondeurD r([&](TKXCustomBoiteDeDialogue& d) {
                focus = d.focusWidget();
                non = d.BoutonRangee(KXBNo);
                if (focus) {
                    // The key is both pressed and released, as on a keyboard, so the answer comes
                    // whether the button acts on the press or on the release.
                    QKeyEvent appui(QEvent::KeyPress, touche, Qt::NoModifier);
                    QApplication::sendEvent(focus, &appui);
                    QKeyEvent relache(QEvent::KeyRelease, touche, Qt::NoModifier);
                    QApplication::sendEvent(focus, &relache);
                }
            });
            const QString texte = QStringLiteral("Confirmez-vous l'arrêt ?");
            int reponse = 0;
            // Form 0 is the plain box, form 1 the timed one with its delay at 0, so that only the
            // key can answer, and form 2 surrounds a new control owned by the parent above.
            if (forme == 0)
                reponse = gestion->Afficher(true, texte, true, false, nullptr, {BMS_Oui, BMS_Non},
                                            GMS_QuestionPerte, {});
            else if (forme == 1)
                reponse = gestion->AfficherAvecDelai(texte, {}, true, {BMS_Oui, BMS_Non}, GMS_QuestionPerte, 0);
            else
                reponse = gestion->Afficher(true, texte, true, false, new QWidget(&parent), {BMS_Oui, BMS_Non},
                                            GMS_QuestionPerte, {});
            EXPECT_NE(non, nullptr) << forme;
            // The focus is checked as well as the answer, because 7 is also what Escape gives: the
            // answer alone would not prove that No had the keys.
            EXPECT_EQ(focus, non) << forme;
            EXPECT_EQ(reponse, 7) << forme << " " << touche;
        }
    // Offered OK and Cancel only, the keys go to Cancel.
    {
        QWidget* focus = nullptr;
        QWidget* annuler = nullptr;
        // The same rule without a No: the harmless choice is now Cancel, so Return gives 2 where
        // an ordinary default would have given 1.
        RepondeurD r([&](TKXCustomBoiteDeDialogue& d) {
            focus = d.focusWidget();
            annuler = d.BoutonRangee(KXBCancel);
            if (focus) {
                QKeyEvent appui(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(focus, &appui);
                QKeyEvent relache(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(focus, &relache);
            } else {
                // No button has the keys: closed all the same, the check below says so.
                EchapD(d);
            }
        });
        EXPECT_EQ(gestion->Afficher(true, QStringLiteral("Supprimer ?"), true, false, nullptr, {BMS_OK, BMS_Annuler},
                                    GMS_QuestionPerte, {}),
                  2);
        EXPECT_NE(annuler, nullptr);
        EXPECT_EQ(focus, annuler);
    }
    // Any other question keeps its Yes.
    QWidget* focus = nullptr;
    QWidget* oui = nullptr;
    RepondeurD r([&](TKXCustomBoiteDeDialogue& d) {
        focus = d.focusWidget();
        oui = d.BoutonRangee(KXBYes);
        EchapD(d);
    });
    // Escape closes the box and its answer is not read; only the focus matters, to show that the
    // cautious default belongs to GMS_QuestionPerte and not to ordinary questions.
    gestion->Afficher(true, QStringLiteral("?"), true, false, nullptr, {BMS_Oui, BMS_Non}, GMS_Question, {});
    EXPECT_EQ(focus, oui);
}

TEST_F(Dialogues, NoticesAvantLesEcransPuisAuDemarrage)
{
    using enum TypeBoutonMessage;
    // Puts the skinned handler in the program's message chain, so the calls below go through the
    // general AfficherMessageSimple. RetirerGestionMessageSimpleSkin at the end is its
    // counterpart.
    Ref<IPileGestionMessageSimple> pile = RecenserGestionMessageSimpleSkin();
    QStringList vus;
    RepondeurD r([&](TKXCustomBoiteDeDialogue& d) {
        // Each box adds its text as it opens, so the list gives the order of display and not the
        // order of the requests.
        vus << dynamic_cast<INCheckBoxable&>(d).NCheckBox().TexteMessage();
        Presser(d.Boutons().Contient(KXBYes) ? KXBYes : KXBFermer)(d);
    });
    // Before the screens: the notice waits, the question is asked at once.
    EXPECT_EQ(
        AfficherMessageSimple(true, QStringLiteral("notice"), QString(), true, false, nullptr, {BMS_OK}, GMS_Notice),
        0);
    // Asked second but shown first: a question cannot wait, because its caller needs the answer,
    // here 6, to continue.
    EXPECT_EQ(AfficherMessageSimple(true, QStringLiteral("question"), QString(), true, false, nullptr,
                                    {BMS_Oui, BMS_Non}, GMS_Question),
              6);
    // Gives a notice that was merely posted the chance to appear. The list still holds just the
    // question, so the notice is really held until AfficherMessagesEnAttente.
    QApplication::processEvents();
    EXPECT_EQ(vus, QStringList{QStringLiteral("question")});
    AfficherMessagesEnAttente();
    EXPECT_EQ(vus, (QStringList{QStringLiteral("question"), QStringLiteral("notice")}));
    // Taken out again because the registration belongs to the program: left in place, it would
    // answer the messages of later tests.
    RetirerGestionMessageSimpleSkin();
}

// Follows the frame that holds a message and its choices: its size for one line, the placing and
// naming of the choices, and the scroll bar once the text is too tall.
TEST_F(Dialogues, CadreAChoixEtBarre)
{
    TKXConfirmationNCheckBox boite(nullptr);
    TKXCustomNCheckBox& n = boite.NCheckBox();
    n.SetTexteMessage(QStringLiteral("Une ligne."));
    TFrameNCheckBox* cadre = n.Cadre();
    ASSERT_NE(cadre, nullptr);
    // The size for a single line. The box's client area takes the same 418 x 118, so the box is
    // fitted around the frame.
    EXPECT_EQ(cadre->size(), QSize(418, 118));
    EXPECT_EQ(cadre->LabelMessage()->pos(), QPoint(15, 0));
    EXPECT_EQ(boite.ClientWidth(), 418);
    EXPECT_EQ(boite.ClientHeight(), 118);

    // The number after the caption is the indent level and the text after it the name by which the
    // choice is found later. The second call also passes true to start checked.
    n.AjouterUneCheckBox(QStringLiteral("Premier"), 0, QStringLiteral("a"));
    n.AjouterUneCheckBox(QStringLiteral("Deuxième"), 1, QStringLiteral("b"), -1, true);
    n.AjouterUnRadioButton(QStringLiteral("Troisième"), 0, QStringLiteral("c"));
    QWidget* a = cadre->Choix(QStringLiteral("a"));
    QWidget* b = cadre->Choix(QStringLiteral("b"));
    // One indent level is worth 8 pixels, and a choice starts 4 pixels below the bottom of the one
    // before.
    EXPECT_EQ(b->x() - a->x(), 8);
    EXPECT_EQ(b->y() - a->y(), a->height() + 4);
    EXPECT_TRUE(n.GetCheckBoxChecked(QStringLiteral("b")));
    // An unknown name reads as unchecked and raises no error, so a misspelt name looks just like
    // an unchecked box.
    EXPECT_FALSE(n.GetCheckBoxChecked(QStringLiteral("absent")));
    n.SetCheckBoxVisible(QStringLiteral("a"), false);
    // Hidden choices are not counted, and positions start at 1 among the visible ones: with "a"
    // hidden, "b" is 1, "c" is 2, and 3 gives an empty name.
    EXPECT_EQ(n.NbCheckBox(), 2);
    EXPECT_EQ(n.GetNomIemeCheckBoxVisible(2), QStringLiteral("c"));
    EXPECT_EQ(n.GetNomIemeCheckBoxVisible(3), QString());
    n.SetCheckBoxGroupe(QStringLiteral("c"), 4);
    // The group is 4 because it was just set, while "b", which was given none, reads 0.
    EXPECT_EQ(n.GetCheckBoxGroupe(QStringLiteral("c")), 4);
    EXPECT_EQ(n.GetCheckBoxGroupe(QStringLiteral("b")), 0);

    // A text taller than the maximum: the bar shows, the frame stays 418 high, the box wraps it.
    QStringList lignes;
    for (int i = 0; i < 60; ++i)
        lignes << QStringLiteral("Ligne %1 d'un long message.").arg(i);
    n.SetTexteMessage(lignes.join(u'\n'));
    EXPECT_FALSE(cadre->ScrollBar()->isHidden());
    EXPECT_EQ(cadre->ScrollBar()->x(), 400);
    EXPECT_EQ(cadre->height(), 418);
    // 388 is the frame's 418 less twice the label's left offset of 15. The bar takes a further 19,
    // which leaves 369 for the text.
    EXPECT_EQ(cadre->LabelMessage()->width(), 388 - 19);
    EXPECT_EQ(boite.ClientHeight(), 418);

    // Operations on a box whose frame is another are ignored.
    TKXBoiteDeDialogueGenerale autre(nullptr, {KXBOK}, QString(), ClasseCadre<TKXFrame>(), QImage(), nullptr);
    // The helper is attached to a box whose frame is of another class. The calls do nothing, and
    // reading back gives the empty text and a count of 0.
    TKXCustomNCheckBox ignore(&autre);
    ignore.SetTexteMessage(QStringLiteral("rien"));
    ignore.AjouterUneCheckBox(QStringLiteral("rien"), 0);
    EXPECT_EQ(ignore.TexteMessage(), QString());
    EXPECT_EQ(ignore.NbCheckBox(), 0);
}

// ---- Help boxes ----------------------------------------------------------------------------

struct DossierAideD
{
    // Members are built in this order and destroyed in reverse: the folder exists before its path
    // is used, and it is deleted only after the destructor has put the old path back.
    QTemporaryDir Dossier;
    // Read by the initialiser, which runs before the constructor's body changes the folder; read
    // any later, it would save the temporary path.
    QString Ancien = RepertoireAide();
    DossierAideD() { DefinirRepertoireAide(Dossier.path()); }
    ~DossierAideD() { DefinirRepertoireAide(Ancien); }
    void Ecrire(const QString& ANom, const QByteArray& AContenu)
    {
        QFile f(Dossier.filePath(ANom));
        // A failed ASSERT leaves only this function, and the framework allows it here because the
        // function returns nothing. The file is closed when f goes out of scope.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AContenu);
    }
};

// Help pages are asked for by name without the extension. Covers the title taken from the page,
// the names that are refused, and which links open.
TEST_F(Dialogues, AideDepuisLesFichiers)
{
    DossierAideD aide;
    aide.Ecrire(QStringLiteral("Profils.html"),
                "<html><head><meta name=\"titre\" content=\"Profils &amp; droits\"></head>"
                "<body><p>Un profil regroupe des droits.</p><a href=\"https://exemple.org/aide\">web</a>"
                "<a href=\"mailto:support@exemple.org\">courriel</a></body></html>");
    // Ten bytes over the limit, so the file exists and is readable but must be turned down for its
    // size.
    aide.Ecrire(QStringLiteral("Enorme.html"), QByteArray(TailleMaxFichierAide + 10, 'x'));
    Ref<TMonsieurFiche> f = CreerRef<TMonsieurFiche>();
    TMonsieurFiche& fiche = *f;
    QString titre;
    // The title comes from the page's meta tag with its entities decoded: "&amp;" is read back as
    // "&".
    fiche.GetTitre(QStringLiteral("Profils"), titre);
    EXPECT_EQ(titre, QStringLiteral("Profils & droits"));
    // The same variable is reused on purpose: a missing page must clear the title, not leave that
    // of the page before.
    fiche.GetTitre(QStringLiteral("Absent"), titre);
    EXPECT_TRUE(titre.isEmpty());

    int montrees = 0;
    {
        RepondeurD r([&](TKXCustomBoiteDeDialogue& d) {
            ++montrees;
            EXPECT_EQ(d.Caption(), QStringLiteral("Profils & droits"));
            EXPECT_NE(dynamic_cast<TKXCustomMrFiche*>(&d), nullptr);
            d.BoutonRangee(KXBFermer)->Click();
        });
        EXPECT_EQ(fiche.AfficherAide(QStringLiteral("Profils")), 1);
        // An empty name, a missing page, a path that climbs out of the folder and a page over the
        // limit all return 0, and the count below shows that no box opened for them.
        for (const char* rien : {"", "Absent", "../Profils", "Enorme"}) {
            EXPECT_EQ(fiche.AfficherAide(QString::fromUtf8(rien)), 0) << rien;
        }
    }
    EXPECT_EQ(montrees, 1);

    // Links: http and https open, a mail address does nothing.
    TKXTraductionEditeur editeur(nullptr, nullptr, true);
    ASSERT_TRUE(editeur.ChargerDepuisFichier(QStringLiteral("Profils")));
    TKXSkinCadreEditeur* cadre = editeur.Cadre();
    ASSERT_NE(cadre, nullptr);
    EXPECT_TRUE(cadre->Editeur()->isReadOnly());
    QStringList ouverts;
    // Replaces what opens a link with a recorder, so no browser starts and the addresses let
    // through can be compared.
    cadre->OuvrirLien = [&](const QUrl& u) { ouverts << u.toString(); };
    // The signal is emitted by hand, as the text browser does for a click. Of the three addresses
    // only the web one gets through; the mail and local file ones are dropped.
    cadre->Editeur()->anchorClicked(QUrl(QStringLiteral("https://exemple.org/aide")));
    cadre->Editeur()->anchorClicked(QUrl(QStringLiteral("mailto:support@exemple.org")));
    cadre->Editeur()->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_EQ(ouverts, QStringList{QStringLiteral("https://exemple.org/aide")});
}

// In design mode the title is typed directly on the band. Checks where that field lies, that it
// and the caption follow each other, and what is left on returning to viewing mode.
TEST_F(Dialogues, AideEnConceptionTitreEditeSurLaBande)
{
    DossierAideD dossier;
    dossier.Ecrire(QStringLiteral("Planning.html"),
                   "<html><head><meta name=\"titre\" content=\"Planning\"><meta name=\"largeur\" content=\"360\">"
                   "<meta name=\"hauteur\" content=\"140\"></head><body><p>Le planning de la semaine.</p></body></html>");
    TKXMrFicheEditeur aide(nullptr, QStringLiteral("Aide : planning"), nullptr, TKXModeEditeur::KXMConception,
                           QStringLiteral("Planning"));
    // The file's page is the frame's, the box fitted around it.
    EXPECT_EQ(aide.CadreEditeur()->size(), QSize(360, 140));
    EXPECT_EQ(aide.FichierAide(), QStringLiteral("Planning"));
    EXPECT_EQ(aide.ModeEdition(), TKXModeEditeur::KXMConception);
    EXPECT_FALSE(aide.CadreEditeur()->Editeur()->isReadOnly());
    QLineEdit* titre = aide.EditionTitre();
    ASSERT_NE(titre, nullptr);
    // The caption given to the constructor wins over the title in the file, which is just
    // "Planning", while the page's width and height are taken from the file.
    EXPECT_EQ(titre->text(), QStringLiteral("Aide : planning"));
    EXPECT_FALSE(titre->hasFrame());

    const QImage image = Capturer(aide);
    // Laid over the band, right of its picture.
    const QRect bande(aide.BarreDeTitre()->mapTo(&aide, QPoint(0, 0)), aide.BarreDeTitre()->size());
    // The field starts 24 pixels in and is 32 narrower than the band, which leaves 8 free on the
    // right. It starts 2 lower and is 2 shorter, so both end at the same bottom edge.
    EXPECT_EQ(titre->geometry(), QRect(bande.left() + 24, bande.top() + 2, bande.width() - 32, bande.height() - 2));
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QStringLiteral("aide-conception"), {24, 80}));

    // What is typed there is the caption, and becomes the band's title back in viewing mode.
    titre->setText(QStringLiteral("Planning de la semaine"));
    EXPECT_EQ(aide.Caption(), QStringLiteral("Planning de la semaine"));
    // The other direction: a caption set by code shows in the field. The last one set is also the
    // one the band displays after the mode changes.
    aide.SetCaption(QStringLiteral("Planning annuel"));
    EXPECT_EQ(titre->text(), QStringLiteral("Planning annuel"));
    aide.SetModeEdition(TKXModeEditeur::KXMVisualisation);
    // The field exists only in design mode, so the pointer taken earlier must not be used from
    // here on.
    EXPECT_EQ(aide.EditionTitre(), nullptr);
    EXPECT_EQ(aide.BarreDeTitre()->Caption(), QStringLiteral("Planning annuel"));
    EXPECT_TRUE(aide.CadreEditeur()->Editeur()->isReadOnly());

    // A name that gives no file leaves the text and forgets the name.
    const QString texte = aide.CadreEditeur()->Editeur()->toPlainText();
    // The text is kept, but the name is emptied: the frame no longer claims to show a file it
    // could not read.
    aide.CadreEditeur()->SetFichierAide(QStringLiteral("Absent"));
    EXPECT_TRUE(aide.CadreEditeur()->FichierAide().isEmpty());
    EXPECT_EQ(aide.CadreEditeur()->Editeur()->toPlainText(), texte);
}

// Follows the sizes when the box lives inside the component: page, frame, box and component have
// to agree whichever of them is changed.
TEST_F(Dialogues, ComposantQuiEnglobeSaBoiteSaPageEtSesTailles)
{
    QWidget fenetre;
    fenetre.resize(800, 500);
    fenetre.show();
    auto* editeur = new TKXTraductionEditeur(&fenetre, nullptr, false);
    editeur->show();
    // A kind is allowed, with its buttons, before it is selected, because asking for one that is
    // not allowed gives another.
    editeur->SetPossible(TKXTypeEditeur::KXBoite, {true, {KXBOK, KXBCancel}});
    editeur->SetTitre(QStringLiteral("Boîte"));
    editeur->SetTypeCourant(TKXTypeEditeur::KXBoite);
    TKXCustomBoiteDeDialogue* boite = editeur->Dialogue();
    ASSERT_NE(boite, nullptr);
    // Inside the component: one of its children, filling it.
    EXPECT_EQ(boite->parentWidget(), editeur);
    EXPECT_FALSE(boite->isWindow());
    EXPECT_EQ(boite->geometry(), editeur->rect());

    // The size set is that of the page. The frame takes it, the box grows around the frame, and
    // the component takes the size of the box.
    editeur->SetHeader(QSize(400, 150));
    EXPECT_EQ(editeur->Cadre()->size(), QSize(400, 150));
    EXPECT_EQ(editeur->LargeurEditeur(), 400);
    EXPECT_EQ(editeur->HauteurEditeur(), 150);
    EXPECT_EQ(editeur->size(), boite->size());
    EXPECT_EQ(boite->geometry(), editeur->rect());

    struct Cas
    {
        bool Largeur;
        int Valeur;
        QSize Cadre;
    };
    // The cases build on each other: width 480 keeps the height of 150, height 220 keeps the width
    // of 480, and a width of 0 changes nothing.
    for (const Cas& c : {Cas{true, 480, {480, 150}}, Cas{false, 220, {480, 220}}, Cas{true, 0, {480, 220}}}) {
        if (c.Largeur)
            editeur->SetLargeurEditeur(c.Valeur);
        else
            editeur->SetHauteurEditeur(c.Valeur);
        EXPECT_EQ(editeur->Cadre()->size(), c.Cadre) << c.Valeur;
        EXPECT_EQ(QSize(editeur->LargeurEditeur(), editeur->HauteurEditeur()), c.Cadre) << c.Valeur;
        EXPECT_EQ(editeur->Header(), c.Cadre) << c.Valeur;
        EXPECT_EQ(editeur->size(), boite->size()) << c.Valeur;
    }
    // The component resized: the box follows.
    editeur->resize(600, 320);
    EXPECT_EQ(boite->geometry(), editeur->rect());

    // A plain frame is the component's own child, the page its size.
    editeur->SetPossible(TKXTypeEditeur::KXBoite, {false, {}});
    editeur->SetPossible(TKXTypeEditeur::KXAide, {false, {}});
    editeur->SetTypeCourant(TKXTypeEditeur::KXAucun);
    EXPECT_EQ(editeur->Dialogue(), nullptr);
    ASSERT_NE(editeur->Cadre(), nullptr);
    EXPECT_EQ(editeur->Cadre()->parentWidget(), editeur);
    editeur->SetHeader(QSize(300, 90));
    EXPECT_EQ(editeur->Cadre()->size(), QSize(300, 90));
    // Without a box there is nothing around the page, so the component is exactly the size of its
    // frame.
    EXPECT_EQ(editeur->size(), QSize(300, 90));
    EXPECT_EQ(editeur->LargeurEditeur(), 300);
}

// Writes a page from an edited help box, reads it into a new component and compares, then does the
// same through a text in memory for a confirmation.
TEST_F(Dialogues, UneBoiteSEnregistreEtSeRelitTelleQuelle)
{
    DossierAideD dossier;
    {
        TKXTraductionEditeur editeur(nullptr, nullptr, true);
        // Set before the kind is chosen, so that the help box has its title field, which the test
        // then types in.
        editeur.SetModeEdition(TKXModeEditeur::KXMConception);
        editeur.SetTitre(QStringLiteral("Ancien titre"));
        editeur.SetTypeCourant(TKXTypeEditeur::KXAide);
        auto* aide = dynamic_cast<TKXMrFicheEditeur*>(editeur.Dialogue());
        ASSERT_NE(aide, nullptr);
        ASSERT_NE(aide->EditionTitre(), nullptr);
        // Edited in the box: the title on the band, the text in the frame.
        aide->EditionTitre()->setText(QStringLiteral("Droits « avancés » & <profils>"));
        editeur.Cadre()->Editeur()->setPlainText(QStringLiteral("Un profil regroupe des droits."));
        editeur.SetHeader(QSize(420, 200));
        EXPECT_TRUE(editeur.EnregistrerDansFichier(QStringLiteral("Droits")));
        // An empty name or one with a folder in it is refused, so a page is saved only directly in
        // the help folder. The listing that follows shows just one file.
        for (const char* nom : {"", "../Droits", "sous/Droits"}) {
            EXPECT_FALSE(editeur.EnregistrerDansFichier(QString::fromUtf8(nom))) << nom;
        }
    }
    EXPECT_EQ(QDir(dossier.Dossier.path()).entryList(QDir::Files), QStringList{QStringLiteral("Droits.html")});

    TKXTraductionEditeur relu(nullptr, nullptr, true);
    ASSERT_TRUE(relu.ChargerDepuisFichier(QStringLiteral("Droits")));
    EXPECT_EQ(relu.TypeCourant(), TKXTypeEditeur::KXAide);
    // Quotes, an ampersand and angle brackets have a meaning in HTML or lie outside ASCII; the
    // title must come back unchanged, here and through GetTitre, which reads the same file.
    EXPECT_EQ(relu.Titre(), QStringLiteral("Droits « avancés » & <profils>"));
    EXPECT_EQ(relu.Dialogue()->Caption(), relu.Titre());
    EXPECT_EQ(relu.Header(), QSize(420, 200));
    EXPECT_EQ(relu.Cadre()->size(), QSize(420, 200));
    EXPECT_EQ(relu.Possible(TKXTypeEditeur::KXAide).Boutons, TKXBDBoutons{KXBFermer});
    EXPECT_EQ(relu.Cadre()->Editeur()->toPlainText(), QStringLiteral("Un profil regroupe des droits."));
    QString titre;
    CreerRef<TMonsieurFiche>()->GetTitre(QStringLiteral("Droits"), titre);
    EXPECT_EQ(titre, relu.Titre());

    // A confirmation keeps its kind and its buttons; read back, it is offered again.
    relu.SetPossible(TKXTypeEditeur::KXConfirmation, {true, {KXBYes, KXBNo}});
    relu.SetTypeCourant(TKXTypeEditeur::KXConfirmation);
    // The stored form as a text, without a file. It carries the kind and the buttons too, since
    // the new component that loads it was told neither.
    const QString stocke = relu.TexteStocke();
    TKXTraductionEditeur confirmation(nullptr, nullptr, true);
    confirmation.ChargerDepuisTexte(stocke);
    EXPECT_EQ(confirmation.TypeCourant(), TKXTypeEditeur::KXConfirmation);
    ASSERT_NE(confirmation.Dialogue(), nullptr);
    EXPECT_EQ(confirmation.Dialogue()->Boutons(), (TKXBDBoutons{KXBYes, KXBNo}));
    EXPECT_EQ(confirmation.Cadre()->Editeur()->toPlainText(), QStringLiteral("Un profil regroupe des droits."));
}

// Made and never loaded, the component already holds its help box, inside it or on its own; a
// component that allows "none" and not the kind asked for shows its bare frame.
TEST_F(Dialogues, EditeurAvecSaBoiteDesSaCreation)
{
    for (const bool horsParent : {false, true}) {
        SCOPED_TRACE(horsParent ? "on its own" : "inside the component");
        TKXTraductionEditeur editeur(nullptr, nullptr, horsParent);
        EXPECT_EQ(editeur.TypeCourant(), TKXTypeEditeur::KXAide);
        auto* aide = dynamic_cast<TKXMrFicheEditeur*>(editeur.Dialogue());
        ASSERT_NE(aide, nullptr);
        ASSERT_NE(editeur.Cadre(), nullptr);
        // The parent is the component exactly when the box was not asked to stand on its own, so
        // one line checks both turns of the loop.
        EXPECT_EQ(aide->parentWidget() == &editeur, !horsParent);
        editeur.SetTitre(QStringLiteral("Aide : profils"));
        EXPECT_EQ(aide->Caption(), QStringLiteral("Aide : profils"));
    }
    using enum TKXTypeEditeur;
    // The changes to what is allowed act at once, with no kind selected explicitly. Help, the
    // starting kind, is withdrawn, and the component falls back to none although an information is
    // allowed too.
    TKXTraductionEditeur editeur(nullptr, nullptr, false);
    editeur.SetPossible(KXAucun, {true, {}});
    editeur.SetPossible(KXInformation, {true, {KXBFermer}});
    editeur.SetPossible(KXAide, {false, {KXBFermer}});
    EXPECT_EQ(editeur.TypeCourant(), KXAucun);
    EXPECT_EQ(editeur.Dialogue(), nullptr);
    ASSERT_NE(editeur.Cadre(), nullptr);
    EXPECT_EQ(editeur.Cadre()->parentWidget(), &editeur);
}

// Stands in for the help assistant: it shows nothing and notes the identifiers it receives, so the
// test can tell whether the dialog turned to it.
class FicheEssaiD : public TObjetInterfacable, public IMonsieurFiche
{
    ORV_CLASSE(FicheEssaiD, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IMonsieurFiche)
public:
    QStringList Demandes;
    int32_t AfficherAide(const QString& AIdentifiant) override
    {
        Demandes << AIdentifiant;
        return 1;
    }
    void GetTitre(const QString&, QString& ATitre) override { ATitre.clear(); }
};

TEST_F(Dialogues, GenresDuComposantEtBoutonAideDuTitre)
{
    TKXTraductionEditeur editeur(nullptr, nullptr, true);
    // Goes through the five kinds by number and allows only the confirmation. The others get the
    // same buttons, so the row alone would not tell which kind was chosen.
    for (int t = 0; t < 5; ++t)
        editeur.SetPossible(TKXTypeEditeur(t), {t == int(TKXTypeEditeur::KXConfirmation), {KXBCancel, KXBOK}});
    editeur.SetTypeCourant(TKXTypeEditeur::KXAide);
    // Help was asked for but is not allowed and neither is none, so the component settles on the
    // one kind left.
    EXPECT_EQ(editeur.TypeCourant(), TKXTypeEditeur::KXConfirmation);
    ASSERT_NE(dynamic_cast<TKXConfirmation*>(editeur.Dialogue()), nullptr);
    EXPECT_EQ(editeur.Dialogue()->Boutons(), (TKXBDBoutons{KXBCancel, KXBOK}));
    EXPECT_EQ(editeur.Cadre()->TypeEditeur(), TKXTypeEditeur::KXConfirmation);

    // The band's help button goes to the registered assistant with the dialog's identifier.
    Ref<FicheEssaiD> essai = CreerRef<FicheEssaiD>();
    // The cast picks the interface part of an object with two bases; the registry is keyed by the
    // interface's identifier and must receive that pointer.
    TSingletonDictionnaireExtensions::AjouterExtension(IMonsieurFiche::IID, static_cast<IMonsieurFiche*>(essai.get()));
    TKXBoiteDeDialogueGenerale d(nullptr, {KXBFermer}, QString(), {}, QImage(), nullptr);
    int evenements = 0;
    d.OnBoutonAideTitreClick = [&] { ++evenements; };
    d.SetAide(true);
    d.BarreDeTitre()->OnAideClick();
    EXPECT_EQ(evenements, 1); // no identifier: the dialog's own event
    d.SetIdentifiantAide(QStringLiteral("Profils"));
    // Now that an identifier is set, the click goes to the assistant, and the dialog's own event
    // stays at 1: one click never triggers both.
    d.BarreDeTitre()->OnAideClick();
    EXPECT_EQ(essai->Demandes, QStringList{QStringLiteral("Profils")});
    EXPECT_EQ(evenements, 1);
    // Removed before the test ends, so the registry does not keep an assistant that belongs to
    // this test.
    TSingletonDictionnaireExtensions::SupprimerExtension(IMonsieurFiche::IID);
}

// ---- Look ----------------------------------------------------------------------------------

bool ProcheD(QColor A, QColor B, int ATolerance = 6)
{
    // Each channel is compared separately and the limit is included: with a tolerance of 6, 153
    // matches 159 but not 160. One channel too far off is enough to refuse.
    return std::abs(A.red() - B.red()) <= ATolerance && std::abs(A.green() - B.green()) <= ATolerance &&
           std::abs(A.blue() - B.blue()) <= ATolerance;
}

// Samples single pixels for the colours that matter, then compares the whole picture, so a wrong
// colour is named before the general comparison fails.
TEST_F(Dialogues, AspectDesBoites)
{
    // [Oui, Non]: pink band, white client panel, grey ground.
    TKXConfirmationNCheckBox confirmation(nullptr);
    confirmation.NCheckBox().SetTexteMessage(QStringLiteral("Supprimer le profil « Secrétariat » ?"));
    const QImage c = Capturer(confirmation);
    // A point near the top edge of the band, 60 pixels along, compared with a tolerance. The
    // client panel and the ground are flat colours and are compared exactly.
    const QPoint bande = confirmation.BarreDeTitre()->geometry().topLeft() + QPoint(60, 3);
    EXPECT_TRUE(ProcheD(Pixel(c, bande.x(), bande.y()), VersQColor(TColor(0x9999CC))));
    const QPoint client = confirmation.PanneauClient()->geometry().center() + QPoint(150, 40);
    EXPECT_EQ(Pixel(c, client.x(), client.y()), QColor(Qt::white));
    EXPECT_EQ(Pixel(c, 5, c.height() / 2), VersQColor(TColor(0xF5F5F5)));
    EXPECT_TRUE(
        ComparerReference(c, QStringLiteral("skin/widgets"), QStringLiteral("dialogue-confirmation"), {24, 80}));

    TKXInformationNCheckBox information(nullptr);
    information.NCheckBox().SetTitreMessage(QStringLiteral("Sauvegarde"));
    information.NCheckBox().SetTexteMessage(QStringLiteral("La base a été sauvegardée."));
    const QImage i = Capturer(information);
    const QPoint bi = information.BarreDeTitre()->geometry().topLeft() + QPoint(60, 3);
    EXPECT_TRUE(ProcheD(Pixel(i, bi.x(), bi.y()), VersQColor(TColor(0x99CC99))));
    EXPECT_TRUE(ComparerReference(i, QStringLiteral("skin/widgets"), QStringLiteral("dialogue-information"), {24, 80}));

    // The skinned dialog: "Violette" before a skin, the set's colours after.
    TKXSkinBoiteDeDialogueNCheckBox violette(nullptr, {KXBOK, KXBCancel}, QStringLiteral("Paramètres"));
    violette.NCheckBox().SetTexteMessage(QStringLiteral("Valider les paramètres ?"));
    const QImage v = Capturer(violette);
    EXPECT_EQ(Pixel(v, 5, v.height() / 2), VersQColor(JeuCouleursViolette().CouleurClaire));
    TKXbsSkinData olive;
    // The box receives the address of this skin data. Declared first, it is destroyed after the
    // box that uses it.
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TKXSkinBoiteDeDialogueNCheckBox skin(nullptr, {KXBOK, KXBCancel}, QStringLiteral("Paramètres"), &olive);
    skin.NCheckBox().SetTexteMessage(QStringLiteral("Valider les paramètres ?"));
    const QImage s = Capturer(skin);
    EXPECT_EQ(Pixel(s, 5, s.height() / 2), VersQColor(JeuCouleursOlive().CouleurLight));
    // One pixel in from the edge lies the border, in the set's dark colour, with a wide tolerance
    // of 40; at 5 pixels the sample is already on the ground and must match exactly.
    EXPECT_TRUE(ProcheD(Pixel(s, 1, s.height() / 2), VersQColor(JeuCouleursOlive().CouleurFoncee), 40));
    EXPECT_TRUE(ComparerReference(s, QStringLiteral("skin/widgets"), QStringLiteral("dialogue-skin"), {24, 80}));
}

TEST_F(Dialogues, AspectAideEtChoix)
{
    TKXMrFicheEditeur aide(nullptr, QStringLiteral("Aide : profils"), nullptr);
    aide.CadreEditeur()->SetTexteHtml(QStringLiteral("<p><b>Profils</b></p><p>Un profil regroupe des droits.</p>"));
    const QImage a = Capturer(aide);
    const QPoint ba = aide.BarreDeTitre()->geometry().topLeft() + QPoint(60, 3);
    EXPECT_TRUE(ProcheD(Pixel(a, ba.x(), ba.y()), VersQColor(TColor(0x77E4FC))));
    EXPECT_TRUE(ComparerReference(a, QStringLiteral("skin/widgets"), QStringLiteral("dialogue-aide"), {24, 80}));

    TKXMrFicheNCheckBox choix(nullptr, QStringLiteral("Choix"));
    TKXCustomNCheckBox& n = choix.NCheckBox();
    n.SetTitreMessage(QStringLiteral("Importer"));
    QStringList lignes;
    // Thirty lines are more than the frame can show at its maximum height, so the picture includes
    // the scroll bar, as the check after the capture confirms.
    for (int k = 0; k < 30; ++k)
        lignes << QStringLiteral("Ligne %1 du rapport d'import.").arg(k);
    n.SetTexteMessage(lignes.join(u'\n'));
    n.AjouterUneCheckBox(QStringLiteral("Remplacer les existants"), 0, QStringLiteral("r"), -1, true);
    n.AjouterUneCheckBox(QStringLiteral("Garder les mots de passe"), 1, QStringLiteral("g"));
    // Adds the choice at the bottom, apart from the two named ones above, so the picture covers
    // text, bar, indented choices and bottom choice in one box.
    n.SetTexteCheckBoxBas(QStringLiteral("Ne plus demander"));
    const QImage c = Capturer(choix);
    EXPECT_FALSE(n.Cadre()->ScrollBar()->isHidden());
    EXPECT_TRUE(ComparerReference(c, QStringLiteral("skin/widgets"), QStringLiteral("dialogue-choix"), {24, 80}));
}

} // namespace
