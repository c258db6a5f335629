/*
 * Checks how a comparison or serialisation routine is chosen for a type, and what those routines
 * do with values. The registries are asked with a type descriptor and a size; they look at
 * registrations first, then at attributes on the descriptor, then at rules by kind, and they keep
 * the first answer. The routines take untyped pointers, so the tests pass addresses of variables
 * of the matching type. Serialisers run through Ecrire and Lire, which wrap a binary formatter
 * around a memory stream and compare exact bytes.
 */
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ShortString.h"
#include "serialisation/BaseComparer.h"
#include "serialisation/BaseSerializer.h"
#include "serialisation/BaseStringRepr.h"
#include "serialisation/BinaryFormatter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <vector>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

using C = TBaseComparer;
using S = TBaseSerialiseur;

// Descriptors made for one test each: the registries key on their address, which must stay
// unique for the whole run.
TTypeInfo* NouveauType(TTypeKind AKind)
{
    // A deque does not move its elements when it grows at the end, so the pointers handed out
    // earlier stay valid; a vector would relocate them.
    static std::deque<TTypeInfo> types;
    TTypeInfo& type = types.emplace_back();
    type.Kind = AKind;
    return &type;
}

QByteArray HexaAttributsRTTI(const char* ATexte)
{
    // Spaces are dropped, so the expected bytes can be grouped by field.
    return QByteArray::fromHex(QByteArray(ATexte).replace(' ', ""));
}

// Writes a value with a serialiser into a binary formatter and answers the bytes.
QByteArray Ecrire(TSerialiseur_ ASerialiseur, void* AValeur, int32_t* AResultat = nullptr)
{
    TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), nullptr, false));
    const int32_t resultat = ASerialiseur(TypeModeSerialisation::mSerialise, AValeur, formateur.get());
    if (AResultat)
        *AResultat = resultat;
    // The cast relies on the formatter having a memory stream when it is created with a null one.
    // The bytes are taken before the formatter is destroyed on return.
    return static_cast<TMemoryStream*>(formateur->TCustomFormateur::GetFlux())->Octets();
}

// Reads a value from those bytes; answers the serialiser's result.
int32_t Lire(TSerialiseur_ ASerialiseur, void* AValeur, const QByteArray& AOctets, bool AAvecException = true)
{
    TObjetPossede<TBinaryFormatter> formateur(
        Creer<TBinaryFormatter>(TEncoding::UTF8(), Creer<TMemoryStream>(AOctets), true));
    // With exceptions off, a short read is reported as -1 instead of EReadError, which lets a test
    // look at the variable afterwards.
    formateur->SetAvecException(AAvecException);
    return ASerialiseur(TypeModeSerialisation::mDeserialise, AValeur, formateur.get());
}

class TComparerEssai : public TComparerDecl
{
public:
    TComparateur_ GetComparateur() const override { return &ComparerEssai; }
    // Ignores its arguments, so it can be called with null pointers, and 7 cannot be mistaken for
    // the -1, 0 or 1 expected of the real comparers.
    static int ComparerEssai(const void*, const void*) { return 7; }
};

} // namespace

TEST(RegistresRTTI, StartUpRegistrationsThenKindRules)
{
    using RC = TInfosGlobalesComparateurs;
    using RS = TInfosGlobalesSerialiseurs;
    // A null routine means that none is found, as for the vector and the null type. TDateTime has
    // a date comparer while TDate is compared as a plain real. The float row asks the registry for
    // its own expected serialiser, so it only checks that a repeated lookup answers the same
    // pointer; what that routine writes is tested at the end.
    const struct
    {
        const TTypeInfo* Type;
        int32_t Taille;
        TComparateur_ Comparateur;
        TSerialiseur_ Serialiseur;
    } cas[] = {
        {TypeInfo<uint32_t>(), 4, &C::ComparerCardinal, &S::SerialiserCardinal},
        {TypeInfo<TDateTime>(), 8, &C::ComparerDate, &S::SerialiserTDateTime},
        {TypeInfo<bool>(), 1, &C::ComparerBoolean, &S::SerialiserBool},
        {TypeInfo<int32_t>(), 4, &C::ComparerInteger, &S::SerialiserInteger},
        {TypeInfo<double>(), 8, &C::ComparerReal, &S::SerialiserReal},
        {TypeInfo<uint16_t>(), 2, &C::ComparerWord, &S::SerialiserWord},
        {TypeInfo<char16_t>(), 2, &C::ComparerChar, &S::SerialiserChar},
        {TypeInfo<QChar>(), 2, &C::ComparerChar, &S::SerialiserChar},
        {TypeInfo<int64_t>(), 8, &C::ComparerInt64, nullptr},
        {TypeInfo<TGUID>(), 16, &C::ComparerTGUID, nullptr},
        {TypeInfo<QString>(), 8, &C::ComparerTexte, &S::SerialiserString},
        {TypeInfo<float>(), 4, &C::ComparerSingle, RS::GetInfo(TypeInfo<float>(), 4)},
        {TypeInfo<ShortString>(), 256, &C::ComparerShortTexte, &S::SerialiserShortString},
        {TypeInfo<TDate>(), 8, &C::ComparerReal, &S::SerialiserReal},
        {TypeInfo<TColor>(), 4, &C::ComparerInteger, &S::SerialiserInteger},
        {TypeInfo<std::vector<int32_t>>(), 8, nullptr, nullptr},
        {nullptr, 4, nullptr, nullptr},
    };
    for (const auto& c : cas) {
        // The last row has no type, so its name must not be read.
        SCOPED_TRACE(c.Type ? c.Type->Nom.toStdString() : "nil");
        EXPECT_EQ(RC::GetInfo(c.Type, c.Taille), c.Comparateur);
        EXPECT_EQ(RS::GetInfo(c.Type, c.Taille), c.Serialiseur);
    }
    EXPECT_EQ(RC::GetInfo(TypeInfo<char>(), 1), &C::ComparerAnsiChar);
    EXPECT_EQ(TInfosGlobalesStringRepr::GetInfo(TypeInfo<QString>(), 8), nullptr);

    // Here the kind and size alone decide. An integer of 1, 2 or 4 bytes gets the comparer of that
    // width and 8 bytes gets none. tkWChar and tkInt64 have no rule of their own, so the comparers
    // found above for char16_t and int64_t do not come from a rule on those kinds.
    const struct
    {
        TTypeKind Kind;
        int32_t Taille;
        TComparateur_ Comparateur;
    } genres[] = {
        {TTypeKind::tkInteger, 1, &C::ComparerByte},
        {TTypeKind::tkInteger, 2, &C::ComparerWord},
        {TTypeKind::tkInteger, 4, &C::ComparerInteger},
        {TTypeKind::tkInteger, 8, nullptr},
        {TTypeKind::tkChar, 1, &C::ComparerAnsiChar},
        {TTypeKind::tkEnumeration, 1, &C::ComparerByte},
        {TTypeKind::tkEnumeration, 4, nullptr},
        {TTypeKind::tkSet, 1, &C::ComparerByte},
        {TTypeKind::tkSet, 7, nullptr},
        {TTypeKind::tkFloat, 8, &C::ComparerReal},
        {TTypeKind::tkString, 256, &C::ComparerShortTexte},
        {TTypeKind::tkClass, 8, &C::ComparerTObject},
        {TTypeKind::tkUString, 8, &C::ComparerTexte},
        {TTypeKind::tkWChar, 2, nullptr},
        {TTypeKind::tkRecord, 8, nullptr},
        {TTypeKind::tkInt64, 8, nullptr},
        {TTypeKind::tkDynArray, 8, nullptr},
        {TTypeKind::tkInterface, 8, nullptr},
    };
    for (const auto& g : genres) {
        SCOPED_TRACE(NomTypeKind(g.Kind).toStdString() + " " + std::to_string(g.Taille));
        // Each row needs a new descriptor: a shared one would keep the answer of the first size
        // asked for.
        EXPECT_EQ(RC::GetInfo(NouveauType(g.Kind), g.Taille), g.Comparateur);
    }
}

TEST(RegistresRTTI, FirstAnswerIsKeptAndAttributesComeBeforeKinds)
{
    using RC = TInfosGlobalesComparateurs;
    // The first size asked for decides.
    TTypeInfo* entier = NouveauType(TTypeKind::tkInteger);
    EXPECT_EQ(RC::GetInfo(entier, 1), &C::ComparerByte);
    // Size 4 would give ComparerInteger on a new descriptor; the byte comparer comes back because
    // the size is not looked at again.
    EXPECT_EQ(RC::GetInfo(entier, 4), &C::ComparerByte);

    // No routine is cached as nil: an attribute added afterwards is not looked at.
    static const DefaultComparer attribut(ClasseDecl<TComparerEssai>());
    TTypeInfo* caractere = NouveauType(TTypeKind::tkWChar);
    EXPECT_EQ(RC::GetInfo(caractere, 2), nullptr);
    // Attributes must therefore be in place before the first lookup of a type.
    caractere->Attributs.push_back(&attribut);
    EXPECT_EQ(RC::GetInfo(caractere, 2), nullptr);

    // The attribute wins over the kind; a registration wins over the attribute.
    TTypeInfo* decore = NouveauType(TTypeKind::tkUString);
    decore->Attributs.push_back(&attribut);
    // Without the attribute, this kind would give ComparerTexte.
    EXPECT_EQ(RC::GetInfo(decore, 8), &TComparerEssai::ComparerEssai);
    TTypeInfo* enregistre = NouveauType(TTypeKind::tkUString);
    enregistre->Attributs.push_back(&attribut);
    // ComparerString is neither the attribute's routine nor the kind's, so the answer can only
    // come from the registration, which is made before the first lookup.
    RC::Enregistrer(enregistre, &C::ComparerString);
    EXPECT_EQ(RC::GetInfo(enregistre, 8), &C::ComparerString);
    EXPECT_EQ(attribut.FComparateur_(nullptr, nullptr), 7);
}

TEST(BaseComparer, Routines)
{
    // The addresses lose their type on the way, so both arguments must have exactly the type the
    // routine reads; nothing checks it.
    auto comparer = [](TComparateur_ AComparateur, const auto& a, const auto& b) { return AComparateur(&a, &b); };
    const QString ete = u"été"_s;
    const QString ETE = u"ÉTÉ"_s;
    // The Texte routines ignore case, accented letters included, while the String routines keep
    // "é" and "É" apart.
    EXPECT_EQ(comparer(&C::ComparerTexte, ete, ETE), 0);
    EXPECT_NE(comparer(&C::ComparerString, ete, ETE), 0);
    EXPECT_EQ(comparer(&C::ComparerString, u"a"_s, u"b"_s), -1);
    EXPECT_EQ(comparer(&C::ComparerShortTexte, ShortString::DepuisTexte(ete), ShortString::DepuisTexte(ETE)), 0);
    EXPECT_NE(comparer(&C::ComparerShortString, ShortString::DepuisTexte(ete), ShortString::DepuisTexte(ETE)), 0);

    // ComparerReal treats a gap of 1e-13 as equal, near zero too, but separates 1e-9.
    // ComparerDouble is exact, and ComparerSingle is coarser, accepting a gap of 0.00001.
    EXPECT_EQ(comparer(&C::ComparerReal, 1.0, 1.0 + 1e-13), 0);
    EXPECT_EQ(comparer(&C::ComparerDouble, 1.0, 1.0 + 1e-13), -1);
    EXPECT_EQ(comparer(&C::ComparerReal, 1.0, 1.0 + 1e-9), -1);
    EXPECT_EQ(comparer(&C::ComparerReal, 1e-13, 0.0), 0);
    EXPECT_EQ(comparer(&C::ComparerReal, 2.0, -2.0), 1);
    EXPECT_EQ(comparer(&C::ComparerSingle, 1.0f, 1.00001f), 0);
    EXPECT_EQ(comparer(&C::ComparerExtended, Extended(1), Extended(2)), -1);

    using Blob = std::vector<uint8_t>;
    EXPECT_EQ(comparer(&C::ComparerBlob, Blob{}, Blob{}), 0);
    EXPECT_EQ(comparer(&C::ComparerBlob, Blob{}, Blob{0}), -1);
    EXPECT_EQ(comparer(&C::ComparerBlob, Blob{1, 2}, Blob{1, 3}), -1);
    // Length is compared before content: two bytes rank above one although 9 is greater than 1.
    // Content decides only between equal lengths.
    EXPECT_EQ(comparer(&C::ComparerBlob, Blob{1, 2}, Blob{9}), 1);
    EXPECT_EQ(comparer(&C::ComparerBlob, Blob{1, 2}, Blob{1, 2}), 0);

    EXPECT_EQ(comparer(&C::ComparerMois, EncodeDate(2024, 1, 31), EncodeDate(2024, 1, 1)), 0);
    // The year counts as well as the month: December 2023 comes before January 2024 although 12 is
    // greater than 1. Day and time are ignored.
    EXPECT_EQ(comparer(&C::ComparerMois, EncodeDate(2023, 12, 31), EncodeDate(2024, 1, 1)), -1);
    EXPECT_EQ(comparer(&C::ComparerMois, EncodeDateTime(2024, 3, 1, 23, 0, 0, 0), EncodeDate(2024, 2, 29)), 1);

    EXPECT_EQ(comparer(&C::ComparerInt64, int64_t(-1), int64_t(1)), -1);
    // The low 32 bits of the first value are zero, so a comparison cut to 32 bits would get this
    // wrong.
    EXPECT_EQ(comparer(&C::ComparerInt64, int64_t(0x100000000), int64_t(0xFFFFFFFF)), 1);
    // Read as signed, 0x80000000 would be negative and rank below 1.
    EXPECT_EQ(comparer(&C::ComparerCardinal, 0x80000000u, 1u), 1);
    // Comparing by subtraction would overflow here: the lowest int32_t minus 1 does not fit.
    EXPECT_EQ(comparer(&C::ComparerInteger, int32_t(-2147483647 - 1), int32_t(1)), -1);
    EXPECT_EQ(comparer(&C::ComparerWord, uint16_t(0xFFFF), uint16_t(1)), 1);
    EXPECT_EQ(comparer(&C::ComparerBoolean, false, true), -1);
    // Characters compare as unsigned bytes: E9 is 233, above 'z' at 122, whereas a signed char
    // would make it negative.
    EXPECT_EQ(comparer(&C::ComparerAnsiChar, char('\xE9'), char('z')), 1);

    const TGUID g1 = "{00000001-0000-0000-0000-000000000000}"_guid;
    const TGUID g2 = "{00000100-0000-0000-0000-000000000000}"_guid;
    EXPECT_EQ(comparer(&C::ComparerTGUID, g1, g2), 1); // the first byte decides: 01 against 00
    EXPECT_EQ(comparer(&C::ComparerTGUID, g1, g1), 0);
    // Both objects are in one array, so their addresses have a known order; the comparer receives
    // pointers to the two pointers and ranks by address.
    TObject objets[2];
    TObject* p0 = &objets[0];
    TObject* p1 = &objets[1];
    EXPECT_EQ(comparer(&C::ComparerTObject, p0, p1), -1);
}

TEST(BaseSerializer, RoutinesMoveTheirFormatterItems)
{
    // Each row writes its value, reads the bytes back into a fresh variable and returns them for
    // comparison with the hexadecimal text. The result of the read must equal the number of bytes,
    // so a routine that consumes too little fails even if the value is right. Numbers are
    // little-endian: 0x1234 gives 34 12. In a GUID the first three fields are reversed this way
    // and the last eight bytes keep their order.
    const struct Cas
    {
        const char* Nom;
        TSerialiseur_ Serialiseur;
        std::function<QByteArray(TSerialiseur_)> EcrireEtRelire;
        const char* Octets;
    } cas[] = {
#define CAS_ROUTINE(Routine, Type, Valeur, Octets)                                                                     \
    {#Routine, &S::Routine,                                                                                            \
     [](TSerialiseur_ s) {                                                                                             \
         Type v = Valeur;                                                                                              \
         const QByteArray octets = Ecrire(s, &v);                                                                      \
         Type lu{};                                                                                                    \
         EXPECT_EQ(Lire(s, &lu, octets), octets.size());                                                               \
         EXPECT_TRUE(lu == v);                                                                                         \
         return octets;                                                                                                \
     },                                                                                                                \
     Octets}
        CAS_ROUTINE(SerialiserBool, bool, true, "01"),
        CAS_ROUTINE(SerialiserChar, char16_t, u'é', "E900"),
        CAS_ROUTINE(SerialiserShortInt, int8_t, -2, "FE"),
        CAS_ROUTINE(SerialiserSmallInt, int16_t, -2, "FEFF"),
        CAS_ROUTINE(SerialiserLongInt, int32_t, -1, "FFFFFFFF"),
        CAS_ROUTINE(SerialiserInteger, int32_t, 5, "05000000"),
        CAS_ROUTINE(SerialiserInt64, int64_t, 0x0102030405060708, "0807060504030201"),
        CAS_ROUTINE(SerialiserByte, uint8_t, 0xAB, "AB"),
        CAS_ROUTINE(SerialiserWord, uint16_t, 0x1234, "3412"),
        CAS_ROUTINE(SerialiserLongWord, uint32_t, 0xDEADBEEF, "EFBEADDE"),
        CAS_ROUTINE(SerialiserCardinal, uint32_t, 7, "07000000"),
        CAS_ROUTINE(SerialiserSingle, float, 1.5f, "0000C03F"),
        CAS_ROUTINE(SerialiserDouble, double, 1.5, "000000000000F83F"),
        CAS_ROUTINE(SerialiserExtended, Extended, 1.0L, "0000000000000080 FF3F"),
        CAS_ROUTINE(SerialiserReal, double, -2.0, "00000000000000C0"),
        CAS_ROUTINE(SerialiserTDateTime, TDateTime, TDateTime(1.5), "000000000000F83F"),
        CAS_ROUTINE(SerialiserString, QString, u"é"_s, "02000000 C3A9"),
        CAS_ROUTINE(SerialiserTClass, TClass, nullptr, "03000000 4E494C"),
        CAS_ROUTINE(SerialiserGUID, TGUID, "{00112233-4455-6677-8899-AABBCCDDEEFF}"_guid,
                    "33221100 5544 7766 8899AABBCCDDEEFF"),
#undef CAS_ROUTINE
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(c.EcrireEtRelire(c.Serialiseur), HexaAttributsRTTI(c.Octets));
    }

    // A mode other than the two moves nothing.
    int32_t v = 3;
    // Starts at a value the routine does not return, so the 0 expected below must have been
    // written.
    int32_t resultat = -7;
    // The wrapper replaces the mode passed by Ecrire with 9, which is neither writing nor reading.
    EXPECT_TRUE(Ecrire([](TypeModeSerialisation, void* c,
                          IFormatterTypesSimples* f) { return S::SerialiserInteger(TypeModeSerialisation(9), c, f); },
                       &v, &resultat)
                    .isEmpty());
    EXPECT_EQ(resultat, 0);

    // A short read with the raise mode off answers -1; with it on, raises.
    EXPECT_EQ(Lire(&S::SerialiserInteger, &v, HexaAttributsRTTI("0102"), false), -1);
    EXPECT_THROW(Lire(&S::SerialiserInteger, &v, HexaAttributsRTTI("0102")), EReadError);

    // Short strings travel as strings and come back cut to 255 characters.
    ShortString courte = ShortString::DepuisTexte(u"Été"_s);
    // The length counts UTF-8 bytes, not characters: "Été" has three characters but five bytes.
    EXPECT_EQ(Ecrire(&S::SerialiserShortString, &courte), HexaAttributsRTTI("05000000 C38974C3A9"));
    QString longue(300, QLatin1Char('x'));
    const QByteArray octetsLongue = Ecrire(&S::SerialiserString, &longue);
    // The result counts what was consumed, four bytes of length plus 300 of text, although only
    // 255 characters are kept. The stream is thus placed after the whole string.
    EXPECT_EQ(Lire(&S::SerialiserShortString, &courte, octetsLongue), 304);
    EXPECT_EQ(courte.Longueur, 255);
}

TEST(BaseSerializer, KindRuleWidensNarrowValuesToItsItem)
{
    using RS = TInfosGlobalesSerialiseurs;
    // Types without a serialiser of their own width travel in a wider item: integers as four
    // bytes, floating-point values as an eight-byte double, and char as a two-byte character. The
    // result of a read is the size of the item, not of the variable.
    const struct
    {
        const TTypeInfo* Type;
        std::function<void(TSerialiseur_)> Verifier;
    } cas[] = {
        {TypeInfo<int8_t>(),
         [](TSerialiseur_ s) {
             int8_t v = -5;
             // The sign is extended: -5 is FB in one byte and FBFFFFFF in four. The unsigned 200
             // below is filled with zeros instead.
             EXPECT_EQ(Ecrire(s, &v), HexaAttributsRTTI("FBFFFFFF"));
             int8_t lu = 0;
             EXPECT_EQ(Lire(s, &lu, HexaAttributsRTTI("FAFFFFFF")), 4);
             EXPECT_EQ(lu, -6);
         }},
        {TypeInfo<uint8_t>(),
         [](TSerialiseur_ s) {
             uint8_t v = 200;
             EXPECT_EQ(Ecrire(s, &v), HexaAttributsRTTI("C8000000"));
         }},
        {TypeInfo<int16_t>(),
         [](TSerialiseur_ s) {
             int16_t lu = 0;
             // The bytes make 0xFFFF8001, whose low half, 0x8001, is -32767 as a signed 16-bit
             // value.
             EXPECT_EQ(Lire(s, &lu, HexaAttributsRTTI("0180FFFF")), 4);
             EXPECT_EQ(lu, int16_t(-32767));
             // A short read leaves the value as it was.
             int16_t garde = 77;
             // One byte of the four is not enough, and the variable may be changed only after the
             // whole item has been read.
             EXPECT_EQ(Lire(s, &garde, HexaAttributsRTTI("01"), false), -1);
             EXPECT_EQ(garde, 77);
         }},
        {TypeInfo<float>(),
         [](TSerialiseur_ s) {
             float v = 1.5f;
             EXPECT_EQ(Ecrire(s, &v), HexaAttributsRTTI("000000000000F83F"));
             float lu = 0;
             EXPECT_EQ(Lire(s, &lu, HexaAttributsRTTI("00000000000000C0")), 8);
             EXPECT_EQ(lu, -2.0f);
         }},
        {TypeInfo<Extended>(),
         [](TSerialiseur_ s) {
             Extended v = 1.5L;
             // Extended goes through the same double, so it takes eight bytes here against ten
             // with SerialiserExtended, and precision beyond a double is lost.
             EXPECT_EQ(Ecrire(s, &v), HexaAttributsRTTI("000000000000F83F"));
         }},
        {TypeInfo<char>(),
         [](TSerialiseur_ s) {
             char v = '\xE9';
             EXPECT_EQ(Ecrire(s, &v), HexaAttributsRTTI("E900"));
             char lu = 0;
             // AC20 is the code unit U+20AC, which becomes the single byte 0x80 in Windows-1252;
             // keeping only the low byte would give AC.
             EXPECT_EQ(Lire(s, &lu, HexaAttributsRTTI("AC20")), 2);
             EXPECT_EQ(uint8_t(lu), 0x80); // the euro sign
         }},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Type->Nom.toStdString());
        const TSerialiseur_ s = RS::GetInfo(c.Type, c.Type->Taille);
        // Stops the test here, since the check that follows calls the routine.
        ASSERT_NE(s, nullptr);
        c.Verifier(s);
    }
}

} // namespace orv
