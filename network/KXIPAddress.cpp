/*
 * Converts between text, octets and the stored 32-bit form of IPv4 addresses. The parsing methods
 * all rest on ValeurDe, which tries the strict dotted quad first and only then strips blanks and
 * asks the C library; they turn its answer into an object, four octets or an error. Octets are
 * copied in memory order, never shifted, so the value needs no byte swap; the order functions
 * serve other numbers, such as an end point's port.
 */
#include "network/KXIPAddress.h"

#include "platform/net/ReseauSysteme.h"
#include "platform/text/Format.h"

#include <bit>
#include <cstring>

namespace orv {

namespace {

// The stored value holds the octets in memory order, whatever the machine's byte order.
TypeAddressIPV4InBytes OctetsDe(int32_t AAdresse)
{
    TypeAddressIPV4InBytes octets;
    std::memcpy(octets.data(), &AAdresse, octets.size());
    return octets;
}

QString SansBlancs(const QString& AChaine)
{
    QString texte;
    texte.reserve(AChaine.size());
    for (QChar c : AChaine)
        if (!c.isSpace())
            texte.append(c);
    return texte;
}

} // namespace

TIPAddress::TIPAddress(const TypeAddressIPV4InBytes& AAdresse)
{
    std::memcpy(&FAddress, AAdresse.data(), AAdresse.size());
}

TObjetPossede<TIPAddress> TIPAddress::Any()
{
    return TObjetPossede<TIPAddress>(Creer<TIPAddress>(0));
}

TObjetPossede<TIPAddress> TIPAddress::Broadcast()
{
    return Parse(QStringLiteral("255.255.255.255"));
}

TObjetPossede<TIPAddress> TIPAddress::Loopback()
{
    return Parse(QStringLiteral("127.0.0.1"));
}

namespace {

// The plain dotted quad, as peers' addresses come, read without a copy: four decimal numbers
// of 0 to 255 without a leading zero (which the C library reads as octal). Anything else
// goes to the C library.
bool QuadrupletSimple(const QString& AChaine, uint32_t& AValeur)
{
    uint32_t octets[4] = {};
    int partie = 0;
    int chiffres = 0;
    for (QChar c : AChaine) {
        const char16_t u = c.unicode();
        if (u == u'.') {
            // A dot needs a digit before it, and a fourth dot is refused before octets[4] could be
            // touched.
            if (chiffres == 0 || ++partie > 3)
                return false;
            chiffres = 0;
        } else if (u >= u'0' && u <= u'9') {
            // A lone 0 passes, but "010" stops at its second digit and is left to the C library,
            // which reads it as 8.
            if (chiffres > 0 && octets[partie] == 0)
                return false;
            octets[partie] = octets[partie] * 10 + uint32_t(u - u'0');
            // Checked at each digit, so the number never exceeds 2559 before it is refused and
            // cannot overflow.
            if (++chiffres > 3 || octets[partie] > 255)
                return false;
        } else {
            return false;
        }
    }
    // Refuses "1.2.3", which has too few parts, and "1.2.3.", whose last part is empty. AValeur is
    // untouched until this test has passed.
    if (partie != 3 || chiffres == 0)
        return false;
    // Stored with the first octet lowest in memory.
    const uint8_t memoire[4] = {uint8_t(octets[0]), uint8_t(octets[1]), uint8_t(octets[2]), uint8_t(octets[3])};
    std::memcpy(&AValeur, memoire, 4);
    return true;
}

} // namespace

bool TIPAddress::ValeurDe(const QString& AChaine, uint32_t& AValeur)
{
    if (QuadrupletSimple(AChaine, AValeur))
        return true;
    const QString texte = SansBlancs(AChaine);
    // The plain form was settled above; this catches the same address written with blanks, before
    // InetAddr's result becomes ambiguous.
    if (texte == QLatin1StringView("255.255.255.255")) {
        AValeur = 0xFFFFFFFFu;
        return true;
    }
    // A character outside the 8-bit set would come out as '?', which no address holds.
    AValeur = InetAddr(texte.toLatin1());
    // On failure AValeur is left at 0xFFFFFFFF, also the broadcast address, so callers must go by
    // the result.
    return AValeur != 0xFFFFFFFFu;
}

TObjetPossede<TIPAddress> TIPAddress::Parse(const QString& AChaine)
{
    uint32_t valeur = 0;
    if (!ValeurDe(AChaine, valeur))
        return nullptr;
    return TObjetPossede<TIPAddress>(Creer<TIPAddress>(std::bit_cast<int32_t>(valeur)));
}

bool TIPAddress::Parse(const QString& AChaine, uint32_t& AIp_1, uint32_t& AIp_2, uint32_t& AIp_3, uint32_t& AIp_4)
{
    uint32_t valeur = 0;
    if (!ValeurDe(AChaine, valeur)) {
        AIp_1 = AIp_2 = AIp_3 = AIp_4 = 0;
        return false;
    }
    const TypeAddressIPV4InBytes octets = OctetsDe(std::bit_cast<int32_t>(valeur));
    AIp_1 = octets[0];
    AIp_2 = octets[1];
    AIp_3 = octets[2];
    AIp_4 = octets[3];
    return true;
}

Ref<IErreur> TIPAddress::TryParse(const QString& AChaine)
{
    QString formattee;
    return TryParse(AChaine, formattee);
}

Ref<IErreur> TIPAddress::TryParse(const QString& AChaine, QString& AIPFormattee)
{
    uint32_t valeur = 0;
    if (!ValeurDe(AChaine, valeur)) {
        AIPFormattee.clear();
        return Ref<IErreur>(CreerRef<TErreur>(Format(KXIPAddress_RS_KXIPAddress_TryParse(), {AChaine})));
    }
    AIPFormattee = EnChaine(std::bit_cast<int32_t>(valeur));
    return nullptr;
}

bool TIPAddress::Equal(const TIPAddress* AAdresse1, const TIPAddress* AAdresse2)
{
    return AAdresse1 != nullptr && AAdresse2 != nullptr && AAdresse1->FAddress == AAdresse2->FAddress;
}

TypeAddressIPV4InBytes TIPAddress::GetAddressBytes() const
{
    return OctetsDe(FAddress);
}

QString TIPAddress::EnChaine(int32_t AAdresse)
{
    return InetNtoa(std::bit_cast<uint32_t>(AAdresse));
}

uint16_t TIPAddress::HostToNetworkOrder(uint16_t AValeur)
{
    if constexpr (std::endian::native == std::endian::big)
        return AValeur;
    // Port 80, 0x0050, becomes 0x5000. Swapping twice restores the value, which is why
    // NetworkToHostOrder can call the same function.
    return uint16_t((AValeur >> 8) | (AValeur << 8));
}

uint32_t TIPAddress::HostToNetworkOrder(uint32_t AValeur)
{
    if constexpr (std::endian::native == std::endian::big)
        return AValeur;
    return __builtin_bswap32(AValeur);
}

int64_t TIPAddress::HostToNetworkOrder(int64_t AValeur)
{
    if constexpr (std::endian::native == std::endian::big)
        return AValeur;
    // Swapped as unsigned bits, so a negative value keeps its sign bit as plain data.
    return std::bit_cast<int64_t>(__builtin_bswap64(std::bit_cast<uint64_t>(AValeur)));
}

} // namespace orv
