#include "platform/Unites.h"

namespace orv {

namespace {
// Units append their rows here in the order their initialisations depend on each other; none
// needs one yet.
TypeUnite GUnites[] = {
    {"AdminModel", nullptr, nullptr},
};
} // namespace

const TableUnites& TableUnites_admin_model()
{
    static const TableUnites table{"admin_model", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
