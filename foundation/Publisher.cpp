/*
 * Delivers events, which are lists of words, to the callbacks subscribed to them or to any of
 * their prefixes. The subscriptions form a tree with one word per node: a notification goes down
 * to the deepest node that matches, then climbs to the root and calls the callbacks of each node
 * with the words below it. A deactivation counted on a node stops the events that pass through it.
 * Nodes without callbacks, children or deactivations are removed, but not while a notification is
 * climbing the tree. The standard publisher builds "API" events on top of this and reads their
 * words back.
 */
#include "foundation/Publisher.h"

#include <QHash>
#include <algorithm>

namespace orv {

namespace {

// Gives an empty string past the end, so the decoding methods accept events shorter than they
// expect.
QString Mot(TOpenArray<QString> AEvenement, size_t AIndice)
{
    return AIndice < AEvenement.size() ? AEvenement[AIndice] : QString();
}

const QString& MotApi()
{
    static const QString mot = QStringLiteral("API");
    return mot;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Nodes

TNoeudEvenement::TNoeudEvenement(const QString& AContenu, TNoeudEvenement* AParent)
    : FContenu(AContenu), FParent(AParent), FNiveau(AParent ? AParent->FNiveau + 1 : 0), FHashContenu(Hash(AContenu))
{}

// Frees the whole subtree but does not take the node out of its parent's list: whoever frees a
// single node must erase it there first.
TNoeudEvenement::~TNoeudEvenement()
{
    for (TNoeudEvenement* suffixe : FSuffixes)
        TObject::Free(suffixe);
}

uint32_t TNoeudEvenement::Hash(const QString& AMot)
{
    return uint32_t(qHash(AMot));
}

TNoeudEvenement* TNoeudEvenement::Suffixe(const QString& AMot, uint32_t AHash) const
{
    // The hash only spares most string comparisons; the words are still compared, as two different
    // words can share a hash.
    for (TNoeudEvenement* suffixe : FSuffixes)
        if (suffixe->FHashContenu == AHash && suffixe->FContenu == AMot)
            return suffixe;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Publisher

TPublisher::TPublisher() : FRacine(Creer<TNoeudEvenement>(QString(), nullptr)) {}

TPublisher::~TPublisher()
{
    TObject::Free(FRacine);
}

// Returns the deepest existing node on the event's path, which may stand for a prefix only: its
// FNiveau tells how many words matched. The result is null only when a deactivated node is met and
// AIgnorerDesactivations is false.
TNoeudEvenement* TPublisher::TrouverNoeud(TOpenArray<QString> AEvenement, bool AIgnorerDesactivations) const
{
    TNoeudEvenement* noeud = FRacine;
    while (true) {
        // Tested before the length, so that the root and the event's own last node count as well
        // as those between.
        if (noeud->FNbDesactivations > 0 && !AIgnorerDesactivations)
            return nullptr;
        if (size_t(noeud->FNiveau) == AEvenement.size())
            return noeud;
        const QString& mot = AEvenement[size_t(noeud->FNiveau)];
        TNoeudEvenement* suivant = noeud->Suffixe(mot, TNoeudEvenement::Hash(mot));
        if (suivant == nullptr)
            return noeud;
        noeud = suivant;
    }
}

TNoeudEvenement* TPublisher::CreerChemin(TOpenArray<QString> AEvenement)
{
    // Deactivated nodes are crossed here, so the result is not null and a path can be created
    // under them. With only {"API"} in the tree, {"API", "T", "X"} gives the node of level 1, and
    // the loop adds "T" then "X".
    TNoeudEvenement* noeud = TrouverNoeud(AEvenement, true);
    while (size_t(noeud->FNiveau) < AEvenement.size()) {
        auto* suffixe = Creer<TNoeudEvenement>(AEvenement[size_t(noeud->FNiveau)], noeud);
        noeud->FSuffixes.push_back(suffixe);
        noeud = suffixe;
    }
    return noeud;
}

bool TPublisher::Abonner(TOpenArray<QString> AEvenement, const TypeCallbackNotification& ACallback)
{
    TNoeudEvenement* noeud = CreerChemin(AEvenement);
    // A callback is held once per node, so a single Desabonner undoes a subscription however often
    // it was asked for.
    if (std::find(noeud->FCallbacks.begin(), noeud->FCallbacks.end(), ACallback) != noeud->FCallbacks.end())
        return false;
    noeud->FCallbacks.push_back(ACallback);
    return true;
}

bool TPublisher::AbonnerATout(const TypeCallbackNotification& ACallback)
{
    // The empty event is the root, which every delivered notification reaches last and with all
    // its words.
    return Abonner({}, ACallback);
}

bool TPublisher::Desabonner(TOpenArray<QString> AEvenement, const TypeCallbackNotification& ACallback)
{
    TNoeudEvenement* noeud = TrouverNoeud(AEvenement, true);
    if (std::erase(noeud->FCallbacks, ACallback) == 0)
        return false;
    Nettoyer(noeud);
    return true;
}

bool TPublisher::AbonnerOuDesabonner(bool AAbonner, TOpenArray<QString> AEvenement,
                                     const TypeCallbackNotification& ACallback)
{
    return AAbonner ? Abonner(AEvenement, ACallback) : Desabonner(AEvenement, ACallback);
}

// Removes the callbacks only: the nodes and their deactivation counts stay, so an event that was
// deactivated remains so for later subscribers.
void TPublisher::ViderAbonnes()
{
    std::vector<TNoeudEvenement*> aParcourir{FRacine};
    while (!aParcourir.empty()) {
        TNoeudEvenement* noeud = aParcourir.back();
        aParcourir.pop_back();
        noeud->FCallbacks.clear();
        aParcourir.insert(aParcourir.end(), noeud->FSuffixes.begin(), noeud->FSuffixes.end());
    }
}

void TPublisher::Notifier(TOpenArray<QString> AEvenement, TypeArgNotification& AArg)
{
    TNoeudEvenement* noeud = TrouverNoeud(AEvenement, false);
    if (noeud == nullptr)
        return;
    // Nodes stay in place until the outermost notification ends, then those left without use
    // go, also when a callback raised.
    TNotificationEnCours enCours(*this);
    // Most specific subscribers first. Deactivations were checked on the way down, so one made by
    // a callback applies from the next notification.
    for (; noeud != nullptr; noeud = noeud->FParent) {
        if (noeud->FCallbacks.empty())
            continue;
        // A copy, because a callback may subscribe or unsubscribe on this very node and so change
        // the vector being walked. A callback removed meanwhile is still called in this pass.
        const std::vector<TypeCallbackNotification> callbacks = noeud->FCallbacks;
        // For {"API", "T", "ApresCreation", "12"}, a subscriber to {"API", "T"} (level 2) receives
        // {"ApresCreation", "12"}, and one to {"API"} receives all but the first word.
        const TOpenArray<QString> mots(AEvenement.subspan(std::min(size_t(noeud->FNiveau), AEvenement.size())));
        for (const TypeCallbackNotification& callback : callbacks)
            callback(this, mots, AArg);
    }
}

void TPublisher::ActivationEvenement(TOpenArray<QString> AEvenement, bool AActiver)
{
    // The node must exist to carry the count, even when nobody subscribed to the event; otherwise
    // the search would stop at its parent and let the event through.
    TNoeudEvenement* noeud = CreerChemin(AEvenement);
    if (AActiver)
        --noeud->FNbDesactivations;
    else
        ++noeud->FNbDesactivations;
    Nettoyer(noeud);
}

TPublisher::TNotificationEnCours::TNotificationEnCours(TPublisher& APublisher) : FPublisher(APublisher)
{
    ++FPublisher.FNotificationsEnCours;
}

TPublisher::TNotificationEnCours::~TNotificationEnCours()
{
    // Notifications nest when a callback notifies in turn; only the end of the outermost one
    // cleans up, as the outer ones still hold node pointers.
    if (--FPublisher.FNotificationsEnCours == 0 && FPublisher.FNettoyageDiffere) {
        FPublisher.FNettoyageDiffere = false;
        FPublisher.NettoyerArbre(FPublisher.FRacine);
    }
}

// Removes the node if it has no use left, then each ancestor that this leaves without use, and
// stops at the first one still needed. The root has no parent and so is kept.
void TPublisher::Nettoyer(TNoeudEvenement* ANoeud)
{
    if (FNotificationsEnCours > 0) {
        FNettoyageDiffere = true;
        return;
    }
    while (ANoeud->FParent != nullptr && ANoeud->FNbDesactivations == 0 && ANoeud->FCallbacks.empty() &&
           ANoeud->FSuffixes.empty()) {
        TNoeudEvenement* parent = ANoeud->FParent;
        std::erase(parent->FSuffixes, ANoeud);
        TObject::Free(ANoeud);
        ANoeud = parent;
    }
}

// Walks the children by descending index because a freed child erases itself from the list being
// walked; those still to visit keep their indexes.
void TPublisher::NettoyerArbre(TNoeudEvenement* ANoeud)
{
    // Children first, so that a parent emptied by its children goes too.
    for (size_t i = ANoeud->FSuffixes.size(); i-- > 0;)
        NettoyerArbre(ANoeud->FSuffixes[i]);
    if (ANoeud->FParent != nullptr && ANoeud->FNbDesactivations == 0 && ANoeud->FCallbacks.empty() &&
        ANoeud->FSuffixes.empty()) {
        std::erase(ANoeud->FParent->FSuffixes, ANoeud);
        TObject::Free(ANoeud);
    }
}

// ---------------------------------------------------------------------------------------------
// Standard publisher

void TPublisherStd::InhiberEvenementsBase()
{
    // Each call adds a deactivation of its own on the "API" node, so each needs its own
    // DesinhiberEvenementsBase. They add up with the one InhiberAffichage holds.
    ActivationEvenement({MotApi()}, false);
}

void TPublisherStd::DesinhiberEvenementsBase()
{
    ActivationEvenement({MotApi()}, true);
}

QString TPublisherStd::MotOperation(TypeOperation AOperation)
{
    // Indexed by the value of TypeOperation: the words must stay in the order of the enumeration.
    static const QString mots[] = {
        QStringLiteral("NotifGenerique"),    QStringLiteral("AvantCreation"),     QStringLiteral("ApresCreation"),
        QStringLiteral("AvantModification"), QStringLiteral("ApresModification"), QStringLiteral("AvantSuppression"),
        QStringLiteral("ApresSuppression"),
    };
    return mots[size_t(AOperation)];
}

TypeEvenement TPublisherStd::EvenementApi(const QString& AObjetRef, TypeOperation AOperation, uint32_t AID)
{
    TypeEvenement evenement{MotApi(), AObjetRef};
    // The generic operation is left out when there is no ID, giving {"API", "T"}, but written when
    // there is one, {"API", "T", "NotifGenerique", "12"}, so that the ID keeps its position for
    // the decoders.
    if (AOperation != TypeOperation::cNotifGenerique || AID != 0)
        evenement.push_back(MotOperation(AOperation));
    if (AID != 0)
        evenement.push_back(QString::number(AID));
    return evenement;
}

TypeEvenement TPublisherStd::EvenementApi(TOpenArray<QString> AMorceaux)
{
    TypeEvenement evenement{MotApi()};
    evenement.insert(evenement.end(), AMorceaux.begin(), AMorceaux.end());
    return evenement;
}

void TPublisherStd::NotifierApi(const QString& AObjetRef, TypeOperation AOperation, uint32_t AID,
                                TypeArgNotification& AArg)
{
    if (!NotificationsSuspendues())
        Notifier(EvenementApi(AObjetRef, AOperation, AID), AArg);
}

void TPublisherStd::InhiberAffichage()
{
    // Only the first of nested calls deactivates "API"; the others just count, and the last
    // DesinhiberAffichage activates it again.
    if (FCompteurInhibationAffichage == 0)
        ActivationEvenement({MotApi()}, false);
    ++FCompteurInhibationAffichage;
}

void TPublisherStd::DesinhiberAffichage()
{
    if (FCompteurInhibationAffichage == 0)
        return;
    if (--FCompteurInhibationAffichage == 0)
        ActivationEvenement({MotApi()}, true);
}

void TPublisherStd::BloquerApi()
{
    if (NotificationsSuspendues())
        return;
    // Only the first block and the last release are announced. Their events start with "MONO", so
    // a deactivation of "API" does not hold them back.
    if (++FCompteurBlocageApi == 1) {
        TypeArgNotification vide;
        Notifier({QStringLiteral("MONO"), QStringLiteral("ON")}, vide);
    }
}

void TPublisherStd::DebloquerApi()
{
    if (NotificationsSuspendues() || FCompteurBlocageApi < 1)
        return;
    if (--FCompteurBlocageApi == 0) {
        TypeArgNotification vide;
        Notifier({QStringLiteral("MONO"), QStringLiteral("OFF")}, vide);
    }
}

TypeOperation TPublisherStd::QuelleOperation(const QString& AMorceauEvt)
{
    for (uint8_t i = 0; i <= uint8_t(TypeOperation::cNotifApresSuppression); ++i)
        if (MotOperation(TypeOperation(i)) == AMorceauEvt)
            return TypeOperation(i);
    // Unknown and empty words also end here, so the caller can't tell them from a real generic
    // notification.
    return TypeOperation::cNotifGenerique;
}

uint32_t TPublisherStd::QuelArticle(const QString& AMorceauEvt)
{
    bool ok = false;
    uint32_t article = AMorceauEvt.toUInt(&ok, 10);
    // 0 means no article, as in EvenementApi; it is also the result for an empty word, a word that
    // is not a number or one too large for 32 bits.
    return ok ? article : 0;
}

uint32_t TPublisherStd::Article(TOpenArray<QString> AEvenement)
{
    return QuelArticle(Mot(AEvenement, 0));
}

void TPublisherStd::OpEtArticle(TOpenArray<QString> AEvenement, TypeOperation& AOperation, uint32_t& AArticle)
{
    AOperation = QuelleOperation(Mot(AEvenement, 0));
    AArticle = QuelArticle(Mot(AEvenement, 1));
}

// Expects the words left to a subscriber to {"API"}; OpEtArticle expects those left one level
// lower, after the table name.
void TPublisherStd::NetXiOpEtArticle(TOpenArray<QString> AEvenement, QString& ANomTable, TypeOperation& AOperation,
                                     uint32_t& AArticle)
{
    ANomTable = Mot(AEvenement, 0);
    AOperation = QuelleOperation(Mot(AEvenement, 1));
    AArticle = QuelArticle(Mot(AEvenement, 2));
}

void TPublisherStd::OpEtParametre(TOpenArray<QString> AEvenement, TypeOperation& AOperation, QString& ANomParametre)
{
    AOperation = QuelleOperation(Mot(AEvenement, 0));
    ANomParametre = Mot(AEvenement, 1);
}

} // namespace orv
