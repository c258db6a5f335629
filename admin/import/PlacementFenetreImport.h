#pragma once
// Where an import window comes back. The windows are laid out for one size: the place is kept,
// the size stays their own. Without moc every dialog answers "QDialog" as its class name, so each
// window keeps its place under a folder of its own name rather than share one value with all.
//
// Main thread only.

#include <QString>

class QWidget;

namespace orv {

// Nothing stored: the window opens over its owner's window (the main window's monitor).
void RestaurerPlacementFenetreImport(QWidget* AFiche, const QString& ANom);
void SauverPlacementFenetreImport(QWidget* AFiche, const QString& ANom);

} // namespace orv
