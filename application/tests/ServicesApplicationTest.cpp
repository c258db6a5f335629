/*
 * Checks the registry that runs application services by kind and priority, then the services that
 * keep lists of objects or interfaces, and a service reached through static calls. The fixture's
 * services write their names in one shared journal, so a test registers them, invokes a kind and
 * compares the journal with the expected order. The fixture owns the services and hands the
 * registry plain pointers, so it takes them out of the registry before freeing them.
 */
#include "application/ServicesApplication.h"

#include "serialisation/InvocateurMultiple.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace orv {

namespace {

using enum TServicesApplication::TypeGenreService;
using enum TServicesApplication::TypePriorite;

// A service that writes its name in the journal, then does what the test asks.
class TServiceEssaiServicesApplication : public TServiceTramontis
{
    ORV_CLASSE(TServiceEssaiServicesApplication, TServiceTramontis)
public:
    TServiceEssaiServicesApplication(const QString& ANom, QStringList& AJournal, TStockageDonnees* AStockage = nullptr)
        : TServiceTramontis(ANom, AStockage), FJournal(AJournal)
    {}
    // The base runs first, so the work is done even when Reponse is false; a false from the base,
    // as for a service already running, wins over Reponse.
    bool Invoquer() override { return TServiceTramontis::Invoquer() && Reponse; }

    std::function<void(Ref<IErreur>&)> Travail;
    bool Reponse = true;

protected:
    void ExecuterService(Ref<IErreur>& AErreur) override
    {
        // Written before the work, so a run that throws or invokes the services again still shows
        // in the order of entry.
        FJournal << GetNom();
        if (Travail)
            Travail(AErreur);
    }

private:
    QStringList& FJournal;
};

// Its work is empty, so the tests see only the list handling and the flags of the base class.
class TServiceObjetsEssai : public TServiceObjets
{
    ORV_CLASSE(TServiceObjetsEssai, TServiceObjets)
public:
    using TServiceObjets::TServiceObjets;

protected:
    void ExecuterService(Ref<IErreur>&) override {}
};

class TServiceInterfacesEssai : public TServiceInterfaces
{
    ORV_CLASSE(TServiceInterfacesEssai, TServiceInterfaces)
public:
    using TServiceInterfaces::TServiceInterfaces;

protected:
    void ExecuterService(Ref<IErreur>&) override {}
};

// A storage that counts its clean-ups and its destruction.
class TStockageCompteur : public TStockageInterfaces
{
public:
    // The counters belong to the test and are held by reference, so they can still be read once
    // the storage is destroyed.
    TStockageCompteur(TObject* AProprietaire, int& ANettoyages, int& ADetruits)
        : TStockageInterfaces(AProprietaire), FNettoyages(ANettoyages), FDetruits(ADetruits)
    {}
    ~TStockageCompteur() override { ++FDetruits; }
    void Nettoyer() override { ++FNettoyages; }

private:
    int& FNettoyages;
    int& FDetruits;
};

class ServicesApplication : public ::testing::Test
{
protected:
    // Starts with no registry, whatever ran before: one test expects Enlever to answer false
    // before anything is registered.
    void SetUp() override { TServicesApplication::Finaliser(); }
    void TearDown() override
    {
        // Must come before the clear, or the registry would keep pointers to freed services. The
        // answer of Enlever is ignored, since some services were never registered or have already
        // left.
        for (auto& service : FServices)
            TServicesApplication::Enlever(service.get());
        FServices.clear();
        TServicesApplication::Finaliser();
    }

    // Creates a service that the fixture owns but does not register. The pointer stays valid until
    // TearDown even when the vector grows, because only the owners move.
    TServiceEssaiServicesApplication* Service(const QString& ANom, TStockageDonnees* AStockage = nullptr)
    {
        FServices.emplace_back(Creer<TServiceEssaiServicesApplication>(ANom, Journal, AStockage));
        return FServices.back().get();
    }
    // Creates and registers in one step. With AActiver false the service is registered but passes
    // skip it.
    TServiceEssaiServicesApplication* Inscrit(const QString& ANom, TServicesApplication::TypeGenreService AGenre,
                                              TServicesApplication::TypePriorite APriorite, bool AActiver = true)
    {
        TServiceEssaiServicesApplication* service = Service(ANom);
        TServicesApplication::Ajouter(service, AGenre, APriorite, AActiver);
        return service;
    }

    // Names in the order the services began to run; the tests clear it between passes they want to
    // tell apart.
    QStringList Journal;

private:
    std::vector<TObjetPossede<TServiceEssaiServicesApplication>> FServices;
};

} // namespace

TEST_F(ServicesApplication, KindsRunByPriorityThenRegistrationOrder)
{
    Inscrit(QStringLiteral("C3"), S_Defaut, PS_3);
    Inscrit(QStringLiteral("A1"), S_Defaut, PS_1);
    Inscrit(QStringLiteral("B2"), S_Defaut, PS_2);
    Inscrit(QStringLiteral("D1"), S_Defaut, PS_1);
    // Active, whatever its name: only its kind, S_OnIdle, keeps it out of the first pass.
    Inscrit(QStringLiteral("Inactif"), S_OnIdle, PS_1);
    EXPECT_TRUE(TServicesApplication::Invoquer(S_Defaut));
    // Registered as C3, A1, B2, D1: PS_1 gives A1 then D1 in order of arrival, then PS_2 gives B2
    // and PS_3 gives C3.
    EXPECT_EQ(Journal, QStringList({"A1", "D1", "B2", "C3"}));

    Journal.clear();
    EXPECT_TRUE(TServicesApplication::Invoquer(S_OnIdle));
    EXPECT_EQ(Journal, QStringList({"Inactif"}));
}

TEST_F(ServicesApplication, AnswerIsFalseWhenOneActiveServiceAnswersFalseButAllRun)
{
    TServiceEssaiServicesApplication* faux = Inscrit(QStringLiteral("Faux"), S_OnIdle, PS_1);
    faux->Reponse = false;
    Inscrit(QStringLiteral("Apres"), S_OnIdle, PS_2);
    Inscrit(QStringLiteral("Inactif"), S_OnIdle, PS_1, false);
    // One false answer settles the result without stopping the walk: Apres, of a later priority,
    // still runs.
    EXPECT_FALSE(TServicesApplication::Invoquer(S_OnIdle));
    EXPECT_EQ(Journal, QStringList({"Faux", "Apres"}));

    // An inactive service answering False changes nothing.
    faux->SetServiceActif(false);
    Journal.clear();
    EXPECT_TRUE(TServicesApplication::Invoquer(S_OnIdle));
    EXPECT_EQ(Journal, QStringList({"Apres"}));
}

TEST_F(ServicesApplication, InvokedOnceRunsOnceAndStaysRegisteredInactive)
{
    TServiceEssaiServicesApplication* unique = Inscrit(QStringLiteral("Unique"), S_Defaut, PS_2);
    unique->SetInvoquerUneSeuleFois(true);
    EXPECT_TRUE(TServicesApplication::Invoquer(S_Defaut));
    // The first pass turned the service inactive, so this one skips it and still answers true.
    EXPECT_TRUE(TServicesApplication::Invoquer(S_Defaut));
    EXPECT_EQ(Journal, QStringList({"Unique"}));
    EXPECT_FALSE(unique->GetServiceActif());
    // True shows that the service was still registered after its only run.
    EXPECT_TRUE(TServicesApplication::Enlever(unique));
}

TEST_F(ServicesApplication, AddingAgainMovesAndRemovingTwiceAnswersFalse)
{
    TServiceEssaiServicesApplication* a = Service(QStringLiteral("A"));
    EXPECT_FALSE(TServicesApplication::Enlever(a)); // the registry was never created
    EXPECT_TRUE(TServicesApplication::Ajouter(a, S_Defaut, PS_1, true));
    // False means that the service was already registered, not that the call was refused: it
    // leaves S_Defaut for S_OnIdle, as the two passes below show.
    EXPECT_FALSE(TServicesApplication::Ajouter(a, S_OnIdle, PS_3, false));
    EXPECT_TRUE(a->GetServiceActif()); // moving does not deactivate
    TServicesApplication::Invoquer(S_Defaut);
    EXPECT_TRUE(Journal.isEmpty());
    TServicesApplication::Invoquer(S_OnIdle);
    EXPECT_EQ(Journal, QStringList({"A"}));
    EXPECT_TRUE(TServicesApplication::Enlever(a));
    EXPECT_FALSE(TServicesApplication::Enlever(a));
}

TEST_F(ServicesApplication, ChangesDuringAPassCountFromTheNextPass)
{
    TServiceEssaiServicesApplication* a = Inscrit(QStringLiteral("A"), S_Defaut, PS_1);
    Inscrit(QStringLiteral("B"), S_Defaut, PS_1);
    TServiceEssaiServicesApplication* nouveau = Service(QStringLiteral("Nouveau"));
    // A removes itself and adds a newcomer to a priority not yet walked.
    a->Travail = [&](Ref<IErreur>&) {
        TServicesApplication::Enlever(a);
        TServicesApplication::Ajouter(nouveau, S_Defaut, PS_1, true);
    };
    Inscrit(QStringLiteral("C"), S_Defaut, PS_2);
    EXPECT_TRUE(TServicesApplication::Invoquer(S_Defaut));
    // B still runs although A left the list before B's turn, and Nouveau, added to PS_1 while that
    // priority is walked, is not reached.
    EXPECT_EQ(Journal, QStringList({"A", "B", "C"}));
    Journal.clear();
    TServicesApplication::Invoquer(S_Defaut);
    // Nouveau joined PS_1 after B, so it runs between B and C.
    EXPECT_EQ(Journal, QStringList({"B", "Nouveau", "C"}));
}

TEST_F(ServicesApplication, AServiceReenteredWhileRunningAnswersFalseAndDoesNothing)
{
    TServiceEssaiServicesApplication* a = Inscrit(QStringLiteral("A"), S_Defaut, PS_1);
    Inscrit(QStringLiteral("B"), S_Defaut, PS_2);
    bool reponseInterne = true;
    a->Travail = [&](Ref<IErreur>&) {
        // A message box's loop would invoke the services again.
        reponseInterne = TServicesApplication::Invoquer(S_Defaut);
    };
    EXPECT_TRUE(TServicesApplication::Invoquer(S_Defaut));
    EXPECT_FALSE(reponseInterne);
    // A writes its name and starts the inner pass. There A answers false without writing again and
    // B runs; then the outer pass runs B in its turn. Hence A, B, B, with false inside and true
    // outside.
    EXPECT_EQ(Journal, QStringList({"A", "B", "B"}));

    // A work that raises lets the exception through and leaves the service invocable.
    a->Travail = [](Ref<IErreur>&) { throw EConvertError(QStringLiteral("panne")); };
    EXPECT_THROW(TServicesApplication::Invoquer(S_Defaut), EConvertError);
    a->Travail = nullptr;
    Journal.clear();
    // Invoked directly, without the registry. Had the exception left A marked as running, this
    // call would answer false as in the inner pass.
    EXPECT_TRUE(a->Invoquer());
    EXPECT_EQ(Journal, QStringList({"A"}));
}

TEST_F(ServicesApplication, ErrorsGoToTheNotificationAndTheStorageIsCleanedAtEachInvocation)
{
    struct TReception
    {
        // Keeps the text and not the pointer, so nothing here depends on how long the error lives.
        void Recevoir(IErreur* AErreur) { Messages << AErreur->GetMessage(); }
        QStringList Messages;
    } reception;
    int nettoyages = 0;
    int detruits = 0;
    {
        // A storage owned by someone else outlives the service.
        TStockageCompteur autre(nullptr, nettoyages, detruits);
        TServiceEssaiServicesApplication* s = Service(QStringLiteral("S"), &autre);
        s->GetNotificationErreur()->Ajouter(TypeProcSurErreurService::De<&TReception::Recevoir>(&reception));
        s->Travail = [](Ref<IErreur>& AErreur) { AErreur = CreerRef<TErreur>(QStringLiteral("Tâche en échec")); };
        // An error set by the work goes to the notification and does not turn the answer to false.
        EXPECT_TRUE(s->Invoquer());
        s->Travail = nullptr;
        EXPECT_TRUE(s->Invoquer());
        EXPECT_EQ(reception.Messages, QStringList({QStringLiteral("Tâche en échec")}));
        // One clean-up for each invocation, with or without an error: two calls give 2.
        EXPECT_EQ(nettoyages, 2);
        // Called by hand to free the service while its storage still exists; the fixture's own
        // call later finds an empty list. The storage has no owner, so detruits stays 0 until the
        // block ends.
        TearDown();
        EXPECT_EQ(detruits, 0);
    }
    EXPECT_EQ(detruits, 1);

    // A storage whose owner is the service goes with it.
    class TServicePossedant : public TServiceEssaiServicesApplication
    {
    public:
        // The storage receives the service under construction as its owner, so the test keeps no
        // pointer to it and need not free it.
        TServicePossedant(QStringList& AJournal, int& ANettoyages, int& ADetruits)
            : TServiceEssaiServicesApplication(QStringLiteral("P"), AJournal,
                                               new TStockageCompteur(this, ANettoyages, ADetruits))
        {}
    };
    TObject::Free(Creer<TServicePossedant>(Journal, nettoyages, detruits));
    // One for autre at the end of its block, one for the storage freed with its owner.
    EXPECT_EQ(detruits, 2);
}

TEST_F(ServicesApplication, ArreterDeactivatesEveryService)
{
    TServiceEssaiServicesApplication* a = Inscrit(QStringLiteral("A"), S_Defaut, PS_1);
    TServiceEssaiServicesApplication* b = Inscrit(QStringLiteral("B"), S_OnIdle, PS_3);
    TServicesApplication::Arreter();
    EXPECT_FALSE(a->GetServiceActif());
    EXPECT_FALSE(b->GetServiceActif());
    // With no active service left, the pass runs nothing and answers true.
    EXPECT_TRUE(TServicesApplication::Invoquer(S_Defaut));
    EXPECT_TRUE(Journal.isEmpty());
}

TEST(ServicesObjetsEtInterfaces, ListsAddOnceAndRemoveWithoutFreeing)
{
    // Declared before the service that uses it, so it is destroyed after it even if the test stops
    // early.
    auto stockage = std::make_unique<TStockageObjetsParThread>(nullptr, false);
    auto objets = TObjetPossede<TServiceObjetsEssai>(Creer<TServiceObjetsEssai>(QStringLiteral("O"), stockage.get()));
    // These objects live on the stack, so the service must not free them, neither on removal nor
    // at its own end, when deux is still listed.
    TObject un;
    TObject deux;
    EXPECT_EQ(objets->Chercher(&un), -1);
    EXPECT_TRUE(objets->Ajouter(&un));
    EXPECT_FALSE(objets->Ajouter(&un));
    EXPECT_TRUE(objets->Ajouter(&deux));
    EXPECT_EQ(objets->Chercher(&deux), 1);
    EXPECT_TRUE(objets->Enlever(&un));
    EXPECT_FALSE(objets->Enlever(&un));
    // Removing un closes the gap: deux moves from index 1 to index 0.
    EXPECT_EQ(objets->Chercher(&deux), 0);
    objets.reset();

    // Without a storage of lists, the list operations refuse.
    auto sansStockage = TObjetPossede<TServiceObjetsEssai>(Creer<TServiceObjetsEssai>(QStringLiteral("Vide"), nullptr));
    EXPECT_THROW(sansStockage->Ajouter(&un), EInvalidOperation);

    // Interfaces are counted while kept; the service makes its own storage.
    auto interfaces = TObjetPossede<TServiceInterfacesEssai>(Creer<TServiceInterfacesEssai>(QStringLiteral("I")));
    ASSERT_NE(interfaces->GetStockage(), nullptr);
    auto erreur = CreerRef<TErreur>(QStringLiteral("x"));
    IInterface* brut = erreur->AsIInterface();
    // erreur already holds a reference, so the test compares with this starting count and not with
    // a fixed number.
    const int32_t avant = erreur->CompteurPropre();
    EXPECT_TRUE(interfaces->Ajouter(brut));
    EXPECT_FALSE(interfaces->Ajouter(brut));
    // The refused duplicate takes no second reference: two calls to Ajouter add 1 in all.
    EXPECT_EQ(erreur->CompteurPropre(), avant + 1);
    EXPECT_TRUE(interfaces->Enlever(brut));
    EXPECT_FALSE(interfaces->Enlever(brut));
    EXPECT_EQ(erreur->CompteurPropre(), avant);
}

namespace {

// A concrete singleton: one hidden service of objects, created on demand.
class TSingletonEssai : public TSingletonServiceObjets<TSingletonEssai>
{
public:
    static constexpr const char* NomClasse = "TSingletonEssai";

    // With ACreer false and no service yet, AService comes back null and nothing is created; this
    // is what lets a caller ask without causing a creation.
    static void GetService(bool ACreer, Ref<IServiceTramontis>& AService)
    {
        if (!GService && ACreer) {
            ++Creations;
            // Made first, because the service receives its pointer when it is built.
            GStockage = std::make_unique<TStockageObjetsParThread>(nullptr, false);
            GService = Creer<TServiceObjetsEssai>(QStringLiteral("TSingletonEssai"), GStockage.get());
        }
        AService = GService;
    }
    static void Finaliser()
    {
        // The service goes before the storage it points to. The exchange empties GService, so a
        // later GetService can create a new one.
        TObject::Free(std::exchange(GService, nullptr));
        GStockage.reset();
    }

    // Finaliser does not reset this count, so the test sets it to 0 itself.
    static inline int Creations = 0;

private:
    static inline TServiceObjetsEssai* GService = nullptr;
    static inline std::unique_ptr<TStockageObjetsParThread> GStockage;
};

} // namespace

TEST(SingletonService, OperationsThatMustNotCreateLeaveTheServiceUncreated)
{
    TSingletonEssai::Finaliser();
    TSingletonEssai::Creations = 0;
    TObject objet;
    // False is what a missing service answers for both flags, so setting them to false has nothing
    // to change and creates nothing.
    TSingletonEssai::SetServiceActif(false);
    TSingletonEssai::SetInvoquerUneSeuleFois(false);
    EXPECT_FALSE(TSingletonEssai::GetServiceActif());
    EXPECT_FALSE(TSingletonEssai::GetInvoquerUneSeuleFois());
    EXPECT_FALSE(TSingletonEssai::Enlever(&objet));
    EXPECT_EQ(TSingletonEssai::Chercher(&objet), -1);
    EXPECT_EQ(TSingletonEssai::Creations, 0);

    // True differs from the answer of a missing service, so this call has to create it.
    TSingletonEssai::SetInvoquerUneSeuleFois(true);
    EXPECT_EQ(TSingletonEssai::Creations, 1);
    EXPECT_TRUE(TSingletonEssai::GetInvoquerUneSeuleFois());
    EXPECT_EQ(TSingletonEssai::GetNom(), QStringLiteral("TSingletonEssai"));
    EXPECT_TRUE(TSingletonEssai::Ajouter(&objet));
    EXPECT_EQ(TSingletonEssai::Chercher(&objet), 0);
    TSingletonEssai::SetServiceActif(true);
    EXPECT_TRUE(TSingletonEssai::Invoquer());
    EXPECT_FALSE(TSingletonEssai::GetServiceActif()); // invoked once
    EXPECT_TRUE(TSingletonEssai::Enlever(&objet));
    // Still 1: Ajouter, Invoquer and the others used the service already made.
    EXPECT_EQ(TSingletonEssai::Creations, 1);
    TSingletonEssai::Finaliser();
}

} // namespace orv
