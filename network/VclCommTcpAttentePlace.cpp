// The logged-in connections' wait for room in the partial frames' budget. A logged-in connection
// whose frames come within its own bound is never cut for what the others hold: a read takes no
// more than the room left, and one that finds none leaves the socket unread, so that the system
// holds its peer back, and keeps what it holds. Room comes back as frames end, connections go and
// large frames leave the loop; the waiters are then read again in the order they first waited,
// each promised a read's worth of the room, which the others do not take meanwhile: nobody waits
// for ever behind newcomers. A waiter keeps its rank until the frame it waited for ends.
//
// A connection that holds nothing and is in no line reads within a reserve beyond the budget
// (PartsReserveLecturesNeuves): a login's steps and small calls go on beside a full budget; what
// such a read leaves of a frame begun is held there and the connection then waits in line.
//
// No wait for ever: a holder that is not waiting either ends its frame or makes no progress and
// is closed by the sweep, and either way gives its room back. When the waiters alone hold every
// byte the budget counts and no room is promised, nothing else can give any back: the oldest
// waiter then goes on beyond the budget, alone, until its frame ends. The budget is passed by the
// reserve and one connection's frame at most, within that connection's own bound.

#include "network/VclCommTcp.h"

#include "network/ConstantesProtocole.h"
#include "network/HorlogeReseau.h"
#include "platform/text/Format.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace orv {

namespace {

// As the budget's other lines.
constexpr int NiveauAttente = 2;

} // namespace

uint64_t TCommunicationTcpServeur::CleTramesUtilisateur(const TConnexionTcp& AConnexion) const
{
    const TypeClientIP* racine =
        FTableClientConnecte ? FTableClientConnecte->Racine(AConnexion.Client().IdentConnexion) : nullptr;
    return TPartsDecodages::Cle(racine != nullptr ? *racine : AConnexion.Client());
}

uint64_t TCommunicationTcpServeur::TramesPartiellesUtilisateur(int32_t AIdentConnexion)
{
    const TConnexionTcp* connexion = FTableClientConnecte ? FTableClientConnecte->Connexion(AIdentConnexion) : nullptr;
    if (connexion == nullptr)
        return 0;
    const auto part = FTramesParUtilisateur.find(CleTramesUtilisateur(*connexion));
    return part == FTramesParUtilisateur.end() ? 0 : part->second.Tenus;
}

void TCommunicationTcpServeur::OublierTramesUtilisateur(
    std::unordered_map<uint64_t, TypeTramesUtilisateur>::iterator APart)
{
    if (APart != FTramesParUtilisateur.end() && APart->second.Tenus == 0 && APart->second.Promis == 0 &&
        APart->second.AuDela == 0)
        FTramesParUtilisateur.erase(APart);
}

void TCommunicationTcpServeur::RendrePlaceReservee(TConnexionTcp& AConnexion)
{
    const uint64_t promise = std::exchange(AConnexion.PlaceReservee, 0);
    if (promise == 0)
        return;
    FPlaceReservee -= std::min(FPlaceReservee, promise);
    const auto part = FTramesParUtilisateur.find(AConnexion.ClePlaceReservee);
    if (part != FTramesParUtilisateur.end()) {
        part->second.Promis -= std::min(part->second.Promis, promise);
        OublierTramesUtilisateur(part);
    }
}

uint64_t TCommunicationTcpServeur::PlaceLectureTrames(const TConnexionTcp& AConnexion) const
{
    const int32_t ident = AConnexion.Client().IdentConnexion;
    if (FAuDelaBudget != 0 && ident == FAuDelaBudget)
        return UINT64_MAX;
    // The room promised to the waiters read again is theirs, its own apart.
    const uint64_t tenus = FTotalTramesPartielles + FPlaceReservee - std::min(FPlaceReservee, AConnexion.PlaceReservee);
    // One that holds nothing and is in no line reads within a reserve beyond the budget too.
    const uint64_t limite =
        AConnexion.TailleTrameEnCours == 0 && AConnexion.RangAttentePlace == 0
            ? FBudgetTramesPartielles + FBudgetTramesPartielles / PartsReserveLecturesNeuves
            : FBudgetTramesPartielles;
    const uint64_t place = tenus >= limite ? 0 : limite - tenus;
    // Within its user's share too, reserve included, unless it goes on beyond it.
    const uint64_t cle = CleTramesUtilisateur(AConnexion);
    const auto part = FTramesParUtilisateur.find(cle);
    if (part == FTramesParUtilisateur.end())
        return std::min(place, PartTramesUtilisateur());
    if (part->second.AuDela == ident)
        return place;
    const uint64_t propre = AConnexion.ClePlaceReservee == cle ? AConnexion.PlaceReservee : 0;
    const uint64_t tenusUtilisateur = part->second.Tenus + part->second.Promis - std::min(part->second.Promis, propre);
    const uint64_t partUtilisateur = PartTramesUtilisateur();
    return std::min(place, tenusUtilisateur >= partUtilisateur ? 0 : partUtilisateur - tenusUtilisateur);
}

void TCommunicationTcpServeur::AttendrePlace(TConnexionTcp& AConnexion)
{
    const int32_t ident = AConnexion.Client().IdentConnexion;
    AConnexion.AttendPlace = true;
    RendrePlaceReservee(AConnexion);
    if (AConnexion.RangAttentePlace == 0) {
        AConnexion.RangAttentePlace = ++FDernierRangAttentePlace;
        FAttentePlace.emplace(AConnexion.RangAttentePlace, ident);
    }
    if (ISocketClient* socket = FSocket ? FSocket->Client(AConnexion.Client().SocketClient) : nullptr)
        socket->SuspendreLecture(true);
    TracerReseau(
        Format(VclCommTcp_RS_AttentePlaceTrames_DDD(), {AConnexion.TailleTrameEnCours, ident, FBudgetTramesPartielles}),
        NiveauAttente);
    // It may be the last holder to wait.
    ServirAttentePlace();
}

bool TCommunicationTcpServeur::SortirAttentePlace(TConnexionTcp& AConnexion)
{
    if (AConnexion.RangAttentePlace != 0)
        FAttentePlace.erase(std::exchange(AConnexion.RangAttentePlace, 0));
    RendrePlaceReservee(AConnexion);
    AConnexion.AttendPlace = false;
    const int32_t ident = AConnexion.Client().IdentConnexion;
    bool relache = false;
    if (FAuDelaBudget == ident) {
        FAuDelaBudget = 0;
        relache = true;
    }
    // Its user's other waiters may go on beyond the share in their turn. Looked for by the key it
    // was let go under: its user may have logged in since.
    if (LibererPartAuDela(AConnexion))
        relache = true;
    return relache;
}

bool TCommunicationTcpServeur::LibererPartAuDela(TConnexionTcp& AConnexion)
{
    const auto part = FTramesParUtilisateur.find(std::exchange(AConnexion.ClePartAuDela, 0));
    if (part == FTramesParUtilisateur.end() || part->second.AuDela != AConnexion.Client().IdentConnexion)
        return false;
    part->second.AuDela = 0;
    OublierTramesUtilisateur(part);
    return true;
}

void TCommunicationTcpServeur::RelancerAttentePlace(TConnexionTcp& AConnexion, uint64_t APromise)
{
    AConnexion.AttendPlace = false;
    AConnexion.PlaceReservee = APromise;
    FPlaceReservee += APromise;
    if (APromise > 0) {
        AConnexion.ClePlaceReservee = CleTramesUtilisateur(AConnexion);
        FTramesParUtilisateur[AConnexion.ClePlaceReservee].Promis += APromise;
    }
    // Its silence while it waited was the budget's.
    const TDateTime maintenant = MaintenantReseau();
    AConnexion.DerniereProgressionTrame = maintenant;
    AConnexion.DerniereActivite = maintenant;
    // Its socket tells of its bytes again, which the system held meanwhile; the read comes as
    // any other, never from here, where the room is being counted.
    if (!LectureArretee(AConnexion))
        if (ISocketClient* socket = FSocket ? FSocket->Client(AConnexion.Client().SocketClient) : nullptr)
            socket->SuspendreLecture(false);
    TracerReseau(Format(VclCommTcp_RS_ReprisePlaceTrames_D(), {AConnexion.Client().IdentConnexion}), NiveauAttente);
}

void TCommunicationTcpServeur::ServirAttentePlace()
{
    if (FAttentePlace.empty() || !FTableClientConnecte)
        return;
    const uint64_t partUtilisateur = PartTramesUtilisateur();
    // Each user's waiters first: what they hold, and the oldest. A user whose waiters hold all
    // it holds, at its share, with no room promised to it, has no frame of its own to end and
    // give it room: its oldest waiter goes on beyond the share, alone, until its frame ends.
    struct TypeAttentesUtilisateur
    {
        uint64_t Tenus = 0;
        TConnexionTcp* PlusAncienne = nullptr;
    };
    std::unordered_map<uint64_t, TypeAttentesUtilisateur> attentes;
    for (auto rang = FAttentePlace.begin(); rang != FAttentePlace.end();) {
        TConnexionTcp* connexion = FTableClientConnecte->Connexion(rang->second);
        if (connexion == nullptr || connexion->RangAttentePlace != rang->first) {
            rang = FAttentePlace.erase(rang);
            continue;
        }
        if (connexion->AttendPlace) {
            TypeAttentesUtilisateur& attente = attentes[CleTramesUtilisateur(*connexion)];
            attente.Tenus += connexion->TailleTrameEnCours;
            if (attente.PlusAncienne == nullptr)
                attente.PlusAncienne = connexion;
        }
        ++rang;
    }
    for (const auto& [cle, attente] : attentes) {
        const auto part = FTramesParUtilisateur.find(cle);
        if (part == FTramesParUtilisateur.end() || part->second.AuDela != 0 || part->second.Promis != 0 ||
            part->second.Tenus < partUtilisateur || attente.Tenus < part->second.Tenus)
            continue;
        // Let go beyond another share before (its user changed since): that one's turn is over.
        if (attente.PlusAncienne->ClePartAuDela != cle)
            LibererPartAuDela(*attente.PlusAncienne);
        part->second.AuDela = attente.PlusAncienne->Client().IdentConnexion;
        attente.PlusAncienne->ClePartAuDela = cle;
        TracerReseau(Format(VclCommTcp_RS_AuDelaPartTrames_DD(),
                            {attente.PlusAncienne->TailleTrameEnCours, part->second.AuDela}),
                     NiveauAttente);
    }
    const uint64_t promis = FTotalTramesPartielles + FPlaceReservee;
    uint64_t place = promis >= FBudgetTramesPartielles ? 0 : FBudgetTramesPartielles - promis;
    uint64_t tenusEnAttente = 0;
    TConnexionTcp* plusAncienne = nullptr;
    for (const auto& [rang, ident] : FAttentePlace) {
        TConnexionTcp* connexion = FTableClientConnecte->Connexion(ident);
        if (connexion == nullptr || !connexion->AttendPlace)
            continue;
        // Within its user's share: one whose user holds it takes none of the room the others
        // may use, and waits for its own user's frames to end.
        const auto part = FTramesParUtilisateur.find(CleTramesUtilisateur(*connexion));
        uint64_t placeUtilisateur = partUtilisateur;
        if (part != FTramesParUtilisateur.end() && part->second.AuDela != ident) {
            const uint64_t tenus = part->second.Tenus + part->second.Promis;
            placeUtilisateur = tenus >= partUtilisateur ? 0 : partUtilisateur - tenus;
        } else if (part != FTramesParUtilisateur.end()) {
            placeUtilisateur = UINT64_MAX;
        }
        if (place > 0 && placeUtilisateur > 0) {
            // A read's worth at most each, so that the room goes round those next in line.
            const uint64_t promise = std::min<uint64_t>({place, placeUtilisateur, TailleMaxLectureSocket});
            place -= promise;
            RelancerAttentePlace(*connexion, promise);
        } else {
            tenusEnAttente += connexion->TailleTrameEnCours;
            if (plusAncienne == nullptr)
                plusAncienne = connexion;
        }
    }
    // The waiters hold all the budget holds and nobody read again is about to read: none of them
    // could end a frame, nor would anyone else give room back. The oldest goes on, alone.
    if (plusAncienne != nullptr && FAuDelaBudget == 0 && FPlaceReservee == 0 &&
        tenusEnAttente >= FTotalTramesPartielles) {
        FAuDelaBudget = plusAncienne->Client().IdentConnexion;
        TracerReseau(Format(VclCommTcp_RS_AuDelaBudgetTrames_DD(), {plusAncienne->TailleTrameEnCours, FAuDelaBudget}),
                     NiveauAttente);
        RelancerAttentePlace(*plusAncienne, 0);
    }
}

} // namespace orv
