#pragma once
// The screen's cursor list: the program's cursors 1 to 37 registered once at start, each number
// then giving its cursor; a number without one gives the default arrow.

#include <QCursor>

namespace orv {

// Fills the list; calling it again changes nothing.
void EnregistrerCurseursEcran();
// The cursor registered under that number, the arrow otherwise.
QCursor CurseurEcran(int ANumero);
// The brush painted in its colour, the tip at the top-left as the hot spot.
QPixmap DessinPinceau(QRgb ACouleur);

} // namespace orv
