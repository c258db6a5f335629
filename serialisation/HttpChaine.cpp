/*
 * Converts numbers, dates, colours, sets and flags to the strings of web parameters and back,
 * without keeping state between calls. The integer parsers rest on LireEntier64, and the two set
 * writers on Plages. Bad input is mostly answered with a neutral value such as 0 or a default
 * date. The Decoder methods report it by their result instead, and the colour parser throws. Those
 * Decoder methods take the text by reference, to cut it field by field.
 */
#include "serialisation/HttpChaine.h"

#include "foundation/Chaine.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"

#include <QStringList>
#include <cmath>
#include <limits>
#include <optional>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// A sign and decimal digits that fit 64 bits, nothing else.
std::optional<int64_t> LireEntier64(QStringView ATexte)
{
    // A sign and 19 digits, the longest 64-bit value, make 20 characters; longer texts are refused
    // even if they are just padded with zeros.
    if (ATexte.isEmpty() || ATexte.size() > 20)
        return std::nullopt;
    bool ok = false;
    const qlonglong valeur = ATexte.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    // toLongLong tolerates blanks around the number, so each character after the sign is checked
    // again and " 12" is refused.
    for (QChar c : ATexte.sliced(ATexte[0] == u'-' || ATexte[0] == u'+' ? 1 : 0))
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return int64_t(valeur);
}

// A non-negative number of 32 bits.
std::optional<uint32_t> LireNonNegatif(QStringView ATexte)
{
    // Blanks are trimmed here, which lets a list such as "[1, 3..5]" be read.
    auto valeur = LireEntier64(ATexte.trimmed());
    if (!valeur || *valeur < 0 || *valeur > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    return uint32_t(*valeur);
}

// Pads but does not cut: a text already as long as ATaille comes back unchanged.
QString ZerosDevant(QString ATexte, int ATaille)
{
    if (ATexte.size() < ATaille)
        ATexte.prepend(QString(ATaille - ATexte.size(), u'0'));
    return ATexte;
}

QString Couper(QString& ATexte, const QString& ASeparateur)
{
    return ExtraireJusquAChaine(ATexte, ASeparateur);
}

// Runs of consecutive numbers, ascending: "a..b" for a run, "a" alone.
template <class Parcours>
QString Plages(Parcours AParcours)
{
    // AParcours is handed a callback and calls it once per member. For 1, 2, 3, 7 the run 1 to 3
    // stays open until 7 arrives, and the result is "[1..3,7]". A number out of order would start
    // a new run.
    QStringList plages;
    bool ouverte = false;
    uint64_t debut = 0;
    uint64_t fin = 0;
    auto fermer = [&] {
        if (ouverte)
            plages << (debut == fin ? QString::number(debut) : QString::number(debut) + u".."_s + QString::number(fin));
    };
    AParcours([&](uint64_t AMembre) {
        // Members are 64 bits wide here so that fin + 1 does not wrap to 0 after the largest
        // 32-bit number.
        if (ouverte && AMembre == fin + 1) {
            fin = AMembre;
            return;
        }
        fermer();
        ouverte = true;
        debut = fin = AMembre;
    });
    // The last run has no successor to close it. With no members nothing is open, and the result
    // is "[]".
    fermer();
    return u'[' + plages.join(u',') + u']';
}

// Beyond this many members a run of the text form is refused: a few characters of a web
// parameter must not make the process allocate gigabytes.
constexpr uint64_t MembresParPlageMax = 1u << 20;

} // namespace

QString THttpChaine::IntegerToString(int32_t AValeur, int ATaille)
{
    // ATaille includes the sign: -5 over 4 places gives "-005". The negation is done in 64 bits
    // because the smallest int32_t has no positive counterpart.
    if (AValeur < 0)
        return u'-' + ZerosDevant(QString::number(-int64_t(AValeur)), ATaille - 1);
    return ZerosDevant(QString::number(AValeur), ATaille);
}

QString THttpChaine::CardinalToString(uint32_t AValeur, int ATaille)
{
    return ZerosDevant(QString::number(AValeur), ATaille);
}

// Keeps the low 32 bits of a larger number, so "4294967295" gives -1; DecoderInteger refuses such
// a value instead. Unreadable text and a true "0" both give 0.
int32_t THttpChaine::StringToInteger(const QString& AValeur)
{
    auto valeur = LireEntier64(AValeur);
    return valeur ? int32_t(uint32_t(uint64_t(*valeur))) : 0;
}

uint32_t THttpChaine::StringToCardinal(const QString& AValeur)
{
    auto valeur = LireEntier64(AValeur);
    return valeur && *valeur >= 0 ? uint32_t(uint64_t(*valeur)) : 0;
}

// AInteger is assigned on success alone, but the text has been handed over for cutting before the
// value is judged, so a false answer does not promise an unchanged ATexteADecoder.
bool THttpChaine::DecoderInteger(QString& ATexteADecoder, const QString& ASeparateur, int32_t& AInteger)
{
    auto valeur = LireEntier64(Couper(ATexteADecoder, ASeparateur));
    if (!valeur || *valeur < std::numeric_limits<int32_t>::min() || *valeur > std::numeric_limits<int32_t>::max())
        return false;
    AInteger = int32_t(*valeur);
    return true;
}

// Goes through the signed decoder, so the largest value accepted is 2147483647.
bool THttpChaine::DecoderCardinal(QString& ATexteADecoder, const QString& ASeparateur, uint32_t& ACardinal)
{
    int32_t valeur = 0;
    if (!DecoderInteger(ATexteADecoder, ASeparateur, valeur) || valeur < 0)
        return false;
    ACardinal = uint32_t(valeur);
    return true;
}

bool THttpChaine::DecoderString(QString& ATexteADecoder, const QString& ASeparateur, QString& AString)
{
    AString = Couper(ATexteADecoder, ASeparateur);
    return true;
}

QString THttpChaine::BooleanToString(bool AValeur)
{
    return AValeur ? u"true"_s : u"false"_s;
}

// Everything but "1" and "true" in whatever case is false, the empty text included.
bool THttpChaine::StringToBoolean(const QString& AValeur)
{
    return AValeur == u"1"_s || AValeur.compare(u"true"_s, Qt::CaseInsensitive) == 0;
}

// One character per number from 1 to 52, the character at index k - 1 standing for k.
QString THttpChaine::TypeDomaineToString(const TypeDomaine& ADomaine)
{
    QString texte(52, u'0');
    for (uint32_t k = 1; k <= 52; ++k)
        if (ADomaine.Contient(k))
            texte[k - 1] = u'1';
    return texte;
}

TypeDomaine THttpChaine::StringToTypeDomaine(const QString& AValeur)
{
    TypeDomaine domaine;
    // A shorter text leaves the remaining numbers out, and characters past the 52nd are ignored.
    for (uint32_t k = 1; k <= 52 && k <= uint32_t(AValeur.size()); ++k)
        if (AValeur[k - 1] == u'1')
            domaine.AjouterSemaine(k);
    return domaine;
}

QString THttpChaine::TypeDomaineToStringCourte(const TypeDomaine& ADomaine)
{
    return ADomaine.ToString();
}

TypeDomaine THttpChaine::StringCourteToTypeDomaine(const QString& AValeur)
{
    TypeDomaine domaine;
    // Emptied on failure, so that nothing FromString may have added before the error is returned.
    if (!domaine.FromString(AValeur))
        domaine.Vider();
    return domaine;
}

QString THttpChaine::TypeEnsembleToString(const TypeEnsemble80& AEnsemble)
{
    return Plages([&](auto AMembre) {
        for (uint8_t i = 1; i <= 80; ++i)
            if (AEnsemble.Contient(i))
                AMembre(i);
    });
}

void THttpChaine::StringToTypeEnsemble(const QString& AChaine, TypeEnsemble80& AEnsemble)
{
    // Starts from an empty set, so earlier members do not survive the call.
    AEnsemble = TypeEnsemble80();
    TypeEnsembleCardinal nombres;
    if (StringToEnsembleCardinal(AChaine, nombres)) {
        // 0 has no place in a set of 1 to 80.
        for (uint32_t membre : nombres)
            if (membre >= 1 && membre <= 80)
                AEnsemble.Inclure(uint8_t(membre));
        return;
    }
    for (qsizetype i = 0; i < AChaine.size() && i < 80; ++i)
        if (AChaine[i] == u'1')
            AEnsemble.Inclure(uint8_t(i + 1));
}

// Runs are merged only if the set is walked in ascending order, as Plages expects.
QString THttpChaine::EnsembleCardinalToString(const TypeEnsembleCardinal& AEnsemble)
{
    return Plages([&](auto AMembre) {
        for (uint32_t membre : AEnsemble)
            AMembre(membre);
    });
}

// Accepts two forms: a bracketed list, where "[1..3,7]" gives 1, 2, 3 and 7, and a row of flags
// counted from 0, where "0101" gives 1 and 3. On a false answer the members read before the faulty
// element are still in AEnsemble.
bool THttpChaine::StringToEnsembleCardinal(const QString& AChaine, TypeEnsembleCardinal& AEnsemble)
{
    AEnsemble.Clear();
    if (AChaine.size() >= 2 && AChaine.startsWith(u'[') && AChaine.endsWith(u']')) {
        const QString dedans = AChaine.mid(1, AChaine.size() - 2);
        for (const QString& element : dedans.split(u',')) {
            const qsizetype points = element.indexOf(u".."_s);
            if (points < 0) {
                auto membre = LireNonNegatif(element);
                if (!membre)
                    return false;
                AEnsemble.Add(*membre);
                continue;
            }
            auto a = LireNonNegatif(QStringView(element).left(points));
            auto b = LireNonNegatif(QStringView(element).sliced(points + 2));
            if (!a || !b)
                return false;
            // A reversed run such as "5..3" adds nothing and is no error.
            if (*b < *a)
                continue;
            // The difference is the number of members less one: 0..1048575 passes, 0..1048576 does
            // not. It cannot wrap, as b is known to be at least a. The limit holds for each run,
            // not for the whole list.
            if (uint64_t(*b) - *a >= MembresParPlageMax)
                return false;
            // The counter has 64 bits because a 32-bit one would wrap at an upper bound of
            // 4294967295 and loop for ever.
            for (uint64_t m = *a; m <= *b; ++m)
                AEnsemble.Add(uint32_t(m));
        }
        return true;
    }
    for (qsizetype i = 0; i < AChaine.size(); ++i)
        if (AChaine[i] == u'1')
            AEnsemble.Add(uint32_t(i));
    return true;
}

QString THttpChaine::TColorToString(TColor ACouleur)
{
    // A negative value holds no direct colour components, so a fixed light grey stands in for it.
    // Otherwise red is the lowest byte: the value 255 is written "#FF0000".
    const uint32_t valeur = ACouleur.Valeur < 0 ? 0xF0F0F0u : uint32_t(ACouleur.Valeur);
    return u'#' + Format(u"%.2X%.2X%.2X"_s, {valeur & 0xFF, (valeur >> 8) & 0xFF, (valeur >> 16) & 0xFF});
}

TColor THttpChaine::StringToTColor(const QString& ACouleur)
{
    QString rvb = ACouleur;
    if (const qsizetype diese = rvb.indexOf(u'#'); diese >= 0)
        rvb.remove(diese, 1);
    // Six hexadecimal digits are required once a "#" is removed; the characters are tested so that
    // toUInt below cannot fail.
    bool ok = rvb.size() == 6;
    for (QChar c : rvb)
        ok = ok && ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'));
    if (!ok)
        throw EConvertError(Format(u"'%s' n'est pas une valeur hexadécimale correcte"_s, {ACouleur}));
    const uint32_t v = rvb.toUInt(nullptr, 16);
    // Swaps the outer bytes and keeps green in place: "#FF8000" becomes 0x0080FF, with red in the
    // lowest byte.
    return TColor(int32_t(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF)));
}

QString THttpChaine::TDateTimeToString(TDateTime ADate, bool AAvecHeure)
{
    const TypeDateHeureDecodee d = DecodeDateTime(ADate);
    QString texte = Format(u"%.2d/%.2d/%d"_s, {d.Jour, d.Mois, d.Annee});
    // Midnight is written as a date alone even when the time is asked for; StringToTDateTime reads
    // the missing time back as 0.
    if (AAvecHeure && (d.Heure != 0 || d.Minute != 0 || d.Seconde != 0))
        texte += Format(u" %.2d:%.2d:%.2d"_s, {d.Heure, d.Minute, d.Seconde});
    return texte;
}

TDateTime THttpChaine::StringToTDateTime(const QString& ADate, bool AAvecHeure)
{
    if (ADate.isEmpty())
        return TDateTime();
    QString heure = ADate;
    const QString date = ExtraireJusquACaractere(heure, u' ');
    // Works on a copy, since replace changes the string in place. Both "12/03/2024" and
    // "12.03.2024" give three fields.
    const QStringList champs = QString(date).replace(u'.', u'/').split(u'/');
    if (champs.size() != 3)
        return TDateTime();
    int valeurs[6] = {};
    for (int i = 0; i < 3; ++i) {
        auto v = LireEntier64(champs[i]);
        // Keeps the value within an int; whether the day and month exist is settled further down.
        if (!v || *v < 0 || *v > 9999)
            return TDateTime();
        valeurs[i] = int(*v);
    }
    if (AAvecHeure) {
        // Slots 3 to 5 are hour, minute and second, and those not given stay 0: "12/03/2024 8:30"
        // has 0 seconds. Without AAvecHeure the time part is ignored unchecked.
        for (int i = 3; i < 6 && !heure.isEmpty(); ++i) {
            auto v = LireEntier64(ExtraireJusquACaractere(heure, u':'));
            if (!v || *v < 0 || *v > 99)
                return TDateTime();
            valeurs[i] = int(*v);
        }
        // Text left after the seconds makes the whole date invalid.
        if (!heure.isEmpty())
            return TDateTime();
    }
    TDateTime jour;
    TDateTime temps;
    // Both results serve as a test alone: a date such as 31/02/2024 gives the default date here
    // and does not reach EncodeDateTime.
    if (!TryEncodeDate(valeurs[2], valeurs[1], valeurs[0], jour) ||
        !TryEncodeTime(valeurs[3], valeurs[4], valeurs[5], 0, temps))
        return TDateTime();
    return EncodeDateTime(valeurs[2], valeurs[1], valeurs[0], valeurs[3], valeurs[4], valeurs[5], 0);
}

QString THttpChaine::DoubleToString(double AValeur)
{
    return FloatToStr(AValeur).replace(u'.', u',');
}

double THttpChaine::StringToDouble(const QString& AValeur)
{
    // The comma is the decimal separator of this form, so "1,5" gives 1.5 while "1.5" is refused
    // and gives 0.
    if (AValeur.contains(u'.'))
        return 0;
    bool ok = false;
    const double valeur = QString(AValeur).replace(u',', u'.').toDouble(&ok);
    return ok && std::isfinite(valeur) ? valeur : 0;
}

QString THttpChaine::TypeDoubleNoteToString(double AValeur)
{
    // Two decimals without a lone zero in front: 0.5 gives ",50", -0.25 gives "-,25" and 12 gives
    // "12,00".
    QString texte = QString::number(AValeur, 'f', 2);
    if (texte.startsWith(u"0."_s))
        texte.remove(0, 1);
    else if (texte.startsWith(u"-0."_s))
        texte.remove(1, 1);
    return texte.replace(u'.', u',');
}

QString THttpChaine::TypeArrondiToString(TypeArrondi AValeur)
{
    return QString::number(int(AValeur));
}

// Unreadable text ends up as ordinal 0, the answer of StringToInteger.
TypeArrondi THttpChaine::StringToTypeArrondi(const QString& AValeur)
{
    return TypeArrondi(uint8_t(StringToInteger(AValeur)));
}

// Both separators become the one of the user's settings, so the number must come without thousands
// separators.
QString THttpChaine::FormaterNombre(const QString& AChaine)
{
    const QChar separateur = FormatSettings().DecimalSeparator;
    return QString(AChaine).replace(u'.', separateur).replace(u',', separateur);
}

QString THttpChaine::SetOfToString(const void* AValeur, const TTypeInfo* APtrTypeInfo)
{
    // Four bytes are the most the 32-bit result can hold; a larger set, another kind or a missing
    // description gives an empty text.
    if (APtrTypeInfo == nullptr || APtrTypeInfo->Kind != TTypeKind::tkSet || APtrTypeInfo->Taille > 4)
        return QString();
    const auto* octets = static_cast<const uint8_t*>(AValeur);
    uint32_t valeur = 0;
    // Goes from the last byte to the first so that byte 0 ends up lowest: the bytes 05 01 give
    // 261.
    for (int i = APtrTypeInfo->Taille - 1; i >= 0; --i)
        valeur = (valeur << 8) | octets[i];
    return QString::number(valeur);
}

QString THttpChaine::SupprimerCaracteresInterditsXml(const QString& AValue)
{
    QString texte;
    texte.reserve(AValue.size());
    for (QChar c : AValue) {
        const char16_t u = c.unicode();
        // Tab, line feed and carriage return are kept; the other control characters and 127 are
        // dropped without a replacement, so the text may get shorter.
        if ((u < 32 && u != 9 && u != 10 && u != 13) || u == 127)
            continue;
        texte += c;
    }
    return texte;
}

} // namespace orv
