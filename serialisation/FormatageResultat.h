#pragma once
// Results shown to the user.

#include "platform/rtl/ResourceString.h"
#include "serialisation/Resultat.h"

namespace orv {

ORV_RESOURCESTRING(FormatageResultat_RS_Detail, u"Détail :")

// The message; with sub-results, two line breaks, "Détail :", then each sub-result of every
// level, depth first, on its own line. Line breaks are CR LF. Empty for nil.
QString FormaterResultat(IResultat* AResultat);

// Shows the formatted result with AfficherMessageSimple (OK alone; an error notice for an error,
// an information otherwise) and answers what the handler answers. A cancellation with
// ASilencieuxSiAnnulation, or a nil result, shows nothing and answers 1.
int32_t AfficherResultat(IResultat* AResultat, const QString& ATitre, bool ASilencieuxSiAnnulation);

} // namespace orv
