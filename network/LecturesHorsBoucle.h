#pragma once
// The rest of a large frame's payload received off the loop thread: once a frame's head says
// it is large, one standing thread reads its remaining bytes from the connection's socket,
// through a duplicate of its descriptor, straight into the block where the frame is then
// deciphered and inflated. The loop thread reads none of them, and serves the other sockets
// meanwhile; the connection's socket is not read by it until the frame is handled.
//
// The thread waits on all the sockets it reads at once (poll), and takes at most a few pieces
// of one before it looks at the others, so a slow peer holds nobody but itself. A read that
// makes no progress for its delay ends, as does one whose peer closes or fails; each ends with
// a sequel run back on the loop thread (woken through an eventfd in the socket set).
//
// The object belongs to the loop thread. Going away, it stops the thread, closes the
// duplicates and never runs a sequel afterwards.

#include "network/BufferDynamique.h"
#include "network/ReveilBoucle.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orv {

class TLecturesHorsBoucle final
{
public:
    // One frame's read: Debut (what the loop had received of the payload already) is copied
    // to the start of Bloc, then the socket fills the rest up to Taille.
    struct TypeLecture
    {
        // The duplicate, which the reader closes when the read ends.
        int Descripteur = -1;
        TOctetsDetaches Debut;
        uint8_t* Bloc = nullptr;
        uint64_t Taille = 0;
        // 0: no limit.
        int DelaiProgressionMs = 0;
        // Set on the loop thread when its connection goes: the read ends at once.
        std::atomic<bool> Abandonnee{false};

        // What came of it, for the sequel.
        uint64_t Recus = 0;
        bool Complete = false;
        // The peer closed before the frame's end, or no byte came for the delay.
        bool FinPair = false;
        bool SansProgres = false;
        int Erreur = 0;
    };
    using TSuite = std::function<void(TypeLecture& ALecture)>;

    TLecturesHorsBoucle();
    ~TLecturesHorsBoucle();
    TLecturesHorsBoucle(const TLecturesHorsBoucle&) = delete;
    TLecturesHorsBoucle& operator=(const TLecturesHorsBoucle&) = delete;

    // Reads for ALecture (its duplicate taken over), then runs ASuite on the loop thread.
    void Lire(std::shared_ptr<TypeLecture> ALecture, TSuite ASuite);
    // Ends the read at once (its connection went): its sequel runs, the frame incomplete.
    void Abandonner(TypeLecture& ALecture);
    // Reads handed in whose sequel has not run yet.
    size_t EnCours() const { return FEnCours; }
    // Bytes received by the reader since the start.
    uint64_t OctetsRecus() const { return FOctetsRecus; }
    // Runs the sequels of the reads ended so far; the loop's wake-up calls it.
    int ExecuterSuites();

private:
    struct TypeTache
    {
        std::shared_ptr<TypeLecture> Lecture;
        TSuite Suite;
        int64_t DerniereProgression = 0;
    };

    void Boucle();
    // Takes what the socket holds now, a few pieces at most; True when the read has ended.
    bool Avancer(TypeLecture& ALecture, int64_t& ADerniereProgression);

    std::mutex FVerrou;
    std::vector<TypeTache> FNouvelles;
    std::vector<TypeTache> FFinies;
    bool FArret = false;
    // The thread's own wake-up: a read handed in, or the stop.
    int FEveil = -1;
    std::atomic<uint64_t> FOctetsRecus{0};
    // Loop thread only.
    size_t FEnCours = 0;
    std::unique_ptr<TReveilBoucle> FReveil;
    std::thread FThread;
};

} // namespace orv
