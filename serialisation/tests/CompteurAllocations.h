#pragma once
// Counts the bytes allocated and freed on the calling thread while a counter lives, every
// allocation included (C++ objects as well as Qt's buffers), so that a test sees the most memory
// that reading some bytes took at once. Counters do not nest.

#include <cstdint>

namespace orv {

class TCompteurAllocations
{
public:
    TCompteurAllocations();
    ~TCompteurAllocations();
    TCompteurAllocations(const TCompteurAllocations&) = delete;
    TCompteurAllocations& operator=(const TCompteurAllocations&) = delete;

    // Bytes held beyond those held when the counter started: now, and at most since then.
    int64_t Courant() const;
    int64_t Pic() const;
};

} // namespace orv
