// Runs the SMTP client against a server on loopback whose every byte is the input: greeting,
// EHLO answers (STARTTLS offered or not), replies split or cut anywhere, bytes in place of a TLS
// handshake.
//
// Input: one mode byte, then what the server sends, at once, before it closes its side. Mode bit
// 0: implicit TLS; bit 1: an account to authenticate; bit 2: the unencrypted link chosen. Every
// failure must be one of the system's exceptions, and the client must give up once the server
// closes, never wait for more.

#include "messaging/ClientSmtp.h"
#include "tests/fuzz/CiblesFuzz.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>

using namespace orv;

static int InitialiserFuzzReponsesSmtp()
{
    return 0;
}

static int EssayerFuzzReponsesSmtp(const uint8_t* AData, size_t ATaille)
{
    // Beyond what a loopback socket holds at once the server would wait for the client.
    if (ATaille < 1 || ATaille > 32 * 1024)
        return 0;
    const int ecoute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (ecoute < 0)
        abort();
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t longueur = sizeof(adresse);
    if (::bind(ecoute, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse)) != 0 || ::listen(ecoute, 1) != 0 ||
        ::getsockname(ecoute, reinterpret_cast<sockaddr*>(&adresse), &longueur) != 0)
        abort();
    const QByteArray envoi(reinterpret_cast<const char*>(AData + 1), qsizetype(ATaille - 1));
    std::atomic<bool> accepte = false;
    std::thread serveur([ecoute, envoi, &accepte] {
        const int c = ::accept(ecoute, nullptr, nullptr);
        accepte = true;
        if (c < 0)
            return;
        for (qsizetype fait = 0; fait < envoi.size();) {
            const ssize_t n = ::send(c, envoi.constData() + fait, size_t(envoi.size() - fait), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            fait += n;
        }
        ::shutdown(c, SHUT_WR);
        char tampon[4096];
        while (::recv(c, tampon, sizeof(tampon), 0) > 0) {
        }
        ::close(c);
    });

    TypeParametresSmtp p;
    p.Confirmes = true;
    p.NomServeur = QStringLiteral("127.0.0.1");
    p.PortTcpServeur = ntohs(adresse.sin_port);
    p.NomExpediteur = QStringLiteral("Planning");
    p.AdresseExpediteur = QStringLiteral("planning@exemple.org");
    p.TLSImplicite = (AData[0] & 1) != 0;
    p.AvecAuthentification = (AData[0] & 2) != 0;
    p.Identifiant.SetEnClair(QStringLiteral("compte"));
    p.MotDePasse.SetEnClair(QStringLiteral("secret"));
    p.IgnorerStartTls = (AData[0] & 4) != 0;
    // Only a server that stops sending without closing would need it: this one always closes.
    p.TimeOut = 5000;
    if (p.SontIncomplets())
        abort();
    try {
        TClientSmtp client(p, nullptr, nullptr);
        try {
            client.DebutSessionSmtp();
            const QStringList refuses =
                client.Envoyer(QStringLiteral("x\r\n.y\r\n"), {QStringLiteral("a@exemple.org"), QStringLiteral("b@x.org")});
            if (refuses.size() > 1)
                abort();
            client.FinSessionSmtp();
        } catch (const Exception&) {
            client.FinSessionSmtp();
        }
    } catch (const Exception&) {
        // One of the system's refusals: what a bad answer must get.
    }
    // A client refused before it connected leaves the server waiting: a connection of our own
    // lets it go.
    if (!accepte) {
        const int reveil = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (reveil >= 0) {
            (void)::connect(reveil, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse));
            ::close(reveil);
        }
    }
    serveur.join();
    ::close(ecoute);
    return 0;
}

ORV_CIBLE_FUZZ(reponses_smtp, InitialiserFuzzReponsesSmtp, EssayerFuzzReponsesSmtp)
