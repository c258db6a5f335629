#pragma once
// The program's command line as the system started it (the toolkit may have been handed another
// one), read once from /proc/self/cmdline.

#include <QStringList>
#include <optional>

namespace orv {

// The arguments, the program first; empty when they cannot be read.
QStringList ArgumentsSysteme();
// Puts a command line in place of the system's (nothing: the system's again). Meant for tests.
void DefinirArgumentsSysteme(const std::optional<QStringList>& AArguments);

} // namespace orv
