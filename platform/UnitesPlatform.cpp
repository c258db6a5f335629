/*
 * Publishes this layer's unit table, through which InitialiserUnites records its calling thread as
 * the main one.
 */
#include "platform/Unites.h"
#include "platform/rtl/Threads.h"

namespace orv {

namespace {
// With no finaliser, FinaliserUnites only lowers the unit's count.
TypeUnite GUnites[] = {
    {"Threads", [] { EnregistrerThreadPrincipal(); }, nullptr},
};
}

const TableUnites& TableUnites_platform()
{
    static const TableUnites table{"platform", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
