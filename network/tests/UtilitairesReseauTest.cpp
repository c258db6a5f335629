// Ports, service names, the URLs of a published server, the local addresses and the owner of a
// port, and the texts of the network exceptions.

#include "network/UtilitairesReseau.h"
#include "network/Autorisation.h"
#include "network/KXIPAddress.h"
#include "network/Type_CommIp.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orv {

namespace {

// A socket of this process bound to a free port of the loopback address, listening for TCP.
class TSocketEssai
{
public:
    // Each failing step returns early and leaves FPort at its initial 0, so a port of 0 is how a
    // test learns that the socket could not be set up. The descriptor is kept even then, for the
    // destructor to close.
    explicit TSocketEssai(int AType) : FDescripteur(::socket(AF_INET, AType, 0))
    {
        // The zeroed structure leaves sin_port at 0, which asks the system to choose a free port,
        // so tests running side by side don't fight over a fixed number.
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (FDescripteur < 0 || ::bind(FDescripteur, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0)
            return;
        // A datagram socket has no listening state: once bound, it already holds its port.
        if (AType == SOCK_STREAM && ::listen(FDescripteur, 1) != 0)
            return;
        // The port was chosen by bind, so it has to be read back from the socket, then turned from
        // network to host byte order.
        socklen_t taille = sizeof adresse;
        if (::getsockname(FDescripteur, reinterpret_cast<sockaddr*>(&adresse), &taille) == 0)
            FPort = ntohs(adresse.sin_port);
    }
    // The port stays held until this runs, so an object must outlive the lookups made on its port.
    ~TSocketEssai()
    {
        if (FDescripteur >= 0)
            ::close(FDescripteur);
    }
    // A copy would share the descriptor, and the second destructor would close a number that may
    // by then belong to something else.
    TSocketEssai(const TSocketEssai&) = delete;
    TSocketEssai& operator=(const TSocketEssai&) = delete;

    int32_t Port() const { return FPort; }

private:
    int FDescripteur;
    int32_t FPort = 0;
};

// The file name the running program's link in /proc points to, without its directory: the form in
// which the lookups and messages below are expected to name a port's owner.
QString CeProgramme()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
}

} // namespace

TEST(UtilitairesReseau, VerifierPortClassesNumbersAndServiceNames)
{
    struct TCas
    {
        const char* Port;
        uint8_t Protocole;
        uint8_t Resultat;
        int32_t Numero; // -1: not given
    };
    // The rows sit on the edges of the ranges: 1 to 49151 is reserved, 49152 to 65535 free, and 0
    // or 65536 invalid though the number is still given back. A leading $ marks hexadecimal: $C350
    // is 12*4096 + 3*256 + 5*16 = 50000. What follows the $ must be digits, otherwise the text is
    // treated as an unknown service, not as an invalid number.
    const TCas cas[] = {
        {"0", ProtocolePortTcp, PortInvalide, 0},
        {"80", ProtocolePortTcp, PortReserve, 80},
        {"1", ProtocolePortTcp, PortReserve, 1},
        {"49151", ProtocolePortTcp, PortReserve, 49151},
        {"49152", ProtocolePortTcp, PortLibre, 49152},
        {"49300", ProtocolePortTcp, PortLibre, 49300},
        {"65535", ProtocolePortUdp, PortLibre, 65535},
        {"65536", ProtocolePortTcp, PortInvalide, 65536},
        {"70000", ProtocolePortTcp, PortInvalide, 70000},
        {"-1", ProtocolePortTcp, PortInvalide, -1},
        {"$C350", ProtocolePortTcp, PortLibre, 50000},
        {"$50", ProtocolePortTcp, PortReserve, 80},
        {"$", ProtocolePortTcp, PortServiceInconnu, -1},
        {"$-1", ProtocolePortTcp, PortServiceInconnu, -1},
        {"http", ProtocolePortTcp, PortReserve, 80},
        {"domain", ProtocolePortUdp, PortReserve, 53},
        {"nosuchsvc", ProtocolePortTcp, PortServiceInconnu, -1},
        {"", ProtocolePortTcp, PortServiceInconnu, -1},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Port);
        // Set again for each row, so that a number left by the row before can't pass for this
        // one's. For the "-1" row the number proves nothing by itself; the class returned does.
        int32_t numero = -1;
        EXPECT_EQ(VerifierPort(QString::fromLatin1(c.Port), c.Protocole, numero), c.Resultat);
        EXPECT_EQ(numero, c.Numero);
    }
    EXPECT_EQ(GetServiceParNom(QStringLiteral("http"), QStringLiteral("tcp")), std::optional<uint16_t>(80));
    EXPECT_EQ(GetServiceParNom(QStringLiteral("nosuchsvc"), QStringLiteral("tcp")), std::nullopt);
}

TEST(UtilitairesReseau, ListeningPrefixTakesEveryAddressForAnEmptyOrAnyAddress)
{
    struct TCas
    {
        const char* Adresse;
        const char* Port;
        bool Chiffre;
        const char* Racine;
        const char* Attendu;
    };
    // The port is written even when it is the scheme's usual one, as with 443 under https, and a
    // root path gains a closing slash.
    const TCas cas[] = {
        {"", "80", false, "", "http://+:80/"},
        {"0.0.0.0", "8080", false, "", "http://+:8080/"},
        {"10.0.0.5", "443", true, "", "https://10.0.0.5:443/"},
        {"10.0.0.5", "8443", true, "ov/admin", "https://10.0.0.5:8443/ov/admin/"},
    };
    for (const TCas& c : cas) {
        TypeUrlsPublication p;
        p.AdresseIPEcoute = QString::fromLatin1(c.Adresse);
        p.PortTcpEcoute = QString::fromLatin1(c.Port);
        p.Chiffre = c.Chiffre;
        p.Racine = QString::fromLatin1(c.Racine);
        EXPECT_EQ(GetPrefixeUrlEcoute(p), QLatin1StringView(c.Attendu));
    }
}

TEST(UtilitairesReseau, LocalMachineUrl)
{
    struct TCas
    {
        const char* Machine;
        const char* Port;
        bool Chiffre;
        const char* Racine;
        const char* Attendu;
    };
    // The machine name is put in lower case, and the port is left out when it is the scheme's
    // default: 443 vanishes under https, while 49300 stays.
    const TCas cas[] = {
        {"", "80", false, "", ""},
        {"Serveur-Planning", "49300", false, "", "http://serveur-planning:49300/"},
        {"SRV", "80", false, "ov", "http://srv/ov/"},
        {"SRV", "443", true, "", "https://srv/"},
        {"SRV", "http", false, "", "http://srv/"},      // a service name gives its port
        {"SRV", "pasunport", false, "", "http://srv/"}, // an unknown one stands for 80
        {"SRV", "70000", false, "", "http://srv/"},     // and so does a number that is no port
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Attendu);
        TypeUrlsPublication p;
        p.NomMachineLocal = QString::fromLatin1(c.Machine);
        p.PortTcpEcoute = QString::fromLatin1(c.Port);
        p.Chiffre = c.Chiffre;
        p.Racine = QString::fromLatin1(c.Racine);
        EXPECT_EQ(GetUrlMachineLocale(p), QLatin1StringView(c.Attendu));
        // No public address is set in these rows, so the public URL falls back to the local one.
        EXPECT_EQ(GetUrlPublique(p), QLatin1StringView(c.Attendu));
    }
}

TEST(UtilitairesReseau, PublicAddressIsKeptNormalisedOnlyWhenItDiffersFromTheLocalUrl)
{
    TypeUrlsPublication p;
    p.NomMachineLocal = QStringLiteral("SRV");
    p.PortTcpEcoute = QStringLiteral("8080");
    p.Racine = QStringLiteral("ov");

    // Outer spaces go, the host is lowered and a closing slash is added before the address is
    // kept.
    SetAdressePublique(p, QStringLiteral("  http://Planning.Exemple.FR/ov  "));
    EXPECT_EQ(p.AdressePublique, QStringLiteral("http://planning.exemple.fr/ov/"));
    EXPECT_EQ(GetUrlPublique(p), p.AdressePublique);

    // Once normalised, this equals the local URL, so nothing is stored and GetUrlPublique works it
    // out from the local fields.
    SetAdressePublique(p, QStringLiteral("http://SRV:8080/ov"));
    EXPECT_TRUE(p.AdressePublique.isEmpty());
    EXPECT_EQ(GetUrlPublique(p), QStringLiteral("http://srv:8080/ov/"));

    // Puts a known address in place, so that the refused text below has something to leave
    // untouched.
    SetAdressePublique(p, QStringLiteral("https://planning.exemple.fr/"));
    EXPECT_EQ(p.AdressePublique, QStringLiteral("https://planning.exemple.fr/"));
    // A text that is no URL raises and leaves the address as it was.
    EXPECT_ANY_THROW(SetAdressePublique(p, QStringLiteral("://")));
    EXPECT_EQ(p.AdressePublique, QStringLiteral("https://planning.exemple.fr/"));
    SetAdressePublique(p, QString());
    EXPECT_TRUE(p.AdressePublique.isEmpty());
}

TEST(UtilitairesReseau, LocalAddressesComeFromTheInterfacesNeverTheLoopback)
{
    const QStringList textes = GetAdressesIpLocales();
    const std::vector<int32_t> nombres = GetAdressesIpLocalesNumeriques();
    // Both lists are read with the same index below, so a difference in length must stop the test
    // here.
    ASSERT_EQ(size_t(textes.size()), nombres.size());
    for (qsizetype i = 0; i < textes.size(); ++i) {
        SCOPED_TRACE(textes[i].toStdString());
        TObjetPossede<TIPAddress> adresse = TIPAddress::Parse(textes[i]);
        // Stops the test before a null result is dereferenced.
        ASSERT_NE(adresse, nullptr);
        EXPECT_FALSE(adresse->IsLoopback());
        EXPECT_EQ(adresse->Address(), nombres[size_t(i)]);
    }
    EXPECT_EQ(GetTexteAdressesIpLocales(), textes.join(QStringLiteral(", ")));
    EXPECT_EQ(JoindreTextes({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("a, b"));
    EXPECT_FALSE(GetNomMachineComplet().isEmpty());
}

TEST(UtilitairesReseau, OwnerOfAPortIsThisProgramForItsOwnSockets)
{
    TSocketEssai tcp(SOCK_STREAM);
    TSocketEssai udp(SOCK_DGRAM);
    ASSERT_NE(tcp.Port(), 0);
    ASSERT_NE(udp.Port(), 0);
    QString nom;
    EXPECT_TRUE(GetApplicationSurPortTcp(tcp.Port(), nom));
    EXPECT_EQ(nom, CeProgramme());
    // Cleared so that the name found for TCP can't satisfy the UDP check.
    nom.clear();
    EXPECT_TRUE(GetApplicationSurPortUdp(udp.Port(), nom));
    EXPECT_EQ(nom, CeProgramme());
    // One below and one above the 16-bit range. Cut down to 16 bits they would become 65535 and 0,
    // so the lookup must refuse them before any such narrowing.
    for (int32_t horsBornes : {-1, 0x10000}) {
        nom.clear();
        EXPECT_FALSE(GetApplicationSurPortTcp(horsBornes, nom));
        EXPECT_TRUE(nom.isEmpty());
    }
}

TEST(ExceptionsReseau, EachMessageIsItsTextFilledWithItsFields)
{
    const EErreurReseau erreur(10054, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(erreur.Message(),
              QStringLiteral("Une erreur réseau est survenue (\"(10054)\" sur le socket \"10.0.0.5\")."));
    EXPECT_EQ(erreur.Texte(), erreur.Message());
    EXPECT_EQ(erreur.CodeErreur(), 10054);

    const EConversionPortImpossible conversion(QStringLiteral("pasunport"));
    EXPECT_EQ(conversion.Message(),
              QStringLiteral("Impossible d'activer l'application sur le port 'pasunport'. Vérifier votre configuration "
                             "réseau ou essayer avec le n° de port correspondant."));
    EXPECT_EQ(conversion.Port(), QStringLiteral("pasunport"));

    // A copy, as the language makes when it raises, carries the class and the message.
    try {
        throw EErreurReseau(10061, QStringLiteral("192.168.1.2"));
    } catch (const EExceptionReseau& e) {
        // Catching by reference keeps the thrown object's real class; caught by value, it would be
        // sliced to the base and this cast would give null.
        EXPECT_NE(dynamic_cast<const EErreurReseau*>(&e), nullptr);
        EXPECT_TRUE(e.Texte().contains(QStringLiteral("(10061)")));
    }
}

TEST(ExceptionsReseau, ActivationNamesTheProgramHoldingThePortWhenItCanBeFound)
{
    // Must stay open while the exception below is built, since the message names the program found
    // on the port.
    TSocketEssai tcp(SOCK_STREAM);
    ASSERT_NE(tcp.Port(), 0);
    const EActivationImpossible precis(TypeDefinitionProtocole::TCP, tcp.Port());
    EXPECT_EQ(precis.Message(),
              QStringLiteral("Impossible d'activer l'application sur le port TCP %1 car l'application %2 "
                             "utilise ce port.")
                  .arg(tcp.Port())
                  .arg(CeProgramme()));
    EXPECT_EQ(precis.PortNum(), tcp.Port());

    // No program can hold a port above the last one.
    const EActivationImpossible standard(TypeDefinitionProtocole::UDP, 70000);
    EXPECT_EQ(standard.Message(), QStringLiteral("Impossible d'activer l'application sur le port UDP 70000. Vérifier "
                                                 "qu'il n'est pas déjà utilisé par une autre application."));
}

TEST(ExceptionsReseau, ConnectionStatusCaptions)
{
    // Both modification statuses share one caption, and a refused connection reads the same as one
    // still being requested.
    const std::pair<TypeStatutConnection, const char16_t*> cas[] = {
        {TypeStatutConnection::AutoriseModif, u"Connecté en modification"},
        {TypeStatutConnection::AutoriseModifRestreinte, u"Connecté en modification"},
        {TypeStatutConnection::AutoriseConsult, u"Connecté en consultation"},
        {TypeStatutConnection::DemandeModif, u"Connexion en cours"},
        {TypeStatutConnection::NonAutorise, u"Connexion en cours"},
        {TypeStatutConnection::DemandeAutomatique, u"Connexion en cours"},
    };
    for (const auto& [statut, texte] : cas) {
        EXPECT_EQ(LibelleStatutConnexion(statut), QString::fromUtf16(texte));
    }
}

} // namespace orv
