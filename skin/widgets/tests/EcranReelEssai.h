#pragma once
// The tests that need a real X server run on the Xvfb display the test "skin_menu_contour_xvfb"
// starts (ORV_ESSAI_XVFB=1); offscreen ignores window masks and keyboard locks, so elsewhere
// they are skipped.

#include "tests/support/Rendu.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QString>
#include <gtest/gtest.h>
#include <string>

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

// Whether the X server shows AControle at its middle, where a click lands: inside the screen's
// work area, inside its window and not clipped by a parent. Scrolled into view first when the
// window scrolls.
inline ::testing::AssertionResult AtteignableSurEcranReel(QWidget& AControle)
{
    for (QWidget* w = AControle.parentWidget(); w != nullptr && !w->isWindow(); w = w->parentWidget())
        if (auto* defilement = dynamic_cast<QScrollArea*>(w);
            defilement && defilement->widget()->isAncestorOf(&AControle))
            defilement->ensureWidgetVisible(&AControle, 0, 0);
    QCoreApplication::processEvents();
    const QRect global(AControle.mapToGlobal(QPoint(0, 0)), AControle.size());
    const QRect zone = AControle.screen()->availableGeometry();
    const QString nom = AControle.objectName();
    if (!zone.contains(global))
        return ::testing::AssertionFailure() << nom.toStdString() << " hors de l'écran : " << global.x() << ","
                                             << global.y() << " " << global.width() << "x" << global.height();
    QWidget* sous = QApplication::widgetAt(global.center());
    if (sous != &AControle && !AControle.isAncestorOf(sous))
        return ::testing::AssertionFailure()
               << nom.toStdString() << " caché en " << global.center().x() << "," << global.center().y() << " par "
               << (sous ? sous->objectName().toStdString() : std::string("rien"));
    return ::testing::AssertionSuccess();
}

// A left click at the middle of AControle through the X server (XTest events from xdotool); an
// empty answer, or what went wrong.
inline QString CliquerParServeurX(QWidget& AControle)
{
    const QPoint point = AControle.mapToGlobal(AControle.rect().center());
    QProcess outil;
    outil.start(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
                 QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
    if (!outil.waitForFinished(30000) || outil.exitCode() != 0)
        return QStringLiteral("xdotool : ") + QString::fromUtf8(outil.readAllStandardError()) + outil.errorString();
    return QString();
}

} // namespace orv
