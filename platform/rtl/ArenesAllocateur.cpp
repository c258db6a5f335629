#include "platform/rtl/ArenesAllocateur.h"

#include <malloc.h>

namespace orv {

void BornerArenesAllocateur()
{
    ::mallopt(M_ARENA_MAX, NombreArenesAllocateur);
    // Either of these, once set, also stops the allocator from raising them on its own.
    ::mallopt(M_MMAP_THRESHOLD, int(SeuilMappageAllocateur));
    ::mallopt(M_TRIM_THRESHOLD, int(SeuilRestitutionAllocateur));
}

} // namespace orv
