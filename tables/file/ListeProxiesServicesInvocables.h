#pragma once
// A list of invocable-service proxies, keyed by service GUID, under one network identity (a
// GUID): a database publishes its services in one, the controller its applicative services in
// another, and interlocutors keep the lists that remote orders may reach by that identity.
// Callers never hold a service: they ask the list for it (GetService), and get its
// implementation when it runs here, or the proxy that forwards the call.
//
// The list keeps its proxies in the order they were first registered, so that the arrays it
// hands out (TableauProxies) are the same from one run to the next.

#include "platform/rtl/Object.h"
#include "platform/rtl/ResourceString.h"
#include "tables/file/I_ProxyServiceInvocable.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(ListeProxiesServicesInvocables_RS_ServiceNonRecense_S, u"Service non recensé %s")

class TListeProxiesServicesInvocables : public TObject
{
    ORV_CLASSE(TListeProxiesServicesInvocables, TObject)
public:
    // A new identity.
    TListeProxiesServicesInvocables();
    explicit TListeProxiesServicesInvocables(const TGUID& AIdentifiantReseau);
    ~TListeProxiesServicesInvocables() override;

    bool ProxyRecense(const TGUID& AGuidService) const;
    // Raises "Service non recensé {GUID}" when none is registered under the GUID.
    void GetProxy(const TGUID& AGuidService, Ref<IProxyServiceInvocable>& AProxy) const;
    // Registers or replaces (in its place) the proxy of the GUID; nil removes the GUID.
    void SetProxy(const TGUID& AGuidService, IProxyServiceInvocable* AProxy);
    // Under the proxy's own service GUID.
    void AjouterProxy(IProxyServiceInvocable* AProxy);
    void Vider();
    int Count() const { return int(FProxies.size()); }

    // The proxies whose client-type mask shares a bit with ATypeDeClient, in list order.
    TypeTableauProxies TableauProxies(uint32_t ATypeDeClient) const;

    // The service of interface I: the implementation of its proxy when it has one, else the
    // proxy itself; nil when that object lacks I. An unregistered service raises as GetProxy.
    template <class I>
    Ref<I> GetService() const
    {
        return Supports<I>(ObjetDuService(I::IID));
    }

    // Runs method AIndiceMethode of the service's proxy from its serialised parameters, inside a
    // transaction that the annex-data manager opens from ADonneesAnnexes (none without a
    // manager), validated only when the call returned normally. Annex data other than nothing
    // or "SIMULATION" is refused before anything runs, with or without a manager.
    void InvoquerViaProxy(const TGUID& AGuidService, int32_t AIndiceMethode, IContexteSerialisation* AContexte,
                          const TByteDynArray& AParametres, const TByteDynArray& ADonneesAnnexes,
                          TByteDynArray& AResultat) const;
    // Whether InvoquerViaProxy may let annex data of ALongueur bytes through: none, or as many as
    // "SIMULATION", whose bytes then decide. Any other length is refused by itself, before any of
    // its bytes, the call's rights or its values are read.
    static bool LongueurDonneesAnnexesAdmise(int32_t ALongueur);

    Ref<IGestionDonneesAnnexes> GetGestionDonneesAnnexes() const { return FGestionDonneesAnnexes; }
    void SetGestionDonneesAnnexes(IGestionDonneesAnnexes* AGestion)
    {
        FGestionDonneesAnnexes = Ref<IGestionDonneesAnnexes>(AGestion);
    }
    const TGUID& GetIdentifiantReseau() const { return FIdentifiantReseau; }

private:
    Ref<IInterface> ObjetDuService(const TGUID& AGuidService) const;

    std::vector<std::pair<TGUID, Ref<IProxyServiceInvocable>>> FProxies;
    // GUID -> position in FProxies.
    std::unordered_map<TGUID, size_t> FIndex;
    Ref<IGestionDonneesAnnexes> FGestionDonneesAnnexes;
    TGUID FIdentifiantReseau;
};

} // namespace orv
