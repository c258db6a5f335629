/*
 * Publishes the library's unit table: one entry pairing ConfigSystemeMachine's set-up function
 * with its tear-down function, counted from the array itself.
 */
#include "admin/systeme/ConfigSystemeMachine.h"
#include "platform/Unites.h"

namespace orv {

namespace {
TypeUnite GUnites[] = {
    {"ConfigSystemeMachine", &InitialiserUniteConfigSystemeMachine, &FinaliserUniteConfigSystemeMachine},
};
} // namespace

const TableUnites& TableUnites_admin_systeme()
{
    static const TableUnites table{"admin_systeme", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
