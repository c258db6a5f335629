#pragma once
// Multicast invokers of method types and of invokable interface types, created from type
// information and cached per type by TGestionnaireInvocateursMultiples.

#include "platform/rtl/ResourceString.h"
#include "platform/rtti/Methode.h"
#include "serialisation/ConcentrateurDInterface.h"
#include "serialisation/I_InvocateurMultiple.h"

#include <unordered_map>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(InvocateurMultiple_RS_TypeAbonneInattendu_SS, u"L'invocateur de %1 ne prend pas d'abonné de type %2")

// The handlers of a method type.
class TObjInvocateurMultiplePtrMethode : public TObjetInterfacable, public IInvocateurMultiple, private IRecepteurAppels
{
    ORV_CLASSE(TObjInvocateurMultiplePtrMethode, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IInvocateurMultiple)
public:
    // ATypeInfo: a method type. Freed on last release.
    explicit TObjInvocateurMultiplePtrMethode(const TTypeInfo* ATypeInfo);

    using IInvocateurMultiple::Ajouter;
    using IInvocateurMultiple::Enlever;
    using IInvocateurMultiple::GetInvocation;
    void GetInvocation(void* AInvocation, const TTypeInfo* AType) override;
    void Ajouter(const void* AAbonne, const TTypeInfo* AType) override;
    void Enlever(const void* AAbonne, const TTypeInfo* AType) override;
    void Desactiver() override { ++FNombreDesactivations; }
    void Reactiver() override { --FNombreDesactivations; }

private:
    // The multicast call: each handler of a snapshot of the list, in registration order.
    void TraiterAppel(int32_t ANumeroMethode, TCadreAppel& AAppel) override;
    void VerifierType(const TTypeInfo* AType) const;

    std::vector<TypePtrMethode> FAbonnes;
    TypePtrMethode FInvocation;
    int32_t FNombreDesactivations = 0;
    const TTypeInfo* FType;
};

class TObjInvocateurMultipleInterface;

// The generated interface of an interface invoker: IInterface's calls count on the invoker,
// the others go to every target.
class TConcentrateurInvocateurMultiple : public TConcentrateurDInterface
{
    ORV_CLASSE(TConcentrateurInvocateurMultiple, TConcentrateurDInterface)
public:
    explicit TConcentrateurInvocateurMultiple(TObjInvocateurMultipleInterface* AProprietaire)
        : TConcentrateurDInterface(false), FProprietaire(AProprietaire)
    {}
    void TraiterAppelIInterface(int32_t ANumeroMethode, TCadreAppel* AAppel) override;

private:
    TObjInvocateurMultipleInterface* FProprietaire;
};

// The targets of an invokable interface.
class TObjInvocateurMultipleInterface : public TObjetInterfacable,
                                        public IInvocateurMultiple,
                                        public IAvecInfoServiceInvocable
{
    ORV_CLASSE(TObjInvocateurMultipleInterface, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IInvocateurMultiple, IAvecInfoServiceInvocable)
public:
    // Freed on last release.
    explicit TObjInvocateurMultipleInterface(IInfoServiceInvocable* AInfoService);
    ~TObjInvocateurMultipleInterface() override;

    using IInvocateurMultiple::Ajouter;
    using IInvocateurMultiple::Enlever;
    using IInvocateurMultiple::GetInvocation;
    void GetInvocation(void* AInvocation, const TTypeInfo* AType) override;
    void Ajouter(const void* AAbonne, const TTypeInfo* AType) override;
    void Enlever(const void* AAbonne, const TTypeInfo* AType) override;
    void Desactiver() override { ++FNombreDesactivations; }
    void Reactiver() override { --FNombreDesactivations; }
    Ref<IInfoServiceInvocable> GetInfoService() override { return FInfoService; }

    // Replays a call on each target of a snapshot of the list, in registration order.
    void Diffuser(int32_t ANumeroMethode, TCadreAppel* AAppel);

    // The same without the interface's type information, for callers that know it only by its
    // description: the multicast interface itself, and targets given as any interface of an
    // object implementing the service (refused with EIntfCastError otherwise).
    Ref<IInterface> GetInterfaceMulticast();
    void AjouterCible(IInterface* ACible);
    void EnleverCible(IInterface* ACible);

private:
    void VerifierType(const TTypeInfo* AType) const;

    std::vector<Ref<IInterface>> FCibles;
    TConcentrateurInvocateurMultiple* FConcentrateur;
    Ref<IInfoServiceInvocable> FInfoService;
    int32_t FNombreDesactivations = 0;
};

class TInvocateurMultiple
{
public:
    // A method type gives a method invoker, an interface type an interface invoker over its
    // description from type information; any other kind nil.
    static Ref<IInvocateurMultiple> CreerPourType(const TTypeInfo* ATypeInfo);
    static Ref<IInvocateurMultiple> CreerPourInterface(IInfoServiceInvocable* AInfoService);
};

// Invokers cached per type and per interface GUID; the cache holds one reference on each until
// it is freed.
class TGestionnaireInvocateursMultiples : public TObject
{
    ORV_CLASSE(TGestionnaireInvocateursMultiples, TObject)
public:
    // Nil for a type that has no invoker (cached as such).
    Ref<IInvocateurMultiple> GetInvocateur(const TTypeInfo* ATypeInfo);
    Ref<IInvocateurMultiple> GetInvocateurService(IInfoServiceInvocable* AInfoService);

protected:
    std::unordered_map<const TTypeInfo*, Ref<IInvocateurMultiple>> FDictParTypeInfo;
    std::unordered_map<TGUID, Ref<IInvocateurMultiple>> FDictParGuid;
};

} // namespace orv
