#pragma once
// A multicast invoker: any number of handlers of one handler type (a method type or an
// invokable interface type) behind a single handler of the same type whose call reaches them
// all, in registration order.

#include "platform/com/Interface.h"
#include "platform/rtti/TypeInfo.h"

namespace orv {

struct IInvocateurMultiple : IInterface
{
    static constexpr TGUID IID = "{ABE428BF-76AE-4B33-AC71-65C968C7CB96}"_guid;

    // The values are handlers of the invoker's type, given with their type information; another
    // type raises EInvalidCast.
    // Writes the multicast handler into AInvocation.
    virtual void GetInvocation(void* AInvocation, const TTypeInfo* AType) = 0;
    // A handler registered twice is called twice.
    virtual void Ajouter(const void* AAbonne, const TTypeInfo* AType) = 0;
    // Removes the first registered occurrence.
    virtual void Enlever(const void* AAbonne, const TTypeInfo* AType) = 0;
    // While deactivated (once more than reactivated), calls reach nobody.
    virtual void Desactiver() = 0;
    virtual void Reactiver() = 0;

    template <class T>
    T GetInvocation()
    {
        T invocation{};
        GetInvocation(&invocation, TypeInfo<T>());
        return invocation;
    }
    template <class T>
    void Ajouter(const T& AAbonne)
    {
        Ajouter(&AAbonne, TypeInfo<T>());
    }
    template <class T>
    void Enlever(const T& AAbonne)
    {
        Enlever(&AAbonne, TypeInfo<T>());
    }

protected:
    ~IInvocateurMultiple() = default;
};

} // namespace orv
