// The band's sort choice of the selection list, the colours of indentation levels, and the column
// model of the screens whose user moves and sizes columns.

#include "lists/model/ChoixColonne.h"
#include "lists/model/ListeSelec.h"
#include "skin/model/KXConstantes.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

TEST(ChoixTriSelec, TheBandShowsTheChoicesAndCallsBackWithTheTag)
{
    TListeSelec liste;
    int modifications = 0;
    liste.SurChoixTriModifie = [&] { ++modifications; };
    EXPECT_FALSE(liste.PanelTriVisible);
    EXPECT_EQ(liste.LibellePar(), KXListeSelec_RS_LabelPar());

    std::vector<int32_t> choisis;
    liste.DefinirChoixTri(
        {QStringLiteral("Profil"), QStringLiteral("Groupe"), QStringLiteral("Site")}, 1,
        [&](TListeSelec&, int32_t ATag) { choisis.push_back(ATag); }, QString());
    EXPECT_TRUE(liste.PanelTriVisible);
    EXPECT_EQ(liste.LibelleTri(), QStringLiteral("Groupe"));
    // An empty caption leaves the one in front as it was.
    EXPECT_EQ(liste.LibellePar(), KXListeSelec_RS_LabelPar());
    EXPECT_EQ(modifications, 1);

    liste.SurChoixTri(2);
    EXPECT_EQ(liste.LibelleTri(), QStringLiteral("Site"));
    EXPECT_EQ(choisis, std::vector<int32_t>{2});
    // A tag no item has changes nothing.
    liste.SurChoixTri(3);
    liste.SurChoixTri(-1);
    EXPECT_EQ(choisis, std::vector<int32_t>{2});
    EXPECT_EQ(liste.LibelleTri(), QStringLiteral("Site"));

    liste.SetLibellePar(QStringLiteral("Trier par : "));
    EXPECT_EQ(liste.LibellePar(), QStringLiteral("Trier par : "));
    liste.DefinirChoixTri({QStringLiteral("Nom")}, 5, nullptr, QStringLiteral("Par : "));
    EXPECT_EQ(liste.LibellePar(), QStringLiteral("Par : "));
    EXPECT_EQ(liste.LibelleTri(), QString()) << "no label for an index out of the list";
    liste.SurChoixTri(0); // without a handler: only the caption
    EXPECT_EQ(liste.LibelleTri(), QStringLiteral("Nom"));

    // No choice left: the band goes, and with it the room it took above the list.
    const int32_t avec = liste.TailleIdeale().height();
    liste.DefinirChoixTri({}, 0, nullptr, QString());
    EXPECT_FALSE(liste.PanelTriVisible);
    EXPECT_EQ(avec - liste.TailleIdeale().height(), liste.Metriques.HauteurPanelTri);
}

TEST(ChoixTriSelec, ALevelTakesItsColourWhateverItsSign)
{
    const TJeuxCouleurs jeu = JeuCouleursOlive();
    const struct
    {
        int32_t Niveau;
        TColor Couleur;
    } cas[] = {
        {0, jeu.CouleurLight},   {1, jeu.CouleurClaire},  {2, jeu.CouleurMoyen2},
        {3, jeu.CouleurFoncee},  {4, jeu.CouleurSombre},  {9, jeu.CouleurSombre},
        {-2, jeu.CouleurMoyen2}, {-1, jeu.CouleurClaire}, {INT32_MIN, jeu.CouleurSombre},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(TListeSelec::GetCouleurNiveau(jeu, c.Niveau), c.Couleur) << c.Niveau;
    }
}

TListeColonnes ColonnesEssaiChoix()
{
    TListeColonnes l;
    for (int32_t n : {4, 7, 9}) {
        auto c = std::make_unique<TColonne>();
        c->Numero = n;
        c->NomIdent = QStringLiteral("C%1").arg(n);
        c->Rang = 0;
        l.Ajouter(std::move(c));
    }
    return l;
}

TEST(ChoixColonneSelec, RanksFollowTheDisplayOrder)
{
    TListeColonnes colonnes = ColonnesEssaiChoix();
    EXPECT_EQ(colonnes.Count(), 3);
    EXPECT_EQ(colonnes.ParNumero(5), nullptr);
    ASSERT_NE(colonnes.ParNumero(7), nullptr);
    colonnes.RenumeroterRangs({9, 4, 7});
    EXPECT_EQ(colonnes.ParNumero(9)->Rang, 1);
    EXPECT_EQ(colonnes.ParNumero(4)->Rang, 2);
    EXPECT_EQ(colonnes.ParNumero(7)->Rang, 3);
    // A column not on display keeps its rank; a displayed number without a column is skipped.
    colonnes.RenumeroterRangs({12, 7});
    EXPECT_EQ(colonnes.ParNumero(7)->Rang, 2);
    EXPECT_EQ(colonnes.ParNumero(9)->Rang, 1);
}

TEST(ChoixColonneSelec, TheShortNameWhenTheLongOneFillsTheCell)
{
    TColonne c;
    c.NomLong = QStringLiteral("Date de naissance");
    c.NomCourt = QStringLiteral("Naiss.");
    // Ten pixels a character.
    const auto largeur = [](const QString& T) { return int32_t(T.size()) * 10; };
    const struct
    {
        int32_t Cellule;
        QString Titre;
    } cas[] = {{200, c.NomLong}, {177, c.NomLong}, {176, c.NomCourt}, {50, c.NomCourt}};
    for (const auto& k : cas) {
        EXPECT_EQ(TitreColonneChoisie(c, k.Cellule, largeur), k.Titre) << k.Cellule;
    }
}

} // namespace
