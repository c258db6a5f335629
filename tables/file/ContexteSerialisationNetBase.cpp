/*
 * Resolves the names met while serialising against one database, whose data items hide stored
 * objects of the same name.
 */
#include "tables/file/ContexteSerialisationNetBase.h"

#include "tables/file/NetBase.h"
#include "tables/file/NetDonnee.h"

namespace orv {

// A nil base is accepted: both names are then set to nil and lookups skip the data items.
TContexteSerialisationNetBase::TContexteSerialisationNetBase(TNetBase* ABase) : FBase(ABase)
{
    SetObjetNomme(QStringLiteral("NetBase"), ABase);
    SetObjetNomme(QStringLiteral("BaseXi"), ABase ? ABase->GetBaseXi() : nullptr);
}

TObject* TContexteSerialisationNetBase::GetObjetNomme(const QString& ANomDonnee)
{
    if (FBase)
        if (TCustomNetDonnee* donnee = FBase->GetNetDonneeParNom(ANomDonnee))
            return donnee;
    return TContexteSerialisation::GetObjetNomme(ANomDonnee);
}

} // namespace orv
