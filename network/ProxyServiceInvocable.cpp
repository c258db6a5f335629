#include "network/ProxyServiceInvocable.h"

namespace orv {

TProxyServiceInvocable::TProxyServiceInvocable(bool AAutoLiberation) : TObjetSerialisable(AAutoLiberation) {}

TProxyServiceInvocable::TProxyServiceInvocable(const TGUID& AGuidService, int32_t ATypesClient, bool AAsynchronePossible)
    : TObjetSerialisable(true), FGuidService(AGuidService), FTypesClient(ATypesClient),
      FAsynchronePossible(AAsynchronePossible)
{
}

void TProxyServiceInvocable::Invoquer(int32_t, IContexteSerialisation*, const TByteDynArray&, TByteDynArray&)
{
    throw EAbstractError();
}

bool TProxyServiceInvocable::SansParametreSortant()
{
    throw EAbstractError();
}

void TProxyServiceInvocable::TransfererChamps(TChampsPersistants& AChamps)
{
    TObjetSerialisable::TransfererChamps(AChamps);
    AChamps.Trace(QStringLiteral("Classe"), ClassName());
    AChamps.Champ(QStringLiteral("Service"), FGuidService);
    AChamps.Champ(QStringLiteral("AsynchronePossible"), FAsynchronePossible);
}

void TProxyServiceInvocable::SerialiserPourTrace(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    TChampsPersistants::Tracer(*this, AFormateur, AFormat);
}

TProxyServiceLocal::TProxyServiceLocal(const TGUID& AGuidService)
    : TProxyServiceInvocable(AGuidService, TypesClientLocal, false)
{
}

void TProxyServiceLocal::Invoquer(int32_t, IContexteSerialisation*, const TByteDynArray&, TByteDynArray&)
{
    throw Exception(ProxyServiceInvocable_RS_InvocationDistanteInterdite());
}

TServiceInvocable::TServiceInvocable(TListeProxiesServicesInvocables* AListeProxies)
    : TObjetInterfacable(true), FListeProxies(AListeProxies)
{
}

void TServiceInvocable::AfterConstruction()
{
    TObjetInterfacable::AfterConstruction();
    DeclarerProxies();
}

void TServiceInvocable::RecenserProxy(IProxyServiceInvocable* AProxy)
{
    AProxy->SetImplementation(AsIInterface());
    FListeProxies->AjouterProxy(AProxy);
}

TServiceGestionProxies::TServiceGestionProxies(TListeProxiesServicesInvocables* AListeProxies,
                                               TListeProxiesServicesInvocables* AListeNotifications)
    : TServiceInvocable(AListeProxies), FListeNotifications(AListeNotifications)
{
}

void TServiceGestionProxies::DeclarerProxies()
{
    // Until calls are forwarded by a generic proxy, the service answers local callers only;
    // the mask and the waiting are those its forwarding proxy will have.
    Ref<TProxyServiceLocal> proxy = CreerRef<TProxyServiceLocal>(IServiceGestionProxies::IID);
    RecenserProxy(proxy.get());
}

void TServiceGestionProxies::RecupererProxies(uint32_t ATypeDeClient, TypeTableauProxies& ATableauProxies,
                                              Ref<IGestionDonneesAnnexes>& AGestion, TypeTableauProxies& ATableauProxiesNotif)
{
    ATableauProxies = TypeTableauProxies();
    AGestion = nullptr;
    ATableauProxiesNotif = TypeTableauProxies();
    ATableauProxies = FListeProxies->TableauProxies(ATypeDeClient);
    AGestion = FListeProxies->GetGestionDonneesAnnexes();
    if (FListeNotifications)
        ATableauProxiesNotif = FListeNotifications->TableauProxies(ATypeDeClient);
}

TListeProxiesServicesApplicatifServeur::TListeProxiesServicesApplicatifServeur()
{
    // The service lives by the reference its proxy, registered in this list, holds on it.
    CreerRef<TServiceGestionProxies>(this, nullptr);
}

void InitialiserUniteProxyServiceInvocable()
{
    // Proxies travel by class name.
    for (TClass classe : {TProxyServiceInvocable::Classe(), TProxyServiceLocal::Classe()})
        TObjetSerialisable::GetMetaInfoClasse(classe);
}

} // namespace orv
