#pragma once
// The program's own screen cursors by number, 1 to 37: the name each is known by, and what stands
// for it here: a painted brush in its colour for the brushes, the nearest system shape for the
// others.

#include <QRgb>
#include <QString>
#include <optional>
#include <qnamespace.h>

namespace orv {

inline constexpr int PremierCurseur = 1;
inline constexpr int DernierCurseur = 37;

struct TDefinitionCurseur
{
    int Numero = 0;
    const char* Ressource = "";
    Qt::CursorShape Forme = Qt::ArrowCursor; // Qt::BitmapCursor: painted
    std::optional<QRgb> CouleurPinceau;      // the brush's colour when painted
};

// Nothing outside 1..37: such a number keeps the default cursor.
std::optional<TDefinitionCurseur> DefinitionCurseur(int ANumero);

} // namespace orv
