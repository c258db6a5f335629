/*
 * Lists this module's units with their start and end functions, and hands out the table, built
 * once on first call.
 */
#include "admin/import/ImportsUtilisateurs.h"
#include "platform/Unites.h"

namespace orv {

namespace {
TypeUnite GUnites[] = {
    {"ImportsUtilisateurs", &InitialiserImportsUtilisateurs, &FinaliserImportsUtilisateurs},
};
} // namespace

const TableUnites& TableUnites_admin_import()
{
    static const TableUnites table{"admin_import", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
