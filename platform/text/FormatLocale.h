#pragma once
// Dates and numbers written with the settings of a locale rather than the program's own (the
// settings' record and FormatDateTime: platform/text/Format.h).

#include "platform/rtl/DateTime.h"

#include <QString>

class QLocale;

namespace orv {

struct TFormatSettings;

// The patterns of FormatDateTime with other settings ("/" and ":" their separators, their names).
QString FormatDateTime(const QString& AFormat, TDateTime AValeur, const TFormatSettings& AReglages);
// The settings of a locale: its separators, its short and long date and time patterns turned
// into those patterns, its month and day names.
TFormatSettings FormatSettingsDeLocale(const QLocale& ALocale);

} // namespace orv
