/*
 * Measures the bytes a thread holds, and their peak, while a TCompteurAllocations lives. Every
 * block obtained or released passes through Compter, which updates one thread-local state; the
 * blocks are seen through the address sanitizer's hooks when it is built in, and otherwise through
 * replacements of the C allocation routines. The constructor resets that state and the destructor
 * stops the count, so use one counter at a time per thread.
 */
#include "serialisation/tests/CompteurAllocations.h"

#include <cerrno>
#include <cstddef>
#include <gtest/gtest.h>
#include <malloc.h>

namespace orv {

namespace {

struct TEtatCompteur
{
    bool Actif;
    // Can go below zero: a block obtained before the counter and freed during it is only
    // subtracted.
    int64_t Courant;
    int64_t Pic;
};

// Touched from inside the allocator: a plain thread-local of this program, reached without a call.
__attribute__((tls_model("initial-exec"))) thread_local TEtatCompteur tEtat{};

// Adding 100 and 50, then removing 100, leaves Courant at 50 and Pic at 150.
void Compter(int64_t AOctets)
{
    if (!tEtat.Actif)
        return;
    tEtat.Courant += AOctets;
    if (tEtat.Courant > tEtat.Pic)
        tEtat.Pic = tEtat.Courant;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
#define ORV_ALLOCATEUR_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Tested in a nested #if because a preprocessor without __has_feature could not parse the call.
#define ORV_ALLOCATEUR_SANITIZER 1
#endif
#endif

#ifdef ORV_ALLOCATEUR_SANITIZER

// The sanitizer's allocator serves malloc and new alike and tells its hooks of each block.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*AAllocation)(const volatile void*, size_t),
                                              void (*ALiberation)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* ABloc);
}

namespace {

void CrochetAllocation(const volatile void*, size_t ATaille)
{
    Compter(int64_t(ATaille));
}

void CrochetLiberation(const volatile void* ABloc)
{
    if (tEtat.Actif)
        Compter(-int64_t(__sanitizer_get_allocated_size(ABloc)));
}

void Installer()
{
    // Static, so the hooks go in once per process however many counters are made.
    static const bool installe = __sanitizer_install_malloc_and_free_hooks(&CrochetAllocation, &CrochetLiberation) != 0;
    if (!installe) {
        ADD_FAILURE() << "the allocation hooks could not be installed";
    }
}

} // namespace

#else

// Without the sanitizer, this program's allocation routines stand in front of the C library's
// (new goes through malloc); the size of a block is what the library gives it.
extern "C" {
void* __libc_malloc(size_t ATaille);
void* __libc_calloc(size_t ANombre, size_t ATaille);
void* __libc_realloc(void* ABloc, size_t ATaille);
void* __libc_memalign(size_t AAlignement, size_t ATaille);
void __libc_free(void* ABloc);

// Counts the usable size, which may exceed the request, because free can only ask for that one and
// both must cancel out.
void* malloc(size_t ATaille) noexcept
{
    void* bloc = __libc_malloc(ATaille);
    if (bloc)
        Compter(int64_t(malloc_usable_size(bloc)));
    return bloc;
}

void* calloc(size_t ANombre, size_t ATaille) noexcept
{
    void* bloc = __libc_calloc(ANombre, ATaille);
    if (bloc)
        Compter(int64_t(malloc_usable_size(bloc)));
    return bloc;
}

void* realloc(void* ABloc, size_t ATaille) noexcept
{
    // Read first: the old block may be gone after the call.
    const int64_t avant = ABloc ? int64_t(malloc_usable_size(ABloc)) : 0;
    void* bloc = __libc_realloc(ABloc, ATaille);
    if (bloc) {
        // Removed before the new size is added, so growing 100 to 150 peaks at 150, not 250.
        Compter(-avant);
        Compter(int64_t(malloc_usable_size(bloc)));
    } else if (ATaille == 0) {
        // Size zero released the block; on any other failure it stays allocated and the count
        // stands.
        Compter(-avant);
    }
    return bloc;
}

void* memalign(size_t AAlignement, size_t ATaille) noexcept
{
    void* bloc = __libc_memalign(AAlignement, ATaille);
    if (bloc)
        Compter(int64_t(malloc_usable_size(bloc)));
    return bloc;
}

void* aligned_alloc(size_t AAlignement, size_t ATaille) noexcept
{
    // Counted once, inside memalign.
    return memalign(AAlignement, ATaille);
}

int posix_memalign(void** ABloc, size_t AAlignement, size_t ATaille) noexcept
{
    void* bloc = memalign(AAlignement, ATaille);
    if (bloc == nullptr)
        return ENOMEM;
    *ABloc = bloc;
    return 0;
}

void free(void* ABloc) noexcept
{
    // The size must be asked before the block is released.
    if (ABloc)
        Compter(-int64_t(malloc_usable_size(ABloc)));
    __libc_free(ABloc);
}
}

namespace {
// The replacements are linked in, so there is nothing to install.
void Installer() {}
} // namespace

#endif

TCompteurAllocations::TCompteurAllocations()
{
    Installer();
    // Comes after Installer, so whatever installing allocates is left out.
    tEtat = TEtatCompteur{true, 0, 0};
}

TCompteurAllocations::~TCompteurAllocations()
{
    tEtat.Actif = false;
}

// Reads the calling thread's state: ask from the thread that made the counter.
int64_t TCompteurAllocations::Courant() const
{
    return tEtat.Courant;
}

int64_t TCompteurAllocations::Pic() const
{
    return tEtat.Pic;
}

} // namespace orv
