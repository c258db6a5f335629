#pragma once
// Where an import window comes back, and the question both windows ask before they leave. The windows are laid out for
// one size: the place is kept, the size stays their own. Without moc every dialog answers "QDialog" as its class name,
// so each window keeps its place under a folder of its own name rather than share one value with all.
//
// Main thread only.

#include <QString>

class QWidget;

namespace orv {

// Nothing stored: the window opens over its owner's window (the main window's monitor).
void RestaurerPlacementFenetreImport(QWidget* AFiche, const QString& ANom);
void SauverPlacementFenetreImport(QWidget* AFiche, const QString& ANom);

// "Yes" to saving the import format before the window leaves or an import closes it.
bool EnregistrerFormatAvantQuitterImport();

} // namespace orv
