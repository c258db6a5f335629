#pragma once
// How a type supplies its own routines: comparing two values (indexes and sorts of the object
// tables), moving one value through a formatter, and its text (dumps and displays). A type
// lists, among its attributes (AttributsType<T>), a DefaultComparer, DefaultSerializer or
// DefaultStringRepr naming a declaration class; the registries of BaseComparer,
// BaseSerializer and BaseStringRepr choose each type's routine from them.
//
// Declaration classes are used through their class reference only: the one shared instance
// that ClasseDecl<C>() answers, whose virtual operations are the class functions.

#include "platform/rtti/TypeInfo.h"

#include <boost/describe/enum.hpp>
#include <cstdint>

namespace orv {

struct IFormatterTypesSimples;

enum class TypeModeSerialisation : uint8_t { mSerialise, mDeserialise };
BOOST_DESCRIBE_ENUM(TypeModeSerialisation, mSerialise, mDeserialise)

// Compares the values at two addresses: negative when the first sorts before, 0 when equal,
// positive after.
using TComparateur_ = int (*)(const void* a, const void* b);
// Writes the value at AContenu to the formatter (mSerialise) or reads it into AContenu
// (mDeserialise); answers the formatter's result (bytes moved, or -1).
using TSerialiseur_ = int32_t (*)(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur);

class TComparerDecl;
class TSerializerDecl;
class TStringReprDecl;
using TClassComparerDecl = const TComparerDecl*;
using TClassSerializerDecl = const TSerializerDecl*;
using TClassStringReprDecl = const TStringReprDecl*;

// The class reference of a declaration class.
template <class C>
const C* ClasseDecl()
{
    static const C classe;
    return &classe;
}

class DefaultComparer : public TCustomAttribute
{
public:
    // The routine is fetched once, here.
    explicit DefaultComparer(TClassComparerDecl ADeclComparateur);
    TComparateur_ FComparateur_;
};

class DefaultSerializer : public TCustomAttribute
{
public:
    explicit DefaultSerializer(TClassSerializerDecl ADeclSerializer);
    TSerialiseur_ FSerialiseur_;
};

class DefaultStringRepr : public TCustomAttribute
{
public:
    explicit DefaultStringRepr(TClassStringReprDecl ADeclStringRepr) : FStringRepr_(ADeclStringRepr) {}
    TClassStringReprDecl FStringRepr_;
};

} // namespace orv
