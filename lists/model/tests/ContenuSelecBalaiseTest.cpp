// The rich content in a selection list: folding, lines checked together by reference,
// cumulative parents, the display order and the single-selection rule.

#include "lists/model/ContenuSelecBalaise.h"
#include "lists/model/StringListAccentSort.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

using TLigne = TContenuSelecBalaise::TContenuLigne;
constexpr auto cGroupe = TContenuSelecBalaise::cCategorie | TContenuSelecBalaise::cDeployee |
                         TContenuSelecBalaise::cNonSelectionnable | TContenuSelecBalaise::cCumulableSiCheck;

struct TDescriptionLigne
{
    uint32_t Ref;
    int32_t Indentation;
    // Zero also makes the line a user: the genre is derived from this value when the lines are
    // created.
    TContenuSelecBalaise::TypeCliquabiliteLigne Cliquabilite = 0;
    QString Tri = {};
    TypeEtatCoche Initial = cEtatDecoche;
};

// Groups (genre 0) with their users (genre 1) below them; user 10 is in both groups.
struct TContenuGroupes : TContenuSelecBalaise
{
    std::vector<TDescriptionLigne> Description = {
        {1, 0, cGroupe}, {10, 1}, {11, 1}, {2, 0, cGroupe}, {10, 1}, {12, 1},
    };
    // Tells a rebuild of the lines from a mere change in which of them are displayed.
    int32_t Creations = 0;

    std::unique_ptr<TContenusLignes> CreerContenusLignes() override
    {
        ++Creations;
        auto lignes = std::make_unique<TContenusLignes>();
        for (const auto& d : Description)
            lignes->push_back(TLigne::CreateAvecTri(d.Cliquabilite != 0 ? 0 : 1, d.Ref, QVariant(), d.Indentation,
                                                    d.Cliquabilite, d.Tri, d.Initial));
        return lignes;
    }
    void GetTexteCellule(TListeSelec&, int32_t, int32_t ARow, TypeFondCellule&, QString& ATexte) override
    {
        const TLigne* l = GetContenuLigne(ARow);
        ATexte = l ? QString::number(l->NumeroRef) : QString();
    }
};

// Contenu is declared before Liste, so it is destroyed after the list that was given its address.
// A test that needs other lines replaces Description before it attaches the content.
struct TBalaiseEssai : ::testing::Test
{
    TContenuGroupes Contenu;
    TListeSelec Liste;

    void SetUp() override { ApplicationGuiEssai(); }
    void Attacher(TypeOptionsListeSelec AOptions) { ASSERT_TRUE(Liste.AffecterContenu(&Contenu, AOptions)); }
    // A click in the check column (grid column 0) or on the first data column.
    void CliquerCoche(int32_t ALigne) { Liste.SourisEnfoncee(ALigne + Liste.NombreLignesFixes(), 0, 0); }
    // Line numbers in the tests start at 0 below the titles; adding the fixed rows turns them into
    // grid rows.
    void CliquerTexte(int32_t ALigne) { Liste.SourisEnfoncee(ALigne + Liste.NombreLignesFixes(), 1, 0); }
    std::vector<uint32_t> Refs()
    {
        // The references of the displayed lines from top to bottom, so folded lines are absent and
        // the sort order shows.
        std::vector<uint32_t> refs;
        for (int32_t r = 0; r < Liste.NombreLignes(); ++r)
            refs.push_back(Contenu.GetContenuLigne(r)->NumeroRef);
        return refs;
    }
};

TEST_F(TBalaiseEssai, PlierCacheLeSousArbreEtGardeSesCoches)
{
    Attacher(olsColonneCoche);
    CliquerCoche(2);
    EXPECT_EQ(Liste.EtatCoche(2), cEtatCoche);
    CliquerTexte(0);
    EXPECT_EQ(Refs(), (std::vector<uint32_t>{1, 2, 10, 12}));
    // User 11 is checked and user 10 is not, hence the mixed state.
    EXPECT_EQ(Liste.EtatCoche(0), cEtatMixte) << "the folded group still sums up its hidden children";
    CliquerTexte(0);
    EXPECT_EQ(Refs(), (std::vector<uint32_t>{1, 10, 11, 2, 10, 12}));
    EXPECT_EQ(Liste.EtatCoche(2), cEtatCoche);
    EXPECT_EQ(Contenu.Creations, 1) << "folding keeps the lines";
}

TEST_F(TBalaiseEssai, MemeReferenceCocheeEtDecocheeEnsemble)
{
    Attacher(olsColonneCoche);
    CliquerCoche(1);
    EXPECT_EQ(Liste.EtatCoche(4), cEtatCoche);
    EXPECT_EQ(Liste.GetSelection(), (TypeLignesSelec{1, 4}));
    CliquerCoche(4);
    EXPECT_EQ(Liste.GetSelection(), TypeLignesSelec{});
    EXPECT_EQ(Liste.EtatCoche(1), cEtatDecoche);
}

TEST_F(TBalaiseEssai, ParentCumulatif)
{
    Attacher(olsColonneCoche);
    CliquerCoche(1);
    CliquerCoche(2);
    // With both children checked the group gets the pseudo-checked state, not the checked one, and
    // it stays out of the selection since it is not selectable.
    EXPECT_EQ(Liste.EtatCoche(0), cEtatPseudoCoche);
    CliquerCoche(0);
    for (int32_t r : {0, 1, 2, 4}) {
        EXPECT_EQ(Liste.EtatCoche(r), cEtatDecoche) << r;
    }
    // A click on the empty group checks its children again.
    CliquerCoche(0);
    EXPECT_EQ(Liste.GetSelection(), (TypeLignesSelec{1, 2, 4}));
    // The header box sums up every line: user 12 is left.
    EXPECT_EQ(Liste.EtatCocheGlobal(), cEtatMixte);
}

TEST_F(TBalaiseEssai, OrdreDesCles)
{
    // The first two keys differ only at their 101st character, so they compare as equal and
    // reference 1 must stay ahead of 2 although "b" follows "a".
    const QString x100(100, QLatin1Char('x'));
    Contenu.Description = {
        {1, 0, 0, x100 + QLatin1Char('b')}, {2, 0, 0, x100 + QLatin1Char('a')}, {3, 0, 0, QStringLiteral("a")}};
    // Equal keys keep the screen's order, however many there are.
    for (uint32_t i = 0; i < 30; ++i)
        Contenu.Description.push_back({100 + i, 0, 0, QStringLiteral("m")});
    Attacher(olsColonneCoche);
    // "a" comes first, then the "m" keys in order of insertion, then the two "x" keys.
    std::vector<uint32_t> attendu{3};
    for (uint32_t i = 0; i < 30; ++i)
        attendu.push_back(100 + i);
    attendu.insert(attendu.end(), {1, 2});
    EXPECT_EQ(Refs(), attendu) << "a key sorts by its first 100 characters";
}

TEST_F(TBalaiseEssai, SelectionSimpleDecocheLaPrecedente)
{
    Contenu.Description = {{10, 0, 0, {}, cEtatCoche}, {11, 0}, {12, 0}};
    Attacher(0);
    // A selection takes two calls in this order: the request for the line, then the notice of the
    // new selection.
    Liste.SurRequeteSelection(1, 0, 0);
    Liste.SurSelection({1});
    EXPECT_EQ(Liste.GetSelection(), TypeLignesSelec{1});
    EXPECT_EQ(Contenu.EtatSelection(*Contenu.GetContenuLigne(0)), 0) << "the line checked of its own";
    Liste.SurRequeteSelection(2, 0, 0);
    Liste.SurSelection({2});
    EXPECT_EQ(Contenu.EtatSelection(*Contenu.GetContenuLigne(1)), 0);
    EXPECT_EQ(Contenu.EtatSelection(*Contenu.GetContenuLigne(2)), 1);
}

TEST_F(TBalaiseEssai, RecreationGardePliagesEtSelections)
{
    Attacher(olsColonneCoche);
    CliquerCoche(5);
    CliquerTexte(0);
    ASSERT_EQ(Liste.NombreLignes(), 4);
    // The reload builds new line objects, so the folding and the checks have to be carried over
    // from the old ones.
    ASSERT_TRUE(Liste.Recharger(true));
    EXPECT_EQ(Contenu.Creations, 2);
    EXPECT_EQ(Refs(), (std::vector<uint32_t>{1, 2, 10, 12}));
    // Still user 12: with group 1 folded, its line has gone from 5 to 3.
    EXPECT_EQ(Liste.GetSelection(), TypeLignesSelec{3});
    EXPECT_TRUE(Liste.SelectionValide());
}

} // namespace

// The keys' order is the characters' code points, never the locale's: accented letters after
// every plain one; folded to one case only when asked; equal keys in the order they came.
TEST(StringListAccentSort, OrdreDesCaracteresEtClesEgales)
{
    struct TCas
    {
        bool CaseSensitive;
        std::vector<QString> Chaines;
        std::vector<int64_t> Attendu; // the objects (indexes of addition) in sorted order
    };
    // In code points "B" (66) precedes "a" (97) and "b" (98), which gives 1, 2, 0 in the first
    // case; "É" (201) and "é" (233) come after "z" (122) in the second. Without case, "b" and "B"
    // are equal and keep their order of addition.
    const std::vector<TCas> cas = {
        {true, {QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a")}, {1, 2, 0}},
        {true, {QStringLiteral("é"), QStringLiteral("z"), QStringLiteral("É"), QStringLiteral("e")}, {3, 1, 2, 0}},
        {false, {QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a")}, {2, 0, 1}},
        {false, {QStringLiteral("Éa"), QStringLiteral("ez"), QStringLiteral("éA")}, {1, 0, 2}},
        {true, {QStringLiteral("m"), QStringLiteral("m"), QStringLiteral("a"), QStringLiteral("m")}, {2, 0, 1, 3}},
    };
    for (const TCas& c : cas) {
        TStringListAccentSort liste;
        liste.CaseSensitive = c.CaseSensitive;
        // The index of addition travels as the object, so the sorted objects reveal where equal
        // strings came from.
        for (size_t i = 0; i < c.Chaines.size(); ++i)
            liste.AddObject(c.Chaines[i], int64_t(i));
        liste.Sort();
        std::vector<int64_t> obtenu;
        for (int32_t k = 0; k < liste.Count(); ++k) {
            obtenu.push_back(liste.Objects(k));
            // The string must have moved together with its object, and must come back in its
            // original case even when the comparison ignored case.
            EXPECT_EQ(liste.Strings(k), c.Chaines[size_t(liste.Objects(k))]);
        }
        EXPECT_EQ(obtenu, c.Attendu) << c.Chaines.front().toStdString() << " case-sensitive " << c.CaseSensitive;
    }
}
