/*
 * Looks codings up by name and keeps the list sorted as entries arrive.
 */
#include "http/FormatCompressionHttp.h"

#include <algorithm>

namespace orv {

bool TListeFormatsCompressionHttp::Contient(const QString& ANomFormat) const
{
    return std::any_of(FFormats.begin(), FFormats.end(), [&](const auto& AFormat) {
        return AFormat->Nom().compare(ANomFormat, Qt::CaseInsensitive) == 0;
    });
}

void TListeFormatsCompressionHttp::InsererParPoids(const QString& ANom, double APoids)
{
    // The comparison is strict: 0.8 added to 1, 0.8 and 0.5 lands after the existing 0.8, just
    // before 0.5.
    const auto position =
        std::find_if(FFormats.begin(), FFormats.end(), [&](const auto& AFormat) { return AFormat->Poids() < APoids; });
    FFormats.insert(position, std::make_unique<TFormatCompressionHttp>(ANom, APoids));
}

} // namespace orv
