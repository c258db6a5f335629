/*
 * Turns patterns and values into text: printf-like items, reals in fixed, scientific or general
 * notation, and dates. Format makes one left-to-right pass with a cursor on the arguments, which
 * an explicit index moves. Reals become a string of decimal digits first, so rounding works on
 * decimal digits rather than binary ones. FormatDateTime decodes the date once, then walks its
 * pattern and re-enters that walk for fields that stand for a pattern of the settings.
 * FormatSettingsDeLocale rewrites Qt's patterns into the letters this walk reads. Numbers are
 * written with the FormatSettings() separators, whatever settings a date is given.
 */
#include "platform/text/Format.h"
#include "platform/text/FormatLocale.h"

#include "platform/rtl/Exceptions.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace orv {

namespace {
ORV_RESOURCESTRING(SysUtils_RS_FormatIncorrect, u"Le format '%1' est incorrect ou incompatible avec l'argument")
ORV_RESOURCESTRING(SysUtils_RS_ArgumentManquant, u"Aucun argument pour le format '%1'")
} // namespace

using namespace Qt::StringLiterals;

// A UTF-8 argument is held as a bare pointer and decoded only here, so its characters must still
// exist at this point. Numbers leave FTexte empty, which is why Element tests EstTexte first.
QString TVarRec::Texte() const
{
    return FGenre == TypeGenre::Utf8 ? QString::fromUtf8(FUtf8) : FTexte;
}

const TFormatSettings& FormatSettings()
{
    // Built on the first call and then shared, so the reference stays valid for later callers. The
    // values follow the field order of TFormatSettings; months start at January and days at
    // Sunday.
    static const TFormatSettings reglages{
        QLatin1Char(','),
        QChar(0x00A0),
        QLatin1Char('/'),
        QLatin1Char(':'),
        QStringLiteral("dd/mm/yyyy"),
        QStringLiteral("dddd d mmmm yyyy"),
        QStringLiteral("hh:nn"),
        QStringLiteral("hh:nn:ss"),
        {u"janv."_s, u"févr."_s, u"mars"_s, u"avr."_s, u"mai"_s, u"juin"_s, u"juil."_s, u"août"_s, u"sept."_s,
         u"oct."_s, u"nov."_s, u"déc."_s},
        {u"janvier"_s, u"février"_s, u"mars"_s, u"avril"_s, u"mai"_s, u"juin"_s, u"juillet"_s, u"août"_s,
         u"septembre"_s, u"octobre"_s, u"novembre"_s, u"décembre"_s},
        {u"dim."_s, u"lun."_s, u"mar."_s, u"mer."_s, u"jeu."_s, u"ven."_s, u"sam."_s},
        {u"dimanche"_s, u"lundi"_s, u"mardi"_s, u"mercredi"_s, u"jeudi"_s, u"vendredi"_s, u"samedi"_s},
    };
    return reglages;
}

namespace {

// A finite real as decimal digits: value = 0 when Chiffres is empty, otherwise
// d1.d2d3... x 10^Exposant. Taken from the shortest text that reads back as the same double,
// so that 2.675 rounds as the 2.675 that was written, not as its binary neighbour.
struct TypeDecimal
{
    bool Negatif = false;
    std::string Chiffres;
    // Power of ten of the first digit: 1234.5 is "12345" with 3, and 0.05 is "5" with -2.
    int Exposant = 0;

    // Expects a finite value: "inf" and "nan" have no exponent part to split off, so the callers
    // answer those through NonFini beforehand.
    explicit TypeDecimal(double AValeur)
    {
        // signbit also sees the minus of -0.0; Signe later drops it when no digit is left.
        Negatif = std::signbit(AValeur);
        char tampon[64];
        auto r = std::to_chars(tampon, tampon + sizeof(tampon), std::fabs(AValeur), std::chars_format::scientific);
        std::string_view texte(tampon, size_t(r.ptr - tampon));
        size_t e = texte.find('e');
        for (char c : texte.substr(0, e))
            if (c != '.')
                Chiffres.push_back(c);
        std::string_view exposant = texte.substr(e + 1);
        // from_chars does not accept a leading plus: left in, "+03" would fail to parse and the
        // exponent would stay 0.
        if (!exposant.empty() && exposant.front() == '+')
            exposant.remove_prefix(1);
        std::from_chars(exposant.data(), exposant.data() + exposant.size(), Exposant);
        // Zero arrives as the single digit "0" and ends up empty here, which is what EstZero
        // tests.
        while (!Chiffres.empty() && Chiffres.back() == '0')
            Chiffres.pop_back();
    }

    bool EstZero() const { return Chiffres.empty(); }

    // Keeps ANombre significant digits, rounding halves away from zero.
    void Arrondir(int ANombre)
    {
        // Nothing to cut. The places beyond the stored digits need no padding, since Chiffre reads
        // them as '0'.
        if (ANombre >= int(Chiffres.size()))
            return;
        // The first digit lies at least two places below the last one kept, so the value is less
        // than a tenth of that unit and becomes zero: 0.004 with one decimal asks for -3 + 1 + 1 =
        // -1 digits.
        if (ANombre < 0) {
            Chiffres.clear();
            return;
        }
        // With ANombre 0 the first digit alone decides: 0.6 without decimals keeps no digit, then
        // the carry below inserts "1" and lifts the exponent from -1 to 0, giving 1.
        bool plus = Chiffres[size_t(ANombre)] >= '5';
        Chiffres.resize(size_t(ANombre));
        if (plus) {
            // The carry runs left through the nines. 9.996 cut to three digits is "999", which
            // turns to "000"; no digit is left to raise, so a "1" goes in front, the exponent
            // becomes 1 and the value reads 10.
            int i = ANombre - 1;
            while (i >= 0 && Chiffres[size_t(i)] == '9')
                Chiffres[size_t(i--)] = '0';
            if (i >= 0)
                ++Chiffres[size_t(i)];
            else {
                Chiffres.insert(Chiffres.begin(), '1');
                ++Exposant;
            }
        }
        // The carry and the cut can both leave zeros at the end; removing them restores the rule
        // that zero has no digits and that General can print the digits as they are.
        while (!Chiffres.empty() && Chiffres.back() == '0')
            Chiffres.pop_back();
    }

    // Answers '0' on both sides of the stored digits, so callers may ask for the zeros after a
    // decimal separator (negative index) or for those past the last digit.
    char Chiffre(int AIndice) const
    {
        return AIndice >= 0 && AIndice < int(Chiffres.size()) ? Chiffres[size_t(AIndice)] : '0';
    }
};

QString NonFini(double AValeur)
{
    if (std::isnan(AValeur))
        return QStringLiteral("NAN");
    return AValeur < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Called after rounding, so that -0.001 with two decimals gives "0,00" and not "-0,00".
QString Signe(const TypeDecimal& ADecimal)
{
    return ADecimal.Negatif && !ADecimal.EstZero() ? QStringLiteral("-") : QString();
}

// Fixed notation with APrecision decimals, the integer digits grouped by three when asked.
QString Fixe(double AValeur, int APrecision, bool AMilliers)
{
    if (!std::isfinite(AValeur))
        return NonFini(AValeur);
    TypeDecimal d(AValeur);
    // Significant digits to keep are the integer digits, Exposant + 1, plus the decimals. 2.675
    // with two decimals keeps 3 digits: "2675" becomes "268", written "2,68".
    d.Arrondir(d.Exposant + 1 + APrecision);
    const TFormatSettings& reglages = FormatSettings();
    QString entier;
    // Counted after rounding, because a carry may add a digit: 999.5 without decimals has become
    // 1000, four integer digits, and its separator falls where three digits remain.
    int chiffresEntiers = d.EstZero() ? 1 : std::max(d.Exposant + 1, 1);
    for (int i = 0; i < chiffresEntiers; ++i) {
        if (AMilliers && i > 0 && (chiffresEntiers - i) % 3 == 0)
            entier += reglages.ThousandSeparator;
        entier += QLatin1Char(d.EstZero() || d.Exposant < 0 ? '0' : d.Chiffre(i));
    }
    QString resultat = Signe(d) + entier;
    if (APrecision > 0) {
        resultat += reglages.DecimalSeparator;
        // The first decimal has index Exposant + 1. For 0.05 that is -1, read as '0', and the next
        // is the stored '5', hence "0,05".
        for (int i = 0; i < APrecision; ++i)
            resultat += QLatin1Char(d.EstZero() ? '0' : d.Chiffre(d.Exposant + 1 + i));
    }
    return resultat;
}

// The sign is added after the padding, so -7 on three digits gives "-007".
QString Exposant(int AExposant, int AChiffresMinimum, bool ASignePlus)
{
    QString texte = QString::number(std::abs(AExposant)).rightJustified(AChiffresMinimum, QLatin1Char('0'));
    if (AExposant < 0)
        return QLatin1Char('-') + texte;
    return ASignePlus ? QLatin1Char('+') + texte : texte;
}

// Scientific notation with APrecision significant digits: "1,23450000000000E+003".
QString Scientifique(double AValeur, int APrecision)
{
    if (!std::isfinite(AValeur))
        return NonFini(AValeur);
    // The precision counts the digit before the separator, so at least one is needed.
    APrecision = std::clamp(APrecision, 1, 18);
    TypeDecimal d(AValeur);
    d.Arrondir(APrecision);
    QString resultat = Signe(d) + QLatin1Char(d.Chiffre(0));
    if (APrecision > 1) {
        resultat += FormatSettings().DecimalSeparator;
        for (int i = 1; i < APrecision; ++i)
            resultat += QLatin1Char(d.Chiffre(i));
    }
    return resultat + QLatin1Char('E') + Exposant(d.EstZero() ? 0 : d.Exposant, 3, true);
}

// The shortest of fixed and scientific notation, without trailing zeros: fixed while the
// integer digits fit in the precision and the value is at least 0.00001.
QString General(double AValeur, int APrecision)
{
    if (!std::isfinite(AValeur))
        return NonFini(AValeur);
    APrecision = std::clamp(APrecision, 1, 18);
    TypeDecimal d(AValeur);
    d.Arrondir(APrecision);
    if (d.EstZero())
        return QStringLiteral("0");
    const QChar separateur = FormatSettings().DecimalSeparator;
    QString resultat = Signe(d);
    // Tested on the rounded value: 999999999999999.9 at 15 digits has become 1 with exponent 15,
    // so it is written "1E15" rather than as sixteen integer digits.
    if (d.Exposant >= APrecision || d.Exposant < -5) {
        resultat += QLatin1Char(d.Chiffre(0));
        if (d.Chiffres.size() > 1) {
            resultat += separateur;
            resultat += QString::fromLatin1(d.Chiffres.data() + 1, qsizetype(d.Chiffres.size() - 1));
        }
        return resultat + QLatin1Char('E') + Exposant(d.Exposant, 0, false);
    }
    // The zeros between the separator and the first digit number -Exposant - 1: 0.00025 has
    // exponent -4, so three zeros precede "25".
    if (d.Exposant < 0) {
        resultat += QLatin1Char('0') + separateur + QString(-d.Exposant - 1, QLatin1Char('0'));
        return resultat + QString::fromLatin1(d.Chiffres.data(), qsizetype(d.Chiffres.size()));
    }
    // Integer digits past the stored ones come out as zeros: 1200 is held as "12" with exponent 3.
    for (int i = 0; i <= d.Exposant; ++i)
        resultat += QLatin1Char(d.Chiffre(i));
    if (int(d.Chiffres.size()) > d.Exposant + 1) {
        resultat += separateur;
        for (int i = d.Exposant + 1; i < int(d.Chiffres.size()); ++i)
            resultat += QLatin1Char(d.Chiffre(i));
    }
    return resultat;
}

// Being noreturn, it lets a failed check end the item with no return at the call. The message
// quotes the whole pattern, not only the faulty item.
[[noreturn]] void ErreurFormat(const QString& AFormat)
{
    throw EConvertError(SysUtils_RS_FormatIncorrect().arg(AFormat));
}

class TAnalyseurFormat
{
public:
    // Keeps a reference to the pattern and a view of the arguments, both of which must outlive the
    // object. The cursor is not reset between runs, so one object serves for one Executer.
    TAnalyseurFormat(const QString& AFormat, std::span<const TVarRec> AArguments)
        : FFormat(AFormat), FArguments(AArguments)
    {}

    QString Executer()
    {
        QString resultat;
        // Only an estimate to limit reallocations; a longer result still grows.
        resultat.reserve(FFormat.size() + 16 * qsizetype(FArguments.size()));
        qsizetype i = 0;
        const qsizetype n = FFormat.size();
        while (i < n) {
            qsizetype pourcent = FFormat.indexOf(QLatin1Char('%'), i);
            if (pourcent < 0) {
                resultat += QStringView(FFormat).mid(i);
                break;
            }
            resultat += QStringView(FFormat).mid(i, pourcent - i);
            i = pourcent + 1;
            // Must be tested before Element, which would take the second "%" for a type letter and
            // use up an argument.
            if (i < n && FFormat[i] == QLatin1Char('%')) {
                resultat += QLatin1Char('%');
                ++i;
                continue;
            }
            resultat += Element(i);
        }
        return resultat;
    }

private:
    // Past the end it answers a null character, which matches no digit or marker, so the item
    // parser can look ahead without testing bounds.
    QChar Courant(qsizetype i) const { return i < FFormat.size() ? FFormat[i] : QChar(); }

    // Digits or "*" at i; -1 when there is neither.
    int Nombre(qsizetype& i)
    {
        // A star takes its argument at once, so the arguments follow the order of the text:
        // "%*.*f" with 8, 2 and 3.14159 reads width, precision, then value, and gives "3,14"
        // padded to 8 characters.
        if (Courant(i) == QLatin1Char('*')) {
            ++i;
            const TVarRec& a = Argument();
            if (!a.EstEntier())
                ErreurFormat(FFormat);
            return int(std::clamp<int64_t>(a.Entier(), -100000, 100000));
        }
        if (Courant(i).unicode() < '0' || Courant(i).unicode() > '9')
            return -1;
        int64_t valeur = 0;
        while (Courant(i).unicode() >= '0' && Courant(i).unicode() <= '9') {
            // Capped at every digit, so that a long run of digits cannot overflow.
            valeur = std::min<int64_t>(valeur * 10 + (Courant(i).unicode() - '0'), 100000);
            ++i;
        }
        return int(valeur);
    }

    const TVarRec& Argument()
    {
        // An index in the pattern can put the cursor beyond the list, so the range is checked on
        // each use and not only at the end of the list.
        if (FSuivant < 0 || FSuivant >= int(FArguments.size()))
            throw EConvertError(SysUtils_RS_ArgumentManquant().arg(FFormat));
        return FArguments[size_t(FSuivant++)];
    }

    // Reads one item, from just after its "%" to its type letter, and leaves i behind it. A
    // leading number is an index or a width, and only the character after it tells which: "%10s"
    // has width 10, while "%1:10s" takes argument 1 with width 10.
    QString Element(qsizetype& i)
    {
        int largeur = -1;
        int precision = -1;
        bool gauche = false;
        int nombre = Nombre(i);
        if (Courant(i) == QLatin1Char(':')) {
            ++i;
            // The move lasts: items without an index go on from there. "%1:s %s" takes arguments 1
            // and 2, counted from 0. A colon without a number goes back to the first argument.
            FSuivant = nombre < 0 ? 0 : nombre;
            nombre = -1;
        }
        if (nombre < 0) {
            if (Courant(i) == QLatin1Char('-')) {
                gauche = true;
                ++i;
            }
            nombre = Nombre(i);
        }
        largeur = nombre;
        if (largeur < -1) {
            gauche = true;
            largeur = -largeur;
        }
        if (Courant(i) == QLatin1Char('.')) {
            ++i;
            // A lone "." means precision 0, as opposed to -1, which selects the default of the
            // type: "%.f" writes 2.5 as "3", "%f" as "2,50".
            precision = Nombre(i);
            if (precision < 0)
                precision = 0;
        }
        // The pattern ends before a type letter, as in "50 %".
        if (i >= FFormat.size())
            ErreurFormat(FFormat);
        char16_t genre = QChar::toLower(FFormat[i].unicode());
        ++i;
        const TVarRec& a = Argument();
        QString texte;
        switch (genre) {
        case u'd':
        case u'u': {
            if (!a.EstEntier())
                ErreurFormat(FFormat);
            bool negatif = false;
            uint64_t valeur;
            // A 32-bit argument is cut to 32 bits before widening: -1 gives 4294967295, where sign
            // extension would give 18446744073709551615.
            if (genre == u'u')
                valeur = a.Genre() == TVarRec::TypeGenre::Entier32 ? uint64_t(uint32_t(a.Entier())) : a.NonSigne();
            else if (a.Genre() != TVarRec::TypeGenre::NonSigne64 && a.Entier() < 0) {
                negatif = true;
                // Negated as unsigned, because the lowest 64-bit value has no positive counterpart
                // in int64_t.
                valeur = 0 - uint64_t(a.Entier());
            } else
                valeur = a.NonSigne();
            texte = QString::number(valeur);
            if (precision > texte.size())
                texte = texte.rightJustified(precision, QLatin1Char('0'));
            // Added after the zeros, so the precision counts digits only: "%.5d" writes -42 as
            // "-00042".
            if (negatif)
                texte.prepend(QLatin1Char('-'));
            break;
        }
        case u'x': {
            if (!a.EstEntier())
                ErreurFormat(FFormat);
            // As for "u", a negative 32-bit value keeps eight digits: -1 gives "FFFFFFFF".
            uint64_t valeur = a.Genre() == TVarRec::TypeGenre::Entier32 ? uint64_t(uint32_t(a.Entier())) : a.NonSigne();
            texte = QString::number(valeur, 16).toUpper();
            if (precision > texte.size())
                texte = texte.rightJustified(precision, QLatin1Char('0'));
            break;
        }
        case u's':
            if (!a.EstTexte())
                ErreurFormat(FFormat);
            texte = a.Texte();
            // For text the precision is a maximum length.
            if (precision >= 0 && precision < texte.size())
                texte.truncate(precision);
            break;
        case u'f':
        case u'n':
        case u'e':
        case u'g': {
            // Integers are not converted: passing one to a real format raises the error.
            if (a.Genre() != TVarRec::TypeGenre::Reel)
                ErreurFormat(FFormat);
            if (genre == u'f' || genre == u'n')
                texte = Fixe(a.Reel(), precision < 0 ? 2 : std::min(precision, 18), genre == u'n');
            else if (genre == u'e')
                texte = Scientifique(a.Reel(), precision < 0 ? 15 : precision);
            else
                texte = General(a.Reel(), precision < 0 ? 15 : precision);
            break;
        }
        default: ErreurFormat(FFormat);
        }
        // The width is a minimum; longer text is left whole.
        if (largeur > texte.size())
            texte = gauche ? texte.leftJustified(largeur) : texte.rightJustified(largeur);
        return texte;
    }

    const QString& FFormat;
    std::span<const TVarRec> FArguments;
    int FSuivant = 0;
};

// Date patterns.
class TFormateurDate
{
public:
    // Decodes the value once, so nested patterns write the same moment. The settings are held by
    // reference and must outlive the object.
    TFormateurDate(TDateTime AValeur, const TFormatSettings& AReglages)
        : FReglages(AReglages), FDecodee(DecodeDateTime(AValeur))
    {}

    // Appends the value written with AFormat to the result. ANiveau is the nesting depth, 0 for
    // the caller's own pattern, and Sous stops at 2.
    void Ajouter(const QString& AFormat, int ANiveau)
    {
        if (AFormat.isEmpty()) {
            Ajouter(QStringLiteral("c"), ANiveau);
            return;
        }
        const TFormatSettings& reglages = FReglages;
        const TypeDateHeureDecodee& d = FDecodee;
        char16_t dernier = 0;
        qsizetype i = 0;
        const qsizetype n = AFormat.size();
        while (i < n) {
            const char16_t c = AFormat[i].unicode();
            char16_t jeton = (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
            if (jeton >= u'A' && jeton <= u'Z') {
                // "m" right after an hour field is the minutes ("hh:mm").
                if (jeton == u'M' && dernier == u'H')
                    jeton = u'N';
                // Only letters are recorded, so a separator or quoted text between hours and
                // minutes does not break the link. Minutes are recorded as N, so a further "mm" in
                // "hh:mm mm" is the month again.
                dernier = jeton;
            }
            qsizetype debut = i++;
            // Moves i past the run of the same character and answers its length, the first one
            // included. It compares with c, not with the upper-case token, so a change of case
            // starts a new field.
            auto compter = [&] {
                while (i < n && AFormat[i].unicode() == c)
                    ++i;
                return int(i - debut);
            };
            switch (jeton) {
            case u'Y': compter() <= 2 ? Nombre(d.Annee % 100, 2) : Nombre(d.Annee, 4); break;
            case u'M': {
                int nombre = compter();
                if (nombre <= 2)
                    Nombre(d.Mois, nombre);
                else
                    FResultat +=
                        nombre == 3 ? reglages.ShortMonthNames[d.Mois - 1] : reglages.LongMonthNames[d.Mois - 1];
                break;
            }
            case u'D': {
                int nombre = compter();
                if (nombre <= 2)
                    Nombre(d.Jour, nombre);
                else if (nombre == 3)
                    FResultat += reglages.ShortDayNames[d.JourSemaine - 1];
                else if (nombre == 4)
                    FResultat += reglages.LongDayNames[d.JourSemaine - 1];
                else
                    Sous(nombre == 5 ? reglages.ShortDateFormat : reglages.LongDateFormat, ANiveau);
                break;
            }
            case u'H': Nombre(d.Heure, std::min(compter(), 2)); break;
            case u'N': Nombre(d.Minute, std::min(compter(), 2)); break;
            case u'S': Nombre(d.Seconde, std::min(compter(), 2)); break;
            case u'Z': Nombre(d.Milliseconde, std::min(compter(), 3)); break;
            case u'T': Sous(compter() == 1 ? reglages.ShortTimeFormat : reglages.LongTimeFormat, ANiveau); break;
            case u'C':
                // Called only to skip the run, so that "cc" writes the date once.
                compter();
                Sous(reglages.ShortDateFormat, ANiveau);
                // At exactly midnight, down to the millisecond, the time is left out.
                if (d.Heure != 0 || d.Minute != 0 || d.Seconde != 0 || d.Milliseconde != 0) {
                    FResultat += QLatin1Char(' ');
                    Sous(reglages.LongTimeFormat, ANiveau);
                }
                break;
            case u'/': FResultat += reglages.DateSeparator; break;
            case u':': FResultat += reglages.TimeSeparator; break;
            case u'\'':
            case u'"': {
                // The text ends at the same kind of quote, so the other kind may appear inside.
                // Without a closing quote, the rest of the pattern is literal.
                qsizetype fin = AFormat.indexOf(QChar(c), i);
                if (fin < 0)
                    fin = n;
                FResultat += QStringView(AFormat).mid(i, fin - i);
                i = std::min(fin + 1, n);
                break;
            }
            default: FResultat += QChar(c); break;
            }
        }
    }

    QString Resultat() const { return FResultat; }

private:
    void Nombre(int AValeur, int AChiffres)
    {
        // AChiffres is a minimum: the month 12 under a single "m" still gives "12".
        FResultat += QString::number(AValeur).rightJustified(AChiffres, QLatin1Char('0'));
    }

    // The settings' own patterns hold no further pattern: two levels are enough.
    void Sous(const QString& AFormat, int ANiveau)
    {
        // At level 2 such a field writes nothing, which ends the recursion even when a pattern of
        // the settings refers to itself.
        if (ANiveau < 2)
            Ajouter(AFormat, ANiveau + 1);
    }

    const TFormatSettings& FReglages;
    TypeDateHeureDecodee FDecodee;
    QString FResultat;
};

} // namespace

QString Format(const QString& AFormat, std::span<const TVarRec> AArguments)
{
    return TAnalyseurFormat(AFormat, AArguments).Executer();
}

QString FormatDateTime(const QString& AFormat, TDateTime AValeur)
{
    return FormatDateTime(AFormat, AValeur, FormatSettings());
}

QString FormatDateTime(const QString& AFormat, TDateTime AValeur, const TFormatSettings& AReglages)
{
    TFormateurDate formateur(AValeur, AReglages);
    formateur.Ajouter(AFormat, 0);
    return formateur.Resultat();
}

QString FloatToStr(double AValeur)
{
    // Fifteen digits hide the binary residue of a computation: 0.1 + 0.2 gives "0,3".
    return General(AValeur, 15);
}

} // namespace orv

namespace orv {

namespace {

// Text copied as it is by the patterns: between double quotes, or single ones when it holds a
// double quote.
QString Litteral(const QString& ATexte)
{
    if (ATexte.isEmpty())
        return ATexte;
    // The quotes keep the letters of a word from being read as fields: the "d" of a bare "de"
    // would write the day.
    const QChar guillemet = ATexte.contains(u'"') ? QChar(u'\'') : QChar(u'"');
    return guillemet + ATexte + guillemet;
}

// A Qt date or time pattern as FormatDateTime reads one: Qt's letters become the patterns'
// (months "M" to "m", minutes "m" to "n", hours of either clock to "h"), the first separator met
// becomes ASubstitut ("/" or ":") and the settings' separator ASeparateur, other text literal.
QString PatternDepuisQt(const QString& AQt, QChar ASubstitut, QChar& ASeparateur)
{
    QString r;
    qsizetype i = 0;
    while (i < AQt.size()) {
        const QChar c = AQt[i];
        if (c == u'\'') {
            QString texte;
            qsizetype j = i + 1;
            while (j < AQt.size()) {
                // Inside quoted text Qt doubles an apostrophe: 'o''clock' is read as o'clock.
                if (AQt[j] == u'\'') {
                    if (j + 1 < AQt.size() && AQt[j + 1] == u'\'') {
                        texte += u'\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                texte += AQt[j++];
            }
            // Two quotes with nothing between them, outside quoted text, are Qt's way to write one
            // apostrophe.
            r += Litteral(texte.isEmpty() && j == i + 1 ? QStringLiteral("'") : texte);
            i = j + 1;
            continue;
        }
        qsizetype n = 1;
        while (i + n < AQt.size() && AQt[i + n] == c)
            ++n;
        const int k = int(n);
        switch (c.unicode()) {
        // Capped at four, since five or six letters would call for a whole date pattern of the
        // settings.
        case u'd': r += QString(std::min(k, 4), u'd'); break;
        case u'M':
        case u'L': r += QString(std::min(k, 4), u'm'); break;
        case u'y': r += k >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy"); break;
        case u'h':
        case u'H': r += QString(std::min(k, 2), u'h'); break;
        // Written as "n", so that minutes do not depend on following an hour field.
        case u'm': r += QString(std::min(k, 2), u'n'); break;
        case u's': r += QString(std::min(k, 2), u's'); break;
        case u'z': r += k >= 3 ? QStringLiteral("zzz") : QStringLiteral("z"); break;
        // The 12-hour clock's mark and the time zone have no pattern here.
        case u'a':
        case u'A':
        case u'p':
        case u'P':
        case u't': break;
        default:
            if (c.isLetter())
                r += Litteral(QString(k, c));
            else if (ASeparateur.isNull() || c == ASeparateur) {
                // "dd.MM.yyyy" sets the separator to "." and gives "dd/mm/yyyy", which
                // FormatDateTime writes with dots again. Later characters that differ from it stay
                // literal.
                ASeparateur = c;
                r += QString(k, ASubstitut);
            } else
                r += Litteral(QString(k, c));
        }
        i += n;
    }
    return r.trimmed();
}

} // namespace

// The short patterns must be converted before the long ones: they start with null separators and
// fill them in, and the long ones then reuse what was found.
TFormatSettings FormatSettingsDeLocale(const QLocale& ALocale)
{
    TFormatSettings r;
    const QString decimal = ALocale.decimalPoint();
    const QString milliers = ALocale.groupSeparator();
    r.DecimalSeparator = decimal.isEmpty() ? QChar(u'.') : decimal.front();
    r.ThousandSeparator = milliers.isEmpty() ? QChar() : milliers.front();
    // The short patterns give the separators; in the long ones, only those stand for them.
    r.ShortDateFormat = PatternDepuisQt(ALocale.dateFormat(QLocale::ShortFormat), u'/', r.DateSeparator);
    r.ShortTimeFormat = PatternDepuisQt(ALocale.timeFormat(QLocale::ShortFormat), u':', r.TimeSeparator);
    // Has to be settled before the long patterns: a separator still null would be taken from their
    // first punctuation or space.
    if (r.DateSeparator.isNull())
        r.DateSeparator = u'/';
    if (r.TimeSeparator.isNull())
        r.TimeSeparator = u':';
    r.LongDateFormat = PatternDepuisQt(ALocale.dateFormat(QLocale::LongFormat), u'/', r.DateSeparator);
    r.LongTimeFormat = PatternDepuisQt(ALocale.timeFormat(QLocale::LongFormat), u':', r.TimeSeparator);
    for (int m = 0; m < 12; ++m) {
        // Qt numbers the months from 1, the arrays from 0.
        r.ShortMonthNames[m] = ALocale.monthName(m + 1, QLocale::ShortFormat);
        r.LongMonthNames[m] = ALocale.monthName(m + 1, QLocale::LongFormat);
    }
    // From Sunday, Qt's 7.
    for (int j = 0; j < 7; ++j) {
        const int jour = j == 0 ? 7 : j;
        r.ShortDayNames[j] = ALocale.dayName(jour, QLocale::ShortFormat);
        r.LongDayNames[j] = ALocale.dayName(jour, QLocale::LongFormat);
    }
    return r;
}

} // namespace orv
