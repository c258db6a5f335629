#include "platform/Unites.h"

namespace orv {

// The print engine keeps no state between reports: no unit to initialise or finalise yet.
const TableUnites& TableUnites_printing()
{
    static const TableUnites table{"printing", nullptr, 0};
    return table;
}

} // namespace orv
