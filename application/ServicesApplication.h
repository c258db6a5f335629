#pragma once
// Application services: work that runs regularly on the main thread without a thread of its
// own (scheduled tasks, deferred processing, verification of the database, the HTTP server's
// work). The registry TServicesApplication keeps them by kind and priority; the main loop
// invokes the kind S_Defaut whenever the message queue is empty and the kind S_OnIdle from the
// GUI application's idle event. Each service guards itself against re-entrance: a message box
// shown by its work runs a nested loop that would otherwise invoke it again.
//
// Main thread only; nothing is locked.

#include "foundation/ClasseFinalisable.h"
#include "foundation/ObjetInterfacable.h"
#include "foundation/StockageDonnees.h"
#include "platform/rtl/ListesObjets.h"
#include "platform/rtti/Methode.h"
#include "serialisation/Erreur.h"
#include "serialisation/I_InvocateurMultiple.h"

#include <QString>
#include <boost/describe/enum.hpp>
#include <cstdint>

namespace orv {

ORV_RESOURCESTRING(ServicesApplication_RS_StockageInattendu_S, u"Le service %s n'a pas de stockage de listes")

struct IServiceTramontis : IInterface
{
    static constexpr TGUID IID = "{1C4FC6CA-13B2-43DA-896D-A8534D13CB79}"_guid;
    virtual QString GetNom() = 0;
    virtual bool GetServiceActif() = 0;
    virtual void SetServiceActif(bool AServiceActif) = 0;
    virtual bool GetInvoquerUneSeuleFois() = 0;
    virtual void SetInvoquerUneSeuleFois(bool AUneSeuleFois) = 0;
    // True when the service's work is done; False when it was already running.
    virtual bool Invoquer() = 0;

protected:
    ~IServiceTramontis() = default;
};

// A service that keeps objects (not owned: taking one out does not free it).
struct IServiceObjets : virtual IServiceTramontis
{
    static constexpr TGUID IID = "{18A42DF6-FD3A-42BE-91E2-A95F1291FFD6}"_guid;
    // True when added, False when it was there already.
    virtual bool Ajouter(TObject* AObjet) = 0;
    // True when it was there.
    virtual bool Enlever(TObject* AObjet) = 0;
    // Its position, -1 when absent.
    virtual int32_t Chercher(TObject* AObjet) = 0;

protected:
    ~IServiceObjets() = default;
};

// A service that keeps interfaces (counted).
struct IServiceInterfaces : virtual IServiceTramontis
{
    static constexpr TGUID IID = "{F8BCB4C7-9BA5-4079-A002-0A0301413796}"_guid;
    virtual bool Ajouter(IInterface* AInterface) = 0;
    virtual bool Enlever(IInterface* AInterface) = 0;

protected:
    ~IServiceInterfaces() = default;
};

// The error notification of a service: the error its work answered.
using TypeProcSurErreurService = TMethode<void(IErreur* AErreur)>;
ORV_NOM_TYPE(TypeProcSurErreurService, "TypeProcSurErreurService")

class TServicesApplication : public TClasseFinalisable
{
public:
    static constexpr const char* NomClasse = "TServicesApplication";

    enum class TypeGenreService : uint8_t { S_Defaut, S_OnIdle };
    BOOST_DESCRIBE_NESTED_ENUM(TypeGenreService, S_Defaut, S_OnIdle)
    using enum TypeGenreService;
    enum class TypePriorite : uint8_t { PS_1, PS_2, PS_3 };
    BOOST_DESCRIBE_NESTED_ENUM(TypePriorite, PS_1, PS_2, PS_3)
    using enum TypePriorite;

    // Takes the service out of wherever it stands, appends it to the list of (kind, priority)
    // and, with AActiverService, activates it. True when it was not registered before, False
    // when it has been moved.
    static bool Ajouter(IServiceTramontis* AServiceTramontis, TypeGenreService AGenreService, TypePriorite APriorite,
                        bool AActiverService);
    // Whether it was registered (False when the registry was never created).
    static bool Enlever(IServiceTramontis* AServiceTramontis);
    // Invokes the active services of the kind, PS_1 first, each priority in registration order
    // over a snapshot of its list: services added or removed meanwhile do not disturb the walk.
    // True when every invoked service answered True; each is invoked whatever the others
    // answered. An exception raised by a service's work reaches the caller.
    static bool Invoquer(TypeGenreService AGenreService);
    // Deactivates every registered service.
    static void Arreter();

    // Frees the lists, releasing every service.
    static void Finaliser();
};

// The base of the system's services. Created inactive and not freed at the last release: its
// owner frees it once it has left the registry.
class TServiceTramontis : public TObjetInterfacable, public virtual IServiceTramontis
{
    ORV_CLASSE(TServiceTramontis, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IServiceTramontis)
public:
    // AStockage: where the service keeps its items (may be nil); freed with the service when
    // the service is its owner.
    TServiceTramontis(const QString& ANom, TStockageDonnees* AStockage);
    ~TServiceTramontis() override;

    QString GetNom() override { return FNom; }
    bool GetServiceActif() override { return FActif; }
    void SetServiceActif(bool AServiceActif) override { FActif = AServiceActif; }
    bool GetInvoquerUneSeuleFois() override { return FInvoquerUneSeuleFois; }
    void SetInvoquerUneSeuleFois(bool AUneSeuleFois) override { FInvoquerUneSeuleFois = AUneSeuleFois; }
    // Nothing and False while an invocation is in progress. Otherwise cleans the storage up,
    // runs the work and fires the error notification with the error it answered; then, when
    // invoked once, deactivates the service. True.
    bool Invoquer() override;

    // The multicast invoker of TypeProcSurErreurService that receives the errors of the work.
    const Ref<IInvocateurMultiple>& GetNotificationErreur() const { return FNotificationErreur; }
    TStockageDonnees* GetStockage() const { return FStockage; }

protected:
    // The service's work: answers an error, or leaves AErreur nil.
    virtual void ExecuterService(Ref<IErreur>& AErreur) = 0;

    // The calling code's container of the storage, a TListe; EInvalidOperation otherwise.
    template <class TListe>
    TListe& ListeDuStockage()
    {
        auto* liste = FStockage ? dynamic_cast<TListe*>(FStockage->GetDonnees()) : nullptr;
        if (!liste)
            LeverStockageInattendu();
        return *liste;
    }

private:
    [[noreturn]] void LeverStockageInattendu();

    QString FNom;
    bool FInvoquerUneSeuleFois = false;
    bool FInvocationEnCours = false;
    bool FActif = false;
    TStockageDonnees* FStockage;
    Ref<IInvocateurMultiple> FNotificationErreur;
};

// A service whose storage holds TObjectLists.
class TServiceObjets : public TServiceTramontis, public IServiceObjets
{
    ORV_CLASSE(TServiceObjets, TServiceTramontis)
    ORV_INTERFACES(TServiceTramontis, IServiceObjets)
public:
    // AStockage must give TObjectLists.
    using TServiceTramontis::TServiceTramontis;

    bool Ajouter(TObject* AObjet) override;
    bool Enlever(TObject* AObjet) override;
    int32_t Chercher(TObject* AObjet) override;

protected:
    TObjectList& Liste() { return ListeDuStockage<TObjectList>(); }
};

// A service whose storage holds TInterfaceLists; without a storage given it keeps one list for
// every thread.
class TServiceInterfaces : public TServiceTramontis, public IServiceInterfaces
{
    ORV_CLASSE(TServiceInterfaces, TServiceTramontis)
    ORV_INTERFACES(TServiceTramontis, IServiceInterfaces)
public:
    TServiceInterfaces(const QString& ANom, TStockageDonnees* AStockage = nullptr);

    bool Ajouter(IInterface* AInterface) override;
    bool Enlever(IInterface* AInterface) override;

protected:
    TInterfaceList& Liste() { return ListeDuStockage<TInterfaceList>(); }
};

// Class-level access to one hidden service of a kind of service, created on demand. TSingleton,
// the concrete singleton, gives
//     static void GetService(bool ACreer, Ref<IServiceTramontis>& AService);
// which answers its service, created first when ACreer is True (nil when it does not exist and
// ACreer is False).
template <class TSingleton>
class TSingletonService : public TClasseFinalisable
{
public:
    static QString GetNom() { return Service(true)->GetNom(); }
    static bool Invoquer() { return Service(true)->Invoquer(); }
    // False when there is no service.
    static bool GetServiceActif()
    {
        Ref<IServiceTramontis> service = Service(false);
        return service && service->GetServiceActif();
    }
    static bool GetInvoquerUneSeuleFois()
    {
        Ref<IServiceTramontis> service = Service(false);
        return service && service->GetInvoquerUneSeuleFois();
    }
    // Create the service only for the value True.
    static void SetServiceActif(bool AServiceActif)
    {
        if (Ref<IServiceTramontis> service = Service(AServiceActif))
            service->SetServiceActif(AServiceActif);
    }
    static void SetInvoquerUneSeuleFois(bool AUneSeuleFois)
    {
        if (Ref<IServiceTramontis> service = Service(AUneSeuleFois))
            service->SetInvoquerUneSeuleFois(AUneSeuleFois);
    }

protected:
    static Ref<IServiceTramontis> Service(bool ACreer)
    {
        Ref<IServiceTramontis> service;
        TSingleton::GetService(ACreer, service);
        return service;
    }
    template <class I>
    static Ref<I> ServiceComme(bool ACreer)
    {
        return As<I>(Service(ACreer));
    }
};

template <class TSingleton>
class TSingletonServiceObjets : public TSingletonService<TSingleton>
{
    using Base = TSingletonService<TSingleton>;

public:
    static bool Ajouter(TObject* AObjet) { return Base::template ServiceComme<IServiceObjets>(true)->Ajouter(AObjet); }
    // False when there is no service.
    static bool Enlever(TObject* AObjet)
    {
        Ref<IServiceObjets> service = Base::template ServiceComme<IServiceObjets>(false);
        return service && service->Enlever(AObjet);
    }
    // -1 when there is no service.
    static int32_t Chercher(TObject* AObjet)
    {
        Ref<IServiceObjets> service = Base::template ServiceComme<IServiceObjets>(false);
        return service ? service->Chercher(AObjet) : -1;
    }
};

template <class TSingleton>
class TSingletonServiceInterfaces : public TSingletonService<TSingleton>
{
    using Base = TSingletonService<TSingleton>;

public:
    static bool Ajouter(IInterface* AInterface)
    {
        return Base::template ServiceComme<IServiceInterfaces>(true)->Ajouter(AInterface);
    }
    // False when there is no service.
    static bool Enlever(IInterface* AInterface)
    {
        Ref<IServiceInterfaces> service = Base::template ServiceComme<IServiceInterfaces>(false);
        return service && service->Enlever(AInterface);
    }
};

} // namespace orv
