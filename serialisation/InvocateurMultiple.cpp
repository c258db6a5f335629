/*
 * Turns one call on a generated method pointer or interface into the same call on each registered
 * subscriber. Subscribers can come in as untyped pointers with their type information, which is
 * checked before the pointer is read. A call reaches TraiterAppel for a method type, or Diffuser
 * through the concentrator for an interface; both replay its frame on a copy of the list, unless
 * the deactivation count is non-zero. The manager at the end caches the invokers, so that those
 * who ask it for the same type meet on the same list.
 */
#include "serialisation/InvocateurMultiple.h"

#include "serialisation/SerialisationAuto.h"

#include <algorithm>

namespace orv {

namespace {

[[noreturn]] void TypeInattendu(const QString& AInvocateur, const TTypeInfo* AType)
{
    throw EInvalidCast(
        InvocateurMultiple_RS_TypeAbonneInattendu_SS().arg(AInvocateur, AType ? AType->Nom : QStringLiteral("nil")));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Method types

TObjInvocateurMultiplePtrMethode::TObjInvocateurMultiplePtrMethode(const TTypeInfo* ATypeInfo)
    : TObjetInterfacable(true), FType(ATypeInfo)
{
    // Nil is tested first because the other two tests read the type. OperationsMethode is required
    // here since the other methods use it without testing it again.
    if (ATypeInfo == nullptr || ATypeInfo->Kind != TTypeKind::tkMethod || ATypeInfo->OperationsMethode == nullptr)
        TypeInattendu(ClassName(), ATypeInfo);
    // Generated once, with this object as the receiver of its calls; GetInvocation hands out this
    // same pointer each time.
    FInvocation = FType->OperationsMethode->Generer(this);
}

void TObjInvocateurMultiplePtrMethode::VerifierType(const TTypeInfo* AType) const
{
    // Types are compared by address: another description is refused even if its signature is the
    // same.
    if (AType != FType)
        TypeInattendu(FType->Nom, AType);
}

void TObjInvocateurMultiplePtrMethode::GetInvocation(void* AInvocation, const TTypeInfo* AType)
{
    VerifierType(AType);
    FType->OperationsMethode->Ecrire(AInvocation, FInvocation);
}

void TObjInvocateurMultiplePtrMethode::Ajouter(const void* AAbonne, const TTypeInfo* AType)
{
    VerifierType(AType);
    // Duplicates are kept: a handler added twice is called twice per call and needs two Enlever.
    FAbonnes.push_back(FType->OperationsMethode->Lire(AAbonne));
}

void TObjInvocateurMultiplePtrMethode::Enlever(const void* AAbonne, const TTypeInfo* AType)
{
    VerifierType(AType);
    // Removes the first equal entry only; a handler that is not in the list is ignored.
    auto trouve = std::find(FAbonnes.begin(), FAbonnes.end(), FType->OperationsMethode->Lire(AAbonne));
    if (trouve != FAbonnes.end())
        FAbonnes.erase(trouve);
}

void TObjInvocateurMultiplePtrMethode::TraiterAppel(int32_t, TCadreAppel& AAppel)
{
    // A count, so that deactivations nest: after two Desactiver, one Reactiver leaves 1 and calls
    // are still dropped. A dropped call leaves its frame untouched.
    if (FNombreDesactivations != 0)
        return;
    // A handler may drop the last reference on this invoker: it lives until the dispatch ends.
    Ref<IInterface> garde(AsIInterface());
    // A handler may add or remove handlers while it runs, which would invalidate an iteration over
    // FAbonnes itself. If the first handler removes the second, the second still gets this call;
    // one added now gets the next call.
    const std::vector<TypePtrMethode> abonnes = FAbonnes;
    for (const TypePtrMethode& abonne : abonnes)
        FType->OperationsMethode->Rejouer(abonne, AAppel);
}

// ---------------------------------------------------------------------------------------------
// Interface types

void TConcentrateurInvocateurMultiple::TraiterAppelIInterface(int32_t ANumeroMethode, TCadreAppel* AAppel)
{
    // Numbers 0 to 2 are QueryInterface, AddRef and Release, so the service's own methods start at
    // 3. Broadcasting the first three would change the targets' reference counts instead of the
    // invoker's.
    if (ANumeroMethode <= 2)
        TConcentrateurDInterface::TraiterAppelIInterface(ANumeroMethode, AAppel);
    else
        FProprietaire->Diffuser(ANumeroMethode, AAppel);
}

TObjInvocateurMultipleInterface::TObjInvocateurMultipleInterface(IInfoServiceInvocable* AInfoService)
    : TObjetInterfacable(true), FInfoService(AInfoService)
{
    FConcentrateur = Creer<TConcentrateurInvocateurMultiple>(this);
    try {
        FConcentrateur->SetConteneur(AsIInterface(), false);
        FConcentrateur->Initialiser(AInfoService);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the concentrator, held by a raw
        // pointer, must be freed here. The Ref members release themselves.
        TObject::Free(FConcentrateur);
        throw;
    }
}

TObjInvocateurMultipleInterface::~TObjInvocateurMultipleInterface()
{
    TObject::Free(FConcentrateur);
    FCibles.clear();
}

void TObjInvocateurMultipleInterface::VerifierType(const TTypeInfo* AType) const
{
    // Compared by GUID, not by address as for method types: the invoker may have been built from a
    // service description alone, or be shared by several type descriptions with one GUID.
    if (AType == nullptr || AType->Kind != TTypeKind::tkInterface || AType->OperationsReference == nullptr ||
        !(AType->Guid == FInfoService->GetGuidService()))
        TypeInattendu(FInfoService->GetNomService(), AType);
}

void TObjInvocateurMultipleInterface::GetInvocation(void* AInvocation, const TTypeInfo* AType)
{
    VerifierType(AType);
    Ref<IInterface> generee;
    FConcentrateur->GetInterfaceGeneree(generee);
    AType->OperationsReference->AffecterInterface(AInvocation, generee.get());
}

void TObjInvocateurMultipleInterface::Ajouter(const void* AAbonne, const TTypeInfo* AType)
{
    VerifierType(AType);
    // The list holds a reference on the target, which keeps it alive until Enlever or the end of
    // the invoker.
    FCibles.emplace_back(AType->OperationsReference->LireInterface(AAbonne));
}

void TObjInvocateurMultipleInterface::Enlever(const void* AAbonne, const TTypeInfo* AType)
{
    VerifierType(AType);
    IInterface* abonne = AType->OperationsReference->LireInterface(AAbonne);
    // Compares the pointers themselves, without asking the object for its identity: pass the same
    // interface pointer that was added.
    auto trouve =
        std::find_if(FCibles.begin(), FCibles.end(), [&](const Ref<IInterface>& c) { return c.get() == abonne; });
    if (trouve != FCibles.end())
        FCibles.erase(trouve);
}

Ref<IInterface> TObjInvocateurMultipleInterface::GetInterfaceMulticast()
{
    Ref<IInterface> generee;
    FConcentrateur->GetInterfaceGeneree(generee);
    return generee;
}

void TObjInvocateurMultipleInterface::AjouterCible(IInterface* ACible)
{
    void* service = nullptr;
    if (ACible == nullptr || ACible->QueryInterface(FInfoService->GetGuidService(), &service) != S_OK ||
        service == nullptr)
        throw EIntfCastError(SysUtils_RS_IntfCastError());
    // Only the check was wanted: the reference QueryInterface added goes at once.
    const TInfoInterfaceInvocable* native = FInfoService->GetInterfaceNative();
    // Attach takes over the reference instead of adding one, so exactly that one is released on
    // return. The void pointer has lost its type, hence the conversion through the native
    // description when there is one.
    Ref<IInterface> verifiee =
        Ref<IInterface>::Attach(native ? native->VersIInterface(service) : static_cast<IInterface*>(service));
    // Stores the pointer as given, not the service pointer just obtained, so EnleverCible finds it
    // with the same argument.
    FCibles.emplace_back(ACible);
}

void TObjInvocateurMultipleInterface::EnleverCible(IInterface* ACible)
{
    auto trouve =
        std::find_if(FCibles.begin(), FCibles.end(), [&](const Ref<IInterface>& c) { return c.get() == ACible; });
    if (trouve != FCibles.end())
        FCibles.erase(trouve);
}

void TObjInvocateurMultipleInterface::Diffuser(int32_t ANumeroMethode, TCadreAppel* AAppel)
{
    if (FNombreDesactivations != 0)
        return;
    Ref<IInterface> garde(AsIInterface());
    // The copied Refs also keep each target alive if an earlier one removes it during the
    // dispatch.
    const std::vector<Ref<IInterface>> cibles = FCibles;
    for (const Ref<IInterface>& cible : cibles)
        FConcentrateur->InvoquerSur(cible.get(), ANumeroMethode, AAppel);
}

// ---------------------------------------------------------------------------------------------
// Creation and cache

Ref<IInvocateurMultiple> TInvocateurMultiple::CreerPourType(const TTypeInfo* ATypeInfo)
{
    if (ATypeInfo == nullptr)
        return {};
    if (ATypeInfo->Kind == TTypeKind::tkMethod)
        return Ref<IInvocateurMultiple>(CreerRef<TObjInvocateurMultiplePtrMethode>(ATypeInfo));
    if (ATypeInfo->Kind == TTypeKind::tkInterface) {
        Ref<IInfoServiceInvocable> description(CreerRef<TInfoServiceInvocableAuto>(ATypeInfo));
        return CreerPourInterface(description.get());
    }
    return {};
}

Ref<IInvocateurMultiple> TInvocateurMultiple::CreerPourInterface(IInfoServiceInvocable* AInfoService)
{
    return Ref<IInvocateurMultiple>(CreerRef<TObjInvocateurMultipleInterface>(AInfoService));
}

Ref<IInvocateurMultiple> TGestionnaireInvocateursMultiples::GetInvocateur(const TTypeInfo* ATypeInfo)
{
    // A hit may hold nil, the remembered answer for a type without invoker; a nil type is a valid
    // key too.
    if (auto trouve = FDictParTypeInfo.find(ATypeInfo); trouve != FDictParTypeInfo.end())
        return trouve->second;
    Ref<IInvocateurMultiple> invocateur;
    if (ATypeInfo && ATypeInfo->Kind == TTypeKind::tkInterface) {
        // Another description of the same interface, or an earlier GetInvocateurService, may
        // already have created the invoker for this GUID.
        if (auto trouve = FDictParGuid.find(ATypeInfo->Guid); trouve != FDictParGuid.end()) {
            invocateur = trouve->second;
        } else {
            invocateur = TInvocateurMultiple::CreerPourType(ATypeInfo);
            // Interfaces without a GUID must not be entered under the null one, or unrelated types
            // would share an invoker; they are cached by address only.
            if (!ATypeInfo->Guid.EstNul())
                FDictParGuid[ATypeInfo->Guid] = invocateur;
        }
    } else {
        invocateur = TInvocateurMultiple::CreerPourType(ATypeInfo);
    }
    FDictParTypeInfo[ATypeInfo] = invocateur;
    return invocateur;
}

Ref<IInvocateurMultiple> TGestionnaireInvocateursMultiples::GetInvocateurService(IInfoServiceInvocable* AInfoService)
{
    const TGUID guid = AInfoService->GetGuidService();
    // The first description of a GUID wins: a later one gets the invoker built over the first, and
    // its own is not used.
    if (auto trouve = FDictParGuid.find(guid); trouve != FDictParGuid.end())
        return trouve->second;
    Ref<IInvocateurMultiple> invocateur = TInvocateurMultiple::CreerPourInterface(AInfoService);
    FDictParGuid[guid] = invocateur;
    return invocateur;
}

} // namespace orv
