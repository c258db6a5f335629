#pragma once
// The graphical layer's side of the core's hooks (platform/app/HooksGraphiques.h).

namespace orv {

// Fills the hooks with the toolkit's graphical layer. The layer's unit does it in every program
// that holds the layer (the screens' module, the gallery, the test programs); calling it again
// changes nothing.
void InstallerHooksGraphiques();

} // namespace orv
