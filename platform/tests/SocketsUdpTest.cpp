/*
 * Exercises UDP sockets end to end over the local machine, with real system sockets and the shared
 * event loop TBoucleSockets. The first socket of each test opens on port 0, so the system picks a
 * free port, and Port() then tells the test where to send. Opening reports failure by throwing
 * ESocketError, whereas EnvoyerA returns a code (0 for success) and RecevoirDe returns a length or
 * -1.
 */
#include "platform/net/SocketsUdp.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>

using namespace orv;

namespace {

// The condition is tested before each pass, so nothing is pumped when it already holds, and once
// more at the end so that the 400th pass still counts. The cap turns an event that never comes
// into a failed assertion instead of a hang.
bool PomperJusquaSocketsUdp(const std::function<bool()>& ACondition)
{
    for (int i = 0; i < 400 && !ACondition(); ++i)
        TBoucleSockets::Instance().Traiter(25);
    return ACondition();
}

// Takes the port in host order, as Port() gives it, and stores port and address in network order
// as sockaddr_in requires.
sockaddr_in Bouclage(uint16_t APort)
{
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(APort);
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return adresse;
}

} // namespace

TEST(SocketsUdp, UnPortDejaPrisEstRefuseAvecLeCodeAdresseUtilisee)
{
    TSocketUdp premier;
    premier.Ouvrir(htonl(INADDR_LOOPBACK), 0);
    ASSERT_TRUE(premier.Actif());
    ASSERT_NE(premier.Port(), 0);
    EXPECT_EQ(premier.Adresse(), htonl(INADDR_LOOPBACK));

    TSocketUdp second;
    try {
        second.Ouvrir(htonl(INADDR_LOOPBACK), premier.Port());
        FAIL() << "a port in use was bound again";
    } catch (const ESocketError& e) {
        // The code expected is the Winsock number for an address in use, not the host's errno
        // value.
        EXPECT_EQ(e.Code(), 10048);
    }
    // A failed open leaves the socket closed, with only the error code kept.
    EXPECT_FALSE(second.Actif());
    EXPECT_EQ(second.Port(), 0);
    EXPECT_EQ(second.DerniereErreur(), 10048);
}

TEST(SocketsUdp, UnDatagrammeArriveAvecSonEmetteurEtUnTropLongEstCoupe)
{
    TSocketUdp recepteur;
    int evenements = 0;
    recepteur.DefinirEvenements({[&] { ++evenements; }, nullptr});
    recepteur.Ouvrir(htonl(INADDR_LOOPBACK), 0);
    TSocketUdp emetteur;
    emetteur.Ouvrir(htonl(INADDR_LOOPBACK), 0);

    char tampon[8];
    sockaddr_in source{};
    // Nothing has been sent yet: the receive answers -1 at once instead of waiting.
    EXPECT_EQ(recepteur.RecevoirDe(tampon, int(sizeof(tampon)), source), -1);

    EXPECT_EQ(emetteur.EnvoyerA("bonjour", 7, Bouclage(recepteur.Port())), 0);
    // 23 bytes against a buffer of 8, queued behind the first datagram before the loop runs.
    EXPECT_EQ(emetteur.EnvoyerA("un datagramme trop long", 23, Bouclage(recepteur.Port())), 0);
    ASSERT_TRUE(PomperJusquaSocketsUdp([&] { return evenements > 0; }));
    ASSERT_EQ(recepteur.RecevoirDe(tampon, int(sizeof(tampon)), source), 7);
    EXPECT_EQ(std::string(tampon, 7), "bonjour");
    EXPECT_EQ(ntohs(source.sin_port), emetteur.Port());
    EXPECT_EQ(source.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    // One datagram per receive: the rest of a longer one is gone, not left for the next.
    ASSERT_EQ(recepteur.RecevoirDe(tampon, int(sizeof(tampon)), source), 8);
    EXPECT_EQ(std::string(tampon, 8), "un datag");
    EXPECT_EQ(recepteur.RecevoirDe(tampon, int(sizeof(tampon)), source), -1);
}

TEST(SocketsUdp, UneDiffusionDemandeLAutorisation)
{
    TSocketUdp socket;
    socket.Ouvrir(htonl(INADDR_ANY), 0);
    // The loopback's own broadcast address: a broadcast that never leaves the machine.
    sockaddr_in diffusion = Bouclage(socket.Port());
    diffusion.sin_addr.s_addr = htonl(0x7FFFFFFFu);
    // EACCES without the option.
    EXPECT_EQ(socket.EnvoyerA("x", 1, diffusion), EACCES);
    // The same send now succeeds, so the refusal came from the missing option and not from the
    // address or the port.
    socket.AutoriserDiffusion();
    EXPECT_EQ(socket.EnvoyerA("x", 1, diffusion), 0);
}

TEST(SocketsUdp, SansLecteurLesDatagrammesNeBloquentPasLaBoucle)
{
    TSocketUdp recepteur;
    recepteur.Ouvrir(htonl(INADDR_LOOPBACK), 0);
    TSocketUdp emetteur;
    emetteur.Ouvrir(htonl(INADDR_LOOPBACK), 0);
    ASSERT_EQ(emetteur.EnvoyerA("x", 1, Bouclage(recepteur.Port())), 0);
    // Level-triggered: a datagram nobody takes would be handed again on every pass.
    // (A datagram on the loopback is there as soon as it is sent.)
    EXPECT_EQ(TBoucleSockets::Instance().Traiter(25), 1);
    // The first pass already took the unread datagram off the socket, which is why the receive
    // below finds nothing either.
    EXPECT_EQ(TBoucleSockets::Instance().Traiter(0), 0);
    char octet;
    sockaddr_in source{};
    EXPECT_EQ(recepteur.RecevoirDe(&octet, 1, source), -1);
}

TEST(SocketsUdp, FermerLibereLePort)
{
    TSocketUdp socket;
    socket.Ouvrir(htonl(INADDR_LOOPBACK), 0);
    // Saved before closing, because Port() falls back to 0 afterwards.
    const uint16_t port = socket.Port();
    socket.Fermer();
    EXPECT_FALSE(socket.Actif());
    EXPECT_EQ(socket.Port(), 0);
    TSocketUdp autre;
    EXPECT_NO_THROW(autre.Ouvrir(htonl(INADDR_LOOPBACK), port));
    char octet;
    sockaddr_in source{};
    // A closed socket can still be called: it answers -1 or a nonzero code.
    EXPECT_EQ(socket.RecevoirDe(&octet, 1, source), -1);
    EXPECT_NE(socket.EnvoyerA("x", 1, Bouclage(port)), 0);
}
