#include "platform/Unites.h"

namespace orv {

namespace {
// The port types are made per call; only the import folder and the stop hook are kept.
TypeUnite GUnites[] = {
    {"SOAPADMIN", nullptr, nullptr},
};
} // namespace

const TableUnites& TableUnites_soapadmin()
{
    static const TableUnites table{"soapadmin", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
