/*
 * Publishes the folder's table of units, a single entry with null pointers, built on first call
 * and counted from the array's size.
 */
#include "platform/Unites.h"

namespace orv {

namespace {
TypeUnite GUnitesFoundationGraphique[] = {
    {"foundation/graphique", nullptr, nullptr},
};
} // namespace

const TableUnites& TableUnites_foundation_graphique()
{
    static const TableUnites table{"foundation/graphique", GUnitesFoundationGraphique,
                                   int(sizeof(GUnitesFoundationGraphique) / sizeof(GUnitesFoundationGraphique[0]))};
    return table;
}

} // namespace orv
