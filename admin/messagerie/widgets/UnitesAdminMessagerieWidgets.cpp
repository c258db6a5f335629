/*
 * Gathers the start and stop functions of this directory's three units into one named table,
 * handed out by reference for the program's unit mechanism to use.
 */
#include "admin/messagerie/widgets/CommandesMenuMessagerie.h"
#include "admin/messagerie/widgets/FicheParametresInternet.h"
#include "admin/messagerie/widgets/FicheSkinMAJAuto.h"
#include "platform/Unites.h"

namespace orv {

namespace {
TypeUnite GUnites[] = {
    {"FicheParametresInternet", &InitialiserUniteFicheParametresInternet, &FinaliserUniteFicheParametresInternet},
    {"FicheSkinMAJAuto", &InitialiserUniteFicheSkinMAJAuto, &FinaliserUniteFicheSkinMAJAuto},
    {"CommandesMenuMessagerie", &InitialiserUniteCommandesMenuMessagerie, &FinaliserUniteCommandesMenuMessagerie},
};
} // namespace

const TableUnites& TableUnites_admin_messagerie_widgets()
{
    // The count is computed from the array, so a new entry needs no other change here.
    static const TableUnites table{"admin_messagerie_widgets", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
