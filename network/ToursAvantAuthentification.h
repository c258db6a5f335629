#pragma once
// The turns of the unauthenticated connections whose frames wait for the loop while its allowance
// is spent. A connection's first frame of a read goes at once, as a quiet program's handshake
// sends one frame and waits for its answer; what a connection sent beyond it waits here, and the
// loop serves it one frame a turn, once no newcomer waits: a crowd's backlog no longer goes
// before a login's few frames, and no connection is closed for waiting.
// The addresses take turns, not the connections: a thousand connections of one address get the
// turns of one. They go by what each has drawn lately (its key: when its own allowance is whole
// again), the least first: a quiet program's second frame of a read goes before the backlog of
// a crowd whose every address drew a burst, rather than behind a whole round of them. A turn
// moves its address back by what a frame costs it, so that addresses that drew alike still go
// one frame each in turn, and a key is a time, so that no address waits for good behind
// newcomers. Every step costs the logarithm of the addresses waiting at most (no scan).

#include "platform/rtl/DateTime.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

namespace orv {

class TToursAvantAuthentification
{
public:
    // Whether the connection waits for its turn.
    bool Attend(int32_t AIdent) const { return FConnexions.count(AIdent) != 0; }
    // The key of an address whose own allowance is whole again in AAttenteMs: a time of a clock
    // that follows the network clock forward only. That clock is the machine's local time, and
    // set back (a change of hour, a correction) it would put every address listed after before
    // those listed earlier until it had caught up with them.
    double Cle(TDateTime AMaintenant, double AAttenteMs);
    // Puts the connection (of AAdresse, IPv4 in network order) behind those of its address, its
    // address at ACle if none of its connections waited, or further back if ACle is (it drew
    // more since); addresses of the same key go in the order they came.
    void Ajouter(uint32_t AAdresse, int32_t AIdent, double ACle = 0);
    // The connection whose turn it is, taken out of the turns; 0 when none waits. Its address,
    // if it has more connections waiting, goes back by APasTour.
    int32_t Suivante(double APasTour = 1);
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
    // An address's place: its key, then the order it took it in.
    using TypePlace = std::pair<double, uint64_t>;
    struct TypeAdresse
    {
        // Its connections in the order they came; a connection gone stays listed until its turn
        // comes, and is passed over then.
        std::deque<int32_t> Connexions;
        TypePlace Place;
    };

    void Placer(uint32_t AAdresse, TypeAdresse& AEntree, double ACle);

    double FToursEnDette = 0;
    TDateTime FToursEnDetteLe;
    uint64_t FOrdre = 0;
    // The keys' clock: what the network clock moved forward since the first key, in ms.
    double FHorlogeMs = 0;
    TDateTime FHorlogeLe;
    // The address whose last listed connection the last turn took, and where a turn moved it
    // back to: that connection put back in its turn goes there at least, as it would have gone
    // had its address had another listed, rather than before the addresses that drew a moment
    // after it until its whole backlog is served.
    std::optional<std::pair<uint32_t, double>> FDerniereServie;
    // The connections that wait, and their address.
    std::unordered_map<int32_t, uint32_t> FConnexions;
    // The addresses with a connection listed.
    std::unordered_map<uint32_t, TypeAdresse> FParAdresse;
    // The same addresses by place: the first is next.
    std::set<std::pair<TypePlace, uint32_t>> FAdresses;
};

} // namespace orv
