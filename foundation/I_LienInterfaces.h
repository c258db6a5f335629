#pragma once
// A link of a group of objects that reach each other's interfaces by GUID without counting each
// other.

#include "platform/com/Interface.h"

namespace orv {

struct ILienInterfaces : IInterface
{
    static constexpr TGUID IID = "{AD4279C9-5EB6-4632-A027-22506A81D04F}"_guid;
    // A counted copy of the interface kept (uncounted) by the link.
    virtual Ref<IInterface> GetInterface() = 0;
    virtual void SetInterface(IInterface* AInterface) = 0;
    // The same on the link of another GUID of the group (created when missing).
    virtual void GetInterfaceDe(const TGUID& AGuid, Ref<IInterface>& AInterface) = 0;
    virtual void SetInterfaceDe(const TGUID& AGuid, IInterface* AInterface) = 0;

protected:
    ~ILienInterfaces() = default;
};

} // namespace orv
