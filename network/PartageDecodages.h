#pragma once
// How the frames decoded off the loop share the decoding workers and the memory they may hold.
//
// The workers: each user's frames (each connection's until it logs in) have a part of their own
// (TPartTravaux), so that the workers take users in turn, a slice of work each, and no user
// holds every worker: a user's many connections, or one connection's long frames, make the
// others wait one slice at most.
//
// The memory: a frame being decoded holds its payload, then what its message unpacks to: it is
// charged both against the budget the frames share (TChargeDecodages), the second once its
// message's head has said how much, before a byte of it is inflated. A frame that finds no room
// then waits, its worker free for others, until a decoding gives room back; one frame alone is
// always let through, whatever it holds.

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
    // What the decodings hold now, in bytes (read anywhere).
    uint64_t Octets() const { return FOctets.load(std::memory_order_relaxed); }
    // The room left under ABudget.
    uint64_t Place(uint64_t ABudget) const
    {
        const uint64_t octets = Octets();
        return ABudget > octets ? ABudget - octets : 0;
    }
    // A decoding's payload handed over, or (AEnCours) work that holds AOctets until it ends by
    // itself; and what either gives back.
    void Ajouter(uint64_t AOctets, bool AEnCours = false);
    void Retirer(uint64_t AOctets, uint64_t AEnCours = 0);
    // Any thread: AEnPlus more for a decoding whose work now goes on to its end; False, nothing
    // taken, when that would go over ABudget while other work holds some of it: what only waits,
    // as this one did, never keeps it waiting, so that the frames that wait cannot wait for
    // each other.
    bool Reserver(uint64_t AEnPlus, uint64_t ABudget);
    // The most they held at once so far.
    uint64_t Maximum() const { return FMaximum.load(std::memory_order_relaxed); }

private:
    void Noter(uint64_t AOctets);

    std::mutex FVerrou;
    std::atomic<uint64_t> FOctets{0};
    std::atomic<uint64_t> FMaximum{0};
    uint64_t FEnCours = 0;
};

// The workers' parts, by user. Loop thread only.
class TPartsDecodages final
{
public:
    // The part of the root connection's work: its user's once it logged in, its own before.
    std::shared_ptr<TPartTravaux> Part(const TypeClientIP& ARacine);
    size_t NombreParts() const { return FParts.size(); }

private:
    // The parts given out, forgotten once nothing holds them any more.
    std::unordered_map<uint64_t, std::weak_ptr<TPartTravaux>> FParts;
    size_t FBalayageA = 64;
};

} // namespace orv
