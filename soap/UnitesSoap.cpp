#include "platform/Unites.h"

namespace orv {

namespace {
// The SOAP layer keeps no state of its own between calls: its registries belong to their users.
TypeUnite GUnites[] = {
    {"SOAP", nullptr, nullptr},
};
} // namespace

const TableUnites& TableUnites_soap()
{
    static const TableUnites table{"soap", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
