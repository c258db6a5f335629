/*
 * Exercises four list types (integer, cardinal, string and object), mostly through the integer
 * one. Liste builds a list from literals and Vec takes the contents back out as a vector, so most
 * checks compare whole contents and not single elements. Two tests are tables whose rows each run
 * one action on a fresh list, one for accepted positions and one for refused ones. The other tests
 * cover capacity growth, independence of copies, iteration during changes, sorting and the release
 * of removed strings.
 */
#include "foundation/ListeCardinal.h"
#include "foundation/ListeInteger.h"
#include "foundation/ListeObjet.h"
#include "foundation/ListeString.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace orv {

namespace {

template <class TListe>
auto Vec(const TListe& AListe)
{
    return AListe.Items().VersVector();
}

TypeListeInteger Liste(std::initializer_list<int32_t> AValeurs)
{
    TypeListeInteger liste;
    liste.Append(AValeurs);
    return liste;
}

using VI = std::vector<int32_t>;

// Only the integer and string lists may be written by position.
template <class TListe>
constexpr bool EcriturePossible = requires(TListe l, typename TListe::TypeElement x)
{
    // The call is only checked for validity and never run. A type on which it does not compile
    // gives false here, not a build error.
    l.SetItem(0, x);
};
static_assert(EcriturePossible<TypeListeInteger> && EcriturePossible<TypeListeString>);
static_assert(!EcriturePossible<TypeListeCardinal> && !EcriturePossible<TypeListeObjet>);

} // namespace

TEST(TypeListe, PositionsCountFromTheEndAndAbsentAnswersMinusCountPlusOne)
{
    TypeListeInteger vide;
    // A miss answers -Count - 1, so an empty list gives -1 and the five-element list below gives
    // -6. Callers must test for a negative result, because comparing with -1 works on an empty
    // list only.
    EXPECT_EQ(vide.IndexOf(7), -1);
    EXPECT_EQ(vide.LastIndexOf(7), -1);

    TypeListeInteger l = Liste({10, 20, 30, 20, 50});
    EXPECT_EQ(l.IndexOf(99), -6);
    EXPECT_EQ(l.LastIndexOf(99), -6);
    EXPECT_EQ(l.IndexOf(20), 1);
    // The second argument is where the search starts, that position included. Starting at 2 skips
    // the 20 at position 1 and finds the one at 3; -2 means 5 - 2 = 3 and finds the same element.
    EXPECT_EQ(l.IndexOf(20, 2), 3);
    EXPECT_EQ(l.IndexOf(20, -2), 3);
    EXPECT_EQ(l.LastIndexOf(20), 3);
    // For LastIndexOf the second argument is an end that is left out. With 3, the 20 at position 3
    // is not looked at and the answer is 1; -2 stands for 3 again.
    EXPECT_EQ(l.LastIndexOf(20, 3), 1);
    EXPECT_EQ(l.LastIndexOf(20, -2), 1);
    EXPECT_EQ(l.IndexOf(20, 5), -6); // an empty range after the end is no error
    int32_t position = 0;
    EXPECT_TRUE(l.Find(30, position));
    EXPECT_EQ(position, 2);
    // A failed Find still overwrites the position, with the same -6 that IndexOf answers.
    EXPECT_FALSE(l.Find(31, position));
    EXPECT_EQ(position, -6);

    // For five elements the readable positions run from -5 to 4: -1 becomes 4 and -5 becomes 0.
    // The first values outside on either side, 5 and -6, raise.
    EXPECT_EQ(l.GetItem(-1), 50);
    EXPECT_EQ(l[-5], 10);
    EXPECT_THROW(l.GetItem(5), ERangeError);
    EXPECT_THROW(l.GetItem(-6), ERangeError);
    l.SetItem(-1, 55);
    EXPECT_EQ(l[4], 55);
    EXPECT_THROW(l.SetItem(5, 1), ERangeError);
    EXPECT_EQ(Vec(l), (VI{10, 20, 30, 20, 55}));
}

TEST(TypeListe, DeleteAndInsertRanges)
{
    // Action may hold expectations of its own about a returned value, while Attendu is the
    // complete list after it. The rows start from {0, 1, 2, 3, 4}, where value and position are
    // equal, which makes the results easy to trace.
    struct Cas
    {
        const char* Nom;
        std::function<void(TypeListeInteger&)> Action;
        VI Attendu;
    };
    // A range leaves out its end, and an end of 0 means the end of the list. Delete(1, -1)
    // therefore turns -1 into 4 and removes positions 1 to 3, leaving {0, 4}. Inserting or
    // appending the list to itself must use the five elements it had before the call, even though
    // the array being read is also the one being changed.
    const std::vector<Cas> cas = {
        {"Delete(2, 0) up to the end", [](auto& l) { l.Delete(2, 0); }, {0, 1}},
        {"Delete(-2, 0) the last two", [](auto& l) { l.Delete(-2, 0); }, {0, 1, 2}},
        {"Delete(3, 3) nothing", [](auto& l) { l.Delete(3, 3); }, {0, 1, 2, 3, 4}},
        {"Delete(1, -1)", [](auto& l) { l.Delete(1, -1); }, {0, 4}},
        {"Delete(-1)", [](auto& l) { EXPECT_EQ(l.Delete(-1), 4); }, {0, 1, 2, 3}},
        {"Delete(positions)",
         [](auto& l) {
             // The positions refer to the list as it was before the call. Deleting them one at a
             // time would shift the rest: after removing 0 and then 2, position 4 would no longer
             // exist.
             l.Delete(TOpenArray<int32_t>{0, 2, 4});
         },
         {1, 3}},
        {"Delete(no positions)", [](auto& l) { l.Delete(TOpenArray<int32_t>{}); }, {0, 1, 2, 3, 4}},
        {"Insert(-1, X) before the last", [](auto& l) { l.Insert(-1, 9); }, {0, 1, 2, 3, 9, 4}},
        {"Insert(Count, X) appends", [](auto& l) { l.Insert(5, 9); }, {0, 1, 2, 3, 4, 9}},
        {"Insert(0, X)", [](auto& l) { l.Insert(0, 9); }, {9, 0, 1, 2, 3, 4}},
        {"Insert(1, array)",
         [](auto& l) {
             l.Insert(1, {7, 8});
         },
         {0, 7, 8, 1, 2, 3, 4}},
        {"Insert(-1, itself)", [](auto& l) { l.Insert(-1, l); }, {0, 1, 2, 3, 0, 1, 2, 3, 4, 4}},
        {"Append(itself)", [](auto& l) { l.Append(l); }, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4}},
        {"Append(own element)", [](auto& l) { l.Append(l[0]); }, {0, 1, 2, 3, 4, 0}},
        {"MovePos(1, 3)", [](auto& l) { l.MovePos(1, 3); }, {0, 2, 3, 1, 4}},
        {"MovePos(3, 0)", [](auto& l) { l.MovePos(3, 0); }, {3, 0, 1, 2, 4}},
        {"MovePos(2, 2)", [](auto& l) { l.MovePos(2, 2); }, {0, 1, 2, 3, 4}},
        {"ApplyIndex",
         [](auto& l) {
             // Element k of the result is the old element at index k of the argument. Indexes may
             // repeat, and their number becomes the new count, so three indexes shrink five
             // elements to {4, 4, 0}.
             l.ApplyIndex({4, 4, 0});
         },
         {4, 4, 0}},
        {"ApplyIndex longer",
         [](auto& l) {
             // More indexes than elements make the list longer: position 1 taken nine times gives
             // nine ones.
             l.ApplyIndex({1, 1, 1, 1, 1, 1, 1, 1, 1});
         },
         VI(9, 1)},
        {"RemoveAll",
         [](auto& l) {
             // The list becomes {0, 1, 2, 3, 4, 3, 3}, and RemoveAll answers how many elements it
             // took out, not a position.
             l.Append({3, 3});
             EXPECT_EQ(l.RemoveAll(3), 3);
         },
         {0, 1, 2, 4}},
        {"RemoveOnce from the end",
         [](auto& l) {
             // The list now holds 1 at positions 1 and 5. Passing true searches from the end, so
             // the answer is 5 and the earlier 1 stays.
             l.Append(1);
             EXPECT_EQ(l.RemoveOnce(1, true), 5);
         },
         {0, 1, 2, 3, 4}},
        {"RemoveEvery",
         [](auto& l) {
             // These are values, not positions. The 7 is not in the list and is passed over
             // without an error.
             l.RemoveEvery({4, 0, 7});
         },
         {1, 2, 3}},
        {"Assign",
         [](auto& l) {
             l.Assign({5, 6});
         },
         {5, 6}},
        {"Grow below the count", [](auto& l) { l.Grow(2); }, {0, 1}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TypeListeInteger l = Liste({0, 1, 2, 3, 4});
        c.Action(l);
        EXPECT_EQ(Vec(l), c.Attendu);
    }
}

// Positions that lie outside the list raise ERangeError and leave the list as it was.
TEST(TypeListe, PositionsOutsideTheListRaiseAndChangeNothing)
{
    struct Cas
    {
        const char* Nom;
        std::function<void(TypeListeInteger&)> Action;
    };
    // The list has three elements, so Insert accepts -3 to 3, and 4 and -4 are the nearest refused
    // values. GetVal and the MovePos destination do not count from the end: -1 raises there,
    // although GetItem(-1) answers the last element.
    const std::vector<Cas> cas = {
        {"GetVal(Count)", [](auto& l) { l.GetVal(3); }},
        {"GetVal(-1)", [](auto& l) { l.GetVal(-1); }},
        {"Insert(Count + 1)", [](auto& l) { l.Insert(4, 9); }},
        {"Insert(-Count - 1)", [](auto& l) { l.Insert(-4, 9); }},
        {"Insert(array) beyond",
         [](auto& l) {
             l.Insert(4, {8, 9});
         }},
        {"Delete(Count)", [](auto& l) { l.Delete(3); }},
        {"Delete(-Count - 1)", [](auto& l) { l.Delete(-4); }},
        {"Delete(range) beyond the end", [](auto& l) { l.Delete(1, 5); }},
        {"Delete(range) before the start", [](auto& l) { l.Delete(-5, 2); }},
        {"Delete(positions) beyond",
         [](auto& l) {
             // Position 0 is valid and comes first, so the whole array has to be checked before
             // anything is removed; otherwise the element at 0 would already be gone when 3
             // raises.
             l.Delete(TOpenArray<int32_t>{0, 3});
         }},
        {"Delete(positions) not ascending",
         [](auto& l) {
             // Both positions exist, but they must be given in ascending order.
             l.Delete(TOpenArray<int32_t>{2, 0});
         }},
        {"MovePos source", [](auto& l) { l.MovePos(3, 0); }},
        {"MovePos destination", [](auto& l) { l.MovePos(0, -1); }},
        {"ApplyIndex",
         [](auto& l) {
             l.ApplyIndex({0, 3});
         }},
        {"IndexOf before the start", [](auto& l) { l.IndexOf(1, -4); }},
        {"LastIndexOf beyond the end", [](auto& l) { l.LastIndexOf(1, 4); }},
        {"Grow negative", [](auto& l) { l.Grow(-1); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TypeListeInteger l = Liste({0, 1, 2});
        EXPECT_THROW(c.Action(l), ERangeError);
        EXPECT_EQ(Vec(l), (VI{0, 1, 2}));
    }
}

TEST(TypeListe, CapacityGrowsByHalfAgainAndBulkInsertSizesExactly)
{
    TypeListeInteger l;
    std::vector<int32_t> capacites;
    // A full array of capacity c becomes c + c / 2 in whole numbers, starting from 8: 27 gives 40
    // and 135 gives 202. The 136th append is the one that brings about the last step.
    for (int32_t i = 0; i < 136; ++i) {
        l.Append(i);
        if (capacites.empty() || capacites.back() != l.Capacity())
            capacites.push_back(l.Capacity());
    }
    EXPECT_EQ(capacites, (VI{8, 12, 18, 27, 40, 60, 90, 135, 202}));

    TypeListeInteger neuf;
    for (int32_t i = 0; i < 9; ++i)
        neuf.Append(i);
    EXPECT_EQ(neuf.Capacity(), 12);
    // Clear drops the elements but keeps the array for reuse, while Init also gives the array up.
    neuf.Clear();
    EXPECT_EQ(neuf.Count(), 0);
    EXPECT_EQ(neuf.Capacity(), 12);
    neuf.Init();
    EXPECT_EQ(neuf.Capacity(), 0);

    TypeListeInteger bloc = Liste({1, 2, 3}); // capacity 8
    // 3 + 7 = 10 elements do not fit in 8. Growing by half would give 12, but a bulk insert takes
    // exactly what it needs.
    bloc.Insert(0, {4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(bloc.Capacity(), 10);
    bloc.Insert(-1, bloc);
    EXPECT_EQ(bloc.Capacity(), 20);

    // The sum is sized exactly; capacity plays no part in equality.
    TypeListeInteger somme = Liste({1, 2}) + Liste({3});
    EXPECT_EQ(somme.Capacity(), 3);
    EXPECT_TRUE(somme == Liste({1, 2, 3}));
    EXPECT_TRUE(somme != Liste({1, 2}));
    EXPECT_TRUE(somme.IsEqual({1, 2, 3}));
    EXPECT_FALSE(somme.IsEqual({1, 2, 4}));

    TypeListeInteger trim = Liste({1, 2, 3});
    // _ItemsByRef first cuts the array down to the count, then hands out that same array and not a
    // copy.
    TIntegerDynArray parRef = trim._ItemsByRef();
    EXPECT_EQ(trim.Capacity(), 3);
    EXPECT_TRUE(parRef.PartageAvec(trim._ItemsByRef()));
    trim.SetItem(0, 9); // copies first: the array handed out keeps its contents
    EXPECT_EQ(parRef.VersVector(), (VI{1, 2, 3}));

    TypeListeInteger copie;
    copie.Assign(l);
    // Assign takes over the spare capacity as well as the elements. Capacities are compared before
    // _ItemsByRef is called, since that call trims.
    EXPECT_EQ(copie.Capacity(), l.Capacity());
    EXPECT_FALSE(copie._ItemsByRef().PartageAvec(l._ItemsByRef()));
}

TEST(TypeListe, CopiesNeverSeeEachOthersChanges)
{
    TypeListeInteger a = Liste({1, 2, 3});
    TypeListeInteger b = a;
    a.Append(4);
    EXPECT_EQ(Vec(b), (VI{1, 2, 3}));
    TypeListeInteger c = a;
    c.SetItem(0, 9);
    c.Delete(1);
    EXPECT_EQ(Vec(a), (VI{1, 2, 3, 4}));
    EXPECT_EQ(Vec(c), (VI{9, 3, 4}));
    TypeListeInteger d = a;
    // A negative answer puts x before y, so y - x sorts in descending order.
    d.SortInPlace([](int32_t x, int32_t y) { return y - x; });
    EXPECT_EQ(Vec(a), (VI{1, 2, 3, 4}));
    EXPECT_EQ(Vec(d), (VI{4, 3, 2, 1}));

    TIntegerDynArray source{5, 6};
    TypeListeInteger e;
    // The array handed in stays the caller's: a later write through the list must not show in it.
    e.SetItems(source);
    e.SetItem(0, 0);
    EXPECT_EQ(source.VersVector(), (VI{5, 6}));
}

TEST(TypeListe, IterationVisitsTheElementsPresentWhenItStarted)
{
    TypeListeInteger l = Liste({1, 2, 3});
    VI vus;
    // The loop is bounded by the three elements present at its start. The appended 10, 20 and 30
    // are not visited, otherwise it would never end.
    for (int32_t x : l) {
        vus.push_back(x);
        l.Append(x * 10);
    }
    EXPECT_EQ(vus, (VI{1, 2, 3}));
    EXPECT_EQ(l.Count(), 6);

    vus.clear();
    // Each turn deletes the front of the list, so it shrinks from both the iterator's view and its
    // own count. The iterator must hold on to the original six elements to go on answering them
    // down to 1.
    for (int32_t x : l.Rev()) {
        vus.push_back(x);
        l.Delete(0);
    }
    EXPECT_EQ(vus, (VI{30, 20, 10, 3, 2, 1}));
    EXPECT_EQ(l.Count(), 0);

    // The protocol itself: MoveNext does not advance, GetCurrent does.
    TypeListeInteger deux = Liste({7, 8});
    TypeListeInteger::TIterateurFwd it = deux.GetEnumerator();
    EXPECT_TRUE(it.MoveNext());
    // A second call without GetCurrent in between still leaves 7 as the next element. GetCurrent
    // must be called just once per step, since each call moves on.
    EXPECT_TRUE(it.MoveNext());
    EXPECT_EQ(it.GetCurrent(), 7);
    EXPECT_EQ(it.GetCurrent(), 8);
    EXPECT_FALSE(it.MoveNext());
    for (int32_t x : TypeListeInteger()) {
        ADD_FAILURE() << x;
    }
}

TEST(TypeListe, AddNoDupAppendsNewValuesInAscendingOrder)
{
    TypeListeInteger l = Liste({1});
    // Values are compared with the list as it was before the call, not with each other: 1 is
    // present and left out, but both 3s are added.
    l.AddNoDup({3, 1, 3});
    EXPECT_EQ(Vec(l), (VI{1, 3, 3}));
    TypeListeInteger m = Liste({5, -2});
    // The elements already there keep their order; only the new values -7, 0 and 9 are sorted
    // before they are appended.
    m.AddNoDup({9, -7, 5, 0});
    EXPECT_EQ(Vec(m), (VI{5, -2, -7, 0, 9}));

    TypeListeInteger r = Liste({1, 2});
    EXPECT_EQ(r.RemoveOnce(7), -3);
    EXPECT_EQ(Vec(r), (VI{1, 2}));
}

TEST(TypeListe, NaturalOrders)
{
    TypeListeString s;
    s.Append({QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("A")});
    // A null comparison asks for the natural order. For strings this goes by character code, so
    // both capitals come before "a".
    s.SortInPlace(nullptr);
    EXPECT_EQ(Vec(s), (std::vector<QString>{"A", "B", "a"}));

    // UTF-16 code units: a prefix first, and a surrogate pair before U+FFFF.
    const QString horsBmp = QString::fromUcs4(U"\U00010000");
    const QString ffff(QChar(0xFFFF));
    TypeListeString t;
    t.Append({ffff, QStringLiteral("ab"), horsBmp, QStringLiteral("a"), QString()});
    t.SortInPlace(nullptr);
    EXPECT_EQ(Vec(t), (std::vector<QString>{QString(), "a", "ab", horsBmp, ffff}));

    TypeListeCardinal c;
    // The two large values would be negative as signed numbers and sort first, so this fails if
    // the comparison is signed.
    c.Append({0x80000000u, 1u, 0xFFFFFFFFu, 0u});
    c.SortInPlace(nullptr);
    EXPECT_EQ(Vec(c), (std::vector<uint32_t>{0u, 1u, 0x80000000u, 0xFFFFFFFFu}));

    // INT32_MIN - 3 does not fit in 32 bits, so a natural comparison made by subtraction would
    // fail here.
    TypeListeInteger i = Liste({3, -1, INT32_MIN, 0});
    i.SortInPlace(nullptr);
    EXPECT_EQ(Vec(i), (VI{INT32_MIN, -1, 0, 3}));

    // Elements of one array have ascending addresses, which is what the expected order relies on.
    TObject objets[3];
    TypeListeObjet o;
    o.Append({&objets[2], &objets[0], &objets[1]});
    o.SortInPlace(nullptr);
    EXPECT_EQ(Vec(o), (std::vector<TObject*>{&objets[0], &objets[1], &objets[2]}));
    o.AddNoDup({&objets[1], nullptr});
    EXPECT_EQ(o.Count(), 4);
    EXPECT_EQ(o.IndexOf(nullptr), 3);
}

TEST(TypeListe, GetSortIsThePermutationThatSortInPlaceApplies)
{
    TypeListeString s;
    s.Append({QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")});
    // Entry k is the present position of the element that belongs at k: "a" is at 2, "b" at 0 and
    // "c" at 1. The list itself is not reordered.
    EXPECT_EQ(s.GetSort(nullptr).VersVector(), (VI{2, 0, 1}));
    EXPECT_EQ(Vec(s), (std::vector<QString>{"b", "c", "a"}));
    EXPECT_TRUE(TypeListeString().GetSort(nullptr).IsEmpty());

    // With many equal keys the unstable order of both must still be the same.
    std::mt19937 aleatoire(1234);
    // Only the tens count, so 41 and 47 are equal. With values from 0 to 99 there are ten groups,
    // and larger lists are full of ties.
    const TypeListeInteger::TypeMethodeComparaisonListe parDizaine = [](int32_t x, int32_t y) {
        return x / 10 - y / 10;
    };
    for (int32_t taille : {2, 3, 7, 50, 333}) {
        TypeListeInteger l;
        for (int32_t k = 0; k < taille; ++k)
            l.Append(int32_t(aleatoire() % 100));
        for (const auto& comparaison : {TypeListeInteger::TypeMethodeComparaisonListe(), parDizaine}) {
            TypeListeInteger parTri = l;
            parTri.SortInPlace(comparaison);
            TypeListeInteger parIndex = l;
            parIndex.ApplyIndex(l.GetSort(comparaison));
            EXPECT_EQ(Vec(parTri), Vec(parIndex));
            for (int32_t k = 1; k < taille; ++k) {
                // An empty comparison stands for the natural order but cannot be called itself, so
                // the traits function takes its place in the check.
                EXPECT_LE((comparaison ? comparaison : TraitsListeInteger::Comparer)(parTri[k - 1], parTri[k]), 0);
            }
        }
    }
}

TEST(TypeListe, FaultyComparisonStaysInsideTheList)
{
    TypeListeInteger l;
    for (int32_t k = 0; k < 100; ++k)
        l.Append(k);
    // This answer contradicts itself, as it puts x before y and y before x. The sort must still
    // end and stay within bounds; the natural sort afterwards then has to find 0 to 99, which
    // shows that no element was lost or doubled.
    l.SortInPlace([](int32_t, int32_t) { return -1; });
    l.SortInPlace([](int32_t, int32_t) { return 1; });
    TypeListeInteger trie = l;
    trie.SortInPlace(nullptr);
    for (int32_t k = 0; k < 100; ++k) {
        EXPECT_EQ(trie[k], k);
    }
}

TEST(TypeListe, RemovedStringsAreReleasedByTheList)
{
    QString valeur = QStringLiteral("valeur");
    // A literal's characters are in static data. The private copy made here lets isDetached tell
    // whether the list still holds a reference.
    valeur.detach();
    TypeListeString l;
    l.Append({QStringLiteral("x"), valeur, QStringLiteral("y")});
    EXPECT_FALSE(valeur.isDetached());
    l.Delete(1);
    // Lowering the count is not enough: the slot given up must also drop its string, or the text
    // would stay shared with the list.
    EXPECT_TRUE(valeur.isDetached());
    l.Insert(0, valeur);
    EXPECT_EQ(l.RemoveAll(valeur), 1);
    EXPECT_TRUE(valeur.isDetached());
    l.Append(valeur);
    l.Delete(0, 0);
    EXPECT_TRUE(valeur.isDetached());
}

} // namespace orv
