#pragma once
// The comparison routines of the common types and the registry that gives each type its
// comparer: a registration made at start-up, else the type's DefaultComparer attribute, else a
// routine chosen by the kind and size of the type, else none.

#include "serialisation/AttributsRTTI.h"
#include "serialisation/SingletonInfos.h"

namespace orv {

// The routines, of type TComparateur_. a and b are addresses of two values; the answer is -1,
// 0 or 1 unless stated.
class TBaseComparer
{
public:
    // One unsigned byte (False < True).
    static int ComparerAnsiChar(const void* a, const void* b);
    static int ComparerBoolean(const void* a, const void* b);
    static int ComparerByte(const void* a, const void* b);
    // Unsigned 16-bit.
    static int ComparerChar(const void* a, const void* b);
    static int ComparerWord(const void* a, const void* b);
    // Signed 32-bit.
    static int ComparerInteger(const void* a, const void* b);
    static int ComparerLongInt(const void* a, const void* b);
    static int ComparerCardinal(const void* a, const void* b);
    static int ComparerInt64(const void* a, const void* b);
    // Doubles: -1 when a < b, 1 when a > b, otherwise 0.
    static int ComparerDate(const void* a, const void* b);
    static int ComparerDouble(const void* a, const void* b);
    // Doubles: 0 when the 8 bytes are identical, equal within max(min(|a|, |b|) * 1e-12, 1e-12).
    static int ComparerReal(const void* a, const void* b);
    // The same tolerant rule for the 4-byte and 10-byte floating types (their own registrations).
    static int ComparerSingle(const void* a, const void* b);
    static int ComparerExtended(const void* a, const void* b);
    // Date-times by year and month only.
    static int ComparerMois(const void* a, const void* b);
    // Short strings by the locale, case-sensitive, or ignoring case.
    static int ComparerShortString(const void* a, const void* b);
    static int ComparerShortTexte(const void* a, const void* b);
    // Strings by the locale, case-sensitive, or ignoring case.
    static int ComparerString(const void* a, const void* b);
    static int ComparerTexte(const void* a, const void* b);
    // Object references by address, unsigned.
    static int ComparerTObject(const void* a, const void* b);
    // 16 bytes, byte by byte from the first.
    static int ComparerTGUID(const void* a, const void* b);
    // Dynamic arrays of bytes (std::vector<uint8_t>): the shorter first, then byte by byte.
    static int ComparerBlob(const void* a, const void* b);
};

// A declaration class that supplies a type's comparer.
class TComparerDecl : public TBaseComparer
{
public:
    virtual ~TComparerDecl() = default;
    virtual TComparateur_ GetComparateur() const = 0;
};

class TInfosGlobalesComparateurs : public TSingletonInfosGlobales<TComparateur_, TInfosGlobalesComparateurs>
{
public:
    static TComparateur_ CalculerInfo(const TTypeInfo* AInfos, int32_t ASize);
};

void InitialiserUniteBaseComparer();
void FinaliserUniteBaseComparer();

} // namespace orv
