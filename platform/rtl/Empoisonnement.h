#pragma once
// Memory that a pool of ours keeps while nobody may touch it (an element given back, not yet
// handed out again) is poisoned in AddressSanitizer builds: an access to it is then reported
// as a use after free would be. Without the sanitizer these do nothing.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define ORV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef ORV_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace orv {

inline void EmpoisonnerMemoire([[maybe_unused]] void* ADebut, [[maybe_unused]] size_t ATaille)
{
#ifdef ORV_ADDRESS_SANITIZER
    ASAN_POISON_MEMORY_REGION(ADebut, ATaille);
#endif
}

inline void DesempoisonnerMemoire([[maybe_unused]] void* ADebut, [[maybe_unused]] size_t ATaille)
{
#ifdef ORV_ADDRESS_SANITIZER
    ASAN_UNPOISON_MEMORY_REGION(ADebut, ATaille);
#endif
}

// Always False without the sanitizer.
inline bool EstMemoireEmpoisonnee([[maybe_unused]] const void* AOctet)
{
#ifdef ORV_ADDRESS_SANITIZER
    return __asan_address_is_poisoned(AOctet) != 0;
#else
    return false;
#endif
}

} // namespace orv
