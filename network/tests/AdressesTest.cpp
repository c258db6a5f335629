// Addresses as texts, octets and stored values, and the end point's bytes on the wire.

#include "network/KXIPAddress.h"
#include "network/KXIPEndPoint.h"
#include "platform/stream/Stream.h"
#include "serialisation/BinaryFormatter.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>

namespace orv {

// Each text goes through the object and octet forms of Parse and both forms of TryParse, which
// must agree. Their results read opposite ways: Parse gives an object or true for an address,
// while TryParse gives an error object, so null means success.
TEST(IPAddress, ParseTakesBlanksShortFormsAndTheBroadcastAddress)
{
    struct TCas
    {
        const char16_t* Texte;
        const char* Attendu; // nullptr: not an address
    };
    const TCas cas[] = {
        {u"192.168.0.1", "192.168.0.1"},
        {u"  192.168.0.1", "192.168.0.1"},
        {u"192.168.0.1 \t", "192.168.0.1"},
        {u"192. 168 .0.1", "192.168.0.1"},
        {u"255.255.255.255", "255.255.255.255"},
        {u" 255.255.255.255 ", "255.255.255.255"},
        {u"0.0.0.0", "0.0.0.0"},
        {u"127.1", "127.0.0.1"},     // the short forms of the C library
        {u"0x0a.0.0.5", "10.0.0.5"}, // and its numeric ones
        {u"", nullptr},
        {u"   ", nullptr},
        {u"serveur", nullptr},
        {u"256.1.1.1", nullptr},
        {u"1.2.3.4.5", nullptr},
        {u"192.168.0.1x", nullptr},
        {u"192.168.0.é", nullptr},
        {u"4294967295", nullptr}, // the failure value in another form is still the failure value
    };
    for (const TCas& c : cas) {
        const QString texte = QString::fromUtf16(c.Texte);
        SCOPED_TRACE(texte.toStdString());
        TObjetPossede<TIPAddress> adresse = TIPAddress::Parse(texte);
        // Preset to 9 so that the zero sum on a refused text proves Parse writes the octets even
        // when it fails; left alone they would add up to 36. The x below plays the same role for
        // the formatted text, which a failure must empty.
        uint32_t o1 = 9, o2 = 9, o3 = 9, o4 = 9;
        const bool octets = TIPAddress::Parse(texte, o1, o2, o3, o4);
        QString formattee = QStringLiteral("x");
        Ref<IErreur> erreur = TIPAddress::TryParse(texte, formattee);
        if (c.Attendu == nullptr) {
            EXPECT_EQ(adresse, nullptr);
            EXPECT_FALSE(octets);
            EXPECT_EQ(o1 + o2 + o3 + o4, 0u);
            ASSERT_NE(erreur, nullptr);
            EXPECT_EQ(erreur->GetMessage(), QStringLiteral("la chaîne %1 n'est pas une adresse valide").arg(texte));
            EXPECT_TRUE(formattee.isEmpty());
            EXPECT_NE(TIPAddress::TryParse(texte), nullptr);
            // The checks below dereference the address, which is null for a refused text.
            continue;
        }
        ASSERT_NE(adresse, nullptr);
        EXPECT_EQ(adresse->ToString(), QLatin1StringView(c.Attendu));
        EXPECT_EQ(adresse->AddressFamily(), 2);
        EXPECT_TRUE(octets);
        EXPECT_EQ(QStringLiteral("%1.%2.%3.%4").arg(o1).arg(o2).arg(o3).arg(o4), QLatin1StringView(c.Attendu));
        EXPECT_EQ(erreur, nullptr);
        EXPECT_EQ(formattee, QLatin1StringView(c.Attendu));
    }
}

// Plain dotted quads are read without the C library; every text must still be read as that
// library reads it.
TEST(IPAddress, ParseReadsEveryTextAsTheCLibraryDoes)
{
    const char* textes[] = {"0.0.0.0",   "1.2.3.4",  "255.255.255.254", "10.0.0.255", "256.0.0.1",  "1.2.3.256",
                            "010.0.0.1", "1.2.3.04", "1.2.3.08",        "00.0.0.0",   "1.2.3",      "1.2.3.",
                            ".1.2.3",    "1..2.3",   "1.2.3.4.",        "1.2.3.4.5",  "1234.1.1.1", "0x7f.0.0.1",
                            "1.2.3.-4",  "+1.2.3.4", "1.2.3.4a",        "9999999999", "0",          "1000.1.1.1"};
    for (const char* texte : textes) {
        SCOPED_TRACE(texte);
        const in_addr_t attendu = ::inet_addr(texte);
        TObjetPossede<TIPAddress> adresse = TIPAddress::Parse(QString::fromLatin1(texte));
        if (attendu == INADDR_NONE) {
            EXPECT_EQ(adresse, nullptr);
        } else {
            ASSERT_NE(adresse, nullptr);
            // The stored value is signed, so both sides are brought to unsigned before they are
            // compared; on a little-endian machine a last octet of 128 or more makes it negative.
            EXPECT_EQ(uint32_t(adresse->Address()), uint32_t(attendu));
        }
    }
}

TEST(IPAddress, StoredValueHoldsTheFirstOctetLowestInMemory)
{
    TObjetPossede<TIPAddress> adresse = TIPAddress::Parse(QStringLiteral("10.1.2.3"));
    const int32_t valeur = adresse->Address();
    uint8_t memoire[4];
    std::memcpy(memoire, &valeur, 4);
    EXPECT_EQ(memoire[0], 10);
    EXPECT_EQ(memoire[3], 3);
    EXPECT_EQ(adresse->GetAddressBytes(), (TypeAddressIPV4InBytes{10, 1, 2, 3}));
    EXPECT_EQ(TIPAddress::EnChaine(valeur), QStringLiteral("10.1.2.3"));
    TObjetPossede<TIPAddress> depuisOctets(Creer<TIPAddress>(TypeAddressIPV4InBytes{10, 1, 2, 3}));
    EXPECT_TRUE(TIPAddress::Equal(adresse.get(), depuisOctets.get()));

    EXPECT_EQ(TIPAddress::Any()->ToString(), QStringLiteral("0.0.0.0"));
    // All bits set, which is also the failure value of inet_addr: a parser cannot refuse on that
    // value alone.
    EXPECT_EQ(TIPAddress::Broadcast()->Address(), -1);
    EXPECT_EQ(TIPAddress::Loopback()->ToString(), QStringLiteral("127.0.0.1"));
}

TEST(IPAddress, EqualNeedsTwoAddressesAndLoopbackIsTheWholeFirstOctet)
{
    TObjetPossede<TIPAddress> a = TIPAddress::Parse(QStringLiteral("127.1.2.3"));
    TObjetPossede<TIPAddress> b = TIPAddress::Parse(QStringLiteral("127.1.2.3"));
    TObjetPossede<TIPAddress> c = TIPAddress::Parse(QStringLiteral("128.0.0.1"));
    EXPECT_TRUE(TIPAddress::Equal(a.get(), b.get()));
    EXPECT_FALSE(TIPAddress::Equal(a.get(), c.get()));
    EXPECT_FALSE(TIPAddress::Equal(a.get(), nullptr));
    EXPECT_FALSE(TIPAddress::Equal(nullptr, a.get()));
    EXPECT_FALSE(TIPAddress::Equal(nullptr, nullptr));
    EXPECT_TRUE(a->IsLoopback());
    EXPECT_FALSE(c->IsLoopback());
}

// The expected values are the swapped ones, so these checks hold on a little-endian machine.
// 0xC094 is 49300, the port used by the end point tests below.
TEST(IPAddress, ByteOrderSwapsEachWidthWhole)
{
    EXPECT_EQ(TIPAddress::HostToNetworkOrder(uint16_t(0xC094)), 0x94C0);
    EXPECT_EQ(TIPAddress::HostToNetworkOrder(uint32_t(0x0A000005)), 0x0500000Au);
    EXPECT_EQ(TIPAddress::HostToNetworkOrder(int64_t(0x0102030405060708)), int64_t(0x0807060504030201));
    // A negative value must come back with its sign, so the swap may not extend it on the way.
    EXPECT_EQ(TIPAddress::NetworkToHostOrder(TIPAddress::HostToNetworkOrder(int64_t(-2))), int64_t(-2));
    EXPECT_EQ(TIPAddress::NetworkToHostOrder(uint16_t(0x94C0)), 0xC094);
}

namespace {

// Gives the end point's bytes alone, with no class name before them. The stream is declared before
// the formatter that points to it, so it is destroyed after it.
QByteArray Ecrire(TIPEndPoint& APoint)
{
    TMemoryStream flux;
    TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    APoint.Serialiser(f.get(), TFSTout::Classe());
    return flux.Octets();
}

} // namespace

TEST(IPEndPoint, PrintsAndSendsTheAddressThenThePortMostSignificantFirst)
{
    TObjetPossede<TIPAddress> adresse = TIPAddress::Parse(QStringLiteral("10.0.0.5"));
    TObjetPossede<TIPEndPoint> point(Creer<TIPEndPoint>(*adresse, 49300));
    EXPECT_EQ(point->ToString(), QStringLiteral("10.0.0.5:49300"));
    EXPECT_EQ(point->GetFamilleAdresse(), 2);
    // The end point holds its own copy.
    adresse.reset();
    EXPECT_EQ(point->Address().ToString(), QStringLiteral("10.0.0.5"));

    const sockaddr_in sa = point->GetSockAddr();
    const auto* octets = reinterpret_cast<const uint8_t*>(&sa);
    // The sixteen bytes of the structure: family 2 in the machine's own order, port 49300 as C0 94
    // and the address with their high byte first, then eight bytes of padding that must be zero.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(octets), sizeof sa).toHex(),
              QByteArray("0200c0940a0000050000000000000000"));

    const QByteArray ecrit = Ecrire(*point);
    // Six bytes on the wire, four for the address and two for the port; the family is not sent.
    EXPECT_EQ(ecrit.toHex(), QByteArray("0a000005c094"));

    TMemoryStream flux(ecrit);
    TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    TObjetPossede<TIPEndPoint> lu(Creer<TIPEndPoint>(false));
    lu->Deserialiser(f.get(), TFSTout::Classe());
    EXPECT_EQ(flux.Restant(), 0);
    EXPECT_EQ(lu->ToString(), QStringLiteral("10.0.0.5:49300"));
    EXPECT_EQ(lu->Port(), 49300);
}

// A program that has never written an end point reads one by its class name.
TEST(IPEndPoint, TravelsByItsClassName)
{
    // The name goes first, as a four-byte length with the low byte first (11) and its 11 letters,
    // then the same six bytes as above: 21 in all.
    const QByteArray octets = QByteArray::fromHex("0b000000") + "TIPENDPOINT" + QByteArray::fromHex("0a000005c094");
    TMemoryStream lecture(octets);
    TObjetPossede<TBinaryFormatter> l(Creer<TBinaryFormatter>(TEncoding::UTF8(), &lecture, false));
    Ref<IInterface> lu = l->LireInterface(TFSTout::Classe());
    EXPECT_EQ(lecture.Restant(), 0);
    auto* point = dynamic_cast<TIPEndPoint*>(lu.get());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->ToString(), QStringLiteral("10.0.0.5:49300"));

    // Writing back the object just read must give the same 21 bytes.
    TMemoryStream ecriture;
    TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &ecriture, false));
    f->EcrireInterface(lu.get(), TFSTout::Classe());
    EXPECT_EQ(ecriture.Octets(), octets);
}

TEST(IPEndPoint, ACutEndPointIsRefusedAndLeavesTheOldOneWhole)
{
    TObjetPossede<TIPAddress> adresse = TIPAddress::Parse(QStringLiteral("192.168.1.1"));
    TObjetPossede<TIPEndPoint> point(Creer<TIPEndPoint>(*adresse, 80));
    // The cuts fall before the address, inside it, right after it and inside the port. The third
    // is the telling one: the new address is complete, yet it must not be stored before the port
    // has been read. One end point serves all four, so damage from a cut would show in the next
    // rounds too.
    for (const char* octets : {"", "0a00", "0a000005", "0a000005c0"}) {
        SCOPED_TRACE(octets);
        TMemoryStream flux(QByteArray::fromHex(octets));
        TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
        f->SetAvecException(true);
        EXPECT_THROW(point->Deserialiser(f.get(), TFSTout::Classe()), EReadError);
        EXPECT_EQ(point->ToString(), QStringLiteral("192.168.1.1:80"));
    }
}

} // namespace orv
