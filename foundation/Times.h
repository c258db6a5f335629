#pragma once
// The words durations are written and read with, fixed when the program starts: what one run
// writes in an export, a later run reads back in an import with the same words.

#include <QString>

namespace orv {

// Between hours and minutes in a duration: "1.15" is an hour and a quarter.
const QString& SeparateurHeureMinute();
// The time separator of the user's settings.
const QString& SeparateurHeureLocal();
// The decimal separator of the user's settings, the other separator the import's messages on
// durations show.
const QString& SeparateurDecimalLocal();
// After a number of minutes: "mn".
const QString& SymboleMinute();
// After a number of seconds: "s".
const QString& SymboleSeconde();

void InitialiserUniteTimes();
// Empties every word; the next initialisation sets them again.
void FinaliserUniteTimes();

} // namespace orv
