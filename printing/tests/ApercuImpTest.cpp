/*
 * Exercises the preview's model and the page range dialog's model through their public methods,
 * without opening a window. Most tests run a table of cases or compare computed rectangles and
 * sizes with figures worked out by hand. Several keep one model from check to check, so a line may
 * rely on the zoom, page or range that the lines before it left behind.
 */
#include "printing/ApercuImp.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(ModeleApercu, ZoomButtonsAndTheEditStayWithinTheirBounds)
{
    struct TCas
    {
        int Depart;
        const char* Action;
        int Attendu;
    };
    // A step is 20 and the result is held between 20 and 240: 30 less a step would be 10 and
    // becomes 20, 230 plus a step would be 250 and becomes 240. Typed text loses its blanks, even
    // between digits, and a number out of bounds is accepted and brought to the nearest bound.
    const std::vector<TCas> cas{
        {30, "-", 20},           {40, "-", 20},   {60, "-", 40},      {230, "+", 240},
        {220, "+", 240},         {100, "+", 120}, {100, "300%", 240}, {100, "10", 20},
        {100, " 1 5 0 % ", 150}, {100, "0", 20},  {100, "-50%", 20},
    };
    for (const TCas& c : cas) {
        TModeleApercu m(TypeCibleRapport::impCibleImprimante);
        m.SetZoom(c.Depart);
        const QString action = QString::fromUtf8(c.Action);
        if (action == QLatin1String("-"))
            m.ZoomMoins();
        else if (action == QLatin1String("+"))
            m.ZoomPlus();
        else {
            ASSERT_TRUE(m.SaisirZoom(action)) << c.Action;
        }
        EXPECT_EQ(m.Zoom(), c.Attendu) << c.Depart << " " << c.Action;
    }
    TModeleApercu m(TypeCibleRapport::impCibleImprimante);
    // Text that is not a whole number is refused and leaves the zoom where a new model starts, at
    // 100.
    EXPECT_FALSE(m.SaisirZoom(QStringLiteral("abc")));
    EXPECT_FALSE(m.SaisirZoom(QStringLiteral("12.5%")));
    EXPECT_EQ(m.Zoom(), 100);
    m.SetZoom(220);
    // The button asks for room for a whole step, while the action itself stops at the bound: 220 +
    // 20 makes 240 and is active, 221 would pass it and is not. The other end mirrors this, with
    // 40 active and 39 not.
    EXPECT_TRUE(m.ZoomPlusActif());
    m.SetZoom(221);
    EXPECT_FALSE(m.ZoomPlusActif());
    m.SetZoom(40);
    EXPECT_TRUE(m.ZoomMoinsActif());
    m.SetZoom(39);
    EXPECT_FALSE(m.ZoomMoinsActif());
    EXPECT_EQ(m.TexteZoom(), QStringLiteral("39%"));
    EXPECT_EQ(m.TextePanneauZoom(), QStringLiteral(" 39%"));
}

TEST(ModeleApercu, FittedZoomsTakeTheSmallerRatioLessOneAndAreBounded)
{
    // 96 dpi: 1 mm = 3.7795 px. An A4 portrait page (210 x 297 mm) in a 801 x 1124 px box with
    // 0 margins: 800 px = 211.67 mm, 1123 px = 297.13 mm → 100 % fits, minus one.
    const QSizeF a4(210, 297);
    EXPECT_EQ(TModeleApercu::ZoomAjuste({801, 1124}, {0, 0}, a4, 96), 99);
    // Margins are taken twice from each direction.
    EXPECT_EQ(TModeleApercu::ZoomAjuste({801 + 40, 1124 + 20}, {20, 10}, a4, 96), 99);
    // The width alone.
    EXPECT_EQ(TModeleApercu::ZoomLargeur({801, 300}, {0, 0}, a4, 96), 99);
    // The height now decides: 299 px over about 1122 px gives 26 %, less one is 25. The width
    // alone gave 99 for the same box.
    EXPECT_EQ(TModeleApercu::ZoomAjuste({801, 300}, {0, 0}, a4, 96), 25);
    // Bounds: a tiny box and a huge one.
    EXPECT_EQ(TModeleApercu::ZoomAjuste({50, 50}, {0, 0}, a4, 96), 20);
    EXPECT_EQ(TModeleApercu::ZoomAjuste({8000, 8000}, {0, 0}, a4, 96), 240);
    // Margins wider than the box leave a negative space, which must still end at the lower bound.
    EXPECT_EQ(TModeleApercu::ZoomAjuste({0, 0}, {30, 30}, a4, 96), 20);
}

TEST(ModeleApercu, NavigationAndThePageEdit)
{
    TModeleApercu m(TypeCibleRapport::impCibleImprimante);
    // With no page at all the current page stays 1, and asking for the next one does not move it.
    m.SetNombrePages(0);
    EXPECT_EQ(m.NombrePages(), 0);
    m.AllerPageSuivante();
    EXPECT_EQ(m.PageCourante(), 1);
    m.SetNombrePages(5);
    // Giving the page count also sets the last page to print.
    EXPECT_EQ(m.DernierePageImp, 5);
    EXPECT_FALSE(m.PrecedenteActive());
    EXPECT_TRUE(m.SuivanteActive());
    m.AllerDernierePage();
    EXPECT_EQ(m.PageCourante(), 5);
    EXPECT_FALSE(m.SuivanteActive());
    // The wheel over the thumbnails on the last page does nothing; over the page it zooms.
    m.Molette(true, false);
    EXPECT_EQ(m.PageCourante(), 5);
    m.Molette(true, true);
    EXPECT_EQ(m.PageCourante(), 4);
    // The flag that goes back a page over the thumbnails lowers the zoom over the page: 100 to 80,
    // then up to 100 again.
    m.Molette(false, true);
    EXPECT_EQ(m.Zoom(), 80);
    m.Molette(false, false);
    EXPECT_EQ(m.Zoom(), 100);

    struct TCas
    {
        const char* Texte;
        bool Valide;
        int Page;
    };
    for (const TCas& c :
         {TCas{"Page 0", true, 1}, TCas{"Page 3", true, 3}, TCas{"9", true, 5}, TCas{" page 2 ", true, 2},
          TCas{"-4", true, 1}, TCas{"abc", false, 2}, TCas{"Page", false, 2}}) {
        // Each case starts from page 2, so a refused text shows by leaving that page in place.
        // Numbers out of range are accepted and bounded: 9 goes to page 5, -4 to page 1.
        m.AllerPage(2);
        EXPECT_EQ(m.SaisirPage(QString::fromUtf8(c.Texte)), c.Valide) << c.Texte;
        EXPECT_EQ(m.PageCourante(), c.Page) << c.Texte;
    }
    EXPECT_EQ(m.TextePage(), QStringLiteral("Page 2"));
    EXPECT_EQ(m.TextePanneauPage(), QStringLiteral(" Page 2 sur 5"));
    EXPECT_EQ(TModeleApercu::MessageSaisieInvalide(QStringLiteral("abc")),
              QStringLiteral("abc : Nombre entier attendu !"));
    EXPECT_EQ(TModeleApercu::TitreSaisieInvalide(), QStringLiteral("Saisie invalide"));
}

TEST(ModeleApercu, CaptionsAndButtonsFollowTheTarget)
{
    struct TCas
    {
        TypeCibleRapport Cible;
        const char* Titre;
        const char* Bouton;
        bool Outil;
    };
    for (const TCas& c : {TCas{TypeCibleRapport::impCibleImprimante, "Aperçu avant impression", "Imprimer", true},
                          TCas{TypeCibleRapport::impCibleMail, "Aperçu avant impression", "Imprimer/Mailer", false},
                          TCas{TypeCibleRapport::impCiblePDF, "Aperçu avant génération", "Générer", false},
                          TCas{TypeCibleRapport::impCiblePublication, "Aperçu avant génération", "Générer", false}}) {
        const TModeleApercu m(c.Cible);
        EXPECT_EQ(m.Titre(), QString::fromUtf8(c.Titre));
        EXPECT_EQ(m.TexteBoutonImprimer(), QString::fromUtf8(c.Bouton));
        // The tool button needs both the printer target and a false argument; a true one hides it
        // for every target tried here.
        EXPECT_EQ(m.BoutonOutilVisible(false), c.Outil);
        EXPECT_FALSE(m.BoutonOutilVisible(true));
    }
    // The window takes 85 % of the screen in landscape, at most 1098 x 739, and 95 % in portrait,
    // at most 839 x 889. So 1000 x 800 gives 850 x 680, while 2000 x 2000 meets the limits.
    EXPECT_EQ(TModeleApercu::TailleFenetre(TPrinterOrientation::poLandscape, {1000, 800}), QSize(850, 680));
    EXPECT_EQ(TModeleApercu::TailleFenetre(TPrinterOrientation::poLandscape, {2000, 2000}), QSize(1098, 739));
    EXPECT_EQ(TModeleApercu::TailleFenetre(TPrinterOrientation::poPortrait, {800, 800}), QSize(760, 760));
    EXPECT_EQ(TModeleApercu::TailleFenetre(TPrinterOrientation::poPortrait, {2000, 2000}), QSize(839, 889));
}

TEST(ModeleApercu, ThePageAndItsImageAreSizedByTheZoomAndMargins)
{
    TModeleApercu m(TypeCibleRapport::impCiblePDF);
    m.SetZoom(100);
    // 254 mm at 100 dpi is 1000 px.
    const QRect page = m.RectPage({254, 127}, {5, 7}, 100);
    // The origin is a fixed 10 px plus the margin: 15 and 17. The image keeps the same space on
    // the far side, so its width is 15 + 1000 + 15.
    EXPECT_EQ(page, QRect(15, 17, 1000, 500));
    EXPECT_EQ(TModeleApercu::TailleImage(page, {5, 7}), QSize(1030, 534));
    m.SetZoom(50);
    // Halving the zoom halves the page but not the 10 px border.
    EXPECT_EQ(m.RectPage({254, 127}, {0, 0}, 100), QRect(10, 10, 500, 250));
}

TEST(ModeleApercu, LackOfResourcesLowersTheZoomDownToTheFloorThenFails)
{
    TModeleApercu m(TypeCibleRapport::impCibleImprimante);
    m.SetZoom(100);
    std::vector<int> essais;
    // The callback answers whether the drawing succeeded. A failure lowers the zoom by a step of
    // 20, and the zoom that worked is kept.
    m.DessinerAvecRepli([&](int AZoom) {
        essais.push_back(AZoom);
        return AZoom <= 60;
    });
    EXPECT_EQ(essais, (std::vector<int>{100, 80, 60}));
    EXPECT_EQ(m.Zoom(), 60);
    essais.clear();
    // Starts from the 60 kept above. The floor of 20 is tried too before the exception is raised.
    EXPECT_THROW(m.DessinerAvecRepli([&](int AZoom) {
        essais.push_back(AZoom);
        return false;
    }),
                 EExceptionImpression);
    EXPECT_EQ(essais, (std::vector<int>{60, 40, 20}));
}

TEST(ModeleApercu, AThumbnailIsScaledIntoItsCellCentredAndShrunkByTheMargins)
{
    // A 100 x 100 cell, 12 px of text: 90 x 83 available; an A4-shaped page 200 x 400 scales by
    // 83/400, centred horizontally.
    const QRect r = TModeleApercu::RectMiniature({0, 0, 100, 100}, 12, {200, 400}, {});
    // The page hangs right under the 12 px of text and fills the available height; 200 x 83/400
    // gives the width of 41.5, hence the tolerance of one pixel.
    EXPECT_EQ(r.top(), 12);
    EXPECT_EQ(r.height(), 83);
    EXPECT_NEAR(r.width(), 41.5, 1);
    EXPECT_NEAR(r.center().x(), 50, 1);
    const QRect avecMarges = TModeleApercu::RectMiniature({0, 0, 100, 100}, 12, {200, 400}, {20, 40, 20, 40});
    // The margins are in the page's units and shrink with it: 40 at the top and bottom take 16.6
    // px off the 83.
    EXPECT_NEAR(avecMarges.height(), 83 - 2 * 40 * 83.0 / 400, 1);
    // A cell too small for its text gives an empty rectangle.
    EXPECT_TRUE(TModeleApercu::RectMiniature({0, 0, 8, 8}, 12, {200, 400}, {}).isEmpty());
}

TEST(ConfigurationPagesImp, TheRangeChoicesAndTheEditsRules)
{
    TConfigurationPagesImp d;
    d.Ouvrir(1, 1, 1);
    EXPECT_FALSE(d.ChoixActifs());
    // Without pages the range is 0 to 0, not 1 to 0.
    d.Ouvrir(0, 0, 0);
    EXPECT_EQ(d.PremierePage(), 0);
    EXPECT_EQ(d.DernierePage(), 0);

    d.Ouvrir(10, 4, 2);
    EXPECT_TRUE(d.ChoixActifs());
    EXPECT_EQ(d.PremierePage(), 1);
    EXPECT_EQ(d.DernierePage(), 10);
    EXPECT_EQ(d.NombreCopies(), 2);
    EXPECT_EQ(d.TexteRadioPageCourante(), QStringLiteral("Page courante (n°4)"));
    d.ChoisirPageCourante();
    EXPECT_EQ(d.PremierePage(), 4);
    EXPECT_EQ(d.DernierePage(), 4);
    // Choosing all the pages first widens the range again from 4-4 to 1-10; the edits below start
    // from there.
    d.ChoisirToutes();
    d.ChoisirPages();
    // The first page: 1 up to the current last page.
    EXPECT_EQ(d.QuitterPremierePage(QStringLiteral("3")), QStringLiteral("3"));
    EXPECT_EQ(d.QuitterPremierePage(QStringLiteral("0")), QStringLiteral("3"));
    EXPECT_EQ(d.QuitterPremierePage(QStringLiteral("11")), QStringLiteral("3"));
    EXPECT_EQ(d.QuitterPremierePage(QStringLiteral("x")), QStringLiteral("3"));
    // The last page: the first up to the range held now; once narrowed, a larger one is refused.
    EXPECT_EQ(d.QuitterDernierePage(QStringLiteral("7")), QStringLiteral("7"));
    EXPECT_EQ(d.QuitterDernierePage(QStringLiteral("9")), QStringLiteral("7"));
    // Refused because 2 lies before the first page, which has been 3 since the edits above.
    EXPECT_EQ(d.QuitterDernierePage(QStringLiteral("2")), QStringLiteral("7"));
    // "All" widens it again.
    d.ChoisirToutes();
    EXPECT_EQ(d.DernierePage(), 10);
    EXPECT_EQ(d.QuitterDernierePage(QStringLiteral("9")), QStringLiteral("9"));

    for (const auto& [texte, attendu] : std::vector<std::pair<QString, int>>{
             {QString(), 1}, {QStringLiteral("0"), 1}, {QStringLiteral("3"), 3}, {QStringLiteral("-2"), 1}}) {
        // An empty text, zero or a negative number counts as one copy, and the returned text shows
        // the value kept.
        EXPECT_EQ(d.SaisirCopies(texte), QString::number(attendu));
        EXPECT_EQ(d.NombreCopies(), attendu);
    }
}

} // namespace
} // namespace orv
