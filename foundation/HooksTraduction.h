#pragma once
// The start of the translation layer: the default language module is loaded, and the loading
// of every resource string is routed through the translation dictionary. The resource strings
// of this program already go through one replaceable loader (platform/rtl/ResourceString.h):
// routing them is installing that loader, no code is patched.

namespace orv {

class TCustomTraceur;

// What the start did, in the values the delivered programs carry.
enum class TypeNatureExecutable : unsigned char {
    neDeveloppement = 0,         // nothing done yet
    neLivre = 1,                 // routed when produced (not made by this build)
    neDeveloppementRedirige = 2, // routed at start
    nePackage = 3,
    nePackageLu = 4,
    neEchecModuleDefaut = 5 // the default module could not be loaded at start
};

TypeNatureExecutable UNatureExecutable();
// Loads the module of the "Defaut" line of "Config.lng" and routes resource strings to the
// dictionary; once per process (until RemettreAZeroHooksTraduction). Writes its steps to
// ATraceur when given. Never raises: the start check tells a missing module.
void AppliquerHooksTraduction(TCustomTraceur* ATraceur);
// Back to the state before the start (tests).
void RemettreAZeroHooksTraduction();

} // namespace orv
