/*
 * Exercises a publisher that keeps its callbacks in a tree of words: a notification names a path
 * from the root, and the callbacks along it run from the deepest node up to the root. Each test
 * builds its own publisher and listeners that append to one journal, so a comparison of the
 * journal checks who was called, in what order and with which words. Where the tree's shape
 * matters, the nodes are counted from the root. The last test turns to the registry that lets two
 * objects find each other by GUID without keeping each other alive.
 */
#include "foundation/Publisher.h"
#include "foundation/ReferencementMutuel.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>

namespace orv {

namespace {

// Replaces the suspension query with a plain flag, so that a test can mute and revive
// notifications between two calls without going through the inhibition counters.
class TPublisherEssai : public TPublisherStd
{
    ORV_CLASSE(TPublisherEssai, TPublisherStd)
public:
    bool NotificationsSuspendues() override { return Suspendues; }
    bool Suspendues = false;
};

// A callback that records the words it receives.
struct TEcouteur
{
    // Writes one entry made of the listener's name and the words in brackets, so words T and 12
    // give "api[T,12]" and no words give "api[]". The entry is written before Reaction runs, so it
    // stays in the journal even when Reaction unsubscribes the listener or throws.
    void Recevoir(TPublisher*, TOpenArray<QString> AEvenement, TypeArgNotification&)
    {
        QStringList mots;
        for (const QString& mot : AEvenement)
            mots << mot;
        Journal->push_back(Nom + QStringLiteral("[") + mots.join(u',') + QStringLiteral("]"));
        // Reaction is optional, and calling an empty std::function would throw
        // std::bad_function_call.
        if (Reaction)
            Reaction();
    }
    // Binds the method to this listener. Callbacks made by separate calls on the same listener
    // count as the same subscription, which is what lets the tests unsubscribe with a freshly made
    // one.
    TypeCallbackNotification Callback() { return TypeCallbackNotification::De<&TEcouteur::Recevoir>(this); }

    QString Nom;
    // Borrowed from the test, and shared by its listeners so that the order between them shows.
    QStringList* Journal;
    std::function<void()> Reaction;
};

// Counts the node itself and then its descendants by recursion, so a bare root gives 1 and a
// single path of three words gives 4. The node must not be null.
int32_t NombreNoeuds(const TNoeudEvenement* ANoeud)
{
    int32_t nombre = 1;
    for (const TNoeudEvenement* suffixe : ANoeud->FSuffixes)
        nombre += NombreNoeuds(suffixe);
    return nombre;
}

} // namespace

TEST(Publisher, CallbacksReceiveTheWordsBelowTheirNodeDeeperFirst)
{
    TPublisherEssai publisher;
    QStringList journal;
    TEcouteur api{QStringLiteral("api"), &journal, {}};
    TEcouteur table{QStringLiteral("table"), &journal, {}};
    TEcouteur tout{QStringLiteral("tout"), &journal, {}};
    EXPECT_TRUE(publisher.Abonner({QStringLiteral("API")}, api.Callback()));
    // The same callback on the same node is refused, and the journal below shows that "api" is
    // called once.
    EXPECT_FALSE(publisher.Abonner({QStringLiteral("API")}, api.Callback()));
    EXPECT_TRUE(publisher.Abonner({QStringLiteral("API"), QStringLiteral("T")}, table.Callback()));
    EXPECT_TRUE(publisher.AbonnerATout(tout.Callback()));

    TypeArgNotification arg;
    // The full path is API, T, ApresCreation, 12. Each listener gets what follows its own node:
    // two words below API,T, three below API, and all four at the root.
    publisher.NotifierApi(QStringLiteral("T"), TypeOperation::cNotifApresCreation, 12, arg);
    EXPECT_EQ(journal,
              QStringList({QStringLiteral("table[ApresCreation,12]"), QStringLiteral("api[T,ApresCreation,12]"),
                           QStringLiteral("tout[API,T,ApresCreation,12]")}));

    journal.clear();
    publisher.Suspendues = true;
    publisher.NotifierApi(QStringLiteral("T"), TypeOperation::cNotifApresCreation, 12, arg);
    EXPECT_TRUE(journal.isEmpty());
    publisher.Suspendues = false;
    // The path now stops exactly at the node of "table", which is called with no words at all.
    publisher.Notifier({QStringLiteral("API"), QStringLiteral("T")}, arg);
    EXPECT_EQ(journal,
              QStringList({QStringLiteral("table[]"), QStringLiteral("api[T]"), QStringLiteral("tout[API,T]")}));
}

TEST(Publisher, ApiPathsAndDecoders)
{
    using V = TypeEvenement;
    // A generic operation with article 0 adds nothing to the path.
    EXPECT_EQ(TPublisherStd::EvenementApi(QStringLiteral("T"), TypeOperation::cNotifGenerique, 0), V({"API", "T"}));
    // With an article, even the generic operation is written out, so that the number keeps its
    // place after the operation.
    EXPECT_EQ(TPublisherStd::EvenementApi(QStringLiteral("T"), TypeOperation::cNotifGenerique, 5),
              V({"API", "T", "NotifGenerique", "5"}));
    EXPECT_EQ(TPublisherStd::EvenementApi(QStringLiteral("T"), TypeOperation::cNotifAvantSuppression, 0),
              V({"API", "T", "AvantSuppression"}));
    EXPECT_EQ(TPublisherStd::EvenementApi({QStringLiteral("A"), QStringLiteral("B")}), V({"API", "A", "B"}));

    EXPECT_EQ(TPublisherStd::QuelleOperation(QStringLiteral("ApresCreation")), TypeOperation::cNotifApresCreation);
    // The comparison is case-sensitive, and an unknown word falls back to the generic operation.
    EXPECT_EQ(TPublisherStd::QuelleOperation(QStringLiteral("apresCreation")), TypeOperation::cNotifGenerique);
    EXPECT_EQ(TPublisherStd::QuelArticle(QStringLiteral("42")), 42u);
    // The whole word must be a number: "4x" gives 0, not 4.
    EXPECT_EQ(TPublisherStd::QuelArticle(QStringLiteral("4x")), 0u);
    EXPECT_EQ(TPublisherStd::Article({}), 0u);
    TypeOperation operation{};
    // Starts at 9 so that the 0 expected below proves the decoder writes the article even when the
    // path has none.
    uint32_t article = 9;
    TPublisherStd::OpEtArticle({QStringLiteral("AvantModification")}, operation, article);
    EXPECT_EQ(operation, TypeOperation::cNotifAvantModification);
    EXPECT_EQ(article, 0u);
    QString table;
    // This decoder takes the table from the first word and only then the operation and the
    // article.
    TPublisherStd::NetXiOpEtArticle({QStringLiteral("XI"), QStringLiteral("ApresSuppression"), QStringLiteral("7")},
                                    table, operation, article);
    EXPECT_EQ(table, QStringLiteral("XI"));
    EXPECT_EQ(operation, TypeOperation::cNotifApresSuppression);
    EXPECT_EQ(article, 7u);
    QString parametre;
    TPublisherStd::OpEtParametre({QStringLiteral("AvantCreation"), QStringLiteral("P")}, operation, parametre);
    EXPECT_EQ(parametre, QStringLiteral("P"));
}

TEST(Publisher, InhibitionsNestAndLockNotificationsCount)
{
    TPublisherEssai publisher;
    QStringList journal;
    TEcouteur api{QStringLiteral("api"), &journal, {}};
    TEcouteur mono{QStringLiteral("mono"), &journal, {}};
    publisher.Abonner({QStringLiteral("API")}, api.Callback());
    publisher.Abonner({QStringLiteral("MONO")}, mono.Callback());
    TypeArgNotification arg;

    publisher.InhiberAffichage();
    publisher.InhiberAffichage();
    // Two inhibitions and one release leave one in force, so the next notification is still
    // silent.
    publisher.DesinhiberAffichage();
    publisher.NotifierApi(QStringLiteral("T"), TypeOperation::cNotifGenerique, 0, arg);
    EXPECT_TRUE(journal.isEmpty());
    publisher.DesinhiberAffichage();
    // A release beyond the last inhibition must do no harm: the notification that follows gets
    // through.
    publisher.DesinhiberAffichage();
    publisher.NotifierApi(QStringLiteral("T"), TypeOperation::cNotifGenerique, 0, arg);
    EXPECT_EQ(journal, QStringList({QStringLiteral("api[T]")}));

    journal.clear();
    publisher.InhiberEvenementsBase();
    publisher.NotifierApi(QStringLiteral("T"), TypeOperation::cNotifGenerique, 0, arg);
    publisher.DesinhiberEvenementsBase();
    publisher.BloquerApi();
    // The locks nest too. Over the whole sequence the MONO listener hears a single ON and a single
    // OFF, despite two calls to lock and three to unlock.
    publisher.BloquerApi();
    EXPECT_TRUE(publisher.GetBlocageApi());
    publisher.DebloquerApi();
    publisher.DebloquerApi();
    publisher.DebloquerApi();
    EXPECT_FALSE(publisher.GetBlocageApi());
    EXPECT_EQ(journal, QStringList({QStringLiteral("mono[ON]"), QStringLiteral("mono[OFF]")}));

    // A deactivated ancestor silences the whole path, the root's callbacks included.
    journal.clear();
    // Without the deactivation, this root subscription and the one on MONO would both receive the
    // notification below.
    publisher.AbonnerATout(api.Callback());
    publisher.ActivationEvenement({QStringLiteral("MONO")}, false);
    publisher.Notifier({QStringLiteral("MONO"), QStringLiteral("X")}, arg);
    EXPECT_TRUE(journal.isEmpty());
}

TEST(Publisher, EmptyNodesGoWithTheirLastCallbackAndDeactivationsKeepThem)
{
    TPublisherEssai publisher;
    QStringList journal;
    TEcouteur e{QStringLiteral("e"), &journal, {}};
    const TypeEvenement chemin{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    publisher.Abonner(chemin, e.Callback());
    // The root plus A, B and C.
    EXPECT_EQ(NombreNoeuds(publisher.Racine()), 4);
    // Node A exists on the way to C but holds no callback of its own, so there is nothing to
    // remove.
    EXPECT_FALSE(publisher.Desabonner({QStringLiteral("A")}, e.Callback()));
    EXPECT_TRUE(publisher.Desabonner(chemin, e.Callback()));
    // Removing the only callback empties C, then B and A in turn; only the root stays.
    EXPECT_EQ(NombreNoeuds(publisher.Racine()), 1);

    publisher.ActivationEvenement({QStringLiteral("A"), QStringLiteral("B")}, false);
    // Deactivating creates the missing nodes A and B, since the state has to be kept somewhere.
    EXPECT_EQ(NombreNoeuds(publisher.Racine()), 3);
    publisher.ActivationEvenement({QStringLiteral("A"), QStringLiteral("B")}, true);
    // Activation balances the deactivation, so the two nodes have nothing left to hold and go.
    EXPECT_EQ(NombreNoeuds(publisher.Racine()), 1);
    // More activations than deactivations leave a node that is not deactivated but stays.
    publisher.ActivationEvenement({QStringLiteral("A")}, true);
    EXPECT_EQ(NombreNoeuds(publisher.Racine()), 2);
    publisher.Abonner({QStringLiteral("A")}, e.Callback());
    TypeArgNotification arg;
    publisher.Notifier({QStringLiteral("A")}, arg);
    EXPECT_EQ(journal, QStringList({QStringLiteral("e[]")}));
    publisher.ViderAbonnes();
    publisher.Notifier({QStringLiteral("A")}, arg);
    // The size is still 1 because the second notification found no callback.
    EXPECT_EQ(journal.size(), 1);
}

TEST(Publisher, SubscriptionsChangedDuringANotificationCountFromTheNextOne)
{
    TPublisherEssai publisher;
    QStringList journal;
    TEcouteur feuille{QStringLiteral("feuille"), &journal, {}};
    TEcouteur autre{QStringLiteral("autre"), &journal, {}};
    TEcouteur racine{QStringLiteral("racine"), &journal, {}};
    TEcouteur nouveau{QStringLiteral("nouveau"), &journal, {}};
    const TypeEvenement chemin{QStringLiteral("A"), QStringLiteral("B")};
    publisher.Abonner(chemin, feuille.Callback());
    publisher.Abonner(chemin, autre.Callback());
    publisher.AbonnerATout(racine.Callback());
    // The leaf unsubscribes everyone there (its node empties) and subscribes a newcomer.
    feuille.Reaction = [&] {
        publisher.Desabonner(chemin, feuille.Callback());
        // "autre" loses its subscription before its turn but is still called in this round, while
        // "nouveau" has to wait for the next one.
        publisher.Desabonner(chemin, autre.Callback());
        publisher.Abonner(chemin, nouveau.Callback());
    };
    TypeArgNotification arg;
    publisher.Notifier(chemin, arg);
    EXPECT_EQ(journal,
              QStringList({QStringLiteral("feuille[]"), QStringLiteral("autre[]"), QStringLiteral("racine[A,B]")}));
    journal.clear();
    publisher.Notifier(chemin, arg);
    EXPECT_EQ(journal, QStringList({QStringLiteral("nouveau[]"), QStringLiteral("racine[A,B]")}));

    // Unsubscribing during a notification removes the emptied nodes once it ends.
    journal.clear();
    nouveau.Reaction = [&] { publisher.Desabonner(chemin, nouveau.Callback()); };
    publisher.Notifier(chemin, arg);
    // Only the root is left, with its own callback; A and B went when "nouveau" unsubscribed.
    EXPECT_EQ(NombreNoeuds(publisher.Racine()), 1);
    // A callback that raises stops the notification; the exception reaches the notifier.
    racine.Reaction = [] { throw EAbort(); };
    // The path no longer has nodes of its own, yet the notification still reaches the root, whose
    // callback throws.
    EXPECT_THROW(publisher.Notifier(chemin, arg), EAbort);
}

namespace {

// Holds its link by a counted reference, while the link does not count the object in return. A
// counted reference both ways would form a cycle and neither destructor would run.
class TObjetLie : public TObjetInterfacable
{
    ORV_CLASSE(TObjetLie, TObjetInterfacable)
public:
    ~TObjetLie() override { ++Detruits; }
    Ref<ILienInterfaces> Lien;
    static inline int Detruits = 0;
};

constexpr TGUID GuidPublieA = "{00000000-0000-0000-0000-00000000000A}"_guid;
constexpr TGUID GuidPublieB = "{00000000-0000-0000-0000-00000000000B}"_guid;

} // namespace

TEST(ReferencementMutuel, LinkedObjectsReachEachOtherWithoutCountingAndTheRegistryGoesWithTheLastLink)
{
    // A plain pointer, as the links keep the registry alive. It must not be used once the last of
    // them has gone.
    auto* registre = Creer<TReferencementMutuelDInterfaces>();
    auto a = CreerRef<TObjetLie>();
    auto b = CreerRef<TObjetLie>();
    a->Lien = registre->GetLienInterfaces(GuidPublieA);
    b->Lien = registre->GetLienInterfaces(GuidPublieB);
    // Asking again for the same GUID gives the same link, not a second one.
    EXPECT_EQ(registre->GetLienInterfaces(GuidPublieA), a->Lien);
    a->Lien->SetInterface(a->AsIInterface());
    b->Lien->SetInterface(b->AsIInterface());
    // Measured after both links are set, so that the differences below come from GetInterfaceDe
    // alone.
    const int32_t compteA = a->CompteurPropre();

    Ref<IInterface> vu;
    b->Lien->GetInterfaceDe(GuidPublieA, vu);
    EXPECT_EQ(vu.get(), a->AsIInterface());
    // The reference handed out is counted for as long as the caller holds it.
    EXPECT_EQ(a->CompteurPropre(), compteA + 1);
    vu = nullptr;
    EXPECT_EQ(a->CompteurPropre(), compteA);

    // A link can also change what is published under another GUID: here the link of a clears the
    // entry of b.
    a->Lien->SetInterfaceDe(GuidPublieB, nullptr);
    EXPECT_FALSE(b->Lien->GetInterface());

    TObjetLie::Detruits = 0;
    a = nullptr;
    b = nullptr;
    // Both objects and both links are gone; the last link freed the registry (the sanitizers
    // report it otherwise).
    EXPECT_EQ(TObjetLie::Detruits, 2);
}

} // namespace orv
