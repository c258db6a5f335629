#pragma once
// The allocator's arenas and thresholds, set for the whole process.
//
// Left as the system sets them, each thread takes an arena of its own (up to eight per core),
// and a block freed after a large one was mapped raises the mapping threshold to that block's
// size and the trim threshold to twice that: the next 10 MB bodies then come from the arenas,
// and malloc_trim gives back the free blocks inside an arena but never the end of a thread's own
// arena. The documents of heavy envelopes, parsed and freed on the workers, stayed resident (70
// to 180 MiB over idle after a few 10 MB envelopes).
//
// So the thresholds are fixed. A block of 4 MiB or more (a large body, its copies) is mapped on
// its own and goes back to the system when freed. An arena's end is given back at a free only
// past 64 MiB: a document of 60,000 elements takes more than 16 MiB, and an arena that gave back
// its end at each such document's freeing had its pages faulted in again by the next one (a
// quarter to a half of the envelopes answered). The arenas are bounded at four: with two, the
// loop's thread and the HTTP listener's, which serve the small calls between them, could share
// one arena's lock (1.5 to 2 times the futex calls and context switches per answer).

#include <cstddef>

namespace orv {

inline constexpr int NombreArenesAllocateur = 4;
inline constexpr std::size_t SeuilMappageAllocateur = std::size_t(4) << 20;
inline constexpr std::size_t SeuilRestitutionAllocateur = std::size_t(64) << 20;

// Call first in a program, before any thread starts: a thread keeps the arena it took.
void BornerArenesAllocateur();

} // namespace orv
