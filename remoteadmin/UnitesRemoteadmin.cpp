/*
 * Presents the remote administration to the controller as one unit: initialising installs the HTTP
 * administration, finalising passes nullptr to the factory and program-stop setters, and
 * TableUnites_remoteadmin returns a static table whose size is computed from GUnites.
 */
#include "platform/Unites.h"
#include "remoteadmin/AdministrationADistanceHttp.h"
#include "soapadmin/ServicesSoapAdmin.h"

namespace orv {

namespace {
void InitialiserUniteAdministrationADistance()
{
    InstallerAdministrationHttpControleur();
}
void FinaliserUniteAdministrationADistance()
{
    DefinirFabriqueAdministrationADistance(nullptr);
    SetArretProgrammeSoap(nullptr);
}

// Linking this library into the controller gives it its remote administration.
TypeUnite GUnites[] = {
    {"AdministrationADistanceHttp", &InitialiserUniteAdministrationADistance, &FinaliserUniteAdministrationADistance},
};
} // namespace

const TableUnites& TableUnites_remoteadmin()
{
    static const TableUnites table{"remoteadmin", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
