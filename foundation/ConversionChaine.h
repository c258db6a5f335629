#pragma once
// Values to and from their text forms, and field-by-field decoding of separated texts.

#include "foundation/Domaine.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Object.h"
#include "platform/vcl/TypesGraphiques.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace orv {

// Flags: 0 off, any other value on.
using TypeChampsDeBits = std::vector<uint8_t>;

class TMethodesConversionChaine : public TObject
{
public:
    // "vrai" or "faux".
    static QString StrBoolean(bool AValeur);
    static QString BooleanToString(bool AValeur) { return StrBoolean(AValeur); }
    // True for "1", "TRUE" or "VRAI" in any case.
    static bool StringToBoolean(const QString& AValeur);

    // Decimal, padded on the left with "0" up to ALongueur characters.
    static QString StrCardinal(uint32_t AValeur, int ALongueur = 0);
    static QString CardinalToString(uint32_t AValeur, int ALongueur = 0) { return StrCardinal(AValeur, ALongueur); }
    // 0 unless the text is a decimal number of 0..4294967295.
    static uint32_t StringToCardinal(const QString& AValeur);

    // "d/m/y" with "." or "/" between the fields, then, with AAvecHeure, "h:n:s" after a
    // blank; raises EConvertError for an impossible date or time.
    static TDateTime StringToTDateTime(const QString& AValeur, bool AAvecHeure);
    // "dd/mm/yyyy", then " hh:nn:ss" with AAvecHeure unless the time is exactly midnight.
    static QString TDateTimeToString(TDateTime AValeur, bool AAvecHeure);

    static QString TypeChampsDeBitsToString(const TypeChampsDeBits& AValeur);

    // 52 characters: the n-th "1" when week n is in the domain, else "0".
    static QString TypeDomaineToString(const TypeDomaine& AValeur);
    // Week n for each n in 1..52 whose character is "1"; a shorter text leaves the missing
    // weeks out.
    static TypeDomaine StringToTypeDomaine(const QString& AValeur);

    // "taLeftJustify", "taRightJustify", "taCenter"; any other text reads as taLeftJustify.
    static TAlignment StringToTAlignment(const QString& AValeur);
    static QString TAlignmentToString(TAlignment AValeur);

    // The names of the styles present, in the order of TFontStyle, without separator.
    static QString TFontStylesToString(const TFontStyles& AValeur);
    // Each style whose name occurs anywhere in the text.
    static TFontStyles StringToTFontStyles(const QString& AValeur);

    // "#RRGGBB"; reading raises EConvertError for a text that is not six hexadecimal digits
    // after an optional "#".
    static TColor StringToTColor(const QString& AValeur);
    static QString TColorToString(TColor AValeur);

    // Answers the text before the first separator and leaves the text after it (the whole text
    // and an empty text when the separator is absent). The text ends at its first null
    // character. An empty separator answers the whole text and leaves it in place.
    static QString DecodeTexte(QString& ATexteADecoder, const QString& ASeparateur);
    // Take the next field and convert it; False (and the variable unchanged) when the field
    // does not convert. The field is consumed either way.
    static bool DecodeInteger(QString& ATexteADecoder, const QString& ASeparateur, int32_t& AInteger);
    static bool DecodeCardinal(QString& ATexteADecoder, const QString& ASeparateur, uint32_t& ACardinal);
    static bool DecodeString(QString& ATexteADecoder, const QString& ASeparateur, QString& AString);
    static bool DecodeBoolean(QString& ATexteADecoder, const QString& ASeparateur, bool& ABoolean);
};

} // namespace orv
