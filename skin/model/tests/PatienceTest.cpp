// The rules of the wait screens without a display: sizes, the throttled refresh on a clock of
// the test, counting down, the endless gauge's stepping and balance, and the windows a wait
// disables.

#include "foundation/I_Progression.h"
#include "skin/model/ReglesPatience.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// The width is the text width plus 20, with a minimum of 250 without the trace and 590 with it: a
// text of 50 gives 250, 400 gives 420, 700 gives 720. The button adds 45 to the height, as 96
// against 51 and 440 against 395 show.
TEST(PatienceRegles, TailleEcranAvecTrace)
{
    struct Cas
    {
        bool Bouton, Gauge, Trace;
        int Texte;
        QSize Attendu;
    };
    for (const Cas& c :
         {Cas{true, true, true, 100, {590, 440}}, Cas{false, false, false, 50, {250, 51}},
          Cas{true, false, false, 400, {400 + 2 * 5 + 10, 96}}, Cas{false, true, true, 700, {720, 395}}}) {
        EXPECT_EQ(TailleEcranPatience(c.Bouton, c.Gauge, c.Trace, c.Texte, 5), c.Attendu) << c.Texte;
    }
    EXPECT_EQ(AjouterTexteTrace(QStringLiteral("a\n"), QStringLiteral("b\n"), false), QStringLiteral("a\nb\n"));
    EXPECT_EQ(AjouterTexteTrace(QStringLiteral("a\n"), QStringLiteral("b\n"), true), QStringLiteral("b\na\n"));
}

TEST(PatienceRegles, TailleEtDispositionDuFormulaire)
{
    // The message and "Veuillez patienter." alone: at least 400 x 80.
    TypeMesuresPatience m;
    m.Message = {120, 15};
    m.Patientez = {110, 15};
    EXPECT_EQ(TaillePatience(m), QSize(400, 80));

    // Every part: the height stacks, the width is the widest line plus the square logo.
    m.InfoVisible = true;
    m.Info = {300, 15};
    m.BarreVisible = true;
    m.HauteurBarre = 16;
    m.BoutonVisible = true;
    m.Bouton = {90, 25};
    m.Message = {500, 15};
    // From the top: message 15, gap 4, info 15, gap 4, bar 16, gap 4, then 25 for the row the wait
    // text shares with the button. That makes 83, so the form is 587 x 83 and the text starts at
    // 83 + 4 = 87.
    const int h = 25 + 15 + 15 + 4 + 16 + 4 + 4;
    const QSize t = TaillePatience(m);
    EXPECT_EQ(t, QSize(500 + h + 4, std::max(h, 80)));

    const TypeDispositionPatience d = DisposerPatience(m, t);
    EXPECT_EQ(d.Logo, QRect(0, 0, t.height(), t.height()));
    const int x0 = t.height() + 4;
    EXPECT_EQ(d.Message.topLeft(), QPoint(x0, 0));
    EXPECT_EQ(d.Info.topLeft(), QPoint(x0, 19));
    EXPECT_EQ(d.Barre, QRect(x0, 38, t.width() - x0, 16));
    EXPECT_EQ(d.Jauge.y(), -100);
    EXPECT_EQ(d.Patientez.topLeft(), QPoint(x0, 58));
    EXPECT_EQ(d.Bouton.topLeft(), QPoint(x0 + 110 + 4, 58));
}

TEST(PatienceRegles, TexteEtPourcentage)
{
    EXPECT_EQ(TexteProgression(0, 30, 100), QStringLiteral("30"));
    EXPECT_EQ(TexteProgression(OP_Restant, 30, 100), QStringLiteral("70"));
    // Counting down, the value is itself what remains, so it is shown unchanged instead of as 100
    // - 30.
    EXPECT_EQ(TexteProgression(OP_Restant | OP_Decompte, 30, 100), QStringLiteral("30"));
    EXPECT_EQ(PourcentageProgression(0, 200, 50), 25);
    EXPECT_EQ(PourcentageProgression(100, 200, 150), 50);
    // 4000000000 * 100 does not fit in 32 bits, so the product needs a wider type.
    EXPECT_EQ(PourcentageProgression(0, 4000000000u, 4000000000u), 100);
    // Equal bounds: an empty bar, no division by zero.
    EXPECT_EQ(PourcentageProgression(7, 7, 7), 0);
    EXPECT_EQ(PourcentageProgression(9, 3, 5), 0);

    const TypeValeursBarre petit = ValeursBarre(0, 100, 40);
    EXPECT_EQ(petit.Max, 100);
    EXPECT_EQ(petit.Valeur, 40);
    // 4000000000 is beyond a signed 32-bit int, so value and maximum shrink together; only their
    // ratio, here one half, has to survive.
    const TypeValeursBarre grand = ValeursBarre(0, 4000000000u, 2000000000u);
    EXPECT_GT(grand.Max, 0);
    EXPECT_NEAR(double(grand.Valeur) / grand.Max, 0.5, 1e-6);
}

// A clock set by hand. The lambdas hold it by reference, so it must outlive the
// TValeursProgression that reads it.
struct Horloge
{
    uint32_t Ms = 1000;
};

TEST(PatienceRegles, MilleAvancesEnCentMillisecondesRafraichissentUneFois)
{
    Horloge h;
    TValeursProgression v(0, [&h] { return h.Ms; });
    int rafraichis = 0, messages = 0;
    v.Rafraichir = [&] { ++rafraichis; };
    v.TraiterMessages = [&] { ++messages; };
    v.SetValeurMax(10000);
    rafraichis = 0;
    for (int i = 0; i < 1000; ++i) {
        v.Avancer(1);
        // One tick for ten advances: the clock moves 100 ms over the whole loop, too little for a
        // second refresh.
        if (i % 10 == 9)
            ++h.Ms;
    }
    EXPECT_EQ(v.Valeur(), 1000u);
    EXPECT_EQ(rafraichis, 1);
    EXPECT_EQ(messages, 0);

    // With the interruption, every throttled refresh also lets the messages through.
    v.SetOptions(OP_Interruption);
    h.Ms += 251;
    v.Avancer(1);
    EXPECT_EQ(rafraichis, 2);
    EXPECT_EQ(messages, 1);
    h.Ms += 250;
    v.Avancer(1);
    EXPECT_EQ(rafraichis, 2) << "250 ms is not more than 250 ms";

    // A tick count that wrapped still counts the time passed.
    h.Ms = 0xFFFFFF00u;
    v.Avancer(1);
    // The jump itself may refresh, so the count is noted here. The next step lasts 0x10 -
    // 0xFFFFFF00, which wraps to 0x110 in unsigned 32-bit arithmetic: 272 ms, more than 250.
    const int apres = rafraichis;
    h.Ms = 0x00000010u;
    v.Avancer(1);
    EXPECT_EQ(rafraichis, apres + 1);
}

TEST(PatienceRegles, AuMaximumChaqueAvanceRafraichitAussitot)
{
    Horloge h;
    TValeursProgression v(0, [&h] { return h.Ms; });
    int rafraichis = 0;
    v.Rafraichir = [&] { ++rafraichis; };
    for (int i = 0; i < 99; ++i)
        v.Avancer(1);
    EXPECT_EQ(rafraichis, 1);
    // The first of these reaches the default maximum of 100. The other four are held there, yet
    // each still refreshes although the clock has not moved, so the throttle does not apply at the
    // maximum.
    for (int i = 0; i < 5; ++i)
        v.Avancer(1);
    EXPECT_EQ(v.Valeur(), 100u);
    EXPECT_EQ(rafraichis, 1 + 5);
    // Setting an unchanged value does nothing.
    v.SetValeur(100);
    EXPECT_EQ(rafraichis, 6);
}

TEST(PatienceRegles, DecompteEtBornes)
{
    TValeursProgression v(OP_Decompte, [] { return 0u; });
    v.SetValeurMax(10);
    EXPECT_EQ(v.Valeur(), 10u);
    std::vector<uint32_t> suite;
    for (int i = 0; i < 4; ++i) {
        // The third step would take 2 below 0; it stops there instead of wrapping to a huge
        // unsigned value.
        v.Avancer(4);
        suite.push_back(v.Valeur());
    }
    EXPECT_EQ(suite, (std::vector<uint32_t>{6, 2, 0, 0}));
    // Counting down, the minimum leaves the value alone; counting up, it sets it.
    v.SetValeurMin(1);
    EXPECT_EQ(v.Valeur(), 0u);
    // Even a step of zero brings the value back within the bounds, here from 0 up to 1.
    v.Avancer(0);
    EXPECT_EQ(v.Valeur(), 1u);

    TValeursProgression m(0, [] { return 0u; });
    m.SetValeurMin(20);
    EXPECT_EQ(m.Valeur(), 20u);
    m.Avancer(-50);
    EXPECT_EQ(m.Valeur(), 20u);
    m.Avancer(1000);
    EXPECT_EQ(m.Valeur(), 100u);
}

TEST(PatienceRegles, JaugeGlisseEtRevientParLaGauche)
{
    TAnimationJauge a;
    EXPECT_FALSE(a.EnMarche());
    a.Pas(100);
    EXPECT_EQ(a.Position(), 2) << "stopped, it does not move";

    ASSERT_TRUE(a.Demarrer(17));
    EXPECT_EQ(a.LargeurCarre(), 13);
    // The squares of 13 stand 15 apart, with a gap of 2. Three of them take 45, so the strip
    // starts at 2 - 45 = -43 and slides in from the left.
    EXPECT_EQ(a.PositionDepart(), 2 - 3 * 15);
    EXPECT_EQ(a.Position(), a.PositionDepart());
    EXPECT_EQ(a.RectCarre(1), QRect(13 + 2 + a.Position(), 0, 14, 14));
    int pas = 0;
    // Each step moves one pixel, so -43 to 97 takes 140 steps; in a width of 100 the next step
    // starts over.
    while (a.Position() < 97) {
        a.Pas(100);
        ++pas;
    }
    EXPECT_EQ(pas, 97 - a.PositionDepart());
    a.Pas(100);
    EXPECT_EQ(a.Position(), a.PositionDepart()) << "its left edge reached the right edge";

    // Start and stop only in turn; shown again it resumes from 2.
    EXPECT_FALSE(a.Demarrer(17));
    EXPECT_TRUE(a.Arreter());
    EXPECT_FALSE(a.Arreter());
    EXPECT_EQ(a.Position(), 2);
    EXPECT_TRUE(a.Demarrer(17));
    // The first start began at -43; a restart keeps the 2 that Arreter left.
    EXPECT_EQ(a.Position(), 2);
    a.Pas(100);
    EXPECT_EQ(a.Position(), 3);
}

TEST(PatienceRegles, AuMoinsUnMotif)
{
    TAnimationJauge a;
    for (int n : {0, -5}) {
        a.SetNbImage(n);
        EXPECT_EQ(a.NbImage(), 1);
    }
    a.SetLargeurMotif(10);
    EXPECT_EQ(a.PositionDepart(), 2 - 12);
    // Gaps lie only between patterns: 3 * 10 + 2 * 2 = 34. A count of 0 is taken as 1.
    EXPECT_EQ(TailleBande({10, 12}, 3), QSize(34, 12));
    EXPECT_EQ(TailleBande({10, 12}, 0), QSize(10, 12));
    EXPECT_TRUE(TailleBande({}, 3).isEmpty());
}

// A window reduced to two flags and a count of changes. The callbacks from Tache capture this, so
// the object must outlive their use.
struct FenetreEssai
{
    bool Existe = true;
    bool Active = true;
    int Changements = 0;
    TypeFenetreTache Tache()
    {
        return {[this] { return Existe; }, [this] { return Active; },
                [this](bool a) {
                    Active = a;
                    ++Changements;
                }};
    }
};

TEST(PatienceRegles, FenetresRenduesTellesQuElles)
{
    FenetreEssai a, dejaInactive, partie;
    dejaInactive.Active = false;
    TListeFenetresDesactivees l;
    l.Debloquer();
    EXPECT_EQ(a.Changements, 0);
    l.Bloquer({a.Tache(), dejaInactive.Tache(), partie.Tache()});
    // dejaInactive is not kept, so the release cannot enable a window that was already disabled
    // before the wait.
    EXPECT_EQ(l.Nombre(), 2);
    EXPECT_FALSE(a.Active);
    EXPECT_FALSE(partie.Active);
    // A second block before the release changes nothing.
    l.Bloquer({a.Tache()});
    EXPECT_EQ(a.Changements, 1);
    // This window goes away during the wait. The release must leave it alone, so its count stays
    // at the one disabling.
    partie.Existe = false;
    l.Debloquer();
    EXPECT_TRUE(a.Active);
    EXPECT_FALSE(dejaInactive.Active);
    EXPECT_EQ(dejaInactive.Changements, 0);
    EXPECT_EQ(partie.Changements, 1);
    l.Debloquer();
    EXPECT_EQ(a.Changements, 2);
}

} // namespace

namespace {

TEST(PatienceRegles, ImagesDuProgramme)
{
    const QImage motif = ImageProgrammePatience(QStringLiteral("ImageJaugeInfinie"));
    const QImage logo = ImageProgrammePatience(QStringLiteral("LogoTramontisFairePatienter"));
    EXPECT_EQ(motif.size(), QSize(12, 12));
    EXPECT_EQ(logo.size(), QSize(64, 64));
    // Fuchsia stands for transparency at the corners.
    EXPECT_EQ(motif.pixel(0, 0), qRgb(255, 0, 255));
    EXPECT_EQ(logo.pixel(0, 0), qRgb(255, 0, 255));
    EXPECT_TRUE(ImageProgrammePatience(QStringLiteral("Autre")).isNull());
}

} // namespace
