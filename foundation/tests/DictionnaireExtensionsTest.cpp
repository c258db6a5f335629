#include "foundation/DictionnaireExtensions.h"
#include "foundation/ObservateurExtensions.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

namespace orv {

namespace {

constexpr TGUID GA = "{A0000000-0000-0000-0000-00000000000A}"_guid;
constexpr TGUID GB = "{B0000000-0000-0000-0000-00000000000B}"_guid;
constexpr TGUID GC = "{C0000000-0000-0000-0000-00000000000C}"_guid;

struct IPremier : IInterface
{
    static constexpr TGUID IID = "{12121212-0000-0000-0000-000000000001}"_guid;
    virtual int Un() = 0;

protected:
    ~IPremier() = default;
};

struct ISecond : IInterface
{
    static constexpr TGUID IID = "{12121212-0000-0000-0000-000000000002}"_guid;
    virtual int Deux() = 0;

protected:
    ~ISecond() = default;
};

int GDetruits = 0;

class TX : public TObjetInterfacable, public IPremier, public ISecond
{
    ORV_INTERFACES(TObjetInterfacable, IPremier, ISecond)
public:
    TX() : TObjetInterfacable(true) {}
    ~TX() override { ++GDetruits; }
    int Un() override { return 1; }
    int Deux() override { return 2; }
};

class TY : public TObjetInterfacable
{
public:
    TY() : TObjetInterfacable(true) {}
};

class Extensions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TSingletonDictionnaireExtensions::ViderExtensions();
        GDetruits = 0;
    }
    void TearDown() override { TSingletonDictionnaireExtensions::ViderExtensions(); }
};

} // namespace

TEST_F(Extensions, RemovingOneGuidRemovesTheSamePointerUnderOthersThenFrees)
{
    {
        Ref<IPremier> x = CreerRef<TX>();
        TSingletonDictionnaireExtensions::AjouterExtensions({GA, GB}, x);
    }
    EXPECT_EQ(GDetruits, 0);
    EXPECT_TRUE(TSingletonDictionnaireExtensions::GetExtension(GB));
    TSingletonDictionnaireExtensions::SupprimerExtension(GA);
    EXPECT_FALSE(TSingletonDictionnaireExtensions::GetExtension(GA));
    EXPECT_FALSE(TSingletonDictionnaireExtensions::GetExtension(GB));
    EXPECT_EQ(GDetruits, 1);
    // Removing an absent GUID does nothing.
    TSingletonDictionnaireExtensions::SupprimerExtension(GC);
}

TEST_F(Extensions, DifferentInterfacePointersOfOneObjectStaySeparate)
{
    Ref<TX> x = CreerRef<TX>();
    TSingletonDictionnaireExtensions::AjouterExtension(GA, Ref<IPremier>(x));
    TSingletonDictionnaireExtensions::AjouterExtension(GB, Ref<ISecond>(x));
    TSingletonDictionnaireExtensions::SupprimerExtension(GA);
    EXPECT_FALSE(TSingletonDictionnaireExtensions::GetExtension(GA));
    Ref<ISecond> b = As<ISecond>(TSingletonDictionnaireExtensions::GetExtension(GB));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Deux(), 2);
}

TEST_F(Extensions, DuplicateStopsTheListAndKeepsEarlierEntries)
{
    Ref<IPremier> x = CreerRef<TX>();
    try {
        TSingletonDictionnaireExtensions::AjouterExtensions({GA, GB, GA}, x);
        FAIL() << "duplicate accepted";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Doublons non autorisés"));
    }
    EXPECT_TRUE(TSingletonDictionnaireExtensions::GetExtension(GA));
    EXPECT_TRUE(TSingletonDictionnaireExtensions::GetExtension(GB));
}

TEST_F(Extensions, AnswersNilOffTheMainThread)
{
    Ref<IPremier> x = CreerRef<TX>();
    TSingletonDictionnaireExtensions::AjouterExtension(IPremier::IID, x);
    bool trouveAilleurs = true;
    bool trouveParGetter = true;
    std::thread t([&] {
        trouveAilleurs = bool(TSingletonDictionnaireExtensions::GetExtension(IPremier::IID));
        trouveParGetter = bool(GetExtensionThreadPrincipal<IPremier>());
    });
    t.join();
    EXPECT_FALSE(trouveAilleurs);
    EXPECT_FALSE(trouveParGetter);
    EXPECT_TRUE(GetExtensionThreadPrincipal<IPremier>());
}

TEST_F(Extensions, GetterForms)
{
    // Absent: nil, false, and the mandatory form's message.
    EXPECT_FALSE(GetExtensionInterface<IPremier>());
    Ref<IPremier> sortie;
    EXPECT_FALSE(GetExtensionInterface(sortie));
    try {
        GetExtensionObligatoire<IPremier>("IPremier");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Erreur interne : Extension \"IPremier\" non trouvée"));
    }
    // Registered under a GUID its object does not implement: the cast raises.
    TSingletonDictionnaireExtensions::AjouterExtension(ISecond::IID, VersIInterface(Creer<TY>()));
    EXPECT_THROW(GetExtensionInterface<ISecond>(), EIntfCastError);
    // Present.
    TSingletonDictionnaireExtensions::AjouterExtension(IPremier::IID, CreerRef<TX>());
    EXPECT_TRUE(GetExtensionInterface(sortie));
    EXPECT_EQ(sortie->Un(), 1);
}

TEST_F(Extensions, FormatterListsClassNames)
{
    EXPECT_EQ(TSingletonDictionnaireExtensions::FormatterExtensions(), QString());
    TSingletonDictionnaireExtensions::AjouterExtension(GA, CreerRef<TX>());
    TSingletonDictionnaireExtensions::AjouterExtension(GB, VersIInterface(Creer<TY>()));
    EXPECT_EQ(TSingletonDictionnaireExtensions::FormatterExtensions(), QStringLiteral("\"TX\", \"TY\""));
}

// The witness is told what changed and only that: not a refused duplicate, not the removal of
// an absent GUID, and each GUID a removal took out with the same pointer.
TEST_F(Extensions, TheWitnessIsToldEachRegistrationAndEachGuidRemoved)
{
    std::vector<std::pair<TypeChangementExtension, TGUID>> vus;
    TObservateurExtensions precedent = DefinirObservateurExtensions(
        [&vus](TypeChangementExtension AChangement, const TGUID& AGuid) { vus.emplace_back(AChangement, AGuid); });
    {
        Ref<TX> x = CreerRef<TX>();
        TSingletonDictionnaireExtensions::AjouterExtensions({GA, GB}, Ref<IPremier>(x));
        TSingletonDictionnaireExtensions::AjouterExtension(GC, Ref<ISecond>(x));
        EXPECT_THROW(TSingletonDictionnaireExtensions::AjouterExtension(GA, Ref<ISecond>(x)), EListError);
    }
    TSingletonDictionnaireExtensions::SupprimerExtension(GB);
    TSingletonDictionnaireExtensions::SupprimerExtension(GA);
    TSingletonDictionnaireExtensions::SupprimerExtension(GC);
    DefinirObservateurExtensions(std::move(precedent));
    constexpr auto ajout = TypeChangementExtension::CE_Ajout;
    constexpr auto retrait = TypeChangementExtension::CE_Retrait;
    const std::vector<std::pair<TypeChangementExtension, TGUID>> attendus{{ajout, GA},   {ajout, GB},   {ajout, GC},
                                                                          {retrait, GB}, {retrait, GA}, {retrait, GC}};
    EXPECT_EQ(vus, attendus);
}

} // namespace orv
