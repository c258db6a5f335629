#pragma once
// A group of objects referring to each other's interfaces by GUID: each object holds its own
// link; the registry of the group lives as long as any of its links.

#include "foundation/I_LienInterfaces.h"
#include "foundation/ObjetInterfacable.h"

#include <unordered_map>

namespace orv {

class TLienInterfaces;

class TReferencementMutuelDInterfaces : public TObject
{
    ORV_CLASSE(TReferencementMutuelDInterfaces, TObject)
public:
    TReferencementMutuelDInterfaces() = default;
    TReferencementMutuelDInterfaces(const TReferencementMutuelDInterfaces&) = delete;
    TReferencementMutuelDInterfaces& operator=(const TReferencementMutuelDInterfaces&) = delete;

    // The link of AGuid, created (and recorded) when missing.
    Ref<ILienInterfaces> GetLienInterfaces(const TGUID& AGuid);
    // Records ALien (uncounted) under AGuid; nil forgets the GUID.
    void SetLienInterfaces(const TGUID& AGuid, ILienInterfaces* ALien);

private:
    friend class TLienInterfaces;
    // The link forgets itself; the last link frees the registry.
    void OublierLien(const TGUID& AGuid, ILienInterfaces* ALien);

    std::unordered_map<TGUID, ILienInterfaces*> FAssociations;
};

class TLienInterfaces : public TObjetInterfacable, public ILienInterfaces
{
    ORV_CLASSE(TLienInterfaces, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, ILienInterfaces)
public:
    // Records itself in ARegistre under AGuid. Freed on last release.
    TLienInterfaces(TReferencementMutuelDInterfaces* ARegistre, const TGUID& AGuid);
    ~TLienInterfaces() override;

    Ref<IInterface> GetInterface() override { return Ref<IInterface>(FInterface); }
    void SetInterface(IInterface* AInterface) override { FInterface = AInterface; }
    void GetInterfaceDe(const TGUID& AGuid, Ref<IInterface>& AInterface) override;
    void SetInterfaceDe(const TGUID& AGuid, IInterface* AInterface) override;

private:
    TReferencementMutuelDInterfaces* FRegistre;
    TGUID FGuid;
    IInterface* FInterface = nullptr; // not counted
};

} // namespace orv
