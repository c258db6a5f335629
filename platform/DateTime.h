#pragma once
// Dates and times as the files and frames carry them: a double counting days since
// 30 December 1899, the time of day as the fraction. Three distinct types, as the type
// information tells a date-time, a date and a time apart; each converts to its double.

#include <compare>

namespace orv_detail {
template <class Marque>
struct TDateDouble
{
    double Valeur = 0.0;

    constexpr TDateDouble() = default;
    constexpr explicit TDateDouble(double AValeur) : Valeur(AValeur) {}
    constexpr operator double() const { return Valeur; }
    constexpr bool operator==(const TDateDouble&) const = default;
    constexpr auto operator<=>(const TDateDouble&) const = default;
};
struct MarqueDateTime;
struct MarqueDate;
struct MarqueTime;
}

using TDateTime = orv_detail::TDateDouble<orv_detail::MarqueDateTime>;
using TDate = orv_detail::TDateDouble<orv_detail::MarqueDate>;
using TTime = orv_detail::TDateDouble<orv_detail::MarqueTime>;

static_assert(sizeof(TDateTime) == 8 && sizeof(TDate) == 8 && sizeof(TTime) == 8);
