/*
 * A GUID-keyed map of links that own the registry jointly: a link enters itself in the map when
 * built and leaves it when destroyed, and the departure that empties the map frees the registry.
 * The registry must therefore be created on the heap and never used after its last link goes.
 */
#include "foundation/ReferencementMutuel.h"

namespace orv {

Ref<ILienInterfaces> TReferencementMutuelDInterfaces::GetLienInterfaces(const TGUID& AGuid)
{
    if (auto trouve = FAssociations.find(AGuid); trouve != FAssociations.end())
        return Ref<ILienInterfaces>(trouve->second);
    // The constructor records the new link itself; the map holds no count, so the link lives only
    // as long as its references.
    return Ref<ILienInterfaces>(CreerRef<TLienInterfaces>(this, AGuid));
}

void TReferencementMutuelDInterfaces::SetLienInterfaces(const TGUID& AGuid, ILienInterfaces* ALien)
{
    if (ALien)
        FAssociations[AGuid] = ALien;
    else
        FAssociations.erase(AGuid);
}

void TReferencementMutuelDInterfaces::OublierLien(const TGUID& AGuid, ILienInterfaces* ALien)
{
    auto trouve = FAssociations.find(AGuid);
    // A link replaced under its GUID must not erase its successor, hence the pointer test.
    if (trouve != FAssociations.end() && trouve->second == ALien)
        FAssociations.erase(trouve);
    if (FAssociations.empty())
        TObject::Free(this);
}

TLienInterfaces::TLienInterfaces(TReferencementMutuelDInterfaces* ARegistre, const TGUID& AGuid)
    : TObjetInterfacable(true), FRegistre(ARegistre), FGuid(AGuid)
{
    FRegistre->SetLienInterfaces(FGuid, this);
}

TLienInterfaces::~TLienInterfaces()
{
    FRegistre->OublierLien(FGuid, this);
}

void TLienInterfaces::GetInterfaceDe(const TGUID& AGuid, Ref<IInterface>& AInterface)
{
    AInterface = FRegistre->GetLienInterfaces(AGuid)->GetInterface();
}

void TLienInterfaces::SetInterfaceDe(const TGUID& AGuid, IInterface* AInterface)
{
    FRegistre->GetLienInterfaces(AGuid)->SetInterface(AInterface);
}

} // namespace orv
