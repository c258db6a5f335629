#pragma once
// The serialising routines of the common types and the registry that gives each type its
// serialiser: a registration made at start-up, else the type's DefaultSerializer attribute,
// else a routine chosen by the kind of the type, else none.

#include "serialisation/AttributsRTTI.h"
#include "serialisation/SingletonInfos.h"

namespace orv {

// The routines, of type TSerialiseur_: each calls the write operation of its formatter pair
// with mSerialise and the read operation with mDeserialise, answers its result, and 0 for any
// other mode. The aliases are paired crosswise (SerialiserInteger uses the LongInt pair,
// SerialiserLongInt the Integer pair, SerialiserCardinal the LongWord pair, SerialiserLongWord
// the Cardinal pair); every formatter writes the same for both members of a pair.
class TBaseSerialiseur
{
public:
    static int32_t SerialiserBool(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur);
    static int32_t SerialiserChar(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur);
    static int32_t SerialiserShortInt(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur);
    static int32_t SerialiserSmallInt(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur);
    static int32_t SerialiserLongInt(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur);
    static int32_t SerialiserInteger(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur);
    static int32_t SerialiserInt64(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur);
    static int32_t SerialiserByte(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur);
    static int32_t SerialiserWord(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur);
    static int32_t SerialiserLongWord(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur);
    static int32_t SerialiserCardinal(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur);
    static int32_t SerialiserSingle(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur);
    static int32_t SerialiserDouble(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur);
    static int32_t SerialiserExtended(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur);
    static int32_t SerialiserReal(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur);
    static int32_t SerialiserTDateTime(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur);
    static int32_t SerialiserString(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur);
    // Through a string: written as the short string's text, read back cut to 255 characters.
    static int32_t SerialiserShortString(TypeModeSerialisation AMode, void* AContenu,
                                         IFormatterTypesSimples* AFormateur);
    static int32_t SerialiserTClass(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur);
    static int32_t SerialiserGUID(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur);
};

// A declaration class that supplies a type's serialiser.
class TSerializerDecl : public TBaseSerialiseur
{
public:
    virtual ~TSerializerDecl() = default;
    virtual TSerialiseur_ GetSerialiseur() const = 0;
};

class TInfosGlobalesSerialiseurs : public TSingletonInfosGlobales<TSerialiseur_, TInfosGlobalesSerialiseurs>
{
public:
    // The kind rule names the 4-byte integer, the Char and the 8-byte real routines; a narrower
    // or wider value of those kinds is widened to that item on writing and narrowed back on
    // reading, so that the item format stays the same and no value is read or written past
    // its bytes.
    static TSerialiseur_ CalculerInfo(const TTypeInfo* AInfos, int32_t ASize);
};

void InitialiserUniteBaseSerializer();
void FinaliserUniteBaseSerializer();

} // namespace orv
