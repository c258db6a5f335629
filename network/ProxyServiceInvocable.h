#pragma once
// Proxies of invokable services and the services themselves. A service registers, right after
// its construction, one proxy per interface it implements in its list (RecenserProxy), which
// points the proxy at it: local callers then reach the service directly through the list. A
// proxy travels as its service GUID and whether the service may be called without waiting.
//
// Client-type masks: -1 every kind of client, 16 the user-base services, 0x80000000 services
// reserved to this program (local proxies and the proxy-management service).

#include "platform/rtl/ResourceString.h"
#include "platform/rtti/InterfaceInvocable.h"
#include "serialisation/ChampsPersistants.h"
#include "serialisation/ConcentrateurDInterface.h"
#include "serialisation/I_InfoServiceInvocable.h"
#include "serialisation/InvocateurMultiple.h"
#include "serialisation/Serialisation.h"
#include "tables/file/ListeProxiesServicesInvocables.h"

namespace orv {

ORV_RESOURCESTRING(ProxyServiceInvocable_RS_InvocationDistanteInterdite,
                   u"L'invocation à distance n'est pas autorisée pour ce type de service")

inline constexpr int32_t TypesClientTous = -1;
inline constexpr int32_t TypesClientBaseUtilisateurs = 16;
inline constexpr int32_t TypesClientLocal = int32_t(0x80000000u);

class TProxyServiceInvocable : public TObjetSerialisable, public IProxyServiceInvocable, public IFSPourTrace
{
    ORV_CLASSE(TProxyServiceInvocable, TObjetSerialisable)
    ORV_INTERFACES(TObjetSerialisable, IProxyServiceInvocable, IFSPourTrace)
public:
    // The virtual constructor: every kind of client.
    explicit TProxyServiceInvocable(bool AAutoLiberation = true);
    TProxyServiceInvocable(const TGUID& AGuidService, int32_t ATypesClient, bool AAsynchronePossible);

    void GetGuidService(TGUID& AGuid) override { AGuid = FGuidService; }
    void GetImplementation(Ref<IInterface>& AImplementation) override { AImplementation = FImplementation; }
    void SetImplementation(IInterface* AImplementation) override { FImplementation = Ref<IInterface>(AImplementation); }
    int32_t GetTypesClient() override { return FTypesClient; }
    bool GetAsynchronePossible() override { return FAsynchronePossible; }
    void GetInvocateur(Ref<IInvocateurService>& AInvocateur) override { AInvocateur = FInvocateur; }
    void SetInvocateur(IInvocateurService* AInvocateur) override { FInvocateur = Ref<IInvocateurService>(AInvocateur); }
    // Abstract here (EAbstractError).
    void Invoquer(int32_t AIndiceMethode, IContexteSerialisation* AContexte, const TByteDynArray& AParametres,
                  TByteDynArray& AResultat) override;
    // Abstract here (EAbstractError).
    virtual bool SansParametreSortant();

    // Service (16 bytes) | AsynchronePossible (1 byte); the trace adds the class first.
    void TransfererChamps(TChampsPersistants& AChamps) override;
    void SerialiserPourTrace(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;

protected:
    TGUID FGuidService;
    Ref<IInterface> FImplementation;
    int32_t FTypesClient = TypesClientTous;
    bool FAsynchronePossible = false;
    Ref<IInvocateurService> FInvocateur;
};

// The proxy of a service that may only be called where it runs.
class TProxyServiceLocal : public TProxyServiceInvocable
{
    ORV_CLASSE(TProxyServiceLocal, TProxyServiceInvocable)
public:
    using TProxyServiceInvocable::TProxyServiceInvocable;
    explicit TProxyServiceLocal(const TGUID& AGuidService);

    bool SansParametreSortant() override { return false; }
    // Raises: a local service is never called from the network.
    void Invoquer(int32_t AIndiceMethode, IContexteSerialisation* AContexte, const TByteDynArray& AParametres,
                  TByteDynArray& AResultat) override;
};

// The proxy that serialises calls. On the calling side it implements the service's interface at
// run time: each call of a method becomes the method's in-values, in declaration order, handed
// to the proxy's invoker, and the answer's out-values (from the last parameter to the first, the
// result last) are put back into the call. On the serving side it rebuilds the values of a call
// received as bytes, calls the implementation and answers the out-values the same way.
//
// A description read from a stream never drives a call: it must match the interface of this
// program with the same GUID (listed among the invokable interfaces), whose own description is
// the one calls go through.

ORV_RESOURCESTRING(ProxyGeneriqueServiceInvocable_RS_SansInvocateur_S,
                   u"Le service %s n'a pas d'invocateur pour ses appels à distance")
ORV_RESOURCESTRING(ProxyGeneriqueServiceInvocable_RS_SansImplementation_S, u"Le service %s n'est pas implémenté ici")
ORV_RESOURCESTRING(ProxyGeneriqueServiceInvocable_RS_SansDescription, u"Le proxy n'a pas de description de service")

class TProxyGeneriqueServiceInvocable;

// The run-time implementation of the service's interface, aggregated in its proxy (its counts
// are the proxy's).
class TConcentrateurServiceInvocable : public TConcentrateurDInterface
{
    ORV_CLASSE(TConcentrateurServiceInvocable, TConcentrateurDInterface)
public:
    explicit TConcentrateurServiceInvocable(TProxyGeneriqueServiceInvocable* AProxy)
        : TConcentrateurDInterface(false), FProxy(AProxy)
    {}
    // IInterface's three methods as the base does; every other goes out through the proxy.
    void TraiterAppelIInterface(int32_t ANumeroMethode, TCadreAppel* AAppel) override;

private:
    TProxyGeneriqueServiceInvocable* FProxy;
};

class TProxyGeneriqueServiceInvocable : public TProxyServiceInvocable, public IAvecInfoServiceInvocable
{
    ORV_CLASSE(TProxyGeneriqueServiceInvocable, TProxyServiceInvocable)
    ORV_IINTERFACE(TProxyServiceInvocable)
public:
    // The virtual constructor (a proxy read from a stream).
    explicit TProxyGeneriqueServiceInvocable(bool AAutoLiberation = true);
    TProxyGeneriqueServiceInvocable(IInfoServiceInvocable* AInfoService, int32_t ATypesClient,
                                    bool AAsynchronePossible);
    ~TProxyGeneriqueServiceInvocable() override;

    // Keeps the description and prepares the interface; a description that does not match this
    // program's interface raises, the proxy keeping what it had.
    void SetInfoService(IInfoServiceInvocable* AInfoService);
    Ref<IInfoServiceInvocable> GetInfoService() override { return FInfoService; }

    // Own interfaces first, then the service's GUID answers the generated interface.
    bool ObtenirInterface(const TGUID& AIID, void*& AInterface) override;

    // No parameter of any method gives a value back.
    bool SansParametreSortant() override;
    // The serving side: method AIndiceMethode of the implementation, with the values of
    // AParametres. A method that is not one of the service's own, and parameters that are not
    // exactly those the method takes, are refused before the implementation is called. A
    // safecall method that answers a failure code raises EAppelEchoueAvecReponse with its answer.
    void Invoquer(int32_t AIndiceMethode, IContexteSerialisation* AContexte, const TByteDynArray& AParametres,
                  TByteDynArray& AResultat) override;

    // The calling side: the call of method ANumeroMethode caught in AAppel goes to the invoker.
    void AppelerADistance(int32_t ANumeroMethode, TCadreAppel& AAppel);

    // The proxy's fields, then the description.
    void TransfererChamps(TChampsPersistants& AChamps) override;

    // The description calls go through (Invoquer's); raises without one.
    IInfoServiceInvocable* DescriptionLocale() const;

private:

    Ref<IInfoServiceInvocable> FInfoService;
    // The description of this program's interface that calls go through: FInfoService itself
    // when it was built here.
    Ref<IInfoServiceInvocable> FInfoServiceLocale;
    TConcentrateurServiceInvocable* FConcentrateur = nullptr;
};

// The base of services: made with the list it registers its proxies in (not owned), it
// declares them right after its construction, and lives as long as a proxy refers to it.
class TServiceInvocable : public TObjetInterfacable
{
    ORV_CLASSE(TServiceInvocable, TObjetInterfacable)
public:
    explicit TServiceInvocable(TListeProxiesServicesInvocables* AListeProxies);

    void AfterConstruction() override;
    // Points AProxy at this service and adds it to the list; the proxy then holds the service.
    void RecenserProxy(IProxyServiceInvocable* AProxy);
    TListeProxiesServicesInvocables* ListeProxies() const { return FListeProxies; }

protected:
    // Creates the proxies of the interfaces the service implements, each registered with
    // RecenserProxy.
    virtual void DeclarerProxies() = 0;

    TListeProxiesServicesInvocables* FListeProxies;
};

// How a client learns which services and notification proxies it may use, and how to send
// annex data: the proxies of the list whose masks share a bit with its kind.
#define ORV_METHODES_IServiceGestionProxies(METHODE)                                                                   \
    METHODE(ccStdCall, void, RecupererProxies, (valeur, uint32_t, ATypeDeClient),                                      \
            (out, TypeTableauProxies, ATableauProxies), (out, Ref<IGestionDonneesAnnexes>, AGestion),                  \
            (out, TypeTableauProxies, ATableauProxiesNotif))
struct IServiceGestionProxies : IInterface
{
    ORV_INTERFACE_INVOCABLE(IServiceGestionProxies, IInterface, "{0EC02013-FAA4-4916-BCD2-556B43D6F34E}")
};

class TServiceGestionProxies : public TServiceInvocable, public IServiceGestionProxies
{
    ORV_CLASSE(TServiceGestionProxies, TServiceInvocable)
    ORV_INTERFACES(TServiceInvocable, IServiceGestionProxies)
public:
    // AListeNotifications: the proxy list of the multiple-invoker manager whose notification
    // proxies are handed out too; nil for none. Neither list is owned.
    TServiceGestionProxies(TListeProxiesServicesInvocables* AListeProxies,
                           TListeProxiesServicesInvocables* AListeNotifications);

    void RecupererProxies(uint32_t ATypeDeClient, TypeTableauProxies& ATableauProxies,
                          Ref<IGestionDonneesAnnexes>& AGestion, TypeTableauProxies& ATableauProxiesNotif) override;

protected:
    // Its generic proxy is handed to this program only, and waits for the answer.
    void DeclarerProxies() override;

private:
    TListeProxiesServicesInvocables* FListeNotifications;
};

// The list of the controller's applicative services, made with a fresh identity and holding
// the proxy-management service from the start.
class TListeProxiesServicesApplicatifServeur : public TListeProxiesServicesInvocables
{
    ORV_CLASSE(TListeProxiesServicesApplicatifServeur, TListeProxiesServicesInvocables)
public:
    TListeProxiesServicesApplicatifServeur();
};

// How a proxy is tied to the multicast invoker of its service.
enum class TypeAssocProxyInvocateurMultiple : uint8_t {
    apiProxyDelencheInvocateur, // a call on the proxy reaches every handler of the invoker
    apiInvocateurDelencheProxy  // every multicast call also goes through the proxy
};

ORV_RESOURCESTRING(ProxyServiceInvocable_RS_ProxySansDescription, u"Le proxy du service %s ne décrit pas son service")

// The multicast invokers of services with their proxies: a list of notification proxies of its
// own (with a fresh identity), each tied to the invoker of its service.
class TGestionnaireInvocateursMultiplesCS : public TGestionnaireInvocateursMultiples
{
    ORV_CLASSE(TGestionnaireInvocateursMultiplesCS, TGestionnaireInvocateursMultiples)
public:
    TGestionnaireInvocateursMultiplesCS();
    ~TGestionnaireInvocateursMultiplesCS() override;

    // Adds the proxy to the list, then ties it to its service's invoker. A proxy that does not
    // describe its service (IAvecInfoServiceInvocable) raises before anything changes.
    void AjouterProxy(IProxyServiceInvocable* AProxy, TypeAssocProxyInvocateurMultiple AAssoc);
    TypeTableauProxies TableauProxies(uint32_t ATypeDeClient) const
    {
        return FListeProxies->TableauProxies(ATypeDeClient);
    }
    void InvoquerViaProxy(const TGUID& AGuidService, int32_t AIndiceMethode, IContexteSerialisation* AContexte,
                          const TByteDynArray& AParametres, const TByteDynArray& ADonneesAnnexes,
                          TByteDynArray& AResultat) const
    {
        FListeProxies->InvoquerViaProxy(AGuidService, AIndiceMethode, AContexte, AParametres, ADonneesAnnexes,
                                        AResultat);
    }
    // Unties every proxy (a proxy with an implementation loses it, one without leaves its
    // invoker's handlers), then empties the list.
    void ViderListeProxies();
    TListeProxiesServicesInvocables* ListeProxies() const { return FListeProxies.get(); }

private:
    TObjetPossede<TListeProxiesServicesInvocables> FListeProxies;
};

void InitialiserUniteProxyServiceInvocable();
void FinaliserUniteProxyServiceInvocable();

} // namespace orv
