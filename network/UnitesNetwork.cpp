#include "network/KXIPEndPoint.h"
#include "network/VclCommIp.h"
#include "platform/Unites.h"

namespace orv {

namespace {
// Units append their rows here in the order their initialisations depend on each other.
TypeUnite GUnites[] = {
    {"network", nullptr, nullptr},
    {"KXIPEndPoint", InitialiserUniteKXIPEndPoint, nullptr},
    {"VclCommIp", nullptr, [] { TCommunicationIp::LibererTraceReseau(); }},
};
}

const TableUnites& TableUnites_network()
{
    static const TableUnites table{"network", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
