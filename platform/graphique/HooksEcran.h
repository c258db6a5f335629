#pragma once
// The graphical layer's side of the core's hooks (platform/app/HooksGraphiques.h).

namespace orv {

// Fills the hooks with the toolkit's graphical layer. The layer's unit does it in every program
// that holds the layer (the screens' module, the gallery, the test programs); calling it again
// changes nothing.
void InstallerHooksGraphiques();

} // namespace orv

namespace orv {

// The screens' layouts are placed in pixels for Arial at 12 pixels (9 points at 96 dots per
// inch): the application draws with it (Liberation Sans, which has Arial's metrics, where Arial
// is missing) whatever the desktop's default family, size and resolution. Once the GUI
// application exists.
void AppliquerPoliceEcrans();

// Qt's own texts (the file dialog, the standard buttons) in French, as the program's are; whether
// its translations were found (Debian's qt6-translations-l10n). Once the application exists.
bool ChargerTraductionsQt();

} // namespace orv
