/*
 * Resolves object names during serialisation: the base's data items are searched first, then the
 * names registered by the constructor, so an item called "NetBase" would hide the base itself.
 */
#include "tables/ContexteSerialisationNetBase.h"

#include "tables/NetBase.h"
#include "tables/NetDonnee.h"

TContexteSerialisationNetBase::TContexteSerialisationNetBase(TNetBase* ABase) : FBase(ABase)
{
    SetObjetNomme(QStringLiteral("NetBase"), ABase);
    SetObjetNomme(QStringLiteral("BaseXi"), ABase ? ABase->GetBaseXi() : nullptr);
}

// Without a base, the lookup goes straight to the inherited one.
TObject* TContexteSerialisationNetBase::GetObjetNomme(const QString& ANomDonnee)
{
    if (FBase)
        if (TCustomNetDonnee* donnee = FBase->GetNetDonneeParNom(ANomDonnee))
            return donnee;
    return TContexteSerialisation::GetObjetNomme(ANomDonnee);
}
