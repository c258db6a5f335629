#include "platform/Unites.h"

namespace orv {

namespace {
// Units append their rows here in the order their initialisations depend on each other.
TypeUnite GUnites[] = {
    {"platform/http", nullptr, nullptr},
};
} // namespace

const TableUnites& TableUnites_platform_http()
{
    static const TableUnites table{"platform/http", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
