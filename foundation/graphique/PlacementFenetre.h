#pragma once
// Window positions kept in the user's settings under the application's root (foundation/Registre.h).

#include <QString>
#include <QStringList>

class QWidget;

namespace orv {

// Window positions, in the user's hive under "Windows" and the sub-paths in order, named by the
// window's class and ASuffixe: "max;top;left;bottom;right" of its normal rectangle. Nothing is
// written before InitialiserRegistre.
void SauverPlacementFenetre(QWidget* AFiche, const QStringList& ASousChemins = {}, const QString& ASuffixe = QString());
// Applies the stored position when the window was maximised or its rectangle lies wholly on the
// desktop; otherwise, with APositionParDefaut not 0, places it (keeping its size): 4 centred on
// the screen, 5 on the desktop, 6 on the screen (there is no main window to centre on), 7 on its
// owner's window (else as 6), any other value at (0, 0). Whether the stored position was applied.
bool RestaurerPlacementFenetre(QWidget* AFiche, int APositionParDefaut, const QStringList& ASousChemins = {},
                               const QString& ASuffixe = QString());

} // namespace orv
