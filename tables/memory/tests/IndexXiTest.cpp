#include "tables/memory/IndexXi.h"
#include "foundation/OptionsLibrairies.h"
#include "tables/memory/Xi.h"
#include "tables/memory/tests/OptionEssai.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>

namespace orv {

namespace {

struct TypeFiche
{
    uint32_t Cle = 0;
    int32_t Groupe = 0;
    bool Actif = false;
    QString Nom;
    uint32_t Rang = 0;
    uint32_t Parent = 0;
    bool operator==(const TypeFiche&) const = default;
};
BOOST_DESCRIBE_STRUCT(TypeFiche, (), (Cle, Groupe, Actif, Nom, Rang, Parent))

int32_t Signe(int64_t AValeur)
{
    return AValeur < 0 ? -1 : (AValeur > 0 ? 1 : 0);
}

int32_t ParCle(const TypeFiche& A, const TypeFiche& B, int32_t)
{
    return Signe(int64_t(A.Cle) - int64_t(B.Cle));
}

// Two key fields: Groupe, then Cle; level 1 compares Groupe alone.
int32_t ParGroupeEtCle(const TypeFiche& A, const TypeFiche& B, int32_t ANiveau)
{
    if (int32_t c = Signe(int64_t(A.Groupe) - int64_t(B.Groupe)))
        return c;
    return ANiveau == 1 ? 0 : Signe(int64_t(A.Cle) - int64_t(B.Cle));
}

int32_t ParNom(const TypeFiche& A, const TypeFiche& B)
{
    return A.Nom.compare(B.Nom);
}

class TXiFiches : public TXi<TypeFiche>
{
public:
    uint32_t Ajouter(uint32_t ACle, int32_t AGroupe = 0, bool AActif = false, const QString& ANom = QString())
    {
        TypeFiche f;
        f.Cle = ACle;
        f.Groupe = AGroupe;
        f.Actif = AActif;
        f.Nom = ANom;
        return Creer(f);
    }
    TypeFiche Lire(uint32_t ANumero) const
    {
        TypeFiche f;
        TryGetArticle(ANumero, f);
        return f;
    }
    template <class F>
    bool Changer(uint32_t ANumero, F AChangement)
    {
        TypeFiche f = Lire(ANumero);
        AChangement(f);
        return Modifier(ANumero, f);
    }
};

std::vector<uint32_t> Vecteur(const TCardinalDynArray& ANumeros)
{
    return ANumeros.VersVector();
}

std::vector<uint32_t> Marche(TIndexXi* AIndex)
{
    std::vector<uint32_t> numeros;
    TypeEnumerateur_Index curseur;
    curseur.Initialiser(AIndex);
    while (curseur.MoveNext())
        numeros.push_back(curseur.FNumero);
    return numeros;
}

} // namespace

TEST(IndexXi, AUniqueIndexRefusesAnEqualKeyAndLeavesTheTableUnchanged)
{
    TXiFiches xi;
    auto* index = xi.CreerIndex(true, ComparaisonTypee<TypeFiche, ParCle>());
    xi.Ajouter(30);
    const uint32_t n = xi.Ajouter(10);
    xi.Ajouter(20);
    xi.Supprimer(n);
    EXPECT_EQ(xi.Ajouter(20), 0u);
    EXPECT_EQ(xi.DernierEtat(), EtatXi_CreationRefusee);
    EXPECT_EQ(xi.HookRefus(), index);
    EXPECT_EQ(xi.NombreArticles(), 2);
    EXPECT_EQ(xi.NumerosLibres().Count(), 1);
    EXPECT_EQ(Vecteur(index->ListeNumeros()), (std::vector<uint32_t>{3, 1}));
    // A modification onto another article's key is refused too.
    EXPECT_FALSE(xi.Changer(1, [](TypeFiche& f) { f.Cle = 20; }));
    EXPECT_EQ(xi.DernierEtat(), EtatXi_ModificationRefusee);
    EXPECT_EQ(xi.Lire(1).Cle, 30u);
    // Moving a unique key moves its entry.
    EXPECT_TRUE(xi.Changer(1, [](TypeFiche& f) { f.Cle = 5; }));
    EXPECT_EQ(Vecteur(index->ListeNumeros()), (std::vector<uint32_t>{1, 3}));
    EXPECT_TRUE(xi.Changer(1, [](TypeFiche& f) { f.Cle = 25; }));
    EXPECT_EQ(Vecteur(index->ListeNumeros()), (std::vector<uint32_t>{3, 1}));
    EXPECT_EQ(index->Chercher(xi.Lire(1)), 1u);
}

TEST(IndexXi, NonUniqueArticlesWaitAndAreSortedInAtTheNextRead)
{
    TXiFiches xi;
    auto* index = xi.CreerIndex(false, ComparaisonTypee<TypeFiche, ParCle>());
    for (uint32_t cle : {5u, 3u, 5u, 1u, 3u, 5u})
        xi.Ajouter(cle);
    EXPECT_EQ(index->NombreEnAttente(), 6);
    EXPECT_EQ(index->NombreArticles(), 6);
    EXPECT_EQ(index->NombreEnAttente(), 0);
    // Equal keys by number.
    EXPECT_EQ(Vecteur(index->ListeNumeros()), (std::vector<uint32_t>{4, 2, 5, 1, 3, 6}));
    // A change outside the key leaves the entry where it is; a change of key sends it back to
    // the pending set.
    EXPECT_TRUE(xi.Changer(3, [](TypeFiche& f) { f.Nom = QStringLiteral("x"); }));
    EXPECT_EQ(index->NombreEnAttente(), 0);
    EXPECT_TRUE(xi.Changer(3, [](TypeFiche& f) { f.Cle = 0; }));
    EXPECT_EQ(index->NombreEnAttente(), 1);
    EXPECT_EQ(Vecteur(index->ListeNumeros()), (std::vector<uint32_t>{3, 4, 2, 5, 1, 6}));
    // A pending article deleted leaves no entry.
    xi.Ajouter(2);
    EXPECT_TRUE(xi.Supprimer(7));
    EXPECT_EQ(index->NombreEnAttente(), 0);
    EXPECT_EQ(index->NombreArticles(), 6);
}

TEST(IndexXi, SearchesByKeyAndByLeadingFields)
{
    TXiFiches xi;
    auto* index = xi.CreerIndex(false, ComparaisonTypee<TypeFiche, ParGroupeEtCle>());
    // Numbers 1 to 6: (groupe, cle) = (2,1) (1,9) (2,1) (1,3) (3,0) (2,4).
    const std::pair<int32_t, uint32_t> fiches[] = {{2, 1}, {1, 9}, {2, 1}, {1, 3}, {3, 0}, {2, 4}};
    for (auto [groupe, cle] : fiches)
        xi.Ajouter(cle, groupe);
    EXPECT_EQ(Vecteur(index->ListeNumeros()), (std::vector<uint32_t>{4, 2, 1, 3, 6, 5}));

    TypeFiche cle;
    cle.Groupe = 2;
    cle.Cle = 1;
    bool egal = false;
    EXPECT_EQ(index->ChercherRang(&cle, 0, egal), 3);
    EXPECT_TRUE(egal);
    EXPECT_EQ(Vecteur(index->ChercherNumeros(cle, 0)), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(Vecteur(index->ChercherNumeros(cle, 1)), (std::vector<uint32_t>{1, 3, 6}));
    int32_t premier = 0;
    EXPECT_EQ(index->CompterEgaux(&cle, 1, premier), 3);
    EXPECT_EQ(premier, 3);
    EXPECT_EQ(index->ChercherArticles(&cle, 0).size(), 2u);

    cle.Cle = 2; // absent: rank of the next key, no number
    EXPECT_EQ(index->ChercherRang(&cle, 0, egal), 5);
    EXPECT_FALSE(egal);
    EXPECT_EQ(index->ChercherNumero(&cle, 0), 0u);
    EXPECT_TRUE(index->ChercherNumeros(cle, 0).IsEmpty());
    cle.Groupe = 9;
    EXPECT_EQ(index->ChercherRang(&cle, 0, egal), 7);

    cle.Groupe = 1;
    cle.Cle = 9;
    EXPECT_EQ(index->ChercherEtLire(cle), 2u);

    TypeEnumerateur_Index curseur;
    cle.Groupe = 2;
    EXPECT_TRUE(curseur.InitialiserSurCle(index, &cle, 1));
    std::vector<uint32_t> suite;
    while (curseur.MoveNext())
        suite.push_back(curseur.FNumero);
    EXPECT_EQ(suite, (std::vector<uint32_t>{1, 3, 6, 5}));

    // Number lists in index order: missing numbers dropped, duplicates kept or not.
    EXPECT_EQ(Vecteur(index->TrierNumeros({5, 1, 99, 4, 1}, false)), (std::vector<uint32_t>{4, 1, 1, 5}));
    EXPECT_EQ(Vecteur(index->TrierNumeros({5, 1, 99, 4, 1}, true)), (std::vector<uint32_t>{4, 1, 5}));
}

TEST(IndexXi, ABooleanFieldFilterFilesArticlesInAndOut)
{
    TXiFiches xi;
    auto* actifs = xi.CreerIndex(true, ComparaisonTypee<TypeFiche, ParCle>(), QStringLiteral("Actif"));
    auto* inactifs = xi.CreerIndex(false, ComparaisonTypee<TypeFiche, ParCle>(), QStringLiteral("!actif"));
    xi.Ajouter(3, 0, true);
    xi.Ajouter(1, 0, false);
    xi.Ajouter(2, 0, true);
    // Left out of the unique filtered index, an equal key is no duplicate.
    EXPECT_EQ(xi.Ajouter(3, 0, false), 4u);
    EXPECT_EQ(Vecteur(actifs->ListeNumeros()), (std::vector<uint32_t>{3, 1}));
    EXPECT_EQ(Vecteur(inactifs->ListeNumeros()), (std::vector<uint32_t>{2, 4}));
    EXPECT_FALSE(xi.Changer(4, [](TypeFiche& f) { f.Actif = true; }));
    EXPECT_TRUE(xi.Changer(1, [](TypeFiche& f) { f.Actif = false; }));
    EXPECT_TRUE(xi.Changer(4, [](TypeFiche& f) { f.Actif = true; }));
    EXPECT_EQ(Vecteur(actifs->ListeNumeros()), (std::vector<uint32_t>{3, 4}));
    EXPECT_EQ(Vecteur(inactifs->ListeNumeros()), (std::vector<uint32_t>{2, 1}));
    EXPECT_THROW(xi.CreerIndex(false, ComparaisonTypee<TypeFiche, ParCle>(), QStringLiteral("Nom")),
                 EArgumentException);
    EXPECT_THROW(xi.CreerIndex(false, ComparaisonTypee<TypeFiche, ParCle>(), QStringLiteral("Absent")),
                 EArgumentException);
    EXPECT_EQ(xi.ListeIndexes(), (std::vector<TIndexComparaison_*>{actifs, inactifs}));
}

TEST(IndexXi, NumberingIndexSkipsFreeNumbers)
{
    TXiFiches xi;
    for (int i = 0; i < 6; ++i)
        xi.Ajouter(0);
    xi.Supprimer(2);
    xi.Supprimer(5);
    TIndexXi* creation = xi.IndexCreation();
    std::vector<uint32_t> parRang;
    for (int32_t rang = 0; rang <= 5; ++rang)
        parRang.push_back(creation->NumeroParRang(rang));
    EXPECT_EQ(parRang, (std::vector<uint32_t>{0, 1, 3, 4, 6, 0}));
    EXPECT_EQ(creation->RangDuNumero(4), 3);
    EXPECT_EQ(creation->RangDuNumero(5), 0);
    EXPECT_EQ(creation->RangDuNumero(7), 0);
    EXPECT_EQ(Marche(creation), (std::vector<uint32_t>{1, 3, 4, 6}));

    // With more than 7 free numbers the search bisects; it agrees with a walk over the numbers.
    std::mt19937 aleatoire(5);
    for (int essai = 0; essai < 40; ++essai) {
        TXiFiches grande;
        const int total = 20 + int(aleatoire() % 60);
        for (int i = 0; i < total; ++i)
            grande.Ajouter(0);
        for (int i = 0; i < total / 2; ++i)
            grande.Supprimer(1 + aleatoire() % uint32_t(total - 1));
        const std::vector<uint32_t> vivants = Vecteur(grande.ListeNumeros());
        for (size_t rang = 1; rang <= vivants.size(); ++rang) {
            ASSERT_EQ(grande.IndexCreation()->NumeroParRang(int32_t(rang)), vivants[rang - 1]);
            ASSERT_EQ(grande.IndexCreation()->RangDuNumero(vivants[rang - 1]), int32_t(rang));
        }
    }
}

TEST(IndexXi, AWalkEndsWhenItsCurrentArticleIsDeletedAndFollowsOneMovedForward)
{
    TXiFiches xi;
    auto* index = xi.CreerIndex(true, ComparaisonTypee<TypeFiche, ParCle>());
    for (uint32_t cle = 1; cle <= 5; ++cle)
        xi.Ajouter(cle * 10);
    TypeEnumerateur_Index curseur;
    curseur.Initialiser(index);
    ASSERT_TRUE(curseur.MoveNext());
    ASSERT_TRUE(curseur.MoveNext());
    EXPECT_EQ(curseur.FNumero, 2u);
    xi.Supprimer(2);
    EXPECT_FALSE(curseur.MoveNext());

    curseur.Initialiser(index);
    ASSERT_TRUE(curseur.MoveNext());
    EXPECT_EQ(curseur.FNumero, 1u);
    xi.Changer(1, [](TypeFiche& f) { f.Cle = 35; }); // now between 3 and 4
    ASSERT_TRUE(curseur.MoveNext());
    EXPECT_EQ(curseur.FNumero, 4u);
    ASSERT_TRUE(curseur.MoveNext());
    EXPECT_EQ(curseur.FNumero, 5u);
    EXPECT_FALSE(curseur.MoveNext());

    TypeFiche lu;
    curseur.Initialiser(index);
    EXPECT_TRUE(curseur.LireSuivant(&lu));
    EXPECT_EQ(lu.Cle, 30u);
}

TEST(IndexXi, CheckingTheOrderCatchesACompareFunctionThatIsNoOrder)
{
    TOptionEssai verification(OptionsLibrairies.xi.verifindexes, true);
    // Sound indexes pass every check.
    {
        TXiFiches xi;
        auto* index = xi.CreerIndex(false, ComparaisonTypee<TypeFiche, ParCle>());
        for (uint32_t cle : {4u, 4u, 1u, 9u})
            xi.Ajouter(cle);
        EXPECT_NO_THROW(index->VerifierTri());
        EXPECT_EQ(index->NombreArticles(), 4);
    }
    // "Everything is greater than everything": each insertion goes first, so the list ends up
    // out of order and the check after the next unique insertion raises.
    TXiFiches xi;
    xi.CreerIndex(true, {[](void*, const void*, const void*, int32_t) { return 1; }, nullptr});
    xi.Ajouter(1);
    try {
        xi.Ajouter(2);
        FAIL() << "no sort error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Erreur de tri !"));
    }
    // Equal keys in a unique index.
    TXiFiches doublons;
    auto* index = doublons.CreerIndex(true, ComparaisonTypee<TypeFiche, ParCle>());
    doublons.Ajouter(1);
    doublons.Ajouter(2);
    doublons.GetArticleXi(2, ModeArticle_Exception)->FContenu.Cle = 1; // behind the table's back
    try {
        index->VerifierTri();
        FAIL() << "no duplicate error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Erreur de tri (doublon) !"));
    }
    // Deleting the changed article still removes its entry.
    TOptionEssai sansVerification(OptionsLibrairies.xi.verifindexes, false);
    doublons.GetArticleXi(2, ModeArticle_Exception)->FContenu.Cle = 0;
    EXPECT_TRUE(doublons.Supprimer(2));
    EXPECT_EQ(Vecteur(index->ListeNumeros()), std::vector<uint32_t>{1});
}

TEST(IndexXi, AnIndexMadeOnAFilledTableFilesItsArticles)
{
    TXiFiches xi;
    for (uint32_t cle : {3u, 1u, 2u})
        xi.Ajouter(cle);
    auto* index = xi.CreerIndex(true, ComparaisonTypee<TypeFiche, ParCle>());
    EXPECT_EQ(Vecteur(index->ListeNumeros()), (std::vector<uint32_t>{2, 3, 1}));
    EXPECT_EQ(xi.Ajouter(2), 0u);
}

TEST(IndexXi, FindingAnIndexByItsLeadingFields)
{
    TXiFiches xi;
    TInfoChamp* a = xi.GetInfosChamps()->GetInfoChamp(QStringLiteral("Cle"));
    TInfoChamp* b = xi.GetInfosChamps()->GetInfoChamp(QStringLiteral("Groupe"));
    TInfoChamp* c = xi.GetInfosChamps()->GetInfoChamp(QStringLiteral("Nom"));
    auto* nonUniqueABC = xi.CreerIndex(false, {QStringLiteral("Cle"), QStringLiteral("Groupe"), QStringLiteral("Nom")});
    xi.CreerIndex(true, {QStringLiteral("Groupe"), QStringLiteral("Cle")}, QStringLiteral("Actif"));
    auto* uniqueBA = xi.CreerIndex(true, {QStringLiteral("groupe"), QStringLiteral("!cle")});
    EXPECT_EQ(xi.ChercherIndex({a, b}), uniqueBA);  // unique preferred; filtered skipped
    EXPECT_EQ(xi.ChercherIndex({a}), nonUniqueABC); // leading field of one index only
    EXPECT_EQ(xi.ChercherIndex({c}), nullptr);      // not leading
    EXPECT_EQ(xi.ChercherIndex({b, a, c}), nonUniqueABC);
    EXPECT_EQ(xi.ChercherIndex({}), nullptr);
    // An index made from a compare function has no key fields to be found by.
    TXiFiches autre;
    autre.CreerIndex(true, ComparaisonTypee<TypeFiche, ParCle>());
    EXPECT_EQ(autre.ChercherIndex({autre.GetInfosChamps()->GetInfoChamp(QStringLiteral("Cle"))}), nullptr);
}

TEST(IndexXi, SortingNumberListsByAComparison)
{
    TXiFiches xi;
    for (const char* nom : {"c", "a", "b", "a"})
        xi.Ajouter(0, 0, false, QString::fromLatin1(nom));
    const auto parNom = ComparaisonArticlesTypee<TypeFiche, ParNom>();
    EXPECT_EQ(Vecteur(TrierNumerosParComparaison(&xi, {1, 2, 3, 4, 9}, false, {}, parNom)),
              (std::vector<uint32_t>{2, 4, 3, 1}));
    const TFonctionFiltreArticle pairs{[](void*, uint32_t ANumero, const void*) { return ANumero % 2 == 0; }, nullptr};
    EXPECT_EQ(Vecteur(TrierNumerosParComparaison(&xi, {4, 2, 4, 1}, true, pairs, parNom)),
              (std::vector<uint32_t>{2, 4}));
}

TEST(IndexXi, ARankFieldFollowsTheCompareOrder)
{
    TXiFiches xi;
    for (const char* nom : {"d", "b", "a", "c"})
        xi.Ajouter(0, 0, false, QString::fromLatin1(nom));
    Ref<IChampTri> tri;
    xi.CreerChampTri(QStringLiteral("Rang"), tri, ComparaisonArticlesTypee<TypeFiche, ParNom>());
    tri->MettreAJour();
    std::vector<uint32_t> rangs;
    for (uint32_t n = 1; n <= 4; ++n)
        rangs.push_back(xi.Lire(n).Rang);
    EXPECT_EQ(rangs, (std::vector<uint32_t>{4, 2, 1, 3}));
    xi.Changer(1, [](TypeFiche& f) { f.Nom = QStringLiteral("0"); });
    xi.Supprimer(3);
    tri->MettreAJour();
    EXPECT_EQ(xi.Lire(1).Rang, 1u);
    EXPECT_EQ(xi.Lire(2).Rang, 2u);
    EXPECT_EQ(xi.Lire(4).Rang, 3u);
    EXPECT_THROW(xi.CreerChampTri(QStringLiteral("Nom"), tri, {}), EArgumentException);
}

TEST(IndexXi, ATreeRankFieldPutsParentsBeforeChildren)
{
    TXiFiches xi;
    // 1 "b" root; 2 "a" root; 3 "z" child of 2; 4 "a" child of 1; 5 "y" child of 2; 6 "c" child of 3.
    const std::pair<const char*, uint32_t> fiches[] = {{"b", 0}, {"a", 0}, {"z", 2}, {"a", 1}, {"y", 2}, {"c", 3}};
    for (auto [nom, parent] : fiches) {
        TypeFiche f;
        f.Nom = QString::fromLatin1(nom);
        f.Parent = parent;
        xi.Creer(f);
    }
    Ref<IChampTri> tri;
    xi.CreerChampTriAvecParente(QStringLiteral("Rang"), QStringLiteral("Parent"), tri,
                                ComparaisonArticlesTypee<TypeFiche, ParNom>());
    tri->MettreAJour();
    std::vector<uint32_t> ordre(6);
    for (uint32_t n = 1; n <= 6; ++n)
        ordre[xi.Lire(n).Rang - 1] = n;
    EXPECT_EQ(ordre, (std::vector<uint32_t>{2, 5, 3, 6, 1, 4}));

    // A cycle of parents neither hangs nor crashes.
    xi.Changer(2, [](TypeFiche& f) { f.Parent = 6; });
    tri->MettreAJour();
    std::set<uint32_t> rangs;
    for (uint32_t n = 1; n <= 6; ++n)
        rangs.insert(xi.Lire(n).Rang);
    EXPECT_EQ(rangs.size(), 6u);
}

TEST(IndexXi, ABooleanFieldFollowsItsFunctionParentsFirst)
{
    // Parents: 2 of 1, 3 of 4 (which comes after it).
    TXiFiches xi;
    for (uint32_t parent : {0u, 1u, 4u, 0u}) {
        TypeFiche f;
        f.Parent = parent;
        xi.Creer(f);
    }
    std::vector<uint32_t> appels;
    struct TContexte
    {
        TXiFiches* Xi;
        std::vector<uint32_t>* Appels;
    } contexte{&xi, &appels};
    // An article is active when its number is odd or its parent is active.
    const TFonctionChampBool fonction{[](void* AContexte, uint32_t ANumero) {
                                          auto* c = static_cast<TContexte*>(AContexte);
                                          c->Appels->push_back(ANumero);
                                          const TypeFiche f = c->Xi->Lire(ANumero);
                                          return ANumero % 2 == 1 || (f.Parent != 0 && c->Xi->Lire(f.Parent).Actif);
                                      },
                                      &contexte};
    Ref<IMajChampBool> maj;
    xi.CreerCalculChampBoolAvecParente(QStringLiteral("Actif"), QStringLiteral("Parent"), maj, fonction);
    maj->MettreAJour();
    EXPECT_EQ(appels, (std::vector<uint32_t>{1, 2, 4, 3}));
    std::vector<bool> actifs;
    for (uint32_t n = 1; n <= 4; ++n)
        actifs.push_back(xi.Lire(n).Actif);
    EXPECT_EQ(actifs, (std::vector<bool>{true, true, true, false}));

    Ref<IMajChampBool> simple;
    xi.CreerCalculChampBool(QStringLiteral("Actif"), simple,
                            {[](void*, uint32_t ANumero) { return ANumero > 2; }, nullptr});
    simple->MettreAJour();
    actifs.clear();
    for (uint32_t n = 1; n <= 4; ++n)
        actifs.push_back(xi.Lire(n).Actif);
    EXPECT_EQ(actifs, (std::vector<bool>{false, false, true, true}));
}

// Random changes and nested transactions; after each step every index equals a stable sort of
// the live articles it files (key, then mode, then number) and a unique index never holds an
// equal key twice.
TEST(IndexXi, RandomChangesKeepEveryIndexEqualToAStableSort)
{
    std::mt19937 aleatoire(424242);
    TOptionEssai verification(OptionsLibrairies.xi.verifindexes, false);
    TXiFiches xi;
    auto* unique = xi.CreerIndex(true, ComparaisonTypee<TypeFiche, ParCle>());
    auto* nonUnique = xi.CreerIndex(false, ComparaisonTypee<TypeFiche, ParGroupeEtCle>());
    auto* actifsUniques = xi.CreerIndex(true, ComparaisonTypee<TypeFiche, ParGroupeEtCle>(), QStringLiteral("Actif"));
    auto* inactifs = xi.CreerIndex(false, ComparaisonTypee<TypeFiche, ParCle>(), QStringLiteral("!Actif"));
    // A mode function of its own: unique for group 0, non-unique for 1, left out for 2.
    const TFonctionModeIndexation parGroupe{
        [](void*, const void* AEnregistrement) {
            static const TypeModeIndexation modes[] = {
                TypeModeIndexation::modeUnique, TypeModeIndexation::modeNonUnique, TypeModeIndexation::modeNonIndexe};
            return modes[static_cast<const TypeFiche*>(AEnregistrement)->Groupe % 3];
        },
        nullptr};
    auto* mixte = Creer<TIndexComparaison<TypeFiche>>(&xi, nullptr, parGroupe, ComparaisonTypee<TypeFiche, ParCle>());

    struct TVue
    {
        TIndexComparaison_* Index;
        TFonctionComparaison Comparaison;
    };
    const TVue vues[] = {{unique, ComparaisonTypee<TypeFiche, ParCle>()},
                         {nonUnique, ComparaisonTypee<TypeFiche, ParGroupeEtCle>()},
                         {actifsUniques, ComparaisonTypee<TypeFiche, ParGroupeEtCle>()},
                         {inactifs, ComparaisonTypee<TypeFiche, ParCle>()},
                         {mixte, ComparaisonTypee<TypeFiche, ParCle>()}};

    auto verifier = [&] {
        const std::vector<uint32_t> vivants = Vecteur(xi.ListeNumeros());
        ASSERT_EQ(Marche(xi.IndexCreation()), vivants);
        for (const TVue& vue : vues) {
            std::vector<uint32_t> attendu;
            for (uint32_t n : vivants)
                if (vue.Index->ModeDe(&xi.GetArticleXi(n, ModeArticle_Exception)->FContenu) !=
                    TypeModeIndexation::modeNonIndexe)
                    attendu.push_back(n);
            std::stable_sort(attendu.begin(), attendu.end(), [&](uint32_t A, uint32_t B) {
                const TypeFiche a = xi.Lire(A);
                const TypeFiche b = xi.Lire(B);
                if (int32_t c = vue.Comparaison(&a, &b, 0))
                    return c < 0;
                return uint8_t(vue.Index->ModeDe(&a)) < uint8_t(vue.Index->ModeDe(&b));
            });
            ASSERT_EQ(Vecteur(vue.Index->ListeNumeros()), attendu) << vue.Index->ToString().toStdString();
            ASSERT_NO_THROW(vue.Index->VerifierTri());
            if (aleatoire() % 8 == 0) {
                ASSERT_EQ(Marche(vue.Index), attendu);
            }
        }
    };

    int niveaux = 0;
    int refus = 0;
    for (int pas = 0; pas < 6000; ++pas) {
        const int choix = int(aleatoire() % 100);
        const std::vector<uint32_t> vivants = Vecteur(xi.ListeNumeros());
        TypeFiche f;
        f.Cle = aleatoire() % 150;
        f.Groupe = int32_t(aleatoire() % 4);
        f.Actif = aleatoire() % 2 == 0;
        if (choix < 35) {
            if (xi.Creer(f) == 0)
                ++refus;
        } else if (choix < 60 && !vivants.empty()) {
            const uint32_t n = vivants[aleatoire() % vivants.size()];
            TypeFiche ancienne = xi.Lire(n);
            // Often only part of the record changes.
            if (aleatoire() % 2)
                f.Cle = ancienne.Cle;
            if (aleatoire() % 3 == 0)
                f.Groupe = ancienne.Groupe;
            if (!xi.Modifier(n, f))
                ++refus;
        } else if (choix < 80 && !vivants.empty()) {
            ASSERT_TRUE(xi.Supprimer(vivants[aleatoire() % vivants.size()]));
        } else if (choix < 88 && niveaux < 6) {
            xi.InitTransaction();
            ++niveaux;
        } else if (choix < 94 && niveaux > 0) {
            xi.Commit();
            --niveaux;
        } else if (choix < 99 && niveaux > 0) {
            xi.Rollback();
            --niveaux;
        } else if (choix == 99) {
            xi.Vider();
        }
        // Reads in the middle of a level sort pending entries in; leave some pending at times.
        if (aleatoire() % 4 != 0) {
            verifier();
            if (HasFatalFailure()) {
                FAIL() << "step " << pas;
            }
        }
    }
    while (niveaux-- > 0)
        xi.Rollback();
    verifier();
    EXPECT_GT(refus, 0);
}

namespace {

// An index of the script below with the order it must give.
struct TIndexSuivi
{
    TIndexComparaison_* Index;
    TFonctionComparaison Comparaison;
};

// The live articles that AIndex files, in entry order: key, then mode, then number.
std::vector<uint32_t> OrdreAttendu(TXiFiches& AXi, const TIndexSuivi& ASuivi)
{
    std::vector<uint32_t> attendu;
    for (uint32_t n : Vecteur(AXi.ListeNumeros()))
        if (ASuivi.Index->ModeDe(&AXi.GetArticleXi(n, ModeArticle_Exception)->FContenu) !=
            TypeModeIndexation::modeNonIndexe)
            attendu.push_back(n);
    std::stable_sort(attendu.begin(), attendu.end(), [&](uint32_t A, uint32_t B) {
        const TypeFiche a = AXi.Lire(A);
        const TypeFiche b = AXi.Lire(B);
        if (int32_t c = ASuivi.Comparaison(&a, &b, 0))
            return c < 0;
        return uint8_t(ASuivi.Index->ModeDe(&a)) < uint8_t(ASuivi.Index->ModeDe(&b));
    });
    return attendu;
}

// Plays one script on a table of three articles with three indexes. Script: T opens a level,
// + creates, - deletes the first live article, m changes the first live article's key, group
// and flag, V empties the table, I adds three indexes (unique, non-unique, filtered), X
// destroys the oldest index, c commits, r rolls back. After each step every index files
// exactly the live articles, in order, and its order check passes.
void JouerScriptIndexes(const char* AScript)
{
    TXiFiches xi;
    uint32_t prochaineCle = 10;
    auto ajouter = [&] {
        prochaineCle += 10;
        return xi.Ajouter(prochaineCle, int32_t(prochaineCle % 3), prochaineCle % 20 == 0);
    };
    for (int i = 0; i < 3; ++i)
        ajouter();
    std::vector<TIndexSuivi> indexes;
    auto ajouterIndexes = [&] {
        indexes.push_back(
            {xi.CreerIndex(true, ComparaisonTypee<TypeFiche, ParCle>()), ComparaisonTypee<TypeFiche, ParCle>()});
        indexes.push_back({xi.CreerIndex(false, ComparaisonTypee<TypeFiche, ParGroupeEtCle>()),
                           ComparaisonTypee<TypeFiche, ParGroupeEtCle>()});
        indexes.push_back({xi.CreerIndex(true, ComparaisonTypee<TypeFiche, ParCle>(), QStringLiteral("Actif")),
                           ComparaisonTypee<TypeFiche, ParCle>()});
    };
    ajouterIndexes();
    // False at the first index that is wrong.
    auto verifier = [&] {
        for (const TIndexSuivi& suivi : indexes) {
            const std::vector<uint32_t> liste = Vecteur(suivi.Index->ListeNumeros());
            const std::vector<uint32_t> attendu = OrdreAttendu(xi, suivi);
            EXPECT_EQ(liste, attendu) << suivi.Index->ToString().toStdString();
            // The order check reads the articles of the entries: only on a list of live ones.
            if (liste != attendu)
                return false;
            try {
                suivi.Index->VerifierTri();
            } catch (const Exception& e) {
                ADD_FAILURE() << e.Message().toStdString();
                return false;
            }
        }
        return true;
    };
    auto premier = [&] { return Vecteur(xi.ListeNumeros()).at(0); };
    for (const char* pas = AScript; *pas; ++pas) {
        SCOPED_TRACE(std::string(AScript, size_t(pas - AScript + 1)));
        switch (*pas) {
        case 'T': xi.InitTransaction(); break;
        case '+': ASSERT_NE(ajouter(), 0u); break;
        case '-': ASSERT_TRUE(xi.Supprimer(premier())); break;
        case 'm':
            ASSERT_TRUE(xi.Changer(premier(), [](TypeFiche& f) {
                f.Cle += 5;
                f.Groupe += 1;
                f.Actif = !f.Actif;
            }));
            break;
        case 'V': xi.Vider(); break;
        case 'I': ajouterIndexes(); break;
        case 'X':
            TObject::Free(indexes.front().Index);
            indexes.erase(indexes.begin());
            break;
        case 'c': ASSERT_NO_THROW(xi.Commit()); break;
        case 'r': ASSERT_NO_THROW(xi.Rollback()); break;
        default: FAIL() << "unknown step";
        }
        if (!verifier())
            return;
    }
    ASSERT_FALSE(xi.EnTransaction());
    // The indexes go on: a new article (whose filing checks the order) and a level rolled back.
    ASSERT_NE(ajouter(), 0u);
    xi.InitTransaction();
    ajouter();
    xi.Rollback();
    verifier();
}

} // namespace

// Indexes that join or leave a table while transaction levels are under way, the levels then
// ended in every order.
TEST(IndexXi, IndexesThatJoinOrLeaveInsideALevelFollowItsEnd)
{
    TOptionEssai verification(OptionsLibrairies.xi.verifindexes, true);
    const char* const scripts[] = {
        // added inside one level
        "TI+r",
        "T+Ir",
        "T+I+r",
        "T+I-r",
        "T+Imr",
        "T+IVr",
        "T+I+c",
        "T+I-c",
        // nested levels, the index added in the outer or the inner one
        "T+TI+rr",
        "T+T+Irr",
        "T+T+I+cr",
        "T+T+I+cc",
        "T+T+I+rc",
        "T+IT+rr",
        "T+IT+cr",
        "T+IT-rc",
        "T+IT+cc",
        // levels opened without a change before the one that holds the index
        "TT+I+rr",
        "TT+I+cr",
        "T+TTI+rrr",
        "T+TI+Tc+rr",
        // indexes that leave during a level, some replaced at once
        "T+X+r",
        "T+X+c",
        "T+XI+r",
        "T+XI+c",
        "T+T+X+rr",
        "T+T+XI+cr",
        "T+XT+I+rc",
        "T+IT+XX+rr",
        "T+I+XXX+r",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        JouerScriptIndexes(script);
    }
}

namespace {

struct TypeHoraire
{
    uint32_t Debut = 0;
    uint32_t Fin = 0;
    bool Ferme = false;
    bool operator==(const TypeHoraire&) const = default;
};
BOOST_DESCRIBE_STRUCT(TypeHoraire, (), (Debut, Fin, Ferme))

struct TypeSeance
{
    QString Nom;
    TypeHoraire Horaire;
    std::array<uint32_t, 2> Salles{};
    uint32_t Rang = 0;
    bool operator==(const TypeSeance&) const = default;
};
BOOST_DESCRIBE_STRUCT(TypeSeance, (), (Nom, Horaire, Salles, Rang))

TypeSeance Seance(const char* ANom, uint32_t ADebut, uint32_t ASalle = 0, bool AFerme = false)
{
    TypeSeance s;
    s.Nom = QString::fromLatin1(ANom);
    s.Horaire.Debut = ADebut;
    s.Horaire.Ferme = AFerme;
    s.Salles[1] = ASalle;
    return s;
}

} // namespace

// Keys, filters and maintained fields reach nested record fields and array elements by name.
TEST(IndexXi, IndexesByFieldNamesReachNestedFields)
{
    TXi<TypeSeance> xi;
    EXPECT_EQ(xi.GetInfosChamps(), xi.GetInfosChamps()); // built once
    auto* parDebut = xi.CreerIndex(false, {QStringLiteral("horaire.debut"), QStringLiteral("!Nom")});
    auto* ouvertes = xi.CreerIndex(true, {QStringLiteral("Salles[1]")}, QStringLiteral("!Horaire.Ferme"));
    xi.Creer(Seance("a", 9, 1));
    xi.Creer(Seance("b", 8, 2));
    xi.Creer(Seance("c", 9, 1, true)); // closed: left out of the unique index
    xi.Creer(Seance("d", 9, 3));
    EXPECT_EQ(Vecteur(parDebut->ListeNumeros()), (std::vector<uint32_t>{2, 4, 3, 1}));
    EXPECT_EQ(Vecteur(ouvertes->ListeNumeros()), (std::vector<uint32_t>{1, 2, 4}));
    EXPECT_EQ(xi.Creer(Seance("e", 1, 2)), 0u);
    EXPECT_EQ(xi.HookRefus(), ouvertes);

    // The comparer's text follows the class name.
    EXPECT_EQ(parDebut->ToString(), parDebut->ClassName() + QStringLiteral(" [Horaire.Debut, !Nom]"));
    EXPECT_EQ(xi.ChercherIndex({xi.GetInfosChamps()->GetInfoChamp(QStringLiteral("Horaire.Debut"))}), parDebut);

    // A rank field kept by name on a nested record works like a top-level one.
    Ref<IChampTri> tri;
    xi.CreerChampTri(QStringLiteral("Rang"), tri,
                     {[](void*, const void* A, const void* B) {
                          return static_cast<const TypeSeance*>(A)->Nom.compare(static_cast<const TypeSeance*>(B)->Nom);
                      },
                      nullptr});
    tri->MettreAJour();
    TypeSeance lue;
    xi.GetArticle(4, lue);
    EXPECT_EQ(lue.Rang, 4u);
    EXPECT_THROW(xi.CreerChampTri(QStringLiteral("Horaire"), tri, {}), EArgumentException);
    EXPECT_THROW(xi.CreerIndex(false, {QStringLiteral("x")}, QStringLiteral("Horaire.Debut")),
                 EExceptionErreurCreationIndex);
}

TEST(IndexXi, AnIndexByFieldNamesThatCannotBeBuiltLeavesTheTableAsItWas)
{
    TXi<TypeSeance> xi;
    xi.Creer(Seance("a", 1));
    const size_t hooks = xi.Hooks().size();
    try {
        xi.CreerIndex(true, {QStringLiteral("Nom"), QStringLiteral("Horaire.Absent")});
        FAIL() << "no exception";
    } catch (const EExceptionErreurCreationIndex& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Erreur lors de la création de l'index : Champ \"Horaire.Absent\" "
                                              "inexistant ou infos RTTI non renseignées ! : "));
    }
    // A filter field that is no Boolean is refused after the comparer was made: nothing leaks.
    EXPECT_THROW(xi.CreerIndex(true, {QStringLiteral("Nom")}, QStringLiteral("Horaire.Debut")), EArgumentException);
    EXPECT_EQ(xi.Hooks().size(), hooks);
}

TEST(IndexXi, ReferenceIndexesAreNonUniqueAndSaySo)
{
    TXi<TypeSeance> xi;
    xi.Creer(Seance("a", 1, 7));
    xi.Creer(Seance("b", 2, 7));
    TInfoChamp* salle = xi.GetInfosChamps()->GetInfoChamp(QStringLiteral("Salles[1]"));
    TIndexComparaisonInterne_* index = CreerIndexInterne(&xi, TComparateurChamps::CreerDepuisInfosChamps({salle}));
    EXPECT_EQ(index->ToString(), QStringLiteral("IndexReferencement : TIndexComparaisonInterne_ [Salles[1]]"));
    EXPECT_EQ(Vecteur(index->ChercherNumeros(&xi.GetArticleXi(1, ModeArticle_Exception)->FContenu, 1)),
              (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(xi.ChercherIndex({salle}), index);
}

} // namespace orv

namespace orv {

namespace {

// A table with indexes of every kind a read fills: unique by key, unique by name (case
// ignored) among the active articles, non-unique by group and key.
struct TTableLot
{
    TTableLot()
    {
        Indexes.push_back(Xi.CreerIndex(true, ComparaisonTypee<TypeFiche, ParCle>()));
        Indexes.push_back(Xi.CreerIndex(true, {QStringLiteral("Nom")}, QStringLiteral("Actif")));
        Indexes.push_back(Xi.CreerIndex(false, ComparaisonTypee<TypeFiche, ParGroupeEtCle>()));
        // Keyed by fields, so sorted in a batch over byte keys: a text then a signed number,
        // and a number then a text among non-unique entries.
        Indexes.push_back(Xi.CreerIndex(true, {QStringLiteral("Nom"), QStringLiteral("Groupe")}));
        Indexes.push_back(Xi.CreerIndex(false, {QStringLiteral("Groupe"), QStringLiteral("Nom")}));
    }
    TXiFiches Xi;
    std::vector<TIndexComparaison_*> Indexes;
};

} // namespace

// Articles filed as a batch give what filing them one by one gives, step by step: the same
// creations refused as duplicates (by key, by name in another letter case), the same orders,
// also when the batch is read, changed or begun inside a level on the way.
TEST(IndexXi, ABatchOfCreationsFilesAndRefusesExactlyAsOneByOne)
{
    TOptionEssai verification(OptionsLibrairies.xi.verifindexes, false);
    struct Cas
    {
        const char* Nom;
        uint32_t Graine;
        int Avant;         // articles created before the batch
        int Pendant;       // articles created in the batch
        int LectureA;      // a read of the indexes after that many (-1: none)
        int ModificationA; // a change after that many (-1: none)
        bool EnTransaction;
        bool CleManquante = false; // the name index's byte key cannot be made for some articles
        int32_t Attendus = 0;      // the count the batch announces (a hint, right or not)
        int AllongerApres = -1;    // the names of the articles from this one on are 30 times longer
    };
    const Cas cas[] = {
        {"batch alone", 1, 0, 3000, -1, -1, false},
        {"after articles already there", 2, 200, 2000, -1, -1, false},
        {"read on the way", 3, 50, 2000, 700, -1, false},
        {"changed on the way", 4, 0, 2000, -1, 900, false},
        {"inside a level", 5, 100, 1000, -1, -1, true},
        {"a byte key that cannot be made", 6, 100, 2000, -1, -1, false, true},
        {"its count announced", 7, 100, 2000, -1, -1, false, false, 2000},
        {"fewer announced than come", 8, 0, 2000, -1, -1, false, false, 40},
        {"more announced than come", 9, 30, 500, 200, -1, false, false, 5000000},
        // The room for the keys is taken from the first ones' length: the longer ones that
        // follow still find theirs.
        {"keys longer than the first ones foretold", 10, 0, 2000, -1, -1, false, false, 2000, 100},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        std::mt19937 alea(c.Graine);
        // Keys and names from small ranges: duplicates are frequent.
        std::vector<TypeFiche> fiches;
        for (int i = 0; i < c.Avant + c.Pendant; ++i) {
            TypeFiche f;
            f.Cle = alea() % uint32_t(2 * (c.Avant + c.Pendant));
            f.Groupe = int32_t(alea() % 7) - 3;
            f.Actif = alea() % 3 != 0;
            QString nom = QStringLiteral("nom%1").arg(alea() % uint32_t(c.Avant + c.Pendant));
            // Accents tell names apart where case does not; "nom1" is a prefix of "nom12".
            if (alea() % 4 == 0)
                nom += alea() % 2 ? QStringLiteral("é") : QStringLiteral("e");
            if (c.AllongerApres >= 0 && i >= c.AllongerApres)
                nom = nom.repeated(30);
            f.Nom = alea() % 2 ? nom.toUpper() : nom;
            fiches.push_back(f);
        }
        TTableLot unParUn;
        TTableLot parLot;
        ASSERT_TRUE(parLot.Indexes[1]->AUneCleTri());
        if (c.CleManquante) {
            TFonctionCleTri cle = CleTriDepuisComparateur(*parLot.Indexes[1]->Comparateur());
            parLot.Indexes[1]->SetFonctionCleTri([cle](const void* A, std::string& AClef) {
                return static_cast<const TypeFiche*>(A)->Cle % 97 != 5 && cle(A, AClef);
            });
        }
        if (c.EnTransaction) {
            unParUn.Xi.InitTransaction();
            parLot.Xi.InitTransaction();
        }
        std::vector<uint32_t> numerosUnParUn;
        std::vector<uint32_t> numerosParLot;
        for (int i = 0; i < c.Avant + c.Pendant; ++i) {
            if (i == c.Avant)
                parLot.Xi.DebutLot(c.Attendus);
            TypeFiche a = fiches[size_t(i)];
            TypeFiche b = fiches[size_t(i)];
            numerosUnParUn.push_back(unParUn.Xi.Creer(a));
            numerosParLot.push_back(parLot.Xi.Creer(b));
            if (i - c.Avant == c.LectureA) {
                for (size_t k = 0; k < parLot.Indexes.size(); ++k) {
                    ASSERT_EQ(Vecteur(parLot.Indexes[k]->ListeNumeros()), Vecteur(unParUn.Indexes[k]->ListeNumeros()));
                }
            }
            if (i - c.Avant == c.ModificationA) {
                const uint32_t n = Vecteur(unParUn.Xi.ListeNumeros()).at(0);
                auto changement = [](TypeFiche& f) { f.Cle += 1000000; };
                EXPECT_EQ(parLot.Xi.Changer(n, changement), unParUn.Xi.Changer(n, changement));
            }
        }
        parLot.Xi.FinLot();
        EXPECT_EQ(numerosParLot, numerosUnParUn);
        EXPECT_GT(std::count(numerosUnParUn.begin(), numerosUnParUn.end(), 0u), 0);
        if (c.EnTransaction) {
            unParUn.Xi.Commit();
            parLot.Xi.Commit();
        }
        for (size_t k = 0; k < parLot.Indexes.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(Vecteur(parLot.Indexes[k]->ListeNumeros()), Vecteur(unParUn.Indexes[k]->ListeNumeros()));
            EXPECT_NO_THROW(parLot.Indexes[k]->VerifierTri());
        }
        // The indexes go on one entry at a time: a duplicate is still refused, a new key taken.
        TypeFiche doublon = parLot.Xi.Lire(Vecteur(parLot.Indexes[0]->ListeNumeros()).at(0));
        EXPECT_EQ(parLot.Xi.Creer(doublon), 0u);
        doublon.Cle = 99999999;
        doublon.Actif = false;
        doublon.Nom += QStringLiteral(" bis");
        EXPECT_NE(parLot.Xi.Creer(doublon), 0u);
    }
}

// A batch whose unique indexes look for their keys only at its end refuses there, with the
// same hook, exactly the articles that one by one would have been refused (also when an article
// refused by one index would have let a later one into another), and leaves the indexes as one
// by one does; a batch over articles already filed looks at each creation as before. A batch large
// enough makes its keys and sorts its indexes on other threads. An index whose byte key cannot
// be made for some article compares the records at the batch's end instead, and refuses the
// same articles.
TEST(IndexXi, ABatchThatLooksForUniqueKeysAtItsEndRefusesTheArticlesOneByOneWould)
{
    TOptionEssai verification(OptionsLibrairies.xi.verifindexes, false);
    struct Cas
    {
        const char* Nom;
        uint32_t Graine;
        int Avant;
        int Pendant;
        bool CleManquante = false;
    };
    const Cas cas[] = {
        {"batch alone", 11, 0, 3000},
        {"large enough to sort its indexes at once", 12, 0, 9000},
        {"a byte key that cannot be made on the way", 13, 0, 2000, true},
        {"after articles already there", 14, 200, 2000},
        {"a byte key that cannot be made in a batch large enough for other threads", 15, 0, 9000, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        std::mt19937 alea(c.Graine);
        const int total = c.Avant + c.Pendant;
        std::vector<TypeFiche> fiches;
        for (int i = 0; i < total; ++i) {
            TypeFiche f;
            // The key index compares records at each creation, batch or not: its keys differ, so
            // that every refusal comes from the indexes that look at the batch's end.
            f.Cle = uint32_t(i) * 7 + alea() % 7;
            f.Groupe = int32_t(alea() % 5) - 2;
            f.Actif = alea() % 3 != 0;
            const QString nom = QStringLiteral("nom%1").arg(alea() % uint32_t(total));
            f.Nom = alea() % 2 ? nom.toUpper() : nom;
            fiches.push_back(f);
        }
        TTableLot unParUn;
        TTableLot parLot;
        if (c.CleManquante) {
            TFonctionCleTri cle = CleTriDepuisComparateur(*parLot.Indexes[1]->Comparateur());
            parLot.Indexes[1]->SetFonctionCleTri([cle](const void* A, std::string& AClef) {
                return static_cast<const TypeFiche*>(A)->Cle % 97 != 5 && cle(A, AClef);
            });
        }
        const auto rangHook = [](const TCustomXi& AXi, const THookXi* AHook) {
            const auto& hooks = AXi.Hooks();
            return std::find(hooks.begin(), hooks.end(), AHook) - hooks.begin();
        };
        std::vector<uint32_t> numerosUnParUn;
        std::vector<std::ptrdiff_t> refusUnParUn;
        std::vector<uint32_t> numerosParLot;
        for (int i = 0; i < total; ++i) {
            if (i == c.Avant)
                parLot.Xi.DebutLot(c.Pendant, true);
            TypeFiche a = fiches[size_t(i)];
            TypeFiche b = fiches[size_t(i)];
            const TResultatOperationXi r = unParUn.Xi.CreerAvecResultat(&a);
            numerosUnParUn.push_back(r.Numero);
            refusUnParUn.push_back(r.Numero == 0 ? rangHook(unParUn.Xi, r.HookRefus) : -1);
            numerosParLot.push_back(parLot.Xi.Creer(b));
        }
        const std::vector<TCustomXi::TypeRefusLot> refus = parLot.Xi.FinLot();

        std::vector<std::pair<uint32_t, std::ptrdiff_t>> attendus;
        for (const TCustomXi::TypeRefusLot& r : refus) {
            EXPECT_EQ(parLot.Xi.ArticleOuNil(r.Numero), nullptr);
        }
        for (size_t k = 0; k < parLot.Indexes.size(); ++k) {
            EXPECT_NO_THROW(parLot.Indexes[k]->VerifierTri()) << k;
        }
        for (int i = 0; i < total; ++i) {
            // Whatever the batch refused at once, one by one refused too.
            if (numerosParLot[size_t(i)] == 0) {
                EXPECT_EQ(numerosUnParUn[size_t(i)], 0u) << i;
            } else if (numerosUnParUn[size_t(i)] == 0)
                attendus.push_back({numerosParLot[size_t(i)], refusUnParUn[size_t(i)]});
        }
        std::vector<std::pair<uint32_t, std::ptrdiff_t>> obtenus;
        for (const TCustomXi::TypeRefusLot& r : refus)
            obtenus.push_back({r.Numero, rangHook(parLot.Xi, r.Hook)});
        EXPECT_EQ(obtenus, attendus);
        if (c.Avant == 0) {
            EXPECT_FALSE(attendus.empty()) << "the case must meet duplicates the end refuses";
        } else {
            EXPECT_TRUE(attendus.empty()) << "over articles already filed, each creation is looked at";
        }
        ASSERT_EQ(parLot.Xi.NombreArticles(), unParUn.Xi.NombreArticles());
        for (size_t k = 0; k < parLot.Indexes.size(); ++k) {
            SCOPED_TRACE(k);
            std::vector<TypeFiche> ordreLot;
            std::vector<TypeFiche> ordreUnParUn;
            for (const uint32_t n : Vecteur(parLot.Indexes[k]->ListeNumeros()))
                ordreLot.push_back(parLot.Xi.Lire(n));
            for (const uint32_t n : Vecteur(unParUn.Indexes[k]->ListeNumeros()))
                ordreUnParUn.push_back(unParUn.Xi.Lire(n));
            EXPECT_TRUE(ordreLot == ordreUnParUn);
        }
        // The indexes go on one entry at a time: a duplicate is refused at once.
        TypeFiche doublon = parLot.Xi.Lire(Vecteur(parLot.Indexes[1]->ListeNumeros()).at(0));
        doublon.Cle = 99999999;
        EXPECT_EQ(parLot.Xi.Creer(doublon), 0u);
    }
}

// Odd keys unique, even ones non-unique: one index holding both modes over equal keys.
TypeModeIndexation ModeParParite(void*, const void* AEnregistrement)
{
    return static_cast<const TypeFiche*>(AEnregistrement)->Cle % 2 ? TypeModeIndexation::modeUnique
                                                                   : TypeModeIndexation::modeNonUnique;
}

// A batch looking at its unique keys at its end leaves the indexes of equal keys in the order one
// by one gives (equal keys by mode, then by number), refusing the same unique articles: on the
// reading thread and on the threads of a large table, over an index of equal keys only and over
// one that mixes both modes.
TEST(IndexXi, ABatchEndLeavesEqualKeysInTheOrderOneByOneGives)
{
    TOptionEssai verification(OptionsLibrairies.xi.verifindexes, false);
    struct Cas
    {
        const char* Nom;
        int Nombre;
    };
    const Cas cas[] = {{"on the reading thread", 3000}, {"on the threads of a large table", 9000}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        struct TTable
        {
            TXiFiches Xi;
            TIndexComparaison_* Egaux = Xi.CreerIndex(false, {QStringLiteral("Groupe"), QStringLiteral("Nom")});
            TIndexComparaison_* Mixte = TIndexComparaison_::CreateParChamps<TIndexComparaison<TypeFiche>>(
                &Xi, nullptr, TFonctionModeIndexation{&ModeParParite, nullptr},
                TComparateurChamps::CreerDepuisChamps({QStringLiteral("Groupe")}, Xi.GetInfosChamps()));
        };
        TTable unParUn;
        TTable parLot;
        std::mt19937 alea(21);
        parLot.Xi.DebutLot(c.Nombre, true);
        for (int i = 0; i < c.Nombre; ++i) {
            TypeFiche f;
            // Few groups and names: long runs of equal keys, numbers not in key order.
            f.Cle = uint32_t(i);
            f.Groupe = int32_t(alea() % 7) - 3;
            f.Nom = QStringLiteral("nom%1").arg(alea() % 5);
            TypeFiche g = f;
            unParUn.Xi.Creer(f);
            parLot.Xi.Creer(g);
        }
        const std::vector<TCustomXi::TypeRefusLot> refus = parLot.Xi.FinLot();
        // The unique keys of the mixed index refuse all but the first of each group.
        for (const TCustomXi::TypeRefusLot& r : refus) {
            EXPECT_EQ(r.Hook, parLot.Mixte);
        }
        EXPECT_FALSE(refus.empty());
        // The numbers differ where one by one refused an article (it took none): each
        // article is told by its key field, unique to it.
        const auto cles = [](TTable& ATable, TIndexComparaison_* AIndex) {
            std::vector<uint32_t> resultat;
            for (const uint32_t numero : Vecteur(AIndex->ListeNumeros()))
                resultat.push_back(ATable.Xi.Lire(numero).Cle);
            return resultat;
        };
        // One by one refused the same unique articles; the rest is the same, in the same order.
        ASSERT_EQ(parLot.Xi.NombreArticles(), unParUn.Xi.NombreArticles());
        EXPECT_EQ(cles(parLot, parLot.Egaux), cles(unParUn, unParUn.Egaux));
        EXPECT_EQ(cles(parLot, parLot.Mixte), cles(unParUn, unParUn.Mixte));
        EXPECT_NO_THROW(parLot.Egaux->VerifierTri());
        EXPECT_NO_THROW(parLot.Mixte->VerifierTri());
        // Afterwards an entry of an equal key goes on being filed one at a time (the number a
        // refused article left may be taken again, so only the order's soundness is compared).
        TypeFiche f;
        f.Cle = 2 * uint32_t(c.Nombre);
        f.Groupe = 0;
        f.Nom = QStringLiteral("nom0");
        const uint32_t numero = parLot.Xi.Creer(f);
        ASSERT_NE(numero, 0u);
        EXPECT_EQ(parLot.Egaux->NombreArticles(), unParUn.Egaux->NombreArticles() + 1);
        EXPECT_NO_THROW(parLot.Egaux->VerifierTri());
        EXPECT_NO_THROW(parLot.Mixte->VerifierTri());
        const std::vector<uint32_t> ordre = Vecteur(parLot.Egaux->ListeNumeros());
        EXPECT_NE(std::find(ordre.begin(), ordre.end(), numero), ordre.end());
    }
}

// A field comparer's byte key orders two records as the comparer does, equal bytes exactly
// for equal keys: texts under both case modes (accents, prefixes, digits, punctuation, empty),
// signed and unsigned numbers at their limits, several fields after one another.
TEST(IndexXi, ByteKeysOfAFieldComparerOrderAsItsComparisons)
{
    TXiFiches xi;
    const QString textes[] = {QString(),
                              QStringLiteral("a"),
                              QStringLiteral("A"),
                              QStringLiteral("à"),
                              QStringLiteral("ab"),
                              QStringLiteral("Ab"),
                              QStringLiteral("a b"),
                              QStringLiteral("a-b"),
                              QStringLiteral("é"),
                              QStringLiteral("e"),
                              QStringLiteral("E"),
                              QStringLiteral("ez"),
                              QStringLiteral("nom1"),
                              QStringLiteral("nom12"),
                              QStringLiteral("nom2"),
                              QStringLiteral("Œuvre"),
                              QStringLiteral("oeuvre"),
                              QStringLiteral("ß"),
                              QStringLiteral("ss"),
                              QStringLiteral("10"),
                              QStringLiteral("9")};
    const int32_t nombres[] = {INT32_MIN, -1, 0, 1, 255, 256, INT32_MAX};
    std::vector<TypeFiche> fiches;
    for (const QString& texte : textes)
        for (int32_t nombre : nombres) {
            TypeFiche f;
            f.Nom = texte;
            f.Groupe = nombre;
            f.Cle = uint32_t(nombre);
            fiches.push_back(f);
        }
    const std::vector<std::vector<QString>> champs = {{QStringLiteral("Nom")},
                                                      {QStringLiteral("Nom"), QStringLiteral("Groupe")},
                                                      {QStringLiteral("Groupe"), QStringLiteral("Nom")},
                                                      {QStringLiteral("Cle"), QStringLiteral("Nom")}};
    for (const std::vector<QString>& noms : champs) {
        SCOPED_TRACE(noms.front().toStdString() + std::to_string(noms.size()));
        TObjetPossede<TComparateurChamps> comparateur =
            TComparateurChamps::CreerDepuisChamps(TOpenArray<QString>(noms.data(), noms.size()), xi.GetInfosChamps());
        const TFonctionCleTri cle = CleTriDepuisComparateur(*comparateur);
        ASSERT_TRUE(cle);
        std::vector<std::string> cles(fiches.size());
        for (size_t i = 0; i < fiches.size(); ++i) {
            ASSERT_TRUE(cle(&fiches[i], cles[i]));
        }
        for (size_t i = 0; i < fiches.size(); ++i)
            for (size_t j = 0; j < fiches.size(); ++j) {
                const int attendu = Signe(comparateur->ComparerArticles(&fiches[i], &fiches[j], 0));
                const int obtenu = Signe(cles[i].compare(cles[j]));
                ASSERT_EQ(obtenu, attendu) << fiches[i].Nom.toStdString() << '/' << fiches[i].Groupe << " vs "
                                           << fiches[j].Nom.toStdString() << '/' << fiches[j].Groupe;
            }
    }
    // A descending entry has no byte form here: such an index compares records.
    EXPECT_FALSE(CleTriDepuisComparateur(*TComparateurChamps::CreerDepuisChamps(
        {QStringLiteral("Nom"), QStringLiteral("!Groupe")}, xi.GetInfosChamps())));
}

} // namespace orv
