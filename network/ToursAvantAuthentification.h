#pragma once
// The turns of the unauthenticated connections whose frames wait for the loop while its allowance
// is spent. A connection's first frame of a read goes at once, as a quiet program's handshake
// sends one frame and waits for its answer; what a connection sent beyond it waits here, and the
// loop serves it one frame a turn, address after address, once no newcomer waits: a crowd's
// backlog no longer goes before a login's few frames, and no connection is closed for waiting.
// The addresses take turns, not the connections: a thousand connections of one address get the
// turns of one. Every step costs the same whatever the number of addresses or connections
// waiting (no scan).

#include "platform/rtl/DateTime.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>

namespace orv {

class TToursAvantAuthentification
{
public:
    // Whether the connection waits for its turn.
    bool Attend(int32_t AIdent) const { return FConnexions.count(AIdent) != 0; }
    // Puts the connection (of AAdresse, IPv4 in network order) behind those of its address, and
    // its address behind the others if none of its connections waited.
    void Ajouter(uint32_t AAdresse, int32_t AIdent);
    // The connection whose turn it is, taken out of the turns; 0 when none waits.
    int32_t Suivante();
    // A connection gone: it loses its turn.
    void Retirer(int32_t AIdent);
    bool Vide() const { return FConnexions.empty(); }
    size_t Connexions() const { return FConnexions.size(); }

    // While the loop's allowance is in debt, whether a turn may go now: a few a second
    // (ToursEnDetteParSeconde, RafaleToursEnDette at once), so that a crowd that keeps the loop in
    // debt, each address within its share, does not hold the others' waiting frames back for good.
    // The first call starts the count.
    bool PrendreTourEnDette(TDateTime AMaintenant);
    static constexpr double ToursEnDetteParSeconde = 500;
    static constexpr double RafaleToursEnDette = 16;

private:
    double FToursEnDette = 0;
    TDateTime FToursEnDetteLe;
    // The connections that wait, and their address.
    std::unordered_map<int32_t, uint32_t> FConnexions;
    // Per address, its connections in the order they came; a connection gone stays listed until
    // its turn comes, and is passed over then.
    std::unordered_map<uint32_t, std::deque<int32_t>> FParAdresse;
    // The addresses in turn: each listed once, while it has a connection listed.
    std::deque<uint32_t> FAdresses;
};

} // namespace orv
