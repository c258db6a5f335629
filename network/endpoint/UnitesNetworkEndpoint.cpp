#include "platform/Unites.h"

namespace orv {

namespace {
// Units append their rows here in the order their initialisations depend on each other.
TypeUnite GUnites[] = {
    {"network/endpoint", nullptr, nullptr},
};
}

const TableUnites& TableUnites_network_endpoint()
{
    static const TableUnites table{"network/endpoint", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
