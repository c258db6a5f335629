/*
 * Turns text into URL escapes and back, and takes single parameters out of a query text. Both
 * directions work on UTF-8 bytes, so one accented letter becomes several escapes, and the bytes
 * are read as UTF-8 again only once the whole text is done. The simple functions differ only in
 * the options or the "+" handling they put in front of the two general ones.
 */
#include "http/CodageUrl.h"

#include <QByteArray>

namespace orv {

namespace {

bool OctetAEchapperUrl(unsigned char AOctet, uint32_t AOptions)
{
    // Takes in the control characters, the blank, DEL and every byte of a multi-byte UTF-8
    // character.
    if (AOctet <= 0x20 || AOctet >= 0x7F)
        return true;
    switch (AOctet) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}': return true;
    case '%': return (AOptions & URL_ESCAPE_PERCENT) != 0;
    case '/':
    case '?':
    case '#': return (AOptions & URL_ESCAPE_SEGMENT_ONLY) != 0;
    default: return false;
    }
}

int ValeurHexaUrl(char AChiffre)
{
    if (AChiffre >= '0' && AChiffre <= '9')
        return AChiffre - '0';
    if (AChiffre >= 'a' && AChiffre <= 'f')
        return AChiffre - 'a' + 10;
    if (AChiffre >= 'A' && AChiffre <= 'F')
        return AChiffre - 'A' + 10;
    return -1;
}

} // namespace

QString EncoderUrlAvecOptions(const QString& ATexte, uint32_t AOptions)
{
    static constexpr char chiffres[] = "0123456789ABCDEF";
    const QByteArray octets = ATexte.toUtf8();
    QByteArray resultat;
    resultat.reserve(octets.size() * 3);
    // Past the path, the query and the fragment are the caller's own: left as they are.
    bool dansLeChemin = true;
    for (const char c : octets) {
        const auto u = static_cast<unsigned char>(c);
        // The first "?" or "#" ends the escaping for the rest of the text: "a b?c d" gives
        // "a%20b?c d". With URL_ESCAPE_SEGMENT_ONLY they are ordinary characters of the segment
        // and are escaped themselves.
        if (dansLeChemin && (AOptions & URL_ESCAPE_SEGMENT_ONLY) == 0 && (c == '?' || c == '#'))
            dansLeChemin = false;
        if (dansLeChemin && OctetAEchapperUrl(u, AOptions)) {
            resultat += '%';
            resultat += chiffres[u >> 4];
            resultat += chiffres[u & 0x0F];
        } else {
            resultat += c;
        }
    }
    return QString::fromUtf8(resultat);
}

QString DecoderUrlAvecOptions(const QString& ATexte, uint32_t)
{
    const QByteArray octets = ATexte.toUtf8();
    QByteArray resultat;
    resultat.reserve(octets.size());
    for (qsizetype i = 0; i < octets.size(); ++i) {
        // Both digits must lie inside the text; a "%" among the last two bytes is copied as it is.
        if (octets[i] == '%' && i + 2 < octets.size()) {
            const int haut = ValeurHexaUrl(octets[i + 1]);
            const int bas = ValeurHexaUrl(octets[i + 2]);
            // ValeurHexaUrl gives -1 for a character that is no digit, and two zero digits are
            // refused to keep "%00" as text. "%2F" gives 2 * 16 + 15 = 47, the "/".
            if (haut >= 0 && bas >= 0 && (haut | bas) != 0) {
                resultat += char(haut * 16 + bas);
                // Skips the two digits, and the loop skips the "%". The byte produced is not read
                // again, so "%2541" gives "%41" and not "A".
                i += 2;
                continue;
            }
        }
        resultat += octets[i];
    }
    return QString::fromUtf8(resultat);
}

QString EncoderUrl(const QString& ATexte)
{
    return EncoderUrlAvecOptions(ATexte, URL_ESCAPE_PERCENT);
}

QString DecoderUrl(const QString& ATexte)
{
    return DecoderUrlAvecOptions(ATexte, 0);
}

QString DecoderParametreUrl(const QString& ATexte)
{
    QString texte = ATexte;
    // Done before decoding: an escaped "%2B" is still text at this point and comes out as a real
    // "+".
    texte.replace(QLatin1Char('+'), QLatin1String("%20"));
    return DecoderUrl(texte);
}

void ExtraireParametreUrl(const QString& ANomParametre, QString& AParametres, bool ADecoder, QString& AValeur)
{
    AValeur.clear();
    // The separator and the "=" are part of the searched text, so looking for "id" does not stop
    // at "&uid=".
    qsizetype position = AParametres.indexOf(QLatin1Char('?') + ANomParametre + QLatin1Char('='));
    if (position < 0)
        position = AParametres.indexOf(QLatin1Char('&') + ANomParametre + QLatin1Char('='));
    if (position < 0)
        return;
    const qsizetype debutValeur = position + 1 + ANomParametre.size() + 1;
    const qsizetype esperluette = AParametres.indexOf(QLatin1Char('&'), debutValeur);
    if (esperluette < 0) {
        AValeur = AParametres.mid(debutValeur);
        AParametres.truncate(position);
    } else {
        AValeur = AParametres.mid(debutValeur, esperluette - debutValeur);
        // Keeps the separator before the parameter and drops the one after it. Taking b from
        // "?a=1&b=2&c=3": position is 4, the value starts at 7 and ends at 8, and "?a=1&" + "c=3"
        // remains. For the last parameter, the branch above drops its own separator instead.
        AParametres = AParametres.left(position + 1) + AParametres.mid(esperluette + 1);
    }
    if (ADecoder)
        AValeur = DecoderParametreUrl(AValeur);
}

} // namespace orv
