#include "platform/Unites.h"

namespace orv {

namespace {
// No unit of the framework needs an initialisation of its own yet.
TypeUnite GUnites[] = {
    {"ImportExport", nullptr, nullptr},
};
} // namespace

const TableUnites& TableUnites_importexport()
{
    static const TableUnites table{"importexport", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
