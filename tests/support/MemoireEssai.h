#pragma once
// The resident memory of the test's process, for tests that a request, a body or a copy of it
// does not stay in memory (generous bounds: nothing is timed).

#include <unistd.h>

#include <cstddef>
#include <fstream>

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

} // namespace orv::essai
