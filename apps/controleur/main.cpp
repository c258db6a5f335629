#include "foundation/HooksTraduction.h"
#include "foundation/Traduction.h"
#include "platform/rtl/Exceptions.h"
#include "platform/Unites.h"

#include <cstdio>

using namespace orv;

int main()
{
    try {
        TPorteeUnites unites;
        // The application's start: no screen or service runs without its language module.
        AppliquerHooksTraduction(nullptr);
        VerifierInstallationTraductions();
        std::puts("orventa-controleur: the units initialised and will now finalise; "
                  "the controller application itself is not built yet.");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orventa-controleur: %s\n", MessageException(e).toUtf8().constData());
        return 1;
    }
    return 0;
}
