#pragma once
// Giving the allocator's free memory back to the system, on a thread of its own.
//
// malloc_trim walks every free block of every arena and advises the kernel of each one's pages
// (by default the trim also gives back the ends of the arenas marked for heavy work:
// RendreMemoireArenes, platform/rtl/ArenesAllocateur.h):
// after large frames, hundreds of system calls and up to 200 ms, which the loop thread must not
// spend. Asked from anywhere (Demander), it runs on this thread, one trim at a time for any number
// of asks; and once more a while later, for the blocks that other threads (the decoding workers)
// free after the ask, which the first trim could not give back. The thread keeps the process's
// priority: the trim holds an arena's lock, which the loop waits for, and a thread behind the
// others would hold it for as long as they keep it from the processor.
//
// Caches that keep blocks for reuse while work comes (a thread's working blocks, reused frame
// blocks) register what lets their idle blocks go (Inscrire): it runs on this thread before each
// trim, so it must take its cache's own lock, and let go only what nobody uses now.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace orv {

class TRestitutionMemoire final
{
public:
    // The process's, started at the first ask and joined at the process's end.
    static TRestitutionMemoire& Instance();

    TRestitutionMemoire();
    ~TRestitutionMemoire();
    TRestitutionMemoire(const TRestitutionMemoire&) = delete;
    TRestitutionMemoire& operator=(const TRestitutionMemoire&) = delete;

    // Any thread, without waiting: the free memory goes back soon, and again Relance later.
    void Demander();
    // What lets a cache's idle blocks go; the number to withdraw it with.
    uint64_t Inscrire(std::function<void()> ALiberer);
    void Desinscrire(uint64_t ANumero);

    // The trim itself (RendreMemoireArenes by default; a test's counter), and the delays: after an ask
    // before the trim (asks meanwhile join it), and before the trim that follows.
    void DefinirRestitution(std::function<void()> ARendre);
    void DefinirDelais(std::chrono::milliseconds ARegroupement, std::chrono::milliseconds ARelance);
    // Trims made so far.
    uint64_t Restitutions() const;
    // Waits until no ask is left, the trim that follows one included (tests).
    void Attendre();

private:
    void Boucle();

    mutable std::mutex FVerrou;
    std::condition_variable FChange;
    std::thread FThread;
    bool FArret = false;
    bool FDemande = false;
    bool FRelance = false;
    bool FEnCours = false;
    uint64_t FRestitutions = 0;
    uint64_t FNumero = 0;
    // Held while the caches let go, never while the trim runs.
    std::mutex FVerrouLiberations;
    std::map<uint64_t, std::function<void()>> FLiberations;
    std::function<void()> FRendre;
    std::chrono::milliseconds FRegroupement{100};
    std::chrono::milliseconds FRelanceDelai{1500};
};

} // namespace orv
