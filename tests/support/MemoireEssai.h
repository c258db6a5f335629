#pragma once
// The resident memory of the test's process, for tests that a request, a body or a copy of it
// does not stay in memory (generous bounds: nothing is timed).

#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define ORV_ESSAI_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_ESSAI_ASAN 1
#endif
#endif
#ifdef ORV_ESSAI_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace orv::essai {

// In bytes.
inline std::size_t MemoireResidente()
{
    std::ifstream etat("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t residentes = 0;
    etat >> pages >> residentes;
    return residentes * std::size_t(::sysconf(_SC_PAGESIZE));
}

// The bytes the heap holds now, exactly: the sanitizer's count in its build, the allocator's
// otherwise. For what a step keeps or makes, without the pages the allocator keeps aside.
inline int64_t OctetsAlloues()
{
#ifdef ORV_ESSAI_ASAN
    return int64_t(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 m = ::mallinfo2();
    return int64_t(m.uordblks + m.hblkhd);
#endif
}

// The kernel's flags on the mapping that holds AAdresse ("hg": huge pages advised, "nh": never),
// from /proc/self/smaps, each followed by a space; none when no mapping holds it.
inline std::optional<std::string> DrapeauxMappage(const void* AAdresse)
{
    const auto adresse = reinterpret_cast<uintptr_t>(AAdresse);
    std::ifstream smaps("/proc/self/smaps");
    std::string ligne;
    bool dedans = false;
    while (std::getline(smaps, ligne)) {
        const size_t tiret = ligne.find('-');
        const size_t espace = ligne.find(' ');
        if (tiret != std::string::npos && espace != std::string::npos && tiret < espace &&
            ligne.find_first_not_of("0123456789abcdef") == tiret) {
            const uintptr_t debut = std::stoull(ligne.substr(0, tiret), nullptr, 16);
            const uintptr_t fin = std::stoull(ligne.substr(tiret + 1, espace - tiret - 1), nullptr, 16);
            dedans = adresse >= debut && adresse < fin;
        } else if (dedans && ligne.rfind("VmFlags:", 0) == 0) {
            return ligne.substr(8) + " ";
        }
    }
    return std::nullopt;
}

} // namespace orv::essai
