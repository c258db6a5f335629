/*
 * Checks associations, sorted containers from keys to values in which one chosen value means "no
 * value", against literal lists and against standard containers used as models. The helpers drain
 * the containers' first/next iterations into vectors, so that a whole content is compared at once.
 * For ownership, counted objects write their number to one static list when destroyed; the fixture
 * empties that list before each test and hands out a sorted copy. The last two tests apply seeded
 * random changes to an association and to its model, and compare the two after each step.
 */
#include "foundation/AssociationCardinalCardinal.h"
#include "foundation/AssociationClasseClasse.h"
#include "foundation/AssociationObjetClasse.h"
#include "foundation/AssociationStringCardinal.h"
#include "foundation/AssociationStringObject.h"

#include "platform/stream/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace orv {

namespace {

// Associations are freed explicitly; the fixture's holder does it.
template <class T>
struct Libere
{
    // The holder goes through TObject::Free, not delete, so `a.reset()` and the end of a scope
    // both destroy the association this way.
    void operator()(T* AObjet) const { TObject::Free(AObjet); }
};
template <class T>
using Possede = std::unique_ptr<T, Libere<T>>;

template <class T, class... A>
Possede<T> Nouvelle(A&&... AArgs)
{
    return Possede<T>(Creer<T>(std::forward<A>(AArgs)...));
}

// An object that records its destruction by number.
class TObjetCompte : public TObject
{
public:
    explicit TObjetCompte(int ANumero) : FNumero(ANumero) {}
    ~TObjetCompte() override { Detruits().push_back(FNumero); }
    // The list is static because it must outlive the objects: each destructor appends to it, and
    // the test reads it afterwards.
    static std::vector<int>& Detruits()
    {
        static std::vector<int> detruits;
        return detruits;
    }

private:
    int FNumero;
};

class Associations : public ::testing::Test
{
protected:
    // The list lasts from one test to the next; without this, numbers left by an earlier test
    // would show up in the expected lists.
    void SetUp() override { TObjetCompte::Detruits().clear(); }
    // Returns a sorted copy, so expectations say which objects died, not in what order. An object
    // destroyed twice would still show, as a repeated number.
    static std::vector<int> Detruits()
    {
        std::vector<int> d = TObjetCompte::Detruits();
        std::sort(d.begin(), d.end());
        return d;
    }
};

// Every entry, in key order.
template <class TAssoc>
auto Entrees(TAssoc& AAssoc)
{
    // Entries come out in the order the association yields them, by key and then by value, with
    // nothing sorted here: a wrong order in the container fails the comparison.
    std::vector<std::pair<typename TAssoc::TypeCle, typename TAssoc::TypeValeur>> entrees;
    typename TAssoc::TypeCle cle{};
    typename TAssoc::TypeValeur valeur{};
    bool ok = AAssoc.ChercherPremiereAssociation(cle, valeur);
    for (; ok; ok = AAssoc.ChercherAssociationSuivante(cle, valeur))
        entrees.emplace_back(cle, valeur);
    return entrees;
}

// What an iteration of the first/next protocol yields.
template <class T, class TPremier, class TSuivant>
std::vector<T> Parcours(TPremier&& APremier, TSuivant&& ASuivant)
{
    // The same variable goes to the first call and to each following one, and its content is
    // stored only after a call that returned true. An empty association gives an empty vector.
    std::vector<T> suite;
    T x{};
    for (bool ok = APremier(x); ok; ok = ASuivant(x))
        suite.push_back(x);
    return suite;
}

// A key with several entries appears once: entries {5, 3} and {5, 9} give a single 5.
template <class TAssoc>
auto Cles(TAssoc& AAssoc)
{
    return Parcours<typename TAssoc::TypeCle>([&](auto& ACle) { return AAssoc.ChercherPremier(ACle); },
                                              [&](auto& ACle) { return AAssoc.ChercherSuivant(ACle); });
}

// Gives each distinct value once, in ascending order. The association must have been made with the
// value order, otherwise ChercherPremiereValeur throws EInvalidOperation.
template <class TAssoc>
auto Valeurs(TAssoc& AAssoc)
{
    return Parcours<typename TAssoc::TypeValeur>([&](auto& AVal) { return AAssoc.ChercherPremiereValeur(AVal); },
                                                 [&](auto& AVal) { return AAssoc.ChercherValeurSuivante(AVal); });
}

// Reads up to the terminating zero, since no length is given.
QString S(const char16_t* ATexte)
{
    return QString::fromUtf16(ATexte);
}

using VU = std::vector<uint32_t>;
using Paires = std::vector<std::pair<uint32_t, uint32_t>>;

} // namespace

TEST_F(Associations, DefaultValueMeansNoValue)
{
    // 7 is the value that stands for "none"; true asks for the value order, which Valeurs needs
    // below.
    auto a = Nouvelle<TAssociationCardinalCardinal>(7u, true);
    a->SetValeur(1, 7); // absent key, default value: nothing
    EXPECT_FALSE(a->Existe(1));
    EXPECT_EQ(a->NombreCles(), 0);

    a->SetValeur(1, 10);
    a->SetValeur(2, 20);
    EXPECT_TRUE(a->Existe(1));
    EXPECT_EQ(a->GetValeur(1), 10u);
    a->SetValeur(1, 11);
    EXPECT_EQ(a->GetValeur(1), 11u);
    a->SetValeur(1, 7); // present key, default value: removed
    EXPECT_FALSE(a->Existe(1));
    EXPECT_EQ(a->GetValeur(1), 7u);
    EXPECT_EQ(a->GetValeur(3), 7u);
    EXPECT_EQ(Entrees(*a), (Paires{{2, 20}}));
    EXPECT_EQ(Valeurs(*a), (VU{20}));
}

TEST_F(Associations, RelationWithKeysNotUnique)
{
    // Default value 0, keys not unique, and, with the last argument, the value order.
    auto r = Nouvelle<TAssociationCardinalCardinal_BASE>(0u, false, false, true);
    r->SetAssocies(5, 9, true);
    r->SetAssocies(5, 3, true);
    r->SetAssocies(5, 3, true); // already there
    r->SetAssocies(1, 9, true);
    r->SetAssocies(8, 4, true);
    // 9 was added first, but a key's entries are sorted by value, so its first entry is {5, 3}.
    EXPECT_EQ(r->GetValeur(5), 3u); // the smaller value
    EXPECT_TRUE(r->GetAssocies(5, 9));
    EXPECT_FALSE(r->GetAssocies(5, 4));
    EXPECT_EQ(Entrees(*r), (Paires{{1, 9}, {5, 3}, {5, 9}, {8, 4}}));
    EXPECT_EQ(Cles(*r), (VU{1, 5, 8}));
    EXPECT_EQ(r->NombreCles(), 3);
    // 9 sits under both key 1 and key 5 and still comes out once.
    EXPECT_EQ(Valeurs(*r), (VU{3, 4, 9}));

    r->SetAssocies(5, 4, false); // absent pair: nothing
    r->SetAssocies(5, 9, false);
    EXPECT_EQ(Entrees(*r), (Paires{{1, 9}, {5, 3}, {8, 4}}));
    // Gives key 5 two entries again, {5, 3} and {5, 6}, so that the next call has more than one to
    // remove.
    r->SetAssocies(5, 6, true);
    r->SetAssocies(5, 0, true); // the default value removes every entry of the key
    EXPECT_FALSE(r->Existe(5));
    EXPECT_EQ(Entrees(*r), (Paires{{1, 9}, {8, 4}}));

    // Single-valued use changes the key's first entry, which moves to its new place.
    r->SetAssocies(8, 6, true);
    // Key 8 holds 4 and 6. The first entry, 4, becomes 7 and now sorts after 6; the other entry
    // stays as it was.
    r->SetValeur(8, 7);
    EXPECT_EQ(Entrees(*r), (Paires{{1, 9}, {8, 6}, {8, 7}}));
    EXPECT_EQ(Valeurs(*r), (VU{6, 7, 9}));
}

TEST_F(Associations, IterationsEndAndNeedTheirStart)
{
    auto a = Nouvelle<TAssociationCardinalCardinal>(0u, false);
    uint32_t cle = 0;
    uint32_t valeur = 0;
    EXPECT_FALSE(a->ChercherPremier(cle));
    EXPECT_FALSE(a->ChercherPremiereAssociation(cle, valeur));
    EXPECT_FALSE(a->ChercherSuivant(cle)); // no iteration under way
    // This association was made without the value order, so asking for its values is an error, not
    // an empty result.
    EXPECT_THROW(a->ChercherPremiereValeur(valeur), EInvalidOperation);

    a->SetValeur(4, 40);
    a->SetValeur(2, 20);
    ASSERT_TRUE(a->ChercherPremier(cle));
    EXPECT_EQ(cle, 2u);
    // 0 is the default value here, so this removes key 4, the one that would have followed 2.
    a->SetValeur(4, 0); // removed under the cursor: the iteration ends, it does not run off
    EXPECT_FALSE(a->ChercherSuivant(cle));
    // Asked again, an iteration that has ended stays ended.
    EXPECT_FALSE(a->ChercherSuivant(cle));
}

TEST_F(Associations, StringKeysAreOrdinalAndCaseSensitive)
{
    auto a = Nouvelle<TAssociationStringCardinal>(0u, false);
    // Each value is the count before the insertion plus one: B gets 1, a 2, A 3, Ab 4, and so on.
    // A key folded into another by case would leave fewer than six.
    for (const char16_t* cle : {u"B", u"a", u"A", u"Ab", u"é", u"É"})
        a->SetValeur(S(cle), uint32_t(a->NombreCles() + 1));
    EXPECT_EQ(a->NombreCles(), 6);
    EXPECT_EQ(a->GetValeur(S(u"a")), 2u);
    EXPECT_EQ(a->GetValeur(S(u"A")), 3u);
    EXPECT_FALSE(a->Existe(S(u"b")));
    // Order of the UTF-16 code units: A (0x41) before B (0x42), then a (0x61), É (0xC9) and é
    // (0xE9). A locale's order would put a next to A.
    const std::vector<QString> attendu = {S(u"A"), S(u"Ab"), S(u"B"), S(u"a"), S(u"É"), S(u"é")};
    EXPECT_EQ(Cles(*a), attendu);
}

// References order by their whole value: two that differ only above the low 32 bits are two keys.
TEST_F(Associations, ReferencesCompareByTheirWholeValue)
{
    auto classes = Nouvelle<TAssociationClasseClasse>();
    // A key never set reads as the default, which is TObject's class here and not null.
    EXPECT_EQ(classes->GetValeur(TStream::Classe()), TObject::Classe());
    classes->SetValeur(TStream::Classe(), TMemoryStream::Classe());
    classes->SetValeur(Exception::Classe(), TObjetInterfacable::Classe());
    EXPECT_EQ(classes->GetValeur(TStream::Classe()), TMemoryStream::Classe());
    classes->SetValeur(TStream::Classe(), TObject::Classe()); // the default: removed
    EXPECT_FALSE(classes->Existe(TStream::Classe()));
    EXPECT_EQ(classes->NombreCles(), 1);

    // The addresses below need more than 32 bits, so the check has a meaning only where pointers
    // are 64 bits wide.
    if constexpr (sizeof(void*) == 8) {
        // Key objects are never touched, so made-up addresses are enough.
        auto* haut1 = reinterpret_cast<TObject*>(uintptr_t(0x100000010));
        // The low 32 bits are 0x10 in haut1, haut2 and bas alike: comparing those bits alone would
        // merge the three keys into one.
        auto* haut2 = reinterpret_cast<TObject*>(uintptr_t(0x200000010));
        auto* bas = reinterpret_cast<TObject*>(uintptr_t(0x10));
        // All bits set but the last four, which is -16 when read as signed. It therefore sorts
        // first; an unsigned comparison would put it last.
        auto* negatif = reinterpret_cast<TObject*>(~uintptr_t(0xF));
        auto objets = Nouvelle<TAssociationObjetClasse>();
        objets->SetValeur(haut2, TStream::Classe());
        objets->SetValeur(haut1, TMemoryStream::Classe());
        objets->SetValeur(bas, EReadError::Classe());
        objets->SetValeur(negatif, EConvertError::Classe());
        EXPECT_EQ(objets->NombreCles(), 4);
        EXPECT_EQ(objets->GetValeur(haut1), TMemoryStream::Classe());
        EXPECT_EQ(objets->GetValeur(haut2), TStream::Classe());
        EXPECT_EQ(Cles(*objets), (std::vector<TObject*>{negatif, bas, haut1, haut2})); // signed order
    }
}

TEST_F(Associations, AnOwnerFreesWhatItLetsGo)
{
    auto* o1 = Creer<TObjetCompte>(1);
    auto* o2 = Creer<TObjetCompte>(2);
    auto* o3 = Creer<TObjetCompte>(3);
    auto* o4 = Creer<TObjetCompte>(4);
    // The first argument makes the association the owner of its objects, the second leaves out the
    // value order. Null is the default value, so setting it removes the key.
    auto a = Nouvelle<TAssociationStringObject>(true, false);
    a->SetValeur(S(u"k"), o1);
    a->SetValeur(S(u"k"), nullptr);
    EXPECT_EQ(Detruits(), (std::vector<int>{1}));
    EXPECT_EQ(a->GetValeur(S(u"k")), nullptr);

    a->SetValeur(S(u"k"), o2);
    // Freeing the old value without comparing would destroy the very object being stored, and 2
    // would be recorded too early or twice.
    a->SetValeur(S(u"k"), o2); // the same object: kept
    a->SetValeur(S(u"k"), o3); // replaced: the old one is freed
    EXPECT_EQ(Detruits(), (std::vector<int>{1, 2}));
    EXPECT_EQ(a->GetValeur(S(u"k")), o3);

    a->SetValeur(S(u"m"), o4);
    a->Vider();
    EXPECT_EQ(Detruits(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(a->NombreCles(), 0);

    a->SetValeur(S(u"n"), Creer<TObjetCompte>(5));
    a.reset(); // destruction frees what is left
    EXPECT_EQ(Detruits(), (std::vector<int>{1, 2, 3, 4, 5}));

    // Lives on the stack and outlives the inner block, so 6 could enter the list before the check
    // only if the association destroyed it.
    TObjetCompte garde(6);
    {
        auto b = Nouvelle<TAssociationStringObject>(false, true);
        b->SetValeur(S(u"x"), &garde);
        b->SetValeur(S(u"x"), nullptr);
        b->SetValeur(S(u"y"), &garde);
    }
    EXPECT_EQ(Detruits(), (std::vector<int>{1, 2, 3, 4, 5})); // not an owner
}

// With the value order, one object may sit under several keys: it is freed once, when its last
// key lets it go, whether by removal, replacement, emptying or destruction.
TEST_F(Associations, ASharedOwnedObjectIsFreedWithItsLastKey)
{
    auto* o1 = Creer<TObjetCompte>(1);
    auto* o2 = Creer<TObjetCompte>(2);
    auto a = Nouvelle<TAssociationStringObject>(true, true);
    a->SetValeur(S(u"a"), o1);
    a->SetValeur(S(u"b"), o1);
    a->SetValeur(S(u"a"), nullptr);
    EXPECT_TRUE(Detruits().empty());
    // Key a is free again and takes o2, while o1 is still held by b alone.
    a->SetValeur(S(u"a"), o2);
    a->SetValeur(S(u"b"), o2); // o1 loses its last key
    EXPECT_EQ(Detruits(), (std::vector<int>{1}));
    a->SetValeur(S(u"c"), o2);
    // Three keys hold o2, yet the value order lists it once; emptying must likewise free it once
    // and not three times.
    EXPECT_EQ(Valeurs(*a), (std::vector<TObject*>{o2}));
    a->Vider();
    EXPECT_EQ(Detruits(), (std::vector<int>{1, 2}));

    a->SetValeur(S(u"a"), Creer<TObjetCompte>(3));
    // Two keys share object 3 when the association itself is destroyed, the last of the ways to
    // let go.
    a->SetValeur(S(u"b"), a->GetValeur(S(u"a")));
    a.reset();
    EXPECT_EQ(Detruits(), (std::vector<int>{1, 2, 3}));
}

// Random changes against a model: every object is freed exactly when no key holds it any more.
TEST_F(Associations, OwnedObjectsLiveExactlyAsLongAsAKeyHoldsThem)
{
    for (bool ordreValeurs : {false, true}) {
        SCOPED_TRACE(ordreValeurs ? "value order" : "no value order");
        TObjetCompte::Detruits().clear();
        // Fixed seeds make each run repeat the same changes, so a failing step can be found again.
        std::mt19937 alea(ordreValeurs ? 11 : 12);
        auto a = Nouvelle<TAssociationStringObject>(true, ordreValeurs);
        // The number is kept beside the pointer because a freed object can no longer be asked for
        // it, and its address may serve a later object.
        std::map<QString, std::pair<TObject*, int>> modele;
        std::set<int> crees;
        int suivant = 0;
        for (int etape = 0; etape < 2000; ++etape) {
            const QString cle = QString::number(alea() % 12);
            const unsigned choix = alea() % 10;
            // Out of ten draws, 0 to 2 remove a key, 3 to 5 share a held object, 9 empties
            // everything and the rest store a new object. Without the value order, or with an
            // empty model, 3 to 5 store a new object too.
            if (choix < 3) {
                a->SetValeur(cle, nullptr);
                modele.erase(cle);
            } else if (choix < 6 && ordreValeurs && !modele.empty()) { // share a held object
                // The source may be the key being set; the association then receives the object it
                // already holds and must keep it.
                auto autre = std::next(modele.begin(), alea() % modele.size());
                const auto valeur = autre->second;
                a->SetValeur(cle, valeur.first);
                modele[cle] = valeur;
            } else if (choix == 9) {
                a->Vider();
                modele.clear();
            } else {
                auto* objet = Creer<TObjetCompte>(suivant);
                crees.insert(suivant++);
                a->SetValeur(cle, objet);
                modele[cle] = {objet, suivant - 1};
            }
            std::set<int> vivants;
            for (const auto& [c, v] : modele) {
                vivants.insert(v.second);
                ASSERT_EQ(a->GetValeur(c), v.first);
            }
            std::vector<int> attendus;
            // Objects created less those still held are the ones that must be dead: with 0, 1 and
            // 2 created and only 2 held, {0, 1}. The result is sorted like Detruits(), so a
            // missing, early or double destruction breaks the equality.
            std::set_difference(crees.begin(), crees.end(), vivants.begin(), vivants.end(),
                                std::back_inserter(attendus));
            ASSERT_EQ(Detruits(), attendus) << "step " << etape;
            ASSERT_EQ(a->NombreCles(), int(modele.size()));
        }
    }
}

// Random changes against a model, in each of the four shapes of the design.
TEST_F(Associations, ChangesAgreeWithAModel)
{
    for (bool clesUniques : {true, false}) {
        for (bool ordreValeurs : {false, true}) {
            SCOPED_TRACE(testing::Message() << "unique keys " << clesUniques << ", value order " << ordreValeurs);
            // Gives seeds 0 to 3, one for each shape.
            std::mt19937 alea(unsigned(clesUniques * 2 + ordreValeurs));
            constexpr uint32_t Defaut = 0;
            auto a = Nouvelle<TAssociationCardinalCardinal_BASE>(Defaut, clesUniques, false, ordreValeurs);
            // Pairs sort by key, then by value, as the association's entries do. Equal pairs must
            // be allowed: with {5, 3} and {5, 6}, SetValeur(5, 6) changes the first entry and
            // leaves {5, 6} twice.
            std::multiset<std::pair<uint32_t, uint32_t>> modele;
            // Finds the key's first entry or, if it has none, the place where it would be. That
            // may be the end or another key's entry, hence the test on `first` after each use that
            // needs the key to be present.
            auto premiere = [&](uint32_t ACle) { return modele.lower_bound({ACle, 0}); };
            for (int etape = 0; etape < 3000; ++etape) {
                const uint32_t cle = alea() % 16;
                const uint32_t valeur = alea() % 8; // 0 is the default value
                // With unique keys only SetValeur is tried; otherwise 0 is SetValeur, 1 adds a
                // pair and 2 removes one.
                const unsigned choix = clesUniques ? 0 : alea() % 3;
                if (choix == 0) {
                    a->SetValeur(cle, valeur);
                    auto p = premiere(cle);
                    const bool present = p != modele.end() && p->first == cle;
                    // Through SetValeur the default value removes only the key's first entry,
                    // unlike SetAssocies below, which removes them all.
                    if (valeur == Defaut) {
                        if (present)
                            modele.erase(p);
                    } else if (!present) {
                        modele.insert({cle, valeur});
                    } else if (p->second != valeur) {
                        modele.erase(p);
                        modele.insert({cle, valeur});
                    }
                } else {
                    const bool associer = choix == 1;
                    a->SetAssocies(cle, valeur, associer);
                    auto p = modele.find({cle, valeur});
                    // The default value clears the whole key whether the call adds or removes. The
                    // range runs up to the first possible entry of the next key; keys stop at 15,
                    // so cle + 1 cannot overflow.
                    if (valeur == Defaut)
                        modele.erase(premiere(cle), modele.lower_bound({cle + 1, 0}));
                    else if (associer && p == modele.end())
                        modele.insert({cle, valeur});
                    else if (!associer && p != modele.end())
                        modele.erase(p);
                }

                const Paires attendu(modele.begin(), modele.end());
                ASSERT_EQ(Entrees(*a), attendu) << "step " << etape;
                VU cles;
                std::set<uint32_t> valeurs;
                for (const auto& [c, v] : modele) {
                    // The model is sorted by key, so comparing with the last key stored is enough
                    // to skip repeats.
                    if (cles.empty() || cles.back() != c)
                        cles.push_back(c);
                    valeurs.insert(v);
                }
                ASSERT_EQ(Cles(*a), cles);
                ASSERT_EQ(a->NombreCles(), int(cles.size()));
                // Goes through all 16 possible keys, so absent ones are checked as well: they must
                // not exist and must read as the default.
                for (uint32_t c = 0; c < 16; ++c) {
                    auto p = premiere(c);
                    const bool present = p != modele.end() && p->first == c;
                    ASSERT_EQ(a->Existe(c), present);
                    ASSERT_EQ(a->GetValeur(c), present ? p->second : Defaut);
                }
                if (ordreValeurs) {
                    ASSERT_EQ(Valeurs(*a), VU(valeurs.begin(), valeurs.end()));
                }
                // Empties both at steps 499, 999 and so on, so that later changes also start from
                // an association that was filled and then emptied.
                if (etape % 500 == 499) {
                    a->Vider();
                    modele.clear();
                }
            }
        }
    }
}

} // namespace orv
