// The drawn popup menu: its measures, titles and skin colours, and its look opened offscreen.

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/KXConstantes.h"
#include "skin/widgets/KXMainMenu.h"
#include "skin/widgets/KXPopupMenu.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/tests/EcranReelEssai.h"
#include "tests/support/Rendu.h"

#include <QApplication>
#include <QScreen>
#include <QThread>

using namespace orv;

namespace {

class Menus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
    }
};

TEST_F(Menus, MesuresTitresEtCouleurs)
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TKXSkinPanel ouvreur;
    ouvreur.SetKXSkinData(&olive);

    TKXPopupMenu menu;
    QAction* tri = menu.AjouterElement(QStringLiteral("Tri"));
    QAction* ouvrir = menu.AjouterElement(QStringLiteral("Ouvrir"), [] {});
    QAction* sep = menu.AjouterSeparateur();
    TKXPopupMenu* sous = menu.AjouterSousMenu(QStringLiteral("Plus"));
    sous->AjouterElement(QStringLiteral("Autre"), [] {});
    EXPECT_TRUE(menu.EstTitre(tri));
    EXPECT_FALSE(menu.EstTitre(ouvrir));
    EXPECT_FALSE(menu.EstTitre(sep));
    EXPECT_FALSE(menu.EstTitre(menu.actions().last())); // has a sub-menu

    menu.PopupDepuis(&ouvreur, QPoint(10, 10));
    const TCouleursMenu attendu = CouleursMenuSkin(JeuCouleursOlive(), true);
    EXPECT_EQ(menu.SelectedColor, attendu.SelectedColor);
    EXPECT_EQ(menu.Color, attendu.Color);
    EXPECT_EQ(menu.BarWidth, 10);
    EXPECT_EQ(sous->SelectedColor, attendu.SelectedColor);
    // Items and separators 21 high; the first starts 4 pixels down, that margin drawn with it.
    EXPECT_EQ(menu.actionGeometry(tri).top(), 4);
    EXPECT_EQ(menu.actionGeometry(tri).height(), 21);
    EXPECT_EQ(menu.actionGeometry(sep).height(), 21);
    EXPECT_EQ(menu.actionGeometry(ouvrir).top(), 25);
    menu.hide();
}

TEST_F(Menus, GardeSurSonMoniteur)
{
    TKXPopupMenu menu;
    menu.AjouterElement(QStringLiteral("Un élément assez long"), [] {});
    menu.PreparerAffichage();
    const int w = menu.sizeHint().width();
    const QRect moniteur(0, 0, 800, 600);
    struct Cas
    {
        QPoint Pos;
        bool DroiteAGauche;
        QPoint Attendu;
    };
    const Cas cas[] = {
        {{100, 50}, false, {100, 50}},     // fits: as given
        {{790, 50}, false, {800 - w, 50}}, // would pass the right edge: ends there
        {{10, 50}, true, {w, 50}},         // right-to-left, passing the left edge: starts there
        {{700, 50}, true, {700, 50}},
    };
    for (const Cas& c : cas) {
        menu.setLayoutDirection(c.DroiteAGauche ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(menu.PointDansMoniteur(c.Pos, moniteur), c.Attendu) << c.Pos.x() << " " << c.DroiteAGauche;
    }
    // Opened with the rule, it stands inside its screen.
    menu.setLayoutDirection(Qt::LeftToRight);
    menu.PositionnementLikeBarMenu = true;
    const QRect ecran = QGuiApplication::primaryScreen()->geometry();
    menu.PopupDepuis(nullptr, QPoint(ecran.right() - 5, ecran.top() + 10));
    EXPECT_LE(menu.geometry().right(), ecran.right());
    menu.hide();
}

TEST_F(Menus, RenduOuvert)
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TKXSkinPanel ouvreur;
    ouvreur.SetKXSkinData(&olive);

    TKXPopupMenu menu;
    menu.Degrade = false;
    menu.AjouterElement(QStringLiteral("Tri"));
    QAction* ouvrir = menu.AjouterElement(QStringLiteral("&Ouvrir"), [] {});
    ouvrir->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    QAction* coche = menu.AjouterElement(QStringLiteral("Coché"), [] {});
    coche->setCheckable(true);
    coche->setChecked(true);
    menu.AjouterSeparateur();
    QAction* inactif = menu.AjouterElement(QStringLiteral("Inactif"), [] {});
    inactif->setEnabled(false);
    menu.PopupDepuis(&ouvreur, QPoint(0, 0));
    menu.setActiveAction(ouvrir);
    QApplication::processEvents();
    const QImage image = Capturer(menu);

    const TJeuxCouleurs jeu = JeuCouleursOlive();
    const QRect rOuvrir = menu.actionGeometry(ouvrir);
    // The selected item: its colour framed; the others on the middle colour.
    EXPECT_EQ(Pixel(image, rOuvrir.left() + 40, rOuvrir.top() + 2), VersQColor(jeu.CouleurFoncee));
    EXPECT_EQ(Pixel(image, rOuvrir.left(), rOuvrir.top()), VersQColor(jeu.CouleurMoyen1));
    const QRect rInactif = menu.actionGeometry(inactif);
    EXPECT_EQ(Pixel(image, rInactif.right() - 2, rInactif.top() + 2), VersQColor(jeu.CouleurMoyen1));
    // The top margin is the first item's.
    EXPECT_EQ(Pixel(image, 30, 1), VersQColor(jeu.CouleurMoyen1));
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QStringLiteral("menu-ouvert")));
    menu.hide();
}

} // namespace

namespace {

TEST_F(Menus, MenuPrincipal)
{
    TKXMainMenu barre;
    TKXPopupMenu* fichier = barre.AjouterMenu(QStringLiteral("Fichier"));
    QAction* titre = fichier->AjouterElement(QStringLiteral("Récents"));
    QAction* ouvrir = fichier->AjouterElement(QStringLiteral("Ouvrir"), [] {});
    QAction* sep = fichier->AjouterSeparateur();
    QAction* quitter = fichier->AjouterElement(QStringLiteral("Quitter"), [] {});
    EXPECT_TRUE(fichier->EstTitre(titre));
    EXPECT_EQ(fichier->BarWidth, 26);
    fichier->PreparerAffichage();
    // The first item 25 high with its top margin, separators 10.
    EXPECT_EQ(fichier->actionGeometry(titre).top() + fichier->actionGeometry(titre).height(), 25);
    EXPECT_EQ(fichier->actionGeometry(sep).height(), 10);
    EXPECT_EQ(fichier->actionGeometry(quitter).top(), fichier->actionGeometry(ouvrir).bottom() + 1 + 10);
    // Width: the widest caption + bar 26 + 40.
    const int attendu = QFontMetrics(fichier->font()).horizontalAdvance(QStringLiteral("Récents")) + 26 + 40;
    EXPECT_GE(fichier->actionGeometry(titre).width(), attendu);

    // Properties changed afterwards reach the popups.
    barre.SeparatorHeight = 12;
    barre.AppliquerProprietes();
    EXPECT_EQ(fichier->SeparatorHeight, 12);

    // Its look: the band in the button face over the white-to-black gradient, the selected item
    // in the highlight colour.
    barre.FontColor = clBlack;
    barre.AppliquerProprietes();
    fichier->PreparerAffichage();
    fichier->popup(QPoint(0, 0));
    fichier->setActiveAction(ouvrir);
    QApplication::processEvents();
    const QImage image = Capturer(*fichier);
    EXPECT_EQ(Pixel(image, 3, fichier->actionGeometry(quitter).center().y()), VersQColor(clBtnFace));
    EXPECT_EQ(Pixel(image, fichier->actionGeometry(ouvrir).right() - 3, fichier->actionGeometry(ouvrir).top() + 2),
              VersQColor(clHighlight));
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QStringLiteral("menu-principal-ouvert")));
    fichier->hide();
}

// On a real X server (Xvfb, started by the test "skin_menu_contour_xvfb" with ORV_ESSAI_XVFB=1)
// the flat menu's window takes its rounded outline: the corners but the top-left one show the
// black root window. Offscreen ignores window masks, so elsewhere this test is skipped.
TEST(MenuEcranReel, ContourArrondi)
{
    if (!SurEcranReelXvfb()) {
        GTEST_SKIP() << "vérifié sous Xvfb seulement (ctest -R skin_menu_contour_xvfb)";
    }
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));

    TKXPopupMenu menu;
    menu.Degrade = false;
    menu.Color = TColor(0x00CC00);
    menu.BarColor = TColor(0x00CC00);
    for (const char* texte : {"Ouvrir", "Enregistrer", "Fermer"})
        menu.AjouterElement(QString::fromUtf8(texte), [] {});
    menu.PopupDepuis(nullptr, QPoint(40, 40));
    const QColor vert = VersQColor(menu.Color);
    QImage ecran;
    // Until the server shows the menu painted.
    for (int essai = 0; essai < 150; ++essai) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
        if (!menu.isVisible())
            continue;
        const QRect g = menu.geometry();
        ecran = QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage();
        if (!ecran.isNull() && QColor(ecran.pixel(ecran.width() / 2, ecran.height() - 3)) == vert)
            break;
    }
    ASSERT_FALSE(ecran.isNull());
    const int w = ecran.width(), h = ecran.height();
    EXPECT_EQ(QColor(ecran.pixel(w / 2, h - 3)), vert);
    EXPECT_EQ(QColor(ecran.pixel(0, 0)), vert); // the square corner
    EXPECT_EQ(QColor(ecran.pixel(w - 1, 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(ecran.pixel(0, h - 1)), QColor(Qt::black));
    EXPECT_EQ(QColor(ecran.pixel(w - 1, h - 1)), QColor(Qt::black));
    menu.hide();
}

} // namespace
