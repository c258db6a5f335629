#pragma once
// The proxy that serialises calls. On the calling side it implements the service's interface at
// run time: each call of a method becomes the method's in-values, in declaration order, handed
// to the proxy's invoker, and the answer's out-values (from the last parameter to the first, the
// result last) are put back into the call. On the serving side it rebuilds the values of a call
// received as bytes, calls the implementation and answers the out-values the same way.
//
// A description read from a stream never drives a call: it must match the interface of this
// program with the same GUID (listed among the invokable interfaces), whose own description is
// the one calls go through.

#include "network/ProxyServiceInvocable.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/ConcentrateurDInterface.h"
#include "serialisation/I_InfoServiceInvocable.h"

namespace orv {

ORV_RESOURCESTRING(ProxyGeneriqueServiceInvocable_RS_SansInvocateur_S, u"Le service %s n'a pas d'invocateur pour ses appels à distance")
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
    {
    }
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
    TProxyGeneriqueServiceInvocable(IInfoServiceInvocable* AInfoService, int32_t ATypesClient, bool AAsynchronePossible);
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
    // exactly those the method takes, are refused before the implementation is called.
    void Invoquer(int32_t AIndiceMethode, IContexteSerialisation* AContexte, const TByteDynArray& AParametres,
                  TByteDynArray& AResultat) override;

    // The calling side: the call of method ANumeroMethode caught in AAppel goes to the invoker.
    void AppelerADistance(int32_t ANumeroMethode, TCadreAppel& AAppel);

    // The proxy's fields, then the description.
    void TransfererChamps(TChampsPersistants& AChamps) override;

private:
    IInfoServiceInvocable* DescriptionLocale() const;

    Ref<IInfoServiceInvocable> FInfoService;
    // The description of this program's interface that calls go through: FInfoService itself
    // when it was built here.
    Ref<IInfoServiceInvocable> FInfoServiceLocale;
    TConcentrateurServiceInvocable* FConcentrateur = nullptr;
};

void InitialiserUniteProxyGeneriqueServiceInvocable();

} // namespace orv
