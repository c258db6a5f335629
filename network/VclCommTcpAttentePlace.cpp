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
#include <utility>

namespace orv {

namespace {

// As the budget's other lines.
constexpr int NiveauAttente = 2;

} // namespace

uint64_t TCommunicationTcpServeur::PlaceLectureTrames(const TConnexionTcp& AConnexion) const
{
    if (FAuDelaBudget != 0 && AConnexion.Client().IdentConnexion == FAuDelaBudget)
        return UINT64_MAX;
    // The room promised to the waiters read again is theirs, its own apart.
    const uint64_t tenus = FTotalTramesPartielles + FPlaceReservee - std::min(FPlaceReservee, AConnexion.PlaceReservee);
    // One that holds nothing and is in no line reads within a reserve beyond the budget too.
    const uint64_t limite =
        AConnexion.TailleTrameEnCours == 0 && AConnexion.RangAttentePlace == 0
            ? FBudgetTramesPartielles + FBudgetTramesPartielles / PartsReserveLecturesNeuves
            : FBudgetTramesPartielles;
    return tenus >= limite ? 0 : limite - tenus;
}

void TCommunicationTcpServeur::AttendrePlace(TConnexionTcp& AConnexion)
{
    const int32_t ident = AConnexion.Client().IdentConnexion;
    AConnexion.AttendPlace = true;
    FPlaceReservee -= std::min(FPlaceReservee, std::exchange(AConnexion.PlaceReservee, 0));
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

void TCommunicationTcpServeur::SortirAttentePlace(TConnexionTcp& AConnexion)
{
    if (AConnexion.RangAttentePlace != 0)
        FAttentePlace.erase(std::exchange(AConnexion.RangAttentePlace, 0));
    FPlaceReservee -= std::min(FPlaceReservee, std::exchange(AConnexion.PlaceReservee, 0));
    AConnexion.AttendPlace = false;
    if (FAuDelaBudget == AConnexion.Client().IdentConnexion)
        FAuDelaBudget = 0;
}

void TCommunicationTcpServeur::RelancerAttentePlace(TConnexionTcp& AConnexion, uint64_t APromise)
{
    AConnexion.AttendPlace = false;
    AConnexion.PlaceReservee = APromise;
    FPlaceReservee += APromise;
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
    const uint64_t promis = FTotalTramesPartielles + FPlaceReservee;
    uint64_t place = promis >= FBudgetTramesPartielles ? 0 : FBudgetTramesPartielles - promis;
    uint64_t tenusEnAttente = 0;
    TConnexionTcp* plusAncienne = nullptr;
    for (auto rang = FAttentePlace.begin(); rang != FAttentePlace.end();) {
        TConnexionTcp* connexion = FTableClientConnecte->Connexion(rang->second);
        if (connexion == nullptr || connexion->RangAttentePlace != rang->first) {
            rang = FAttentePlace.erase(rang);
            continue;
        }
        if (connexion->AttendPlace) {
            if (place > 0) {
                // A read's worth at most each, so that the room goes round those next in line.
                const uint64_t promise = std::min<uint64_t>(place, TailleMaxLectureSocket);
                place -= promise;
                RelancerAttentePlace(*connexion, promise);
            } else {
                tenusEnAttente += connexion->TailleTrameEnCours;
                if (plusAncienne == nullptr)
                    plusAncienne = connexion;
            }
        }
        ++rang;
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
