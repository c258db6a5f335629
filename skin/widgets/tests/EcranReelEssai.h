#pragma once
// The tests that need a real X server run on the Xvfb display the test "skin_menu_contour_xvfb"
// starts (ORV_ESSAI_XVFB=1); offscreen ignores window masks and keyboard locks, so elsewhere
// they are skipped.

#include "tests/support/Rendu.h"

#include <QCoreApplication>
#include <QString>

namespace orv {

// Whether this run is on that display; the first test to ask starts the application there, in
// the pinned rendering environment.
inline bool SurEcranReelXvfb()
{
    if (qEnvironmentVariable("ORV_ESSAI_XVFB") != QLatin1String("1"))
        return false;
    if (QCoreApplication::instance() == nullptr) {
        FixerEnvironnementRendu();
        qputenv("QT_QPA_PLATFORM", "xcb");
        ApplicationGuiEssai();
        ApresDemarrageRendu();
    }
    return true;
}

} // namespace orv
