#pragma once
// The guard that keeps the desktop program from putting the TCP server in service while the
// controller's service is installed: the service is the one that serves.

#include "endpoint/EvenementsClientServeur.h"
#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"

namespace orv {

class TGestionnaireInvocateursMultiples;

ORV_RESOURCESTRING(ControleurServiceNTServeurTCP_RS_ServiceNTPresent,
                   u"Un service NT est déclaré pour ce Serveur. Démarrer le Service NT !")

struct IControleurServiceNT : IInterface
{
    static constexpr TGUID IID = "{DE1D08A8-5D11-4FBB-9DC2-C4298C8579B3}"_guid;

protected:
    ~IControleurServiceNT() = default;
};

class TControleurServiceNT : public TObjetInterfacable, public IControleurServiceNT
{
    ORV_CLASSE(TControleurServiceNT, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IControleurServiceNT)
public:
    TControleurServiceNT() : TObjetInterfacable(true) {}
};

class TControleurServiceNTServeurTCP : public TControleurServiceNT
{
    ORV_CLASSE(TControleurServiceNTServeurTCP, TControleurServiceNT)
public:
    // AInvocateurs is the server's manager, not owned: the guard must go before the server.
    explicit TControleurServiceNTServeurTCP(TGestionnaireInvocateursMultiples* AInvocateurs);
    ~TControleurServiceNTServeurTCP() override;

    // Raises EErreurMiseEnServiceServiceNTPresent when the controller's service is installed
    // and this program is not it.
    void VerifierActivation(TContexteActivation* AContexte);

private:
    void Abonner(bool AAbonner);

    TGestionnaireInvocateursMultiples* FInvocateurs;
};

} // namespace orv
