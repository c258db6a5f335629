#include "platform/rtl/ArenesAllocateur.h"

#include <malloc.h>

namespace orv {

void BornerArenesAllocateur()
{
    ::mallopt(M_ARENA_MAX, NombreArenesAllocateur);
}

} // namespace orv
