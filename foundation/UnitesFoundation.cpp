/*
 * Lists the start-up and shut-down routines of the foundation units in one table, which
 * TableUnites_foundation hands out under the name "foundation".
 */
#include "foundation/ClasseFinalisable.h"
#include "foundation/DbgLogger.h"
#include "foundation/DisqueVolumeInformations.h"
#include "foundation/ObjetInterfacable.h"
#include "foundation/OptionsCommunProduits.h"
#include "foundation/OptionsLibrairies.h"
#include "foundation/Registre.h"
#include "foundation/Stockage.h"
#include "foundation/Times.h"
#include "foundation/TraceSimple.h"
#include "platform/Unites.h"

namespace orv {

namespace {
// Each row holds a name, an initialiser and a finaliser, with nullptr where a unit has nothing to
// do at that stage. Order matters: the first row must be finalised after the units that register
// singletons, so such units belong below it.
TypeUnite GUnites[] = {
    // Holds the finalisation list: finalised after every unit that registers singletons.
    {"ObjetInterfacable", [] { TracerModule(QStringLiteral("Initialisation du module ObjetInterfacable.")); },
     [] {
         TClasseFinalisable::FinaliserClasses();
         TracerModule(QStringLiteral("Finalisation du module ObjetInterfacable."));
     }},
    {"Stockage", InitialiserUniteStockage, FinaliserUniteStockage},
    {"OptionsLibrairies", &InitialiserOptionsLibrairies, nullptr},
    {"OptionsCommunProduits", &InitialiserOptionsCommunProduits, &FinaliserOptionsCommunProduits},
    {"TraceSimple", nullptr, [] { TTraceSimple::LibererTraces(); }},
    {"DisqueVolumeInformations", &InitialiserUniteDisqueVolumeInformations, &FinaliserUniteDisqueVolumeInformations},
    {"DbgLogger", &InitialiserUniteDbgLogger, &FinaliserUniteDbgLogger},
    {"Registre", nullptr, &FinaliserRegistre},
    {"Times", &InitialiserUniteTimes, &FinaliserUniteTimes},
};
}

const TableUnites& TableUnites_foundation()
{
    // The count is computed from the array, so a row added above is included without further
    // change.
    static const TableUnites table{"foundation", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
