// The configuration helper's own verbs, acting in a test's root instead of the machine's places:
// what the fake pkexec of the configuration mode's end-to-end run hands its argument list to, and
// what makes that run's starting store. The root is ORV_E2E_RACINE_CONFIG (the store in "http",
// the data root in "donnees"); without it nothing runs.

#include "admin/systeme/AssistantConfigSysteme.h"
#include "platform/Unites.h"

#include <QCoreApplication>

#include <cstdio>

using namespace orv;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QString racine = qEnvironmentVariable("ORV_E2E_RACINE_CONFIG");
    if (racine.isEmpty()) {
        std::fputs("orv-e2e-config-assistant: ORV_E2E_RACINE_CONFIG manque\n", stderr);
        return CodeAssistantArguments;
    }
    TPorteeUnites unites;
    TypeRacinesConfigSysteme racines = TypeRacinesConfigSysteme::Systeme();
    racines.DossierConfigHttp = racine + QStringLiteral("/http");
    racines.RacineDonnees = racine + QStringLiteral("/donnees");
    return ExecuterCommandeConfigSysteme(racines);
}
