/*
 * Holds the parts of the type descriptors that need no template: name lookups, the ordinal test
 * and the two fillers that the templated descriptions call.
 */
#include "platform/rtti/TypeInfo.h"

#include <boost/describe/enum_to_string.hpp>

namespace orv {

QString NomTypeKind(TTypeKind AKind)
{
    return QString::fromLatin1(boost::describe::enum_to_string(AKind, "tkUnknown"));
}

bool TTypeInfo::EstOrdinal() const
{
    switch (Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkInt64: return true;
    default: return false;
    }
}

QString TTypeInfo::NomValeur(int64_t AOrdinal) const
{
    // The bounds are tested first so that the subtraction cannot go negative; the size test covers
    // types with bounds but no names, such as integers.
    if (AOrdinal < MinValue || AOrdinal > MaxValue || size_t(AOrdinal - MinValue) >= NomsEnum.size())
        return {};
    return NomsEnum[size_t(AOrdinal - MinValue)];
}

namespace orv_detail {

void DecrireOrdinal(TTypeInfo& AInfo, TTypeKind AKind, const char* ANom, TOrdType AOrdType, int64_t AMin, int64_t AMax)
{
    AInfo.Kind = AKind;
    // A null name leaves Nom untouched; enumerations and subranges set theirs after this call.
    if (ANom)
        AInfo.Nom = QString::fromLatin1(ANom);
    AInfo.OrdType = AOrdType;
    AInfo.MinValue = AMin;
    AInfo.MaxValue = AMax;
}

void DecrireFlottant(TTypeInfo& AInfo, const char* ANom, TFloatType AType)
{
    AInfo.Kind = TTypeKind::tkFloat;
    AInfo.Nom = QString::fromLatin1(ANom);
    AInfo.FloatType = AType;
}

} // namespace orv_detail

} // namespace orv
