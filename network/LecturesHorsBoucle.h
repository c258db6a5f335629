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
// A read holds room in the shared budget only for what its peer has sent: before it receives, it
// takes room for the bytes the system holds for it (PasPlace at most at a time), never the whole
// frame at its head, so a peer that trickles its frame holds no more than it sent. A read that
// finds no room leaves its socket unread (the
// system holds its peer back) and is not charged with its silence meanwhile; it tries again when
// room comes back (Reveiller). When room is short, the read nearest its end whose peer has bytes
// ready goes on beyond the budget, alone, until it ends, once no frame read before is still
// being decoded (DecodageTermine): the partial frames never wait on each other for ever, and the
// budget is passed by one frame and its decoding at most. One that goes silent there while others
// wait loses its turn for good (SilencePrioritaireMs): a peer that announces a frame, sends all
// but its end and stops would otherwise hold every large frame back for its progress delay.
// What may be taken beyond the budget is bounded (TPlaceAuDela), and the read that lost its turn
// keeps what it took there: the next goes on beyond the budget only if its whole rest fits in what
// is left, so that the one that lost its turn, its last bytes come, still finds room to end. The
// last to go beyond it always fits, so some read can always end.
//
// The thread holds no lock the loop takes while it copies a frame's start or wakes the loop.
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
        // The room the read holds in the budget: what came before it was handed in, then the
        // steps taken as the rest comes (the reader's alone once handed in; the whole payload's
        // once complete).
        uint64_t Accorde = 0;
        // Set on the loop thread when its connection goes: the read ends at once.
        std::atomic<bool> Abandonnee{false};
        // Set on the loop thread when its socket closed (the peer's end, or the controller's):
        // what has come is still read, then the read ends; one waiting for room ends at once.
        std::atomic<bool> Fermee{false};

        // What came of it, for the sequel.
        uint64_t Recus = 0;
        bool Complete = false;
        // The peer closed before the frame's end, or no byte came for the delay.
        bool FinPair = false;
        bool SansProgres = false;
        int Erreur = 0;
    };
    using TSuite = std::function<void(TypeLecture& ALecture)>;
    // Takes AOctets of room in the budget, on the reader's thread; AForcee: beyond the budget (the
    // read that goes on beyond it), within what its owner allows beyond. False: none taken.
    using TPrendrePlace = std::function<bool(uint64_t AOctets, bool AForcee)>;
    // The room left beyond the budget for the read that goes on beyond it, on the reader's thread.
    using TPlaceAuDela = std::function<uint64_t()>;
    // The room a read takes at a time.
    static constexpr uint64_t PasPlace = 4 * 1024 * 1024;
    // How long the read beyond the budget may send nothing while others wait for room before it
    // loses its turn to the next one nearest its end.
    static constexpr int SilencePrioritaireMs = 1000;

    // Without APrendrePlace, the reads take no room; without APlaceAuDela, the room beyond the
    // budget is what APrendrePlace gives.
    explicit TLecturesHorsBoucle(TPrendrePlace APrendrePlace = {}, TPlaceAuDela APlaceAuDela = {});
    ~TLecturesHorsBoucle();
    TLecturesHorsBoucle(const TLecturesHorsBoucle&) = delete;
    TLecturesHorsBoucle& operator=(const TLecturesHorsBoucle&) = delete;

    // Reads for ALecture (its duplicate taken over), then runs ASuite on the loop thread.
    void Lire(std::shared_ptr<TypeLecture> ALecture, TSuite ASuite);
    // Ends the read at once (its connection went): its sequel runs, the frame incomplete.
    void Abandonner(TypeLecture& ALecture);
    // Its socket closed: the read takes what has come, then ends.
    void Fermer(TypeLecture& ALecture);
    // Room came back: the reads that wait for some try again. Any thread.
    void Reveiller();
    // The decoding of a frame read whole has ended, its room given back.
    void DecodageTermine();
    // Reads handed in whose sequel has not run yet, and those of them waiting for room.
    size_t EnCours() const { return FEnCours; }
    size_t EnAttenteDePlace() const { return FEnAttenteDePlace; }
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
        // All its room is used and the budget had no more.
        bool AttendPlace = false;
        bool FermetureVue = false;
        // It went beyond the budget, then silent while others waited: never again before them.
        bool TourPerdu = false;
    };

    void Boucle();
    // Takes what the socket holds now, a few pieces at most, within the read's room; True when
    // the read has ended.
    bool Avancer(TypeTache& ATache);
    // Room for what the socket holds for the read, taken before it is received; False when the
    // budget has none (the read then waits for it), or when the read has ended.
    bool PrendrePlace(TypeTache& ATache, bool AEnAttente);
    // The reads that wait for room try again; when the budget still has none, the one nearest
    // its end goes on beyond it.
    void DonnerPlace(std::vector<TypeTache>& AActives);

    std::mutex FVerrou;
    std::vector<TypeTache> FNouvelles;
    std::vector<TypeTache> FFinies;
    bool FArret = false;
    // The thread's own wake-up: a read handed in, or the stop.
    int FEveil = -1;
    std::atomic<uint64_t> FOctetsRecus{0};
    std::atomic<size_t> FEnAttenteDePlace{0};
    // The frames read whole whose decoding has not ended yet.
    std::atomic<size_t> FEnDecodage{0};
    TPrendrePlace FPrendrePlace;
    TPlaceAuDela FPlaceAuDela;
    // Reader's thread only: the read that goes on beyond the budget, until it ends.
    const TypeLecture* FPrioritaire = nullptr;
    // Reader's thread only: since when reads wait for room (its silence counts from then).
    int64_t FAttenteDepuis = 0;
    // Loop thread only.
    size_t FEnCours = 0;
    std::unique_ptr<TReveilBoucle> FReveil;
    std::thread FThread;
};

} // namespace orv
