/*
 * Compares two values through untyped addresses and picks which routine does so for a given type.
 * Each public routine casts both addresses to the type it expects, so pairing a routine with
 * another type makes it misread memory. Most of them end in one of a few shared helpers: exact,
 * tolerant, byte by byte, or by locale. InitialiserUniteBaseComparer registers fixed choices for
 * common types, and CalculerInfo works out a choice from the type information, answering nullptr
 * when there is none, which callers must expect.
 */
#include "serialisation/BaseComparer.h"

#include "platform/com/Guid.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ShortString.h"
#include "platform/text/Collation.h"

#include <QChar>
#include <QString>
#include <cmath>
#include <cstring>
#include <vector>

namespace orv {

namespace {

template <class T>
int ComparerValeurs(const void* a, const void* b)
{
    const T& x = *static_cast<const T*>(a);
    const T& y = *static_cast<const T*>(b);
    // Uses < in both directions rather than a subtraction, which could overflow for integers. With
    // doubles, a NaN is neither below nor above, so it gives 0 against anything.
    return x < y ? -1 : (y < x ? 1 : 0);
}

int Signe(int AComparaison)
{
    // std::memcmp promises only the sign of its answer, not its size, so it is brought back to -1,
    // 0 or 1.
    return AComparaison < 0 ? -1 : (AComparaison > 0 ? 1 : 0);
}

// The run-time library's tolerant comparison: identical bytes are equal; otherwise values
// within max(min(|a|, |b|) * resolution, resolution) of each other are equal.
template <class T>
int ComparerReels(const void* a, const void* b, T AResolution)
{
    // A shortcut, not the whole test for equality: 0.0 and -0.0 differ in their bytes and are
    // found equal by the tolerance below.
    if (std::memcmp(a, b, sizeof(T)) == 0)
        return 0;
    const T x = *static_cast<const T*>(a);
    const T y = *static_cast<const T*>(b);
    // The tolerance grows with the smaller magnitude but never drops below AResolution. With
    // 1e-12, values near 1000000 are equal up to 1e-6 apart, while 0 and 5e-13 are equal through
    // the floor alone.
    const T tolerance = std::max(std::min(std::fabs(x), std::fabs(y)) * AResolution, AResolution);
    if (std::fabs(x - y) <= tolerance)
        return 0;
    return x < y ? -1 : (x > y ? 1 : 0);
}

int ComparerOctets(const void* a, const void* b, size_t ATaille)
{
    // An empty vector may answer a null data(), which must not reach std::memcmp even with a
    // length of 0.
    return ATaille == 0 ? 0 : Signe(std::memcmp(a, b, ATaille));
}

int MoisDe(const void* ADate)
{
    const TypeDateHeureDecodee d = DecodeDateTime(*static_cast<const TDateTime*>(ADate));
    // Months run from 1 to 12, so each year and month pair gets its own number, in calendar order:
    // December 2023 gives 24288 and January 2024 gives 24289.
    return d.Annee * 12 + d.Mois;
}

} // namespace

int TBaseComparer::ComparerAnsiChar(const void* a, const void* b)
{
    // Read as unsigned so that characters from 128 up sort after the ASCII ones; where char is
    // signed, they would be negative and come first.
    return ComparerValeurs<uint8_t>(a, b);
}

int TBaseComparer::ComparerBoolean(const void* a, const void* b)
{
    return ComparerValeurs<uint8_t>(a, b);
}

int TBaseComparer::ComparerByte(const void* a, const void* b)
{
    return ComparerValeurs<uint8_t>(a, b);
}

int TBaseComparer::ComparerChar(const void* a, const void* b)
{
    return ComparerValeurs<uint16_t>(a, b);
}

int TBaseComparer::ComparerWord(const void* a, const void* b)
{
    return ComparerValeurs<uint16_t>(a, b);
}

int TBaseComparer::ComparerInteger(const void* a, const void* b)
{
    return ComparerValeurs<int32_t>(a, b);
}

int TBaseComparer::ComparerLongInt(const void* a, const void* b)
{
    return ComparerValeurs<int32_t>(a, b);
}

int TBaseComparer::ComparerCardinal(const void* a, const void* b)
{
    return ComparerValeurs<uint32_t>(a, b);
}

int TBaseComparer::ComparerInt64(const void* a, const void* b)
{
    return ComparerValeurs<int64_t>(a, b);
}

int TBaseComparer::ComparerDate(const void* a, const void* b)
{
    // Exact, unlike ComparerReal: two date-times that differ in the last bit are different.
    return ComparerValeurs<double>(a, b);
}

int TBaseComparer::ComparerDouble(const void* a, const void* b)
{
    return ComparerValeurs<double>(a, b);
}

int TBaseComparer::ComparerReal(const void* a, const void* b)
{
    return ComparerReels<double>(a, b, 1e-12);
}

int TBaseComparer::ComparerSingle(const void* a, const void* b)
{
    // A much coarser resolution than for doubles: 20000 and 20001 are equal, since the tolerance
    // there is 2.
    return ComparerReels<float>(a, b, 1e-4f);
}

int TBaseComparer::ComparerExtended(const void* a, const void* b)
{
    return ComparerReels<Extended>(a, b, 1e-16L);
}

int TBaseComparer::ComparerMois(const void* a, const void* b)
{
    const int x = MoisDe(a);
    const int y = MoisDe(b);
    return ComparerValeurs<int32_t>(&x, &y);
}

int TBaseComparer::ComparerShortString(const void* a, const void* b)
{
    // Both values are turned into text first, so short strings follow the same locale comparison
    // as QString values.
    return CompareStringLocale(static_cast<const ShortString*>(a)->Texte(), static_cast<const ShortString*>(b)->Texte(),
                               0);
}

int TBaseComparer::ComparerShortTexte(const void* a, const void* b)
{
    return CompareStringLocale(static_cast<const ShortString*>(a)->Texte(), static_cast<const ShortString*>(b)->Texte(),
                               NORM_IGNORECASE);
}

int TBaseComparer::ComparerString(const void* a, const void* b)
{
    return CompareStringLocale(*static_cast<const QString*>(a), *static_cast<const QString*>(b), 0);
}

int TBaseComparer::ComparerTexte(const void* a, const void* b)
{
    return CompareStringLocale(*static_cast<const QString*>(a), *static_cast<const QString*>(b), NORM_IGNORECASE);
}

int TBaseComparer::ComparerTObject(const void* a, const void* b)
{
    // The addresses lead to the references, not to the objects. The order is that of memory
    // addresses, so it says nothing about the objects' contents and can change from one run to the
    // next.
    return ComparerValeurs<uintptr_t>(a, b);
}

int TBaseComparer::ComparerTGUID(const void* a, const void* b)
{
    return ComparerOctets(a, b, sizeof(TGUID));
}

int TBaseComparer::ComparerBlob(const void* a, const void* b)
{
    const auto& x = *static_cast<const std::vector<uint8_t>*>(a);
    const auto& y = *static_cast<const std::vector<uint8_t>*>(b);
    // Length decides before content, so {9} sorts before {1, 2}. It also ensures that the byte
    // comparison below stays within both arrays.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return ComparerOctets(x.data(), y.data(), x.size());
}

TComparateur_ TInfosGlobalesComparateurs::CalculerInfo(const TTypeInfo* AInfos, int32_t ASize)
{
    if (AInfos == nullptr)
        return nullptr;
    // The attribute wins over the kind, whatever the size.
    if (const auto* attribut = AInfos->Attribut<DefaultComparer>())
        return attribut->FComparateur_;
    // ASize matters only for integers, enumerations and sets; the other kinds settle without it.
    switch (AInfos->Kind) {
    case TTypeKind::tkInteger:
        switch (ASize) {
        case 1: return &TBaseComparer::ComparerByte;
        case 2: return &TBaseComparer::ComparerWord;
        case 4: return &TBaseComparer::ComparerInteger;
        default: return nullptr;
        }
    case TTypeKind::tkChar: return &TBaseComparer::ComparerAnsiChar;
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkSet: return ASize == 1 ? &TBaseComparer::ComparerByte : nullptr;
    // The 8-byte real; the other widths have registrations of their own, and a floating type
    // without one gets none rather than a comparer reading past its values.
    case TTypeKind::tkFloat: return AInfos->FloatType == TFloatType::ftDouble ? &TBaseComparer::ComparerReal : nullptr;
    // Both string kinds default to ignoring case. A type that needs "a" and "A" kept apart must
    // get ComparerShortString or ComparerString by attribute or registration.
    case TTypeKind::tkString: return &TBaseComparer::ComparerShortTexte;
    case TTypeKind::tkClass: return &TBaseComparer::ComparerTObject;
    case TTypeKind::tkUString: return &TBaseComparer::ComparerTexte;
    default: return nullptr;
    }
}

void InitialiserUniteBaseComparer()
{
    using R = TInfosGlobalesComparateurs;
    // The 4-byte integer case of CalculerInfo compares as signed, which would read 3000000000 as
    // -1294967296 and sort it before 0.
    R::Enregistrer(TypeInfo<uint32_t>(), &TBaseComparer::ComparerCardinal);
    // The tolerant rule would merge close times: at 45000 days its tolerance is 4.5e-8 day, about
    // 4 milliseconds.
    R::Enregistrer(TypeInfo<TDateTime>(), &TBaseComparer::ComparerDate);
    R::Enregistrer(TypeInfo<bool>(), &TBaseComparer::ComparerBoolean);
    R::Enregistrer(TypeInfo<int32_t>(), &TBaseComparer::ComparerInteger);
    R::Enregistrer(TypeInfo<double>(), &TBaseComparer::ComparerReal);
    R::Enregistrer(TypeInfo<uint16_t>(), &TBaseComparer::ComparerWord);
    R::Enregistrer(TypeInfo<char16_t>(), &TBaseComparer::ComparerChar);
    R::Enregistrer(TypeInfo<QChar>(), &TBaseComparer::ComparerChar);
    R::Enregistrer(TypeInfo<char>(), &TBaseComparer::ComparerAnsiChar);
    R::Enregistrer(TypeInfo<int64_t>(), &TBaseComparer::ComparerInt64);
    R::Enregistrer(TypeInfo<TGUID>(), &TBaseComparer::ComparerTGUID);
    // CalculerInfo answers nullptr for floating types other than the 8-byte one, so these two get
    // their comparers only from here.
    R::Enregistrer(TypeInfo<float>(), &TBaseComparer::ComparerSingle);
    R::Enregistrer(TypeInfo<Extended>(), &TBaseComparer::ComparerExtended);
}

void FinaliserUniteBaseComparer()
{
    TInfosGlobalesComparateurs::Vider();
}

} // namespace orv
