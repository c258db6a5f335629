#pragma once
// Colours and font styles as the option files write them.

#include "platform/rtl/Couleur.h"
#include "platform/vcl/TypesGraphiques.h"

#include <QString>
#include <cstdint>

namespace orv {

struct tagRGBTRIPLE
{
    uint8_t rgbtBlue = 0;
    uint8_t rgbtGreen = 0;
    uint8_t rgbtRed = 0;
    bool operator==(const tagRGBTRIPLE&) const = default;
};

class TMethodesConversionGraphique
{
public:
    TMethodesConversionGraphique() = delete;

    // Decimal, or hexadecimal after "$"; 0 when the text is no number.
    static TColor StringToTColor(const QString& AValeur);
    static QString TColorToString(TColor AValeur);
    // "#RRGGBB" (the "#" may be missing). A text of any other form answers False and leaves
    // ACouleur as it was: an option file's bad value must not stop its reader.
    static bool StringHtmlToTColor(const QString& AValeur, TColor& ACouleur);
    // "#RRGGBB"; a system colour is resolved first, since it has no RGB of its own.
    static QString TColorToStringHtml(TColor AValeur);
    static TFontStyles StringToTFontStyles(const QString& AValeur);
    static QString TFontStylesToString(TFontStyles AValeur);
    static tagRGBTRIPLE ColorToTriple(TColor AColor);
};

} // namespace orv
