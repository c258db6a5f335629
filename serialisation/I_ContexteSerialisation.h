#pragma once
// The serialisation context a formatter may carry for the serialisers it runs: named objects
// (not owned) and named interfaces (counted).

#include "platform/com/Interface.h"
#include "platform/rtl/Object.h"

#include <QString>

namespace orv {

struct IContexteSerialisation : IInterface
{
    static constexpr TGUID IID = "{665A926C-FCCC-4A68-93AB-744271BB08A1}"_guid;
    // A name never set raises EListError "Elément introuvable".
    virtual TObject* GetObjetNomme(const QString& ANom) = 0;
    // Nil removes the name.
    virtual void SetObjetNomme(const QString& ANom, TObject* AObjet) = 0;
    virtual Ref<IInterface> GetInterfaceNommee(const QString& ANom) = 0;
    virtual void SetInterfaceNommee(const QString& ANom, IInterface* AInterface) = 0;

protected:
    ~IContexteSerialisation() = default;
};

} // namespace orv
