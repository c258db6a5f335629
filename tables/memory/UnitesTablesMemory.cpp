#include "platform/Unites.h"

namespace orv {

// The in-memory tables register nothing at start: their classes are known through the file
// layer's units, which link them.
const TableUnites& TableUnites_tables_memory()
{
    static const TableUnites table{"tables_memory", nullptr, 0};
    return table;
}

} // namespace orv
