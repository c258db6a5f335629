/*
 * Lets a test speak real TLS over the loopback interface. The server's constructor opens a
 * listening socket and starts the thread, where Boucle accepts a client, Servir does the handshake
 * and reads the request, and Repondre writes the answer. The test changes the behaviour while the
 * thread runs, so what they share is either atomic or guarded by FSection. Socket waits last at
 * most 20 ms before FArret is read again, which is what lets the destructor join the thread
 * promptly.
 */
#pragma once
// Test material for certificates and the HTTP client: keys and certificates made on the spot,
// and an HTTPS server on 127.0.0.1 in a thread of its own, answering one connection at a time.

#include "tests/support/CertificatsEssai.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>

#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace orv::essai {

// An authority, and a server certificate it signed for 127.0.0.1.
struct TPki
{
    PCle CleAutorite = NouvelleCleEc();
    PX509 Autorite;
    PCle CleServeur = NouvelleCleEc();
    PX509 Serveur;

    // The authority comes first because its certificate and key sign the server's. Both keys
    // already exist here, as member initialisers run before this body.
    explicit TPki(const char* ANom = "Autorite essai")
    {
        TDescriptionCertificat a;
        a.NomCommun = ANom;
        a.Autorite = true;
        Autorite = NouveauCertificat(a, CleAutorite.get());
        TDescriptionCertificat s;
        s.NomCommun = "127.0.0.1";
        s.Usages = "serverAuth";
        // Clients that verify an IP address look for it among the alternative names, so the common
        // name alone would not do.
        s.NomsAlternatifs = "IP:127.0.0.1";
        Serveur = NouveauCertificat(s, CleServeur.get(), Autorite.get(), CleAutorite.get());
    }
};

// What the server does with a connection.
enum class TypeConduiteServeur {
    Repondre, // reads the request and answers it
    Muet      // completes the handshake, reads the request, never answers
};

class TServeurHttpsEssai
{
public:
    // With AAutoriteClients, a client certificate signed by it is required.
    TServeurHttpsEssai(X509* ACertificat, EVP_PKEY* ACle, X509* AAutoriteClients = nullptr)
    {
        // The server writes through OpenSSL onto sockets a client may have dropped.
        ::signal(SIGPIPE, SIG_IGN);
        FCtx = SSL_CTX_new(TLS_server_method());
        // The context takes its own references to the certificate and the key; the caller keeps
        // and frees its own.
        SSL_CTX_use_certificate(FCtx, ACertificat);
        SSL_CTX_use_PrivateKey(FCtx, ACle);
        if (AAutoriteClients) {
            X509_STORE_add_cert(SSL_CTX_get_cert_store(FCtx), AAutoriteClients);
            // With SSL_VERIFY_PEER alone, a client that presents no certificate would still be
            // accepted.
            SSL_CTX_set_verify(FCtx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        }
        FEcoute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0, so the system picks a free one and several servers can run at once.
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FEcoute, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse);
        ::listen(FEcoute, 8);
        // Reads back the port the system chose, for Port() to give to clients.
        socklen_t taille = sizeof adresse;
        ::getsockname(FEcoute, reinterpret_cast<sockaddr*>(&adresse), &taille);
        FPort = ntohs(adresse.sin_port);
        // Started last, since Boucle needs the listening socket and the context. A client may
        // connect as soon as the constructor returns: the listen queue holds it until the thread
        // accepts.
        FFil = std::thread([this] { Boucle(); });
    }
    ~TServeurHttpsEssai()
    {
        // The order matters: raise the flag, wait for the thread to end, and only then release the
        // socket and the context it was using.
        FArret = true;
        FFil.join();
        ::close(FEcoute);
        SSL_CTX_free(FCtx);
    }

    uint16_t Port() const { return FPort; }
    // Read once per request, after the request has been received, so a change applies to the next
    // request to reach that point.
    std::atomic<TypeConduiteServeur> Conduite{TypeConduiteServeur::Repondre};
    // The body answered; empty: "<method> <path> <client CN or ->|<request body>".
    void DefinirCorps(const std::string& ACorps, bool AFixe = true)
    {
        std::lock_guard verrou(FSection);
        FCorps = ACorps;
        FCorpsFixe = AFixe;
    }
    // When set, answers each path with a status and a body.
    void DefinirRouteur(std::function<std::pair<int, std::string>(const std::string& AChemin)> ARouteur)
    {
        std::lock_guard verrou(FSection);
        FRouteur = std::move(ARouteur);
    }
    // Returns a copy taken under the lock. The request is stored before the answer is sent, so a
    // client that has its answer will find its own request here.
    std::string DerniereRequete()
    {
        std::lock_guard verrou(FSection);
        return FDerniereRequete;
    }

private:
    void Boucle()
    {
        while (!FArret) {
            // A short wait, so that a server without clients still notices FArret.
            pollfd p{FEcoute, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int client = ::accept4(FEcoute, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            Servir(client);
            ::close(client);
        }
    }

    // Reads what is available within the server's own patience, stopping with the test.
    bool Lire(SSL* ASsl, std::string& ATampon)
    {
        // One successful call adds at most 4096 bytes, so callers loop until they have enough.
        // False means that the client closed, the connection failed or the server is stopping.
        char bloc[4096];
        while (!FArret) {
            const int n = SSL_read(ASsl, bloc, sizeof bloc);
            if (n > 0) {
                ATampon.append(bloc, static_cast<size_t>(n));
                return true;
            }
            const int e = SSL_get_error(ASsl, n);
            if (e != SSL_ERROR_WANT_READ)
                return false;
            pollfd p{SSL_get_fd(ASsl), POLLIN, 0};
            ::poll(&p, 1, 20);
        }
        return false;
    }

    void Servir(int AClient)
    {
        SSL* ssl = SSL_new(FCtx);
        // SSL_free does not close a socket given this way; Boucle closes it after Servir returns.
        SSL_set_fd(ssl, AClient);
        // Non-blocking, so that a stopping test never waits on a silent client.
        ::fcntl(AClient, F_SETFL, O_NONBLOCK);
        bool pret = false;
        while (!FArret) {
            const int r = SSL_accept(ssl);
            if (r == 1) {
                pret = true;
                break;
            }
            const int e = SSL_get_error(ssl, r);
            // A non-blocking handshake may be waiting for either direction; any other result ends
            // it.
            if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE)
                break;
            pollfd p{AClient, static_cast<short>(e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
            ::poll(&p, 1, 20);
        }
        // SSL_get_error consults the thread's error queue, so an entry left by a failed handshake
        // could distort the result of a later call.
        ERR_clear_error();
        if (!pret) {
            SSL_free(ssl);
            return;
        }
        std::string requete;
        size_t finEntetes = std::string::npos;
        // The headers may arrive in several pieces, so the search starts over on all that has been
        // received.
        while ((finEntetes = requete.find("\r\n\r\n")) == std::string::npos)
            if (!Lire(ssl, requete))
                break;
        if (finEntetes != std::string::npos) {
            size_t longueur = 0;
            // The name is matched with this exact case and is 16 characters long with its space.
            // Without it the body is taken as empty.
            const size_t cl = requete.find("Content-Length: ");
            if (cl != std::string::npos && cl < finEntetes)
                longueur = std::stoul(requete.substr(cl + 16));
            // The 4 is the blank line that ends the headers. If they end at position 100 and
            // announce 5 bytes, reading goes on until 109 bytes are there.
            while (requete.size() < finEntetes + 4 + longueur)
                if (!Lire(ssl, requete))
                    break;
            {
                std::lock_guard verrou(FSection);
                FDerniereRequete = requete;
            }
            if (Conduite == TypeConduiteServeur::Muet) {
                std::string reste;
                // Keeps the connection open, discarding what comes, until the client gives up or
                // the server stops.
                while (Lire(ssl, reste)) {
                }
            } else
                Repondre(ssl, requete, finEntetes);
        }
        // A single call sends the closing alert without waiting for the client's.
        SSL_shutdown(ssl);
        SSL_free(ssl);
        ERR_clear_error();
    }

    void Repondre(SSL* ASsl, const std::string& ARequete, size_t AFinEntetes)
    {
        std::string corps;
        // The status for answers that do not come from the router.
        int statut = 201;
        {
            std::lock_guard verrou(FSection);
            if (FRouteur) {
                // For "GET /a HTTP/1.1", debut is 4 and the next space is at 6, so the router
                // receives "/a".
                const size_t debut = ARequete.find(' ') + 1;
                // Runs on the server's thread with FSection held. The router must not call
                // DefinirCorps, DefinirRouteur or DerniereRequete, which would lock the same mutex
                // again.
                auto [s, c] = FRouteur(ARequete.substr(debut, ARequete.find(' ', debut) - debut));
                statut = s;
                corps = c;
            } else if (FCorpsFixe)
                corps = FCorps;
            else {
                // The echo: "GET /a" with body "x" and no client certificate gives "GET /a -|x".
                const std::string premiere = ARequete.substr(0, ARequete.find(" HTTP/"));
                std::string client = "-";
                // This call returns a counted reference, hence the X509_free below.
                if (X509* c = SSL_get1_peer_certificate(ASsl)) {
                    char cn[256] = {};
                    X509_NAME_get_text_by_NID(X509_get_subject_name(c), NID_commonName, cn, sizeof cn);
                    client = cn;
                    X509_free(c);
                }
                corps = premiere + " " + client + "|" + ARequete.substr(AFinEntetes + 4);
            }
        }
        const std::string reponse =
            "HTTP/1.1 " + std::to_string(statut) + (statut == 201 ? " Cree" : " Etat") +
            "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(corps.size()) +
            "\r\nConnection: close\r\n\r\n" + corps;
        // A write may be partial or have to wait. After a wait, envoye is unchanged, so the same
        // bytes are offered again, as SSL_write requires.
        size_t envoye = 0;
        while (envoye < reponse.size() && !FArret) {
            const int n = SSL_write(ASsl, reponse.data() + envoye, static_cast<int>(reponse.size() - envoye));
            if (n > 0) {
                envoye += static_cast<size_t>(n);
                continue;
            }
            const int e = SSL_get_error(ASsl, n);
            if (e != SSL_ERROR_WANT_WRITE && e != SSL_ERROR_WANT_READ)
                return;
            pollfd p{SSL_get_fd(ASsl), POLLOUT, 0};
            ::poll(&p, 1, 20);
        }
    }

    SSL_CTX* FCtx = nullptr;
    int FEcoute = -1;
    uint16_t FPort = 0;
    std::atomic<bool> FArret{false};
    std::thread FFil;
    // Guards the body, its flag, the last request and the router.
    std::mutex FSection;
    std::string FCorps;
    // False until DefinirCorps is called, so a new server echoes requests.
    bool FCorpsFixe = false;
    std::string FDerniereRequete;
    std::function<std::pair<int, std::string>(const std::string&)> FRouteur;
};

} // namespace orv::essai
