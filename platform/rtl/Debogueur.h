#pragma once
// What a program can ask of a debugger attached to it: whether there is one, a breakpoint
// trap, and the debugger's output channel.

#include <QString>
#include <cstdint>

namespace orv {

// True when a debugger (a tracer) is attached to the process.
bool DebogueurPresent();
// Stops in the attached debugger; must only be called when one is attached (the trap would
// otherwise end the program).
void PointDArretDebogueur();
// Sends a line to the attached debugger: a debugger of this platform shows the process's
// error output.
void EcrireSortieDebogueur(const QString& ATexte);

// The program's file, and the process identifier.
QString NomFichierProgramme();
int64_t IdentifiantProcessus();

} // namespace orv
