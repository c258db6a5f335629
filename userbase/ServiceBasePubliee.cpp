/*
 * Gives a network caller the identifier of the proxy list in which the current user base publishes
 * its services. The abstract class registers the proxy that exposes the interface, and the derived
 * class looks the base up at each call, through a manager or a source function, so a service can
 * be built before any base is loaded. The unit's initialisation enters the interface type in the
 * invocable registry, and its finalisation takes the same type out.
 */
#include "userbase/ServiceBasePubliee.h"

#include "serialisation/SerialisationAuto.h"
#include "tables/file/NetBase.h"
#include "userbase/NetBaseUTI.h"

namespace orv {

void TServiceBasePubliee::DeclarerProxies()
{
    // Any kind of program may ask, and only by waiting for the answer; nothing in the call is
    // an article number.
    Ref<IInfoServiceInvocable> info(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceBasePubliee>>()));
    Ref<TProxyGeneriqueServiceInvocable> proxy = CreerRef<TProxyGeneriqueServiceInvocable>(info.get(), -1, false);
    RecenserProxy(proxy.get());
}

TServiceBasePublieeBaseUtilisateurs::TServiceBasePublieeBaseUtilisateurs(TListeProxiesServicesInvocables* AListeProxies,
                                                                         TSourceBase ASourceBase)
    : TServiceBasePubliee(AListeProxies), FSourceBase(std::move(ASourceBase))
{}

TServiceBasePublieeBaseUtilisateurs::TServiceBasePublieeBaseUtilisateurs(TListeProxiesServicesInvocables* AListeProxies,
                                                                         IGestionNetBaseUtilisateurs* AGestion)
    : TServiceBasePubliee(AListeProxies), FGestion(AGestion)
{}

TGUID TServiceBasePublieeBaseUtilisateurs::IdentifiantReseauBasePubliee()
{
    // A manager takes precedence: if its database is null, the source function is not tried
    // instead. The source is tested before the call because calling an empty std::function throws.
    TNetBase* base = FGestion ? static_cast<TNetBase*>(FGestion->GetNetBase()) : FSourceBase ? FSourceBase() : nullptr;
    TListeProxiesServicesInvocables* liste = base ? base->GetProxiesLocaux() : nullptr;
    // A missing base and a base without a list both arrive here as a null list, so one test covers
    // both.
    if (!liste)
        throw Exception(ServiceBasePubliee_RS_BasePublieeIntrouvable());
    return liste->GetIdentifiantReseau();
}

void InitialiserUniteServiceBasePubliee()
{
    TRegistreInterfacesInvocables::Recenser(TypeInfo<Ref<IServiceBasePubliee>>());
}

void FinaliserUniteServiceBasePubliee()
{
    TRegistreInterfacesInvocables::Retirer(TypeInfo<Ref<IServiceBasePubliee>>());
}

} // namespace orv
