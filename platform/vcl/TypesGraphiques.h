#pragma once
// Value types of the screens that options and settings files store as text: a colour as the
// screens hold it (0x00BBGGRR), a text alignment and font styles; and the controls' border style.

#include "platform/rtl/Couleur.h"
#include "platform/rtti/Ensemble.h"

#include <boost/describe/enum.hpp>

#include <cstdint>

namespace orv {

constexpr TColor CouleurRVB(uint8_t ARouge, uint8_t AVert, uint8_t ABleu)
{
    return TColor(int32_t(ARouge) | int32_t(AVert) << 8 | int32_t(ABleu) << 16);
}

enum class TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
BOOST_DESCRIBE_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)

enum class TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
BOOST_DESCRIBE_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = TSet<TFontStyle>;

// A control's border: the panels and the lists share the one type.
enum class TBorderStyle : uint8_t { bsNone, bsSingle };

} // namespace orv
