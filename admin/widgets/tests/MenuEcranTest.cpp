// The main window's menus opened from its menu bar on a real X server (Xvfb, the test
// "admin_menu_ecran"): "Fichier", "Internet", "Assistance" and the internal menu each drop below their title, inside
// the screen, painted with its entries, and its opening reads the service manager again. The internal menu shows as on
// a machine whose registry allows it, the machine hive being a file of the test's own. The screen under each menu is
// saved beside the rendered checks' differences (menu-<name>-obtenue.png) for a person to look at.

#include "admin/model/tests/BaseAdminEssai.h"
#include "admin/widgets/FormServeurLicences.h"
#include "admin/widgets/MenuFenetrePrincipale.h"
#include "admin/widgets/tests/VerrouFenetreEssai.h"
#include "foundation/tests/OutilsFichiersTest.h"
#include "platform/registry/RucheRegistre.h"
#include "platform/rtl/VariablesEnvironnement.h"
#include "skin/widgets/tests/EcranReelEssai.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <cstdlib>
#include <map>
#include <optional>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

bool SurXvfbMenu()
{
    return SurEcranReelXvfb() && QGuiApplication::platformName() == "xcb"_L1;
}

// The share of pixels, in thousandths, where the screen shows what the menu paints.
int AccordMenu(const QImage& AEcran, const QImage& APeint)
{
    if (AEcran.isNull() || AEcran.size() != APeint.size())
        return 0;
    int64_t egaux = 0;
    for (int y = 0; y < AEcran.height(); ++y)
        for (int x = 0; x < AEcran.width(); ++x) {
            const QColor e = AEcran.pixelColor(x, y), p = APeint.pixelColor(x, y);
            egaux += std::abs(e.red() - p.red()) + std::abs(e.green() - p.green()) + std::abs(e.blue() - p.blue()) < 24;
        }
    return int(egaux * 1000 / (int64_t(AEcran.width()) * AEcran.height()));
}

class MenuFenetreEcranReel : public BaseAdminEssai, protected TVerrouFenetreEssai
{
protected:
    void SetUp() override
    {
        if (!SurXvfbMenu()) {
            GTEST_SKIP() << "vérifié sous Xvfb seulement (ctest -R admin_menu_ecran)";
        }
        BaseAdminEssai::SetUp();
        Machine.emplace(VarEnvRucheMachine, BaseAdminEssai::Dossier.filePath(u"m/machine.ini"_s));
        ASSERT_TRUE(TRucheRegistre::Ecrire(TypeRuche::rMachine, u"Software\\Tramontis\\UsageInterne\\"_s,
                                           u"MenuTramontis"_s, u"1"_s));
        OuvrirVerrou(BaseAdminEssai::Dossier.filePath(u"p.xcfg"_s));
    }
    void TearDown() override
    {
        Fenetre.reset();
        FermerVerrou();
        Machine.reset();
        if (SurXvfbMenu())
            BaseAdminEssai::TearDown();
    }

    std::optional<TVariableTemporaire> Machine;
    std::unique_ptr<TFormServeurLicences> Fenetre;
};

TEST_F(MenuFenetreEcranReel, TheMenusDropBelowTheirTitlesWithTheirEntries)
{
    Fenetre = std::make_unique<TFormServeurLicences>(Services());
    Fenetre->setGeometry(20, 20, 600, 420);
    Fenetre->MenuPrincipal().ActiverCommandes(true);
    Fenetre->MettreAJourCommandesMAJ(true, u"Activer la mise à jour automatique"_s);
    Fenetre->show();
    ASSERT_TRUE(AttendreEvenements([this] { return Fenetre->isVisible() && Fenetre->mapToGlobal(QPoint()).x() > 0; }));
    QMenuBar* barre = Fenetre->MainMenu();
    const QRect ecran = QGuiApplication::primaryScreen()->geometry();

    ASSERT_TRUE(Fenetre->MenuPrincipal().Menu(u"CmdMenuTRAMONTIS"_s)->menuAction()->isVisible());
    const std::map<QString, int> entreesAttendues{
        {u"MenuFichier"_s, 5}, {u"MenuWeb"_s, 2}, {u"MenuAssistance"_s, 8}, {u"CmdMenuTRAMONTIS"_s, 3}};
    for (const auto& entree : entreesAttendues) {
        const QString nom = entree.first;
        QMenu* menu = Fenetre->MenuPrincipal().Menu(nom);
        int ouvertures = 0;
        QObject::connect(menu, &QMenu::aboutToShow, menu, [&ouvertures] { ++ouvertures; });
        const QRect titre(barre->mapToGlobal(barre->actionGeometry(menu->menuAction()).topLeft()),
                          barre->actionGeometry(menu->menuAction()).size());
        // As a click on the title opens it.
        barre->setActiveAction(menu->menuAction());
        ASSERT_TRUE(AttendreEvenements([menu] { return menu->isVisible(); })) << nom.toStdString();
        QImage image;
        const QRect g = menu->geometry();
        // Until the server shows what the menu paints, its entries on its ground.
        const QImage peint = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const bool affiche = AttendreEvenements([&] {
            image = QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage();
            return AccordMenu(image.convertToFormat(QImage::Format_RGB32), peint) > 980;
        });
        ASSERT_FALSE(image.isNull()) << nom.toStdString();
        EXPECT_TRUE(affiche) << nom.toStdString() << ": "
                             << AccordMenu(image.convertToFormat(QImage::Format_RGB32), peint)
                             << " thousandths as painted";
        // On a fresh build no comparison has made the folder yet; the grab would silently go nowhere.
        const QString obtenue = CheminImageObtenue(u"menu-"_s + nom);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(obtenue).absolutePath()));
        EXPECT_TRUE(image.save(obtenue)) << obtenue.toStdString();

        EXPECT_EQ(ouvertures, 1) << nom.toStdString();
        EXPECT_TRUE(ecran.contains(g)) << nom.toStdString();
        EXPECT_NEAR(g.top(), titre.bottom() + 1, 2) << nom.toStdString() << " drops below its title";
        EXPECT_NEAR(g.left(), titre.left(), 2) << nom.toStdString();
        int entrees = 0;
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator()) {
                ++entrees;
                const QRect r = menu->actionGeometry(a);
                EXPECT_TRUE(menu->rect().contains(r)) << a->text().toStdString();
                EXPECT_GT(r.height(), 10) << a->text().toStdString();
            }
        EXPECT_EQ(entrees, entree.second) << nom.toStdString();
        EXPECT_GE(g.width(), menu->fontMetrics().horizontalAdvance(menu->actions().first()->text()))
            << "wide enough for its first entry";
        menu->hide();
        ASSERT_TRUE(AttendreEvenements([menu] { return !menu->isVisible(); }));
    }
}

} // namespace
