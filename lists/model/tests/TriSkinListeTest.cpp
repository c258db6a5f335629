// The sort band's keys and cursors over a column grid, and the sort events they fire.

#include "lists/model/TriSkinListe.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

struct TListeTriABCDE : TZubStringList
{
    TListeTriABCDE()
    {
        for (const char* nom : {"A", "B", "C", "D", "E"})
            AjouterColonne(QString::fromLatin1(nom), 40, QString(), {}, {}, {}, {});
    }
};

// The events as "trier 1", "inverser 12", … in order.
struct TTriEssai : ::testing::Test
{
    TListeTriABCDE Liste;
    TModeleTriListe Tri{Liste};
    QStringList Evenements;

    static QString Cles(TypeTrisChanges ACles)
    {
        QString s;
        for (int32_t k = 1; k <= 2; ++k)
            if ((ACles & TriCle(k)) != 0)
                s += QString::number(k);
        return s;
    }

    void SetUp() override
    {
        ApplicationGuiEssai();
        Tri.SurTrierColonnes = [this](TypeTrisChanges c) { Evenements << QStringLiteral("trier ") + Cles(c); };
        Tri.SurInverserTri = [this](TypeTrisChanges c) { Evenements << QStringLiteral("inverser ") + Cles(c); };
    }

    QStringList Prendre() { return std::exchange(Evenements, {}); }
};

TEST_F(TTriEssai, UneCleClicSurLeBandeau)
{
    Tri.SetNombreTris(1);
    EXPECT_TRUE(Tri.BandeauVisible());
    EXPECT_FALSE(Tri.MenuExiste());
    EXPECT_FALSE(Tri.ClicBandeau(QStringLiteral("B"))) << "no menu with one key";
    EXPECT_EQ(Tri.GetNomColParNumTri(1), QStringLiteral("B"));
    EXPECT_EQ(Prendre(), QStringList{QStringLiteral("trier 1")});
    Tri.ClicBandeau(QStringLiteral("B"));
    EXPECT_EQ(Prendre(), QStringList{QStringLiteral("inverser 1")});
    Tri.ClicBandeau(QStringLiteral("D"));
    EXPECT_EQ(Prendre(), QStringList{QStringLiteral("trier 1")});
    EXPECT_FALSE(Tri.ChoixUtilisateurTri());
    // A name no column has leaves the cursor where it is.
    Tri.ClicBandeau(QStringLiteral("Z"));
    EXPECT_EQ(Tri.GetNomColParNumTri(1), QStringLiteral("D"));
    EXPECT_TRUE(Prendre().isEmpty());
}

TEST_F(TTriEssai, DeuxClesMenuEtEchange)
{
    Tri.SetLibelleParNumTri(2, QStringLiteral("Puis par"));
    Tri.SetNombreTris(2);
    ASSERT_TRUE(Tri.MenuExiste());
    ASSERT_EQ(Tri.ItemsMenuTri().size(), 2u);
    EXPECT_EQ(Tri.ItemsMenuTri()[0].Libelle, QStringLiteral("Trier"));
    EXPECT_EQ(Tri.ItemsMenuTri()[1].Libelle, QStringLiteral("Puis par"));
    EXPECT_EQ(Tri.ItemsMenuTri()[1].Tag, 2);

    // Key 1 alone is not complete: no event until both keys stand on a column.
    EXPECT_TRUE(Tri.ClicBandeau(QStringLiteral("A")));
    Tri.ChoixMenuTri(1);
    EXPECT_TRUE(Prendre().isEmpty());
    Tri.ClicBandeau(QStringLiteral("C"));
    Tri.ChoixMenuTri(2);
    EXPECT_EQ(Prendre(), QStringList{QStringLiteral("trier 12")}) << "key 1's pending change is reported too";

    // Cursor 2 dropped on cursor 1's column: they swap, no sort.
    Tri.LacherCurseur(2, QStringLiteral("A"));
    EXPECT_EQ(Tri.GetNomColParNumTri(1), QStringLiteral("C"));
    EXPECT_EQ(Tri.GetNomColParNumTri(2), QStringLiteral("A"));
    EXPECT_TRUE(Prendre().isEmpty());

    // Dropped where it stands: the opposite order of that key.
    Tri.LacherCurseur(1, QStringLiteral("C"));
    EXPECT_EQ(Prendre(), QStringList{QStringLiteral("inverser 1")});
    // A double click sorts that key again, whatever was pending.
    Tri.DoubleClicCurseur(2);
    EXPECT_EQ(Prendre(), QStringList{QStringLiteral("trier 2")});

    // Down to one key: the menu stays, with one item; key 2 no longer fires.
    Tri.SetNombreTris(1);
    EXPECT_FALSE(Tri.CurseurVisible(2));
    EXPECT_EQ(Tri.ItemsMenuTri().size(), 1u);
    Tri.DoubleClicCurseur(2);
    EXPECT_TRUE(Prendre().isEmpty());
}

TEST_F(TTriEssai, ClesHorsBornes)
{
    for (int32_t v : {-3, 7}) {
        Tri.SetNombreTris(v);
        EXPECT_EQ(Tri.NombreTris(), v < 0 ? 0 : 2);
    }
    Tri.SetNomColParNumTri(3, QStringLiteral("A"));
    Tri.SetLibelleParNumTri(0, QStringLiteral("x"));
    EXPECT_EQ(Tri.GetNomColParNumTri(3), QString());
    EXPECT_EQ(Tri.GetLibelleParNumTri(0), QString());
    EXPECT_FALSE(Tri.CurseurExiste(3));
}

TEST_F(TTriEssai, ColonneMasqueeEtRecherche)
{
    struct
    {
        const char* Nom;
        std::vector<const char*> Masquees;
        const char* Depart;
        const char* Attendue;
    } cas[] = {
        {"la plus proche à gauche", {"C"}, "C", "B"},
        {"à droite faute de gauche", {"A", "B", "C"}, "C", "D"},
        // Bounded by the count of visible columns (1 here, 2 above), the search stops before
        // the rank it starts from and misses the visible column on the right.
        {"au-delà du nombre de colonnes visibles", {"A", "B", "C", "D"}, "D", "E"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        TListeTriABCDE liste;
        TModeleTriListe tri(liste);
        QStringList evenements;
        tri.SurTrierColonnes = [&](TypeTrisChanges) { evenements << QStringLiteral("trier"); };
        tri.SetNombreTris(1);
        tri.SetNomColParNumTri(1, QString::fromLatin1(c.Depart));
        evenements.clear();
        for (const char* nom : c.Masquees)
            liste.SetColVisibleParNom(QString::fromLatin1(nom), false);
        tri.RepositionnerCurseursTri();
        EXPECT_EQ(tri.GetNomColParNumTri(1), QString::fromLatin1(c.Attendue));
        EXPECT_EQ(evenements, QStringList{QStringLiteral("trier")});
    }

    // Told to take a hidden column with nothing visible: it stays where it was.
    Tri.SetNombreTris(1);
    Tri.SetNomColParNumTri(1, QStringLiteral("B"));
    Prendre();
    for (const char* nom : {"A", "B", "C", "D", "E"})
        Liste.SetColVisibleParNom(QString::fromLatin1(nom), false);
    Tri.SetNomColParNumTri(1, QStringLiteral("D"));
    EXPECT_EQ(Tri.GetNomColParNumTri(1), QStringLiteral("B"));
    EXPECT_TRUE(Prendre().isEmpty());
}

TEST_F(TTriEssai, DeuxClesNePartagentJamaisUneColonne)
{
    Tri.SetNombreTris(2);
    Tri.SetNomColParNumTri(1, QStringLiteral("B"));
    Tri.SetNomColParNumTri(2, QStringLiteral("C"));
    Prendre();
    // Column C hidden: cursor 2 goes left, but B is cursor 1's: it goes on to A.
    Liste.SetColVisibleParNom(QStringLiteral("C"), false);
    Tri.RepositionnerCurseursTri();
    EXPECT_EQ(Tri.GetNomColParNumTri(1), QStringLiteral("B"));
    EXPECT_EQ(Tri.GetNomColParNumTri(2), QStringLiteral("A"));
    EXPECT_EQ(Prendre(), QStringList{QStringLiteral("trier 12")});
}

TEST(TriSkinListe, CurseurTireBorneAuBandeau)
{
    // A 9-pixel picture on a 200-pixel band, the cursor 9 wide.
    struct
    {
        int32_t Centre, Attendu, Gauche, Defilement;
    } cas[] = {{-20, 5, 1, -1}, {4, 5, 1, -1}, {5, 5, 1, 0}, {100, 100, 96, 0}, {195, 195, 191, 0}, {196, 195, 191, 1}};
    for (const auto& c : cas) {
        const auto g = BornerCurseur(c.Centre, 9, 200, 9);
        EXPECT_EQ(g.Centre, c.Attendu) << c.Centre;
        EXPECT_EQ(g.Gauche, c.Gauche) << c.Centre;
        EXPECT_EQ(g.Defilement, c.Defilement) << c.Centre;
    }
    EXPECT_EQ(XBandeauVersListe(30, 41, 82), 30);
    EXPECT_EQ(XBandeauVersListe(50, 41, 82), 132);
    EXPECT_EQ(XListeVersBandeau(132, 41, 82), 50);
    EXPECT_EQ(GaucheCurseur(41, 40, 9), 56);
    EXPECT_EQ(GaucheCurseur(0, 5, 9), -2);
}

} // namespace
