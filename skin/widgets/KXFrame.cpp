/*
 * Gives a frame a starting size until its owner resizes it.
 */
#include "skin/widgets/KXFrame.h"

namespace orv {

TKXCustomFrame::TKXCustomFrame(QWidget* AParent) : QWidget(AParent)
{
    resize(320, 240);
}

} // namespace orv
