#pragma once
// The mapping from 32-bit unsigned keys to strings; values compare by UTF-16 code units.

#include "foundation/ListeCardinal.h"
#include "foundation/ListeString.h"
#include "foundation/TemplateMapping.h"

#include <QString>

namespace orv {

using TypeMappingCardinalString = _TEMPLATE_MAPPING<uint32_t, QString, TraitsListeCardinal, TraitsListeString>;
extern template struct _TEMPLATE_MAPPING<uint32_t, QString, TraitsListeCardinal, TraitsListeString>;

} // namespace orv
