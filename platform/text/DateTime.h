#pragma once
// Dates and times as the stored forms and the rest of the system count them: a real number of
// days since 30 December 1899 at midnight, the time of day in the fraction. Before that day the
// integer part counts the days backwards and the fraction still gives the time of day.

#include "platform/DateTime.h"

#include <compare>
#include <cstdint>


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
TDateTime EncodeDateTime(int AAnnee, int AMois, int AJour, int AHeure, int AMinute, int ASeconde,
                         int AMilliseconde);

TypeDateHeureDecodee DecodeDateTime(TDateTime AValeur);

// The local date and time of the machine.
TDateTime Now();
// The local date and time of an instant counted from 1 January 1970 UTC (file times).
TDateTime DateHeureLocaleUnix(int64_t ASecondes, int AMillisecondes);
