/*
 * Checks the fixed-capacity string types: their exact bytes in memory, how they cut long text, how
 * they refuse a damaged length, and how the ANSI forms convert. Wide types store a two-byte length
 * and then UTF-16 units; ANSI types store a one-byte length and then one Windows-1252 byte per
 * character. The layout checks compare a raw copy of the object with an array built by hand, so
 * unused slots count as much as used ones.
 */
#include "foundation/ChaineCourte.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// Copies the whole object, sizeof(T) bytes, so padding or leftovers behind the text show up in
// comparisons.
template <class T>
std::vector<uint8_t> Octets(const T& AValeur)
{
    std::vector<uint8_t> octets(sizeof(T));
    std::memcpy(octets.data(), &AValeur, sizeof(T));
    return octets;
}

// "Ab" in a wide string of capacity N: length 2 little-endian, 'A', 'b', then 2N - 4 zero bytes.
template <class T>
void VerifierDispositionLarge(size_t ATaille)
{
    SCOPED_TRACE(testing::Message() << "capacity " << T::Capacite);
    // ATaille is 2 + 2N, for example 64 for capacity 31. A type of another size gives a vector of
    // another length and fails the comparison.
    std::vector<uint8_t> attendu(ATaille, 0);
    attendu[0] = 2;
    attendu[2] = 'A';
    attendu[4] = 'b';
    // Fills each slot with 'z' first, so the shorter assignment that follows must also zero the
    // tail.
    T valeur = T(QString(500, QLatin1Char('z')));
    valeur = u"Ab"_s;
    EXPECT_EQ(Octets(valeur), attendu);
    // A full value: the length field is the capacity, the last slot the last character.
    const T plein = QString(T::Capacite, QChar(0x20AC));
    const auto octets = Octets(plein);
    EXPECT_EQ(octets[0] | octets[1] << 8, T::Capacite);
    // The last character sits in the final two bytes, so no terminator follows a full value. The
    // bytes of 0x20AC differ, so a swapped order would show.
    EXPECT_EQ(octets[ATaille - 2] | octets[ATaille - 1] << 8, 0x20AC);
}

// "Aé" in an ANSI string of capacity N: length 2, 'A', 0xE9, then N - 2 zero bytes.
template <class T>
void VerifierDispositionAnsi(size_t ATaille)
{
    SCOPED_TRACE(testing::Message() << "capacity " << T::Capacite);
    // ATaille is 1 + N here, for example 32 for capacity 31.
    std::vector<uint8_t> attendu(ATaille, 0);
    attendu[0] = 2;
    attendu[1] = 'A';
    attendu[2] = 0xE9;
    T valeur = T(QString(500, QLatin1Char('z')));
    valeur = u"Aé"_s;
    EXPECT_EQ(Octets(valeur), attendu);
    const T plein = QString(T::Capacite + 3, QChar(0x20AC));
    // Each euro sign converts to one byte, so N + 3 of them are cut to N and fill the last slot.
    const auto octets = Octets(plein);
    EXPECT_EQ(octets[0], T::Capacite);
    EXPECT_EQ(octets[ATaille - 1], 0x80); // the euro sign in Windows-1252
}

} // namespace

TEST(TypeChaineCourte, RawLayoutsByteForByte)
{
    VerifierDispositionLarge<TypeChaineCourte31>(64);
    VerifierDispositionLarge<TypeChaineCourte40>(82);
    VerifierDispositionLarge<TypeChaineCourte50>(102);
    VerifierDispositionLarge<TypeChaineCourte60>(122);
    VerifierDispositionLarge<TypeChaineCourte128>(258);
    VerifierDispositionLarge<TypeChaineCourte200>(402);
    VerifierDispositionLarge<TypeChaineCourte255>(512);
    VerifierDispositionAnsi<TypeChaineCourte31Ansi>(32);
    VerifierDispositionAnsi<TypeChaineCourte40Ansi>(41);
    VerifierDispositionAnsi<TypeChaineCourte50Ansi>(51);
    VerifierDispositionAnsi<TypeChaineCourte255Ansi>(256);
}

TEST(TypeChaineCourte, StoringCutsSilentlyAndReadsBack)
{
    // Forty characters; a capacity of 31 keeps "0" to "u".
    const QString quarante = u"0123456789abcdefghijklmnopqrstuvwxyzABCD"_s;
    TypeChaineCourte31 c = quarante;
    EXPECT_EQ(c.FLongueur, 31);
    EXPECT_EQ(QString(c), quarante.left(31));

    // Assigning an empty string zeroes the characters as well as the length.
    c = QString();
    EXPECT_EQ(c.FLongueur, 0);
    EXPECT_EQ(Octets(c), std::vector<uint8_t>(64, 0));
    EXPECT_TRUE(QString(c).isEmpty());

    // d held 31 characters before, yet must equal a value built directly from "abc".
    TypeChaineCourte31 d = quarante;
    d = u"abc"_s;
    EXPECT_TRUE(d == TypeChaineCourte31(u"abc"_s));
    EXPECT_TRUE(d == u"abc"_s);
    EXPECT_TRUE(u"abc"_s == d);
    EXPECT_TRUE(d != u"abcd"_s);
    EXPECT_EQ(d + u"!"_s, u"abc!"_s);
    EXPECT_EQ(u">"_s + d, u">abc"_s);
    EXPECT_FALSE(TypeChaineCourte31(u"ETE"_s) == TypeChaineCourte31(u"ete"_s));

    // A surrogate pair that does not fit whole is left out whole.
    const QString paire = u"😀"_s;
    ASSERT_EQ(paire.size(), 2);
    // Capacity is 31. After 30 'x' one slot is left, so the pair is dropped; after 29 it fits
    // exactly and a following 'y' is cut; after 31 nothing more fits.
    const struct
    {
        QString Texte;
        QString Garde;
    } coupes[] = {
        {QString(30, QLatin1Char('x')) + paire, QString(30, QLatin1Char('x'))},
        {QString(29, QLatin1Char('x')) + paire + u"y"_s, QString(29, QLatin1Char('x')) + paire},
        {QString(29, QLatin1Char('x')) + paire, QString(29, QLatin1Char('x')) + paire},
        {QString(31, QLatin1Char('x')) + paire, QString(31, QLatin1Char('x'))},
    };
    for (const auto& coupe : coupes) {
        const TypeChaineCourte31 v = coupe.Texte;
        EXPECT_EQ(QString(v), coupe.Garde);
        // The last slot is zero exactly when fewer than 31 units are kept, so half a pair cannot
        // be left there.
        EXPECT_EQ(v.FCaracteres[30] == 0, coupe.Garde.size() < 31);
    }
}

TEST(TypeChaineCourte, DamagedLengthIsRefusedWithTheMessage)
{
    TypeChaineCourte31 c = u"abc"_s;
    // Writes the length field directly, one above the capacity; converting to QString must then
    // throw instead of reading past the last slot.
    c.FLongueur = 32;
    try {
        (void)QString(c);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.ClassName(), u"Exception"_s);
        EXPECT_EQ(e.Message(), u"Une chaîne courte de taille 32 ne peut être traitée en tant que TypeChaineCourte31"_s);
    }
    // The refused conversion leaves the bad length in place, while TexteBorne does not throw and
    // limits the text to the capacity.
    EXPECT_EQ(c.FLongueur, 32);
    EXPECT_EQ(c.TexteBorne().size(), 31);

    TypeChaineCourte40Ansi a = u"abc"_s;
    a.FLongueur = 200;
    try {
        (void)QString(a);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  u"Une chaîne courte ANSI de taille 200 ne peut être traitée en tant que TypeChaineCourte40Ansi"_s);
    }
    // The conversion to raw bytes makes the same length check as the one to QString.
    EXPECT_THROW((void)static_cast<QByteArray>(a), Exception);
    EXPECT_EQ(a.TexteBorne().size(), 40);
}

TEST(TypeChaineCourte, AnsiFormsGoThroughTheCodePage)
{
    TypeChaineCourte31Ansi a = u"Noël 中 €"_s;
    // Windows-1252 has no '中', so it is stored as '?', while the euro sign becomes 0x80. The loss
    // is permanent: later conversions read back the '?'.
    EXPECT_EQ(static_cast<QByteArray>(a), QByteArray("No\xEBl ? \x80"));
    EXPECT_EQ(QString(a), u"Noël ? €"_s);
    const TypeChaineCourte31 large = a;
    EXPECT_EQ(QString(large), u"Noël ? €"_s);
    EXPECT_TRUE(a == u"Noël ? €"_s);
    EXPECT_TRUE(TypeChaineCourte31Ansi(u"x"_s) == TypeChaineCourte31Ansi(u"x"_s));
    EXPECT_EQ(a + u"!"_s, u"Noël ? €!"_s);

    // Short strings: the wide types decode them, the ANSI types keep their bytes.
    const ShortString courte = ShortString::DepuisOctets(QByteArray("\xC9t\xE9 ") + QByteArray(40, 'x'));
    // courte holds 44 bytes, 4 and then 40 'x', so a capacity of 31 keeps the first 4 and 27 'x'.
    TypeChaineCourte31 deCourte;
    deCourte.DepuisChaineFixeAnsi(courte);
    EXPECT_EQ(QString(deCourte), u"Été "_s + QString(27, QLatin1Char('x')));
    TypeChaineCourte31Ansi deCourteAnsi;
    deCourteAnsi.DepuisChaineFixeAnsi(courte);
    EXPECT_EQ(static_cast<QByteArray>(deCourteAnsi), (QByteArray("\xC9t\xE9 ") + QByteArray(27, 'x')));
}

} // namespace orv
