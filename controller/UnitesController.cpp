#include "controller/ConfigAdminWindows.h"
#include "controller/PaysDistribution.h"
#include "platform/Unites.h"

namespace orv {

namespace {
// Units append their rows here in the order their initialisations depend on each other.
TypeUnite GUnites[] = {
    {"PaysDistribution", &InitialiserUnitePaysDistribution, nullptr},
    {"ConfigAdminWindows", &InitialiserUniteConfigAdminWindows, &FinaliserUniteConfigAdminWindows},
};
} // namespace

const TableUnites& TableUnites_controller()
{
    static const TableUnites table{"controller", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
