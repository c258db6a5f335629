#pragma once
// The application's own settings root, "Software\Tramontis\<application>\<major>.<minor>\",
// and what lives under it in the user's hive: free session values ("Session") and window
// positions ("Windows").

#include "foundation/Version.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace orv {

void InitialiserRegistre(const TypeVersion& AVersion);
// The unit's finalisation: forgets the root.
void FinaliserRegistre();
// The root with its final "\", empty before InitialiserRegistre.
QString CheminBaseRegistre();

void EcrireValeurSession(const QString& AKey, const QString& AValue);
// The empty string on any failure.
QString LireValeurSession(const QString& AKey);

// Window positions live in the user's hive under "Windows" and the sub-paths in order (the
// screens' placement, foundation/graphique/PlacementFenetre.h, reads and writes them). Writing
// before InitialiserRegistre writes nothing and answers false; reading answers nothing then, or
// when the value cannot be read.
bool EcrireValeurFenetre(const QStringList& ASousChemins, const QString& ANom, const QString& AValeur);
std::optional<QString> LireValeurFenetre(const QStringList& ASousChemins, const QString& ANom);

} // namespace orv
