#pragma once
// The context a formatter carries for the serialisers of a database: named objects (not
// owned) and named interfaces (counted). Names compare exactly.

#include "foundation/ObjetInterfacable.h"
#include "serialisation/I_ContexteSerialisation.h"

#include <QHash>

namespace orv {

class TContexteSerialisation : public TObjetInterfacable, public IContexteSerialisation
{
    ORV_CLASSE(TContexteSerialisation, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IContexteSerialisation)
public:
    TContexteSerialisation() : TObjetInterfacable(true) {}

    TObject* GetObjetNomme(const QString& ANom) override;
    void SetObjetNomme(const QString& ANom, TObject* AObjet) override;
    Ref<IInterface> GetInterfaceNommee(const QString& ANom) override;
    void SetInterfaceNommee(const QString& ANom, IInterface* AInterface) override;

private:
    QHash<QString, TObject*> FObjets;
    QHash<QString, Ref<IInterface>> FInterfaces;
};

} // namespace orv
