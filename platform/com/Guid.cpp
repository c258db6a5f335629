/*
 * Converts a TGUID to and from braced text and 16 bytes; TGUID::Analyser does the parsing, and the
 * two byte functions are inverses.
 */
#include "platform/com/Guid.h"

#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"

#include <cstring>

namespace orv {

QString GUIDToString(const TGUID& g)
{
    return QString::asprintf("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.D1, g.D2, g.D3, g.D4[0], g.D4[1],
                             g.D4[2], g.D4[3], g.D4[4], g.D4[5], g.D4[6], g.D4[7]);
}

TGUID StringToGUID(const QString& ATexte)
{
    TGUID g;
    QByteArray latin = ATexte.toLatin1();
    // 38 is 32 digits, 4 dashes and 2 braces; the size test also refuses text after an embedded
    // NUL, where Analyser stops.
    if (ATexte.size() != 38 || !TGUID::Analyser(latin.constData(), g))
        throw EConvertError(Format(SysUtils_RS_GUIDInvalide(), {ATexte}));
    return g;
}

std::array<uint8_t, 16> GUIDVersOctets(const TGUID& g)
{
    // D1 = 0x00112233 gives 33 22 11 00; D4 is already bytes and keeps its order.
    std::array<uint8_t, 16> o{};
    // Little-endian, whatever the host, as the Windows layout stores it.
    o[0] = uint8_t(g.D1);
    o[1] = uint8_t(g.D1 >> 8);
    o[2] = uint8_t(g.D1 >> 16);
    o[3] = uint8_t(g.D1 >> 24);
    o[4] = uint8_t(g.D2);
    o[5] = uint8_t(g.D2 >> 8);
    o[6] = uint8_t(g.D3);
    o[7] = uint8_t(g.D3 >> 8);
    std::memcpy(o.data() + 8, g.D4.data(), 8);
    return o;
}

// Reads 16 bytes, so o must point to at least that many.
TGUID GUIDDepuisOctets(const uint8_t* o)
{
    TGUID g;
    g.D1 = uint32_t(o[0]) | uint32_t(o[1]) << 8 | uint32_t(o[2]) << 16 | uint32_t(o[3]) << 24;
    g.D2 = uint16_t(o[4] | o[5] << 8);
    g.D3 = uint16_t(o[6] | o[7] << 8);
    std::memcpy(g.D4.data(), o + 8, 8);
    return g;
}

} // namespace orv
