/*
 * Tests a registry that gives interfaces and classes one shared description object each, found
 * again by GUID, by class or by name. Most tests build a registry of their own, so what they
 * register stays apart. The last two use the process-wide singleton from several threads and hold
 * its lock around each access. The small class chain and the extension interface below serve as
 * material to register.
 */
#include "foundation/MetaInfo.h"

#include <gtest/gtest.h>

#include <thread>

namespace orv {

namespace {

class TNiveau1 : public TObject
{
    ORV_CLASSE(TNiveau1, TObject)
};
class TNiveau2 : public TNiveau1
{
    ORV_CLASSE(TNiveau2, TNiveau1)
};
class TNiveau3 : public TNiveau2
{
    ORV_CLASSE(TNiveau3, TNiveau2)
};

namespace autre {
// Same name as a class above, another class.
class TNiveau1 : public TObject
{
    ORV_CLASSE(TNiveau1, TObject)
};
} // namespace autre

constexpr TGUID GuidA = "{A0000000-0000-0000-0000-000000000001}"_guid;
constexpr TGUID GuidB = "{A0000000-0000-0000-0000-000000000002}"_guid;

struct IExtensionEssai : IInterface
{
    static constexpr TGUID IID = "{A0000000-0000-0000-0000-0000000000EE}"_guid;
    virtual int Valeur() = 0;

protected:
    // Protected and not virtual, so nobody can delete an object through this interface; its
    // lifetime is left to the references.
    ~IExtensionEssai() = default;
};

class TExtensionEssai : public TObjetInterfacable, public IExtensionEssai
{
    ORV_INTERFACES(TObjetInterfacable, IExtensionEssai)
public:
    TExtensionEssai() : TObjetInterfacable(true) {}
    int Valeur() override { return 12; }
};

} // namespace

TEST(MetaInfo, InterfacesAreRegisteredOnceByGuidUnderNameAndAliases)
{
    TListeMetaInfo liste;
    Ref<IMetaInfo> a = liste.GetMetaInfo(GuidA, QStringLiteral("IFoo"), {QStringLiteral("Alias")});
    EXPECT_EQ(a->GetNom(), QStringLiteral("IFoo"));
    // The same GUID answers the first object; the second name is not registered.
    Ref<IMetaInfo> encore = liste.GetMetaInfo(GuidA, QStringLiteral("IBar"));
    EXPECT_EQ(encore, a);
    EXPECT_FALSE(liste.GetMetaInfoParNom(QStringLiteral("IBar")));

    // Lookup ignores case, and an alias serves as well as the name.
    for (const char* nom : {"IFoo", "IFOO", "ifoo", "alias"}) {
        EXPECT_EQ(liste.GetMetaInfoParNom(QString::fromLatin1(nom)), a) << nom;
    }
    EXPECT_EQ(liste.GetGuidMetaInfo(a.get()), GuidA);

    // A name that two meta-information carry (a name and another's alias) finds neither.
    liste.GetMetaInfo(GuidB, QStringLiteral("IAutre"), {QStringLiteral("IFoo")});
    EXPECT_FALSE(liste.GetMetaInfoParNom(QStringLiteral("IFoo")));
    // Only the shared name is lost; the second entry can still be found by the name that it alone
    // carries.
    EXPECT_TRUE(liste.GetMetaInfoParNom(QStringLiteral("IAutre")));

    // Accented names compare in upper case too.
    liste.GetMetaInfo("{A0000000-0000-0000-0000-000000000003}"_guid, QStringLiteral("Été"));
    EXPECT_TRUE(liste.GetMetaInfoParNom(QStringLiteral("ÉTÉ")));
}

TEST(MetaInfo, ClassesGetTheirAncestorsMetaInformationOnce)
{
    TListeMetaInfo liste;
    // Asking for the lowest class in an empty registry has to register TNiveau2, TNiveau1 and
    // TObject as well, since the parents are followed below.
    Ref<IMetaInfoClasse> m3 = liste.GetMetaInfoClasse(TNiveau3::Classe());
    ASSERT_TRUE(m3);
    // A class is named in upper case, while the interface above kept its spelling "IFoo".
    EXPECT_EQ(m3->GetNom(), QStringLiteral("TNIVEAU3"));
    EXPECT_EQ(m3->GetClasse(), TNiveau3::Classe());
    Ref<IMetaInfoClasse> m2 = m3->GetMetaInfoParent();
    Ref<IMetaInfoClasse> m1 = m2->GetMetaInfoParent();
    Ref<IMetaInfoClasse> racine = m1->GetMetaInfoParent();
    EXPECT_EQ(m2->GetClasse(), TNiveau2::Classe());
    EXPECT_EQ(m1->GetClasse(), TNiveau1::Classe());
    EXPECT_EQ(racine->GetClasse(), TObject::Classe());
    // TObject ends the chain with an empty reference, which a loop over the parents can use to
    // stop.
    EXPECT_FALSE(racine->GetMetaInfoParent());

    // Asking again creates nothing.
    EXPECT_EQ(liste.GetMetaInfoClasse(TNiveau3::Classe()), m3);
    EXPECT_EQ(liste.GetMetaInfoClasse(TNiveau1::Classe()), m1);
    // Whatever the spelling: the class's own (an order's name as it travels) or another.
    for (const char* nom : {"tniveau2", "TNiveau2", "TNIVEAU2"}) {
        EXPECT_EQ(liste.GetMetaInfoParNom(QString::fromLatin1(nom)), Ref<IMetaInfo>(m2)) << nom;
    }
    EXPECT_FALSE(liste.GetMetaInfoClasse(nullptr));

    // Two classes of one name share a name list: the name finds neither.
    Ref<IMetaInfoClasse> homonyme = liste.GetMetaInfoClasse(autre::TNiveau1::Classe());
    // Classes are told apart by their class reference, not by name. Each of the two still finds
    // its own object below, although the name now finds none.
    EXPECT_NE(homonyme, m1);
    EXPECT_FALSE(liste.GetMetaInfoParNom(QStringLiteral("TNIVEAU1")));
    EXPECT_FALSE(liste.GetMetaInfoParNom(QStringLiteral("TNiveau1")));
    EXPECT_EQ(liste.GetMetaInfoClasse(TNiveau1::Classe()), m1);
    EXPECT_EQ(liste.GetMetaInfoClasse(autre::TNiveau1::Classe()), homonyme);
}

TEST(MetaInfo, ClassGuidIsDrawnOnceThenFoundByGuid)
{
    TListeMetaInfo liste;
    Ref<IMetaInfoClasse> meta = liste.GetMetaInfoClasse(TNiveau2::Classe());
    // The class was registered without a GUID, so this query changes the registry: it gives one
    // and records it. Later calls must answer the same value.
    TGUID guid = liste.GetGuidMetaInfo(meta.get());
    EXPECT_FALSE(guid.EstNul());
    EXPECT_EQ(liste.GetGuidMetaInfo(meta.get()), guid);
    // Registered under that GUID: a request by GUID answers it.
    EXPECT_EQ(liste.GetMetaInfo(guid, QStringLiteral("ignoré")), Ref<IMetaInfo>(meta));
}

TEST(MetaInfo, ExtensionsAndOwnClassAreAnsweredByQueries)
{
    TListeMetaInfo liste;
    Ref<IMetaInfo> meta = liste.GetMetaInfo("{A0000000-0000-0000-0000-000000000010}"_guid, QStringLiteral("IExt"));
    EXPECT_FALSE(Supports<IExtensionEssai>(meta));
    // The temporary reference ends with this statement, so the description must take a reference
    // of its own to the extension; the call to Valeur below depends on it.
    EXPECT_TRUE(meta->AjouterExtension(IExtensionEssai::IID, CreerRef<TExtensionEssai>().get()));
    Ref<IExtensionEssai> extension = Supports<IExtensionEssai>(meta);
    ASSERT_TRUE(extension);
    EXPECT_EQ(extension->Valeur(), 12);

    Ref<IAvecMetaInfoClasse> avec = Supports<IAvecMetaInfoClasse>(meta);
    Ref<IMetaInfoClasse> classe;
    // The description object is itself an instance of a class, and answers that class's
    // description through the output parameter.
    avec->GetMetaInfoClasse(classe);
    EXPECT_EQ(classe->GetClasse(), TMetaInfo::Classe());
}

TEST(MetaInfo, SingletonAndItsCriticalSectionServeSeveralThreads)
{
    // The singleton outlives the test, so each test that uses it registers a GUID and a name of
    // its own.
    Ref<IMetaInfo> meta = TSingletonMetaInfo::GetMetaInfo("{A0000000-0000-0000-0000-000000000020}"_guid,
                                                          QStringLiteral("IMetaInfoSingletonEssai"));
    int compteur = 0;
    std::vector<std::thread> fils;
    for (int i = 0; i < 4; ++i)
        fils.emplace_back([&] {
            for (int j = 0; j < 1000; ++j) {
                // Held for one turn only, so the threads can alternate. The counter is a plain int
                // with no other protection; without the lock, increments could be lost and the
                // total fall below 4 * 1000.
                TVerrouMetaInfo verrou;
                ++compteur;
            }
        });
    for (auto& f : fils)
        f.join();
    EXPECT_EQ(compteur, 4000);
    EXPECT_EQ(TSingletonMetaInfo::GetMetaInfoParNom(QStringLiteral("IMETAINFOSINGLETONESSAI")), meta);
}

// Code on other threads looks meta-information up under the registry's section: the counts of
// the shared objects change there, guarded by the section, and end where they started.
TEST(MetaInfo, LookupsUnderTheSectionServeOtherThreads)
{
    Ref<IMetaInfo> meta = TSingletonMetaInfo::GetMetaInfo("{A0000000-0000-0000-0000-000000000021}"_guid,
                                                          QStringLiteral("IMetaInfoAutresThreads"));
    // The interface pointer is cast to the implementing class in order to read its reference
    // count.
    auto* objet = dynamic_cast<TObjetInterfacable*>(meta.get());
    ASSERT_NE(objet, nullptr);
    // Taken while meta holds its reference, so that one is part of the starting count.
    const int32_t avant = objet->CompteurPropre();
    int trouves = 0;
    std::vector<std::thread> fils;
    for (int i = 0; i < 4; ++i)
        fils.emplace_back([&] {
            for (int j = 0; j < 200; ++j) {
                // Must be declared before trouve. Locals are destroyed in reverse order, so the
                // reference found is given up while the section is still held; the other way
                // round, the count would change outside it. The lock also covers the increment of
                // trouves.
                TVerrouMetaInfo verrou;
                Ref<IMetaInfo> trouve = TSingletonMetaInfo::GetMetaInfoParNom(QStringLiteral("IMETAINFOAUTRESTHREADS"));
                if (trouve == meta)
                    ++trouves;
            }
        });
    for (auto& f : fils)
        f.join();
    EXPECT_EQ(trouves, 800);
    // Read after the threads are joined, when none of them can still hold a reference. A
    // difference would mean a lost or doubled count change.
    EXPECT_EQ(objet->CompteurPropre(), avant);
}

} // namespace orv
