#include "platform/Unites.h"

namespace orv {

namespace {
// Units append their rows here in the order their initialisations depend on each other.
TypeUnite GUnites[] = {
    {"endpoint", nullptr, nullptr},
};
} // namespace

const TableUnites& TableUnites_endpoint()
{
    static const TableUnites table{"endpoint", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
