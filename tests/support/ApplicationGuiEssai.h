#pragma once
// The GUI application of a test program: one toolkit per process, shared by its tests, started
// on the platform the tests name (offscreen).

#include "platform/app/Application.h"

namespace orv {

inline TApplication& ApplicationGuiEssai()
{
    static int argc = 1;
    static char nom[] = "orv_tests";
    static char* argv[] = {nom, nullptr};
    TApplication* application = TApplication::CreerApplication(argc, argv);
    application->Initialize();
    return *application;
}

} // namespace orv
