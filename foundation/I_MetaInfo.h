#pragma once
// Meta-information: what the registry knows of a serialisable interface or class, found by
// GUID, name or class, and carrying extensions (chiefly the instantiator that re-creates an
// object of the type).

#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/Object.h"

namespace orv {

struct IMetaInfo : IInterfaceExtensible
{
    static constexpr TGUID IID = "{BD0B6898-ECD0-4D46-A6B3-E849B318AFCF}"_guid;
    virtual QString GetNom() = 0;

protected:
    ~IMetaInfo() = default;
};

// Shares its IMetaInfo with the implementation it extends.
struct IMetaInfoClasse : virtual IMetaInfo
{
    static constexpr TGUID IID = "{1032C9E9-1AF3-4EB9-BB34-476839E930CA}"_guid;
    virtual TClass GetClasse() = 0;
    // Nil above the root class.
    virtual Ref<IMetaInfoClasse> GetMetaInfoParent() = 0;

protected:
    ~IMetaInfoClasse() = default;
};

struct ICacheGuid : IInterface
{
    static constexpr TGUID IID = "{47298CCE-EEB3-4DE8-9E02-82E05759F2D2}"_guid;
    virtual TGUID GetGuid() = 0;
    virtual void SetGuid(const TGUID& AGuid) = 0;
    virtual bool GetGuidConnu() = 0;
    virtual void SetGuidConnu(bool AConnu) = 0;

protected:
    ~ICacheGuid() = default;
};

// Asked of every object a formatter writes.
struct IAvecMetaInfoClasse : IInterface
{
    static constexpr TGUID IID = "{754F21B9-99BF-4CA4-99E3-26A933E11CAA}"_guid;
    virtual void GetMetaInfoClasse(Ref<IMetaInfoClasse>& AMetaInfo) = 0;

protected:
    ~IAvecMetaInfoClasse() = default;
};

} // namespace orv
