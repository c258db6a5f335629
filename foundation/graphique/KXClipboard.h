#pragma once
// Pictures through the clipboard, and screen captures put on the clipboard. Everything answers
// false (or no picture) without a graphical application or off the main thread.

#include "foundation/ClasseFinalisable.h"

#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

namespace orv {

class TKXClipboard : public TClasseNonInstanciable
{
public:
    // The clipboard's picture, or a null image when it holds none. (Pictures are one class
    // here: the picture's own format is kept.)
    static QImage CreateGraphicFromClipboard();
    // Puts the picture on the clipboard; false for a null picture or on any error.
    static bool CopyGraphicToClipboard(const QImage& AGraphic);
    // The clipboard's text as a whole; empty when it holds none.
    static QString GetTexte();
    // Captures the rectangle of the screen (in desktop coordinates; the whole desktop when it
    // is empty in width or height) and puts it on the clipboard.
    static bool CaptureEcran(const QRect& ARect);
    // The same for a window's outer rectangle; false when the widget is not a window or has
    // no rectangle.
    static bool CaptureEcranForm(QWidget* AForm);
};

} // namespace orv
