/*
 * Exercises the service that keeps verifiable objects and gathers their errors into one: first
 * built by hand, then as a singleton reached through static methods, then through the free
 * registration functions. A small test object counts its runs and answers an error when built with
 * a text, so a test can tell who ran and who failed. The singleton outlives a test, so the tests
 * that use it finalise it at both ends.
 */
#include "application/Verifiables.h"

#include "serialisation/Erreur.h"

#include <gtest/gtest.h>

namespace orv {

namespace {

// Answers an error with its name when it has one.
class TVerifiableEssai : public TObjetInterfacable, public IVerifiable
{
    ORV_CLASSE(TVerifiableEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IVerifiable)
public:
    explicit TVerifiableEssai(const QString& AErreur) : TObjetInterfacable(true), FErreur(AErreur) {}
    int Appels = 0;
    bool AvecOptions = false;

    void Verifier(IOptionsVerification* AOptions, Ref<IResultat>& AResultat) override
    {
        // Counted before the error is decided, so a sound object's run shows as well as a failing
        // one's.
        ++Appels;
        AvecOptions = AOptions != nullptr;
        // With an empty text AResultat stays as it came, which is how this object reports success.
        if (!FErreur.isEmpty())
            AResultat = CreerRef<TErreur>(FErreur);
    }

private:
    QString FErreur;
};

} // namespace

TEST(Verifiables, OnlyVerifiableObjectsAreKeptAndTheirErrorsGathered)
{
    // The service's constructor takes the storage and the storage needs its owner, so the owner is
    // set once both exist.
    auto* stockage = Creer<TStockageVerifiablesParThread>();
    TObjetPossede<TServiceVerifiables> service(Creer<TServiceVerifiables>(QStringLiteral("essai"), stockage));
    stockage->SetProprietaire(service.get());
    auto autre = CreerRef<TErreur>(QStringLiteral("pas verifiable"));
    EXPECT_FALSE(service->Ajouter(autre->AsIInterface()));
    EXPECT_FALSE(service->Enlever(autre->AsIInterface()));

    auto sain = CreerRef<TVerifiableEssai>(QString());
    auto casse1 = CreerRef<TVerifiableEssai>(QStringLiteral("ident 12"));
    auto casse2 = CreerRef<TVerifiableEssai>(QStringLiteral("ident 40"));
    for (auto* v : {sain.get(), casse1.get(), casse2.get()}) {
        EXPECT_TRUE(service->Ajouter(v->AsIInterface()));
    }
    // A second add of the same object is refused; its count of 1 below shows that it was not run
    // twice.
    EXPECT_FALSE(service->Ajouter(sain->AsIInterface()));

    Ref<IErreur> erreur;
    service->Invoquer(erreur);
    ASSERT_TRUE(erreur);
    EXPECT_EQ(erreur->GetMessage(), QStringLiteral("TServiceVerifiables.Verifier"));
    // Three objects run and two fail, so two sub-results are expected, in the order the objects
    // were added.
    const IResultats sous = erreur->GetSousResultats();
    ASSERT_EQ(sous.Length(), 2);
    EXPECT_EQ(sous[0]->GetMessage(), QStringLiteral("ident 12"));
    EXPECT_EQ(sous[1]->GetMessage(), QStringLiteral("ident 40"));
    EXPECT_EQ(sain->Appels, 1);
    EXPECT_FALSE(sain->AvecOptions);

    EXPECT_TRUE(service->Enlever(casse1->AsIInterface()));
    EXPECT_TRUE(service->Enlever(casse2->AsIInterface()));
    // The reference still holds the earlier error: finding it empty afterwards proves that a run
    // without failures clears it.
    service->Invoquer(erreur);
    EXPECT_FALSE(erreur);
}

TEST(Verifiables, TheSingletonIsMadeOnceRegisteredAndFinalised)
{
    TSingletonVerifiables::Finaliser();
    Ref<IServiceTramontis> service;
    // With false the singleton is looked up and not made; the same call finds it after Ajouter,
    // which makes it.
    TSingletonVerifiables::GetService(false, service);
    EXPECT_FALSE(service);
    auto verifiable = CreerRef<TVerifiableEssai>(QString());
    EXPECT_TRUE(TSingletonVerifiables::Ajouter(verifiable->AsIInterface()));
    TSingletonVerifiables::GetService(false, service);
    ASSERT_TRUE(service);
    EXPECT_EQ(service->GetNom(), QStringLiteral("TSingletonVerifiables"));
    EXPECT_FALSE(service->GetServiceActif());
    Ref<IInvocateurMultiple> surErreur;
    TSingletonVerifiables::GetSurErreurService(surErreur);
    EXPECT_TRUE(surErreur);
    // Registered and inactive: the registry's run of the default kind leaves it alone.
    EXPECT_TRUE(TServicesApplication::Invoquer(TServicesApplication::S_Defaut));
    EXPECT_EQ(verifiable->Appels, 0);
    EXPECT_TRUE(service->Invoquer());
    EXPECT_EQ(verifiable->Appels, 1);
    // The local reference goes first, so that it does not hold the service past the finalising.
    service = nullptr;
    TSingletonVerifiables::Finaliser();
    EXPECT_FALSE(TServicesApplication::Enlever(nullptr));
    TSingletonVerifiables::GetService(false, service);
    EXPECT_FALSE(service);
}

} // namespace orv

namespace orv {

// The databases below the application join the service through the installed registration.
TEST(Verifiables, TheLowerLayersRegistrationReachesTheSingleton)
{
    TSingletonVerifiables::Finaliser();
    auto verifiable = CreerRef<TVerifiableEssai>(QStringLiteral("vue"));
    ASSERT_TRUE(InscrireVerifiable(verifiable->AsIInterface()));
    Ref<IServiceTramontis> service;
    TSingletonVerifiables::GetService(false, service);
    ASSERT_TRUE(service);
    // The object answers the error "vue", yet true is expected: this result does not tell whether
    // errors were gathered.
    EXPECT_TRUE(service->Invoquer());
    EXPECT_EQ(verifiable->Appels, 1);
    EXPECT_TRUE(DesinscrireVerifiable(verifiable->AsIInterface()));
    EXPECT_TRUE(service->Invoquer());
    EXPECT_EQ(verifiable->Appels, 1);
    service = nullptr;
    TSingletonVerifiables::Finaliser();
}

} // namespace orv
