#pragma once
// Dates and times as the files and frames carry them: a double counting days since
// 30 December 1899, the time of day as the fraction. Three distinct types, as the type
// information tells a date-time, a date and a time apart; each converts to its double.

#include <compare>
#include <cstdint>

namespace orv {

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
} // namespace orv_detail

using TDateTime = orv_detail::TDateDouble<orv_detail::MarqueDateTime>;
using TDate = orv_detail::TDateDouble<orv_detail::MarqueDate>;
using TTime = orv_detail::TDateDouble<orv_detail::MarqueTime>;

static_assert(sizeof(TDateTime) == 8 && sizeof(TDate) == 8 && sizeof(TTime) == 8);

// A date and time cut into its fields; milliseconds are rounded to the nearest.
struct TypeDateHeureDecodee
{
    int Annee = 0;
    int Mois = 0;
    int Jour = 0;
    int Heure = 0;
    int Minute = 0;
    int Seconde = 0;
    int Milliseconde = 0;
    int JourSemaine = 0; // 1 Sunday .. 7 Saturday
};

inline constexpr int MSecsPerDay = 86400000;

bool IsLeapYear(int AAnnee);
int DaysInMonth(int AAnnee, int AMois);

// Answer false for a date outside 1..9999 / 1..12 / 1..days of the month, or a time outside
// 0..23:59:59.999.
bool TryEncodeDate(int AAnnee, int AMois, int AJour, TDateTime& ADate);
bool TryEncodeTime(int AHeure, int AMinute, int ASeconde, int AMilliseconde, TDateTime& AHeureDuJour);
// Raise EConvertError for what the Try forms refuse.
TDateTime EncodeDate(int AAnnee, int AMois, int AJour);
TDateTime EncodeTime(int AHeure, int AMinute, int ASeconde, int AMilliseconde);
// The date plus the time of day (minus it before 30 December 1899, so that the fraction stays
// the time of day).
TDateTime EncodeDateTime(int AAnnee, int AMois, int AJour, int AHeure, int AMinute, int ASeconde, int AMilliseconde);

TypeDateHeureDecodee DecodeDateTime(TDateTime AValeur);

// The local date and time of the machine.
TDateTime Now();
// The local date and time of an instant counted from 1 January 1970 UTC (file times).
TDateTime DateHeureLocaleUnix(int64_t ASecondes, int AMillisecondes);

} // namespace orv
