#include "platform/Unites.h"

namespace orv {

namespace {
// Units append their rows here in the order their initialisations depend on each other; none
// needs one yet.
TypeUnite GUnites[] = {
    {"SkinWidgets", nullptr, nullptr},
};
} // namespace

const TableUnites& TableUnites_skin_widgets()
{
    static const TableUnites table{"skin_widgets", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
