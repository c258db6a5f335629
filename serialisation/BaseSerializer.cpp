/*
 * Moves one value between memory and a formatter, in the direction given by the mode, and picks
 * which routine does so for a given type. Most public routines are one instantiation of Paire,
 * which binds a C++ type to a matching write and read method. Elargi and SerialiserAnsiChar
 * instead pass through a temporary item of another type. InitialiserUniteBaseSerializer registers
 * fixed choices for common types, while CalculerInfo derives one from the type information or
 * answers nullptr. Writing and reading must go through the same pair, so a change of routine for a
 * type also changes how its values are read back.
 */
#include "serialisation/BaseSerializer.h"

#include "platform/rtl/ShortString.h"
#include "serialisation/I_Formatter.h"

#include <QChar>

namespace orv {

namespace {

using F = IFormatterTypesSimples;

// The value of type T at AContenu through the formatter pair (Ecrire, Lire).
template <class T, auto Ecrire, auto Lire>
int32_t Paire(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur)
{
    // Ecrire and Lire are template arguments, so each instantiation is an ordinary function whose
    // address fits TSerialiseur_. On reading, the formatter works directly on the caller's value,
    // with no temporary to protect it if the read fails.
    switch (AMode) {
    case TypeModeSerialisation::mSerialise: return (AFormateur->*Ecrire)(*static_cast<const T*>(AContenu));
    case TypeModeSerialisation::mDeserialise: return (AFormateur->*Lire)(*static_cast<T*>(AContenu));
    }
    // Reached only if AMode holds neither enumerator; the value and the formatter are then
    // untouched.
    return 0;
}

// A value of type T moved as the formatter item TItem: widened on writing, narrowed back on
// reading (the value is left as it was when the read falls short).
template <class T, class TItem, auto Ecrire, auto Lire>
int32_t Elargi(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur)
{
    switch (AMode) {
    // The formatter sees TItem, not T: an int16_t of -5 is written as the int32_t -5.
    case TypeModeSerialisation::mSerialise: return (AFormateur->*Ecrire)(TItem(*static_cast<const T*>(AContenu)));
    case TypeModeSerialisation::mDeserialise: {
        // Reading into a temporary is needed because Lire expects a TItem, which may be larger
        // than the T at AContenu; writing there directly could overrun it.
        TItem item{};
        const int32_t resultat = (AFormateur->*Lire)(item);
        // A result of 0 counts as success, so the zeroed item is stored even if Lire left it
        // alone. The conversion does no range check: an item of 300 stored in a uint8_t becomes
        // 44.
        if (resultat >= 0)
            *static_cast<T*>(AContenu) = T(item);
        return resultat;
    }
    }
    return 0;
}

// A one-byte character moved as a Char through the ANSI code page.
int32_t SerialiserAnsiChar(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur)
{
    char& caractere = *static_cast<char*>(AContenu);
    switch (AMode) {
    case TypeModeSerialisation::mSerialise:
        // The view has an explicit length of 1 because the character has no terminator after it.
        // Windows-1252 maps one byte to one UTF-16 unit, so front() is the whole result: byte
        // 0x80, the euro sign, is written as U+20AC.
        return AFormateur->WriteChar(DepuisWindows1252(QByteArrayView(&caractere, 1)).front().unicode());
    case TypeModeSerialisation::mDeserialise: {
        char16_t item = 0;
        const int32_t resultat = AFormateur->ReadChar(item);
        // Converted back only after a successful read, so a failure leaves the caller's character
        // as it was.
        if (resultat >= 0)
            caractere = VersWindows1252(QStringView(&item, 1)).front();
        return resultat;
    }
    }
    return 0;
}

} // namespace

int32_t TBaseSerialiseur::SerialiserBool(TypeModeSerialisation AMode, void* AContenu,
                                         IFormatterTypesSimples* AFormateur)
{
    return Paire<bool, &F::WriteBoolean, &F::ReadBoolean>(AMode, AContenu, AFormateur);
}

int32_t TBaseSerialiseur::SerialiserChar(TypeModeSerialisation AMode, void* AContenu,
                                         IFormatterTypesSimples* AFormateur)
{
    return Paire<char16_t, &F::WriteChar, &F::ReadChar>(AMode, AContenu, AFormateur);
}

int32_t TBaseSerialiseur::SerialiserShortInt(TypeModeSerialisation AMode, void* AContenu,
                                             IFormatterTypesSimples* AFormateur)
{
    return Paire<int8_t, &F::WriteShortInt, &F::ReadShortInt>(AMode, AContenu, AFormateur);
}

int32_t TBaseSerialiseur::SerialiserSmallInt(TypeModeSerialisation AMode, void* AContenu,
                                             IFormatterTypesSimples* AFormateur)
{
    return Paire<int16_t, &F::WriteSmallInt, &F::ReadSmallInt>(AMode, AContenu, AFormateur);
}

int32_t TBaseSerialiseur::SerialiserLongInt(TypeModeSerialisation AMode, void* AContenu,
                                            IFormatterTypesSimples* AFormateur)
{
    return Paire<int32_t, &F::WriteInteger, &F::ReadInteger>(AMode, AContenu, AFormateur);
}

int32_t TBaseSerialiseur::SerialiserInteger(TypeModeSerialisation AMode, void* AContenu,
                                            IFormatterTypesSimples* AFormateur)
{
    // Uses the same LongInt pair as the widened integers in CalculerInfo, so narrow and 32-bit
    // integers go through the same formatter calls.
    return Paire<int32_t, &F::WriteLongInt, &F::ReadLongInt>(AMode, AContenu, AFormateur);
}

int32_t TBaseSerialiseur::SerialiserInt64(TypeModeSerialisation AMode, void* AContenu,
                                          IFormatterTypesSimples* AFormateur)
{
    return Paire<int64_t, &F::WriteInt64, &F::ReadInt64>(AMode, AContenu, AFormateur);
}

int32_t TBaseSerialiseur::SerialiserByte(TypeModeSerialisation AMode, void* AContenu,
                                         IFormatterTypesSimples* AFormateur)
{
    return Paire<uint8_t, &F::WriteByte, &F::ReadByte>(AMode, AContenu, AFormateur);
}

int32_t TBaseSerialiseur::SerialiserWord(TypeModeSerialisation AMode, void* AContenu,
                                         IFormatterTypesSimples* AFormateur)
{
    return Paire<uint16_t, &F::WriteWord, &F::ReadWord>(AMode, AContenu, AFormateur);
}

int32_t TBaseSerialiseur::SerialiserLongWord(TypeModeSerialisation AMode, void* AContenu,
                                             IFormatterTypesSimples* AFormateur)
{
    return Paire<uint32_t, &F::WriteCardinal, &F::ReadCardinal>(AMode, AContenu, AFormateur);
}

int32_t TBaseSerialiseur::SerialiserCardinal(TypeModeSerialisation AMode, void* AContenu,
                                             IFormatterTypesSimples* AFormateur)
{
    return Paire<uint32_t, &F::WriteLongWord, &F::ReadLongWord>(AMode, AContenu, AFormateur);
}

int32_t TBaseSerialiseur::SerialiserSingle(TypeModeSerialisation AMode, void* AContenu,
                                           IFormatterTypesSimples* AFormateur)
{
    return Paire<float, &F::WriteSingle, &F::ReadSingle>(AMode, AContenu, AFormateur);
}

int32_t TBaseSerialiseur::SerialiserDouble(TypeModeSerialisation AMode, void* AContenu,
                                           IFormatterTypesSimples* AFormateur)
{
    return Paire<double, &F::WriteDouble, &F::ReadDouble>(AMode, AContenu, AFormateur);
}

int32_t TBaseSerialiseur::SerialiserExtended(TypeModeSerialisation AMode, void* AContenu,
                                             IFormatterTypesSimples* AFormateur)
{
    return Paire<Extended, &F::WriteExtended, &F::ReadExtended>(AMode, AContenu, AFormateur);
}

int32_t TBaseSerialiseur::SerialiserReal(TypeModeSerialisation AMode, void* AContenu,
                                         IFormatterTypesSimples* AFormateur)
{
    return Paire<double, &F::WriteReal, &F::ReadReal>(AMode, AContenu, AFormateur);
}

int32_t TBaseSerialiseur::SerialiserTDateTime(TypeModeSerialisation AMode, void* AContenu,
                                              IFormatterTypesSimples* AFormateur)
{
    return Paire<TDateTime, &F::WriteDateTime, &F::ReadDateTime>(AMode, AContenu, AFormateur);
}

int32_t TBaseSerialiseur::SerialiserString(TypeModeSerialisation AMode, void* AContenu,
                                           IFormatterTypesSimples* AFormateur)
{
    return Paire<QString, &F::WriteString, &F::ReadString>(AMode, AContenu, AFormateur);
}

int32_t TBaseSerialiseur::SerialiserShortString(TypeModeSerialisation AMode, void* AContenu,
                                                IFormatterTypesSimples* AFormateur)
{
    // Not a Paire like its neighbours: the value travels as text, and DepuisTexte is the function
    // given for turning text back into a ShortString.
    return SerialiserParTexte<ShortString, &ShortString::DepuisTexte>(AMode, AContenu, AFormateur);
}

int32_t TBaseSerialiseur::SerialiserTClass(TypeModeSerialisation AMode, void* AContenu,
                                           IFormatterTypesSimples* AFormateur)
{
    return Paire<TClass, &F::WriteClass, &F::ReadClass>(AMode, AContenu, AFormateur);
}

int32_t TBaseSerialiseur::SerialiserGUID(TypeModeSerialisation AMode, void* AContenu,
                                         IFormatterTypesSimples* AFormateur)
{
    return Paire<TGUID, &F::WriteGUID, &F::ReadGUID>(AMode, AContenu, AFormateur);
}

// The size is ignored; the width comes from OrdType or FloatType. Enumerations, sets and class
// references have no case here, although the comparer registry handles them, so a type can have a
// comparer and still get no serializer.
TSerialiseur_ TInfosGlobalesSerialiseurs::CalculerInfo(const TTypeInfo* AInfos, int32_t)
{
    if (AInfos == nullptr)
        return nullptr;
    // The attribute comes before any choice by kind, so it can also serve kinds that the switch
    // does not cover.
    if (const auto* attribut = AInfos->Attribut<DefaultSerializer>())
        return attribut->FSerialiseur_;
    switch (AInfos->Kind) {
    case TTypeKind::tkInteger:
        // Signed and unsigned types need separate instantiations, as the same byte widens
        // differently: 0xC8 becomes -56 as int8_t but 200 as uint8_t. All four narrow cases hand
        // the formatter an int32_t.
        switch (AInfos->OrdType) {
        case TOrdType::otSByte: return &Elargi<int8_t, int32_t, &F::WriteLongInt, &F::ReadLongInt>;
        case TOrdType::otUByte: return &Elargi<uint8_t, int32_t, &F::WriteLongInt, &F::ReadLongInt>;
        case TOrdType::otSWord: return &Elargi<int16_t, int32_t, &F::WriteLongInt, &F::ReadLongInt>;
        case TOrdType::otUWord: return &Elargi<uint16_t, int32_t, &F::WriteLongInt, &F::ReadLongInt>;
        case TOrdType::otSLong:
        // Unsigned values share the signed routine without losing bits: 4000000000 reaches the
        // formatter as -294967296, and storing that number back restores the same 32 bits.
        case TOrdType::otULong: return &TBaseSerialiseur::SerialiserInteger;
        }
        return nullptr;
    case TTypeKind::tkChar: return &SerialiserAnsiChar;
    case TTypeKind::tkFloat:
        switch (AInfos->FloatType) {
        // Every float fits exactly in a double, so the trip through the wider item brings the same
        // value back.
        case TFloatType::ftSingle: return &Elargi<float, double, &F::WriteReal, &F::ReadReal>;
        case TFloatType::ftDouble: return &TBaseSerialiseur::SerialiserReal;
        // Here the item is the narrower side: a double carries 53 significant bits, and anything
        // finer in the Extended is rounded away. A type that needs full precision must get
        // SerialiserExtended by attribute or registration.
        case TFloatType::ftExtended: return &Elargi<Extended, double, &F::WriteReal, &F::ReadReal>;
        default: return nullptr;
        }
    case TTypeKind::tkString: return &TBaseSerialiseur::SerialiserShortString;
    case TTypeKind::tkUString: return &TBaseSerialiseur::SerialiserString;
    default: return nullptr;
    }
}

void InitialiserUniteBaseSerializer()
{
    using R = TInfosGlobalesSerialiseurs;
    // Gives uint32_t the LongWord pair, where the choice by kind would use the signed LongInt one.
    R::Enregistrer(TypeInfo<uint32_t>(), &TBaseSerialiseur::SerialiserCardinal);
    // Keeps date-times on the formatter's own DateTime pair instead of passing them as plain
    // reals.
    R::Enregistrer(TypeInfo<TDateTime>(), &TBaseSerialiseur::SerialiserTDateTime);
    R::Enregistrer(TypeInfo<bool>(), &TBaseSerialiseur::SerialiserBool);
    R::Enregistrer(TypeInfo<int32_t>(), &TBaseSerialiseur::SerialiserInteger);
    R::Enregistrer(TypeInfo<double>(), &TBaseSerialiseur::SerialiserReal);
    // Moves uint16_t as a Word, while an unregistered type with the otUWord ordinal goes out as a
    // LongInt. Dropping this line would therefore change the formatter calls made for existing
    // uint16_t values.
    R::Enregistrer(TypeInfo<uint16_t>(), &TBaseSerialiseur::SerialiserWord);
    R::Enregistrer(TypeInfo<char16_t>(), &TBaseSerialiseur::SerialiserChar);
    // A QChar holds exactly one UTF-16 unit, which is why the char16_t routine can serve it as
    // well.
    R::Enregistrer(TypeInfo<QChar>(), &TBaseSerialiseur::SerialiserChar);
    R::Enregistrer(TypeInfo<QString>(), &TBaseSerialiseur::SerialiserString);
}

void FinaliserUniteBaseSerializer()
{
    TInfosGlobalesSerialiseurs::Vider();
}

} // namespace orv
