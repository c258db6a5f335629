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
//
// What a thread's arena keeps below that threshold after heavy work (up to 64 MiB an arena, a
// few arenas) goes back once the work has stopped, off the busy threads: a thread about to do
// heavy work marks its arena (MarquerAreneDuThread), and the trim's thread (TRestitutionMemoire)
// gives back the end of every arena marked (RendreMemoireArenes). malloc_trim alone cannot: it
// leaves out the end of every arena but the main one. The arena's end is only
// given back at a free in that arena, so a mark is a small block of the marking thread's arena,
// kept for every trim after (and for the next threads in that arena once the thread is gone),
// which the trim's thread grows and shrinks back with the threshold lowered for the moment.

#include <cstddef>

namespace orv {

inline constexpr int NombreArenesAllocateur = 4;
inline constexpr std::size_t SeuilMappageAllocateur = std::size_t(4) << 20;
inline constexpr std::size_t SeuilRestitutionAllocateur = std::size_t(64) << 20;

// Call first in a program, before any thread starts: a thread keeps the arena it took.
void BornerArenesAllocateur();

// On a thread about to do heavy work: every RendreMemoireArenes from now on gives its arena's
// end back. Costs one small allocation the first time on a thread, a comparison after.
void MarquerAreneDuThread();
// Gives back to the system the end of every arena marked, then the free pages inside every
// arena (malloc_trim). It holds each arena's lock in turn: run it off the threads that serve,
// once their heavy work has stopped (or, as the HTTP listener's sweep does, where malloc_trim
// alone would have run: it costs that and one grown block per mark more).
void RendreMemoireArenes();
// The marks kept now, those handed on from threads gone included (tests).
std::size_t MarquesArenes();

} // namespace orv
