/*
 * Emits the one compiled copy of this mapping, which the header's extern declaration lets other
 * units link to.
 */
#include "foundation/MappingCardinalString.h"

namespace orv {

template struct _TEMPLATE_MAPPING<uint32_t, QString, TraitsListeCardinal, TraitsListeString>;

} // namespace orv
