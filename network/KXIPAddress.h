#pragma once
// An IPv4 address as the socket interface stores it: 32 bits in network order, so the first
// octet of the dotted text is the lowest byte in memory. Only IPv4 is handled.

#include "platform/rtl/Object.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/Erreur.h"

#include <QString>

#include <array>
#include <cstdint>

namespace orv {

ORV_RESOURCESTRING(KXIPAddress_RS_KXIPAddress_TryParse, u"la chaîne %s n'est pas une adresse valide")

inline constexpr int32_t AF_INET_IPV4 = 2;

// The octets in dotted order.
using TypeAddressIPV4InBytes = std::array<uint8_t, 4>;

class TIPAddress : public TObject
{
    ORV_CLASSE(TIPAddress, TObject)
public:
    explicit TIPAddress(int32_t AAdresse) : FAddress(AAdresse) {}
    explicit TIPAddress(const TypeAddressIPV4InBytes& AAdresse);

    static TObjetPossede<TIPAddress> Any();
    static TObjetPossede<TIPAddress> Broadcast();
    static TObjetPossede<TIPAddress> Loopback();

    // Every blank of the text is removed first; nil when what remains is not an address. The
    // shorter and numeric forms the C library's inet_addr takes are addresses too, and
    // "255.255.255.255" is one although its value is that call's failure value.
    static TObjetPossede<TIPAddress> Parse(const QString& AChaine);
    // The octets in dotted order (AIp_1 first); all 0 and false when the text is not an address.
    static bool Parse(const QString& AChaine, uint32_t& AIp_1, uint32_t& AIp_2, uint32_t& AIp_3, uint32_t& AIp_4);
    // Nil when the text is an address, else an error naming the text.
    static Ref<IErreur> TryParse(const QString& AChaine);
    // The same; AIPFormattee gets the dotted text of the address, empty when there is none.
    static Ref<IErreur> TryParse(const QString& AChaine, QString& AIPFormattee);

    // True when both are given and hold the same value: two nils are not equal.
    static bool Equal(const TIPAddress* AAdresse1, const TIPAddress* AAdresse2);

    int32_t Address() const { return FAddress; }
    int32_t AddressFamily() const { return FAddressFamily; }
    TypeAddressIPV4InBytes GetAddressBytes() const;
    bool IsLoopback() const { return GetAddressBytes()[0] == 127; }
    QString ToString() const { return EnChaine(FAddress); }

    static QString EnChaine(int32_t AAdresse);

    static uint16_t HostToNetworkOrder(uint16_t AValeur);
    static uint32_t HostToNetworkOrder(uint32_t AValeur);
    static int64_t HostToNetworkOrder(int64_t AValeur);
    static uint16_t NetworkToHostOrder(uint16_t AValeur) { return HostToNetworkOrder(AValeur); }
    static uint32_t NetworkToHostOrder(uint32_t AValeur) { return HostToNetworkOrder(AValeur); }
    static int64_t NetworkToHostOrder(int64_t AValeur) { return HostToNetworkOrder(AValeur); }

private:
    // The stored value of a text without blanks, or nothing.
    static bool ValeurDe(const QString& AChaine, uint32_t& AValeur);

    int32_t FAddress = 0;
    int32_t FAddressFamily = AF_INET_IPV4;
};

} // namespace orv
