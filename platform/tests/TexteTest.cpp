/*
 * Covers the text layer: locale-aware comparison, conversion between QString and encoded bytes,
 * and system error messages. The two narrow conversions lose text differently: Windows-1252 writes
 * a question mark for what it cannot map, while ASCII first looks for a close plain character.
 * TEncoding's accessors hand out shared objects, so a detected encoding is checked by comparing
 * pointers.
 */
#include "platform/text/Collation.h"
#include "platform/text/Encoding.h"
#include "platform/text/MessageSysteme.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace orv {

using namespace Qt::StringLiterals;

// Each flag removes one difference: ignoring case joins ÉTÉ and été, ignoring accents joins été
// and ete, and ÉTÉ equals ete only when both are ignored. SORT_STRINGSORT changes none of these
// equalities.
TEST(Collation, ModesExactIgnoreCaseIgnoreCaseAndAccents)
{
    const QString ETE = u"ÉTÉ"_s, ete = u"été"_s, ete0 = u"ete"_s;
    const struct
    {
        uint32_t Flags;
        bool ETE_ete, ete_ete0, ETE_ete0;
    } cas[] = {
        {0, false, false, false},
        {NORM_IGNORECASE, true, false, false},
        {NORM_IGNORENONSPACE, false, true, false},
        {NORM_IGNORECASE | NORM_IGNORENONSPACE, true, true, true},
        {NORM_IGNORECASE | NORM_IGNORENONSPACE | SORT_STRINGSORT, true, true, true},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(CompareStringLocale(ETE, ete, c.Flags) == 0, c.ETE_ete) << c.Flags;
        EXPECT_EQ(CompareStringLocale(ete, ete0, c.Flags) == 0, c.ete_ete0) << c.Flags;
        EXPECT_EQ(CompareStringLocale(ETE, ete0, c.Flags) == 0, c.ETE_ete0) << c.Flags;
    }
    // A decomposed accent is the same text as the composed one.
    EXPECT_EQ(CompareStringLocale(u"e\u0301t\u00E9"_s, u"été"_s, 0), 0);
}

TEST(Collation, LinguisticOrder)
{
    // Accented letters sort with their base letter, not after "z" as code points would.
    EXPECT_LT(CompareStringLocale(u"été"_s, u"zèbre"_s, 0), 0);
    // An accent only breaks a tie between equal letters. In the next line the third letter decides
    // first, e before f, so the accent no longer matters.
    EXPECT_LT(CompareStringLocale(u"ete"_s, u"été"_s, 0), 0);
    EXPECT_LT(CompareStringLocale(u"été"_s, u"etf"_s, NORM_IGNORECASE), 0);
    // Letters outrank case: "a" comes before "B", although B has the lower code point. Between
    // equal letters, lower case comes first.
    EXPECT_LT(CompareStringLocale(u"a"_s, u"B"_s, 0), 0);
    EXPECT_LT(CompareStringLocale(u"a"_s, u"A"_s, 0), 0);
    EXPECT_GT(CompareStringLocale(u"b"_s, u"A"_s, NORM_IGNORECASE), 0);
    EXPECT_EQ(CompareStringLocale(QString(), QString(), 0), 0);
    // A null string equals another one and sorts before any letter tried here.
    EXPECT_LT(CompareStringLocale(QString(), u"a"_s, 0), 0);
}

TEST(Windows1252, EveryByteRoundTripsAndUnmappableCharactersBecomeQuestionMarks)
{
    QByteArray tous(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        tous[i] = char(i);
    const QString texte = DepuisWindows1252(tous);
    // One character for each byte, including those the code page leaves undefined; otherwise the
    // way back could not restore all 256.
    ASSERT_EQ(texte.size(), 256);
    EXPECT_EQ(VersWindows1252(texte), tous);

    const struct
    {
        QString Texte;
        QByteArray Octets;
    } cas[] = {
        {u"€"_s, "\x80"},   {u"Œuvre"_s, "\x8Cuvre"}, {u"é"_s, "\xE9"},
        {u"’"_s, "\x92"},   {u"\u0081"_s, "\x81"}, // undefined byte: read and written as the same control
        {u"Ā"_s, "?"},      {u"a😀b"_s, "a?b"},     // one character, one default character
        {u"\xD800"_s, "?"},                        // lone surrogate
    };
    for (const auto& c : cas) {
        EXPECT_EQ(VersWindows1252(c.Texte), c.Octets) << c.Texte.toStdString();
    }
    EXPECT_EQ(DepuisWindows1252("\x80\x9F\xFF"), u"€Ÿÿ"_s);
    // The ANSI encoding is fixed to code page 1252, so the bytes do not depend on the machine's
    // locale.
    EXPECT_EQ(TEncoding::ANSI()->GetBytes(u"Été"_s), QByteArray("\xC9t\xE9"));
    EXPECT_EQ(TEncoding::ANSI()->CodePage(), 1252);
}

TEST(AsciiBestFit, AccentsDropCompatibilityFormsFoldOthersBecomeQuestionMarks)
{
    // Replacement is one for one: Œ keeps only its first letter, an ellipsis becomes a single dot,
    // and a surrogate pair gives a single question mark. Characters without such a counterpart,
    // such as ½ or the fi ligature, are not spelled out.
    const struct
    {
        QString Texte;
        QString Attendu;
    } cas[] = {
        {u"Été: rapport"_s, u"Ete: rapport"_s},
        {u"ÀÂÄÇÉÈÊËÎÏÔÖÙÛÜŸàâäçéèêëîïôöùûüÿñ"_s, u"AAACEEEEIIOOUUUYaaaceeeeiioouuuyn"_s},
        {u"Œuvre œil Æ æ ß"_s, u"Ouvre oil A a s"_s},
        {u"«a» – b’c…"_s, u"<a> - b'c."_s},
        {u"\u00A0Ａ²"_s, u" A2"_s},
        {u"€ ﬁ ½ 中"_s, u"? ? ? ?"_s},
        {u"a😀b"_s, u"a?b"_s},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(ConvertirAsciiBestFit(c.Texte), c.Attendu) << c.Texte.toStdString();
    }
    EXPECT_EQ(TEncoding::ASCII()->GetBytes(u"Noël €"_s), QByteArray("Noel ?"));
    // Decoding does no folding: byte 0xE9 is outside ASCII and becomes a question mark, not an e.
    EXPECT_EQ(TEncoding::ASCII()->GetString("a\xE9"), u"a?"_s);
}

TEST(Encodings, ByteOrderMarksAndUtf16)
{
    // Longueur is the number of mark bytes to skip before the text, 0 when the fallback encoding
    // is chosen. The first two bytes of a UTF-8 mark alone do not count as one. The literals are
    // split so that "abc" is not read as part of the hexadecimal escape before it.
    const struct
    {
        QByteArray Tampon;
        const TEncoding* Attendu;
        int Longueur;
    } cas[] = {
        {"\xEF\xBB\xBF"
         "abc",
         TEncoding::UTF8(), 3},
        {"\xFF\xFE"
         "a\0",
         TEncoding::Unicode(), 2},
        {"\xFE\xFF"
         "\0a",
         TEncoding::BigEndianUnicode(), 2},
        {"abc", TEncoding::ANSI(), 0},
        {"\xEF\xBB", TEncoding::ANSI(), 0},
        {"", TEncoding::ANSI(), 0},
    };
    for (const auto& c : cas) {
        const TEncoding* detecte = nullptr;
        EXPECT_EQ(TEncoding::GetBufferEncoding(c.Tampon, detecte, TEncoding::ANSI()), c.Longueur);
        EXPECT_EQ(detecte, c.Attendu);
    }
    // An encoding already given by the caller is kept: the buffer starts with a UTF-16 mark, yet
    // nothing is detected and no byte is to be skipped.
    const TEncoding* donne = TEncoding::UTF8();
    EXPECT_EQ(TEncoding::GetBufferEncoding(QByteArray("\xFF\xFE"), donne, nullptr), 0);
    EXPECT_EQ(donne, TEncoding::UTF8());

    // These characters take 1, 2, 3 and 4 bytes in UTF-8, and the last one needs a surrogate pair
    // in UTF-16.
    const QString texte = u"Aé€😀"_s;
    for (const TEncoding* e : {TEncoding::UTF8(), TEncoding::Unicode(), TEncoding::BigEndianUnicode()}) {
        EXPECT_EQ(e->GetString(e->GetBytes(texte)), texte) << e->CodePage();
    }
    // The euro sign is U+20AC, so its bytes are AC 20 here and 20 AC in big-endian order. The
    // explicit length keeps the zero byte from ending the array.
    EXPECT_EQ(TEncoding::Unicode()->GetBytes(u"A€"_s), QByteArray("A\0\xAC\x20", 4));
    EXPECT_EQ(TEncoding::BigEndianUnicode()->GetBytes(u"A€"_s), QByteArray("\0A\x20\xAC", 4));
    // The third byte is half a UTF-16 unit and is dropped.
    EXPECT_EQ(TEncoding::Unicode()->GetString(QByteArray("A\0B", 3)), u"A"_s);
    EXPECT_TRUE(TEncoding::IsStandardEncoding(TEncoding::Default()));
    EXPECT_FALSE(TEncoding::IsStandardEncoding(nullptr));
}

TEST(SysErrorMessage, AnswersTheSystemText)
{
    EXPECT_EQ(SysErrorMessage(ENOENT), QString::fromLocal8Bit(std::strerror(ENOENT)));
    // A number far beyond the usual errno values still gives a text to show.
    EXPECT_FALSE(SysErrorMessage(123456).isEmpty());
}

} // namespace orv
