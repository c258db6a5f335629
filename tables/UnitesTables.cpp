#include "platform/Unites.h"

// No unit of this library registers anything at start-up yet.
const TableUnites& TableUnites_tables()
{
    static const TableUnites table{"tables", nullptr, 0};
    return table;
}
