/*
 * Converts between UTF-16 text and bytes in UTF-8, UTF-16 of either byte order, Windows-1252 and
 * ASCII, and recognises an encoding by the mark at the start of a buffer. Each encoding is one
 * constant object reached through a static accessor of TEncoding, and its address serves as its
 * identity. The Windows-1252 and ASCII encoders walk the text by code point, so a character
 * outside their range becomes a single '?' even when it takes two UTF-16 units.
 */
#include "platform/text/Encoding.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

namespace orv {

namespace {

// Bytes 0x80..0x9F of Windows-1252; 0 marks the bytes the code page leaves undefined.
constexpr char16_t Table1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// An undefined byte stands for the control code of the same value: U+0081 meets the zero at index
// 1 and gives 0x81. U+20AC matches index 0 and gives 0x80, whereas U+0080 finds neither and gives
// '?'.
char OctetWindows1252(char32_t ACodePoint)
{
    if (ACodePoint < 0x80 || (ACodePoint >= 0xA0 && ACodePoint <= 0xFF))
        return char(ACodePoint);
    for (int i = 0; i < 32; ++i) {
        char16_t c = Table1252[i];
        if ((c != 0 && c == ACodePoint) || (c == 0 && ACodePoint == char32_t(0x80 + i)))
            return char(0x80 + i);
    }
    return '?';
}

// Code points after a UTF-16 text, a lone surrogate standing for itself.
template <class F>
void ParCodePoint(QStringView ATexte, F AFonction)
{
    for (qsizetype i = 0; i < ATexte.size(); ++i) {
        char32_t c = ATexte[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < ATexte.size() && ATexte[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(ATexte[i], ATexte[i + 1]);
            // The low half has been consumed with its high half; without this step it would be
            // passed on a second time, alone.
            ++i;
        }
        AFonction(c);
    }
}

// Letters and signs that have no decomposition but a usual ASCII stand-in.
char SubstitutAscii(char32_t ACodePoint)
{
    switch (ACodePoint) {
    case 0x00C6: return 'A'; // Æ
    case 0x00E6: return 'a';
    case 0x0152: return 'O'; // Œ
    case 0x0153: return 'o';
    case 0x00D8: return 'O'; // Ø
    case 0x00F8: return 'o';
    case 0x00D0: return 'D'; // Ð
    case 0x0110: return 'D'; // Đ
    case 0x0111: return 'd';
    case 0x0141: return 'L'; // Ł
    case 0x0142: return 'l';
    case 0x00DF: return 's'; // ß
    case 0x0131: return 'i'; // dotless i
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x2032: return '\'';
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x2033: return '"';
    case 0x00AB:
    case 0x2039: return '<';
    case 0x00BB:
    case 0x203A: return '>';
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2212: return '-';
    case 0x2026: return '.';
    case 0x2022:
    case 0x00B7: return '.';
    case 0x00A6: return '|';
    case 0x00D7: return 'x';
    case 0x02C6: return '^';
    case 0x02DC: return '~';
    default: return 0;
    }
}

// The substitutes are tried before the decomposition because they would otherwise be lost or
// changed: U+2026 decomposes into three dots, which the loop below would reject, while the table
// gives one '.'.
char AsciiBestFit(char32_t ACodePoint)
{
    if (ACodePoint < 0x80)
        return char(ACodePoint);
    if (char c = SubstitutAscii(ACodePoint))
        return c;
    UErrorCode statut = U_ZERO_ERROR;
    const UNormalizer2* nfkd = unorm2_getNFKDInstance(&statut);
    if (U_FAILURE(statut))
        return '?';
    UChar decomposition[32];
    // The length is negative when the character has no decomposition, and the status fails if 32
    // units were too few; both end in '?'.
    int32_t longueur = unorm2_getDecomposition(nfkd, UChar32(ACodePoint), decomposition, 32, &statut);
    if (U_FAILURE(statut) || longueur <= 0)
        return '?';
    // The base character must be the only thing left once the combining marks are dropped.
    char resultat = 0;
    // é decomposes into e and U+0301; the mark is skipped and 'e' remains. The ligature U+FB01
    // gives f then i, and the second base character turns the answer into '?'.
    for (int32_t i = 0; i < longueur; ++i) {
        char16_t c = decomposition[i];
        if (u_getCombiningClass(c) != 0 || u_charType(c) == U_NON_SPACING_MARK)
            continue;
        if (c >= 0x80 || resultat != 0)
            return '?';
        resultat = char(c);
    }
    // Still zero when the decomposition held nothing but combining marks.
    return resultat != 0 ? resultat : '?';
}

class TEncodageUTF8 : public TEncoding
{
public:
    QByteArray GetBytes(QStringView ATexte) const override { return ATexte.toUtf8(); }
    QString GetString(QByteArrayView AOctets) const override { return QString::fromUtf8(AOctets); }
    QByteArray GetPreamble() const override { return QByteArray("\xEF\xBB\xBF", 3); }
    int CodePage() const override { return 65001; }
};

// Bytes are placed one by one, so the result does not depend on the machine's own byte order.
// Units are copied as they are, and lone surrogates survive both directions.
class TEncodageUTF16 : public TEncoding
{
public:
    explicit TEncodageUTF16(bool AGrosBoutiste) : FGrosBoutiste(AGrosBoutiste) {}

    QByteArray GetBytes(QStringView ATexte) const override
    {
        QByteArray octets(ATexte.size() * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < ATexte.size(); ++i) {
            char16_t c = ATexte[i].unicode();
            // The low byte goes second in big-endian order: U+20AC is written 20 AC there, and AC
            // 20 in little-endian order.
            octets[2 * i + (FGrosBoutiste ? 1 : 0)] = char(c & 0xFF);
            octets[2 * i + (FGrosBoutiste ? 0 : 1)] = char(c >> 8);
        }
        return octets;
    }
    QString GetString(QByteArrayView AOctets) const override
    {
        // A trailing odd byte is not a character.
        QString texte(AOctets.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < texte.size(); ++i) {
            auto bas = uint8_t(AOctets[2 * i + (FGrosBoutiste ? 1 : 0)]);
            auto haut = uint8_t(AOctets[2 * i + (FGrosBoutiste ? 0 : 1)]);
            texte[i] = QChar(char16_t(bas | (haut << 8)));
        }
        return texte;
    }
    QByteArray GetPreamble() const override
    {
        return FGrosBoutiste ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    }
    int CodePage() const override { return FGrosBoutiste ? 1201 : 1200; }

private:
    bool FGrosBoutiste;
};

class TEncodage1252 : public TEncoding
{
public:
    QByteArray GetBytes(QStringView ATexte) const override { return VersWindows1252(ATexte); }
    QString GetString(QByteArrayView AOctets) const override { return DepuisWindows1252(AOctets); }
    int CodePage() const override { return 1252; }
};

class TEncodageAscii : public TEncoding
{
public:
    // The best-fit text holds only characters below 0x80, so the Latin-1 step loses nothing.
    QByteArray GetBytes(QStringView ATexte) const override { return ConvertirAsciiBestFit(ATexte).toLatin1(); }
    QString GetString(QByteArrayView AOctets) const override
    {
        QString texte(AOctets.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < AOctets.size(); ++i)
            texte[i] = QChar(uint8_t(AOctets[i]) < 0x80 ? char16_t(AOctets[i]) : u'?');
        return texte;
    }
    int CodePage() const override { return 20127; }
};

// The accessors hand out the addresses of these objects, which have static storage: callers must
// not delete them.
const TEncodageUTF8 GUtf8;
const TEncodageUTF16 GUtf16Le(false);
const TEncodageUTF16 GUtf16Be(true);
const TEncodage1252 GAnsi;
const TEncodageAscii GAscii;

} // namespace

const TEncoding* TEncoding::UTF8()
{
    return &GUtf8;
}
const TEncoding* TEncoding::Unicode()
{
    return &GUtf16Le;
}
const TEncoding* TEncoding::BigEndianUnicode()
{
    return &GUtf16Be;
}
const TEncoding* TEncoding::ANSI()
{
    return &GAnsi;
}
const TEncoding* TEncoding::ASCII()
{
    return &GAscii;
}

// Compares addresses, not code pages: another object reporting 65001 is not a standard encoding.
bool TEncoding::IsStandardEncoding(const TEncoding* AEncodage)
{
    return AEncodage == &GUtf8 || AEncodage == &GUtf16Le || AEncodage == &GUtf16Be || AEncodage == &GAnsi ||
           AEncodage == &GAscii;
}

// Returns how many bytes of mark to skip. AEncodage is read before it is written, so the caller
// must set it: a non-null value is kept and only its own mark is looked for, while null asks for
// detection. A buffer starting EF BB BF then gives UTF8 and 3; one without a known mark gives
// ADefaut, which may be null, and 0.
int TEncoding::GetBufferEncoding(QByteArrayView ABuffer, const TEncoding*& AEncodage, const TEncoding* ADefaut)
{
    auto commencePar = [&](const TEncoding* AEnc) {
        QByteArray marque = AEnc->GetPreamble();
        // An empty mark would match the start of any buffer, so an encoding without one counts as
        // not found.
        return !marque.isEmpty() && ABuffer.startsWith(marque);
    };
    if (AEncodage != nullptr)
        return commencePar(AEncodage) ? int(AEncodage->GetPreamble().size()) : 0;
    // None of the three marks is the beginning of another, so the order of the candidates does not
    // affect the result.
    for (const TEncoding* candidat : {UTF8(), Unicode(), BigEndianUnicode()}) {
        if (commencePar(candidat)) {
            AEncodage = candidat;
            return int(candidat->GetPreamble().size());
        }
    }
    AEncodage = ADefaut;
    return 0;
}

QByteArray VersWindows1252(QStringView ATexte)
{
    QByteArray octets;
    // An upper bound: each code point gives one byte, and a surrogate pair shrinks from two units
    // to one.
    octets.reserve(ATexte.size());
    ParCodePoint(ATexte, [&](char32_t c) { octets += OctetWindows1252(c); });
    return octets;
}

// Never fails: undefined bytes such as 0x81 become the control code of the same value, which
// VersWindows1252 turns back into the same byte. Any byte sequence therefore survives the round
// trip.
QString DepuisWindows1252(QByteArrayView AOctets)
{
    QString texte(AOctets.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < AOctets.size(); ++i) {
        auto o = uint8_t(AOctets[i]);
        char16_t c = o;
        if (o >= 0x80 && o < 0xA0 && Table1252[o - 0x80] != 0)
            c = Table1252[o - 0x80];
        texte[i] = QChar(c);
    }
    return texte;
}

// The result can be shorter than ATexte, since a surrogate pair becomes one character; positions
// in the two texts need not agree.
QString ConvertirAsciiBestFit(QStringView ATexte)
{
    QString texte;
    texte.reserve(ATexte.size());
    ParCodePoint(ATexte, [&](char32_t c) { texte += QLatin1Char(AsciiBestFit(c)); });
    return texte;
}

} // namespace orv
