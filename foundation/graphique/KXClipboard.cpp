/*
 * Moves pictures and text through the clipboard and puts screen captures on it. Access goes
 * through PressePapiers, whose null answer becomes an empty result or false in the callers. A
 * window capture becomes a rectangle for CaptureEcran, which hands its picture to
 * CopyGraphicToClipboard.
 */
#include "foundation/graphique/KXClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>

namespace orv {

namespace {
// The clipboard and the screens belong to the graphical application's thread.
QClipboard* PressePapiers()
{
    if (qGuiApp == nullptr || QThread::currentThread() != qGuiApp->thread())
        return nullptr;
    return QGuiApplication::clipboard();
}
} // namespace

QImage TKXClipboard::CreateGraphicFromClipboard()
{
    QClipboard* pressePapiers = PressePapiers();
    if (pressePapiers == nullptr)
        return QImage();
    const QMimeData* donnees = pressePapiers->mimeData();
    if (donnees == nullptr || !donnees->hasImage())
        return QImage();
    return pressePapiers->image();
}

QString TKXClipboard::GetTexte()
{
    QClipboard* pressePapiers = PressePapiers();
    return pressePapiers == nullptr ? QString() : pressePapiers->text();
}

bool TKXClipboard::CopyGraphicToClipboard(const QImage& AGraphic)
{
    QClipboard* pressePapiers = PressePapiers();
    if (pressePapiers == nullptr || AGraphic.isNull())
        return false;
    pressePapiers->setImage(AGraphic);
    return true;
}

bool TKXClipboard::CaptureEcran(const QRect& ARect)
{
    if (PressePapiers() == nullptr)
        return false;
    QScreen* principal = QGuiApplication::primaryScreen();
    if (principal == nullptr)
        return false;
    const QRect zone = ARect.width() <= 0 || ARect.height() <= 0 ? principal->virtualGeometry() : ARect;
    // The screen holding the upper left corner makes the grab; a corner outside the screens falls
    // to the primary one.
    QScreen* ecran = QGuiApplication::screenAt(zone.topLeft());
    if (ecran == nullptr)
        ecran = principal;
    // The grab takes coordinates from the screen's own origin.
    const QPoint origine = ecran->geometry().topLeft();
    // With a screen starting at x = 1920, a zone at x = 2000 is grabbed from 80. A failed grab
    // gives a null picture, which the copy refuses.
    const QPixmap capture =
        ecran->grabWindow(0, zone.x() - origine.x(), zone.y() - origine.y(), zone.width(), zone.height());
    return CopyGraphicToClipboard(capture.toImage());
}

bool TKXClipboard::CaptureEcranForm(QWidget* AForm)
{
    if (AForm == nullptr || !AForm->isWindow())
        return false;
    const QRect rectangle = AForm->frameGeometry();
    // An empty rectangle must stop here, since CaptureEcran would take it as the whole desktop.
    if (rectangle.width() <= 0 || rectangle.height() <= 0)
        return false;
    return CaptureEcran(rectangle);
}

} // namespace orv
