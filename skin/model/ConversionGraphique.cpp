/*
 * Converts colours and font styles to and from the texts and byte triples used outside the
 * program. A TColor here holds red in its low byte and blue in its third, the reverse of the HTML
 * order, so the HTML conversions swap the two ends while green stays in the middle. The methods
 * are static, share no state and can be called in any order.
 */
#include "skin/model/ConversionGraphique.h"

#include "platform/graphique/CouleursSysteme.h"

#include <cctype>
#include <cstdint>

namespace orv {

TColor TMethodesConversionGraphique::StringToTColor(const QString& AValeur)
{
    const QString texte = AValeur.trimmed();
    bool ok = false;
    qint64 valeur;
    if (texte.startsWith(u'$'))
        valeur = texte.mid(1).toLongLong(&ok, 16);
    else
        valeur = texte.toLongLong(&ok, 10);
    // The range spans both signed and unsigned 32-bit values, so one colour may be written either
    // way: -16777211 and $FF000005 end up as the same bits.
    if (!ok || valeur < INT32_MIN || valeur > qint64(UINT32_MAX))
        return TColor(0);
    return TColor(int32_t(uint32_t(valeur)));
}

QString TMethodesConversionGraphique::TColorToString(TColor AValeur)
{
    return QString::number(AValeur.Valeur);
}

bool TMethodesConversionGraphique::StringHtmlToTColor(const QString& AValeur, TColor& ACouleur)
{
    QString texte = AValeur;
    const qsizetype diese = texte.indexOf(u'#');
    if (diese >= 0)
        texte.remove(diese, 1);
    if (texte.size() != 6)
        return false;
    // Each character is tested because toUInt would also take a leading sign, letting "+12345"
    // through as a colour.
    for (QChar c : texte)
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())) || c.unicode() > 0x7F)
            return false;
    bool ok = false;
    const uint32_t rvb = texte.toUInt(&ok, 16);
    if (!ok)
        return false;
    // "#102030" is read as 0x102030 and stored as 0x302010.
    ACouleur = TColor(int32_t(((rvb >> 16) & 0xFF) | (rvb & 0xFF00) | ((rvb & 0xFF) << 16)));
    return true;
}

QString TMethodesConversionGraphique::TColorToStringHtml(TColor AValeur)
{
    const uint32_t v = uint32_t(ColorToRGB(AValeur).Valeur) & 0x00FFFFFFu;
    // The padded digits read blue, green, red, so the pairs are taken from the end: 302010 gives
    // "#102030".
    const QString bvr = QStringLiteral("%1").arg(v, 6, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("#") + bvr.mid(4, 2) + bvr.mid(2, 2) + bvr.mid(0, 2);
}

TFontStyles TMethodesConversionGraphique::StringToTFontStyles(const QString& AValeur)
{
    TFontStyles styles;
    if (AValeur.contains(QLatin1String("fsBold")))
        styles.Inclure(TFontStyle::fsBold);
    if (AValeur.contains(QLatin1String("fsItalic")))
        styles.Inclure(TFontStyle::fsItalic);
    if (AValeur.contains(QLatin1String("fsUnderline")))
        styles.Inclure(TFontStyle::fsUnderline);
    if (AValeur.contains(QLatin1String("fsStrikeOut")))
        styles.Inclure(TFontStyle::fsStrikeOut);
    return styles;
}

QString TMethodesConversionGraphique::TFontStylesToString(TFontStyles AValeur)
{
    // The names are joined with no separator, as in "fsBoldfsItalic"; StringToTFontStyles reads
    // that back because it searches for each name anywhere in the text.
    QString texte;
    if (AValeur.Contient(TFontStyle::fsBold))
        texte += QLatin1String("fsBold");
    if (AValeur.Contient(TFontStyle::fsItalic))
        texte += QLatin1String("fsItalic");
    if (AValeur.Contient(TFontStyle::fsUnderline))
        texte += QLatin1String("fsUnderline");
    if (AValeur.Contient(TFontStyle::fsStrikeOut))
        texte += QLatin1String("fsStrikeOut");
    return texte;
}

tagRGBTRIPLE TMethodesConversionGraphique::ColorToTriple(TColor AColor)
{
    const uint32_t v = uint32_t(ColorToRGB(AColor).Valeur);
    return tagRGBTRIPLE{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

} // namespace orv
