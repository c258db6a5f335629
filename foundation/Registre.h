#pragma once
// The application's own settings root, "Software\Tramontis\<application>\<major>.<minor>\",
// and what lives under it in the user's hive: free session values ("Session") and window
// positions ("Windows").

#include "foundation/Version.h"

#include <QString>

namespace orv {

void InitialiserRegistre(const TypeVersion& AVersion);
// The unit's finalisation: forgets the root.
void FinaliserRegistre();
// The root with its final "\", empty before InitialiserRegistre.
QString CheminBaseRegistre();

void EcrireValeurSession(const QString& AKey, const QString& AValue);
// The empty string on any failure.
QString LireValeurSession(const QString& AKey);

} // namespace orv
