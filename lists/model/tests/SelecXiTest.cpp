// Table-backed contents in a selection list: checks that follow the articles, the screen's
// filter, the header box, and the editor's creation and row modification over a small table.

#include "lists/model/SelecXi.h"
#include "tables/memory/Xi.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Drives a selection list whose rows come from an in-memory table, checking that checks and edits
// stay tied to article numbers while rows move. The table's index, sorted by name, gives the
// contents their row order; the list asks the contents for texts, entries and writes, and these
// write back to the same table. A test calls Creer before using the rows, since that is where the
// contents are built and attached, and calls Recharger after changing the table or filter.
struct TypeServeurEssai
{
    uint32_t Cle = 0;
    QString Nom;
    bool operator==(const TypeServeurEssai&) const = default;
};
BOOST_DESCRIBE_STRUCT(TypeServeurEssai, (), (Cle, Nom))

int32_t ParNom(const TypeServeurEssai& A, const TypeServeurEssai& B, int32_t)
{
    return A.Nom.compare(B.Nom);
}

class TXiServeurs : public TXi<TypeServeurEssai>
{
public:
    uint32_t Ajouter(const QString& ANom)
    {
        TypeServeurEssai s;
        s.Nom = ANom;
        return Creer(s);
    }
    QString Nom(uint32_t ANumero) const
    {
        TypeServeurEssai s;
        TryGetArticle(ANumero, s);
        return s.Nom;
    }
};

struct TContenuServeurs : TContenuSelecXiEditable<TypeServeurEssai>
{
    using TContenuSelecXiEditable::TContenuSelecXiEditable;
    // Borrowed table, set by Creer after construction; it must be set before any creation or
    // modification reaches the two writing methods.
    TXiServeurs* Serveurs = nullptr;
    // Stands in for what the user types; empty means the entry is refused.
    QString Saisie;
    int32_t Ecritures = 0;

    void GetTexteContenu(uint32_t, const TypeServeurEssai& C, int32_t, TypeFondCellule&, QString& ATexte) override
    {
        ATexte = C.Nom;
    }
    bool SaisirCellule(TListeSelec&, int32_t, const QRect&, TypeServeurEssai& C) override
    {
        if (Saisie.isEmpty())
            return false;
        C.Nom = Saisie;
        return true;
    }
    // The new article's number goes back to the caller through A.
    void CreerArticle(const TypeServeurEssai& C, uint32_t& A) override { A = Serveurs->Creer(C); }
    void ModifierArticle(const TypeServeurEssai& C, uint32_t A) override
    {
        // Counted so a test can tell one write from several that would leave the same record.
        ++Ecritures;
        Serveurs->Modifier(A, C);
    }
};

struct TSelecXiEssai : ::testing::Test
{
    // Members are destroyed in reverse order: the list goes before the contents it was given, and
    // both before the table.
    TXiServeurs Xi;
    TIndexComparaison_* Index = nullptr;
    uint32_t B = 0, C = 0, D = 0;
    std::unique_ptr<TContenuServeurs> Contenu;
    TListeSelec Liste;

    void SetUp() override
    {
        ApplicationGuiEssai();
        Index = Xi.CreerIndex(false, ComparaisonTypee<TypeServeurEssai, ParNom>());
        // Added out of name order, so a list that followed insertion instead of the index would
        // show d first.
        D = Xi.Ajouter(QStringLiteral("d"));
        B = Xi.Ajouter(QStringLiteral("b"));
        C = Xi.Ajouter(QStringLiteral("c"));
    }
    void Creer(const std::vector<uint32_t>& ASelection, TypeOptionsListeSelec AOptions)
    {
        Contenu = std::make_unique<TContenuServeurs>(Index, TContenuSelecXi::TTousLesArticles{}, ASelection);
        Contenu->Serveurs = &Xi;
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(Liste.AffecterContenu(Contenu.get(), AOptions));
    }
    QString Texte(int32_t ALigne)
    {
        // Passed by reference because the call requires it; the background is not checked.
        TypeFondCellule fond = cFondInchangeCellule;
        QString texte;
        Contenu->GetTexteCellule(Liste, 0, ALigne, fond, texte);
        return texte;
    }
};

TEST_F(TSelecXiEssai, LesCochesSuiventLesArticles)
{
    Creer({C}, olsColonneCoche);
    EXPECT_EQ(Contenu->Articles(), (std::vector<uint32_t>{B, C, D}));
    // Articles are b, c, d on rows 0, 1, 2, so checking article C selects row 1.
    EXPECT_EQ(Liste.GetSelection(), TypeLignesSelec{1});
    Liste.InverserCoche(2, 0);
    const uint32_t a = Xi.Ajouter(QStringLiteral("a"));
    ASSERT_TRUE(Liste.Recharger(true));
    EXPECT_EQ(Contenu->Articles(), (std::vector<uint32_t>{a, B, C, D}));
    EXPECT_EQ(Liste.GetSelection(), (TypeLignesSelec{2, 3})) << "c and d moved down one row";
    // The checks are read from the contents only after Valider.
    Liste.Valider();
    EXPECT_TRUE(Contenu->ArticlesCoches().Contains(C));
    EXPECT_TRUE(Contenu->ArticlesCoches().Contains(D));
    EXPECT_EQ(Contenu->ArticlesCoches().Count(), 2);
}

TEST_F(TSelecXiEssai, UnArticleFiltreNApparaitPas)
{
    Creer({C}, olsColonneCoche);
    // The filter is set after the contents are attached, so a reload is needed to remove c's row,
    // and its check goes with it.
    Contenu->FFiltre = [this](uint32_t A) { return A != C; };
    ASSERT_TRUE(Liste.Recharger(true));
    EXPECT_EQ(Contenu->Articles(), (std::vector<uint32_t>{B, D}));
    EXPECT_EQ(Liste.GetSelection(), TypeLignesSelec{});
    // Two rows remain, so rank 2 points past the end and must not add a third article.
    Liste.SetSelection({0, 1, 2});
    Liste.Valider();
    EXPECT_FALSE(Contenu->ArticlesCoches().Contains(C));
    EXPECT_EQ(Contenu->ArticlesCoches().Count(), 2);
}

TEST_F(TSelecXiEssai, CaseDEnteteCocheOuDecocheTout)
{
    Liste.DefinirLignesTitre({1.0});
    Creer({B, C, D}, olsColonneCoche);
    EXPECT_EQ(Liste.EtatCocheGlobal(), cEtatCoche);
    // With a title line defined, row 0 here is the header, while selection ranks still count data
    // rows from 0. The first click finds everything checked and clears it; the second checks all
    // three.
    Liste.SourisEnfoncee(0, 0, 0);
    EXPECT_EQ(Liste.GetSelection(), TypeLignesSelec{});
    EXPECT_EQ(Liste.EtatCocheGlobal(), cEtatDecoche);
    Liste.SourisEnfoncee(0, 0, 0);
    EXPECT_EQ(Liste.GetSelection(), (TypeLignesSelec{0, 1, 2}));
}

TEST_F(TSelecXiEssai, CreationMontreLaSaisieEtRevientAuRepos)
{
    Liste.SetColonnesEdition({0}, {0});
    Creer({}, olsLigneCreation | olsModification);
    auto& editeur = Contenu->Editeur();
    Contenu->ValiderCreation(Liste, cValidationDebut);
    EXPECT_EQ(editeur.NumeroArticleEnEdition(), cArticleEnCreation);
    Contenu->Saisie = QStringLiteral("zeta");
    // Row -1 is the creation line, which belongs to no article yet.
    EXPECT_EQ(Contenu->EditerCellule(Liste, cEditSelecNouveau, -1, 0, QRect()), 1u);
    EXPECT_EQ(Texte(-1), QStringLiteral("zeta")) << "the creation line shows the record being entered";
    Contenu->ValiderCreation(Liste, cValidationAbort);
    EXPECT_EQ(editeur.NumeroArticleEnEdition(), 0u);
    EXPECT_EQ(Texte(-1), QString());
    // Aborting discards the entry: the table still holds only the three records from SetUp.
    EXPECT_EQ(Xi.NombreArticles(), 3);

    // Through the list: created once, shown after the reload.
    Contenu->Saisie = QStringLiteral("a");
    EXPECT_TRUE(Liste.CreerLigne());
    ASSERT_TRUE(Liste.Recharger(true));
    EXPECT_EQ(Liste.NombreLignes(), 4);
    // "a" sorts before "b", so the new record takes row 0.
    EXPECT_EQ(Texte(0), QStringLiteral("a"));
    EXPECT_EQ(editeur.NumeroArticleEnEdition(), 0u);
}

TEST_F(TSelecXiEssai, ModificationDeLigneEcritUneFois)
{
    // Column 0 is listed twice, giving the row two entries to go through, yet the record must be
    // written once.
    Liste.SetColonnesEdition({0, 0}, {});
    Creer({}, olsModification);
    Contenu->Saisie = QStringLiteral("e");
    EXPECT_TRUE(Liste.ModifierLigne(0));
    EXPECT_EQ(Contenu->Ecritures, 1);
    EXPECT_EQ(Xi.Nom(B), QStringLiteral("e"));
    EXPECT_EQ(Contenu->Editeur().NumeroArticleEnEdition(), 0u);
    // An entry refused abandons: nothing is written.
    Contenu->Saisie.clear();
    // The empty Saisie makes SaisirCellule return false, and the count stays at the earlier write.
    EXPECT_FALSE(Liste.ModifierLigne(0));
    EXPECT_EQ(Contenu->Ecritures, 1);
}

} // namespace
