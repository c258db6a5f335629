/*
 * Hands out a one-entry unit table, built at the first call; its count follows the array's size.
 */
#include "platform/Unites.h"

namespace orv {

namespace {
TypeUnite GUnites[] = {
    {"AdminImpressionModel", nullptr, nullptr},
};
} // namespace

const TableUnites& TableUnites_admin_impression_model()
{
    static const TableUnites table{"admin_impression_model", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
