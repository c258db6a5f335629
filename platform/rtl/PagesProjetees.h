#pragma once
// The pages of code and constant data that a program's start alone ran (the loader, the
// libraries' set-ups, a base's reading) stay mapped for the process's life once touched, and
// count in its resident memory as long as it lives. They are clean copies of their files: taken
// out of the process, they stay in the page cache, and whatever runs them again maps them back
// at its first touch, without reading the disk.

#include <cstddef>
#include <functional>
#include <string_view>

namespace orv {

// Unmaps the resident pages of every private mapping of a file that cannot be written and holds
// no page of its own (no copy made by a write before a protection change, as a library's
// relocated constants are, none swapped out): nothing such a mapping reads can differ from its
// file. Without AFichier, only the program's own mappings and those of shared libraries already
// loaded, each pinned for the process's life first (so none of them can be unloaded, and its
// addresses reused, between the reading of /proc and the advice); with AFichier, the mappings
// whose path it accepts, which the caller vouches stay mapped meanwhile. Returns the resident
// bytes the mappings held; nothing is unmapped where the pages cannot be told apart (no /proc).
size_t RendrePagesFichiersLecture(const std::function<bool(std::string_view AChemin)>& AFichier = {});

} // namespace orv
