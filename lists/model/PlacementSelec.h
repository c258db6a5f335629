#pragma once
// Where the selection window opens next to the control it was asked from: to the right of and
// below the anchor, else moved up, left, or beside or above the anchor so that it stays inside
// the work area of its monitor, and never taller than that area (nor below 20 pixels).

#include <QRect>

namespace orv {

// The window's rectangle for an anchor (screen coordinates), the window's size and the work
// area; an empty anchor leaves the window where it is (AActuel: its current place and size).
QRect PlacerFenetreSelec(const QRect& AAncre, const QRect& AActuel, const QRect& AZoneTravail);

} // namespace orv
