#pragma once
// The text of any value known only by its address and its type information, as debug dumps
// show a field that its type gives no text representation of: numbers in decimal,
// enumerations by value name, sets as "[a,b]", strings and characters as they are, dates with
// the fixed French settings, and a short marker for values that have no simple text
// ("(record)", "(array)", an object as its class name and address).

#include "platform/rtti/TypeInfo.h"

#include <QString>

namespace orv {

// AType nil (a value without type information) gives "(empty)", as does a nil object or
// interface reference.
QString TexteValeurTypee(const void* AValeur, const TTypeInfo* AType);

} // namespace orv
