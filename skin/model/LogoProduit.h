#pragma once
// The product picture of the home screen and of the about box, drawn by code: our own artwork (a
// week's timetable grid with a few courses, the product's name and the edition's), so that the
// program needs no picture file. Transparent outside its rounded card, so it sits on the locked
// panel's colour as well as on a dialog's white.

#include <QImage>
#include <QSize>
#include <QString>

namespace orv {

inline constexpr QSize TailleLogoAccueil{520, 260};
inline constexpr QSize TailleLogoAPropos{321, 300};

// The edition's name under the product's, by kind of application; empty for a kind without one.
QString EditionLogoProduit(uint8_t AGenreApplication);
// The picture at that size: the grid beside the names when it is half as wide again as high, above them
// otherwise. A null image for an empty size.
QImage DessinerLogoProduit(uint8_t AGenreApplication, QSize ATaille);

} // namespace orv
