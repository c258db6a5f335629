#include "foundation/OptionsLibrairies.h"
#include "tables/memory/Xi.h"
#include "tables/memory/tests/OptionEssai.h"

#include <gtest/gtest.h>

#include <thread>

namespace orv {

namespace {

struct TypeLigne
{
    uint32_t Code = 0;
    bool Visible = false;
    QString Libelle;
    bool operator==(const TypeLigne&) const = default;
};
BOOST_DESCRIBE_STRUCT(TypeLigne, (), (Code, Visible, Libelle))

int32_t ParCode(const TypeLigne& A, const TypeLigne& B, int32_t)
{
    return A.Code < B.Code ? -1 : (A.Code > B.Code ? 1 : 0);
}

TypeLigne Ligne(uint32_t ACode, const char* ALibelle = "", bool AVisible = true)
{
    return TypeLigne{ACode, AVisible, QString::fromLatin1(ALibelle)};
}

// A table of lines with a cursor, its unique index by code and an index of the visible lines.
class TXiLignes : public TXiC<TypeLigne>
{
public:
    TXiLignes()
    {
        ParCodes = CreerIndex(true, ComparaisonTypee<TypeLigne, ParCode>());
        Visibles = CreerIndex(false, ComparaisonTypee<TypeLigne, ParCode>(), QStringLiteral("Visible"));
    }
    TIndexComparaison<TypeLigne>* ParCodes;
    TIndexComparaison<TypeLigne>* Visibles;
};

} // namespace

TEST(XiCourant, NavigationOnAnEmptyTableAndPastTheEnds)
{
    TXiLignes xi;
    TGestionCourant<TypeLigne>* courant = xi.Courant();
    courant->Contenu = Ligne(9, "reste");
    EXPECT_FALSE(courant->AccederAuPremier(xi.ParCodes));
    EXPECT_EQ(courant->NumeroArticleCourant(), 0u);
    EXPECT_EQ(courant->Contenu, TypeLigne{});
    EXPECT_EQ(EtatAccesCourant(), 0);

    xi.Creer(Ligne(30, "c"));
    xi.Creer(Ligne(10, "a"));
    xi.Creer(Ligne(20, "b", false));
    ASSERT_TRUE(courant->AccederAuPremier(xi.ParCodes));
    EXPECT_EQ(courant->Contenu.Libelle, QStringLiteral("a"));
    ASSERT_TRUE(courant->Avancer(xi.ParCodes));
    ASSERT_TRUE(courant->Avancer(xi.ParCodes));
    EXPECT_EQ(courant->NumeroArticleCourant(), 1u);
    EXPECT_FALSE(courant->Avancer(xi.ParCodes));
    EXPECT_EQ(courant->NumeroArticleCourant(), 0u);
    // From no article (absent from the index), backwards starts at the last rank.
    ASSERT_TRUE(courant->Reculer(xi.ParCodes));
    EXPECT_EQ(courant->NumeroArticleCourant(), 1u);
    ASSERT_TRUE(courant->Reculer(xi.ParCodes));
    EXPECT_EQ(courant->NumeroArticleCourant(), 3u);
    // The last of a filtered index is its own last entry.
    ASSERT_TRUE(courant->AccederAuDernier(xi.Visibles));
    EXPECT_EQ(courant->NumeroArticleCourant(), 1u);
    ASSERT_TRUE(courant->AccederAuDernier(xi.IndexCreation()));
    EXPECT_EQ(courant->NumeroArticleCourant(), 3u);
    // Backwards from an article the filtered index leaves out: its last entry.
    ASSERT_TRUE(courant->Reculer(xi.Visibles));
    EXPECT_EQ(courant->NumeroArticleCourant(), 1u);
}

TEST(XiCourant, AccessStateTellsAKeyChangeAndIsPerThread)
{
    TXiLignes xi;
    xi.Creer(Ligne(10));
    xi.Creer(Ligne(10)); // refused by the unique index
    EXPECT_EQ(EtatAccesCourant(), EtatXi_CreationRefusee);
    xi.Creer(Ligne(20));
    auto* courant = xi.Courant();
    ASSERT_TRUE(courant->AccederAuPremier(xi.ParCodes));
    EXPECT_EQ(EtatAccesCourant(), 2); // the window held no key before
    ASSERT_TRUE(courant->AccederParRang(xi.ParCodes, 1));
    EXPECT_EQ(EtatAccesCourant(), 1);
    ASSERT_TRUE(courant->Avancer(xi.ParCodes));
    EXPECT_EQ(EtatAccesCourant(), 2);
    EXPECT_EQ(xi.DernierEtat(), 2);
    ASSERT_TRUE(courant->Acceder(1)); // no index: no key to compare
    EXPECT_EQ(EtatAccesCourant(), 1);
    int32_t autreThread = -1;
    std::thread([&] { autreThread = EtatAccesCourant(); }).join();
    EXPECT_EQ(autreThread, 0);
    xi.Supprimer(99);
    EXPECT_EQ(EtatAccesCourant(), EtatXi_SuppressionNonFaite);
}

TEST(XiCourant, WindowFollowsChangesOfTheCurrentArticle)
{
    TXiLignes xi;
    xi.Creer(Ligne(1, "un"));
    xi.Creer(Ligne(2, "deux"));
    auto* courant = xi.Courant();
    ASSERT_TRUE(courant->Acceder(2));

    // Another record written to the current article lands in the window.
    EXPECT_TRUE(xi.Modifier(2, Ligne(2, "DEUX")));
    EXPECT_EQ(courant->Contenu.Libelle, QStringLiteral("DEUX"));
    EXPECT_EQ(courant->IndexCourant(), nullptr);
    // The window itself written back.
    courant->Contenu.Libelle = QStringLiteral("edite");
    EXPECT_TRUE(xi.Modifier(2, &courant->Contenu));
    EXPECT_EQ(xi.GetArticleXi(2, ModeArticle_Exception)->FContenu.Libelle, QStringLiteral("edite"));
    // Another article's change leaves the window alone.
    EXPECT_TRUE(xi.Modifier(1, Ligne(1, "autre")));
    EXPECT_EQ(courant->Contenu.Libelle, QStringLiteral("edite"));

    xi.InitTransaction();
    xi.InitTransaction();
    EXPECT_TRUE(xi.Supprimer(2));
    EXPECT_EQ(courant->NumeroArticleCourant(), 0u);
    EXPECT_EQ(courant->Contenu, TypeLigne{});
    xi.Commit();
    EXPECT_EQ(courant->NumeroArticleCourant(), 0u);
    // The rollback that undoes the deletion reloads the article.
    xi.Rollback();
    EXPECT_EQ(courant->NumeroArticleCourant(), 2u);
    EXPECT_EQ(courant->Contenu.Libelle, QStringLiteral("edite"));

    xi.Vider();
    EXPECT_EQ(courant->NumeroArticleCourant(), 0u);
    EXPECT_EQ(courant->Contenu, TypeLigne{});
}

TEST(XiCourant, ARollbackReloadsTheWindowOrEmptiesIt)
{
    TXiLignes xi;
    xi.Creer(Ligne(1, "un"));
    auto* courant = xi.Courant();
    // The deleted article is not made current again once the cursor has moved on.
    ASSERT_TRUE(courant->Acceder(1));
    xi.InitTransaction();
    xi.Supprimer(1);
    EXPECT_FALSE(courant->AccederAuPremier(xi.ParCodes));
    xi.Rollback();
    EXPECT_EQ(courant->NumeroArticleCourant(), 0u);
    // The current article changed in the level comes back as it was.
    ASSERT_TRUE(courant->Acceder(1));
    xi.InitTransaction();
    xi.Modifier(1, Ligne(1, "modifie"));
    xi.Rollback();
    EXPECT_EQ(courant->Contenu.Libelle, QStringLiteral("un"));
    // An article created in the level and current at the rollback is gone with it.
    xi.InitTransaction();
    courant->Contenu = Ligne(3, "trois");
    ASSERT_EQ(courant->CreerEtAcceder(), 2u);
    xi.Rollback();
    EXPECT_EQ(courant->NumeroArticleCourant(), 0u);
    EXPECT_EQ(courant->Contenu, TypeLigne{});
}

TEST(XiCourant, EditingCreatingSavingAndRestoring)
{
    TXiLignes xi;
    auto* courant = xi.Courant();
    courant->Contenu = Ligne(5, "cinq");
    const uint32_t n = courant->CreerEtAcceder();
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(courant->NumeroArticleCourant(), 1u);
    EXPECT_EQ(courant->CreerEtAcceder(), 0u); // same code: refused
    EXPECT_EQ(courant->NumeroArticleCourant(), 1u);
    xi.Creer(Ligne(7, "sept"));
    xi.Creer(Ligne(3, "trois"));

    {
        TOptionEssai verification(OptionsLibrairies.xi.verifximodifie, true);
        ASSERT_TRUE(courant->Acceder(1));
        EXPECT_TRUE(courant->NonModifie());
        courant->Contenu.Visible = false;
        EXPECT_FALSE(courant->NonModifie());
        courant->AnnulerModifications();
        EXPECT_TRUE(courant->NonModifie());
        courant->Contenu.Libelle = QStringLiteral("cinq"); // an equal value in another string
        EXPECT_TRUE(courant->NonModifie());
        xi.TCustomXi::Supprimer(1);
        EXPECT_FALSE(courant->NonModifie());
        courant->Acceder(0);
        EXPECT_TRUE(courant->NonModifie());
    }
    ASSERT_TRUE(courant->Acceder(2));
    courant->Contenu.Code = 99;
    EXPECT_TRUE(courant->NonModifie()); // verifximodifie off

    ASSERT_TRUE(courant->Acceder(3));
    courant->Sauver();
    ASSERT_TRUE(courant->Acceder(2));
    courant->Sauver();
    courant->Acceder(0);
    EXPECT_TRUE(courant->Restaurer());
    EXPECT_EQ(courant->NumeroArticleCourant(), 2u);
    EXPECT_TRUE(courant->Restaurer());
    EXPECT_EQ(courant->NumeroArticleCourant(), 3u);
    EXPECT_FALSE(courant->Restaurer());
    EXPECT_EQ(courant->NumeroArticleCourant(), 3u);

    // Searching by the window's key: the first code not below it.
    courant->Contenu.Code = 6;
    EXPECT_EQ(courant->Chercher(xi.ParCodes), 2);
    EXPECT_EQ(courant->NumeroArticleCourant(), 2u);
    EXPECT_EQ(courant->Contenu.Code, 7u);
}

TEST(XiCourant, TypedReadsAndWalks)
{
    TXiLignes* xi = Creer<TXiLignes>();
    xi->Creer(Ligne(2, "b"));
    xi->Creer(Ligne(1, "a", false));
    TypeLigne lu = Ligne(8, "x");
    EXPECT_THROW(xi->GetArticle(5, lu), EExceptionArticleInexistant);
    EXPECT_FALSE(xi->TryGetArticle(0, lu));
    EXPECT_EQ(lu, TypeLigne{});
    lu = Ligne(8, "x");
    EXPECT_TRUE(xi->TryGetArticleSansInit(2, lu));
    EXPECT_EQ(lu.Libelle, QStringLiteral("a"));
    TArticle<TypeLigne>* article = nullptr;
    EXPECT_FALSE(xi->TryGetArticleXi(3, article));
    EXPECT_EQ(article, nullptr);
    EXPECT_TRUE(xi->TryGetArticleXi(1, article));
    EXPECT_EQ(article->FContenu.Code, 2u);
    EXPECT_EQ(xi->GetArticleXi(4, ModeArticle_Defaut)->FNumero, 0u);

    QString parNumero;
    for (TArticle<TypeLigne>* a : *xi)
        parNumero += a->FContenu.Libelle;
    EXPECT_EQ(parNumero, QStringLiteral("ba"));
    QString parCode;
    for (TArticle<TypeLigne>* a : *xi->ParCodes)
        parCode += a->FContenu.Libelle;
    EXPECT_EQ(parCode, QStringLiteral("ab"));

    TypeLigne cle = Ligne(1);
    EXPECT_EQ(xi->ParCodes->ChercherEtLire(cle), 2u);
    EXPECT_EQ(cle.Libelle, QStringLiteral("a"));
    TEnumerateurXi<TypeLigne> e;
    EXPECT_TRUE(e.InitialiserSurCle(xi->ParCodes, Ligne(2)));
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current()->FNumero, 1u);
    EXPECT_FALSE(e.MoveNext());
    EXPECT_EQ(e.Current()->FNumero, 0u); // the default article

    // Made through Creer, the table has its manager from the start; typed view through the
    // interface.
    Ref<IXiType<TypeLigne>> vue(static_cast<IXiType<TypeLigne>*>(xi));
    EXPECT_EQ(vue->GetXi(), xi);
    vue = nullptr;
    TObject::Free(xi);
}

namespace {
// A table class with state of its own that follows transactions.
class TXiCompteur : public TXiC<TypeLigne>
{
    ORV_XI_CLONE(TXiCompteur)
public:
    TXiCompteur() = default;
    TXiCompteur(TypeClone, const TXiCompteur& AOriginal) : TXiC<TypeLigne>(TypeClone{}, AOriginal) {}

    void AffecterEtat(const TCustomXi& AAutre) override
    {
        TXiC<TypeLigne>::AffecterEtat(AAutre);
        Creations = static_cast<const TXiCompteur&>(AAutre).Creations;
    }
    uint32_t Creer(const void* AEnregistrement) override
    {
        const uint32_t numero = TXiC<TypeLigne>::Creer(AEnregistrement);
        if (numero != 0)
            ++Creations;
        return numero;
    }
    using TXiC<TypeLigne>::Creer;

    int32_t Creations = 0;
};
} // namespace

TEST(XiCourant, StateOfADerivedTableFollowsItsTransactions)
{
    TXiCompteur xi;
    xi.Creer(Ligne(1));
    xi.InitTransaction();
    xi.Courant()->Contenu = Ligne(2);
    EXPECT_EQ(xi.Courant()->CreerEtAcceder(), 2u);
    EXPECT_EQ(xi.Creations, 2);
    xi.Rollback();
    EXPECT_EQ(xi.Creations, 1);
    EXPECT_EQ(xi.Courant()->NumeroArticleCourant(), 0u);
}

} // namespace orv
