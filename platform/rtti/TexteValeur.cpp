/*
 * Turns a value known only by its address and descriptor into display text. TexteValeurTypee picks
 * the route from the descriptor's kind: scalars and references are copied out of memory and then
 * formatted, while strings are read in place. Enumerations, integers and set members all end in
 * TexteOrdinal, which prefers a value's name to its number. The value itself is never modified,
 * and the elements of records and arrays are not walked.
 */
#include "platform/rtti/TexteValeur.h"

#include "platform/rtl/ShortString.h"
#include "platform/text/Encoding.h"
#include "platform/text/Format.h"

#include <QStringList>
#include <cstring>

namespace orv {

namespace {

template <class T>
T Lire(const void* AValeur)
{
    // Copying the bytes puts no alignment demand on AValeur; T must be a type that can be copied
    // byte for byte.
    T v;
    std::memcpy(&v, AValeur, sizeof(T));
    return v;
}

QString Adresse(const void* APointeur)
{
    // Padded to the full pointer width, so with 8-byte pointers 0x1A2B gives "0000000000001A2B".
    return QString::number(quintptr(APointeur), 16).toUpper().rightJustified(int(sizeof(void*) * 2), u'0');
}

// The ordinal at AValeur, read at the width and sign the type gives.
int64_t Ordinal(const void* AValeur, const TTypeInfo* AType)
{
    // The sign matters when widening to 64 bits: the byte 0xFF gives -1 as otSByte but 255 as
    // otUByte.
    switch (AType->OrdType) {
    case TOrdType::otSByte: return Lire<int8_t>(AValeur);
    case TOrdType::otUByte: return Lire<uint8_t>(AValeur);
    case TOrdType::otSWord: return Lire<int16_t>(AValeur);
    case TOrdType::otUWord: return Lire<uint16_t>(AValeur);
    case TOrdType::otSLong: return Lire<int32_t>(AValeur);
    case TOrdType::otULong: return Lire<uint32_t>(AValeur);
    }
    return 0;
}

QString TexteOrdinal(int64_t AOrdinal, const TTypeInfo* AType)
{
    if (AType && AType->Kind == TTypeKind::tkEnumeration) {
        // An ordinal outside the bounds has no name and falls through to its number: a Boolean
        // holding 2 prints "2".
        const QString nom = AType->NomValeur(AOrdinal);
        if (!nom.isEmpty())
            return nom;
    }
    return QString::number(AOrdinal);
}

QString TexteFlottant(const void* AValeur, const TTypeInfo* AType)
{
    // The date types must be tested before FloatType: their descriptors also say ftDouble, so they
    // would otherwise print as plain numbers. Comparing addresses is enough because each type has
    // a single descriptor.
    if (AType == TypeInfo<TDateTime>())
        return FormatDateTime(QStringLiteral("c"), Lire<TDateTime>(AValeur));
    if (AType == TypeInfo<TDate>())
        return FormatDateTime(QStringLiteral("ddddd"), TDateTime(Lire<double>(AValeur)));
    if (AType == TypeInfo<TTime>())
        return FormatDateTime(QStringLiteral("tt"), TDateTime(Lire<double>(AValeur)));
    switch (AType->FloatType) {
    case TFloatType::ftSingle: return FloatToStr(double(Lire<float>(AValeur)));
    case TFloatType::ftExtended: return FloatToStr(double(Lire<Extended>(AValeur)));
    default: return FloatToStr(Lire<double>(AValeur));
    }
}

// The members in ascending order, by name for an enumeration; the bytes hold the bit image
// from the element type's minimum rounded down to a multiple of 8.
QString TexteEnsemble(const void* AValeur, const TTypeInfo* AType)
{
    const TTypeInfo* element = AType->TypeElement;
    if (!element)
        return QStringLiteral("[]");
    const auto* octets = static_cast<const uint8_t*>(AValeur);
    // With a minimum of 10, premier is 8, so the value 10 has rank 2 and is tested in byte 0 with
    // mask 4.
    const int64_t premier = element->MinValue / 8 * 8;
    QStringList membres;
    for (int64_t v = element->MinValue; v <= element->MaxValue; ++v) {
        const int64_t rang = v - premier;
        // The element type may allow more values than the set stores; stopping at the set's size
        // keeps the read inside its bytes.
        if (rang / 8 >= AType->Taille)
            break;
        if (octets[rang / 8] & (1u << (rang % 8)))
            membres << TexteOrdinal(v, element);
    }
    return u'[' + membres.join(u',') + u']';
}

} // namespace

QString TexteValeurTypee(const void* AValeur, const TTypeInfo* AType)
{
    if (!AType || !AValeur)
        return QStringLiteral("(empty)");
    switch (AType->Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkEnumeration: return TexteOrdinal(Ordinal(AValeur, AType), AType);
    case TTypeKind::tkInt64:
        // An unsigned 64-bit type keeps its maximum as a bit pattern below its minimum.
        if (AType->MaxValue < AType->MinValue)
            return QString::number(Lire<uint64_t>(AValeur));
        return QString::number(Lire<int64_t>(AValeur));
    case TTypeKind::tkChar: return DepuisWindows1252(QByteArrayView(static_cast<const char*>(AValeur), 1));
    case TTypeKind::tkWChar: return QString(QChar(Lire<char16_t>(AValeur)));
    case TTypeKind::tkFloat: return TexteFlottant(AValeur, AType);
    // Read through a reference, not with Lire: a QString shares counted data, which a raw byte
    // copy would bypass.
    case TTypeKind::tkUString: return *static_cast<const QString*>(AValeur);
    case TTypeKind::tkString: return static_cast<const ShortString*>(AValeur)->Texte();
    case TTypeKind::tkSet: return TexteEnsemble(AValeur, AType);
    case TTypeKind::tkClass: {
        // AValeur is the address of the reference, so the object pointer is loaded first and
        // tested before ClassName is called on it.
        const auto* objet = Lire<const TObject*>(AValeur);
        if (!objet)
            return QStringLiteral("(empty)");
        return QStringLiteral("(%1 @ %2)").arg(objet->ClassName(), Adresse(objet));
    }
    case TTypeKind::tkClassRef: {
        const auto classe = Lire<TClass>(AValeur);
        if (!classe)
            return QStringLiteral("(empty)");
        return QStringLiteral("(class '%1' @ %2)").arg(classe->Nom, Adresse(classe));
    }
    case TTypeKind::tkInterface: {
        // A reference holds the interface pointer alone.
        const auto* interface = Lire<const void*>(AValeur);
        if (!interface)
            return QStringLiteral("(empty)");
        // The name is that of the declared interface, taken from the descriptor; the object behind
        // it is not asked for its class.
        return QStringLiteral("(%1 @ %2)").arg(AType->Nom, Adresse(interface));
    }
    case TTypeKind::tkRecord: return QStringLiteral("(record)");
    case TTypeKind::tkArray: return QStringLiteral("(array)");
    case TTypeKind::tkDynArray: return QStringLiteral("(dynamic array)");
    case TTypeKind::tkVariant: return QStringLiteral("(variant)");
    case TTypeKind::tkMethod: return QStringLiteral("(method)");
    case TTypeKind::tkPointer: return QStringLiteral("(pointer @ %1)").arg(Adresse(Lire<const void*>(AValeur)));
    case TTypeKind::tkProcedure: return QStringLiteral("(procedure @ %1)").arg(Adresse(Lire<const void*>(AValeur)));
    // Reached by tkUnknown, tkLString and tkWString, which have no case above.
    default: return QStringLiteral("(unknown)");
    }
}

} // namespace orv
