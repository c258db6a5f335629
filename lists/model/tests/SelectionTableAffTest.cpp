// The selection of a display table: ranks follow the index, external numbers the display
// record's Cardinal field.

#include "lists/model/GestionSelectionTableAff.h"
#include "tables/memory/IndexXi.h"
#include "tables/memory/Xi.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orv;

namespace {

// A row of a display table: its sort key, the data-server article it shows, and whether the
// list's filter keeps it.
struct TypeLigneAff
{
    QString Nom;
    uint32_t NumeroServeur = 0;
    int32_t Ordre = 0;
    bool Affiche = true;
};
BOOST_DESCRIBE_STRUCT(TypeLigneAff, (), (Nom, NumeroServeur, Ordre, Affiche))

class TXiLignes : public TXi<TypeLigneAff>
{
public:
    uint32_t Ajouter(const QString& ANom, uint32_t AServeur, bool AAffiche = true)
    {
        TypeLigneAff l;
        l.Nom = ANom;
        l.NumeroServeur = AServeur;
        l.Affiche = AAffiche;
        return Creer(l);
    }
    void Renommer(uint32_t ANumero, const QString& ANom)
    {
        TypeLigneAff l;
        TryGetArticle(ANumero, l);
        l.Nom = ANom;
        Modifier(ANumero, l);
    }
};

std::vector<uint32_t> V(const TCardinalDynArray& A)
{
    return A.VersVector();
}

// Rows 1..5: "d" 7, "b" 0, "a" 7, "e" 9, "c" 3 (hidden by the filter). By name: a b c d e.
struct TTable
{
    TXiLignes Xi;
    TIndexComparaison_* Index;
    TEnsembleNumerosArticles* Selection;

    TTable()
    {
        Index = Xi.CreerIndex(false, {QStringLiteral("Nom")});
        Xi.Ajouter("d", 7);
        Xi.Ajouter("b", 0);
        Xi.Ajouter("a", 7);
        Xi.Ajouter("e", 9);
        Xi.Ajouter("c", 3);
        Selection = new TEnsembleNumerosArticles(&Xi);
    }
    ~TTable() { delete Selection; }
};

} // namespace

TEST(SelectionTableAff, LesRangsSuiventLIndex)
{
    TTable t;
    Ref<IGestionSelection> gestion(Creer<TGestionSelection>(t.Selection, t.Index));
    gestion->SetRangs({4, 2, 99, 0});
    EXPECT_EQ(gestion->GetNombre(), 2);
    TCardinalDynArray rangs;
    gestion->GetRangs(rangs);
    EXPECT_EQ(V(rangs), (std::vector<uint32_t>{2, 4}));
    EXPECT_EQ(gestion->GetPremierRang(), 2);

    // After a re-sort the same articles answer their new ranks.
    t.Xi.Renommer(2, "z"); // "b" goes last
    gestion->GetRangs(rangs);
    EXPECT_EQ(V(rangs), (std::vector<uint32_t>{3, 5}));
    EXPECT_EQ(gestion->GetPremierRang(), 3);
    TCardinalDynArray articles;
    gestion->GetArticles(articles);
    EXPECT_EQ(V(articles), (std::vector<uint32_t>{1, 2}));

    // A deleted article leaves the set; an empty selection has no first rank.
    t.Xi.Supprimer(1);
    EXPECT_EQ(gestion->GetNombre(), 1);
    gestion->SetRangs({});
    EXPECT_EQ(gestion->GetPremierRang(), 0);
}

TEST(SelectionTableAff, PurgeEtFiltreDeLIndex)
{
    TTable t;
    auto* filtre = t.Xi.CreerIndex(false, {QStringLiteral("Nom")}, QStringLiteral("Affiche"));
    t.Xi.Ajouter("f", 1, false);
    Ref<IGestionSelection> gestion(Creer<TGestionSelection>(t.Selection, filtre));
    t.Selection->Add(6); // not filed by the filtered index
    t.Selection->Add(5);
    TCardinalDynArray articles;
    gestion->GetArticles(articles);
    EXPECT_EQ(V(articles), (std::vector<uint32_t>{5}));
    gestion->PurgerSelection();
    EXPECT_EQ(gestion->GetNombre(), 1);
    EXPECT_TRUE(t.Selection->Contains(5));
}

TEST(SelectionTableAff, NumerosExternes)
{
    TTable t;
    Ref<IGestionSelectionAvecNumeroArticleExterne> gestion;
    // A field that does not exist, or is no Cardinal, gives no manager.
    CreerGestionSelectionExterne(QStringLiteral("Inconnu"), t.Selection, t.Index, gestion);
    EXPECT_FALSE(gestion);
    CreerGestionSelectionExterne(QStringLiteral("Ordre"), t.Selection, t.Index, gestion);
    EXPECT_FALSE(gestion);
    CreerGestionSelectionExterne(QStringLiteral("numeroserveur"), t.Selection, t.Index, gestion);
    ASSERT_TRUE(gestion);

    // A number two rows share selects both.
    gestion->SetNumerosExternes({7});
    TCardinalDynArray rangs;
    gestion->GetRangs(rangs);
    EXPECT_EQ(V(rangs), (std::vector<uint32_t>{1, 4}));

    // Rows without external number stay selected but are left out of the numbers unless zero
    // counts as a value.
    gestion->SetRangs({1, 2, 4});
    TCardinalDynArray numeros;
    gestion->GetNumerosExternes(numeros);
    EXPECT_EQ(V(numeros), (std::vector<uint32_t>{7}));
    EXPECT_EQ(gestion->GetNombre(), 3);
    gestion->GetNumerosExternesOrdonnes(numeros);
    EXPECT_EQ(V(numeros), (std::vector<uint32_t>{7, 0, 7}));
    EXPECT_EQ(gestion->GetPremierNumeroExterne(), 7u);

    gestion->SetRangs({2, 4});
    EXPECT_EQ(gestion->GetPremierNumeroExterne(), 7u);
    gestion->SetAvecZero(true);
    EXPECT_EQ(gestion->GetPremierNumeroExterne(), 0u);
    gestion->GetNumerosExternes(numeros);
    EXPECT_EQ(V(numeros), (std::vector<uint32_t>{0, 7}));
    EXPECT_EQ(gestion->GetNombreNumerosExternes(), 2);
}

// A selected article the table no longer holds (in a level rolled back, so the set keeps it
// until the hook's rebuild) is skipped, never read.
TEST(SelectionTableAff, ArticleDisparuNonLu)
{
    TTable t;
    Ref<IGestionSelectionAvecNumeroArticleExterne> gestion;
    CreerGestionSelectionExterne(QStringLiteral("NumeroServeur"), t.Selection, t.Index, gestion);
    ASSERT_TRUE(gestion);
    t.Selection->Add(4);
    t.Selection->Add(42); // no such article
    TCardinalDynArray numeros;
    gestion->GetNumerosExternes(numeros);
    EXPECT_EQ(V(numeros), (std::vector<uint32_t>{9}));
    gestion->GetNumerosExternesOrdonnes(numeros);
    EXPECT_EQ(V(numeros), (std::vector<uint32_t>{9}));
}
