/*
 * Turns values into text on a stream and parses them back, through two virtual methods: the
 * writers convert a value and hand it to EcrireTexte, the readers take a text from LireTexte and
 * parse it. A derived formatter changes the layout by overriding these two. The stream position
 * decides whether the header goes out, so it links formatter and file. TFormateurTexte adds
 * indentation, which the element calls grow and shrink and which must therefore come in pairs. The
 * file cache owns one such formatter, placed at the end of its file.
 */
#include "serialisation/FormateurTexte.h"

#include "platform/com/Guid.h"
#include "platform/rtl/Exceptions.h"
#include "platform/stream/FileStream.h"
#include "platform/text/Format.h"

#include <QFileInfo>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

namespace orv {

namespace {

// Used for the rounding and for the switch to exponent form, which must agree. Fifteen digits hide
// binary noise, so the double sum 0.1 + 0.2 is written 0.3, but some doubles need 17 digits to
// read back exactly.
constexpr int ChiffresSignificatifs = 15;

[[noreturn]] void LeverEntierInvalide(const QString& ATexte)
{
    throw EConvertError(Format(CustomFormateurTexte_RS_EntierInvalide_S(), {ATexte}));
}

// On failure, which includes an empty text and one beyond 64 bits, AValeur is set to 0, so callers
// pass a local and copy it once the answer is true.
bool EntierDecimal(const QString& ATexte, int64_t& AValeur)
{
    bool ok = false;
    AValeur = ATexte.toLongLong(&ok, 10);
    return ok;
}

} // namespace

// Takes the digits and the exponent apart, then places the point by hand. For 1234.5 the printed
// form is 1.23450000000000e+03, so the digits are 12345, the exponent 3, and the result joins 1234
// and .5.
QString TexteFlottant(Extended AValeur)
{
    if (std::isnan(AValeur))
        return QStringLiteral("NAN");
    if (std::isinf(AValeur))
        return AValeur < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Negative zero compares equal to 0 too, so its sign is dropped here.
    if (AValeur == 0)
        return QStringLiteral("0");
    // The digits and the exponent of the value rounded to 15 significant digits; the C locale
    // of snprintf is not touched by the user's settings for "%e".
    char tampon[64];
    // The precision counts the digits after the point, hence one less than the total. Rounding
    // comes before the choice of form: 999999999999999.9 becomes 1.00000000000000e+15 and is
    // written 1E15.
    std::snprintf(tampon, sizeof tampon, "%.*Le", ChiffresSignificatifs - 1, static_cast<long double>(AValeur));
    const QString brut = QString::fromLatin1(tampon);
    const bool negatif = brut.startsWith(u'-');
    const qsizetype posE = brut.indexOf(u'e');
    QString chiffres = brut.mid(negatif ? 1 : 0, posE - (negatif ? 1 : 0));
    chiffres.remove(u'.');
    const int exposant = brut.mid(posE + 1).toInt();
    // One digit must stay, since both forms below need a leading digit.
    while (chiffres.size() > 1 && chiffres.endsWith(u'0'))
        chiffres.chop(1);

    QString texte;
    if (exposant < ChiffresSignificatifs && exposant >= -5) {
        if (exposant >= 0) {
            QString entiere = chiffres.left(exposant + 1);
            // Puts back zeros in front of the point that were stripped with the trailing ones:
            // 1200 arrives as digits 12 with exponent 3 and is padded to 1200.
            while (entiere.size() < exposant + 1)
                entiere.append(u'0');
            texte = entiere;
            if (chiffres.size() > exposant + 1)
                texte += u'.' + chiffres.mid(exposant + 1);
        } else {
            // The exponent gives the zeros after the point: 0.00012 has digits 12 and exponent -4,
            // so three zeros come before them.
            texte = QStringLiteral("0.") + QString(-exposant - 1, u'0') + chiffres;
        }
    } else {
        texte = chiffres.left(1);
        if (chiffres.size() > 1)
            texte += u'.' + chiffres.mid(1);
        texte += u'E' + QString::number(exposant);
    }
    return negatif ? u'-' + texte : texte;
}

// The zero padding matters to ReadDateTime, which cuts groups of these same widths; a year written
// as 987 would be cut as "987-" and refused.
QString TexteDateHeure(TDateTime AValeur)
{
    const TypeDateHeureDecodee d = DecodeDateTime(AValeur);
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", d.Annee, d.Mois, d.Jour, d.Heure, d.Minute, d.Seconde);
}

TCustomFormateurTexte::TCustomFormateurTexte(const TEncoding* AEncodage, TStream* AFlux, bool ALibererFlux,
                                             const QString& AEntete)
    : TCustomFormateur(AEncodage, AFlux, ALibererFlux), FEntete(AEntete)
{}

// The virtual point through which the text of the writers reaches the stream. The count answered
// includes the header when it was put in front.
int32_t TCustomFormateurTexte::EcrireTexte(const QString& ATexte)
{
    // Leaves the stream untouched, so a pending header waits for the first text that is not empty.
    if (ATexte.isEmpty())
        return 0;
    TStream* flux = GetFlux();
    // The position is tested, not the size: a stream moved to the end of existing text gets no
    // second header.
    const QString texte = flux->GetPosition() == 0 ? FEntete + ATexte : ATexte;
    const QByteArray octets = Encodage()->GetBytes(texte);
    // Checked before the cast, because the stream's count and the result are both 32 bits.
    if (octets.size() > std::numeric_limits<int32_t>::max())
        return EchecEcriture();
    const int32_t taille = int32_t(octets.size());
    // A partial write counts as a failure, although the bytes already accepted are not taken back.
    if (flux->Write(octets.constData(), taille) != taille)
        return EchecEcriture();
    return taille;
}

// With this default the boolean, character, integer, floating-point and date readers throw, since
// an empty text is no valid value for them, while ReadString gives an empty string. A formatter
// that can read overrides it.
int32_t TCustomFormateurTexte::LireTexte(QString& ATexte)
{
    ATexte.clear();
    return 0;
}

int32_t TCustomFormateurTexte::WriteBoolean(bool AValeur)
{
    return EcrireTexte(AValeur ? QStringLiteral("true") : QStringLiteral("false"));
}

// The comparison is exact and case-sensitive, so "True" is refused. AValeur keeps its value when
// the error is raised.
int32_t TCustomFormateurTexte::ReadBoolean(bool& AValeur)
{
    QString texte;
    const int32_t resultat = LireTexte(texte);
    if (texte == QLatin1String("true"))
        AValeur = true;
    else if (texte == QLatin1String("false"))
        AValeur = false;
    else
        throw EConvertError(Format(CustomFormateurTexte_RS_PasUnBooleen_S(), {texte}));
    return resultat;
}

int32_t TCustomFormateurTexte::WriteChar(char16_t AValeur)
{
    return EcrireTexte(QString(QChar(AValeur)));
}

int32_t TCustomFormateurTexte::ReadChar(char16_t& AValeur)
{
    QString texte;
    const int32_t resultat = LireTexte(texte);
    // The size counts UTF-16 units, so a character above U+FFFF, which takes two, is refused as
    // well as an empty text.
    if (texte.size() != 1)
        throw EConvertError(Format(CustomFormateurTexte_RS_PasLeBonNombreDeCaracteres_S(), {texte}));
    AValeur = texte.at(0).unicode();
    return resultat;
}

int32_t TCustomFormateurTexte::WriteInt64(int64_t AValeur)
{
    return EcrireTexte(QString::number(AValeur));
}

// AValeur is assigned after the parse has succeeded, so a refused text leaves it as it was.
int32_t TCustomFormateurTexte::ReadInt64(int64_t& AValeur)
{
    QString texte;
    const int32_t resultat = LireTexte(texte);
    int64_t valeur = 0;
    if (!EntierDecimal(texte, valeur))
        LeverEntierInvalide(texte);
    AValeur = valeur;
    return resultat;
}

// The narrower integer writers widen to 64 bits, which holds the full signed and unsigned 32-bit
// ranges, so one conversion serves them. Overriding WriteInt64 changes them too.
int32_t TCustomFormateurTexte::WriteShortInt(int8_t AValeur)
{
    return WriteInt64(AValeur);
}
int32_t TCustomFormateurTexte::WriteSmallInt(int16_t AValeur)
{
    return WriteInt64(AValeur);
}
int32_t TCustomFormateurTexte::WriteInteger(int32_t AValeur)
{
    return WriteInt64(AValeur);
}
int32_t TCustomFormateurTexte::WriteByte(uint8_t AValeur)
{
    return WriteInt64(AValeur);
}
int32_t TCustomFormateurTexte::WriteWord(uint16_t AValeur)
{
    return WriteInt64(AValeur);
}
int32_t TCustomFormateurTexte::WriteCardinal(uint32_t AValeur)
{
    return WriteInt64(AValeur);
}

namespace {
// The value is kept truncated to the type before the range error.
template <class T>
int32_t LireEntierDe(TCustomFormateurTexte& AFormateur, T& AValeur)
{
    int64_t valeur = 0;
    const int32_t resultat = AFormateur.ReadInt64(valeur);
    // Assigned before the test so that the caller sees the low bits even when the error follows:
    // 300 read into a byte leaves 44, then throws. The test itself uses the untruncated 64-bit
    // value.
    AValeur = static_cast<T>(valeur);
    if (valeur < int64_t(std::numeric_limits<T>::min()) || valeur > int64_t(std::numeric_limits<T>::max()))
        throw EConvertError(CustomFormateurTexte_RS_DebordementEntier());
    return resultat;
}
} // namespace

int32_t TCustomFormateurTexte::ReadShortInt(int8_t& AValeur)
{
    return LireEntierDe(*this, AValeur);
}
int32_t TCustomFormateurTexte::ReadSmallInt(int16_t& AValeur)
{
    return LireEntierDe(*this, AValeur);
}
int32_t TCustomFormateurTexte::ReadInteger(int32_t& AValeur)
{
    return LireEntierDe(*this, AValeur);
}
int32_t TCustomFormateurTexte::ReadByte(uint8_t& AValeur)
{
    return LireEntierDe(*this, AValeur);
}
int32_t TCustomFormateurTexte::ReadWord(uint16_t& AValeur)
{
    return LireEntierDe(*this, AValeur);
}
int32_t TCustomFormateurTexte::ReadCardinal(uint32_t& AValeur)
{
    return LireEntierDe(*this, AValeur);
}

// Widening keeps the binary value of the float, and 15 digits show it: 0.1f is written
// 0.100000001490116.
int32_t TCustomFormateurTexte::WriteSingle(float AValeur)
{
    return WriteExtended(AValeur);
}
int32_t TCustomFormateurTexte::WriteDouble(double AValeur)
{
    return WriteExtended(AValeur);
}

int32_t TCustomFormateurTexte::WriteExtended(Extended AValeur)
{
    return EcrireTexte(TexteFlottant(AValeur));
}

int32_t TCustomFormateurTexte::ReadExtended(Extended& AValeur)
{
    QString texte;
    const int32_t resultat = LireTexte(texte);
    // Only digits, a sign, one "." and an exponent: no locale, no blanks, no hexadecimal.
    const QString nettoye = texte.trimmed();
    // Blanks around the text have been trimmed. The characters are vetted before strtold, which
    // would itself accept "inf", "nan" and hexadecimal forms.
    bool forme = !nettoye.isEmpty();
    for (QChar c : nettoye)
        if (!(c.isDigit() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'+' && c != u'e' && c != u'E')
            forme = false;
    bool ok = false;
    const QByteArray latin = nettoye.toLatin1();
    char* fin = nullptr;
    long double valeur = 0;
    if (forme) {
        valeur = std::strtold(latin.constData(), &fin);
        // The parse must have used the whole text: "1-2" holds permitted characters, but strtold
        // stops after the 1, so it is refused.
        ok = fin == latin.constData() + latin.size();
    }
    if (!ok)
        throw EConvertError(Format(CustomFormateurTexte_RS_FlottantInvalide_S(), {texte}));
    AValeur = valeur;
    return resultat;
}

namespace {
// Reads at full width, then checks that the value fits T before narrowing. AValeur is left alone
// when nothing was read or an error is raised.
template <class T>
int32_t LireFlottantDe(TCustomFormateurTexte& AFormateur, T& AValeur)
{
    Extended valeur = 0;
    const int32_t resultat = AFormateur.ReadExtended(valeur);
    if (resultat <= 0)
        return resultat;
    const Extended absolue = std::fabs(valeur);
    // Infinity is let through because T can represent it; a finite 1E39 is beyond a float and
    // raises the overflow error.
    if (absolue > Extended(std::numeric_limits<T>::max()) && !std::isinf(valeur))
        throw EOverflow(CustomFormateurTexte_RS_DebordementFlottant());
    // The bound is the smallest denormal, not the smallest normal value: for a float 1E-40 is
    // accepted with reduced precision, 1E-46 is refused. A true zero is no underflow.
    if (absolue != 0 && absolue < Extended(std::numeric_limits<T>::denorm_min()))
        throw EUnderflow(CustomFormateurTexte_RS_DebordementInferieurFlottant());
    AValeur = static_cast<T>(valeur);
    return resultat;
}
} // namespace

int32_t TCustomFormateurTexte::ReadSingle(float& AValeur)
{
    return LireFlottantDe(*this, AValeur);
}
int32_t TCustomFormateurTexte::ReadDouble(double& AValeur)
{
    return LireFlottantDe(*this, AValeur);
}

int32_t TCustomFormateurTexte::WriteDateTime(TDateTime AValeur)
{
    return EcrireTexte(TexteDateHeure(AValeur));
}

// Collects six groups of digits and skips whatever stands between them, so "2024-03-15T10:11:12"
// and "20240315T101112" give the same date. Text after the sixth group is ignored, and the
// milliseconds are set to 0.
int32_t TCustomFormateurTexte::ReadDateTime(TDateTime& AValeur)
{
    QString texte;
    const int32_t resultat = LireTexte(texte);
    constexpr int Largeurs[6] = {4, 2, 2, 2, 2, 2};
    int valeurs[6] = {};
    qsizetype position = 0;
    for (int g = 0; g < 6; ++g) {
        while (position < texte.size() && !(texte.at(position).isDigit() && texte.at(position).unicode() < 128))
            ++position;
        // Also reached for an empty text, or for a date that has no time part.
        if (position >= texte.size())
            throw Exception(CustomFormateurTexte_RS_MauvaisFormat());
        // The cut is by width, whatever the characters: a one-digit month in "2024-3-15" yields
        // "3-", which the integer test refuses.
        const QString groupe = texte.mid(position, Largeurs[g]);
        position += groupe.size();
        int64_t valeur = 0;
        if (!EntierDecimal(groupe, valeur))
            LeverEntierInvalide(groupe);
        valeurs[g] = int(valeur);
    }
    AValeur = EncodeDateTime(valeurs[0], valeurs[1], valeurs[2], valeurs[3], valeurs[4], valeurs[5], 0);
    return resultat;
}

int32_t TCustomFormateurTexte::WriteString(const QString& AValeur)
{
    return EcrireTexte(AValeur);
}

int32_t TCustomFormateurTexte::ReadString(QString& AValeur)
{
    AValeur.clear();
    return LireTexte(AValeur);
}

int32_t TCustomFormateurTexte::WriteGUID(const TGUID& AValeur)
{
    return EcrireTexte(GUIDToString(AValeur));
}

int32_t TCustomFormateurTexte::ReadGUID(TGUID& AValeur)
{
    QString texte;
    const int32_t resultat = LireTexte(texte);
    try {
        AValeur = StringToGUID(texte);
    } catch (const EConvertError&) {
        // Replaces the converter's message with one that quotes the refused text.
        throw EConvertError(Format(CustomFormateurTexte_RS_GUIDInvalide_S(), {texte}));
    }
    return resultat;
}

namespace {
// Reads exactly the width of the ordinal type, since a wider read would pick up neighbouring
// bytes. The value is zero-extended, so the signed and unsigned types of one width share a case.
uint32_t OrdinalDe(const void* AValeur, TOrdType AOrdType)
{
    switch (AOrdType) {
    case TOrdType::otSByte:
    case TOrdType::otUByte: return *static_cast<const uint8_t*>(AValeur);
    case TOrdType::otSWord:
    case TOrdType::otUWord: return *static_cast<const uint16_t*>(AValeur);
    case TOrdType::otSLong:
    case TOrdType::otULong: break;
    }
    return *static_cast<const uint32_t*>(AValeur);
}

// Counterpart of OrdinalDe: writes no more bytes than the type has, so whatever follows the
// variable in memory is kept.
void StockerOrdinal(void* AValeur, TOrdType AOrdType, uint32_t AOrdinal)
{
    switch (AOrdType) {
    case TOrdType::otSByte:
    case TOrdType::otUByte: *static_cast<uint8_t*>(AValeur) = uint8_t(AOrdinal); return;
    case TOrdType::otSWord:
    case TOrdType::otUWord: *static_cast<uint16_t*>(AValeur) = uint16_t(AOrdinal); return;
    case TOrdType::otSLong:
    case TOrdType::otULong: break;
    }
    *static_cast<uint32_t*>(AValeur) = AOrdinal;
}
} // namespace

int32_t TCustomFormateurTexte::Write(const void* AValeur, const TTypeInfo* ATypeInfo)
{
    if (ATypeInfo->Kind != TTypeKind::tkEnumeration)
        return TCustomFormateur::Write(AValeur, ATypeInfo);
    const uint32_t ordinal = OrdinalDe(AValeur, ATypeInfo->OrdType);
    // Checked before the subtraction below, which would wrap for an ordinal under the minimum.
    if (ordinal < uint32_t(ATypeInfo->MinValue) || ordinal > uint32_t(ATypeInfo->MaxValue))
        throw ERangeError(SysUtils_RS_ErreurEcritureFlux());
    // The list of names starts at MinValue: with a minimum of 1, ordinal 3 is the name at index 2.
    // An ordinal without a name is written as its number.
    const size_t index = size_t(ordinal - uint32_t(ATypeInfo->MinValue));
    return EcrireTexte(index < ATypeInfo->NomsEnum.size() ? ATypeInfo->NomsEnum[index] : QString::number(ordinal));
}

int32_t TCustomFormateurTexte::Read(void* AValeur, const TTypeInfo* ATypeInfo)
{
    if (ATypeInfo->Kind != TTypeKind::tkEnumeration)
        return TCustomFormateur::Read(AValeur, ATypeInfo);
    QString texte;
    const int32_t resultat = LireTexte(texte);
    // With no text read the enumeration keeps its value and no error is raised.
    if (resultat <= 0)
        return resultat;
    // Linear search that ignores case; the first matching name wins, and its index is shifted back
    // by MinValue, the reverse of Write.
    for (size_t i = 0; i < ATypeInfo->NomsEnum.size(); ++i) {
        if (ATypeInfo->NomsEnum[i].compare(texte, Qt::CaseInsensitive) == 0) {
            StockerOrdinal(AValeur, ATypeInfo->OrdType, uint32_t(ATypeInfo->MinValue) + uint32_t(i));
            return resultat;
        }
    }
    throw ERangeError(SysUtils_RS_ErreurLectureFlux());
}

TFormateurTexte::TFormateurTexte(const TEncoding* AEncodage, TStream* AFlux, bool ALibererFlux, const QString& AEntete,
                                 const QString& AIndentation)
    : TCustomFormateurTexte(AEncodage, AFlux, ALibererFlux, AEntete), FIndentation(AIndentation)
{}

// The line end makes the text non-empty, so even an empty value gives a line, which the base
// method would otherwise skip.
int32_t TFormateurTexte::EcrireTexte(const QString& ATexte)
{
    return TCustomFormateurTexte::EcrireTexte(FIndentationCourante + ATexte + QStringLiteral("\r\n"));
}

int32_t TFormateurTexte::EcrireDebutElement(const QString& ANom)
{
    // Written before the indentation grows, so the name stands one step to the left of its
    // contents.
    const int32_t resultat = EcrireTexte(ANom);
    FIndentationCourante += FIndentation;
    return resultat;
}

// Reads nothing; it keeps the indentation in step with LireFinElement.
int32_t TFormateurTexte::LireDebutElement(const QString&)
{
    FIndentationCourante += FIndentation;
    return 0;
}

void TFormateurTexte::Desindenter()
{
    // Bounded, so one end too many leaves the indentation empty.
    FIndentationCourante.chop(std::min(FIndentation.size(), FIndentationCourante.size()));
}

// No closing line is written: the end of an element shows by the smaller indentation of what
// follows, hence 0 bytes.
int32_t TFormateurTexte::EcrireFinElement()
{
    Desindenter();
    return 0;
}

int32_t TFormateurTexte::LireFinElement()
{
    Desindenter();
    return 0;
}

TCacheFormateurFichierTexte::~TCacheFormateurFichierTexte() = default;

IFormatter* TCacheFormateurFichierTexte::GetFormateur(const QString& AFileName)
{
    if (FFormateur && AFileName == FNomFichier)
        return FFormateur.get();
    // The former file is let go before the next one is opened. If opening fails, EstOuvert answers
    // false even for the former name, because it tests the pointer first.
    FFormateur.reset();
    if (!QFileInfo::exists(AFileName)) {
        try {
            // The temporary stream is destroyed at the end of this statement, so the new file is
            // closed before it is opened again below.
            TFileStream(NouveauFichier, AFileName, fmOpenWrite | fmShareDenyWrite);
        } catch (const EFCreateError&) {
            // Made by someone else since the check: it is opened below like any existing file.
            if (!QFileInfo::exists(AFileName))
                throw;
        }
    }
    std::unique_ptr<TFileStream> flux(new TFileStream(AFileName, fmOpenWrite | fmShareDenyWrite));
    // Appends to existing text. The position is then not 0, so the header goes out just for a file
    // that is still empty.
    flux->Seek(0, TSeekOrigin::soEnd);
    FFormateur.reset(Creer<TFormateurTexte>(TEncoding::UTF8(), flux.get(), true, FEntete, QStringLiteral("  ")));
    // Ownership passes to the formatter, built with the freeing flag set. Releasing after the
    // construction keeps the stream owned if creating the formatter throws.
    flux.release();
    FNomFichier = AFileName;
    return FFormateur.get();
}

} // namespace orv
