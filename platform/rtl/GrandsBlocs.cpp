#include "platform/rtl/GrandsBlocs.h"

#include "platform/rtl/Empoisonnement.h"

#include <sys/mman.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#ifdef ORV_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace orv {

namespace {

constexpr size_t TaillePageEnorme = size_t(2) << 20;
constexpr size_t TaillePage = 4096;

// Whole small pages only: the kernel backs each aligned 2 MiB of the block with a huge page and its
// tail with small ones, so a block a little over a huge page does not hold a second one unused.
size_t TailleMappee(size_t ATaille)
{
    return (ATaille + TaillePage - 1) / TaillePage * TaillePage;
}

// Small enough that a block freed while its pages are being made waits little for the slice, and
// that every block of a load gets its turn early; large enough that a slice costs one call.
constexpr size_t TailleTranchePeuplement = size_t(256) << 10;

} // namespace

struct TPeuplementEnAvance::TEtat
{
    struct TZone
    {
        uintptr_t Debut;
        uintptr_t Fin;
        uintptr_t Prochain;
    };
    std::mutex Verrou;
    std::condition_variable Reveil;
    std::condition_variable TrancheFaite;
    std::vector<TZone> Zones;
    size_t Tour = 0;
    // The slice being made, outside the lock: [EnCoursDebut, EnCoursFin).
    uintptr_t EnCoursDebut = 0;
    uintptr_t EnCoursFin = 0;
    bool Arret = false;
    std::thread Fil;

    void Boucle()
    {
        std::unique_lock verrou(Verrou);
        for (;;) {
            Reveil.wait(verrou, [&] { return Arret || !Zones.empty(); });
            if (Arret)
                return;
            Tour %= Zones.size();
            TZone& zone = Zones[Tour];
            const uintptr_t debut = zone.Prochain;
            const uintptr_t fin = std::min(zone.Fin, debut + TailleTranchePeuplement);
            zone.Prochain = fin;
            if (fin == zone.Fin)
                Zones.erase(Zones.begin() + std::ptrdiff_t(Tour));
            else
                ++Tour;
            EnCoursDebut = debut;
            EnCoursFin = fin;
            verrou.unlock();
#ifdef MADV_POPULATE_WRITE
            (void)::madvise(reinterpret_cast<void*>(debut), fin - debut, MADV_POPULATE_WRITE);
#endif
            verrou.lock();
            EnCoursDebut = EnCoursFin = 0;
            TrancheFaite.notify_all();
        }
    }

    // A block about to be freed: the thread is kept out of it, and out of its slice there.
    void Retirer(uintptr_t ADebut, uintptr_t AFin)
    {
        std::unique_lock verrou(Verrou);
        std::erase_if(Zones, [&](const TZone& AZone) { return AZone.Debut < AFin && ADebut < AZone.Fin; });
        TrancheFaite.wait(verrou, [&] { return !(EnCoursDebut < AFin && ADebut < EnCoursFin); });
    }
};

namespace {
thread_local TPeuplementEnAvance* GPeuplementOuvert = nullptr;
} // namespace

TPeuplementEnAvance::TPeuplementEnAvance() noexcept : FPrecedent(GPeuplementOuvert)
{
    GPeuplementOuvert = this;
}

TPeuplementEnAvance::~TPeuplementEnAvance()
{
    Fermer();
}

void TPeuplementEnAvance::Fermer() noexcept
{
    if (!FOuvert)
        return;
    FOuvert = false;
    if (GPeuplementOuvert == this)
        GPeuplementOuvert = FPrecedent;
    if (FEtat && FEtat->Fil.joinable()) {
        {
            std::lock_guard verrou(FEtat->Verrou);
            FEtat->Arret = true;
        }
        FEtat->Reveil.notify_all();
        FEtat->Fil.join();
    }
}

bool PeuplerGrandBlocEnAvance(void* ABloc, size_t ATaille) noexcept
{
#ifdef MADV_POPULATE_WRITE
    TPeuplementEnAvance* ouvert = GPeuplementOuvert;
    if (ouvert == nullptr || ABloc == nullptr || !EstGrandBloc(ATaille))
        return false;
    try {
        if (!ouvert->FEtat)
            ouvert->FEtat = std::make_unique<TPeuplementEnAvance::TEtat>();
        TPeuplementEnAvance::TEtat& etat = *ouvert->FEtat;
        const auto debut = reinterpret_cast<uintptr_t>(ABloc);
        {
            std::lock_guard verrou(etat.Verrou);
            etat.Zones.push_back({debut, debut + TailleMappee(ATaille), debut});
        }
        if (!etat.Fil.joinable())
            etat.Fil = std::thread([&etat] { etat.Boucle(); });
        else
            etat.Reveil.notify_one();
        return true;
    } catch (...) {
        // No thread or no memory for it: the pages come at their first touch, as without it.
        return false;
    }
#else
    (void)ABloc;
    (void)ATaille;
    return false;
#endif
}

void RendrePagesGrandBloc(void* ADebut, size_t ATaille) noexcept
{
    const auto debut = (reinterpret_cast<uintptr_t>(ADebut) + TaillePage - 1) & ~uintptr_t(TaillePage - 1);
    const auto fin = (reinterpret_cast<uintptr_t>(ADebut) + ATaille) & ~uintptr_t(TaillePage - 1);
    if (ADebut == nullptr || fin <= debut)
        return;
    (void)::madvise(reinterpret_cast<void*>(debut), fin - debut, MADV_DONTNEED);
}

bool EstGrandBloc(size_t ATaille) noexcept
{
    return ATaille >= SeuilGrandBloc;
}

void* AllouerGrandBloc(size_t ATaille)
{
    if (!EstGrandBloc(ATaille))
        return ::operator new(ATaille);
    const size_t taille = TailleMappee(ATaille);
    if (taille < ATaille)
        throw std::bad_alloc();
    // Mapped one huge page larger, then trimmed to an aligned start: a huge page needs one.
    const size_t avecMarge = taille + TaillePageEnorme;
    void* zone = ::mmap(nullptr, avecMarge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (zone == MAP_FAILED)
        throw std::bad_alloc();
    const auto debutZone = reinterpret_cast<uintptr_t>(zone);
    const uintptr_t debut = (debutZone + TaillePageEnorme - 1) & ~uintptr_t(TaillePageEnorme - 1);
    if (debut > debutZone)
        ::munmap(zone, debut - debutZone);
    if (const size_t apres = debutZone + avecMarge - (debut + taille); apres > 0)
        ::munmap(reinterpret_cast<void*>(debut + taille), apres);
    void* bloc = reinterpret_cast<void*>(debut);
    // Only advice: where the kernel keeps huge pages off, the block works with small ones.
    ::madvise(bloc, taille, MADV_HUGEPAGE);
#ifdef ORV_ADDRESS_SANITIZER
    // The leak checker scans the heap, not our mappings: the records kept here hold the only
    // pointers to their texts.
    __lsan_register_root_region(bloc, taille);
#endif
    return bloc;
}

void PeuplerGrandBloc(void* ABloc, size_t ATaille) noexcept
{
    if (ABloc == nullptr || !EstGrandBloc(ATaille))
        return;
#ifdef MADV_POPULATE_WRITE
    // Advice as well: before Linux 5.14 it fails and the pages come at their first touch.
    (void)::madvise(ABloc, TailleMappee(ATaille), MADV_POPULATE_WRITE);
#endif
}

void LibererGrandBloc(void* ABloc, size_t ATaille) noexcept
{
    if (ABloc == nullptr)
        return;
    if (!EstGrandBloc(ATaille)) {
        ::operator delete(ABloc);
        return;
    }
    const size_t taille = TailleMappee(ATaille);
    for (TPeuplementEnAvance* ouvert = GPeuplementOuvert; ouvert != nullptr; ouvert = ouvert->FPrecedent)
        if (ouvert->FEtat)
            ouvert->FEtat->Retirer(reinterpret_cast<uintptr_t>(ABloc), reinterpret_cast<uintptr_t>(ABloc) + taille);
#ifdef ORV_ADDRESS_SANITIZER
    __lsan_unregister_root_region(ABloc, taille);
    // Whatever a pool poisoned in it must not stay poisoned for the next mapping at that place.
    DesempoisonnerMemoire(ABloc, taille);
#endif
    ::munmap(ABloc, taille);
}

} // namespace orv
