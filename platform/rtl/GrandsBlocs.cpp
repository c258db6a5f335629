#include "platform/rtl/GrandsBlocs.h"

#include "platform/rtl/Empoisonnement.h"

#include <sys/mman.h>

#include <cstdint>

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

} // namespace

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

uint8_t* AllouerGrandBlocApresEntete(size_t ATaille)
{
    static_assert(TaillePageEntete == TaillePage);
    const size_t taille = TailleMappee(ATaille);
    if (taille < ATaille || taille > SIZE_MAX - TaillePage - TaillePageEnorme)
        throw std::bad_alloc();
    // Mapped one huge page larger, then trimmed to the header's page before an aligned start.
    const size_t avecMarge = TaillePage + taille + TaillePageEnorme;
    void* zone = ::mmap(nullptr, avecMarge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (zone == MAP_FAILED)
        throw std::bad_alloc();
    const auto debutZone = reinterpret_cast<uintptr_t>(zone);
    const uintptr_t debut = (debutZone + TaillePage + TaillePageEnorme - 1) & ~uintptr_t(TaillePageEnorme - 1);
    const uintptr_t entete = debut - TaillePage;
    if (entete > debutZone)
        ::munmap(zone, entete - debutZone);
    if (const size_t apres = debutZone + avecMarge - (debut + taille); apres > 0)
        ::munmap(reinterpret_cast<void*>(debut + taille), apres);
    ::madvise(reinterpret_cast<void*>(debut), taille, MADV_HUGEPAGE);
    // Where every mapping may have huge pages, the header's page merged with a neighbouring
    // mapping could lie in an aligned 2 MiB of one, and its first write make a huge page again.
    ::madvise(reinterpret_cast<void*>(entete), TaillePage, MADV_NOHUGEPAGE);
#ifdef ORV_ADDRESS_SANITIZER
    __lsan_register_root_region(reinterpret_cast<void*>(entete), TaillePage + taille);
#endif
    return reinterpret_cast<uint8_t*>(debut);
}

void LibererGrandBlocApresEntete(uint8_t* ADebut, size_t ATaille) noexcept
{
    if (ADebut == nullptr)
        return;
    void* mappage = ADebut - TaillePage;
    const size_t taille = TaillePage + TailleMappee(ATaille);
#ifdef ORV_ADDRESS_SANITIZER
    __lsan_unregister_root_region(mappage, taille);
    DesempoisonnerMemoire(mappage, taille);
#endif
    ::munmap(mappage, taille);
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
#ifdef ORV_ADDRESS_SANITIZER
    __lsan_unregister_root_region(ABloc, taille);
    // Whatever a pool poisoned in it must not stay poisoned for the next mapping at that place.
    DesempoisonnerMemoire(ABloc, taille);
#endif
    ::munmap(ABloc, taille);
}

} // namespace orv
