// The skinned page control: sheet borders, the tab under the mouse, and the look of its tabs
// with a disabled sheet.

#include "platform/vcl/CouleursSysteme.h"
#include "skin/model/KXConstantes.h"
#include "skin/widgets/KXbsSkinTabs.h"
#include "tests/support/Rendu.h"

#include <QCoreApplication>
#include <QMouseEvent>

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
    EXPECT_GE(plusSombre(t1), qGray(VersQColor(jeu.CouleurFoncee).rgb()) - 8);
    EXPECT_LT(plusSombre(pc.BarreOnglets()->tabRect(2)), 60);
    // The page area: light inside its dark border.
    EXPECT_EQ(Pixel(image, 120, 60), VersQColor(jeu.CouleurLight));
    EXPECT_EQ(Pixel(image, 120, 88), VersQColor(jeu.CouleurFoncee));
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QStringLiteral("onglets-feuille-inactive")));
}

} // namespace
