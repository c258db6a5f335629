// The skinned page control: sheet borders, the tab under the mouse, and the look of its tabs
// with a disabled sheet.

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/UtilitairesCouleur.h"
#include "skin/widgets/KXPanelTitre.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/KXbsSkinTabs.h"
#include "tests/support/Rendu.h"

#include <QCoreApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>

using namespace orv;

namespace {

class Onglets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
    }
};

// The strongest contrast a pixel of ARect makes with AFond: that of a text's or a glyph's full
// ink, its smoothed edges aside.
double ContrasteMaximal(const QImage& AImage, const QRect& ARect, TColor AFond)
{
    double maximum = 1.0;
    for (int y = ARect.top(); y <= ARect.bottom(); ++y)
        for (int x = ARect.left(); x <= ARect.right(); ++x) {
            const QColor c = QColor::fromRgb(AImage.pixel(x, y));
            maximum = std::max(maximum, RapportContraste(DepuisQColor(c), AFond));
        }
    return maximum;
}

TEST_F(Onglets, BordureDesFeuillesEtSurvol)
{
    TKXbsSkinPageControl pc;
    pc.resize(300, 120);
    auto* a = new TKXbsSkinTabSheet;
    auto* b = new TKXbsSkinTabSheet;
    pc.addTab(a, QStringLiteral("Général"));
    pc.addTab(b, QStringLiteral("Droits"));
    // Radius 7 and border 2: 2 + 2 = 4, the 5 asked stays; 1 asked becomes 4.
    EXPECT_EQ(a->BorderWidth(), 5);
    b->SetBorderWidth(1);
    EXPECT_EQ(b->BorderWidth(), 4);
    // Outside a page control the value is kept.
    TKXbsSkinTabSheet seule;
    seule.SetBorderWidth(1);
    EXPECT_EQ(seule.BorderWidth(), 1);

    // The mouse over the second tab, then that tab selected by code: none is under the mouse.
    pc.show();
    const QPoint centre = pc.BarreOnglets()->tabRect(1).center();
    QMouseEvent move(QEvent::MouseMove, QPointF(centre), pc.BarreOnglets()->mapToGlobal(QPointF(centre)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pc.BarreOnglets(), &move);
    EXPECT_EQ(pc.BarreOnglets()->OngletSurvole(), 1);
    pc.SetTabIndex(1);
    EXPECT_EQ(pc.BarreOnglets()->OngletSurvole(), -1);

    pc.setTabVisible(0, false);
    EXPECT_EQ(pc.PageOnglet(0), b);
    EXPECT_EQ(pc.PageOnglet(1), nullptr);
}

TEST_F(Onglets, RenduAvecFeuilleInactive)
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    const TJeuxCouleurs jeu = JeuCouleursOlive();
    TKXbsSkinPageControl pc;
    pc.resize(240, 90);
    pc.addTab(new TKXbsSkinTabSheet, QStringLiteral("Général"));
    auto* inactive = new TKXbsSkinTabSheet;
    pc.addTab(inactive, QStringLiteral("Droits"));
    pc.addTab(new TKXbsSkinTabSheet, QStringLiteral("Journal"));
    pc.SetKXSkinData(&olive);
    inactive->setEnabled(false);
    // A tab widget lays its tabs out once shown.
    pc.show();
    const QImage image = Capturer(pc);

    const QRect t0 = pc.BarreOnglets()->tabRect(0);
    const QRect t1 = pc.BarreOnglets()->tabRect(1);
    // The selected tab in the dark colour, the others in the middle one; the outer top-right
    // corner of a tab is rounded, so the strip's light colour shows there.
    EXPECT_EQ(Pixel(image, t0.left() + 2, t0.bottom() - 2), VersQColor(jeu.CouleurFoncee));
    EXPECT_EQ(Pixel(image, t1.left() + 2, t1.bottom() - 2), VersQColor(jeu.CouleurMoyen1));
    EXPECT_EQ(Pixel(image, t1.right(), t1.top()), VersQColor(jeu.CouleurLight));
    // The disabled sheet's tab writes in the dark colour, the enabled one's in black.
    const auto plusSombre = [&](const QRect& ARect) {
        int gris = 255;
        for (int y = ARect.top(); y <= ARect.bottom(); ++y)
            for (int x = ARect.left(); x <= ARect.right(); ++x)
                gris = std::min(gris, qGray(image.pixel(x, y)));
        return gris;
    };
    // The disabled caption reads on its tab (3:1 at its darkest pixel), lighter than an enabled
    // one's black.
    EXPECT_GE(ContrasteMaximal(image, t1, jeu.CouleurMoyen1), 3.0);
    EXPECT_GT(plusSombre(t1), plusSombre(pc.BarreOnglets()->tabRect(2)) + 20);
    EXPECT_LT(plusSombre(pc.BarreOnglets()->tabRect(2)), 60);
    // The page area: light inside its dark border.
    EXPECT_EQ(Pixel(image, 120, 60), VersQColor(jeu.CouleurLight));
    EXPECT_EQ(Pixel(image, 120, 88), VersQColor(jeu.CouleurFoncee));
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QStringLiteral("onglets-feuille-inactive")));
}

// An inactive dialog's title reads on its band (4.5:1 for a text), in each of the program's
// colour sets.
TEST_F(Onglets, TitreDeDialogueInactifLisible)
{
    for (const TJeuxCouleurs& jeu : {JeuCouleursOlive(), JeuCouleursViolette()}) {
        SCOPED_TRACE(jeu.Nom.toStdString());
        TKXbsSkinData skin;
        skin.SetSkinJeuxCouleurs(jeu);
        TKXSkinPanel sol;
        sol.resize(268, 30);
        sol.SetKXSkinData(&skin);
        auto* bande = new TKXSkinPanelTitreDlg(&sol);
        bande->SetActive(false);
        bande->setGeometry(4, 4, 260, 22);
        bande->SetKXSkinData(&skin);
        bande->SetCaption(QStringLiteral("Emploi du temps"));
        sol.show();
        QCoreApplication::processEvents();
        const QImage image = Capturer(sol);
        const QRect texte(10, 6, 100, 18);
        EXPECT_EQ(Pixel(image, 200, 6), VersQColor(jeu.CouleurMoyen1));
        EXPECT_GE(ContrasteMaximal(image, texte, jeu.CouleurMoyen1), 4.5);
    }
}

TEST_F(Onglets, CotesEtImages)
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    const TJeuxCouleurs jeu = JeuCouleursOlive();
    QImage pastille(12, 12, QImage::Format_ARGB32);
    pastille.fill(QColor(0, 0, 255));
    struct Cas
    {
        QTabWidget::TabPosition Position;
        const char* Nom;
    };
    for (const Cas& c :
         {Cas{QTabWidget::West, "gauche"}, Cas{QTabWidget::East, "droite"}, Cas{QTabWidget::South, "bas"}}) {
        TKXbsSkinPageControl pc;
        pc.setTabPosition(c.Position);
        pc.resize(220, c.Position == QTabWidget::South ? 120 : 200);
        pc.addTab(new TKXbsSkinTabSheet, QIcon(QPixmap::fromImage(pastille)), QStringLiteral("Général"));
        pc.addTab(new TKXbsSkinTabSheet, QStringLiteral("Droits"));
        pc.SetKXSkinData(&olive);
        pc.show();
        const QImage image = Capturer(pc);
        TKXbsSkinTabBar* barre = pc.BarreOnglets();
        const QRect t0 = barre->tabRect(0).translated(barre->pos());
        const QRect t1 = barre->tabRect(1).translated(barre->pos());
        const bool vertical = c.Position != QTabWidget::South;
        // Left and right tabs run along the side, longer than wide.
        EXPECT_EQ(vertical, t1.height() > t1.width()) << c.Nom;
        // The page area stands on the other side of the strip: light inside its dark border.
        const QRect page = pc.ZonePage();
        EXPECT_FALSE(page.intersects(barre->geometry())) << c.Nom;
        EXPECT_EQ(Pixel(image, page.center().x(), page.center().y()), VersQColor(jeu.CouleurLight)) << c.Nom;
        // The selected tab in the dark colour; its outer top corner rounded: left and right tabs
        // are turned, so the corner lies at the top of the outer side.
        EXPECT_EQ(Pixel(image, t0.center().x(), t0.bottom() - 2), VersQColor(jeu.CouleurFoncee)) << c.Nom;
        QPoint coin;
        switch (c.Position) {
        case QTabWidget::West: coin = t1.topLeft(); break;
        case QTabWidget::East: coin = QPoint(t1.right(), t1.bottom()); break;
        default: coin = QPoint(t1.right(), t1.top()); break;
        }
        EXPECT_EQ(Pixel(image, coin.x(), coin.y()), VersQColor(jeu.CouleurLight)) << c.Nom;
        // The tab's picture is drawn at its start.
        bool bleu = false;
        for (int y = t0.top(); y <= t0.bottom(); ++y)
            for (int x = t0.left(); x <= t0.right(); ++x)
                bleu = bleu || Pixel(image, x, y) == QColor(0, 0, 255);
        EXPECT_TRUE(bleu) << c.Nom;
        if (c.Position == QTabWidget::West) {
            EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QStringLiteral("onglets-gauche")));
        }
        pc.hide();
    }
}

} // namespace
