#include "foundation/ObjetInterfacable.h"

#include <gtest/gtest.h>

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

int GDetruits = 0;

class TEssai : public TObjetInterfacable, public IEssai
{
    ORV_INTERFACES(TObjetInterfacable, IEssai)
public:
    explicit TEssai(bool ALibererAZero = true, int AValeur = 0) : TObjetInterfacable(ALibererAZero), FValeur(AValeur)
    {
    }
    ~TEssai() override { ++GDetruits; }
    int Valeur() override { return FValeur; }

private:
    int FValeur;
};

// Takes and drops a reference on itself while it is being built.
class TCompteDansConstructeur : public TObjetInterfacable
{
public:
    TCompteDansConstructeur() : TObjetInterfacable(true)
    {
        Ref<IInterface> temporaire(AsIInterface());
    }
    ~TCompteDansConstructeur() override { ++GDetruits; }
};

// A container that counts what it receives.
class TConteneurEssai : public TObjetInterfacable, public IAutre
{
public:
    TConteneurEssai() : TObjetInterfacable(true) {}
    ~TConteneurEssai() override { ++GDetruits; }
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

class ObjetInterfacable : public ::testing::Test
{
protected:
    void SetUp() override { GDetruits = 0; }
};

} // namespace

TEST_F(ObjetInterfacable, FreeAtZeroAndOwnedObjects)
{
    {
        Ref<IEssai> r = CreerRef<TEssai>(true, 7);
        EXPECT_EQ(r->Valeur(), 7);
    }
    EXPECT_EQ(GDetruits, 1);

    // Not free-at-zero: survives its count returning to 0; LibererQuandInutilise frees it.
    TEssai* possede = Creer<TEssai>(false);
    {
        Ref<IEssai> r(possede);
    }
    EXPECT_EQ(GDetruits, 1);
    EXPECT_EQ(possede->CompteurPropre(), 0);
    possede->LibererQuandInutilise();
    EXPECT_EQ(GDetruits, 2);

    // Handed over while referenced: freed by the last release.
    TEssai* cede = Creer<TEssai>(false);
    Ref<IEssai> tenu(cede);
    cede->LibererQuandInutilise();
    EXPECT_EQ(GDetruits, 2);
    tenu = nullptr;
    EXPECT_EQ(GDetruits, 3);
}

TEST_F(ObjetInterfacable, CountReachingZeroDuringConstructionDoesNotFree)
{
    Ref<IInterface> r = VersRefIInterface(Creer<TCompteDansConstructeur>());
    EXPECT_EQ(GDetruits, 0);
    r = nullptr;
    EXPECT_EQ(GDetruits, 1);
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
    EXPECT_EQ(GDetruits, 2);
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
        EXPECT_EQ(GDetruits, 1);
    }
    // The object took its extension with it.
    EXPECT_EQ(GDetruits, 2);
}
