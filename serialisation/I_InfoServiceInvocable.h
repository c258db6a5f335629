#pragma once
// The description of an invokable service interface: its GUID, its methods in method-table order
// and, per method, its parameters with their passing modes, frame places and serialisers.

#include "platform/com/Interface.h"
#include "platform/rtti/InterfaceInvocable.h"
#include "serialisation/I_Formatter.h"

#include <QString>
#include <cstdint>

namespace orv {

class TInfoMethodeServiceInvocable;

struct IInfoServiceInvocable : IInterface
{
    static constexpr TGUID IID = "{9CD0A60C-5742-45A3-9147-B151E1CAF5DB}"_guid;
    virtual TGUID GetGuidService() = 0;
    // No bounds check: callers pass indexes of the method table.
    virtual TInfoMethodeServiceInvocable* GetInfoMethodeDIndice(int32_t AIndice) = 0;
    // The first method of that name ignoring case; nil when none.
    virtual TInfoMethodeServiceInvocable* GetInfoMethodeDeNom(const QString& ANom) = 0;
    virtual int32_t GetNombreMethodes() = 0;
    virtual QString GetNomService() = 0;
    // True when no parameter gives a value back; without AStrict, in-out parameters are
    // tolerated.
    virtual bool AucunRetour(bool AStrict) = 0;
    virtual void Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) = 0;
    virtual void Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) = 0;
    virtual void SerialiserPourTrace(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) = 0;
    // The interface this description was built from in this program, through which calls are
    // made; nil for a description read from a stream, which never drives a call.
    virtual const TInfoInterfaceInvocable* GetInterfaceNative() = 0;

protected:
    ~IInfoServiceInvocable() = default;
};

struct IAvecInfoServiceInvocable : IInterface
{
    static constexpr TGUID IID = "{AFF270EC-4244-46DB-965F-6E11AC8CDDD3}"_guid;
    virtual Ref<IInfoServiceInvocable> GetInfoService() = 0;

protected:
    ~IAvecInfoServiceInvocable() = default;
};

} // namespace orv
