#include "platform/Unites.h"
#include "skin/widgets/ProprietaireFenetre.h"

namespace orv {

namespace {
// Units append their rows here in the order their initialisations depend on each other.
TypeUnite GUnites[] = {
    {"SkinWidgets", nullptr, nullptr},
    // Before any application is made: the owner of a box is the window shown last, which only
    // an application followed from its start knows.
    {"ProprietaireFenetre", [] { SuivreFenetres(); }, nullptr},
};
} // namespace

const TableUnites& TableUnites_skin_widgets()
{
    static const TableUnites table{"skin_widgets", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
