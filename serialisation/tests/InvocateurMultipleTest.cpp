/*
 * Checks how one call fans out to several handlers, for method handlers (TNotifyEvent) and for
 * whole interfaces (IEcouteEssai). Handlers write to a shared journal, and the expected lists
 * prove both who was called and in which order. A test obtains an invoker for a type, registers
 * targets, takes the multicast value once and then calls that same value while the registrations
 * change. Optional reactions let a handler alter the invoker, raise or release it in the middle of
 * a dispatch. The last tests cover the cache of invokers and the release of an invoker through its
 * different references.
 */
#include "serialisation/InvocateurMultiple.h"
#include "serialisation/SerialisationAuto.h"
#include "serialisation/tests/InterfacesEssai.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace orv {

namespace {

// A handler object whose reaction each test chooses.
struct TAbonne
{
    // Logs before it reacts, so a handler that raises still leaves its entry. With a TObject as
    // sender the entry is "a<TObject"; with a null sender it is just "a".
    void Recevoir(TObject* ASender)
    {
        Journal->push_back(Nom + (ASender ? QStringLiteral("<") + ASender->ClassName() : QString()));
        if (Reaction)
            Reaction();
    }
    // Binds to this without owning it, so the subscriber must outlive the calls made through the
    // invoker. Each call builds a new value, yet Enlever finds the one registered earlier:
    // handlers are matched by what they point to.
    TNotifyEvent Methode() { return TNotifyEvent::De<&TAbonne::Recevoir>(this); }

    QString Nom;
    QStringList* Journal;
    std::function<void()> Reaction;
};

class TEcoute : public TObjetInterfacable, public IEcouteEssai
{
    ORV_CLASSE(TEcoute, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IEcouteEssai)
public:
    TEcoute(const QString& ANom, QStringList* AJournal) : FNom(ANom), FJournal(AJournal) {}
    void Signaler(const QString& ATexte, int32_t& ACompte) override
    {
        // ACompte is the caller's variable, so after a dispatch it has grown by the number of
        // targets reached.
        ++ACompte;
        FJournal->push_back(FNom + QStringLiteral(":") + ATexte);
        if (Reaction)
            Reaction();
    }
    std::function<void()> Reaction;

private:
    QString FNom;
    QStringList* FJournal;
};

} // namespace

TEST(InvocateurMultiple, MethodHandlersAreAllCalledInOrderUnlessDeactivated)
{
    QStringList journal;
    TAbonne a{QStringLiteral("a"), &journal, {}};
    TAbonne b{QStringLiteral("b"), &journal, {}};
    Ref<IInvocateurMultiple> invocateur = TInvocateurMultiple::CreerPourType(TypeInfo<TNotifyEvent>());
    ASSERT_TRUE(invocateur);
    invocateur->Ajouter(a.Methode());
    invocateur->Ajouter(b.Methode());
    TNotifyEvent multiple = invocateur->GetInvocation<TNotifyEvent>();
    TObject sender;
    multiple(&sender);
    EXPECT_EQ(journal, QStringList({QStringLiteral("a<TObject"), QStringLiteral("b<TObject")}));

    journal.clear();
    // Deactivations are counted: two Desactiver and one Reactiver leave one pending, so the call
    // below reaches nobody. The second Reactiver brings the handlers back.
    invocateur->Desactiver();
    invocateur->Desactiver();
    invocateur->Reactiver();
    multiple(nullptr);
    EXPECT_TRUE(journal.isEmpty());
    invocateur->Reactiver();
    // Registered twice, called twice; removal takes the first occurrence.
    invocateur->Ajouter(a.Methode());
    // The list goes from a, b, a to b, a. Removing the last occurrence instead would leave a, b,
    // which the expected order rules out.
    invocateur->Enlever(a.Methode());
    multiple(nullptr);
    EXPECT_EQ(journal, QStringList({QStringLiteral("b"), QStringLiteral("a")}));

    // A handler of another signature is refused with an exception, even when it is empty.
    EXPECT_THROW(invocateur->Ajouter(TMethode<void(int32_t)>()), EInvalidCast);
}

TEST(InvocateurMultiple, HandlersAddedOrRemovedDuringADispatchCountFromTheNextCall)
{
    QStringList journal;
    Ref<IInvocateurMultiple> invocateur = TInvocateurMultiple::CreerPourType(TypeInfo<TNotifyEvent>());
    TAbonne a{QStringLiteral("a"), &journal, {}};
    TAbonne b{QStringLiteral("b"), &journal, {}};
    TAbonne c{QStringLiteral("c"), &journal, {}};
    // Runs while a is being called: b is removed but still gets this call, and c is added but has
    // to wait for the next one.
    a.Reaction = [&] {
        invocateur->Enlever(b.Methode());
        invocateur->Ajouter(c.Methode());
    };
    invocateur->Ajouter(a.Methode());
    invocateur->Ajouter(b.Methode());
    TNotifyEvent multiple = invocateur->GetInvocation<TNotifyEvent>();
    multiple(nullptr);
    EXPECT_EQ(journal, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    journal.clear();
    // Without this, the next call would register c a second time, and the final check would then
    // find two entries for c.
    a.Reaction = nullptr;
    multiple(nullptr);
    EXPECT_EQ(journal, QStringList({QStringLiteral("a"), QStringLiteral("c")}));

    // A handler that raises stops the dispatch; the exception reaches the caller.
    journal.clear();
    a.Reaction = [] { throw EAbort(); };
    // The list holds a and c at this point, so the missing c shows that the dispatch stopped at a.
    EXPECT_THROW(multiple(nullptr), EAbort);
    EXPECT_EQ(journal, QStringList({QStringLiteral("a")}));

    // A handler may drop the last reference on the invoker.
    journal.clear();
    // The reference is emptied while a is running, yet c must still be reached: the dispatch
    // cannot depend on the invoker surviving its own handlers. No call through multiple follows
    // this one.
    a.Reaction = [&] { invocateur = nullptr; };
    multiple(nullptr);
    EXPECT_EQ(journal, QStringList({QStringLiteral("a"), QStringLiteral("c")}));
}

TEST(InvocateurMultiple, InterfaceCallsReachEveryTargetAndCountOnTheInvoker)
{
    QStringList journal;
    auto un = CreerRef<TEcoute>(QStringLiteral("un"), &journal);
    auto deux = CreerRef<TEcoute>(QStringLiteral("deux"), &journal);
    Ref<IInvocateurMultiple> invocateur = TInvocateurMultiple::CreerPourType(TypeInfo<Ref<IEcouteEssai>>());
    ASSERT_TRUE(invocateur);
    invocateur->Ajouter(Ref<IEcouteEssai>(un));
    invocateur->Ajouter(Ref<IEcouteEssai>(deux));
    Ref<IEcouteEssai> multiple = invocateur->GetInvocation<Ref<IEcouteEssai>>();
    ASSERT_TRUE(multiple);
    // Both targets receive the same variable: un raises it from 0 to 1, then deux from 1 to 2.
    int32_t compte = 0;
    multiple->Signaler(QStringLiteral("x"), compte);
    EXPECT_EQ(compte, 2);
    EXPECT_EQ(journal, QStringList({QStringLiteral("un:x"), QStringLiteral("deux:x")}));

    // Adding and removing targets during a call count from the next one.
    journal.clear();
    auto trois = CreerRef<TEcoute>(QStringLiteral("trois"), &journal);
    // Swaps deux for trois in the middle of a call. The call with "y" still reaches un and deux,
    // and the later ones reach un and trois.
    un->Reaction = [&] {
        invocateur->Enlever(Ref<IEcouteEssai>(deux));
        invocateur->Ajouter(Ref<IEcouteEssai>(trois));
    };
    multiple->Signaler(QStringLiteral("y"), compte);
    EXPECT_EQ(journal, QStringList({QStringLiteral("un:y"), QStringLiteral("deux:y")}));
    // Left in place, the reaction would add trois again on each call, and would use invocateur
    // after it has been emptied further down.
    un->Reaction = nullptr;
    journal.clear();
    // Deactivation also silences a multicast interface handed out earlier, and Reactiver restores
    // it without a new GetInvocation.
    invocateur->Desactiver();
    multiple->Signaler(QStringLiteral("z"), compte);
    EXPECT_TRUE(journal.isEmpty());
    invocateur->Reactiver();
    multiple->Signaler(QStringLiteral("z"), compte);
    EXPECT_EQ(journal, QStringList({QStringLiteral("un:z"), QStringLiteral("trois:z")}));

    // The multicast interface keeps the invoker alive, and answers its description.
    Ref<IAvecInfoServiceInvocable> avecInfo = Supports<IAvecInfoServiceInvocable>(invocateur);
    ASSERT_TRUE(avecInfo);
    EXPECT_EQ(avecInfo->GetInfoService()->GetGuidService(), IEcouteEssai::IID);
    // avecInfo was obtained from the invoker, so it is dropped too; from the next line on,
    // multiple is the only reference left in the test. The two journal entries then come from un
    // and trois.
    avecInfo = nullptr;
    invocateur = nullptr;
    journal.clear();
    multiple->Signaler(QStringLiteral("w"), compte);
    EXPECT_EQ(journal.size(), 2);
    multiple = nullptr;
}

TEST(GestionnaireInvocateursMultiples, InvokersAreCachedByTypeAndByGuid)
{
    TObjetPossede<TGestionnaireInvocateursMultiples> gestionnaire(Creer<TGestionnaireInvocateursMultiples>());
    Ref<IInvocateurMultiple> notification = gestionnaire->GetInvocateur(TypeInfo<TNotifyEvent>());
    ASSERT_TRUE(notification);
    EXPECT_EQ(gestionnaire->GetInvocateur(TypeInfo<TNotifyEvent>()), notification);
    // int32_t is neither a handler nor an interface, so no invoker comes back. Asking twice checks
    // that a first failed lookup does not change the answer to the second.
    EXPECT_FALSE(gestionnaire->GetInvocateur(TypeInfo<int32_t>()));
    EXPECT_FALSE(gestionnaire->GetInvocateur(TypeInfo<int32_t>()));

    Ref<IInvocateurMultiple> ecoute = gestionnaire->GetInvocateur(TypeInfo<Ref<IEcouteEssai>>());
    ASSERT_TRUE(ecoute);
    Ref<IInfoServiceInvocable> description(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IEcouteEssai>>()));
    // The description is a separate object built for this lookup, yet it leads to the invoker
    // first created from the type. Identity therefore follows the service, not the description
    // instance.
    EXPECT_EQ(gestionnaire->GetInvocateurService(description.get()), ecoute);
    Ref<IInfoServiceInvocable> vide(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceVide>>()));
    // Same check in the opposite order: the invoker is first requested by description, then found
    // by type.
    Ref<IInvocateurMultiple> service = gestionnaire->GetInvocateurService(vide.get());
    EXPECT_EQ(gestionnaire->GetInvocateur(TypeInfo<Ref<IServiceVide>>()), service);
}

namespace {

// The reference on an interface invoker that is dropped last.
enum class DerniereReferenceInvocateur { Invocateur, InterfaceMultiple, PartieDeLInterface };

// Nom serves both as the printed value and as the suffix of the test name, so it must be unique
// among the cases and made of letters, digits or underscores.
struct CasDerniereReferenceInvocateur
{
    const char* Nom;
    DerniereReferenceInvocateur Derniere;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside the
// struct. Otherwise a failure would print the raw bytes of the case.
void PrintTo(const CasDerniereReferenceInvocateur& ACas, std::ostream* ASortie)
{
    *ASortie << ACas.Nom;
}

class InvocateurMultipleDerniereReference : public ::testing::TestWithParam<CasDerniereReferenceInvocateur>
{};

} // namespace

// The invoker frees the part behind its multicast interface when its count reaches 0, also when
// that last release is made on the part itself.
TEST_P(InvocateurMultipleDerniereReference, TheInvokerGoesWithItsLastReferenceWhereverItIsHeld)
{
    QStringList journal;
    auto cible = CreerRef<TEcoute>(QStringLiteral("cible"), &journal);
    // Declared outside the block so that it outlives invocateur and multiple. Once the block ends,
    // the chosen reference is the only one still holding the invoker.
    Ref<IInterface> derniere;
    {
        Ref<IInvocateurMultiple> invocateur = TInvocateurMultiple::CreerPourType(TypeInfo<Ref<IEcouteEssai>>());
        ASSERT_TRUE(invocateur);
        invocateur->Ajouter(Ref<IEcouteEssai>(cible));
        Ref<IEcouteEssai> multiple = invocateur->GetInvocation<Ref<IEcouteEssai>>();
        ASSERT_TRUE(multiple);
        switch (GetParam().Derniere) {
        case DerniereReferenceInvocateur::Invocateur:
            derniere = Ref<IInterface>(VersIInterface(invocateur.get()));
            break;
        case DerniereReferenceInvocateur::InterfaceMultiple:
            derniere = Ref<IInterface>(VersIInterface(multiple.get()));
            break;
        case DerniereReferenceInvocateur::PartieDeLInterface: derniere = Supports<IAvecConteneur>(multiple); break;
        }
        ASSERT_TRUE(derniere);
    }
    // One reference is the local cible, the other is held by the invoker's list, which proves that
    // the invoker is still alive. The count is read on the target because the invoker itself
    // cannot be examined once freed.
    EXPECT_EQ(cible->CompteurPropre(), 2);
    derniere = nullptr;
    // The invoker is gone: it no longer holds its target.
    EXPECT_EQ(cible->CompteurPropre(), 1);
}

// The lambda names each case after its Nom, so a failure shows up as a test ending in
// "/InterfaceMultiple" rather than "/1".
INSTANTIATE_TEST_SUITE_P(
    InvocateurMultiple, InvocateurMultipleDerniereReference,
    ::testing::Values(
        CasDerniereReferenceInvocateur{"Invocateur", DerniereReferenceInvocateur::Invocateur},
        CasDerniereReferenceInvocateur{"InterfaceMultiple", DerniereReferenceInvocateur::InterfaceMultiple},
        CasDerniereReferenceInvocateur{"PartieDeLInterface", DerniereReferenceInvocateur::PartieDeLInterface}),
    [](const ::testing::TestParamInfo<CasDerniereReferenceInvocateur>& AInfo) { return std::string(AInfo.param.Nom); });

} // namespace orv
