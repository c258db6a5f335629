#include "application/ApplicationTramontis.h"
#include "application/Verifiables.h"
#include "platform/Unites.h"

namespace orv {

namespace {
TypeUnite GUnites[] = {
    // The application object outlives Executer; it goes first at program end.
    {"ApplicationTramontis", nullptr, FinaliserUniteApplicationTramontis},
    {"Verifiables", InitialiserUniteVerifiables, FinaliserUniteVerifiables},
};
}

const TableUnites& TableUnites_application()
{
    static const TableUnites table{"application", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
