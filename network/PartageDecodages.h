#pragma once
// How the frames decoded off the loop share the decoding workers and the memory they may hold.
//
// The workers: each user's frames (each address's until it logs in) have a part of their own
// (TPartTravaux), so that the workers take users in turn, a slice of work each, and no user
// holds every worker: a user's many connections, or one connection's long frames, make the
// others wait one slice at most.
//
// The memory: a frame being decoded holds its payload, then what its message unpacks to: it is
// charged both against the budget the frames share (TChargeDecodages), the second once its
// message's head has said how much, before a byte of it is inflated. A frame that finds no room
// then waits, its worker free for others, until a decoding gives room back; one frame alone is
// always let through, whatever it holds. The small frames (an interactive call's: small on the
// wire, little once inflated) have room of their own beside the budget (ReservePetites): the
// large frames and held calls of one user, or of a few, fill the budget at will, and the others'
// small calls would otherwise wait for all of that work to end.

#include "network/ConstantesProtocole.h"
#include "network/TravauxHorsBoucle.h"
#include "network/Type_ClientIP.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace orv {

class TChargeDecodages final
{
public:
    // A frame this small on the wire, or data this small once inflated, is a small one's; what
    // the small ones hold at most beyond the budget.
    static constexpr uint64_t PetiteTrame = TaillePetiteTrameDecodee;
    static constexpr uint64_t PetitesDonnees = 1024 * 1024;
    static constexpr uint64_t ReservePetites = 8 * 1024 * 1024;

    // What the decodings hold now, in bytes (read anywhere).
    uint64_t Octets() const { return FOctets.load(std::memory_order_relaxed); }
    // The room left under ABudget; and for a small frame's payload, which may take the small
    // ones' own room too.
    uint64_t Place(uint64_t ABudget) const
    {
        const uint64_t octets = Octets();
        return ABudget > octets ? ABudget - octets : 0;
    }
    uint64_t PlacePetite(uint64_t ABudget) const;
    // A decoding's payload handed over, or (AEnCours) work that holds AOctets until it ends by
    // itself; and what either gives back: a payload's AOctets, and AEnCours of such work or of
    // what a decoding reserved.
    void Ajouter(uint64_t AOctets, bool AEnCours = false);
    void Retirer(uint64_t AOctets, uint64_t AEnCours = 0);
    // Any thread: AEnPlus more for a decoding whose work now goes on to its end; False, nothing
    // taken, when that would go over ABudget while other work holds some of it: what only waits,
    // as this one did, never keeps it waiting, so that the frames that wait cannot wait for
    // each other. Small data goes in the small ones' room when the budget has none.
    bool Reserver(uint64_t AEnPlus, uint64_t ABudget);
    // The most they held at once so far.
    uint64_t Maximum() const { return FMaximum.load(std::memory_order_relaxed); }

private:
    void Noter(uint64_t AOctets);

    mutable std::mutex FVerrou;
    // What the small payloads and small data hold, in whichever room they went.
    uint64_t FPetites = 0;
    std::atomic<uint64_t> FOctets{0};
    std::atomic<uint64_t> FMaximum{0};
    uint64_t FEnCours = 0;
};

// The workers' parts, by user. Loop thread only.
class TPartsDecodages final
{
public:
    // The part of the root connection's work: its user's once it logged in, its address's
    // before (a logged-in peer without a user: its own).
    std::shared_ptr<TPartTravaux> Part(const TypeClientIP& ARacine);
    // Whose that part is (TPartTravaux::Cle): the partial frames' budget shares by the same key.
    static uint64_t Cle(const TypeClientIP& ARacine);
    size_t NombreParts() const { return FParts.size(); }

private:
    // The parts given out, forgotten once nothing holds them any more.
    std::unordered_map<uint64_t, std::weak_ptr<TPartTravaux>> FParts;
    size_t FBalayageA = 64;
};

} // namespace orv
