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

#include "tests/peer/PairProtocole.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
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
    struct Fil
    {
        int Epoll = -1;
        size_t Debut = 0;
        size_t Fin = 0;
        int64_t Complets = 0;
        double Processeur = 0;
    };

    void Boucle(Fil& AFil);
    void Recevoir(Fil& AFil, int ADelaiMs);
    // Reads what the socket holds, then marks the peer whole once its first frame is all there
    // (or closed, its socket out of the set).
    void Lire(Fil& AFil, Recu& ARecu);

    std::vector<Recu> FRecus;
    std::vector<std::unique_ptr<Fil>> FFils;
    std::vector<std::thread> FThreads;
    int FDelaiMs = 0;
    // The threads wait on the round's number and the caller on the count of threads still in
    // the round.
    std::atomic<uint32_t> FGeneration{0};
    std::atomic<uint32_t> FEnCours{0};
    std::atomic<bool> FArret{false};
};

} // namespace orv::charge
