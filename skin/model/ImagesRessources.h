#pragma once
// The program's named pictures: our own artwork, drawn by code in the colours of the reference
// set ("Olive") on a fuchsia ground that stands for transparency, so that recolouring works on
// them exactly as on drawn bitmaps. A picture used by a flat button is a strip of six 18 x 18
// states side by side (normal, disabled, pressed, down, mouse over, down with the mouse over);
// two-state pictures hold closed then open; the others are one 18 x 18 picture.

#include <QImage>
#include <QString>
#include <QStringList>

namespace orv {

inline constexpr int TailleImageRessource = 18;

// The picture of that name, null when the program has none.
QImage DessinerImageRessource(const QString& ANom);
bool ExisteImageRessource(const QString& ANom);
// Every name, in the order of the registry.
QStringList NomsImagesRessources();

} // namespace orv
