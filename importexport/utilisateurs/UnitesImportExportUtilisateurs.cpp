#include "platform/Unites.h"

namespace orv {

namespace {
// The user import needs no initialisation of its own.
TypeUnite GUnites[] = {
    {"SupImportUtilisateurs", nullptr, nullptr},
};
} // namespace

const TableUnites& TableUnites_importexport_utilisateurs()
{
    static const TableUnites table{"importexport_utilisateurs", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
