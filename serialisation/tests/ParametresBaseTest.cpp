/*
 * Checks how a parameter set, an operation and a parameter name become an event path, and which
 * subscribers a notification on that path reaches. Each TReception subscribes through its callback
 * and stores the part of the path below its subscription, so an exact match stores an empty path.
 * The single test subscribes one receiver to a whole set and one to a single parameter, then
 * notifies, inhibits, resumes and unsubscribes.
 */
#include "serialisation/ParametresBase.h"

#include <gtest/gtest.h>

namespace orv {

namespace {

// The empty bodies only make the class concrete; the test uses the object for its class name.
class TParametresEssai : public TParametresBase
{
public:
    void EcrireElements(IFormatter*, TypeClasseFormatSerialisation) override {}
    void LireElements(IFormatter*, TypeClasseFormatSerialisation) override {}
};

class TPublisherEssai : public TPublisherParametresBase
{
public:
    bool NotificationsSuspendues() override { return false; }
};

struct TReception
{
    std::vector<TypeEvenement> Recus;
    // The callback carries the receiver as a bare pointer, so the receiver must stay in place
    // while subscribed. Each call builds the same function and pointer pair, which lets a later
    // call name the subscription to remove.
    TypeCallbackNotification Callback()
    {
        return {[](void* AReception, TPublisher*, TOpenArray<QString> AEvenement, TypeArgNotification&) {
                    static_cast<TReception*>(AReception)->Recus.emplace_back(AEvenement.begin(), AEvenement.end());
                },
                this};
    }
};

} // namespace

TEST(ParametresBase, PathsFollowTheSetTheOperationAndTheName)
{
    Ref<TParametresEssai> parametres = CreerRef<TParametresEssai>();
    const QString classe = parametres->ClassName();
    // A generic operation drops the name: "Port" is given, yet the path ends at the class.
    EXPECT_EQ(
        TPublisherParametresBase::EvenementParametreBase(parametres.get(), TypeOperation::cNotifGenerique, "Port"),
        (TypeEvenement{"PARAMBASE", classe}));
    // An empty name adds no level after the operation.
    EXPECT_EQ(
        TPublisherParametresBase::EvenementParametreBase(parametres.get(), TypeOperation::cNotifApresModification, ""),
        (TypeEvenement{"PARAMBASE", classe, "ApresModification"}));

    TPublisherEssai publisher;
    TReception ensemble;
    TReception port;
    EXPECT_TRUE(publisher.GestionAbonnementParametreBase(true, ensemble.Callback(), parametres.get(), "",
                                                         TypeOperation::cNotifGenerique));
    EXPECT_TRUE(publisher.GestionAbonnementParametreBase(true, port.Callback(), parametres.get(), "Port",
                                                         TypeOperation::cNotifApresModification));
    TypeArgNotification arg;
    publisher.NotifierParametreBase(parametres.get(), TypeOperation::cNotifApresModification, "Port", arg);
    publisher.NotifierParametreBase(parametres.get(), TypeOperation::cNotifApresCreation, "Nom", arg);
    publisher.NotifierParametreBase(parametres.get(), TypeOperation::cNotifGenerique, "Port", arg);
    // Only the first notification matches the full path of this subscription; the other two name
    // another operation and parameter, or stop at the class.
    EXPECT_EQ(port.Recus, std::vector<TypeEvenement>{TypeEvenement{}});
    EXPECT_EQ(ensemble.Recus,
              (std::vector<TypeEvenement>{{"ApresModification", "Port"}, {"ApresCreation", "Nom"}, {}}));

    // Inhibited base events reach nobody, API ones included.
    TReception api;
    publisher.Abonner({QStringLiteral("API")}, api.Callback());
    publisher.InhiberEvenementsBase();
    publisher.NotifierParametreBase(parametres.get(), TypeOperation::cNotifApresModification, "Port", arg);
    publisher.NotifierApi("T", TypeOperation::cNotifApresCreation, 1, arg);
    publisher.DesinhiberEvenementsBase();
    EXPECT_EQ(port.Recus.size(), 1u);
    EXPECT_TRUE(api.Recus.empty());
    publisher.NotifierParametreBase(parametres.get(), TypeOperation::cNotifApresModification, "Port", arg);
    // A count of 2 shows that the event sent while inhibited was dropped, not kept for later,
    // which would have made 3.
    EXPECT_EQ(port.Recus.size(), 2u);

    EXPECT_TRUE(publisher.GestionAbonnementParametreBase(false, port.Callback(), parametres.get(), "Port",
                                                         TypeOperation::cNotifApresModification));
    // The subscription is already gone, so removing it again reports false.
    EXPECT_FALSE(publisher.GestionAbonnementParametreBase(false, port.Callback(), parametres.get(), "Port",
                                                          TypeOperation::cNotifApresModification));
}

} // namespace orv
