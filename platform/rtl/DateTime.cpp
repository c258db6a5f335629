#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

namespace orv {

namespace {
ORV_RESOURCESTRING(SysUtils_RS_ErreurCodageDate, u"Argument incorrect pour le codage de la date")
ORV_RESOURCESTRING(SysUtils_RS_ErreurCodageHeure, u"Argument incorrect pour le codage de l'heure")

// Before 30 December 1899 the time of day is subtracted, so that the fraction stays the time.
TDateTime Combiner(TDateTime ADate, TDateTime AHeure)
{
    return TDateTime(ADate.Valeur >= 0 ? ADate.Valeur + AHeure.Valeur : ADate.Valeur - AHeure.Valeur);
}

// Days from 1 January of year 1 to 30 December 1899.
constexpr int64_t DecalageDates = 693594;

int64_t JoursDepuisAn1(int AAnnee, int AMois, int AJour)
{
    int64_t jours = AJour;
    for (int m = 1; m < AMois; ++m)
        jours += DaysInMonth(AAnnee, m);
    int64_t a = AAnnee - 1;
    return a * 365 + a / 4 - a / 100 + a / 400 + jours;
}

// The day number (1 = 1 January of year 1) back into year, month and day.
void DecoderJours(int64_t AJours, int& AAnnee, int& AMois, int& AJour)
{
    constexpr int64_t J400 = 146097, J100 = 36524, J4 = 1461;
    int64_t t = AJours - 1;
    int64_t annee = 1;
    annee += 400 * (t / J400);
    t %= J400;
    int64_t i = t / J100;
    if (i == 4)
        i = 3;
    annee += 100 * i;
    t -= i * J100;
    annee += 4 * (t / J4);
    t %= J4;
    i = t / 365;
    if (i == 4)
        i = 3;
    annee += i;
    t -= i * 365;
    AAnnee = int(annee);
    AMois = 1;
    while (t >= DaysInMonth(AAnnee, AMois)) {
        t -= DaysInMonth(AAnnee, AMois);
        ++AMois;
    }
    AJour = int(t) + 1;
}
} // namespace

bool IsLeapYear(int AAnnee)
{
    return AAnnee % 4 == 0 && (AAnnee % 100 != 0 || AAnnee % 400 == 0);
}

int DaysInMonth(int AAnnee, int AMois)
{
    static constexpr int jours[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (AMois < 1 || AMois > 12)
        return 0;
    return jours[AMois - 1] + (AMois == 2 && IsLeapYear(AAnnee) ? 1 : 0);
}

bool TryEncodeDate(int AAnnee, int AMois, int AJour, TDateTime& ADate)
{
    if (AAnnee < 1 || AAnnee > 9999 || AMois < 1 || AMois > 12 || AJour < 1 || AJour > DaysInMonth(AAnnee, AMois))
        return false;
    ADate = TDateTime(double(JoursDepuisAn1(AAnnee, AMois, AJour) - DecalageDates));
    return true;
}

bool TryEncodeTime(int AHeure, int AMinute, int ASeconde, int AMilliseconde, TDateTime& AHeureDuJour)
{
    if (AHeure < 0 || AHeure > 23 || AMinute < 0 || AMinute > 59 || ASeconde < 0 || ASeconde > 59 ||
        AMilliseconde < 0 || AMilliseconde > 999)
        return false;
    int64_t ms = ((int64_t(AHeure) * 60 + AMinute) * 60 + ASeconde) * 1000 + AMilliseconde;
    AHeureDuJour = TDateTime(double(ms) / MSecsPerDay);
    return true;
}

TDateTime EncodeDate(int AAnnee, int AMois, int AJour)
{
    TDateTime resultat;
    if (!TryEncodeDate(AAnnee, AMois, AJour, resultat))
        throw EConvertError(SysUtils_RS_ErreurCodageDate());
    return resultat;
}

TDateTime EncodeTime(int AHeure, int AMinute, int ASeconde, int AMilliseconde)
{
    TDateTime resultat;
    if (!TryEncodeTime(AHeure, AMinute, ASeconde, AMilliseconde, resultat))
        throw EConvertError(SysUtils_RS_ErreurCodageHeure());
    return resultat;
}

TDateTime EncodeDateTime(int AAnnee, int AMois, int AJour, int AHeure, int AMinute, int ASeconde, int AMilliseconde)
{
    return Combiner(EncodeDate(AAnnee, AMois, AJour), EncodeTime(AHeure, AMinute, ASeconde, AMilliseconde));
}

TypeDateHeureDecodee DecodeDateTime(TDateTime AValeur)
{
    TypeDateHeureDecodee d;
    // Values outside years 1 to 9999 (damaged data) read as the nearest end of that range.
    double jours = std::isnan(AValeur.Valeur) ? 0.0 : std::clamp(AValeur.Valeur, -693593.0, 2958465.99999);
    double ms = jours * MSecsPerDay;
    // Rounded to the millisecond: 9:05 is not stored exactly and must not read 9:04:59.999.
    int64_t total = int64_t(ms >= 0 ? ms + 0.5 : ms - 0.5);
    int64_t numeroJour = std::max<int64_t>(total / MSecsPerDay + DecalageDates, 1);
    int64_t heure = (total < 0 ? -total : total) % MSecsPerDay;
    DecoderJours(numeroJour, d.Annee, d.Mois, d.Jour);
    d.Milliseconde = int(heure % 1000);
    d.Seconde = int(heure / 1000 % 60);
    d.Minute = int(heure / 60000 % 60);
    d.Heure = int(heure / 3600000);
    // 1 January of year 1 was a Monday.
    d.JourSemaine = int(numeroJour % 7) + 1;
    return d;
}

namespace {

TDateTime DateHeureLocaleDecomposee(const std::tm& ALocal, int AMillisecondes)
{
    // A leap second is folded into the last second of its minute; an instant outside years 1
    // to 9999 has no date and answers 0.
    TDateTime date, heure;
    if (!TryEncodeDate(ALocal.tm_year + 1900, ALocal.tm_mon + 1, ALocal.tm_mday, date) ||
        !TryEncodeTime(ALocal.tm_hour, ALocal.tm_min, std::min(ALocal.tm_sec, 59), AMillisecondes, heure))
        return TDateTime();
    return Combiner(date, heure);
}

// The zone's rules as tzset() left them: a change of zone in the same second gives another.
struct TypeFuseauCourant
{
    long Decalage = 0;
    int Ete = 0;
    const char* Noms[2] = {nullptr, nullptr};

    static TypeFuseauCourant Lire() { return {timezone, daylight, {tzname[0], tzname[1]}}; }
    bool operator==(const TypeFuseauCourant& AAutre) const
    {
        const auto meme = [](const char* A, const char* B) {
            return A == B || (A != nullptr && B != nullptr && std::strcmp(A, B) == 0);
        };
        return Decalage == AAutre.Decalage && Ete == AAutre.Ete && meme(Noms[0], AAutre.Noms[0]) &&
               meme(Noms[1], AAutre.Noms[1]);
    }
};

} // namespace

TDateTime Now()
{
    using namespace std::chrono;
    auto maintenant = system_clock::now();
    int64_t ms = duration_cast<milliseconds>(maintenant.time_since_epoch()).count();
    const auto secondes = int64_t(system_clock::to_time_t(maintenant));
    // Asked again and again in the same second (every read of a connection notes its time):
    // each thread keeps the zone's conversion of the last one.
    struct TypeDerniereSeconde
    {
        int64_t Secondes = 0;
        TypeFuseauCourant Fuseau;
        std::tm Local{};
        bool Valide = false;
    };
    thread_local TypeDerniereSeconde derniere;
    const TypeFuseauCourant fuseau = TypeFuseauCourant::Lire();
    if (!derniere.Valide || derniere.Secondes != secondes || !(derniere.Fuseau == fuseau)) {
        derniere.Valide = false;
        const auto t = std::time_t(secondes);
        if (localtime_r(&t, &derniere.Local) == nullptr)
            return TDateTime();
        derniere.Secondes = secondes;
        derniere.Fuseau = fuseau;
        derniere.Valide = true;
    }
    return DateHeureLocaleDecomposee(derniere.Local, int(ms % 1000));
}

TDateTime DateHeureLocaleUnix(int64_t ASecondes, int AMillisecondes)
{
    std::time_t t = std::time_t(ASecondes);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr)
        return TDateTime();
    return DateHeureLocaleDecomposee(local, AMillisecondes);
}

} // namespace orv
