#pragma once
// The allocator's arenas, bounded for the whole process. Each thread otherwise takes an arena of
// its own (up to eight per core), and what the allocator gives back to the system (malloc_trim,
// or the trim at a free) leaves out the end of each such arena: the documents of heavy
// envelopes, parsed and freed on the workers, the headers and bodies freed on the HTTP
// listener's thread, stayed resident for good (70 to 180 MiB over idle after a few 10 MB
// envelopes). With the main arena and one shared by the other threads, the same envelopes leave
// nothing resident 10 s after.

namespace orv {

inline constexpr int NombreArenesAllocateur = 2;

// Call first in a program, before any thread starts: a thread keeps the arena it took.
void BornerArenesAllocateur();

} // namespace orv
