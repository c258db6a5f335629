#pragma once
// The published-base service: tells a network program the network identifier of the user base
// this controller publishes, so that it can address the base's services. It is served from the
// controller's applicative list, not from the base's own.

#include "network/ProxyServiceInvocable.h"
#include "platform/rtl/ResourceString.h"
#include "platform/rtti/InterfaceInvocable.h"
#include "userbase/I_GestionNetBaseUtilisateurs.h"

#include <functional>

namespace orv {

ORV_RESOURCESTRING(ServiceBasePubliee_RS_BasePublieeIntrouvable, u"Base publiée introuvable")

class TNetBase;

// clang-format off
#define ORV_METHODES_IServiceBasePubliee(METHODE) \
    METHODE(ccStdCall, TGUID, IdentifiantReseauBasePubliee)
// clang-format on
struct IServiceBasePubliee : IInvokable
{
    ORV_INTERFACE_INVOCABLE(IServiceBasePubliee, IInvokable, "{988F0D37-21DE-4D17-BADE-3E2A30EE991B}")
};

class TServiceBasePubliee : public TServiceInvocable, public IServiceBasePubliee
{
    ORV_CLASSE(TServiceBasePubliee, TServiceInvocable)
    ORV_INTERFACES(TServiceInvocable, IServiceBasePubliee)
public:
    using TServiceInvocable::TServiceInvocable;

    TGUID IdentifiantReseauBasePubliee() override = 0;

protected:
    void DeclarerProxies() override;
};

// Over the user base the manager runs. The source answers the manager's database of the user
// base, nil while none is loaded.
class TServiceBasePublieeBaseUtilisateurs : public TServiceBasePubliee
{
    ORV_CLASSE(TServiceBasePublieeBaseUtilisateurs, TServiceBasePubliee)
public:
    using TSourceBase = std::function<TNetBase*()>;

    TServiceBasePublieeBaseUtilisateurs(TListeProxiesServicesInvocables* AListeProxies, TSourceBase ASourceBase);
    // The manager's database at each call: a replaced file's base publishes a new list.
    TServiceBasePublieeBaseUtilisateurs(TListeProxiesServicesInvocables* AListeProxies,
                                        IGestionNetBaseUtilisateurs* AGestion);

    // The identifier of the proxy list the base publishes its services in; "Base publiée
    // introuvable" while there is no base or it publishes no list.
    TGUID IdentifiantReseauBasePubliee() override;

private:
    TSourceBase FSourceBase;
    Ref<IGestionNetBaseUtilisateurs> FGestion;
};

void InitialiserUniteServiceBasePubliee();
void FinaliserUniteServiceBasePubliee();

} // namespace orv
