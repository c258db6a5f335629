// The configuration tool's privileged helper: one verb and its arguments, the password (when the
// verb takes one) on the standard input. Run by root only; its outcome on the standard error and
// in its exit status (0 done, 1 failed, 2 refused).

#include "admin/systeme/AssistantConfigSysteme.h"
#include "platform/Unites.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace orv;

int main(int argc, char** argv)
{
    if (::geteuid() != 0) {
        std::fputs("orventa-config-admin: réservé à root\n", stderr);
        return CodeAssistantArguments;
    }
    // Whoever asked through pkexec chose none of the places the helper acts on: the variables
    // that move them are the caller's, not the machine's.
    if (std::getenv("PKEXEC_UID"))
        for (const char* nom :
             {"ORVENTA_COMMON_APPDATA", "ORVENTA_REGISTRY_MACHINE", "ORVENTA_REGISTRY_USER", "ORVENTA_SYSTEMD_UNIT_DIR",
              "ORVENTA_CONFIG_HTTP_DIR", "ORVENTA_CONFIG_ADMIN_HELPER", "ORVENTA_CONFIG_ADMIN_VIA_PKEXEC"})
            ::unsetenv(nom);
    QCoreApplication application(argc, argv);
    TPorteeUnites unites;
    return ExecuterCommandeConfigSysteme(TypeRacinesConfigSysteme::Systeme());
}
