/*
 * Supplies the registry's rule for finding a type's text representation and the call that empties
 * it.
 */
#include "serialisation/BaseStringRepr.h"

namespace orv {

bool TStringReprDecl::FromStrinRepr(void*, const QString&) const
{
    return false;
}

TClassStringReprDecl TInfosGlobalesStringRepr::CalculerInfo(const TTypeInfo* AInfos, int32_t)
{
    // Checked first, since the attribute lookup below dereferences AInfos.
    if (AInfos == nullptr)
        return nullptr;
    const auto* attribut = AInfos->Attribut<DefaultStringRepr>();
    return attribut ? attribut->FStringRepr_ : nullptr;
}

void FinaliserUniteBaseStringRepr()
{
    TInfosGlobalesStringRepr::Vider();
}

} // namespace orv
