/*
 * Keeps proxies in a vector, in the order they were added, with an index from service GUID to
 * position; adding, removing and emptying must change both together. A call comes in through
 * InvoquerViaProxy, which finds the proxy, checks the annex data and runs the proxy's method under
 * the transaction of the annex-data manager. ObjetDuService instead hands out something to call
 * directly.
 */
#include "tables/file/ListeProxiesServicesInvocables.h"

#include "foundation/KXFactoryGUID.h"
#include "platform/text/Format.h"
#include "tables/file/GestionDonneesAnnexesBaseXi.h"

#include <cstring>

namespace orv {

TListeProxiesServicesInvocables::TListeProxiesServicesInvocables()
    : TListeProxiesServicesInvocables(TKXFactoryGUID::CreateTGUID())
{}

TListeProxiesServicesInvocables::TListeProxiesServicesInvocables(const TGUID& AIdentifiantReseau)
    : FIdentifiantReseau(AIdentifiantReseau)
{}

TListeProxiesServicesInvocables::~TListeProxiesServicesInvocables()
{
    Vider();
}

bool TListeProxiesServicesInvocables::ProxyRecense(const TGUID& AGuidService) const
{
    return FIndex.contains(AGuidService);
}

void TListeProxiesServicesInvocables::GetProxy(const TGUID& AGuidService, Ref<IProxyServiceInvocable>& AProxy) const
{
    auto trouve = FIndex.find(AGuidService);
    // An unknown service raises here; ProxyRecense is the way to ask without an exception.
    if (trouve == FIndex.end())
        throw Exception(Format(ListeProxiesServicesInvocables_RS_ServiceNonRecense_S(), {GUIDToString(AGuidService)}));
    AProxy = FProxies[trouve->second].second;
}

void TListeProxiesServicesInvocables::SetProxy(const TGUID& AGuidService, IProxyServiceInvocable* AProxy)
{
    auto trouve = FIndex.find(AGuidService);
    if (AProxy != nullptr) {
        // A service already listed keeps its position, so neither the index nor the order changes.
        if (trouve != FIndex.end())
            FProxies[trouve->second].second = Ref<IProxyServiceInvocable>(AProxy);
        else {
            // The size is read before the append, so it is the position the new entry will take:
            // with 2 entries present, the index gets 2.
            FIndex.emplace(AGuidService, FProxies.size());
            FProxies.emplace_back(AGuidService, Ref<IProxyServiceInvocable>(AProxy));
        }
        return;
    }
    if (trouve == FIndex.end())
        return;
    // Copied out because erasing the index entry invalidates the iterator.
    const size_t position = trouve->second;
    FIndex.erase(trouve);
    // The proxy is released last: its release may run code that looks at the list.
    Ref<IProxyServiceInvocable> retire = std::move(FProxies[position].second);
    FProxies.erase(FProxies.begin() + std::ptrdiff_t(position));
    // Entries after the gap moved down by one. Removing position 1 of four leaves three, and the
    // loop gives the former 2 and 3 the positions 1 and 2.
    for (size_t i = position; i < FProxies.size(); ++i)
        FIndex[FProxies[i].first] = i;
}

void TListeProxiesServicesInvocables::AjouterProxy(IProxyServiceInvocable* AProxy)
{
    // Ignored here, whereas a null given to SetProxy removes the service.
    if (AProxy == nullptr)
        return;
    TGUID guid;
    AProxy->GetGuidService(guid);
    SetProxy(guid, AProxy);
}

void TListeProxiesServicesInvocables::Vider()
{
    // Released after the list is empty, for the same reason as in SetProxy.
    std::vector<std::pair<TGUID, Ref<IProxyServiceInvocable>>> anciens = std::move(FProxies);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly to agree with the
    // index.
    FProxies.clear();
    FIndex.clear();
}

TypeTableauProxies TListeProxiesServicesInvocables::TableauProxies(uint32_t ATypeDeClient) const
{
    TypeTableauProxies tableau;
    tableau.reserve(FProxies.size());
    // One shared bit is enough: for client type 4, a proxy with mask 6 is kept and one with mask 3
    // is left out. A mask of 0 matches no client.
    for (const auto& [guid, proxy] : FProxies)
        if ((uint32_t(proxy->GetTypesClient()) & ATypeDeClient) != 0)
            tableau.push_back(proxy);
    return tableau;
}

void TListeProxiesServicesInvocables::InvoquerViaProxy(const TGUID& AGuidService, int32_t AIndiceMethode,
                                                       IContexteSerialisation* AContexte,
                                                       const TByteDynArray& AParametres,
                                                       const TByteDynArray& ADonneesAnnexes,
                                                       TByteDynArray& AResultat) const
{
    // This reference keeps the proxy alive through the call, even if the call removes it from the
    // list.
    Ref<IProxyServiceInvocable> proxy;
    GetProxy(AGuidService, proxy);
    // The manager checks the annex data itself; a list without one must not let a call asked
    // under another form run as a real one.
    const int32_t longueur = ADonneesAnnexes.Length();
    // The length is tested first, which keeps the comparison within both buffers; empty annex data
    // skips the comparison.
    if (!LongueurDonneesAnnexesAdmise(longueur) ||
        (longueur != 0 && std::memcmp(ADonneesAnnexes.data(), DonneesAnnexesSimulation, size_t(longueur)) != 0))
        throw Exception(GestionDonneesAnnexesBaseXi_RS_DonneesAnnexesInconnues());
    // The catch stands outside ExecuterSousTransaction, so the exception passes through it before
    // becoming an answer. Other exceptions go on to the caller.
    try {
        const auto appeler = [&] { proxy->Invoquer(AIndiceMethode, AContexte, AParametres, AResultat); };
        // One captured reference: the function object holds it without a heap block of its own.
        ExecuterSousTransaction(FGestionDonneesAnnexes.get(), TOpenArray<uint8_t>(ADonneesAnnexes),
                                [&appeler] { appeler(); });
    } catch (const EAppelEchoueAvecReponse& e) {
        // The transaction is cancelled; the failure itself travels in the answer.
        AResultat = e.Reponse();
    }
}

bool TListeProxiesServicesInvocables::LongueurDonneesAnnexesAdmise(int32_t ALongueur)
{
    // Either nothing or the exact length of the simulation text, as sizeof also counts its
    // terminating zero: a text of 3 characters has size 4 and admits 3.
    return ALongueur == 0 || ALongueur == int32_t(sizeof(DonneesAnnexesSimulation)) - 1;
}

Ref<IInterface> TListeProxiesServicesInvocables::ObjetDuService(const TGUID& AGuidService) const
{
    Ref<IProxyServiceInvocable> proxy;
    GetProxy(AGuidService, proxy);
    Ref<IInterface> implementation;
    proxy->GetImplementation(implementation);
    // The local object is preferred, which avoids serialising the call; otherwise the caller
    // receives the proxy itself. An unlisted service has already raised in GetProxy, so the result
    // is not null for a listed one.
    if (implementation)
        return implementation;
    return Ref<IInterface>(proxy);
}

} // namespace orv
