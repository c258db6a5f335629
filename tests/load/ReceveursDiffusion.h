#pragma once
// The receiving end of a broadcast measure: many logged peers waiting for one frame each, read
// by a few threads with as little work as the wait allows. A thread keeps one epoll set over its
// peers for as long as the receivers live (level-triggered, so a set made once serves every
// round) and reads whatever a ready socket holds until the frame's length, from its 6-byte
// header, is all there. It sleeps in its set until the round's first frame only, then looks at
// the set between pauses of 50 us: a peer asleep on the loopback is woken by the sender's own
// send, a cost a server never pays for remote clients (with peers asleep in their sets, about
// a quarter of the controller's samples in the broadcast row lay in that wake-up; a sixth once
// they look between pauses). Nothing is deciphered, inflated or decoded while a clock may run:
// the bytes go back to each peer afterwards (Remettre), whose own reader then opens and checks
// them.

#include "tests/load/ChargePair.h"
#include "tests/peer/PairProtocole.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orv::charge {

class ReceveursDiffusion
{
public:
    // The peers are split over AThreads threads in contiguous parts; the vector must not change
    // while the receivers live.
    ReceveursDiffusion(std::vector<std::unique_ptr<pair::PairProtocole>>& APairs, int AThreads);
    ~ReceveursDiffusion();
    ReceveursDiffusion(const ReceveursDiffusion&) = delete;
    ReceveursDiffusion& operator=(const ReceveursDiffusion&) = delete;

    // Every peer from now on waits for one whole frame, ADelaiMs at most; returns at once.
    void Lancer(int ADelaiMs);
    // Waits for the round's end: the number of peers that received a whole frame.
    int64_t Attendre();
    // The processor time the receiving threads spent in the last round, in seconds.
    double SecondesProcesseur();
    // Hands each peer the bytes read for it since the last call (a whole frame, and whatever
    // followed it), in the order they came.
    void Remettre();

private:
    struct Recu
    {
        pair::PairProtocole* Pair = nullptr;
        // The bytes read since the last Remettre, in room kept from round to round.
        std::vector<uint8_t> Tampon;
        size_t Tenu = 0;
        bool Complet = false;
        bool Ferme = false;
    };

    // One round of the thread whose peers' set is AEpoll: the number of its peers [ADebut, AFin)
    // that received a whole frame.
    int64_t Recevoir(int AEpoll, size_t ADebut, size_t AFin, int ADelaiMs);
    // Reads what the socket holds, then marks the peer whole once its first frame is all there
    // (or closed, its socket out of the set).
    void Lire(int AEpoll, Recu& ARecu);

    std::vector<Recu> FRecus;
    // Each thread's set over its part of the peers, by the thread's index.
    std::vector<int> FEpolls;
    // Last: its threads are stopped before the sets they wait in go.
    EquipePairs FEquipe;
};

} // namespace orv::charge
