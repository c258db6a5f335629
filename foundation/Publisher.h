#pragma once
// Publishers: notifications routed along a tree of event paths (lists of words) to the
// callbacks subscribed at any depth, with deactivation counts per path.

#include "platform/rtl/DynArray.h"
#include "platform/rtl/Object.h"
#include "platform/rtti/Methode.h"

#include <QString>
#include <any>
#include <cstdint>
#include <vector>

namespace orv {

class TPublisher;

// The argument travels untyped, as the notifier and its callbacks agree.
using TypeArgNotification = std::any;
// A callback: the publisher, the words of the path below the callback's node, the argument.
using TypeCallbackNotification =
    TMethode<void(TPublisher* ASender, TOpenArray<QString> AEvenement, TypeArgNotification& AArg)>;
using TypeEvenement = std::vector<QString>;

class TNoeudEvenement : public TObject
{
    ORV_CLASSE(TNoeudEvenement, TObject)
public:
    TNoeudEvenement(const QString& AContenu, TNoeudEvenement* AParent);
    ~TNoeudEvenement() override;

    QString FContenu;
    int32_t FNbDesactivations = 0;
    TNoeudEvenement* FParent;
    int32_t FNiveau;
    uint32_t FHashContenu;
    std::vector<TNoeudEvenement*> FSuffixes;
    std::vector<TypeCallbackNotification> FCallbacks;

    // The child for AMot; nil when none.
    TNoeudEvenement* Suffixe(const QString& AMot, uint32_t AHash) const;
    static uint32_t Hash(const QString& AMot);
};

class TPublisher : public TObject
{
    ORV_CLASSE(TPublisher, TObject)
public:
    TPublisher();
    ~TPublisher() override;
    TPublisher(const TPublisher&) = delete;
    TPublisher& operator=(const TPublisher&) = delete;

    // Answers whether the callback was added (it is not added twice to one path).
    bool Abonner(TOpenArray<QString> AEvenement, const TypeCallbackNotification& ACallback);
    bool AbonnerATout(const TypeCallbackNotification& ACallback);
    // Removes every occurrence from the deepest existing node of the path; answers whether one
    // was there.
    bool Desabonner(TOpenArray<QString> AEvenement, const TypeCallbackNotification& ACallback);
    bool AbonnerOuDesabonner(bool AAbonner, TOpenArray<QString> AEvenement, const TypeCallbackNotification& ACallback);
    // Clears every callback; the paths stay.
    void ViderAbonnes();
    // Calls the callbacks from the path's node up to the root, the deeper first; nothing when
    // a node on the way is deactivated. A callback that raises stops the notification.
    void Notifier(TOpenArray<QString> AEvenement, TypeArgNotification& AArg);
    // Nested: two deactivations need two activations.
    void ActivationEvenement(TOpenArray<QString> AEvenement, bool AActiver);

    const TNoeudEvenement* Racine() const { return FRacine; }

private:
    TNoeudEvenement* TrouverNoeud(TOpenArray<QString> AEvenement, bool AIgnorerDesactivations) const;
    TNoeudEvenement* CreerChemin(TOpenArray<QString> AEvenement);
    // Removes the node and the ancestors left without use; deferred while notifying, since
    // callbacks may unsubscribe while their nodes are being walked.
    void Nettoyer(TNoeudEvenement* ANoeud);
    void NettoyerArbre(TNoeudEvenement* ANoeud);

    class TNotificationEnCours
    {
    public:
        explicit TNotificationEnCours(TPublisher& APublisher);
        ~TNotificationEnCours();
        TNotificationEnCours(const TNotificationEnCours&) = delete;
        TNotificationEnCours& operator=(const TNotificationEnCours&) = delete;

    private:
        TPublisher& FPublisher;
    };

    TNoeudEvenement* FRacine;
    int32_t FNotificationsEnCours = 0;
    bool FNettoyageDiffere = false;
};

enum class TypeOperation : uint8_t {
    cNotifGenerique,
    cNotifAvantCreation,
    cNotifApresCreation,
    cNotifAvantModification,
    cNotifApresModification,
    cNotifAvantSuppression,
    cNotifApresSuppression
};
BOOST_DESCRIBE_ENUM(TypeOperation, cNotifGenerique, cNotifAvantCreation, cNotifApresCreation, cNotifAvantModification,
                    cNotifApresModification, cNotifAvantSuppression, cNotifApresSuppression)

// Notifications of programming interfaces ("API" paths) and of the single-user lock ("MONO").
class TPublisherStd : public TPublisher
{
    ORV_CLASSE(TPublisherStd, TPublisher)
public:
    virtual bool NotificationsSuspendues() = 0;
    virtual void InhiberEvenementsBase();
    virtual void DesinhiberEvenementsBase();

    // "API", AObjetRef, then the operation's word unless generic with AID 0, then AID unless 0.
    static TypeEvenement EvenementApi(const QString& AObjetRef, TypeOperation AOperation, uint32_t AID);
    // "API" followed by the words.
    static TypeEvenement EvenementApi(TOpenArray<QString> AMorceaux);
    void NotifierApi(const QString& AObjetRef, TypeOperation AOperation, uint32_t AID, TypeArgNotification& AArg);

    void InhiberAffichage();
    void DesinhiberAffichage();
    void BloquerApi();
    void DebloquerApi();
    bool GetBlocageApi() const { return FCompteurBlocageApi > 0; }

    // Decoders of the words a callback receives; a missing word counts as absent.
    static QString MotOperation(TypeOperation AOperation);
    static TypeOperation QuelleOperation(const QString& AMorceauEvt);
    static uint32_t QuelArticle(const QString& AMorceauEvt);
    static uint32_t Article(TOpenArray<QString> AEvenement);
    static void OpEtArticle(TOpenArray<QString> AEvenement, TypeOperation& AOperation, uint32_t& AArticle);
    static void NetXiOpEtArticle(TOpenArray<QString> AEvenement, QString& ANomTable, TypeOperation& AOperation,
                                 uint32_t& AArticle);
    static void OpEtParametre(TOpenArray<QString> AEvenement, TypeOperation& AOperation, QString& ANomParametre);

protected:
    int32_t FCompteurInhibationAffichage = 0;
    int32_t FCompteurBlocageApi = 0;
};

} // namespace orv
