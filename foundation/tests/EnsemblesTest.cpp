/*
 * Checks sorted sets of distinct signed integers, unsigned integers and strings, which share one
 * interface. The first tests fix exact results for insertion, binary search, comparison, algebra
 * and indexed access, including the storage capacity that some operations leave. The last one
 * applies random operations to a set and to a std::set side by side and compares them after each
 * round. Elements copies a set out in iteration order, so an equality on its result checks both
 * the content and the order.
 */
#include "foundation/EnsembleCardinal.h"
#include "foundation/EnsembleInteger.h"
#include "foundation/EnsembleString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>
#include <vector>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

template <class TEnsemble>
auto Elements(const TEnsemble& AEnsemble)
{
    std::vector<typename TEnsemble::TypeElement> elements;
    for (const auto& x : AEnsemble)
        elements.push_back(x);
    return elements;
}

// Built through Assign, so the values may come unsorted or repeated, and the capacity equals the
// length of the list given. The capacities expected from the algebra below start from that.
TypeEnsembleInteger E(std::initializer_list<int32_t> AValeurs)
{
    TypeEnsembleInteger e;
    e.Assign(AValeurs);
    return e;
}

using V = std::vector<int32_t>;

} // namespace

TEST(TypeEnsemble, AddKeepsAscendingDistinctElements)
{
    TypeEnsembleInteger e = E({1, 9});
    // Add answers whether the set changed: 5 goes between 1 and 9, while the second 9 is refused
    // and leaves the content alone.
    EXPECT_TRUE(e.Add(5));
    EXPECT_EQ(Elements(e), (V{1, 5, 9}));
    EXPECT_FALSE(e.Add(9));
    EXPECT_EQ(Elements(e), (V{1, 5, 9}));

    // Assign sorts, drops duplicates and sizes the storage to the array.
    TypeEnsembleInteger a;
    a.Assign({5, -3, 5, 0, -3});
    EXPECT_EQ(Elements(a), (V{-3, 0, 5}));
    // The capacity follows the five values passed, not the three that remain once duplicates are
    // dropped.
    EXPECT_EQ(a.Capacity(), 5);

    // Ascending appends grow like the lists: 8, then half again; the order is unsigned.
    TypeEnsembleCardinal c;
    // The ninth value is 8 * 500000000 = 4000000000, above 2^31, and would sort first if compared
    // as signed. It also overflows the first capacity of 8, which grows to 8 + 4 = 12.
    for (uint32_t i = 0; i < 9; ++i)
        c.Add(i * 500000000u);
    EXPECT_EQ(c.Count(), 9);
    EXPECT_EQ(c.Capacity(), 12);
    EXPECT_EQ(c.GetItem(-1), 4000000000u);
    EXPECT_FALSE(c.Add(4000000000u));

    TypeEnsembleString s;
    s.AddNotSorted({u"a"_s, u"A"_s, u"b"_s, u"a"_s});
    // Strings compare by code unit with case kept, so A (0x41) comes before a (0x61) and both
    // stay.
    EXPECT_EQ(Elements(s), (std::vector<QString>{u"A"_s, u"a"_s, u"b"_s}));
}

TEST(TypeEnsemble, DichotomyAnswersThePositionFoundOrWhereToInsert)
{
    const TypeEnsembleInteger e = E({1, 3, 5});
    // BorneInf is the index where the search starts. With a start of 1, the value 1 at index 0 is
    // out of reach and the answer is "insert at 1". A start of -1 counts from the end, giving
    // index 2. A start equal to the count, 3, is a valid empty range; 4 raises.
    struct Cas
    {
        int32_t X;
        int32_t BorneInf;
        bool Trouve;
        int32_t Position;
    } cas[] = {{4, 0, false, 2}, {0, 0, false, 0}, {6, 0, false, 3}, {3, 0, true, 1},
               {1, 1, false, 1}, {5, 1, true, 2},  {5, -1, true, 2}, {0, 3, false, 3}};
    for (const Cas& c : cas) {
        // -99 is no possible answer, so the check on the position proves that it is written on
        // failure as well as on success.
        int32_t position = -99;
        EXPECT_EQ(e.Dichotomy(c.X, position, c.BorneInf), c.Trouve) << c.X << " from " << c.BorneInf;
        EXPECT_EQ(position, c.Position) << c.X << " from " << c.BorneInf;
    }
    int32_t position;
    EXPECT_THROW(e.Dichotomy(1, position, 4), ERangeError);
    EXPECT_FALSE(TypeEnsembleInteger().Contains(0));
}

TEST(TypeEnsemble, ComparisonsAndAlgebra)
{
    // The count decides first: three elements rank above two, although 7 is greater than 1.
    // Elements are compared in order only between sets of equal count.
    EXPECT_EQ(TypeEnsembleInteger::CompareTotal(E({1, 2, 3}), E({7, 8})), 1);
    EXPECT_EQ(TypeEnsembleInteger::CompareTotal(E({7, 8}), E({1, 2, 3})), -1);
    EXPECT_EQ(TypeEnsembleInteger::CompareTotal(E({1, 4}), E({1, 3})), 1);
    EXPECT_EQ(TypeEnsembleInteger::CompareTotal(E({1, 3}), E({1, 4})), -1);
    EXPECT_EQ(TypeEnsembleInteger::CompareTotal(E({1, 3}), E({1, 3})), 0);

    // Inclusion is a partial order, unlike CompareTotal: {1,4} and {1,2,3} are neither included in
    // nor containing one another, so both directions answer false. Equal sets satisfy <= and >=
    // but not the strict forms.
    struct Cas
    {
        TypeEnsembleInteger A;
        TypeEnsembleInteger B;
        bool Egal, Inclus, StrictInclus, Contient, StrictContient;
    } cas[] = {
        {E({1, 2}), E({1, 2, 3}), false, true, true, false, false},
        {E({1, 2}), E({1, 2}), true, true, false, true, false},
        {E({1, 2, 3}), E({1, 2}), false, false, false, true, true},
        {E({1, 4}), E({1, 2, 3}), false, false, false, false, false},
        {E({}), E({5}), false, true, true, false, false},
        {E({}), E({}), true, true, false, true, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::PrintToString(Elements(c.A)) + " vs " + testing::PrintToString(Elements(c.B)));
        EXPECT_EQ(c.A == c.B, c.Egal);
        EXPECT_EQ(c.A != c.B, !c.Egal);
        EXPECT_EQ(c.A <= c.B, c.Inclus);
        EXPECT_EQ(c.A < c.B, c.StrictInclus);
        EXPECT_EQ(c.A >= c.B, c.Contient);
        EXPECT_EQ(c.A > c.B, c.StrictContient);
    }

    // Each result's storage is sized as the algebra always did.
    const TypeEnsembleInteger a = E({1, 2, 3});
    const TypeEnsembleInteger b = E({2, 3, 4, 5});
    // The capacity is a bound known before the work, not the final count. With operands of 3 and 4
    // elements, the union and the symmetric difference get 3 + 4 = 7, the difference gets the 3 of
    // its left side, and the intersection gets 4.
    const struct
    {
        TypeEnsembleInteger Resultat;
        V Elements;
        int32_t Capacite;
    } operations[] = {{a + b, {1, 2, 3, 4, 5}, 7}, {a - b, {1}, 3}, {a * b, {2, 3}, 4}, {a ^ b, {1, 4, 5}, 7}};
    for (const auto& o : operations) {
        EXPECT_EQ(Elements(o.Resultat), o.Elements);
        EXPECT_EQ(o.Resultat.Capacity(), o.Capacite);
    }
    EXPECT_EQ(Elements(E({1, 2, 3}) ^ E({2, 3, 4})), (V{1, 4}));
}

TEST(TypeEnsemble, InPlaceOperationsAnswerWhatChanged)
{
    TypeEnsembleInteger e = E({1, 3, 5});
    // The answer counts real changes: 3 is already present, so adding {2,3,4} gives 2. In the same
    // way, 0 is absent from the removal below and isn't counted.
    EXPECT_EQ(e.Add(E({2, 3, 4})), 2);
    EXPECT_EQ(Elements(e), (V{1, 2, 3, 4, 5}));
    EXPECT_EQ(e.Remove(E({0, 2, 4})), 2);
    EXPECT_EQ(Elements(e), (V{1, 3, 5}));
    // The array overloads accept unsorted and repeated values, and removing an absent value such
    // as 100 is no error.
    e.Add({7, 6, 7});
    EXPECT_EQ(Elements(e), (V{1, 3, 5, 6, 7}));
    e.Remove({6, 1, 100});
    EXPECT_EQ(Elements(e), (V{3, 5, 7}));
    EXPECT_TRUE(e.Remove(5));
    EXPECT_FALSE(e.Remove(5));
    EXPECT_TRUE(e.Intersects(E({0, 7})));
    EXPECT_FALSE(e.Intersects(E({0, 4, 8})));
    EXPECT_TRUE(e.Intersects({9, 3}));
    // An empty array meets nothing, so the answer is false whatever the set holds.
    EXPECT_FALSE(e.Intersects(TOpenArray<int32_t>()));
    e.Intersect({7, 3, 9});
    EXPECT_EQ(Elements(e), (V{3, 7}));
    e.Intersect(E({7}));
    EXPECT_EQ(Elements(e), (V{7}));

    // Adding a set to itself, or the set's own storage to it, changes nothing.
    TypeEnsembleInteger f = E({1, 2});
    // Source and target are the same storage here, so an insertion that moved elements while
    // reading them would corrupt the set.
    EXPECT_EQ(f.Add(f), 0);
    f.AddNotSorted(f._ItemsByRef());
    EXPECT_EQ(Elements(f), (V{1, 2}));
}

TEST(TypeEnsemble, PositionsFiltersAndSnapshots)
{
    TypeEnsembleInteger e = E({10, 20, 30, 40, 50});
    // Valid indexes for five elements run from -5 to 4, negative ones counting back from the end.
    EXPECT_EQ(e.GetItem(-1), 50);
    EXPECT_THROW(e.GetItem(5), ERangeError);
    EXPECT_THROW(e.GetItem(-6), ERangeError);
    // -2 is the fourth of five elements, 40, and Delete hands back the value it took out.
    EXPECT_EQ(e.Delete(-2), 40);
    // The second argument is an end bound that is not included, and 0 stands for the end of the
    // set: everything from index 1 on goes. GetItems and Extract below read their bounds the same
    // way.
    e.Delete(1, 0);
    EXPECT_EQ(Elements(e), (V{10}));
    EXPECT_THROW(e.Delete(3), ERangeError);

    const TypeEnsembleInteger g = E({1, 2, 3, 4, 5, 6});
    auto pairs = [](const int32_t& x) { return x % 2 == 0; };
    EXPECT_EQ(g.GetItems(pairs).VersVector(), (V{2, 4, 6}));
    // The bounds apply before the filter: from index 1 up to but not including the last leaves 2,
    // 3, 4, 5, of which 2 and 4 are even.
    EXPECT_EQ(g.GetItems(1, -1, pairs).VersVector(), (V{2, 4}));
    EXPECT_EQ(g.GetItems(2, 4).VersVector(), (V{3, 4}));
    EXPECT_EQ(Elements(g.Extract(-3, 0, nullptr)), (V{4, 5, 6}));
    EXPECT_THROW(g.GetItems(0, 9), ERangeError);
    EXPECT_TRUE(TypeEnsembleInteger().Items().IsEmpty());

    // A copy shares the storage until one of them writes; iterations see their snapshot.
    TypeEnsembleInteger copie = g;
    copie.Add(0);
    EXPECT_EQ(g.Count(), 6);
    std::vector<int32_t> vus;
    // The loop removes the next value before reaching it, yet still visits all seven, because it
    // walks the storage as it was when the loop began.
    for (int32_t x : copie) {
        vus.push_back(x);
        copie.Remove(x + 1);
    }
    EXPECT_EQ(vus, (V{0, 1, 2, 3, 4, 5, 6}));
    std::vector<int32_t> aRebours;
    for (int32_t x : g.Rev())
        aRebours.push_back(x);
    EXPECT_EQ(aRebours, (V{6, 5, 4, 3, 2, 1}));
}

namespace {

// Random values drawn from a small range, so that operations meet present values often.
template <class TEnsemble, class F>
void ComparerAuStdSet(F ATirer)
{
    using T = typename TEnsemble::TypeElement;
    // The seed is fixed, so a failing round number can be reproduced.
    std::mt19937 aleas(20240611);
    // Gives both containers the same draw of 0 to 11 values. Duplicates are left in, so Assign has
    // to drop them as std::set does.
    auto tirerEnsemble = [&](TEnsemble& AEnsemble, std::set<T>& AReference) {
        std::vector<T> valeurs(aleas() % 12);
        for (T& v : valeurs)
            v = ATirer(aleas);
        AEnsemble.Assign(valeurs);
        AReference = std::set<T>(valeurs.begin(), valeurs.end());
    };
    // These two live through all the rounds, so each operation starts from the state left by the
    // earlier ones; autre is drawn afresh.
    TEnsemble ensemble;
    std::set<T> reference;
    for (int tour = 0; tour < 3000; ++tour) {
        SCOPED_TRACE(tour);
        const T x = ATirer(aleas);
        TEnsemble autre;
        std::set<T> autreReference;
        tirerEnsemble(autre, autreReference);
        std::set<T> attendu;
        // Cases 0 and 1 both add, which makes single insertions twice as likely as any other
        // operation.
        switch (aleas() % 9) {
        case 0:
        case 1: ASSERT_EQ(ensemble.Add(x), reference.insert(x).second); break;
        case 2: ASSERT_EQ(ensemble.Remove(x), reference.erase(x) == 1); break;
        case 3: ASSERT_EQ(ensemble.Contains(x), reference.contains(x)); break;
        case 4:
            ensemble.Add(autre);
            reference.insert(autreReference.begin(), autreReference.end());
            break;
        case 5:
            std::set_difference(reference.begin(), reference.end(), autreReference.begin(), autreReference.end(),
                                std::inserter(attendu, attendu.end()));
            // Checks the operator, which must leave its operand alone, before the in-place form
            // changes the set; the reference is replaced last because attendu is computed from it.
            ASSERT_EQ(Elements(ensemble - autre), std::vector<T>(attendu.begin(), attendu.end()));
            ensemble.Remove(autre);
            reference = attendu;
            break;
        case 6:
            std::set_intersection(reference.begin(), reference.end(), autreReference.begin(), autreReference.end(),
                                  std::inserter(attendu, attendu.end()));
            ASSERT_EQ(ensemble.Intersects(autre), !attendu.empty());
            ensemble.Intersect(autre);
            reference = attendu;
            break;
        case 7:
            std::set_symmetric_difference(reference.begin(), reference.end(), autreReference.begin(),
                                          autreReference.end(), std::inserter(attendu, attendu.end()));
            ensemble = ensemble ^ autre;
            reference = attendu;
            break;
        case 8:
            ASSERT_EQ(autre <= ensemble,
                      std::includes(reference.begin(), reference.end(), autreReference.begin(), autreReference.end()));
            ASSERT_EQ(ensemble == autre, reference == autreReference);
            // CompareTotal may answer 0 for equal sets alone, or it would disagree with ==.
            ASSERT_EQ(TEnsemble::CompareTotal(ensemble, autre) == 0, reference == autreReference);
            break;
        }
        // Runs whatever the case drawn, so a wrong order or a lost element shows in the round that
        // caused it.
        ASSERT_EQ(Elements(ensemble), std::vector<T>(reference.begin(), reference.end()));
        ASSERT_LE(ensemble.Count(), ensemble.Capacity());
    }
}

} // namespace

TEST(TypeEnsemble, RandomisedAgainstStdSet)
{
    // The cast comes before the subtraction, which keeps it signed and gives -20 to 20.
    ComparerAuStdSet<TypeEnsembleInteger>([](std::mt19937& g) { return int32_t(g() % 41) - 20; });
    // Values on both sides of 2^31 check the unsigned order.
    ComparerAuStdSet<TypeEnsembleCardinal>([](std::mt19937& g) { return uint32_t(g() % 41) * 0x08000000u; });
    // Case and prefixes: the order of UTF-16 code units.
    ComparerAuStdSet<TypeEnsembleString>([](std::mt19937& g) {
        // Zero to two letters out of four make 21 possible strings, so repeats, the empty string
        // and prefixes such as a and aA come up often.
        static const QString alphabet = u"aAbB"_s;
        QString s;
        for (uint32_t n = g() % 3; n > 0; --n)
            s += alphabet[qsizetype(g() % 4)];
        return s;
    });
}

} // namespace orv
