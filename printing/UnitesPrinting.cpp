#include "platform/Unites.h"
#include "printing/SupOptionsApplicationImpression.h"

namespace orv {

namespace {
// The print engine keeps no state between reports; only its debug switches are read at start.
TypeUnite GUnites[] = {
    {"SupOptionsApplicationImpression", &ChargerOptionsImpression, nullptr},
};
} // namespace

const TableUnites& TableUnites_printing()
{
    static const TableUnites table{"printing", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
