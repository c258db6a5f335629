#pragma once
// A one-in, one-out echo service for the benchmarks only: what a service call costs beyond the
// service's own work, which here is nothing. Header only, for the programs that link the network.

#include "network/ProxyServiceInvocable.h"
#include "platform/rtti/InterfaceInvocable.h"
#include "serialisation/SerialisationAuto.h"

namespace orv {

#define ORV_METHODES_IServiceEchoBanc(METHODE) METHODE(ccStdCall, QString, Echo, (const, QString, ATexte))
struct IServiceEchoBanc : IInterface
{
    ORV_INTERFACE_INVOCABLE(IServiceEchoBanc, IInterface, "{7A3E5C1B-9D2F-4E60-8B71-C4D5E6F70819}")
};

inline Ref<IInfoServiceInvocable> DescriptionServiceEchoBanc()
{
    return Ref<IInfoServiceInvocable>(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceEchoBanc>>()));
}

class TServiceEchoBanc : public TServiceInvocable, public IServiceEchoBanc
{
    ORV_CLASSE(TServiceEchoBanc, TServiceInvocable)
    ORV_INTERFACES(TServiceInvocable, IServiceEchoBanc)
public:
    using TServiceInvocable::TServiceInvocable;
    QString Echo(const QString& ATexte) override { return ATexte; }

protected:
    void DeclarerProxies() override
    {
        RecenserProxy(
            CreerRef<TProxyGeneriqueServiceInvocable>(DescriptionServiceEchoBanc().get(), TypesClientTous, false)
                .get());
    }
};

} // namespace orv
