#pragma once
// The readers of outside bytes share one fuzz program: each one was a program of its own, and
// linking nineteen sanitised programs with the libraries under them cost more than compiling
// what they test. The program runs the reader named by ORV_FUZZ_CIBLE.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv {

struct TypeCibleFuzz
{
    const char* Nom = nullptr;
    // Once, before the first input: the reader's own set-up (the units are initialised already).
    int (*Initialiser)() = nullptr;
    // One input; its answer goes back to libFuzzer.
    int (*Essayer)(const uint8_t* AData, size_t ATaille) = nullptr;
};

// Every reader of the program, in the order of their declaration (the build generates the list
// from orv_fuzz_target).
std::vector<TypeCibleFuzz> ListerCiblesFuzz();

} // namespace orv

// At the end of a reader's source, for the list the build generates:
// ORV_CIBLE_FUZZ(flux_table, InitialiserFuzzFluxTable, EssayerFuzzFluxTable)
#define ORV_CIBLE_FUZZ(NOM, INITIALISER, ESSAYER)                                                                      \
    ::orv::TypeCibleFuzz CibleFuzz_##NOM()                                                                             \
    {                                                                                                                  \
        return {#NOM, &INITIALISER, &ESSAYER};                                                                         \
    }
