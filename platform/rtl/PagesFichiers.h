#pragma once
// The pages of the program and of its libraries that the process read at its start and seldom
// again: the dynamic linker's relocation and symbol tables (every library is bound at load),
// static initialisers, the code of the load. They stay mapped into the process, and counted in
// its resident memory, for its whole life, although the system's page cache holds them anyway:
// a controller that loaded a large base kept 26 MiB of them. Unmapping those the process cannot
// have changed gives them back; a page used again is mapped again from the cache (a minor
// fault), so what stays resident is what the process goes on using.

#include <atomic>
#include <cstdint>

namespace orv {

// Unmaps from the process the pages of its private file mappings that it cannot have written:
// mapped without the write permission and holding no page of its own (no private copy: a
// relocated read-only segment has them, and is left alone). Answers the resident bytes it
// unmapped; 0 where /proc/self/smaps cannot be read. AArret, when given and set, stops it
// between two mappings.
int64_t RendrePagesFichiersPropres(const std::atomic<bool>* AArret = nullptr);

} // namespace orv
