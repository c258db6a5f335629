/*
 * Builds a one-entry table of units on the first call, its count computed from the array, and
 * returns it.
 */
#include "platform/Unites.h"

namespace orv {

namespace {
TypeUnite GUnites[] = {
    {"AdminImpressionWidgets", nullptr, nullptr},
};
} // namespace

const TableUnites& TableUnites_admin_impression_widgets()
{
    static const TableUnites table{"admin_impression_widgets", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
