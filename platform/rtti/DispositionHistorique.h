#pragma once
// The memory layout that values have in the 32-bit programs of the product, computed from type
// information. Service descriptions carry these numbers (value sizes, record offsets, call
// frame offsets) and programs that exchange descriptions must compute them alike, whatever the
// layout of the values in this program's own memory; nothing here is taken from sizeof.
//
// The rule, in one place:
// - sizes: 1-, 2- and 4-byte ordinals by their width, Int64 8, Single 4, Double and the date
//   types 8, Extended 10, Comp and Currency 8; strings, interfaces, objects, class references,
//   dynamic arrays, pointers and routines 4 (one 32-bit address); method pointers 8 (code and
//   object); variants 16; a set the bytes from (min div 8) to (max div 8) of its bit image;
//   a static array its element count times its element size; a record its fields laid out as
//   below;
// - alignment (natural alignment on 32 bits): a value of 1, 2, 4 or 8 bytes is aligned on its
//   size, Extended on 8, variants on 8, addresses and method pointers on 4, a set of another
//   size on 1, a static array as its element, a record as its most aligned field (1 when it
//   has none);
// - a record places each field, in declaration order, at the next offset that is a multiple of
//   the field's alignment; its size is the end of its last field rounded up to a multiple of
//   its own alignment.

#include "platform/rtl/ResourceString.h"
#include "platform/rtti/TypeInfo.h"

#include <cstdint>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(DispositionHistorique_RS_TypeSansDisposition_S,
                   u"Le type %1 n'a pas de disposition en mémoire connue")

// Bytes of a value of the type; raises an Exception for a type without a known layout.
int32_t TailleHistorique(const TTypeInfo* AType);
int32_t AlignementHistorique(const TTypeInfo* AType);
// Bytes of a set whose elements run from AMin to AMax: (AMax - 8 * (AMin div 8)) div 8 + 1.
int32_t TailleEnsembleHistorique(int64_t AMin, int64_t AMax);

// The size of a record and the offset of each of its fields, in the order of AType->Champs.
struct TDispositionEnregistrement
{
    int32_t TailleTotale = 0;
    std::vector<int32_t> Offsets;
};
TDispositionEnregistrement DispositionEnregistrement(const TTypeInfo* AType);

} // namespace orv
