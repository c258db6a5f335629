#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/Empoisonnement.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <type_traits>

namespace orv {

namespace {

struct IEssai : IInterface
{
    static constexpr TGUID IID = "{11111111-2222-3333-4444-555555555555}"_guid;
    virtual int Valeur() = 0;

protected:
    ~IEssai() = default;
};

struct IAutre : IInterface
{
    static constexpr TGUID IID = "{66666666-7777-8888-9999-AAAAAAAAAAAA}"_guid;
    virtual int Autre() = 0;

protected:
    ~IAutre() = default;
};

int GDetruitsInterfacables = 0;

class TEssai : public TObjetInterfacable, public IEssai
{
    ORV_INTERFACES(TObjetInterfacable, IEssai)
public:
    explicit TEssai(bool ALibererAZero = true, int AValeur = 0) : TObjetInterfacable(ALibererAZero), FValeur(AValeur) {}
    ~TEssai() override { ++GDetruitsInterfacables; }
    int Valeur() override { return FValeur; }

private:
    int FValeur;
};

// Takes and drops a reference on itself while it is being built.
class TCompteDansConstructeur : public TObjetInterfacable
{
public:
    TCompteDansConstructeur() : TObjetInterfacable(true) { Ref<IInterface> temporaire(AsIInterface()); }
    ~TCompteDansConstructeur() override { ++GDetruitsInterfacables; }
};

// A container that counts what it receives.
class TConteneurEssai : public TObjetInterfacable, public IAutre
{
public:
    TConteneurEssai() : TObjetInterfacable(true) {}
    ~TConteneurEssai() override { ++GDetruitsInterfacables; }
    int Autre() override { return 42; }
    int AddRefsRecus = 0;

    HRESULT QueryInterface(const TGUID& AIID, void** AObjet) override
    {
        return TObjetInterfacable::QueryInterface(AIID, AObjet);
    }
    int32_t _AddRef() override
    {
        ++AddRefsRecus;
        return TObjetInterfacable::_AddRef();
    }
    int32_t _Release() override { return TObjetInterfacable::_Release(); }
    bool ObtenirInterface(const TGUID& AIID, void*& AInterface) override
    {
        if (orv_detail::TrouverInterface<TConteneurEssai, IAutre>(this, AIID, AInterface))
            return true;
        return TObjetInterfacable::ObtenirInterface(AIID, AInterface);
    }
};

// An extensible object that is itself the extension of another one.
class TExtensibleEssai : public TObjetInterfacableExtensible, public IAutre
{
    ORV_INTERFACES(TObjetInterfacableExtensible, IAutre)
public:
    ~TExtensibleEssai() override { ++GDetruitsInterfacables; }
    int Autre() override { return 7; }
};

class ObjetInterfacable : public ::testing::Test
{
protected:
    void SetUp() override { GDetruitsInterfacables = 0; }
};

} // namespace

TEST_F(ObjetInterfacable, FreeAtZeroAndOwnedObjects)
{
    {
        Ref<IEssai> r = CreerRef<TEssai>(true, 7);
        EXPECT_EQ(r->Valeur(), 7);
    }
    EXPECT_EQ(GDetruitsInterfacables, 1);

    // Not free-at-zero: survives its count returning to 0; LibererQuandInutilise frees it.
    TEssai* possede = Creer<TEssai>(false);
    {
        Ref<IEssai> r(possede);
    }
    EXPECT_EQ(GDetruitsInterfacables, 1);
    EXPECT_EQ(possede->CompteurPropre(), 0);
    possede->LibererQuandInutilise();
    EXPECT_EQ(GDetruitsInterfacables, 2);

    // Handed over while referenced: freed by the last release.
    TEssai* cede = Creer<TEssai>(false);
    Ref<IEssai> tenu(cede);
    cede->LibererQuandInutilise();
    EXPECT_EQ(GDetruitsInterfacables, 2);
    tenu = nullptr;
    EXPECT_EQ(GDetruitsInterfacables, 3);
}

TEST_F(ObjetInterfacable, CountReachingZeroDuringConstructionDoesNotFree)
{
    Ref<IInterface> r(VersIInterface(Creer<TCompteDansConstructeur>()));
    EXPECT_EQ(GDetruitsInterfacables, 0);
    r = nullptr;
    EXPECT_EQ(GDetruitsInterfacables, 1);
}

TEST_F(ObjetInterfacable, QueryInterfaceAnswersTheClassTable)
{
    Ref<IEssai> essai = CreerRef<TEssai>(true, 3);
    EXPECT_TRUE(Supports<IAvecConteneur>(essai));
    EXPECT_TRUE(Supports<IInterface>(essai));
    void* sortie = reinterpret_cast<void*>(1);
    EXPECT_EQ(essai->QueryInterface(IAutre::IID, &sortie), E_NOINTERFACE);
    EXPECT_EQ(sortie, nullptr);
    EXPECT_THROW(As<IAutre>(essai), EIntfCastError);
    EXPECT_FALSE(As<IAutre>(static_cast<IEssai*>(nullptr)));
}

TEST_F(ObjetInterfacable, AttachingMovesReferencesToTheContainer)
{
    Ref<IAutre> conteneur = CreerRef<TConteneurEssai>();
    auto* c = static_cast<TConteneurEssai*>(conteneur.get());
    TEssai* partie = Creer<TEssai>(true, 5);
    Ref<IEssai> r1(partie), r2(partie), r3(partie);
    EXPECT_EQ(partie->CompteurPropre(), 3);
    int avant = c->AddRefsRecus;

    ASSERT_TRUE(partie->SetConteneur(conteneur.get(), false));
    EXPECT_EQ(c->AddRefsRecus - avant, 3);
    EXPECT_EQ(partie->CompteurPropre(), 0);
    EXPECT_EQ(c->CompteurPropre(), 4);
    // The part's _AddRef answers the container's count.
    EXPECT_EQ(partie->_AddRef(), 5);
    partie->_Release();

    // A second container is refused and the first is kept.
    Ref<IAutre> autre = CreerRef<TConteneurEssai>();
    EXPECT_FALSE(partie->SetConteneur(autre.get(), true));
    EXPECT_EQ(partie->GetConteneur().get(), VersIInterface(conteneur.get()));

    // Without delegation, queries stay with the part.
    EXPECT_FALSE(Supports<IAutre>(r1));
    r1 = nullptr;
    r2 = nullptr;
    r3 = nullptr;
    EXPECT_EQ(c->CompteurPropre(), 1);
    // The container does not own the part here: its creator frees it.
    TObject::Free(partie);
}

TEST_F(ObjetInterfacable, DelegationAndReleaseThroughThePartFreesIt)
{
    auto* c = Creer<TConteneurEssai>();
    auto* partie = Creer<TEssai>(true, 9);
    ASSERT_TRUE(partie->SetConteneur(c->AsIInterface(), true));
    {
        Ref<IEssai> parLaPartie(partie);
        EXPECT_EQ(c->CompteurPropre(), 1);
        // Delegated queries reach the container.
        Ref<IAutre> autre = Supports<IAutre>(parLaPartie);
        ASSERT_TRUE(autre);
        EXPECT_EQ(autre->Autre(), 42);
        EXPECT_FALSE(Supports<IEssai>(parLaPartie));
        autre = nullptr;
    }
    // The container reached 0 through a release made on the part: the container frees
    // itself, and so does the free-at-zero part.
    EXPECT_EQ(GDetruitsInterfacables, 2);
}

TEST_F(ObjetInterfacable, RootContainerOfNestedParts)
{
    Ref<IAutre> racine = CreerRef<TConteneurEssai>();
    auto* milieu = Creer<TConteneurEssai>();
    auto* feuille = Creer<TEssai>(true, 1);
    ASSERT_TRUE(milieu->SetConteneur(VersIInterface(racine.get()), false));
    ASSERT_TRUE(feuille->SetConteneur(milieu->AsIInterface(), false));
    // The root answers as IAvecConteneur, whichever interface it was attached through.
    IInterface* racineAvecConteneur = static_cast<TConteneurEssai*>(racine.get())->AsIInterface();
    EXPECT_EQ(GetConteneurRacine(static_cast<IEssai*>(feuille)).get(), racineAvecConteneur);
    EXPECT_EQ(GetConteneurRacine(VersIInterface(racine.get())).get(), racineAvecConteneur);
    TObject::Free(feuille);
    TObject::Free(milieu);
}

TEST_F(ObjetInterfacable, ExtensionsAnswerTheirGuidAndDieWithTheObject)
{
    {
        Ref<IInterfaceExtensible> objet = CreerRef<TObjetInterfacableExtensible>();
        auto* extension = Creer<TEssai>(true, 12);
        EXPECT_TRUE(objet->AjouterExtension(IEssai::IID, extension));
        Ref<IEssai> via = Supports<IEssai>(objet);
        ASSERT_TRUE(via);
        EXPECT_EQ(via->Valeur(), 12);
        via = nullptr;

        // Unsupported GUID, duplicate GUID, and an extension already attached: refused.
        auto* deuxieme = Creer<TEssai>(true, 13);
        Ref<IEssai> tenue(deuxieme);
        EXPECT_FALSE(objet->AjouterExtension(IAutre::IID, deuxieme));
        EXPECT_FALSE(objet->AjouterExtension(IEssai::IID, deuxieme));
        EXPECT_FALSE(objet->AjouterExtension(IAvecConteneur::IID, extension));
        tenue = nullptr;
        EXPECT_EQ(GDetruitsInterfacables, 1);
    }
    // The object took its extension with it.
    EXPECT_EQ(GDetruitsInterfacables, 2);
}

namespace {

// Which reference is the last one dropped on an extensible object holding two extensions.
enum class DerniereReference { Objet, PremiereExtension, SecondeExtension };

struct CasDerniereReference
{
    const char* Nom;
    DerniereReference Derniere;
};

void PrintTo(const CasDerniereReference& ACas, std::ostream* ASortie)
{
    *ASortie << ACas.Nom;
}

class ExtensionsEtDerniereReference : public ::testing::TestWithParam<CasDerniereReference>
{
protected:
    void SetUp() override { GDetruitsInterfacables = 0; }
};

} // namespace

// The object frees its extensions while the release that brought it to 0 may still be running in
// one of them: that release must not touch the extension's memory after the object is gone.
TEST_P(ExtensionsEtDerniereReference, TheObjectAndItsExtensionsDieOnceWhicheverReferenceGoesLast)
{
    Ref<IInterface> derniere;
    {
        Ref<IInterfaceExtensible> objet = CreerRef<TObjetInterfacableExtensible>();
        ASSERT_TRUE(objet->AjouterExtension(IEssai::IID, Creer<TEssai>(true, 1)));
        auto* seconde = Creer<TConteneurEssai>();
        ASSERT_TRUE(objet->AjouterExtension(IAutre::IID, static_cast<IAvecConteneur*>(seconde)));
        switch (GetParam().Derniere) {
        case DerniereReference::Objet: derniere = Ref<IInterface>(VersIInterface(objet.get())); break;
        case DerniereReference::PremiereExtension:
            derniere = Ref<IInterface>(VersIInterface(Supports<IEssai>(objet).get()));
            break;
        case DerniereReference::SecondeExtension:
            derniere = Ref<IInterface>(VersIInterface(Supports<IAutre>(objet).get()));
            break;
        }
        ASSERT_TRUE(derniere);
    }
    EXPECT_EQ(GDetruitsInterfacables, 0);
    derniere = nullptr;
    EXPECT_EQ(GDetruitsInterfacables, 2);
}

INSTANTIATE_TEST_SUITE_P(
    ObjetInterfacable, ExtensionsEtDerniereReference,
    ::testing::Values(CasDerniereReference{"Objet", DerniereReference::Objet},
                      CasDerniereReference{"PremiereExtension", DerniereReference::PremiereExtension},
                      CasDerniereReference{"SecondeExtension", DerniereReference::SecondeExtension}),
    [](const ::testing::TestParamInfo<CasDerniereReference>& AInfo) { return std::string(AInfo.param.Nom); });

// An owner may free its object while references to it remain: they stay usable, and the last of
// them finishes the destruction and gives the memory back.
TEST_F(ObjetInterfacable, ReferencesKeptAfterAnExplicitFreeStayValidUntilTheLastGoes)
{
    for (bool libererAZero : {false, true}) {
        SCOPED_TRACE(libererAZero ? "free-at-zero" : "owned");
        GDetruitsInterfacables = 0;
        TEssai* objet = Creer<TEssai>(libererAZero, 4);
        Ref<IEssai> premiere(objet);
        Ref<IEssai> seconde(objet);
        TObject::Free(objet);
        EXPECT_EQ(premiere->Valeur(), 4);
        // A reference taken and dropped meanwhile does not end it early.
        Ref<IAvecConteneur> passagere = Supports<IAvecConteneur>(premiere);
        ASSERT_TRUE(passagere);
        passagere = nullptr;
        premiere = nullptr;
        EXPECT_EQ(seconde->Valeur(), 4);
        EXPECT_EQ(GDetruitsInterfacables, 0);
        seconde = nullptr;
        EXPECT_EQ(GDetruitsInterfacables, 1);
    }
}

// The release made on the innermost part runs through both containers, and each of them frees
// its part before that release returns.
TEST_F(ObjetInterfacable, NestedExtensionsDieOnceWhenTheLastReferenceGoesThroughTheInnermost)
{
    Ref<IEssai> interieure;
    {
        Ref<IInterfaceExtensible> exterieur = CreerRef<TObjetInterfacableExtensible>();
        auto* milieu = Creer<TExtensibleEssai>();
        auto* essai = Creer<TEssai>(true, 3);
        ASSERT_TRUE(milieu->AjouterExtension(IEssai::IID, essai));
        ASSERT_TRUE(exterieur->AjouterExtension(IAutre::IID, milieu));
        interieure = Ref<IEssai>(essai);
    }
    EXPECT_EQ(interieure->Valeur(), 3);
    EXPECT_EQ(GDetruitsInterfacables, 0);
    interieure = nullptr;
    EXPECT_EQ(GDetruitsInterfacables, 2);
}

// An owned extensible object freed by its owner while a reference remains through its extension:
// that reference's release finishes the destruction, which frees the extension it runs in.
TEST_F(ObjetInterfacable, AnOwnedExtensibleObjectFreedWhileReferencedThroughItsExtension)
{
    auto* objet = Creer<TObjetInterfacableExtensible>(false);
    ASSERT_TRUE(objet->AjouterExtension(IEssai::IID, Creer<TEssai>(true, 8)));
    Ref<IEssai> parLExtension = Supports<IEssai>(objet);
    ASSERT_TRUE(parLExtension);
    TObject::Free(objet);
    EXPECT_EQ(parLExtension->Valeur(), 8);
    EXPECT_EQ(GDetruitsInterfacables, 0);
    parLExtension = nullptr;
    EXPECT_EQ(GDetruitsInterfacables, 1);
}

// A copy would share the count and the container of the original.
static_assert(!std::is_copy_constructible_v<TObjetInterfacable> && !std::is_copy_assignable_v<TObjetInterfacable>);

namespace {

struct CasOperationCompteur
{
    const char* Nom;
    void (*Operation)(IInterface* AObjet);
};

void PrintTo(const CasOperationCompteur& ACas, std::ostream* ASortie)
{
    *ASortie << ACas.Nom;
}

class ObjetInterfacableDeathTest : public ::testing::TestWithParam<CasOperationCompteur>
{};

} // namespace

// Counts are plain increments that only the main thread may change: debug builds stop at the
// first change made elsewhere, before a lost update can free an object under its holder.
TEST_P(ObjetInterfacableDeathTest, ACountChangedOffTheMainThreadStopsDebugBuilds)
{
#ifdef NDEBUG
    GTEST_SKIP() << "only debug builds check the thread of a count";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Ref<IEssai> objet = CreerRef<TEssai>(true, 5);
    IInterface* brut = objet.get();
    const auto operation = GetParam().Operation;
    EXPECT_DEATH(
        {
            std::thread ailleurs([&] { operation(brut); });
            ailleurs.join();
        },
        "off the main thread");
    EXPECT_EQ(objet->Valeur(), 5);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    ObjetInterfacable, ObjetInterfacableDeathTest,
    ::testing::Values(CasOperationCompteur{"AddRef", [](IInterface* AObjet) { AObjet->_AddRef(); }},
                      CasOperationCompteur{"Release", [](IInterface* AObjet) { AObjet->_Release(); }}),
    [](const ::testing::TestParamInfo<CasOperationCompteur>& AInfo) { return std::string(AInfo.param.Nom); });

// A thread that declares it holds the lock guarding the objects it counts (or that they are its
// own) may count them; scopes nest, and once the last one is closed the check is back.
TEST(ObjetInterfacablePorteeDeathTest, ADeclaredScopeLetsAnotherThreadCount)
{
#ifdef NDEBUG
    GTEST_SKIP() << "only debug builds check the thread of a count";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TEssai* essai = Creer<TEssai>(true, 6);
    Ref<IEssai> objet(essai);
    IInterface* brut = objet.get();
    std::thread([brut] {
        TPorteeComptageHorsThreadPrincipal portee;
        Ref<IInterface> ailleurs(brut);
        {
            TPorteeComptageHorsThreadPrincipal imbriquee;
            Ref<IInterface> encore(brut);
        }
        Ref<IInterface> apresLImbriquee(brut);
    }).join();
    EXPECT_EQ(essai->CompteurPropre(), 1);
    EXPECT_DEATH(
        {
            std::thread([brut] {
                {
                    TPorteeComptageHorsThreadPrincipal fermee;
                }
                brut->_AddRef();
            }).join();
        },
        "off the main thread");
#endif
}

// The memory of a destroyed object goes back at once (a part destroyed by a release running in
// it, as soon as that release returns): in sanitizer builds a reference kept past the end is
// reported, never served by memory kept behind the object.
TEST(ObjetInterfacableMemoireDeathTest, AReferenceKeptPastTheDestructionIsReported)
{
#ifndef ORV_ADDRESS_SANITIZER
    GTEST_SKIP() << "only AddressSanitizer builds report the use of freed memory";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // An owned object freed by its owner once nothing holds it.
    TEssai* possede = Creer<TEssai>(false, 1);
    {
        Ref<IEssai> passagere(possede);
    }
    IEssai* restePossede = possede;
    TObject::Free(possede);
    EXPECT_DEATH(restePossede->Valeur(), "heap-use-after-free");

    // A free-at-zero part that dies with its container's last reference, dropped through it.
    auto* conteneur = Creer<TConteneurEssai>();
    auto* partie = Creer<TEssai>(true, 2);
    ASSERT_TRUE(partie->SetConteneur(conteneur->AsIInterface(), true));
    Ref<IEssai> parLaPartie(partie);
    IEssai* restePartie = partie;
    parLaPartie = nullptr;
    EXPECT_DEATH(restePartie->Valeur(), "heap-use-after-free");

    // Extensions freed by the object while the last release runs in one of them.
    IEssai* resteExtension = nullptr;
    {
        Ref<IInterfaceExtensible> objet = CreerRef<TObjetInterfacableExtensible>();
        ASSERT_TRUE(objet->AjouterExtension(IEssai::IID, Creer<TEssai>(true, 3)));
        Ref<IEssai> parLExtension = Supports<IEssai>(objet);
        resteExtension = parLExtension.get();
        objet = nullptr;
    }
    EXPECT_DEATH(resteExtension->Valeur(), "heap-use-after-free");
#endif
}

} // namespace orv
