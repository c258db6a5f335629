/*
 * Tests a map from uint32_t keys to strings that can also keep its entries in value order,
 * depending on the flag given to Init. Mapping fills such a map and Suite drains an iterator into
 * a vector for comparison. Some tests read the map's arrays and counters directly, to check
 * sharing between copies, slot reuse and growth. The last one applies random changes to the map
 * and to a std::map and compares the two after each step.
 */
#include "foundation/MappingCardinalString.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace orv {

namespace {

QString Chaine16(const char16_t* ATexte)
{
    return QString::fromUtf16(ATexte);
}

template <class TIterateur>
auto Suite(TIterateur AIterateur)
{
    // GetCurrent is not called here, only its type is used; decay removes any reference or const
    // so that the vector stores values of its own.
    std::vector<std::decay_t<decltype(AIterateur.GetCurrent())>> suite;
    for (const auto& x : AIterateur)
        suite.push_back(x);
    return suite;
}

TypeMappingCardinalString Mapping(std::initializer_list<std::pair<uint32_t, const char16_t*>> AAssocs, bool AInverse)
{
    TypeMappingCardinalString m;
    // The choice of a value order is made before the first entry goes in.
    m.Init(AInverse);
    for (const auto& [cle, valeur] : AAssocs)
        m.SetValue(cle, Chaine16(valeur));
    return m;
}

using VecU32 = std::vector<uint32_t>;
using VS = std::vector<QString>;

} // namespace

TEST(MappingCardinalString, IteratesByKeyOrValueInEitherDirection)
{
    const TypeMappingCardinalString m = Mapping({{3, u"b"}, {1, u"C"}, {2, u"a"}}, true);
    // The first argument chooses value order over key order, the second the direction. The entries
    // were added as 3, 1, 2, so insertion order cannot pass for either.
    EXPECT_EQ(Suite(m.Keys(false, true)), (VecU32{3, 2, 1}));
    EXPECT_EQ(Suite(m.Keys(false, false)), (VecU32{1, 2, 3}));
    EXPECT_EQ(Suite(m.Values(true, false)), (VS{Chaine16(u"C"), Chaine16(u"a"), Chaine16(u"b")})); // ordinal order
    EXPECT_EQ(Suite(m.Values(true, true)), (VS{Chaine16(u"b"), Chaine16(u"a"), Chaine16(u"C")}));
    EXPECT_EQ(Suite(m.Keys(true, false)), (VecU32{1, 2, 3}));
    EXPECT_EQ(m.KeyOfIndex(0, true), 1u);
    EXPECT_EQ(m.ValueOfIndex(2, false), Chaine16(u"b"));

    // Without the value order, "by value" falls back on the key order.
    const TypeMappingCardinalString sansInverse = Mapping({{3, u"b"}, {1, u"C"}, {2, u"a"}}, false);
    EXPECT_EQ(Suite(sansInverse.Values(true, false)), (VS{Chaine16(u"C"), Chaine16(u"a"), Chaine16(u"b")}));
    EXPECT_EQ(Suite(sansInverse.Keys(true, true)), (VecU32{3, 2, 1}));

    TypeMappingCardinalString vide;
    for (bool reverse : {false, true}) {
        auto cles = vide.Keys(false, reverse);
        EXPECT_FALSE(cles.MoveNext());
        // Going past the end is repeatable: a further call answers false again.
        EXPECT_FALSE(cles.MoveNext());
    }
    auto cles = m.Keys(false, false);
    for (int i = 0; i < 3; ++i) {
        // Unlike the list iterators, this MoveNext does advance. Three calls without reading reach
        // the third key, 3, and the fourth finds nothing.
        ASSERT_TRUE(cles.MoveNext());
    }
    EXPECT_EQ(cles.GetCurrent(), 3u);
    EXPECT_FALSE(cles.MoveNext());
}

TEST(MappingCardinalString, LookupsAndAbsentKeys)
{
    TypeMappingCardinalString m = Mapping({{10, u"x"}, {5, u"y"}, {7, u"x"}}, true);
    EXPECT_EQ(m.Count(), 3);
    EXPECT_EQ(m.GetValue(7), Chaine16(u"x"));
    EXPECT_EQ(m.GetValue(8), QString());
    QString valeur = Chaine16(u"avant");
    EXPECT_FALSE(m.TryGetValue(8, valeur));
    // A failed TryGetValue does not leave the old text in place; it empties the output.
    EXPECT_EQ(valeur, QString());
    EXPECT_TRUE(m.TryGetValue(5, valeur));
    EXPECT_EQ(valeur, Chaine16(u"y"));
    // This is the rank in key order 5, 7, 10. A missing key answers a plain -1, whatever the
    // count.
    EXPECT_EQ(m.IndexOf(10), 2);
    EXPECT_EQ(m.IndexOf(6), -1);
    EXPECT_TRUE(m.HasKey(5));

    uint32_t cle = 0;
    EXPECT_TRUE(m.HasValue(Chaine16(u"x"), cle));
    EXPECT_EQ(cle, 7u); // the smallest key holding it
    EXPECT_FALSE(m.HasValue(Chaine16(u"X")));
    m.SetValue(7, Chaine16(u"z")); // a changed value moves in the value order
    EXPECT_TRUE(m.HasValue(Chaine16(u"x"), cle));
    EXPECT_EQ(cle, 10u);
    EXPECT_EQ(Suite(m.Values(true, false)), (VS{Chaine16(u"x"), Chaine16(u"y"), Chaine16(u"z")}));
    m.SetValue(5, QString()); // an empty string is a value like any other
    EXPECT_TRUE(m.HasKey(5));
    m.DelKey(5);
    // Deleting a key that is already gone does nothing.
    m.DelKey(5);
    EXPECT_FALSE(m.HasKey(5));
    EXPECT_EQ(m.Count(), 2);

    // Two entries remain, so 2 is just past the end. Negative indexes do not count from the end
    // here.
    EXPECT_THROW(m.KeyOfIndex(2, false), ERangeError);
    EXPECT_THROW(m.ValueOfIndex(-1, true), ERangeError);
    const TypeMappingCardinalString sansInverse = Mapping({{1, u"a"}}, false);
    // Looking up by value raises when no value order is kept, although iterating by value falls
    // back on key order.
    EXPECT_THROW(sansInverse.HasValue(Chaine16(u"a")), EInvalidOperation);
    EXPECT_THROW(sansInverse.KeyOfIndex(0, true), EInvalidOperation);
}

// Copies and iterators keep what they saw; Assign shares nothing.
TEST(MappingCardinalString, CopyOnWrite)
{
    for (bool inverse : {false, true}) {
        SCOPED_TRACE(inverse ? "value order" : "key order only");
        TypeMappingCardinalString a = Mapping({{1, u"un"}, {2, u"deux"}}, inverse);
        TypeMappingCardinalString b = a;
        EXPECT_TRUE(b.Assocs.PartageAvec(a.Assocs));
        // Taken before the writes and read only after them, so it has to keep the old arrays
        // alive.
        auto iterateur = a.Values(false, false);
        a.SetValue(1, Chaine16(u"uno")); // the first write, in place
        a.SetValue(3, Chaine16(u"trois"));
        a.DelKey(2);
        EXPECT_EQ(Suite(b.Values(false, false)), (VS{Chaine16(u"un"), Chaine16(u"deux")}));
        // With a value order "deux" comes before "un"; without one the fallback gives keys 1 and
        // 2.
        EXPECT_EQ(Suite(b.Values(true, false)),
                  inverse ? (VS{Chaine16(u"deux"), Chaine16(u"un")}) : (VS{Chaine16(u"un"), Chaine16(u"deux")}));
        EXPECT_EQ(Suite(iterateur), (VS{Chaine16(u"un"), Chaine16(u"deux")}));
        EXPECT_EQ(Suite(a.Keys(false, false)), (VecU32{1, 3}));

        // The other direction: a write to b must not bring key 2 back into a.
        b.SetValue(2, Chaine16(u"dos"));
        EXPECT_EQ(a.GetValue(2), QString());

        TypeMappingCardinalString c;
        c.Assign(a);
        EXPECT_FALSE(c.Assocs.PartageAvec(a.Assocs));
        EXPECT_FALSE(c.IndexParCle.PartageAvec(a.IndexParCle));
        EXPECT_EQ(c.AvecLookupInverse, inverse);
        c.SetValue(1, Chaine16(u"one"));
        EXPECT_EQ(a.GetValue(1), Chaine16(u"uno"));
        // "one" also sorts before "trois", so key order and value order agree and one expectation
        // serves both modes.
        EXPECT_EQ(Suite(c.Values(true, false)), (VS{Chaine16(u"one"), Chaine16(u"trois")}));
    }
}

TEST(MappingCardinalString, SlotsAreRecycledAndArraysGrowByTen)
{
    TypeMappingCardinalString m;
    m.Init(true);
    for (uint32_t k = 0; k < 11; ++k)
        m.SetValue(k, QString::number(k));
    // The eleventh entry exceeds ten slots, and the arrays go to twenty together.
    EXPECT_EQ(m.Assocs.Length(), 20);
    EXPECT_EQ(m.IndexParCle.Length(), 20);
    EXPECT_EQ(m.IndexParValeur.Length(), 20);
    EXPECT_EQ(m.NbAssocs, 11);

    // Keys went in as 0 to 10, so key 4 is in slot 4. Afterwards NbAssocs still counts the freed
    // slot, giving 11, while NbAssocsIndexees counts the 10 entries that can be found.
    m.DelKey(4);
    EXPECT_EQ(m.Trous.Length(), 9);
    EXPECT_EQ(m.Assocs[4].Valeur, QString()); // the removed value is let go
    EXPECT_EQ(m.NbAssocs, 11);
    EXPECT_EQ(m.NbAssocsIndexees, 10);
    m.SetValue(40, Chaine16(u"quarante"));
    EXPECT_EQ(m.NbAssocs, 11); // the freed slot is taken again
    // Key 40 now sits between keys 3 and 5 in the slots, so slot order says nothing about key
    // order; that is what the index arrays are for.
    EXPECT_EQ(m.Assocs[4].Cle, 40u);

    m.Clear();
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(m.NbAssocs, 0);
    EXPECT_TRUE(m.Trous.IsEmpty());
    EXPECT_EQ(m.Assocs.Length(), 20); // capacity kept
    EXPECT_TRUE(m.AvecLookupInverse);
    m.SetValue(1, Chaine16(u"a"));
    EXPECT_EQ(Suite(m.Keys(true, false)), (VecU32{1}));
}

// Random changes against a model, with and without the value order.
TEST(MappingCardinalString, ChangesAgreeWithAModel)
{
    for (bool inverse : {false, true}) {
        SCOPED_TRACE(inverse ? "value order" : "key order only");
        // Fixed seeds, one per mode, make a failing step repeatable.
        std::mt19937 alea(inverse ? 21 : 22);
        TypeMappingCardinalString m;
        m.Init(inverse);
        std::map<uint32_t, QString> modele;
        for (int etape = 0; etape < 3000; ++etape) {
            // Only 40 keys and, below, six values: overwrites, deletions of present keys and
            // values shared by several keys all happen often.
            const uint32_t cle = alea() % 40;
            if (alea() % 3 == 0) {
                m.DelKey(cle);
                modele.erase(cle);
            } else {
                const QString valeur = QString(QChar(u'a' + char16_t(alea() % 6)));
                m.SetValue(cle, valeur);
                modele[cle] = valeur;
            }
            VecU32 cles;
            VS valeurs;
            // Pairs sort by value and then by key, so the first pair holding a value has the
            // smallest key for it.
            std::set<std::pair<QString, uint32_t>> parValeur;
            for (const auto& [c, v] : modele) {
                cles.push_back(c);
                valeurs.push_back(v);
                parValeur.insert({v, c});
            }
            ASSERT_EQ(m.Count(), int(modele.size()));
            ASSERT_EQ(Suite(m.Keys(false, false)), cles) << "step " << etape;
            ASSERT_EQ(Suite(m.Values(false, false)), valeurs);
            ASSERT_EQ(m.IndexOf(cle), modele.count(cle) ? int(std::distance(modele.begin(), modele.find(cle))) : -1);
            if (inverse) {
                VS attendues;
                for (const auto& [v, c] : parValeur)
                    attendues.push_back(v);
                ASSERT_EQ(Suite(m.Values(true, false)), attendues);
                const QString v = QString(QChar(u'a' + char16_t(etape % 6)));
                // 0 is the lowest key possible, so this lands on the first pair holding v, or
                // beyond if there is none. The next line tells these cases apart.
                auto p = parValeur.lower_bound({v, 0});
                // Outside the key range 0 to 39, so it cannot pass for a real answer.
                uint32_t trouvee = 999;
                const bool present = p != parValeur.end() && p->first == v;
                ASSERT_EQ(m.HasValue(v, trouvee), present);
                if (present) {
                    ASSERT_EQ(trouvee, p->second);
                }
            }
        }
    }
}

} // namespace orv
