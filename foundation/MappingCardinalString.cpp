#include "foundation/MappingCardinalString.h"

template struct _TEMPLATE_MAPPING<uint32_t, QString, TraitsListeCardinal, TraitsListeString>;
