/*
 * Keeps the application's services in lists by kind and priority, and runs the active ones of a
 * kind in priority order. Passes work on copies of the lists, because a service may change the
 * registry while it runs. TServiceTramontis wraps each execution with storage cleanup, a guard
 * against re-entry and error notification. The object and interface services add duplicate-free
 * lists of registered items on top of it.
 */
#include "application/ServicesApplication.h"

#include "platform/text/Format.h"
#include "serialisation/InvocateurMultiple.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace orv {

namespace {

constexpr int NombrePriorites = 3;
constexpr int NombreListes = 2 * NombrePriorites;

using TypeListeServices = std::vector<Ref<IServiceTramontis>>;
// Addressed by kind × 3 + priority; nil until first use.
std::unique_ptr<std::array<TypeListeServices, NombreListes>> GListes;

std::array<TypeListeServices, NombreListes>& Listes()
{
    // Creation and registration for finalisation go together, so the lists are built on first use
    // and released through Finaliser.
    if (!GListes) {
        GListes = std::make_unique<std::array<TypeListeServices, NombreListes>>();
        TClasseFinalisable::InscrireFinalisation<TServicesApplication>();
    }
    return *GListes;
}

TypeListeServices& Liste(TServicesApplication::TypeGenreService AGenre, int APriorite)
{
    // Kind 1 with priority 2 gives 1 × 3 + 2 = 5, the last of the six lists.
    return Listes()[int(AGenre) * NombrePriorites + APriorite];
}

} // namespace

bool TServicesApplication::Ajouter(IServiceTramontis* AServiceTramontis, TypeGenreService AGenreService,
                                   TypePriorite APriorite, bool AActiverService)
{
    // Removing first keeps a service in one list at a time. Adding it again moves it to the end of
    // the chosen list and returns false; true means it was new.
    const bool deplace = Enlever(AServiceTramontis);
    Liste(AGenreService, int(APriorite)).emplace_back(AServiceTramontis);
    if (AActiverService)
        AServiceTramontis->SetServiceActif(true);
    return !deplace;
}

bool TServicesApplication::Enlever(IServiceTramontis* AServiceTramontis)
{
    if (!GListes)
        return false;
    bool enleve = false;
    for (TypeGenreService genre : {S_Defaut, S_OnIdle}) {
        for (int priorite = 0; priorite < NombrePriorites; ++priorite) {
            TypeListeServices& liste = Liste(genre, priorite);
            auto trouve = std::find_if(liste.begin(), liste.end(), [&](const Ref<IServiceTramontis>& AService) {
                return AService.get() == AServiceTramontis;
            });
            if (trouve != liste.end()) {
                // Released once out of the list: its destruction sees the registry without it.
                Ref<IServiceTramontis> retire = std::move(*trouve);
                liste.erase(trouve);
                enleve = true;
                // Leaves only the priority loop; the other kind is still searched.
                break;
            }
        }
    }
    return enleve;
}

bool TServicesApplication::Invoquer(TypeGenreService AGenreService)
{
    bool resultat = true;
    for (int priorite = 0; priorite < NombrePriorites; ++priorite) {
        // The idle services run after every pass of the event loop: their snapshot stays on the
        // stack.
        const TypeListeServices& liste = Liste(AGenreService, priorite);
        // The copy holds references, so a service removed during the pass stays alive until the
        // pass over this priority ends.
        const QVarLengthArray<Ref<IServiceTramontis>, 8> instantane(liste.begin(), liste.end());
        // Activity is read at each service's turn, so one switched off by an earlier service is
        // skipped. Invoquer stands left of && so that a failure does not keep the remaining
        // services from running.
        for (const Ref<IServiceTramontis>& service : instantane)
            if (service->GetServiceActif())
                resultat = service->Invoquer() && resultat;
    }
    return resultat;
}

void TServicesApplication::Arreter()
{
    if (!GListes)
        return;
    // Services are switched off but stay registered.
    for (const TypeListeServices& liste : *GListes) {
        const TypeListeServices instantane = liste;
        for (const Ref<IServiceTramontis>& service : instantane)
            service->SetServiceActif(false);
    }
}

void TServicesApplication::Finaliser()
{
    // The lists are forgotten before the services are released: a service's destruction may
    // come back to the registry.
    std::unique_ptr<std::array<TypeListeServices, NombreListes>> listes = std::move(GListes);
}

TServiceTramontis::TServiceTramontis(const QString& ANom, TStockageDonnees* AStockage)
    : TObjetInterfacable(false), FNom(ANom), FStockage(AStockage),
      FNotificationErreur(TInvocateurMultiple::CreerPourType(TypeInfo<TypeProcSurErreurService>()))
{}

TServiceTramontis::~TServiceTramontis()
{
    FActif = false;
    // A storage owned by someone else is only borrowed and is left alone.
    if (FStockage && FStockage->Proprietaire() == this)
        TObject::Free(FStockage);
}

// A nested call returns false without running anything. An error handed back by ExecuterService
// goes to the subscribers and still counts as a completed run, whereas an exception clears the
// guard and passes on to the caller.
bool TServiceTramontis::Invoquer()
{
    if (FInvocationEnCours)
        return false;
    FInvocationEnCours = true;
    try {
        if (FStockage)
            FStockage->Nettoyer();
        Ref<IErreur> erreur;
        ExecuterService(erreur);
        if (erreur)
            FNotificationErreur->GetInvocation<TypeProcSurErreurService>()(erreur.get());
    } catch (...) {
        FInvocationEnCours = false;
        throw;
    }
    FInvocationEnCours = false;
    // Reached after a reported error as well, but not after an exception: a one-shot service that
    // threw stays active.
    if (FInvoquerUneSeuleFois)
        FActif = false;
    return true;
}

void TServiceTramontis::LeverStockageInattendu()
{
    throw EInvalidOperation(Format(ServicesApplication_RS_StockageInattendu_S(), {FNom}));
}

bool TServiceObjets::Ajouter(TObject* AObjet)
{
    TObjectList& liste = Liste();
    if (liste.IndexOf(AObjet) >= 0)
        return false;
    liste.Add(AObjet);
    return true;
}

bool TServiceObjets::Enlever(TObject* AObjet)
{
    TObjectList& liste = Liste();
    if (liste.IndexOf(AObjet) < 0)
        return false;
    liste.Extract(AObjet);
    return true;
}

int32_t TServiceObjets::Chercher(TObject* AObjet)
{
    return Liste().IndexOf(AObjet);
}

TServiceInterfaces::TServiceInterfaces(const QString& ANom, TStockageDonnees* AStockage)
    : TServiceTramontis(ANom, AStockage ? AStockage : Creer<TStockageInterfaces>(this))
{}

bool TServiceInterfaces::Ajouter(IInterface* AInterface)
{
    TInterfaceList& liste = Liste();
    if (liste.IndexOf(AInterface) >= 0)
        return false;
    liste.Add(Ref<IInterface>(AInterface));
    return true;
}

bool TServiceInterfaces::Enlever(IInterface* AInterface)
{
    // Remove gives the position the item had, negative when it was not listed.
    return Liste().Remove(AInterface) >= 0;
}

} // namespace orv
