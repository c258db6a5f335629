/*
 * Publishes this library's unit table: a function-local static, built on the first call, over a
 * one-entry array.
 */
#include "platform/Unites.h"

namespace orv {

namespace {
TypeUnite GUnites[] = {
    {"AdminMessagerieModel", nullptr, nullptr},
};
} // namespace

const TableUnites& TableUnites_admin_messagerie_model()
{
    static const TableUnites table{"admin_messagerie_model", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
