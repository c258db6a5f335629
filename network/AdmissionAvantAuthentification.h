#pragma once
// What the frames of the connections that have not authenticated may cost the loop, beyond each
// connection's own bounds. Every such frame (its weight: one, and one more per KiB its data
// unpacked to) draws on two allowances, each a burst refilled every second:
// - its address's: the unauthenticated connections of one address together;
// - the loop's: those of every address together, since many addresses, each within its
//   allowance, add up to more than one loop serves.
// Once the loop's allowance is spent, a frame still goes when its address is within its share of
// the loop: one connection's bound at once, refilled at the loop's rate divided among the
// addresses heard from lately. The frames of the addresses that spend the loop's allowance are
// refused then, not those of a quiet address that a crowd from elsewhere would otherwise shut out.
// The shares together refill no faster than the loop's allowance, however many addresses a crowd
// comes from: a floor under each would let a thousand addresses through at a thousand floors.
// What goes on a share while the loop's allowance is spent leaves that allowance in debt (one
// burst at most), which the spending addresses wait out. A connection that authenticates gives
// its handshake's frames back to its address's allowance and share: the programs behind one
// address log in at any rate.

#include "platform/rtl/DateTime.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace orv {

class TAdmissionAvantAuthentification
{
public:
    // The server's: its allowances at their defaults (network/ConstantesProtocole.h).
    static TAdmissionAvantAuthentification ParDefaut();

    // Whether a frame of APoids from an unauthenticated connection of AAdresse (IPv4, network
    // order) may be handled now; if so, it is drawn. AEstPrivilegiee (may be empty) is asked only
    // when the frame would be refused, once: an address the administrator trusts (a gateway that
    // carries many users) is held to its connections' own bounds alone.
    bool Admettre(uint32_t AAdresse, uint32_t APoids, TDateTime AMaintenant, const std::function<bool()>& AEstPrivilegiee);
    // Whether such a frame would be admitted now, privilege aside, drawing nothing: a frame's
    // weight is known from its header, before its data is inflated.
    bool Admissible(uint32_t AAdresse, uint32_t APoids, TDateTime AMaintenant) const;
    // A connection of that address authenticated after its handshake drew ATrames.
    void Rendre(uint32_t AAdresse, double ATrames);
    // Forgets the addresses whose allowance and share are whole again: they are as never seen.
    // A call looks at AMax addresses at most, from where the last one stopped, and says whether
    // the round over every address followed is done: a crowd from a few hundred thousand
    // addresses leaves as many followed for minutes after it has gone, and the loop goes round
    // them a piece at a time. An address that comes during a round may wait for the next one.
    bool Oublier(TDateTime AMaintenant, size_t AMax = SIZE_MAX);

    // A burst of 0 lifts an allowance.
    void SetTramesAdresse(uint32_t ARafale, uint32_t AParSeconde)
    {
        FRafaleAdresse = ARafale;
        FParSecondeAdresse = AParSeconde;
    }
    void SetTramesBoucle(uint32_t ARafale, uint32_t AParSeconde)
    {
        FRafaleBoucle = ARafale;
        FParSecondeBoucle = AParSeconde;
        FTramesBoucle = ARafale;
        FBoucleLe = TDateTime();
    }
    void SetPartBoucleAdresse(uint32_t ARafale) { FRafalePart = ARafale; }

    // What the loop's allowance holds now (below 0: in debt), as last counted.
    double TramesBoucle() const { return FTramesBoucle; }
    // The addresses followed.
    size_t Adresses() const { return FAdresses.size(); }
    // What the share of that address holds, as last counted (a share whole when not followed).
    double PartAdresse(uint32_t AAdresse) const;
    // What the loop's allowance holds at AMaintenant.
    double TramesBoucle(TDateTime AMaintenant) const;
    // Whether the loop's allowance, when there is one, falls short of a frame of APoids now: the
    // frames beyond a connection's first then wait for their turn.
    bool BoucleEpuisee(uint32_t APoids, TDateTime AMaintenant) const
    {
        return FRafaleBoucle > 0 && TramesBoucle(AMaintenant) < double(APoids);
    }
    // How long until the loop's allowance covers a frame of APoids (0: now; -1: never).
    int64_t AttenteBoucleMs(uint32_t APoids, TDateTime AMaintenant) const;
    // What that address drew lately, as the time its own allowance takes to be whole again (0:
    // whole, or not followed; none when there is no allowance by address): the turns of the
    // frames that wait go to the addresses that drew least first.
    double AttenteAdresseEntiereMs(uint32_t AAdresse, TDateTime AMaintenant) const;
    // What one frame drawn adds to that time.
    double MsParTrameAdresse() const { return 1000.0 / double(std::max<uint32_t>(1, FParSecondeAdresse)); }

private:
    struct TypeAdresse
    {
        double Trames = 0;
        double Part = 0;
        TDateTime Le;
    };

    // What a share gains a second now.
    double PartParSeconde() const;
    void Remplir(TypeAdresse& AAdresse, TDateTime AMaintenant, double APartParSeconde) const;
    void RemplirBoucle(TDateTime AMaintenant);

    uint32_t FRafaleAdresse = 0;
    uint32_t FParSecondeAdresse = 0;
    uint32_t FRafaleBoucle = 0;
    uint32_t FParSecondeBoucle = 0;
    uint32_t FRafalePart = 0;
    double FTramesBoucle = 0;
    // Null until the first frame drawn.
    TDateTime FBoucleLe;
    std::unordered_map<uint32_t, TypeAdresse> FAdresses;
    // The round of Oublier under way: the next bucket of FAdresses, and the rate a share gains
    // in it, the lowest since the round began (0: none under way).
    size_t FOubliSeau = 0;
    double FOubliPartParSeconde = 0;
    std::vector<uint32_t> FOubliees;
};

} // namespace orv
