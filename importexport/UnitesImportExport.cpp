#include "importexport/ImportExportGenerique.h"
#include "platform/Unites.h"

namespace orv {

namespace {
TypeUnite GUnites[] = {
    // The fields convert values with the user's settings from the start.
    {"ImportExport", [] { AppliquerReglagesUtilisateur(); }, nullptr},
};
} // namespace

const TableUnites& TableUnites_importexport()
{
    static const TableUnites table{"importexport", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
