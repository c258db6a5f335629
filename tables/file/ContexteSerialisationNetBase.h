#pragma once
// The serialisation context of a database: the base itself ("NetBase"), its in-memory base
// ("BaseXi"), and its data items by name, which serialisers of references to data items
// (modification commands, verification reports) resolve through it.

#include "serialisation/ContexteSerialisation.h"

namespace orv {

class TNetBase;

class TContexteSerialisationNetBase : public TContexteSerialisation
{
    ORV_CLASSE(TContexteSerialisationNetBase, TContexteSerialisation)
public:
    explicit TContexteSerialisationNetBase(TNetBase* ABase);

    // The base's data item of that name first; otherwise the objects stored (a name never
    // stored raises EListError).
    TObject* GetObjetNomme(const QString& ANomDonnee) override;

    TNetBase* GetBase() const { return FBase; }

private:
    TNetBase* FBase;
};

} // namespace orv
