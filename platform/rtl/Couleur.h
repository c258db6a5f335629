#pragma once
// A colour as the screens and options store it: a signed 32-bit value (0x00BBGGRR, or a
// negative system colour), a type of its own so that the type information tells it from an
// Integer.

#include <compare>
#include <cstdint>

namespace orv {

struct TColor
{
    int32_t Valeur = 0;

    constexpr TColor() = default;
    constexpr explicit TColor(int32_t AValeur) : Valeur(AValeur) {}
    constexpr explicit operator int32_t() const { return Valeur; }
    constexpr bool operator==(const TColor&) const = default;
    constexpr auto operator<=>(const TColor&) const = default;
};
static_assert(sizeof(TColor) == 4);

} // namespace orv
