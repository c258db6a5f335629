/*
 * Verifies the calling thread's registered objects and gathers their errors into one, which the
 * base service hands to its notification. Objects join through the two functions that
 * InitialiserUniteVerifiables installs, and the first to join creates the service. It is
 * registered inactive, so the registry's passes skip it until someone activates it.
 */
#include "application/Verifiables.h"

#include "serialisation/Erreur.h"

namespace orv {

namespace {
TServiceVerifiables* GServiceVerifiables = nullptr;
}

void TServiceVerifiables::Invoquer(Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    TInterfaceList& liste = Liste();
    for (int i = 0; i < liste.Count(); ++i) {
        // The counted reference keeps the object alive through Verifier, even if it leaves the
        // list meanwhile.
        Ref<IVerifiable> verifiable = Supports<IVerifiable>(liste.Items(i).get());
        if (!verifiable)
            continue;
        Ref<IResultat> resultat;
        verifiable->Verifier(nullptr, resultat);
        AjouterAErreur(resultat.get(), AErreur, QStringLiteral("TServiceVerifiables.Verifier"));
    }
}

bool TServiceVerifiables::Ajouter(IInterface* AInterface)
{
    return Supports<IVerifiable>(AInterface) && TServiceInterfaces::Ajouter(AInterface);
}

bool TServiceVerifiables::Enlever(IInterface* AInterface)
{
    return Supports<IVerifiable>(AInterface) && TServiceInterfaces::Enlever(AInterface);
}

void TSingletonVerifiables::GetService(bool ACreer, Ref<IServiceTramontis>& AService)
{
    if (!GServiceVerifiables && ACreer) {
        auto* stockage = Creer<TStockageVerifiablesParThread>();
        GServiceVerifiables = Creer<TServiceVerifiables>(QStringLiteral("TSingletonVerifiables"), stockage);
        // The storage has to exist before the service, so its owner is set afterwards; the service
        // then frees it.
        stockage->SetProprietaire(GServiceVerifiables);
        TServicesApplication::Ajouter(GServiceVerifiables, TServicesApplication::S_Defaut, TServicesApplication::PS_3,
                                      false);
        InscrireFinalisation<TSingletonVerifiables>();
    }
    AService = GServiceVerifiables;
}

void TSingletonVerifiables::GetSurErreurService(Ref<IInvocateurMultiple>& AInvocateur)
{
    // Creates the service if need be, so a caller can subscribe before any object has joined.
    Ref<IServiceTramontis> service;
    GetService(true, service);
    AInvocateur = GServiceVerifiables->GetNotificationErreur();
}

void TSingletonVerifiables::Finaliser()
{
    // Cleared first: an object that leaves while the service is being freed finds no service and
    // gets False.
    TServiceVerifiables* service = std::exchange(GServiceVerifiables, nullptr);
    if (!service)
        return;
    TServicesApplication::Enlever(service);
    TObject::Free(service);
}

void InitialiserUniteVerifiables()
{
    DefinirInscriptionVerifiables(
        {[](IInterface* AVerifiable) { return TSingletonVerifiables::Ajouter(AVerifiable); },
         [](IInterface* AVerifiable) { return TSingletonVerifiables::Enlever(AVerifiable); }});
}

void FinaliserUniteVerifiables()
{
    // Only withdraws the two functions; the service itself is freed by Finaliser.
    DefinirInscriptionVerifiables({});
}

} // namespace orv
