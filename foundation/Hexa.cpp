/*
 * Converts bytes to hexadecimal text and back through one digit table and its inverse,
 * ValeurChiffre. HexaVersOctets is the raising form of EssayerHexaVersOctets, which checks the
 * text's length before it touches the buffer.
 */
#include "foundation/Hexa.h"

#include "platform/rtl/Exceptions.h"

#include <cstdint>

namespace orv {

namespace {
constexpr char16_t ChiffresHexa[] = u"0123456789ABCDEF";

// Lower case falls through to -1, which the caller tests before combining two digits.
int ValeurChiffre(QChar ACaractere)
{
    char16_t c = ACaractere.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}
} // namespace

QString OctetsVersHexa(const void* ATampon, int ANombreOctets)
{
    // A zero or negative count gives a null string and never reads ATampon.
    if (ANombreOctets <= 0)
        return QString();
    const auto* octets = static_cast<const uint8_t*>(ATampon);
    QString texte(qsizetype(ANombreOctets) * 2, Qt::Uninitialized);
    for (int i = 0; i < ANombreOctets; ++i) {
        texte[2 * i] = QChar(ChiffresHexa[octets[i] >> 4]);
        texte[2 * i + 1] = QChar(ChiffresHexa[octets[i] & 0x0F]);
    }
    return texte;
}

bool EssayerHexaVersOctets(const QString& ATexte, void* ATampon, int ANombreOctets)
{
    if (ANombreOctets < 0 || ATexte.size() != qsizetype(ANombreOctets) * 2)
        return false;
    auto* octets = static_cast<uint8_t*>(ATampon);
    for (int i = 0; i < ANombreOctets; ++i) {
        int haut = ValeurChiffre(ATexte[2 * i]);
        int bas = ValeurChiffre(ATexte[2 * i + 1]);
        if (haut < 0 || bas < 0)
            return false;
        // For the text 3F, haut is 3 and bas is 15, so the byte is 3 * 16 + 15 = 63.
        octets[i] = uint8_t(haut << 4 | bas);
    }
    return true;
}

void HexaVersOctets(const QString& ATexte, void* ATampon, int ANombreOctets)
{
    if (!EssayerHexaVersOctets(ATexte, ATampon, ANombreOctets))
        throw EConvertError(Hexa_RS_ValeurHexaIncorrecte());
}

} // namespace orv
