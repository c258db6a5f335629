#pragma once
// Blocks of memory of several megabytes (the records of a loaded table, a file read whole, an
// index's keys) mapped on their own, aligned on 2 MiB and given to the kernel as candidates for
// huge pages. On the virtual machines the controller runs on, each first touch of a 4 KiB page
// traps to the hypervisor: loading 100,000 users touched 33,000 pages and spent more time in
// those traps than in reading the file. A huge page takes one trap for 512 pages.
// Smaller requests go to the ordinary heap.

#include <cstddef>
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

} // namespace orv
