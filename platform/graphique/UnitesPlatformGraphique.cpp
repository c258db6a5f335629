#include "platform/Unites.h"
#include "platform/graphique/HooksEcran.h"

namespace orv {

namespace {
// Before any application object is made: a program that holds this layer starts with windows.
TypeUnite GUnitesGraphiques[] = {
    {"HooksGraphiques", [] { InstallerHooksGraphiques(); }, nullptr},
};
} // namespace

const TableUnites& TableUnites_platform_graphique()
{
    static const TableUnites table{"platform/graphique", GUnitesGraphiques,
                                   int(sizeof(GUnitesGraphiques) / sizeof(GUnitesGraphiques[0]))};
    return table;
}

} // namespace orv
