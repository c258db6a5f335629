/*
 * Converts values to text and back, from booleans and numbers to dates, week sets, font styles and
 * colours. Readers treat bad input differently: StringToBoolean, StringToCardinal and
 * StringToTAlignment fall back to a default, StringToTColor raises, and DecodeInteger,
 * DecodeCardinal and DecodeBoolean answer False with their output unchanged. Whole numbers are
 * read by LireEntier, then narrowed to the target's range. The Decode methods take their field
 * through DecodeTexte, which works on the caller's own text.
 */
#include "foundation/ConversionChaine.h"

#include "foundation/Chaine.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace orv {

namespace {
ORV_RESOURCESTRING(SysUtils_RS_EntierIncorrect, u"'%1' n'est pas une valeur entière correcte")

// Optional sign and decimal digits, nothing else.
std::optional<int64_t> LireEntier(QStringView ATexte)
{
    bool negatif = false;
    if (!ATexte.isEmpty() && (ATexte.front() == QLatin1Char('-') || ATexte.front() == QLatin1Char('+'))) {
        negatif = ATexte.front() == QLatin1Char('-');
        ATexte = ATexte.mid(1);
    }
    if (ATexte.isEmpty())
        return std::nullopt;
    int64_t valeur = 0;
    for (QChar c : ATexte) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        valeur = valeur * 10 + (c.unicode() - u'0');
        // Tested at each digit so that valeur cannot overflow, however long the text. The bound
        // lets 4294967296 through, one more than a cardinal holds, so callers must still check
        // their own range.
        if (valeur > int64_t(std::numeric_limits<uint32_t>::max()) + 1)
            return std::nullopt;
    }
    return negatif ? -valeur : valeur;
}

std::optional<uint32_t> LireCardinal(QStringView ATexte)
{
    auto valeur = LireEntier(ATexte);
    // "-0" reads as 0 and is accepted, while "-1" and "4294967296" are refused.
    if (!valeur || *valeur < 0 || *valeur > int64_t(std::numeric_limits<uint32_t>::max()))
        return std::nullopt;
    return uint32_t(*valeur);
}

constexpr const char* NomsAlignement[] = {"taLeftJustify", "taRightJustify", "taCenter"};

} // namespace

QString TMethodesConversionChaine::StrBoolean(bool AValeur)
{
    return AValeur ? QStringLiteral("vrai") : QStringLiteral("faux");
}

bool TMethodesConversionChaine::StringToBoolean(const QString& AValeur)
{
    const QString majuscules = AValeur.toUpper();
    return AValeur == QLatin1String("1") || majuscules == QLatin1String("TRUE") || majuscules == QLatin1String("VRAI");
}

QString TMethodesConversionChaine::StrCardinal(uint32_t AValeur, int ALongueur)
{
    // Pads but never cuts: 42 with a length of 5 gives "00042", 12345 with 3 stays "12345".
    return QString::number(AValeur).rightJustified(ALongueur, QLatin1Char('0'));
}

uint32_t TMethodesConversionChaine::StringToCardinal(const QString& AValeur)
{
    // 0 stands for an unreadable text as well as for a real "0"; DecodeCardinal tells them apart.
    return LireCardinal(AValeur).value_or(0);
}

TDateTime TMethodesConversionChaine::StringToTDateTime(const QString& AValeur, bool AAvecHeure)
{
    QString date = AValeur.section(QLatin1Char(' '), 0, 0);
    const QString heure = AValeur.section(QLatin1Char(' '), 1, 1);
    const QChar separateurDate = FormatSettings().DateSeparator;
    // Dots and slashes become the machine's separator, so one split finds day, month and year, in
    // that order.
    date.replace(QLatin1Char('.'), separateurDate).replace(QLatin1Char('/'), separateurDate);
    // Missing or non-numeric fields read as 0, which no date or time accepts beyond hours.
    auto champ = [](const QString& ATexte, QChar ASeparateur, int AIndice) {
        uint32_t valeur = LireCardinal(ATexte.section(ASeparateur, AIndice, AIndice)).value_or(0);
        // Capped before the cast: 4294967295 would otherwise become -1.
        return int(std::min<uint32_t>(valeur, std::numeric_limits<int32_t>::max()));
    };
    int heures = 0, minutes = 0, secondes = 0;
    if (AAvecHeure && !heure.isEmpty()) {
        heures = champ(heure, QLatin1Char(':'), 0);
        minutes = champ(heure, QLatin1Char(':'), 1);
        secondes = champ(heure, QLatin1Char(':'), 2);
    }
    return EncodeDateTime(champ(date, separateurDate, 2), champ(date, separateurDate, 1),
                          champ(date, separateurDate, 0), heures, minutes, secondes, 0);
}

QString TMethodesConversionChaine::TDateTimeToString(TDateTime AValeur, bool AAvecHeure)
{
    const TypeDateHeureDecodee d = DecodeDateTime(AValeur);
    // The separators are fixed: these texts are read back whatever the machine's settings.
    QString texte = Format(QStringLiteral("%.2d/%.2d/%.4d"), {d.Jour, d.Mois, d.Annee});
    // Exact midnight is left out. Half a second later " 00:00:00" is added, as milliseconds are
    // tested but not written.
    if (AAvecHeure && (d.Heure != 0 || d.Minute != 0 || d.Seconde != 0 || d.Milliseconde != 0))
        texte += Format(QStringLiteral(" %.2d:%.2d:%.2d"), {d.Heure, d.Minute, d.Seconde});
    return texte;
}

QString TMethodesConversionChaine::TypeChampsDeBitsToString(const TypeChampsDeBits& AValeur)
{
    QString texte(qsizetype(AValeur.size()), Qt::Uninitialized);
    for (size_t i = 0; i < AValeur.size(); ++i)
        texte[qsizetype(i)] = AValeur[i] != 0 ? QLatin1Char('1') : QLatin1Char('0');
    return texte;
}

QString TMethodesConversionChaine::TypeDomaineToString(const TypeDomaine& AValeur)
{
    QString texte(TypeDomaine::DerniereSemaineDomaine, QLatin1Char('0'));
    // Week n sits at position n - 1 of a text of fixed length; StringToTypeDomaine relies on the
    // same places.
    for (uint32_t semaine = TypeDomaine::PremiereSemaineDomaine; semaine <= TypeDomaine::DerniereSemaineDomaine;
         ++semaine)
        if (AValeur.Contient(semaine))
            texte[semaine - 1] = QLatin1Char('1');
    return texte;
}

TypeDomaine TMethodesConversionChaine::StringToTypeDomaine(const QString& AValeur)
{
    TypeDomaine domaine;
    // Characters beyond the last week are ignored; a short text leaves the remaining weeks out.
    const auto n = std::min<qsizetype>(AValeur.size(), TypeDomaine::DerniereSemaineDomaine);
    for (qsizetype i = 0; i < n; ++i)
        if (AValeur[i] == QLatin1Char('1'))
            domaine.AjouterSemaine(uint32_t(i + 1));
    return domaine;
}

TAlignment TMethodesConversionChaine::StringToTAlignment(const QString& AValeur)
{
    // The position in NomsAlignement serves as the enumeration's value, so the table must keep the
    // enumeration's order. The match is exact, case included.
    for (int i = 0; i < 3; ++i)
        if (AValeur == QLatin1String(NomsAlignement[i]))
            return TAlignment(i);
    return TAlignment::taLeftJustify;
}

QString TMethodesConversionChaine::TAlignmentToString(TAlignment AValeur)
{
    auto i = size_t(AValeur);
    return i < 3 ? QLatin1String(NomsAlignement[i]) : QLatin1String(NomsAlignement[0]);
}

QString TMethodesConversionChaine::TFontStylesToString(const TFontStyles& AValeur)
{
    const TTypeInfo* styles = TypeInfo<TFontStyle>();
    QString texte;
    for (int64_t style = styles->MinValue; style <= styles->MaxValue; ++style)
        if (AValeur.Contient(TFontStyle(style)))
            texte += styles->NomValeur(style);
    return texte;
}

TFontStyles TMethodesConversionChaine::StringToTFontStyles(const QString& AValeur)
{
    const TTypeInfo* styles = TypeInfo<TFontStyle>();
    TFontStyles resultat;
    // Each name is searched anywhere in the text, as TFontStylesToString joins them without a
    // separator; no style name may therefore be part of another.
    for (int64_t style = styles->MinValue; style <= styles->MaxValue; ++style)
        if (AValeur.contains(styles->NomValeur(style)))
            resultat.Inclure(TFontStyle(style));
    return resultat;
}

TColor TMethodesConversionChaine::StringToTColor(const QString& AValeur)
{
    QString rvb = AValeur;
    if (qsizetype diese = rvb.indexOf(QLatin1Char('#')); diese >= 0)
        rvb.remove(diese, 1);
    // The text runs red, green, blue, while the number built holds red in its low byte: "#FF8000"
    // becomes "0080FF". A short text does no harm here, as the length is checked next.
    const QString bvr = rvb.mid(4, 2) + rvb.mid(2, 2) + rvb.left(2);
    bool ok = rvb.size() == 6;
    // toUInt below gets no error flag and would turn a bad text into 0, so each character is
    // checked first.
    for (QChar c : rvb)
        ok = ok && ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                    (c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F')));
    if (!ok)
        throw EConvertError(SysUtils_RS_EntierIncorrect().arg(AValeur));
    return TColor(int32_t(bvr.toUInt(nullptr, 16)));
}

QString TMethodesConversionChaine::TColorToString(TColor AValeur)
{
    // The low 24 bits: a system colour has no RGB text of its own.
    const QString bvr = Format(QStringLiteral("%.6x"), {uint32_t(AValeur.Valeur) & 0xFFFFFFu});
    // Swaps the pairs back: 0x112233 gives "#332211".
    return QLatin1Char('#') + bvr.mid(4, 2) + bvr.mid(2, 2) + bvr.left(2);
}

QString TMethodesConversionChaine::DecodeTexte(QString& ATexteADecoder, const QString& ASeparateur)
{
    // Without a separator the whole text is the field, and the caller's text stays as it is.
    if (ASeparateur.isEmpty())
        return ATexteADecoder;
    // Cuts the caller's own text at its first zero character, so later calls do not see what
    // followed it.
    if (qsizetype nul = ATexteADecoder.indexOf(QChar(0)); nul >= 0)
        ATexteADecoder.truncate(nul);
    return ExtraireJusquAChaine(ATexteADecoder, ASeparateur);
}

bool TMethodesConversionChaine::DecodeInteger(QString& ATexteADecoder, const QString& ASeparateur, int32_t& AInteger)
{
    auto valeur = LireEntier(DecodeTexte(ATexteADecoder, ASeparateur));
    // The limits are inclusive: -2147483648 passes and 2147483648 fails. The caller's text may
    // already have changed when the answer is False.
    if (!valeur || *valeur < std::numeric_limits<int32_t>::min() || *valeur > std::numeric_limits<int32_t>::max())
        return false;
    AInteger = int32_t(*valeur);
    return true;
}

bool TMethodesConversionChaine::DecodeCardinal(QString& ATexteADecoder, const QString& ASeparateur, uint32_t& ACardinal)
{
    auto valeur = LireCardinal(DecodeTexte(ATexteADecoder, ASeparateur));
    if (!valeur)
        return false;
    ACardinal = *valeur;
    return true;
}

bool TMethodesConversionChaine::DecodeString(QString& ATexteADecoder, const QString& ASeparateur, QString& AString)
{
    AString = DecodeTexte(ATexteADecoder, ASeparateur);
    return true;
}

bool TMethodesConversionChaine::DecodeBoolean(QString& ATexteADecoder, const QString& ASeparateur, bool& ABoolean)
{
    // Narrower than StringToBoolean: "vrai" is refused here, and an unknown word leaves ABoolean
    // as it was.
    const QString champ = DecodeTexte(ATexteADecoder, ASeparateur).toLower();
    if (champ == QLatin1String("1") || champ == QLatin1String("true"))
        ABoolean = true;
    else if (champ == QLatin1String("0") || champ == QLatin1String("false"))
        ABoolean = false;
    else
        return false;
    return true;
}

} // namespace orv
