/*
 * Handles the unload report as a load report of no base: SignalerChargementBase receives the
 * GBD_Nul kind and an empty string.
 */
#include "userbase/CommandeSignalerDechargementBase.h"

#include "userbase/CommandeModificationChargementBase.h"

namespace orv {

void TCommandeSignalerDechargementBase::Traiter(Ref<IResultat>& AReponse)
{
    SignalerChargementBase(ClassName(), TypeGenreBaseDemandee::GBD_Nul, QString(), AReponse);
}

void InitialiserUniteCommandeSignalerDechargementBase()
{
    TObjetSerialisable::GetMetaInfoClasse(TCommandeSignalerDechargementBase::Classe());
}

} // namespace orv
