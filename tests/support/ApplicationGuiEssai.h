#pragma once
// The GUI application of a test program: one toolkit per process, shared by its tests, started
// on the platform the tests name (offscreen).

#include "platform/app/Application.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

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

// Runs the event loop until ACondition holds or ABorneMs pass (windows, popups and timers show
// through it, even offscreen); says whether it holds. The short pause keeps the wait from spinning
// a core while nothing is due.
inline bool AttendreEvenements(const std::function<bool()>& ACondition, int ABorneMs = 5000)
{
    QElapsedTimer chrono;
    chrono.start();
    while (!ACondition() && chrono.elapsed() < ABorneMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return ACondition();
}

} // namespace orv
