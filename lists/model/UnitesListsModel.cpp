#include "platform/Unites.h"

namespace orv {

namespace {
// Units append their rows here in the order their initialisations depend on each other; none
// needs one yet.
TypeUnite GUnites[] = {
    {"ListsModel", nullptr, nullptr},
};
} // namespace

const TableUnites& TableUnites_lists_model()
{
    static const TableUnites table{"lists_model", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
