#pragma once
// How a data server tells the controller that it has unloaded its schedule base: the record
// of its connection (the call's context's) goes back to no base.
//
// Request: header only.

#include "network/OrdreReseau.h"

namespace orv {

class TCommandeSignalerDechargementBase : public TCommandeReseau
{
    ORV_CLASSE(TCommandeSignalerDechargementBase, TCommandeReseau)
public:
    using TCommandeReseau::TCommandeReseau;

    void Traiter(Ref<IResultat>& AReponse) override;
};

void InitialiserUniteCommandeSignalerDechargementBase();

} // namespace orv
