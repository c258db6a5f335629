#include "platform/Unites.h"
#include "skin/model/KXPNGImage.h"

namespace orv {

namespace {
// Units append their rows here in the order their initialisations depend on each other.
TypeUnite GUnites[] = {
    {"KXPNGImage", nullptr, &ViderRegistreDaltonien},
};
} // namespace

const TableUnites& TableUnites_skin_model()
{
    static const TableUnites table{"skin_model", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
