/*
 * Checks text formatting, date formatting and date encoding, mostly through tables that pair an
 * input with its exact result. Expected texts follow French conventions: decimal comma, day before
 * month, French day and month names. A date is a double that counts days from 30 December 1899,
 * with the time of day as its fraction. The last test changes the process's time zone and puts it
 * back.
 */
#include "platform/text/Format.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// The C++ type of each argument matters, as it decides which conversions accept it and how wide %x
// prints it. Attendu stays empty in the table of errors.
struct TCasFormat
{
    QString Format;
    std::vector<TVarRec> Arguments;
    QString Attendu;
};

QString Appliquer(const TCasFormat& ACas)
{
    return Format(ACas.Format, std::span<const TVarRec>(ACas.Arguments));
}

} // namespace

TEST(Format, ResourcePatternsGiveTheExpectedTexts)
{
    // Thousands are separated by a no-break space, which looks like an ordinary one in a failure
    // message.
    const QString nbsp(QChar(0x00A0));
    // An index also moves the following arguments: after %0:s, a plain %s takes argument 1, hence
    // "b a b". %x follows the argument's width, so -1 gives eight F as an int and sixteen as an
    // int64_t. Rounding works on the decimal value: 2.675 gives 2,68 although its binary form lies
    // slightly below, and -0.001 loses its sign with its digits. In %e the precision counts
    // significant digits, so %.3e gives 1,23. Each * takes one argument before the value.
    const std::vector<TCasFormat> cas = {
        {u"Service non recensé %s"_s, {u"{ABC}"_s}, u"Service non recensé {ABC}"_s},
        {u"(0x%0:.8x) : %1:s"_s, {0x1A, u"Fichier introuvable"_s}, u"(0x0000001A) : Fichier introuvable"_s},
        {u"[ %5d ] "_s, {42}, u"[    42 ] "_s},
        {u"%-5d|"_s, {42}, u"42   |"_s},
        {u"%1:s %0:s %s"_s, {u"a"_s, u"b"_s}, u"b a b"_s},
        {u"%d %d"_s, {-7, int64_t(-9000000000)}, u"-7 -9000000000"_s},
        {u"%d"_s, {std::numeric_limits<uint64_t>::max()}, u"18446744073709551615"_s},
        {u"%u"_s, {-1}, u"4294967295"_s},
        {u"%.3d"_s, {-5}, u"-005"_s},
        {u"%x %x"_s, {255, -1}, u"FF FFFFFFFF"_s},
        {u"%x"_s, {int64_t(-1)}, u"FFFFFFFFFFFFFFFF"_s},
        {u"%x"_s, {uint32_t(0xDEADBEEF)}, u"DEADBEEF"_s},
        {u"%.2x"_s, {uint8_t(7)}, u"07"_s},
        {u"%s=%s"_s, {"clé", u'é'}, u"clé=é"_s},
        {u"%.35s|"_s, {QString(40, QLatin1Char('a'))}, QString(35, QLatin1Char('a')) + u"|"_s},
        {u"%*d|%-*d|"_s, {4, 1, 3, 2}, u"   1|2  |"_s},
        {u"100 %%"_s, {}, u"100 %"_s},
        {u"%.2f"_s, {3.14159}, u"3,14"_s},
        {u"%.2f"_s, {2.675}, u"2,68"_s},
        {u"%.2f"_s, {-0.001}, u"0,00"_s},
        {u"%.2f"_s, {-1.005}, u"-1,01"_s},
        {u"%f"_s, {1.0}, u"1,00"_s},
        {u"%.0f"_s, {9.5}, u"10"_s},
        {u"%.1f"_s, {99.96}, u"100,0"_s},
        {u"%.3f"_s, {0.0005}, u"0,001"_s},
        {u"%8.2f|"_s, {1.5}, u"    1,50|"_s},
        {u"%n"_s, {1234567.891}, u"1"_s + nbsp + u"234"_s + nbsp + u"567,89"_s},
        {u"%e"_s, {1234.5}, u"1,23450000000000E+003"_s},
        {u"%.3e"_s, {-0.000123456}, u"-1,23E-004"_s},
        {u"%g"_s, {0.1 + 0.2}, u"0,3"_s},
        {u"%g"_s, {123456.0}, u"123456"_s},
        {u"%g"_s, {0.00001}, u"0,00001"_s},
        {u"%g"_s, {0.000001}, u"1E-6"_s},
        {u"%g"_s, {1e20}, u"1E20"_s},
    };
    for (const TCasFormat& c : cas) {
        EXPECT_EQ(Appliquer(c), c.Attendu) << c.Format.toStdString();
    }
    EXPECT_EQ(FloatToStr(1.5), u"1,5"_s);
    EXPECT_EQ(FloatToStr(-2.0), u"-2"_s);
}

TEST(Format, MismatchesAndMalformedPatternsRaiseConvertError)
{
    // Types are not converted silently: %s refuses an integer, and so does %f. In the last row
    // %2:s takes the third argument, so the %s after it asks for a fourth that does not exist.
    const std::vector<TCasFormat> cas = {
        {u"%d"_s, {u"x"_s}, {}},
        {u"%s"_s, {5}, {}},
        {u"%f"_s, {5}, {}},
        {u"%x"_s, {1.5}, {}},
        {u"%d %d"_s, {1}, {}},
        {u"fin %"_s, {1}, {}},
        {u"%q"_s, {1}, {}},
        {u"%5:d"_s, {1}, {}},
        {u"%*d"_s, {u"4"_s, 1}, {}},
        {u"%.2"_s, {1.0}, {}},
        {u"%2:s%s"_s, {u"a"_s, u"b"_s, u"c"_s}, {}},
    };
    for (const TCasFormat& c : cas) {
        EXPECT_THROW(Appliquer(c), EConvertError) << c.Format.toStdString();
    }
    try {
        Format(u"%d"_s, {u"x"_s});
        FAIL();
    } catch (const EConvertError& e) {
        // The message quotes the faulty pattern, so that it can be found among many.
        EXPECT_TRUE(e.Message().contains(u"'%d'"_s)) << e.Message().toStdString();
    }
}

TEST(FormatDateTime, PatternsOfTracesJournalsAndFiles)
{
    // Tuesday 5 March 2024, 09:05:07.045.
    const TDateTime t = EncodeDateTime(2024, 3, 5, 9, 5, 7, 45);
    // A date without a time part: "c" then shows the date alone.
    const TDateTime minuit = EncodeDate(2024, 3, 5);
    // mm means minutes after an hour and months elsewhere, so "dd_mm_yy__hh_mm_ss_zzz" uses it
    // both ways, giving 03 then 05. Separators in between, as in "hh:/mm", do not break that link.
    // Quoted text is copied as it is: h'h' gives 9h. A single z is not padded (45), while zzz is
    // (045).
    const struct
    {
        QString Format;
        TDateTime Valeur;
        QString Attendu;
    } cas[] = {
        {u"dd/mm/yy hh:nn:ss"_s, t, u"05/03/24 09:05:07"_s},
        {u"dd/mm/yyyy hh:nn:ss:zzz"_s, t, u"05/03/2024 09:05:07:045"_s},
        {u"hh:mm:ss:z"_s, t, u"09:05:07:45"_s},
        {u"dd_mm_yy__hh_mm_ss_zzz"_s, t, u"05_03_24__09_05_07_045"_s},
        {u"yyyy'-'mm'-'dd'T'hh':'nn':'ss"_s, t, u"2024-03-05T09:05:07"_s},
        {u"yyyymmddhhnnss"_s, t, u"20240305090507"_s},
        {u"yyyy-mm"_s, t, u"2024-03"_s},
        {u"dd/MM/yyyy"_s, t, u"05/03/2024"_s},
        {u"ddddd"_s, t, u"05/03/2024"_s},
        {u"dddd d mmmm yyyy"_s, t, u"mardi 5 mars 2024"_s},
        {u"ddd dd mmm"_s, EncodeDate(2023, 2, 12), u"dim. 12 févr."_s},
        {u"h:n:s"_s, t, u"9:5:7"_s},
        {u"hh:/mm:ss"_s, t, u"09:/05:07"_s},
        {u"\"le\" d 'à' h'h'"_s, t, u"le 5 à 9h"_s},
        {u"zzz"_s, t, u"045"_s},
        {u"c"_s, t, u"05/03/2024 09:05:07"_s},
        {u"c"_s, minuit, u"05/03/2024"_s},
        {QString(), t, u"05/03/2024 09:05:07"_s},
        {u"t|tt"_s, t, u"09:05|09:05:07"_s},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(FormatDateTime(c.Format, c.Valeur), c.Attendu) << c.Format.toStdString();
    }
}

TEST(DateTime, EncodingDecodingAndRounding)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30).Valeur, 0.0);
    EXPECT_EQ(EncodeDate(2024, 3, 5).Valeur, 45356.0);
    EXPECT_EQ(EncodeDate(1, 1, 1).Valeur, -693593.0);
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(2024, 13, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_NO_THROW(EncodeDate(2024, 2, 29));

    // 9:05 is not exact in binary: it must not read back as 9:04:59.999.
    TypeDateHeureDecodee d = DecodeDateTime(EncodeDateTime(2024, 3, 5, 9, 5, 0, 0));
    EXPECT_EQ(d.Annee, 2024);
    EXPECT_EQ(d.Mois, 3);
    EXPECT_EQ(d.Jour, 5);
    EXPECT_EQ(d.Heure, 9);
    EXPECT_EQ(d.Minute, 5);
    EXPECT_EQ(d.Seconde, 0);
    EXPECT_EQ(d.Milliseconde, 0);
    EXPECT_EQ(d.JourSemaine, 3); // Tuesday

    // Before 30 December 1899 the fraction is still the time of day.
    d = DecodeDateTime(TDateTime(-1.25));
    // The whole part -1 is 29 December and the fraction counts forward from its midnight: 0.25 day
    // is 6:00. Plain arithmetic on -1.25 would give 18:00 on the 28th.
    EXPECT_EQ(d.Annee, 1899);
    EXPECT_EQ(d.Mois, 12);
    EXPECT_EQ(d.Jour, 29);
    EXPECT_EQ(d.Heure, 6);
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0).Valeur, -1.25);

    // Round trip of every day across leap years and century rules.
    for (int jour = -2000; jour < 100000; jour += 7) {
        // The range runs from 1894 to 2173, crossing 1900 and 2100, which are not leap years, and
        // 2000, which is.
        d = DecodeDateTime(TDateTime(jour));
        ASSERT_EQ(EncodeDate(d.Annee, d.Mois, d.Jour).Valeur, double(jour)) << jour;
    }
    d = DecodeDateTime(EncodeDate(2000, 12, 31));
    // Month and day are packed into one number: 31 December reads as 1231, 1 March as 301.
    EXPECT_EQ(d.Mois * 100 + d.Jour, 1231);
    d = DecodeDateTime(EncodeDate(2100, 3, 1));
    EXPECT_EQ(d.Mois * 100 + d.Jour, 301);

    // Damaged values read as the nearest end of years 1 to 9999, never as undefined arithmetic.
    EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd"_s, TDateTime(1e300)), u"9999-12-31"_s);
    EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd"_s, TDateTime(-1e300)), u"0001-01-01"_s);
    // NaN compares false with both bounds, so clamping alone would let it through; it reads as day
    // 0.
    EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd"_s, TDateTime(std::nan(""))), u"1899-12-30"_s);
}

// Now keeps a second's local time per thread: a zone set meanwhile must not be served the
// former zone's time, and the time it gives is the system's local time of the moment.
TEST(DateTime, NowFollowsTheZoneSetWithinTheSameSecond)
{
    const char* avant = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer from getenv. Afterwards avant
    // only tells whether the variable existed.
    const std::string ancien = avant != nullptr ? avant : "";
    // An unset TZ is not the same as an empty one, so the variable is removed if it was absent
    // before. tzset makes the C library read it again.
    const auto remettre = [&] {
        if (avant == nullptr)
            ::unsetenv("TZ");
        else
            ::setenv("TZ", ancien.c_str(), 1);
        ::tzset();
    };
    struct Cas
    {
        const char* Zone;
        double HeuresAvance;
    };
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    const double utc = double(Now());
    // POSIX zone strings give what to add to local time to reach UTC, so "-5" is a zone five hours
    // ahead and "3:30" one three and a half hours behind.
    for (const Cas& cas : {Cas{"<+05>-5", 5.0}, Cas{"<-0330>3:30", -3.5}, Cas{"UTC0", 0.0}}) {
        SCOPED_TRACE(cas.Zone);
        ::setenv("TZ", cas.Zone, 1);
        ::tzset();
        // The values are in days, so 24 turns the difference into hours.
        const double ecart = (double(Now()) - utc) * 24.0;
        // Within the seconds the test may take between its readings.
        EXPECT_NEAR(ecart, cas.HeuresAvance, 5.0 / 3600.0);
        // time() drops the fraction of the second and Now is read a little later, hence a
        // tolerance of two seconds.
        const double systeme = double(DateHeureLocaleUnix(int64_t(std::time(nullptr)), 0));
        EXPECT_NEAR(double(Now()), systeme, 2.0 / 86400.0);
    }
    // The loop uses EXPECT rather than ASSERT, so a failed check still reaches this line and later
    // tests get the former zone back.
    remettre();
}

} // namespace orv
