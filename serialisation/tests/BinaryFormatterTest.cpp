/*
 * Pins down the bytes that the binary formatter writes and reads, both bare and with a byte count
 * before each value, and how it behaves on short, oversized or out-of-range input. A table pairs a
 * write, its matching read and the expected bytes in hexadecimal, and one parameterised test runs
 * it in both formats. The later tests build their own streams for strings, nested elements, type
 * information, ownership and lent formatters. Most use a bench that holds one formatter over one
 * memory stream, and a second bench over the same bytes for reading back. Failing reads are tried
 * in two modes: raising an exception, or answering -1 after SetAvecException(false).
 */
#include "serialisation/BinaryFormatter.h"
#include "platform/rtti/Ensemble.h"
#include "serialisation/tests/CompteurAllocations.h"

#include <gtest/gtest.h>

#include <functional>

namespace orv {

// Held in one byte in memory but moved as four: CBF_Vert goes out as 01000000. The highest value
// is 2, so the bounds tests below use 3 and 7 as values outside the type.
enum class TypeCouleurBF : uint8_t { CBF_Rouge, CBF_Vert, CBF_Bleu };
// Boost.Describe needs this in the enumeration's own namespace, where it finds the description by
// argument-dependent lookup.
BOOST_DESCRIBE_ENUM(TypeCouleurBF, CBF_Rouge, CBF_Vert, CBF_Bleu)

struct TypeRecordBF
{
    int32_t A = 0;
};
// Described so that the record has type information: the formatter can then recognise the kind
// tkRecord and name it in its refusal.
BOOST_DESCRIBE_STRUCT(TypeRecordBF, (), (A))

namespace {

// Spaces only group the digits by field, and upper or lower case gives the same bytes, so expected
// values can be laid out as count then content.
QByteArray HexaBinaryFormatter(const char* ATexte)
{
    return QByteArray::fromHex(QByteArray(ATexte).replace(' ', ""));
}

// A formatter over its own memory stream, of either kind.
struct TBancBinaryFormatter
{
    // The stream is allocated here and the destructor frees only the formatter, hence the true
    // passed last; the tests that hand over a local stream pass false instead. AOctets is the
    // content to read, and left empty it gives a bench for writing.
    explicit TBancBinaryFormatter(bool AAvecTaille, const QByteArray& AOctets = {})
    {
        auto* flux = Creer<TMemoryStream>(AOctets);
        if (AAvecTaille)
            Formateur = Creer<TBinaryFormatterWithSize>(TEncoding::UTF8(), flux, true);
        else
            Formateur = Creer<TBinaryFormatter>(TEncoding::UTF8(), flux, true);
    }
    ~TBancBinaryFormatter() { TObject::Free(Formateur); }
    // A copy would hold the same raw pointer and free the formatter twice.
    TBancBinaryFormatter(const TBancBinaryFormatter&) = delete;
    TBancBinaryFormatter& operator=(const TBancBinaryFormatter&) = delete;

    IFormatter* F() { return Formateur; }
    // The qualified call skips any override and reaches the underlying stream. Inside an open
    // element the formatter's GetFlux answers a view limited to that element, with its own size
    // and position, so it can't stand for the whole stream. The cast holds because the constructor
    // supplies a TMemoryStream in both branches.
    TMemoryStream& Flux() { return *static_cast<TMemoryStream*>(Formateur->TCustomFormateur::GetFlux()); }
    QByteArray Octets() { return Flux().Octets(); }

    // Owned by the bench. Kept as the concrete class rather than the interface so that a test can
    // call a base method explicitly, as the one on unsupported kinds does.
    TBinaryFormatter* Formateur;
};

// One row of the table: how to write a value, how to read it back, and the bytes expected in each
// format. Both functions answer what the formatter answered, so the test can compare the two
// counts.
struct CasOctets
{
    const char* Nom;
    std::function<int32_t(IFormatter&)> Ecrire;
    // Reads the value back, checks it and answers the read's result.
    std::function<int32_t(IFormatter&)> Relire;
    // Expected bytes without, then with, the size prefixes. They are the same text for strings,
    // streams and class references, which carry their own length in both formats.
    const char* Simple;
    const char* AvecTaille;
};

// Builds the reading half of a row for values moved through their type information. The expected
// value is captured by copy because the function is kept in the table and called after this one
// has returned.
template <class T>
std::function<int32_t(IFormatter&)> RelireValeur(T AAttendu)
{
    return [AAttendu](IFormatter& f) {
        T lu{};
        int32_t r = f.ReadValeur(lu);
        EXPECT_TRUE(lu == AAttendu);
        return r;
    };
}

// Builds a row that goes through WriteValeur and ReadValeur, where the type information picks the
// form. That form can differ from the named method's: true is the single byte 01 through
// WriteBoolean but 01000000 through WriteValeur, which treats it as an enumeration.
template <class T>
CasOctets CasValeur(const char* ANom, T AValeur, const char* ASimple, const char* AAvecTaille)
{
    return {ANom, [AValeur](IFormatter& f) { return f.WriteValeur(AValeur); }, RelireValeur(AValeur), ASimple,
            AAvecTaille};
}

// Builds a row for a pair of named methods, using the write method's name as the trace label. The
// lambdas capture nothing, so Valeur has to be a literal, a constant or an expression that needs
// no local variable. Type(Valeur) converts the literal before comparing, which also lets nullptr
// stand for a TClass.
#define CAS_SCALAIRE(Ecrire, Lire, Type, Valeur, Simple, AvecTaille)                                                   \
    CasOctets                                                                                                          \
    {                                                                                                                  \
#Ecrire, [](IFormatter& f) { return f.Ecrire(Valeur); },                                     \
            [](IFormatter& f) {                                                                      \
                Type lu{};                                                                           \
                int32_t r = f.Lire(lu);                                                              \
                EXPECT_TRUE(lu == Type(Valeur));                                                     \
                return r;                                                                            \
            },                                                                                       \
            Simple, AvecTaille                         \
    }

// Every byte is different, so the expected text shows the order: the first three fields are stored
// little-endian (33221100 5544 7766) while the last eight bytes keep the order of the text.
constexpr TGUID GuidExemple = "{00112233-4455-6677-8899-AABBCCDDEEFF}"_guid;

// The sets show which bytes are kept: 0..15 takes two, so {0, 9} gives 01 02, while 8..15 takes
// only the byte that covers it, so {15} gives 80. Extended takes ten bytes, the 64-bit mantissa
// and then sign and exponent: -3.0 ends in 00C0, the exponent 4000 with the sign bit set.
std::vector<CasOctets> TousLesCas()
{
    using TEns0_15 = TSet<uint8_t, 0, 15>;
    using TEns8_15 = TSet<uint8_t, 8, 15>;
    // With sizes, a scalar is preceded by its byte count as a little-endian 32-bit number. An
    // array has no overall size: its element count is written as a sized Integer, then each
    // element in its own form. For {1, -1} as SmallInt this gives 04000000 02000000, then 02000000
    // 0100, then 02000000 FFFF. Strings inside an array get no second prefix, since their length
    // already serves.
    return {
        CAS_SCALAIRE(WriteBoolean, ReadBoolean, bool, true, "01", "01000000 01"),
        CAS_SCALAIRE(WriteBoolean, ReadBoolean, bool, false, "00", "01000000 00"),
        CAS_SCALAIRE(WriteChar, ReadChar, char16_t, u'é', "E900", "02000000 E900"),
        CAS_SCALAIRE(WriteShortInt, ReadShortInt, int8_t, -2, "FE", "01000000 FE"),
        CAS_SCALAIRE(WriteByte, ReadByte, uint8_t, 0xAB, "AB", "01000000 AB"),
        CAS_SCALAIRE(WriteSmallInt, ReadSmallInt, int16_t, -2, "FEFF", "02000000 FEFF"),
        CAS_SCALAIRE(WriteWord, ReadWord, uint16_t, 0x1234, "3412", "02000000 3412"),
        CAS_SCALAIRE(WriteInteger, ReadInteger, int32_t, 5, "05000000", "04000000 05000000"),
        CAS_SCALAIRE(WriteLongInt, ReadLongInt, int32_t, -1, "FFFFFFFF", "04000000 FFFFFFFF"),
        CAS_SCALAIRE(WriteCardinal, ReadCardinal, uint32_t, 0xDEADBEEF, "EFBEADDE", "04000000 EFBEADDE"),
        CAS_SCALAIRE(WriteLongWord, ReadLongWord, uint32_t, 7, "07000000", "04000000 07000000"),
        CAS_SCALAIRE(WriteInt64, ReadInt64, int64_t, 0x0102030405060708, "0807060504030201",
                     "08000000 0807060504030201"),
        CAS_SCALAIRE(WriteSingle, ReadSingle, float, 1.5f, "0000C03F", "04000000 0000C03F"),
        CAS_SCALAIRE(WriteDouble, ReadDouble, double, 1.5, "000000000000F83F", "08000000 000000000000F83F"),
        CAS_SCALAIRE(WriteReal, ReadReal, double, -2.0, "00000000000000C0", "08000000 00000000000000C0"),
        CAS_SCALAIRE(WriteDateTime, ReadDateTime, TDateTime, TDateTime(1.5), "000000000000F83F",
                     "08000000 000000000000F83F"),
        CAS_SCALAIRE(WriteExtended, ReadExtended, Extended, 1.0L, "0000000000000080 FF3F",
                     "0A000000 0000000000000080 FF3F"),
        CAS_SCALAIRE(WriteExtended, ReadExtended, Extended, -3.0L, "00000000000000C0 00C0",
                     "0A000000 00000000000000C0 00C0"),
        CAS_SCALAIRE(WriteGUID, ReadGUID, TGUID, GuidExemple, "33221100 5544 7766 8899AABBCCDDEEFF",
                     "10000000 33221100 5544 7766 8899AABBCCDDEEFF"),
        CAS_SCALAIRE(WriteString, ReadString, QString, QStringLiteral("é"), "02000000 C3A9", "02000000 C3A9"),
        CAS_SCALAIRE(WriteString, ReadString, QString, QString(), "00000000", "00000000"),
        CAS_SCALAIRE(WriteClass, ReadClass, TClass, nullptr, "03000000 4E494C", "03000000 4E494C"),
        {"WriteBuffer", [](IFormatter& f) { return f.WriteBuffer("abc", 3); },
         [](IFormatter& f) {
             char lu[3] = {};
             int32_t r = f.ReadBuffer(lu, 3);
             EXPECT_EQ(QByteArray(lu, 3), QByteArray("abc"));
             return r;
         },
         "616263", "03000000 616263"},
        {"WriteFlux",
         [](IFormatter& f) {
             TMemoryStream flux(QByteArray("xy"));
             return As<IBinaryFormatter>(&f)->WriteFlux(&flux);
         },
         [](IFormatter& f) {
             // Starts with one byte and the position after it, to show that ReadFlux writes at the
             // destination's current position, keeps what comes before and leaves the position
             // after the bytes copied: 1 + 2 = 3.
             TMemoryStream flux(QByteArray("0"));
             flux.SetPosition(1);
             int32_t r = As<IBinaryFormatter>(&f)->ReadFlux(&flux);
             EXPECT_EQ(flux.Octets(), QByteArray("0xy"));
             EXPECT_EQ(flux.GetPosition(), 3);
             return r;
         },
         "02000000 7879", "02000000 7879"},
        {"WriteFlux vide",
         [](IFormatter& f) {
             TMemoryStream flux;
             return As<IBinaryFormatter>(&f)->WriteFlux(&flux);
         },
         [](IFormatter& f) {
             // A count of zero copies nothing and does not clear the destination, so "z" must
             // survive.
             TMemoryStream flux(QByteArray("z"));
             int32_t r = As<IBinaryFormatter>(&f)->ReadFlux(&flux);
             EXPECT_EQ(flux.Octets(), QByteArray("z"));
             return r;
         },
         "00000000", "00000000"},
        CasValeur("Write enum", TypeCouleurBF::CBF_Vert, "01000000", "04000000 01000000"),
        CasValeur("Write Boolean", true, "01000000", "04000000 01000000"),
        CasValeur("Write set 0..15", TEns0_15{0, 9}, "0102", "02000000 0102"),
        CasValeur("Write set 8..15", TEns8_15{15}, "80", "01000000 80"),
        CasValeur("Write set of enum", TSet<TypeCouleurBF>{TypeCouleurBF::CBF_Bleu}, "04", "01000000 04"),
        CasValeur("Write ShortInt", int8_t(-1), "FF", "01000000 FF"),
        CasValeur("Write Word", uint16_t(2), "0200", "02000000 0200"),
        CasValeur("Write Cardinal", uint32_t(3), "03000000", "04000000 03000000"),
        CasValeur("Write TColor", TColor(0x00FF00), "00FF0000", "04000000 00FF0000"),
        CasValeur("Write Int64", int64_t(-2), "FEFFFFFFFFFFFFFF", "08000000 FEFFFFFFFFFFFFFF"),
        CasValeur("Write TDateTime", TDateTime(2.0), "0000000000000040", "08000000 0000000000000040"),
        CasValeur("Write Single", 2.0f, "00000040", "04000000 00000040"),
        CasValeur("Write string", QStringLiteral("ab"), "02000000 6162", "02000000 6162"),
        CasValeur("Write array of string", std::vector<QString>{QStringLiteral("a"), QStringLiteral("é")},
                  "02000000 01000000 61 02000000 C3A9", "04000000 02000000 01000000 61 02000000 C3A9"),
        CasValeur("Write array of SmallInt", std::vector<int16_t>{1, -1}, "02000000 0100 FFFF",
                  "04000000 02000000 02000000 0100 02000000 FFFF"),
        CasValeur("Write array of arrays", std::vector<std::vector<TypeCouleurBF>>{{}, {TypeCouleurBF::CBF_Bleu}},
                  "02000000 00000000 01000000 02000000",
                  "04000000 02000000 04000000 00000000 04000000 01000000 04000000 02000000"),
        CasValeur("Write TClass nil", TClass(nullptr), "03000000 4E494C", "03000000 4E494C"),
        {"Element",
         [](IFormatter& f) {
             // With sizes, reading answers 12 for the start (4 of prefix and 8 of content), 8 for
             // the Integer and 0 for the end, 20 in all. The writing side must add up to the same
             // 20, although the stream holds only 12 bytes.
             int32_t r = f.EcrireDebutElement(QStringLiteral("E"));
             r += f.WriteInteger(5);
             return r + f.EcrireFinElement();
         },
         [](IFormatter& f) {
             int32_t r = f.LireDebutElement(QStringLiteral("E"));
             int32_t lu = 0;
             r += f.ReadInteger(lu);
             EXPECT_EQ(lu, 5);
             return r + f.LireFinElement();
         },
         "05000000", "08000000 04000000 05000000"},
    };
}

// What each case answers when written: the number of bytes it put in the stream.
class BinaryFormatter : public ::testing::TestWithParam<bool>
{};

} // namespace

// Writes each case and compares the bytes, then reads it in a second bench. A change to any
// expected text means that streams already stored in this format would no longer be read the same
// way.
TEST_P(BinaryFormatter, GoldenBytesForEveryValueKindInBothDirections)
{
    const bool avecTaille = GetParam();
    for (const CasOctets& cas : TousLesCas()) {
        SCOPED_TRACE(cas.Nom);
        QByteArray attendu = HexaBinaryFormatter(avecTaille ? cas.AvecTaille : cas.Simple);
        TBancBinaryFormatter ecriture(avecTaille);
        int32_t ecrit = cas.Ecrire(*ecriture.F());
        // Compared as spaced hexadecimal text so that a failure prints both sequences legibly.
        EXPECT_EQ(ecriture.Octets().toHex(' ').toStdString(), attendu.toHex(' ').toStdString());
        // Elements answer their own framing apart; everything else answers its byte count.
        if (QByteArray(cas.Nom) != "Element") {
            // Left out for elements because the Integer is counted once by itself and again in the
            // element's total, 20 against the 12 bytes really present.
            EXPECT_EQ(ecrit, attendu.size());
        }

        // Reads the expected bytes, not those just written, so that an error made the same way in
        // both directions can't cancel itself out.
        TBancBinaryFormatter lecture(avecTaille, attendu);
        int32_t lu = cas.Relire(*lecture.F());
        EXPECT_EQ(lu, ecrit);
        // Reading must consume the value exactly; a byte left over or taken in excess would shift
        // everything that follows it in a real stream.
        EXPECT_EQ(lecture.Flux().GetPosition(), attendu.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, BinaryFormatter, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "AvecTaille" : "Simple"; });

// A string's bytes are its length then its UTF-8 form, whatever its length and characters
// (strings up to 1,024 units without a surrogate are encoded on the stack; a lone surrogate
// becomes '?').
TEST(BinaryFormatterEcriture, StringsAreTheirLengthThenTheirUtf8Form)
{
    // The lengths and characters sit on each side of the encoder's changes of path. For instance
    // 200 ASCII units and U+0080 need 202 bytes, 1,024 euro signs need 3,072, and a surrogate pair
    // inside the 1,024 units leaves the path meant for text without surrogates.
    const QString textes[] = {
        QString(), QStringLiteral(""), QStringLiteral("utilisateur"), QString(256, QLatin1Char('a')),
        QString(257, QLatin1Char('b')), QString(255, QLatin1Char('c')) + QChar(0x7F), QStringLiteral("Élèves"),
        QString(200, QLatin1Char('d')) + QChar(0x80), QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"),
        QStringLiteral("z") + QChar(0xD83D) + QChar(0xDE00),
        // The edges of the two- and three-byte forms, next to surrogates.
        QString(QChar(0x7FF)) + QChar(0x800) + QChar(0xD7FF) + QChar(0xE000) + QChar(0xFFFF),
        QStringLiteral("€") + QChar(0xDC00) + QStringLiteral("x"), QStringLiteral("fin") + QChar(0xDBFF),
        // ASCII taken sixteen units at a time up to a block that is not.
        QString(15, QLatin1Char('g')) + QChar(0xE9) + QString(20, QLatin1Char('h')),
        QString(32, QLatin1Char('i')) + QChar(0x100) + QString(31, QLatin1Char('j')),
        // The stack's limit, with the widest characters, and one past it.
        QString(1024, QChar(0x20AC)), QString(1025, QChar(0x20AC)),
        QString(1022, QLatin1Char('e')) + QChar(0xD83D) + QChar(0xDE00),
        QString(1023, QLatin1Char('f')) + QChar(0xD83D)};
    for (const QString& texte : textes) {
        SCOPED_TRACE(texte.size());
        TBancBinaryFormatter banc(false);
        // Qt's own conversion serves as the reference, independent of the formatter's encoder, for
        // lone surrogates as well.
        const QByteArray utf8 = texte.toUtf8();
        EXPECT_EQ(banc.F()->WriteString(texte), 4 + utf8.size());
        const int32_t taille = int32_t(utf8.size());
        // The length is copied from memory as it stands, which matches the stream's little-endian
        // order on a little-endian machine. It counts UTF-8 bytes, not characters: "Élèves" has 6
        // units but a length of 8.
        EXPECT_EQ(banc.Octets(), QByteArray(reinterpret_cast<const char*>(&taille), 4) + utf8);
    }
}

// A string read into one that owns room enough takes its block; one whose block is shared with
// another string never writes into it, and whatever the bytes, the text read is theirs.
TEST(BinaryFormatterLecture, StringsReadIntoAReusedOneAreExactlyTheBytesRead)
{
    struct Cas
    {
        const char* Nom;
        QString Avant;
        // When true, a second string shares the destination's block during the read, so writing in
        // place would alter both.
        bool Partage;
        QString Ecrit;
    };
    const Cas cas[] = {
        {"shorter ASCII into a longer block", QString(40, QLatin1Char('x')), false, QStringLiteral("TOrdre")},
        {"same length", QStringLiteral("abcdef"), false, QStringLiteral("ghijkl")},
        {"longer than the block", QStringLiteral("ab"), false, QString(300, QLatin1Char('z'))},
        {"non-ASCII into an ASCII block", QString(40, QLatin1Char('x')), false, QStringLiteral("Élève")},
        {"into a shared block", QString(40, QLatin1Char('x')), true, QStringLiteral("court")},
        {"into a null string", QString(), false, QStringLiteral("nom")},
        {"nothing into a block", QString(40, QLatin1Char('x')), false, QString()},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TBancBinaryFormatter ecriture(false);
        ecriture.F()->WriteString(c.Ecrit);
        // A second string follows the first, so that a read which stops at the wrong place shows
        // in the next one.
        ecriture.F()->WriteString(QStringLiteral("suite"));
        TBancBinaryFormatter lecture(false, ecriture.Octets());
        QString texte = c.Avant;
        // The copy from the table shares its block; detaching gives the string one of its own,
        // without which every case would be a shared one. The copy taken next shares it again, on
        // purpose, when the case asks for it.
        texte.detach();
        const QString autre = c.Partage ? texte : QString();
        const int32_t taille = int32_t(c.Ecrit.toUtf8().size());
        EXPECT_EQ(lecture.F()->ReadString(texte), 4 + taille);
        EXPECT_EQ(texte, c.Ecrit);
        EXPECT_EQ(texte.size(), c.Ecrit.size());
        if (c.Partage) {
            // The other string must still hold the old text: the read had to leave the shared
            // block alone and take another.
            EXPECT_EQ(autre, c.Avant);
        }
        // The stream goes on right after the string.
        EXPECT_EQ(lecture.F()->ReadString(texte), 4 + 5);
        EXPECT_EQ(texte, QStringLiteral("suite"));
    }
    // The names of one order after another take no memory once the first has given the room.
    TBancBinaryFormatter ecriture(false);
    ecriture.F()->WriteString(QStringLiteral("TOrdreInvocationService"));
    TBancBinaryFormatter lecture(false, ecriture.Octets());
    QString nom(64, QLatin1Char('x'));
    // Created after the bench and the string, so that their allocations stay out of the measure.
    // The 64 units of room exceed the 23 of the name, so the read has no need to allocate; a
    // temporary buffer on the heap would make the peak differ from 0.
    TCompteurAllocations compteur;
    lecture.F()->ReadString(nom);
    EXPECT_EQ(compteur.Pic(), 0);
    EXPECT_EQ(nom, QStringLiteral("TOrdreInvocationService"));
}

TEST(BinaryFormatterLecture, ShortOrOversizedCountsRaiseOrAnswerMinusOne)
{
    struct Cas
    {
        const char* Octets;
        std::function<int32_t(IFormatter&)> Lire;
    };
    const Cas cas[] = {
        {"0500",
         [](IFormatter& f) {
             // A value of fixed size is left as it was by a short read: two bytes where four are
             // needed must not reach the variable, even in part.
             int32_t v = 9;
             int32_t r = f.ReadLongInt(v);
             EXPECT_EQ(v, 9);
             return r;
         }},
        {"FFFFFF7F 41",
         [](IFormatter& f) {
             // The count is 2,147,483,647 with a single byte behind it. It has to be refused
             // against what the stream holds, before room is made for it.
             QString s;
             return f.ReadString(s);
         }},
        {"05000000 4142",
         [](IFormatter& f) {
             // Unlike an Integer, a string is emptied by a failed read and keeps neither its old
             // text nor the bytes that were there.
             QString s;
             int32_t r = f.ReadString(s);
             EXPECT_TRUE(s.isEmpty());
             return r;
         }},
        // A string that had a value and a block loses both to a read that fails.
        {"05000000 4142",
         [](IFormatter& f) {
             QString s(40, QLatin1Char('x'));
             int32_t r = -1;
             try {
                 r = f.ReadString(s);
             } catch (...) {
                 // Checked here as well because the exception would skip the check below; it is
                 // then thrown again so that the caller's EXPECT_THROW sees it.
                 EXPECT_TRUE(s.isEmpty());
                 throw;
             }
             EXPECT_TRUE(s.isEmpty());
             return r;
         }},
        {"10000000 00",
         [](IFormatter& f) {
             TMemoryStream m;
             // Sixteen bytes are announced and one is present: the destination receives nothing,
             // not even the byte available.
             int32_t r = As<IBinaryFormatter>(&f)->ReadFlux(&m);
             EXPECT_EQ(m.GetSize(), 0);
             return r;
         }},
        {"FFFFFF7F",
         [](IFormatter& f) {
             // An array keeps its old content when its count is refused, where a string would lose
             // its own.
             std::vector<QString> v{QStringLiteral("garde")};
             int32_t r = f.ReadValeur(v);
             EXPECT_EQ(v.size(), 1u);
             return r;
         }},
        {"FFFFFFFF",
         [](IFormatter& f) {
             // The count is -1. For an array this is an error, whereas a string or a stream with
             // the same count reads as empty, as checked at the end of this test.
             std::vector<int32_t> v;
             return f.ReadValeur(v);
         }},
        {"02000000 01000000",
         [](IFormatter& f) {
             std::vector<int32_t> v;
             return f.ReadValeur(v);
         }},
        {"0100",
         [](IFormatter& f) {
             TGUID g;
             return f.ReadGUID(g);
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Octets);
        {
            TBancBinaryFormatter banc(false, HexaBinaryFormatter(c.Octets));
            EXPECT_THROW(c.Lire(*banc.F()), EReadError);
        }
        // A new bench, because the attempt that raised has already moved the first one's stream.
        TBancBinaryFormatter banc(false, HexaBinaryFormatter(c.Octets));
        banc.F()->SetAvecException(false);
        EXPECT_EQ(c.Lire(*banc.F()), -1);
    }
    // A count of 0 or less reads as nothing.
    TBancBinaryFormatter banc(false, HexaBinaryFormatter("FFFFFFFF 00000000"));
    QString s = QStringLiteral("avant");
    // The answer is 4, the bytes of the count alone, and the old text is still replaced by an
    // empty one.
    EXPECT_EQ(banc.F()->ReadString(s), 4);
    EXPECT_TRUE(s.isEmpty());
    TMemoryStream m;
    EXPECT_EQ(As<IBinaryFormatter>(banc.F())->ReadFlux(&m), 4);
}

TEST(BinaryFormatterLecture, WithSizeRefusesAMismatchedCountAndCanSkipIt)
{
    TBancBinaryFormatter ecriture(true);
    // Each answer includes the prefix: 4 + 4 for the Integer, 4 + 2 for the Word.
    EXPECT_EQ(ecriture.F()->WriteInteger(5), 8);
    EXPECT_EQ(ecriture.F()->WriteWord(7), 6);
    {
        TBancBinaryFormatter lecture(true, ecriture.Octets());
        uint16_t w = 0;
        EXPECT_THROW(lecture.F()->ReadWord(w), EReadError);
    }
    TBancBinaryFormatter lecture(true, ecriture.Octets());
    lecture.F()->SetAvecException(false);
    uint16_t w = 3;
    EXPECT_EQ(lecture.F()->ReadWord(w), -1);
    EXPECT_EQ(w, 3);
    // The stored size 4 does not match a Word's 2, so the read skips the 4 bytes announced after
    // the prefix. The position becomes 4 + 4 = 8, the start of the next value, which can then be
    // read normally.
    EXPECT_EQ(lecture.Flux().GetPosition(), 8);
    EXPECT_EQ(lecture.F()->ReadWord(w), 6);
    EXPECT_EQ(w, 7);

    // A stored count beyond the stream skips only what is there.
    TBancBinaryFormatter tronque(true, HexaBinaryFormatter("FFFFFF7F 0102"));
    tronque.F()->SetAvecException(false);
    EXPECT_EQ(tronque.F()->ReadWord(w), -1);
    // The prefix takes 4 bytes and only 2 follow, so the skip stops at 6, the end of the stream,
    // despite the huge count.
    EXPECT_EQ(tronque.Flux().GetPosition(), 6);
}

TEST(BinaryFormatterLecture, WithSizeElementsNestSkipAndEndOnlyWhenOpen)
{
    TBancBinaryFormatter ecriture(true);
    IFormatter* f = ecriture.F();
    // With no element open there is nothing to close: the answer is -1 and no byte is written, as
    // the comparison of the whole stream below confirms.
    EXPECT_EQ(f->EcrireFinElement(), -1);
    f->EcrireDebutElement(QStringLiteral("Externe"));
    f->WriteByte(1);
    f->EcrireDebutElement(QStringLiteral("Interne"));
    f->WriteInteger(2);
    f->WriteInteger(3);
    // Two Integers of 8 bytes each make 16, and the element's own prefix makes 20. The stored
    // count, 10000000, covers the content only. The names given at the start of the elements don't
    // appear in the bytes.
    EXPECT_EQ(f->EcrireFinElement(), 20);
    // The outer total is its prefix, the sized Byte (4 + 1) and the whole inner element; the count
    // stored for it is 25, or 19 in hexadecimal.
    EXPECT_EQ(f->EcrireFinElement(), 4 + 5 + 20);
    f->WriteByte(9);
    EXPECT_EQ(ecriture.Octets().toHex(' ').toStdString(),
              HexaBinaryFormatter("19000000 01000000 01 10000000 04000000 02000000 04000000 03000000 01000000 09")
                  .toHex(' ')
                  .toStdString());

    // A reader that stops early inside the inner element still finds what follows.
    TBancBinaryFormatter lecture(true, ecriture.Octets());
    IFormatter* l = lecture.F();
    uint8_t octet = 0;
    int32_t entier = 0;
    EXPECT_EQ(l->LireDebutElement(QStringLiteral("Externe")), 29);
    l->ReadByte(octet);
    EXPECT_EQ(l->LireDebutElement(QStringLiteral("Interne")), 20);
    l->ReadInteger(entier);
    EXPECT_EQ(entier, 2);
    // One Integer is still unread in the inner element. Ending the element moves past it, so the
    // outer one resumes at the right place and the Byte 9 is found after both are closed.
    EXPECT_EQ(l->LireFinElement(), 0);
    EXPECT_EQ(l->LireFinElement(), 0);
    EXPECT_EQ(l->LireFinElement(), -1);
    l->ReadByte(octet);
    EXPECT_EQ(octet, 9);
    // These sizes are asked of the class, without an instance, and agree with the layout above: a
    // 4-byte prefix with sizes, none without, and nothing after the value.
    EXPECT_EQ(TCustomFormateur::TailleEnTeteDe(TBinaryFormatterWithSize::Classe()), 4);
    EXPECT_EQ(TCustomFormateur::TailleEnTeteDe(TBinaryFormatter::Classe()), 0);
    EXPECT_EQ(TCustomFormateur::TaillePiedDe(TBinaryFormatterWithSize::Classe()), 0);
}

TEST(BinaryFormatterLecture, ReadsInsideAnElementStopAtItsEnd)
{
    // An element of 28 bytes (an Integer, a string "abc", a Word stored as 4 bytes, a string of 5
    // bytes of which 1 lies in the element), then an Integer outside it.
    const QByteArray octets = HexaBinaryFormatter(
        "1C000000 04000000 05000000 03000000 616263 04000000 07000000 05000000 2A 04000000 09000000");
    for (bool avecException : {true, false}) {
        SCOPED_TRACE(avecException);
        TBancBinaryFormatter lecture(true, octets);
        IFormatter* l = lecture.F();
        l->SetAvecException(avecException);
        int32_t entier = 0;
        QString texte;
        uint16_t mot = 3;
        ASSERT_EQ(l->LireDebutElement(QStringLiteral("E")), 32);
        // While the element is open, GetFlux shows only its content: the size is the 28 bytes
        // announced and position 0 lies just after the prefix.
        EXPECT_EQ(l->GetFlux()->GetSize(), 28);
        EXPECT_EQ(l->GetFlux()->GetPosition(), 0);
        EXPECT_EQ(l->ReadInteger(entier), 8);
        EXPECT_EQ(entier, 5);
        EXPECT_EQ(l->ReadString(texte), 7);
        EXPECT_EQ(texte, QStringLiteral("abc"));
        EXPECT_EQ(l->GetFlux()->GetPosition(), 15);
        if (avecException) {
            EXPECT_THROW(l->ReadWord(mot), EReadError);
            // When the read raises, the stream stays after the prefix, at 15 + 4 = 19. The test
            // skips the 4 bytes of the value itself to reach 23, where the other mode arrives
            // alone.
            l->GetFlux()->Seek(4, TSeekOrigin::soCurrent);
        } else {
            // Skipped within the element.
            EXPECT_EQ(l->ReadWord(mot), -1);
        }
        EXPECT_EQ(mot, 3);
        EXPECT_EQ(l->GetFlux()->GetPosition(), 23);
        // The bytes that follow the element are not the element's: a count beyond its end is
        // refused, an Integer beyond it is a short read.
        if (avecException) {
            EXPECT_THROW(l->ReadString(texte), EReadError);
            EXPECT_THROW(l->ReadInteger(entier), EReadError);
        } else {
            // The string announces 5 bytes and the element has 1 left. The stream itself has 8
            // more behind it, so a check against the whole stream would wrongly accept it. The
            // text's prefix is consumed, which leaves a single byte for the Integer that follows.
            EXPECT_EQ(l->ReadString(texte), -1);
            EXPECT_EQ(l->ReadInteger(entier), -1);
        }
        EXPECT_EQ(entier, 5);
        // A seek stays inside the element.
        EXPECT_EQ(l->GetFlux()->Seek(-100, TSeekOrigin::soCurrent), 0);
        EXPECT_EQ(l->ReadInteger(entier), 8);
        // Ending here skips the 20 bytes not read again, and the next read finds the Integer 9
        // outside the element.
        EXPECT_EQ(l->LireFinElement(), 0);
        EXPECT_EQ(l->ReadInteger(entier), 8);
        EXPECT_EQ(entier, 9);
        EXPECT_EQ(lecture.Flux().Restant(), 0);
        // Nothing to end by writing while an element is read.
        TBancBinaryFormatter autre(true, octets);
        autre.F()->LireDebutElement(QString());
        EXPECT_EQ(autre.F()->EcrireFinElement(), -1);
        EXPECT_EQ(autre.F()->LireFinElement(), 0);
    }
}

TEST(BinaryFormatterLecture, ElementsNestedBeyondTheBoundAreRefused)
{
    // Each level: a count covering the rest.
    QByteArray octets;
    // One level more than allowed. Each count covers exactly the prefixes nested in it, so with
    // three levels they would be 8, 4 and 0. Every element thus fits in its parent, and depth is
    // the only ground for refusal.
    const int niveaux = TBinaryFormatterWithSize::ProfondeurElementsMaximale + 1;
    for (int i = 0; i < niveaux; ++i) {
        int32_t reste = 4 * (niveaux - i - 1);
        octets.append(reinterpret_cast<const char*>(&reste), 4);
    }
    TBancBinaryFormatter lecture(true, octets);
    for (int i = 0; i < niveaux - 1; ++i) {
        ASSERT_GE(lecture.F()->LireDebutElement(QString()), 0);
    }
    EXPECT_THROW(lecture.F()->LireDebutElement(QString()), EReadError);
}

TEST(BinaryFormatterTypes, EnumerationsAndSetsOutsideTheirBounds)
{
    // A value beyond the type's maximum: refused when written in raise mode, written as is
    // otherwise; reading it always raises.
    auto hors = static_cast<TypeCouleurBF>(7);
    {
        TBancBinaryFormatter banc(false);
        try {
            banc.F()->WriteValeur(hors);
            FAIL();
        } catch (const ERangeError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Erreur d'écriture dans le flux"));
        }
        banc.F()->SetAvecException(false);
        // With exceptions off the write lets the value through in the usual 4 bytes, so a stream
        // can hold a value that the read side refuses.
        EXPECT_EQ(banc.F()->WriteValeur(hors), 4);
        EXPECT_EQ(banc.Octets(), HexaBinaryFormatter("07000000"));
    }
    for (bool avecException : {true, false}) {
        // The value 3 is the first one past CBF_Bleu. Both modes must raise ERangeError, since
        // SetAvecException(false) covers reads cut short, not values outside the type.
        TBancBinaryFormatter banc(false, HexaBinaryFormatter("03000000"));
        banc.F()->SetAvecException(avecException);
        TypeCouleurBF lu = TypeCouleurBF::CBF_Rouge;
        try {
            banc.F()->ReadValeur(lu);
            FAIL();
        } catch (const ERangeError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Erreur de lecture du flux"));
        }
        EXPECT_EQ(lu, TypeCouleurBF::CBF_Rouge);
    }
    // Bits below the minimum or above the maximum of a set's bytes.
    for (const char* octets : {"0100", "0020", "FF1F"}) {
        SCOPED_TRACE(octets);
        TBancBinaryFormatter banc(false, HexaBinaryFormatter(octets));
        banc.F()->SetAvecException(false);
        // For 3..12 the first byte may use bits 3 to 7 and the second bits 0 to 4, that is F8 1F.
        // The texts above break this in turn: bit 0, bit 13, then bits 0 to 2 alongside valid
        // ones. The set must keep {5} after the refusal.
        TSet<uint8_t, 3, 12> ensemble{5};
        EXPECT_THROW(banc.F()->ReadValeur(ensemble), ERangeError);
        EXPECT_EQ(ensemble, (TSet<uint8_t, 3, 12>{5}));
    }
    // Every permitted bit is set, from 3 to 12, which shows that both bounds are included.
    TBancBinaryFormatter banc(false, HexaBinaryFormatter("F81F"));
    TSet<uint8_t, 3, 12> ensemble;
    EXPECT_EQ(banc.F()->ReadValeur(ensemble), 2);
    EXPECT_TRUE(ensemble.Contient(3) && ensemble.Contient(12));
}

TEST(BinaryFormatterTypes, KindsWithoutAWayToMoveThemAreNamed)
{
    TBancBinaryFormatter banc(false);
    TypeRecordBF record;
    try {
        banc.F()->WriteValeur(record);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("TBinaryFormatter.Write () ne sait pas écrire une donnée de type tkRecord"));
    }
    try {
        banc.F()->ReadValeur(record);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TBinaryFormatter.Read () ne sait pas lire une donnée de type tkRecord"));
    }
    // The base writes no enumeration: that is the binary formatter's own.
    bool vrai = true;
    try {
        // The qualified call runs the base method on the same object. The message still names
        // TBinaryFormatter, so the name comes from the object's class and not from the method that
        // refuses.
        banc.Formateur->TCustomFormateur::Write(&vrai, TypeInfo<bool>());
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("TBinaryFormatter.Write () ne sait pas écrire une donnée de type tkEnumeration"));
    }
    // A dynamic array whose elements have no type information.
    TTypeInfo sansElements = *TypeInfo<std::vector<int32_t>>();
    // Done on a local copy, because the type information that TypeInfo answers is shared by all
    // users of the type.
    sansElements.TypeElement = nullptr;
    std::vector<int32_t> v;
    try {
        banc.F()->Write(&v, &sansElements);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral(
                "Les éléments d'un tableau de type TArray<Integer> n'ont pas d'informations de type à l'exécution"));
    }
    // Every refusal above came before the first byte, the array's count included, so a failed
    // write leaves no partial value in the stream.
    EXPECT_EQ(banc.Octets().size(), 0);
}

// Reads a value over AAvant and checks, however the read ends, that the value is still AAvant.
template <class T>
std::function<int32_t(IFormatter&)> LireSansToucher(T AAvant)
{
    // AAvant is captured by copy and serves both as the initial value and as the reference to
    // compare with, so one table row can be run in both modes.
    return [AAvant](IFormatter& f) {
        T valeur = AAvant;
        struct TVerification
        {
            const T& Valeur;
            const T& Avant;
            // A destructor does the check so that it also runs when ReadValeur raises. The object
            // is declared after the value it refers to and is therefore destroyed before it.
            ~TVerification() { EXPECT_TRUE(Valeur == Avant); }
        } verification{valeur, AAvant};
        return f.ReadValeur(valeur);
    };
}

TEST(BinaryFormatterTypes, AnArrayThatCannotBeReadWholeIsLeftAsItWas)
{
    const std::vector<QString> textes{QStringLiteral("garde")};
    struct Cas
    {
        const char* Nom;
        bool AvecTaille;
        const char* Octets;
        std::function<int32_t(IFormatter&)> Lire;
        // Where a read without exceptions leaves the stream.
        int64_t PositionApres;
    };
    // A count that can't fit is refused at once, leaving the stream just after it: at 4, or at 8
    // with sizes. Otherwise elements are read until one fails. For the string cut short that is 4
    // + 5 + 4 + 1 = 14, the end of the stream. With an element of another size the array goes on:
    // 8, then 4 + 4 skipped, then 4 + 2 read, hence 22, but the answer is still -1.
    const Cas cas[] = {
        // Each string takes 4 bytes at least: 3 cannot lie in 8.
        {"strings beyond the bytes left", false, "03000000 00000000 00000000", LireSansToucher(textes), 4},
        {"string cut short", false, "02000000 01000000 41 05000000 42", LireSansToucher(textes), 14},
        {"Integers beyond the bytes left", false, "03000000 01000000 02000000",
         LireSansToucher(std::vector<int32_t>{7}), 4},
        {"enumerations beyond the bytes left", false, "02000000 00000000",
         LireSansToucher(std::vector<TypeCouleurBF>{TypeCouleurBF::CBF_Vert}), 4},
        {"inner array cut short", false, "02000000 01000000 00000000 01000000 05000000 41",
         LireSansToucher(std::vector<std::vector<QString>>{{QStringLiteral("garde")}}), 21},
        // With sizes each Integer takes 8 bytes: 2 cannot lie in 8.
        {"with sizes, Integers beyond the bytes left", true, "04000000 02000000 04000000 01000000",
         LireSansToucher(std::vector<int32_t>{7}), 8},
        // An element stored with another size is skipped: the array is read to its end.
        {"with sizes, element of another size", true, "04000000 02000000 04000000 01000000 02000000 0200",
         LireSansToucher(std::vector<int16_t>{7}), 22},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        {
            TBancBinaryFormatter banc(c.AvecTaille, HexaBinaryFormatter(c.Octets));
            EXPECT_THROW(c.Lire(*banc.F()), EReadError);
        }
        TBancBinaryFormatter banc(c.AvecTaille, HexaBinaryFormatter(c.Octets));
        banc.F()->SetAvecException(false);
        EXPECT_EQ(c.Lire(*banc.F()), -1);
        EXPECT_EQ(banc.Flux().GetPosition(), c.PositionApres);
    }
    // An element outside its type's bounds is always refused.
    TBancBinaryFormatter banc(false, HexaBinaryFormatter("02000000 01000000 07000000"));
    banc.F()->SetAvecException(false);
    // The first element is valid and the second is 7. Even with exceptions off this raises, and
    // the valid element must not reach the destination.
    EXPECT_THROW(LireSansToucher(std::vector<TypeCouleurBF>{TypeCouleurBF::CBF_Vert})(*banc.F()), ERangeError);
}

TEST(BinaryFormatterTypes, ValuesRoundTripThroughTheirTypeInformation)
{
    TBancBinaryFormatter banc(true);
    // More digits than a double can hold, so on a platform where Extended is wider, a passage
    // through double would show in the comparison.
    const Extended pi = 3.14159265358979323846264338327950288L;
    const std::vector<std::vector<QString>> tableaux{{QStringLiteral("a")}, {}, {QStringLiteral("é"), QString()}};
    banc.F()->WriteValeur(pi);
    banc.F()->WriteValeur(tableaux);
    banc.F()->WriteValeur(TClass(TBinaryFormatter::Classe()));
    // One bench serves for both directions here, so the position has to return to the start before
    // reading.
    banc.Flux().SetPosition(0);
    Extended piLu = 0;
    // The old content must be replaced, not added to: the result is compared with the whole array
    // written, including its empty inner array and empty string.
    std::vector<std::vector<QString>> tableauxLus{{QStringLiteral("ancien")}};
    TClass classe = nullptr;
    banc.F()->ReadValeur(piLu);
    banc.F()->ReadValeur(tableauxLus);
    banc.F()->ReadValeur(classe);
    EXPECT_EQ(piLu, pi);
    EXPECT_EQ(tableauxLus, tableaux);
    EXPECT_EQ(classe, TBinaryFormatter::Classe());
}

TEST(BinaryFormatterConstruction, OwnStreamClassConstructorAndInterfaceHandOver)
{
    // Without a stream the formatter writes into its own, freed with it.
    TObjetPossede<TBinaryFormatter> sansFlux(Creer<TBinaryFormatter>(TEncoding::UTF8(), nullptr, false));
    sansFlux->WriteInteger(1);
    EXPECT_EQ(sansFlux->GetFlux()->GetSize(), 4);

    // Through its class reference, as formatter classes are created.
    auto fabrique = TBinaryFormatterWithSize::Classe()->Fabrique<TCustomFormateur::ConstructeurVirtuel>();
    // Checked with ASSERT because the next line calls it. Going through the class reference must
    // give the class asked for, with its size prefix: 8 bytes for an Integer and not 4.
    ASSERT_NE(fabrique, nullptr);
    TObjetPossede<TCustomFormateur> parClasse(fabrique(TEncoding::UTF8(), nullptr, false));
    EXPECT_EQ(parClasse->ClassType(), TBinaryFormatterWithSize::Classe());
    parClasse->WriteInteger(1);
    EXPECT_EQ(parClasse->GetFlux()->GetSize(), 8);

    // Handed out as an interface: freed by its last release.
    TMemoryStream flux;
    // The stream is declared first and passed with false, so it outlives the formatter and can
    // still be examined after the last reference is dropped: 4 + 1 = 5 bytes.
    Ref<IFormatter> f = TBinaryFormatterWithSize::CreerBinaryFormatterWithSize(TEncoding::UTF8(), &flux, false);
    f->WriteByte(1);
    EXPECT_TRUE(Supports<IBinaryFormatter>(f));
    EXPECT_TRUE(Supports<IFormatterTypesSimples>(f));
    f = nullptr;
    EXPECT_EQ(flux.GetSize(), 5);
}

} // namespace orv

namespace orv {

// A lent formatter comes back for another transfer: it must start it as a new one would, over
// its own stream, and one that something still references is never lent twice.
TEST(FormateurBinairePrete, EachTransferStartsAsWithANewFormatter)
{
    // Declared before any formatter is borrowed, because each one only refers to the stream it is
    // given.
    TMemoryStream premier, second;
    const TBinaryFormatter* lePremier = nullptr;
    {
        TFormateurBinairePrete formateur(premier, nullptr);
        lePremier = formateur.get();
        // Changes the formatter's settings before it is returned, so that anything not restored
        // shows in the next transfer. The string still comes out as UTF-8 with a null encoding,
        // since both streams are compared at the end.
        formateur->SetAvecException(false);
        formateur->DesactiverElementsAutomatiques();
        formateur->SetEncodage(nullptr);
        formateur->WriteString(QStringLiteral("é"));
    }
    {
        TFormateurBinairePrete formateur(second, nullptr);
        // The main thread's reserve lent the same one again.
        EXPECT_EQ(formateur.get(), lePremier);
        // Beyond the stream, the raise mode, the encoding and the absence of a context must be
        // back to their initial state, or one transfer would depend on the one before.
        EXPECT_EQ(formateur->GetFlux(), &second);
        EXPECT_TRUE(formateur->GetAvecException());
        EXPECT_EQ(formateur->GetEncodage(), TEncoding::UTF8());
        EXPECT_FALSE(formateur->GetContexte());
        formateur->WriteString(QStringLiteral("é"));
        // Two lent at once are two formatters.
        TFormateurBinairePrete imbrique(premier, nullptr);
        EXPECT_NE(imbrique.get(), formateur.get());
    }
    EXPECT_EQ(premier.Octets(), second.Octets());
    EXPECT_EQ(second.Octets(), HexaBinaryFormatter("02000000 c3a9"));

    Ref<IFormatter> garde;
    const TBinaryFormatter* garde0 = nullptr;
    {
        TFormateurBinairePrete formateur(premier, nullptr);
        garde0 = formateur.get();
        // The reference outlives the scope that borrowed the formatter, which is what must keep it
        // from being lent again.
        garde = Ref<IFormatter>(static_cast<IFormatter*>(formateur.get()));
    }
    {
        TFormateurBinairePrete formateur(second, nullptr);
        // Comparing addresses is meaningful here because the reference still held keeps the first
        // object alive, so a new one can't be given the same address.
        EXPECT_NE(formateur.get(), garde0);
    }
    // Its last reference ends it (AddressSanitizer reports it otherwise).
    garde = nullptr;
}

} // namespace orv
