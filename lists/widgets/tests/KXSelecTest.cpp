// The selection window: what it answers for each way of closing it, its buttons per the list's
// options, the letter typed on a button that searches the list, the empty list that leaves the
// panel's caption in view, its look; and, on a real X server, where it opens next to its anchor.

#include "lists/widgets/KXSelec.h"
#include "lists/widgets/ListeUtilisateursExemple.h"
#include "lists/widgets/SelectionExemple.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/tests/EcranReelEssai.h"
#include "tests/support/ApplicationGuiEssai.h"
#include "tests/support/Rendu.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <functional>

using namespace orv;

namespace {

// True only when the tests run on the real Xvfb screen and Qt really loaded its xcb plugin. It
// splits the tests in two: the reference image test skips when it holds, the anchor test skips
// when it does not.
bool SurXvfbSelec()
{
    return SurEcranReelXvfb() && QGuiApplication::platformName() == QLatin1String("xcb");
}

// Shares four strings and a content built over them between the tests. Each test makes its own
// window and drives it through Executer, so nothing of a window survives from one run to the next.
class FenetreSelec : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!SurEcranReelXvfb())
            ApplicationRendu();
        // A fatal failure here keeps the test body from running, so missing fonts show up as one
        // clear failure instead of wrong sizes or pictures.
        ASSERT_TRUE(PolicesRenduPresentes());
    }

    // Runs the window over the strings; AAction acts from inside its loop.
    int32_t Executer(TKXSelec& AFenetre, TypeOptionsListeSelec AOptions, const TypeLignesSelec& ACoches,
                     const std::function<void(TKXSelec&)>& AAction, TypeLignesSelec& ASelection, int32_t ANombre = -1)
    {
        // The timer must be queued before the window runs, because the call below returns only
        // once the window is closed. It fires on the first pass of that loop, so AAction has to
        // close the window itself or the test hangs. With AFenetre as its context, the timer dies
        // with the window.
        QTimer::singleShot(0, &AFenetre, [&AFenetre, AAction] { AAction(AFenetre); });
        int32_t resultat = 0;
        // A negative ANombre stands for the number of strings, which leaves 0 free to mean a truly
        // empty list. The content is a member of the fixture, so the flag that hands its ownership
        // to the window must not be passed here.
        AFenetre.Executer(&Contenu, ANombre < 0 ? int32_t(Chaines.size()) : ANombre, ACoches, resultat,
                          cFenetreSelecModale, AOptions, ASelection);
        return resultat;
    }

    QStringList Chaines{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie"),
                        QStringLiteral("Delta")};
    TContenuSelecStrings Contenu{&Chaines};
};

TEST_F(FenetreSelec, AnswersPerWayOfClosing)
{
    const struct
    {
        const char* Nom;
        std::function<void(TKXSelec&)> Action;
        int32_t Resultat;
        // Rows expected back. A cancel gives none, even with row 1 checked at the opening, whereas
        // the abandon case gives row 1 back.
        TypeLignesSelec Selection;
    } cas[] = {
        // Cancelling drops the rows checked meanwhile as well as the given ones.
        {"Annuler",
         [](TKXSelec& F) {
             F.Liste().Modele().InverserCoche(2, 0);
             F.BoutonFermer()->Click();
         },
         cResultatAnnule,
         {}},
        {"Valider",
         [](TKXSelec& F) {
             // Row 3 joins the row 1 given at the opening, hence {1, 3} in the answer.
             F.Liste().Modele().InverserCoche(3, 0);
             F.BoutonValider()->Click();
         },
         cResultatOk,
         {1, 3}},
        {"Echap",
         [](TKXSelec& F) {
             // The key goes to the validate button rather than to the window, so the case also
             // shows that Escape cancels while a button would otherwise take the key.
             QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(F.BoutonValider(), &echap);
         },
         cResultatAnnule,
         {}},
        // Closed without a result by the program: a cancel.
        {"Fermer(0)", [](TKXSelec& F) { F.Fermer(0); }, cResultatAnnule, {}},
        {"Fermer(abandon)", [](TKXSelec& F) { F.Fermer(cResultatAbandon); }, cResultatAbandon, {1}},
    };
    for (const auto& c : cas) {
        TKXSelec fenetre(nullptr, KXSelec_RS_Choix(), &SkinOliveExemple(), QRect());
        // No case expects row 99: a selection left untouched fails the comparison, even where the
        // expected answer is empty.
        TypeLignesSelec selection{99};
        EXPECT_EQ(Executer(fenetre, olsColonneCoche, {1}, c.Action, selection), c.Resultat) << c.Nom;
        EXPECT_EQ(selection, c.Selection) << c.Nom;
        EXPECT_FALSE(fenetre.isVisible()) << c.Nom;
    }
}

TEST_F(FenetreSelec, ButtonsFollowTheListOptions)
{
    const struct
    {
        TypeOptionsListeSelec Options;
        TypeLignesSelec Coches;
        bool ValiderVisible, ValiderActif;
        QString Fermer;
    } cas[] = {
        {olsColonneCoche, {1}, true, true, KXSelec_RS_Annuler()},
        // Nothing checked yet: nothing to validate.
        {olsColonneCoche, {}, true, false, KXSelec_RS_Annuler()},
        {olsColonneCoche | olsConsultation, {1}, false, true, ChainesStd_RS_Fermer()},
    };
    for (const auto& c : cas) {
        TKXSelec fenetre(nullptr, KXSelec_RS_Choix(), &SkinOliveExemple(), QRect());
        TypeLignesSelec selection;
        // These are read while the window is open, since after Executer the window is hidden and
        // isVisible would be false for every button.
        bool visible = false, actif = false;
        QString fermer;
        Executer(
            fenetre, c.Options, c.Coches,
            [&](TKXSelec& F) {
                visible = F.BoutonValider()->isVisible();
                actif = F.BoutonValider()->isEnabled();
                fermer = F.BoutonFermer()->Caption();
                EXPECT_TRUE(F.BoutonCustom()->isHidden());
                F.BoutonFermer()->Click();
            },
            selection);
        EXPECT_EQ(visible, c.ValiderVisible) << c.Options;
        // The enabled state counts only for a button the user can see, so the value given for the
        // consultation case is not compared.
        if (c.ValiderVisible) {
            EXPECT_EQ(actif, c.ValiderActif) << c.Options;
        }
        EXPECT_EQ(fermer, c.Fermer) << c.Options;
    }
    // Checking a row enables "Valider" at once.
    TKXSelec fenetre(nullptr, KXSelec_RS_Choix(), &SkinOliveExemple(), QRect());
    TypeLignesSelec selection;
    // Both start at the opposite of what is expected, so the checks fail if the action never runs.
    bool avant = true, apres = false;
    Executer(
        fenetre, olsColonneCoche, {},
        [&](TKXSelec& F) {
            avant = F.BoutonValider()->isEnabled();
            // The state is read again with no pass through the event loop in between: the button
            // has to follow the check synchronously.
            F.Liste().Modele().InverserCoche(0, 0);
            apres = F.BoutonValider()->isEnabled();
            F.BoutonValider()->Click();
        },
        selection);
    EXPECT_FALSE(avant);
    EXPECT_TRUE(apres);
    EXPECT_EQ(selection, TypeLignesSelec{0});
}

TEST_F(FenetreSelec, ALetterTypedOnAButtonSearchesTheList)
{
    TKXSelec fenetre(nullptr, KXSelec_RS_Choix(), &SkinOliveExemple(), QRect());
    TypeLignesSelec selection;
    int32_t ligne = -1;
    Executer(
        fenetre, 0, {},
        [&](TKXSelec& F) {
            F.BoutonFermer()->setFocus();
            // The event carries the text "c" as well as the key code, as a real keystroke does. Of
            // the four strings only "Charlie", at index 2, starts with that letter.
            QKeyEvent c(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
            QCoreApplication::sendEvent(F.BoutonFermer(), &c);
            ligne = F.Liste().Liste().Row();
            F.BoutonFermer()->Click();
        },
        selection);
    EXPECT_EQ(ligne, 2) << "Charlie";
}

TEST_F(FenetreSelec, AnEmptyListLeavesThePanelCaptionInView)
{
    TKXSelec fenetre(nullptr, KXSelec_RS_Choix(), &SkinOliveExemple(), QRect());
    fenetre.SetTitrePanneau(QStringLiteral("Aucune promotion"));
    TypeLignesSelec selection;
    // Preset to the opposite of the expected values, so an action that did not run cannot pass.
    bool listeVisible = true, titreVisible = false;
    Executer(
        fenetre, olsColonneCoche, {},
        [&](TKXSelec& F) {
            listeVisible = F.Liste().isVisible();
            const auto titres = F.PanelPrincipal()->findChildren<QLabel*>();
            titreVisible = !titres.isEmpty() && titres.front()->isVisible();
            F.Fermer(cResultatAnnule);
        },
        selection, 0);
    EXPECT_FALSE(listeVisible);
    EXPECT_TRUE(titreVisible);
}

TEST_F(FenetreSelec, ALongListIsCutToTheWorkAreaAndTheWheelAnywhereScrollsIt)
{
    // Fills the list from 4 to 60 strings, "Promotion 4" to "Promotion 59", before the window
    // runs.
    for (int i = Chaines.size(); i < 60; ++i)
        Chaines << QStringLiteral("Promotion %1").arg(i);
    TKXSelec fenetre(nullptr, KXSelec_RS_Choix(), &SkinOliveExemple(), QRect(10, 10, 40, 20));
    // Asks for all 60 rows to be shown at once, so that the work area, not the list, has to limit
    // the height.
    fenetre.Liste().Modele().SetNombreLignesAffichees(60);
    TypeLignesSelec selection;
    QRect place, zone;
    int32_t hautAvant = -1, hautApres = -1;
    Executer(
        fenetre, olsColonneCoche, {},
        [&](TKXSelec& F) {
            place = F.geometry();
            zone = F.ZoneTravail();
            const TZubStringList& g = F.Liste().Liste();
            hautAvant = g.TopRow();
            // Over a button: the system's wheel event climbs from the button to the window (one sent
            // by hand does not climb, so it goes to the window).
            const QPointF sur = F.BoutonFermer()->mapTo(&F, QPointF(5, 5));
            // An angle of -120 is one wheel notch down, which must raise the top row.
            QWheelEvent molette(sur, F.mapToGlobal(sur), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                                Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&F, &molette);
            hautApres = g.TopRow();
            F.Fermer(cResultatAnnule);
        },
        selection);
    // Checked first because no window fits in an empty zone, and the next failure would then
    // mislead.
    ASSERT_FALSE(zone.isEmpty());
    EXPECT_TRUE(zone.contains(place)) << "window " << place.y() << "+" << place.height() << " in " << zone.height();
    EXPECT_GE(place.height(), 20);
    EXPECT_GT(hautApres, hautAvant) << "the wheel on a button scrolls the list";
}

// A strings content that says when it goes.
struct TContenuSelecStringsSuivi : TContenuSelecStrings
{
    // ALibere is kept by reference and written by the destructor, so the flag must outlive the
    // content.
    TContenuSelecStringsSuivi(const QStringList* AChaines, bool& ALibere)
        : TContenuSelecStrings(AChaines), Libere(ALibere)
    {}
    ~TContenuSelecStringsSuivi() override { Libere = true; }
    bool& Libere;
};

TEST_F(FenetreSelec, TheContentGoesWithTheWindowOnlyWhenAsked)
{
    for (const bool liberer : {false, true}) {
        bool libere = false;
        auto* contenu = new TContenuSelecStringsSuivi(&Chaines, libere);
        {
            // The inner block destroys the window before the flag is read again, which separates
            // closing it from destroying it.
            TKXSelec fenetre(nullptr, KXSelec_RS_Choix(), &SkinOliveExemple(), QRect());
            QTimer::singleShot(0, &fenetre, [&fenetre] { fenetre.Fermer(cResultatAnnule); });
            TypeLignesSelec selection;
            // Called directly because the fixture's helper always passes its own content and
            // flags.
            fenetre.Executer(contenu, int32_t(Chaines.size()), {}, uint8_t(liberer ? cFenetreSelecLibereContenu : 0),
                             olsColonneCoche, selection);
            // Closing alone frees nothing, whichever flag was given.
            EXPECT_FALSE(libere);
        }
        EXPECT_EQ(libere, liberer);
        // Without the flag the test still owns the content; with it, deleting here would free it
        // twice.
        if (!liberer)
            delete contenu;
    }
}

TEST_F(FenetreSelec, TheWindowIsSizedAroundItsListAndLooksAsItShould)
{
    if (SurXvfbSelec()) {
        GTEST_SKIP() << "rendered offscreen only";
    }
    const QImage image = RendreFenetreSelecExemple();
    ASSERT_FALSE(image.isNull());
    // Six rows and the buttons under them: taller than wide is not asked, only room for both.
    EXPECT_GE(image.width(), 2 * 75 + 6);
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("lists/widgets"), QStringLiteral("selection-fenetre")));
}

// ---- On a real X server ----

TEST_F(FenetreSelec, EcranReelOpensNextToItsAnchorInsideTheWorkArea)
{
    if (!SurXvfbSelec()) {
        GTEST_SKIP() << "checked under Xvfb only (ctest -L ecran)";
    }
    const QRect zone = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        const char* Nom;
        // The last two anchors lie so near the work area's edges that a window placed below them
        // would stick out, which forces another place that still must not cover the anchor.
        QRect Ancre;
    } cas[] = {
        {"au milieu", QRect(100, 100, 60, 20)},
        {"coin bas droit", QRect(zone.right() - 40, zone.bottom() - 20, 40, 20)},
        {"bord bas", QRect(100, zone.bottom() - 30, 60, 20)},
    };
    for (const auto& c : cas) {
        TKXSelec fenetre(nullptr, KXSelec_RS_Choix(), &SkinOliveExemple(), c.Ancre);
        TypeLignesSelec selection;
        QRect place;
        QImage ecran;
        Executer(
            fenetre, olsColonneCoche, {1},
            [&](TKXSelec& F) {
                // The position is read only once the window is exposed, since the X server maps
                // and places it asynchronously.
                AttendreEvenements([&] { return F.isVisible() && F.windowHandle() && F.windowHandle()->isExposed(); });
                place = F.frameGeometry();
                // What the server shows there: the window, not the root's black.
                for (int essai = 0; essai < 50; ++essai) {
                    // Exposed does not yet mean painted. Up to 50 tries of at most 20 ms of events
                    // and 20 ms of sleep wait about two seconds; if the centre stays black, the
                    // check after the run fails.
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                    QThread::msleep(20);
                    ecran = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
                    if (QColor(ecran.pixel(place.center())) != QColor(Qt::black))
                        break;
                }
                F.Fermer(cResultatAnnule);
            },
            selection);
        EXPECT_TRUE(zone.contains(place)) << c.Nom;
        EXPECT_FALSE(place.intersects(c.Ancre)) << c.Nom;
        ASSERT_FALSE(ecran.isNull());
        EXPECT_NE(QColor(ecran.pixel(place.center())), QColor(Qt::black)) << c.Nom;
        // Only this anchor has room on every side, so only here is the exact place known: for
        // (100, 100, 60, 20) the window opens at x = 100 + 60 + 5 = 165 and y = 100 + 20 + 5 =
        // 125. The std::string makes this a comparison of text, not of pointers.
        if (std::string(c.Nom) == "au milieu") {
            EXPECT_EQ(place.topLeft(), QPoint(c.Ancre.x() + c.Ancre.width() + 5, c.Ancre.y() + c.Ancre.height() + 5));
            // Left of the window, the root shows.
            EXPECT_EQ(QColor(ecran.pixel(place.left() - 3, place.center().y())), QColor(Qt::black));
        }
    }
}

} // namespace
