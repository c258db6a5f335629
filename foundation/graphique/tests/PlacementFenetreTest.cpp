/*
 * Checks that a window's place is written to the registry hive and restored from it, and which
 * stored values are refused. The fixture puts the hives in a temporary folder and initialises the
 * registry root from which the key path is built. Values are stored under the name QWidget, so one
 * widget can restore what another one saved.
 */
#include "foundation/graphique/PlacementFenetre.h"

#include "foundation/Registre.h"
#include "foundation/tests/OutilsFichiersTest.h"
#include "platform/registry/RucheRegistre.h"
#include "platform/rtl/VariablesEnvironnement.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace orv;

namespace {

class PlacementFenetreTest : public ::testing::Test
{
protected:
    QTemporaryDir FDossier;
    // Built from the path of FDossier, so it has to stay declared after it.
    TRuchesTemporaires FRuches{QDir(FDossier.path())};

    void TearDown() override { FinaliserRegistre(); }
    void SetUp() override
    {
        ApplicationGuiEssai();
        InitialiserRegistre(TypeVersion({5, 2}, QStringLiteral("Controleur")));
    }
    void Stocker(const QString& AValeur)
    {
        ASSERT_TRUE(TRucheRegistre::Ecrire(TypeRuche::rUtilisateur,
                                           CheminBaseRegistre() + QStringLiteral("Windows\\Liste"),
                                           QStringLiteral("QWidget"), AValeur));
    }
    const QStringList FSousChemins{QStringLiteral("Liste")};
};

TEST_F(PlacementFenetreTest, SavedPositionIsRestored)
{
    QWidget a;
    a.setGeometry(20, 30, 200, 100);
    // The stored fields are state, top, left, bottom and right: the geometry 20, 30, 200, 100
    // gives bottom 30 + 100 = 130 and right 20 + 200 = 220.
    SauverPlacementFenetre(&a, FSousChemins);
    EXPECT_EQ(TRucheRegistre::Lire(TypeRuche::rUtilisateur, CheminBaseRegistre() + QStringLiteral("Windows\\Liste"),
                                   QStringLiteral("QWidget")),
              QStringLiteral("0;30;20;130;220"));
    QWidget b;
    b.resize(50, 50);
    EXPECT_TRUE(RestaurerPlacementFenetre(&b, 0, FSousChemins));
    EXPECT_EQ(b.geometry(), QRect(20, 30, 200, 100));
}

TEST_F(PlacementFenetreTest, StoredPositionsThatAreNotApplied)
{
    const QRect ecran = QGuiApplication::primaryScreen()->geometry();
    struct Cas
    {
        const char* nom;
        QString valeur;
        int positionParDefaut;
        bool applique;
        bool maximisee;
    };
    // A maximised state is applied even with its corners far off screen. A normal one is refused
    // when its bottom lies 50 pixels below the screen's, when a field is missing or when one is no
    // number.
    const Cas cas[] = {
        {"maximised off screen", QStringLiteral("1;-5000;-5000;-4900;-4800"), 4, true, true},
        {"partly outside the desktop", QStringLiteral("0;10;10;%1;110").arg(ecran.bottom() + 50), 4, false, false},
        {"four fields", QStringLiteral("0;10;10;110"), 0, false, false},
        {"not a number", QStringLiteral("0;10;x;110;110"), 0, false, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Stocker(c.valeur);
        QWidget f;
        f.resize(100, 60);
        EXPECT_EQ(RestaurerPlacementFenetre(&f, c.positionParDefaut, FSousChemins), c.applique);
        EXPECT_EQ(f.windowState().testFlag(Qt::WindowMaximized), c.maximisee);
        // A refused value with default position 4 leaves the window centred on the primary screen,
        // here for a size of 100 by 60.
        if (!c.applique && c.positionParDefaut == 4) {
            EXPECT_EQ(f.pos(),
                      QPoint(ecran.left() + (ecran.width() - 100) / 2, ecran.top() + (ecran.height() - 60) / 2));
        }
    }
}

TEST_F(PlacementFenetreTest, NothingBeforeTheRootIsInitialised)
{
    // TearDown calls FinaliserRegistre once more, so it has to accept a second call. Without a
    // root, saving must not even create the hive file.
    FinaliserRegistre();
    QWidget f;
    EXPECT_FALSE(RestaurerPlacementFenetre(&f, 4, FSousChemins));
    SauverPlacementFenetre(&f, FSousChemins);
    EXPECT_FALSE(QFile::exists(TRucheRegistre::Fichier(TypeRuche::rUtilisateur)));
}

} // namespace
