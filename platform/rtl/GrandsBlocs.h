#pragma once
// Blocks of memory of several megabytes (the records of a loaded table, a file read whole, an
// index's keys) mapped on their own, aligned on 2 MiB and given to the kernel as candidates for
// huge pages. On the virtual machines the controller runs on, each first touch of a 4 KiB page
// traps to the hypervisor: loading 100,000 users touched 33,000 pages and spent more time in
// those traps than in reading the file. A huge page takes one trap for 512 pages.
// Smaller requests go to the ordinary heap.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace orv {

// From this size on a block is mapped on its own (its aligned 2 MiB in huge pages, the rest in
// small ones).
inline constexpr size_t SeuilGrandBloc = size_t(1) << 20;

// ATaille bytes (not zeroed when they come from the heap; zeros when mapped); raises
// std::bad_alloc when there is no memory. Freed by LibererGrandBloc with the same size.
void* AllouerGrandBloc(size_t ATaille);
void LibererGrandBloc(void* ABloc, size_t ATaille) noexcept;
// Whether a block of ATaille bytes is mapped on its own rather than taken from the heap.
bool EstGrandBloc(size_t ATaille) noexcept;
// The pages of a mapped block made at once, for a block about to be filled whole (an index's
// batch sized from its count): one system call instead of a trap to the hypervisor at the first
// touch of each small page that no huge page covers (a block under 2 MiB, a tail). A block from
// the heap, or a kernel without the advice, is left to its first touches.
void PeuplerGrandBloc(void* ABloc, size_t ATaille) noexcept;

// A header's room before a mapped block's bytes: one small page, which no huge page ever backs.
inline constexpr size_t TaillePageEntete = 4096;
// ATaille bytes mapped from a 2 MiB boundary, as a grand block's, whatever their size, with
// TaillePageEntete bytes before them for a header (ATaille bytes and the header's page, zeros).
// A header written in a block's first bytes made the huge page that holds them: 2 MiB zeroed by
// the writer, several milliseconds on the virtual machines where each small page of it traps;
// written on its own page, it makes that page alone, and the bytes come as they are first
// written. Freed by LibererGrandBlocApresEntete with the same size.
uint8_t* AllouerGrandBlocApresEntete(size_t ATaille);
void LibererGrandBlocApresEntete(uint8_t* ADebut, size_t ATaille) noexcept;

// A standard allocator whose large arrays are grand blocks.
template <class T>
struct AllocateurGrandsBlocs : std::allocator<T>
{
    template <class U>
    struct rebind
    {
        using other = AllocateurGrandsBlocs<U>;
    };
    AllocateurGrandsBlocs() = default;
    template <class U>
    AllocateurGrandsBlocs(const AllocateurGrandsBlocs<U>&) noexcept
    {}
    T* allocate(size_t ANombre)
    {
        if (ANombre > size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(AllouerGrandBloc(ANombre * sizeof(T)));
    }
    void deallocate(T* AAdresse, size_t ANombre) noexcept { LibererGrandBloc(AAdresse, ANombre * sizeof(T)); }
};

template <class T, class U>
bool operator==(const AllocateurGrandsBlocs<T>&, const AllocateurGrandsBlocs<U>&) noexcept
{
    return true;
}

// The same for arrays that are filled whole once made (PeuplerGrandBloc): never one that grows
// by doubling, whose unused half would then be resident too.
template <class T>
struct AllocateurGrandsBlocsPeuples : AllocateurGrandsBlocs<T>
{
    template <class U>
    struct rebind
    {
        using other = AllocateurGrandsBlocsPeuples<U>;
    };
    AllocateurGrandsBlocsPeuples() = default;
    template <class U>
    AllocateurGrandsBlocsPeuples(const AllocateurGrandsBlocsPeuples<U>&) noexcept
    {}
    T* allocate(size_t ANombre)
    {
        T* bloc = AllocateurGrandsBlocs<T>::allocate(ANombre);
        PeuplerGrandBloc(bloc, ANombre * sizeof(T));
        return bloc;
    }
};

} // namespace orv
