// The main thread's share between the protocol's sockets and the HTTP calls the listener queued:
// a socket of the process's socket loop that is ready goes before the next queued call, without
// any timing. The test queues requests while it runs no events, then runs the server's tick
// itself, and a socket pair stands for a protocol connection.

#include "http/ServeurHttp.h"
#include "http/tests/ServeurHttpEssai.h"
#include "platform/net/BoucleSockets.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace orv;

namespace {

using namespace std::chrono_literals;

// Every request is answered at its header check, which notes it in the shared log.
class TServeurJournalise : public TServeurHttp
{
public:
    TServeurJournalise(std::vector<std::string>& AJournal, std::function<void()> ASurAppel)
        : TServeurHttp(QStringLiteral("http://127.0.0.1:0/ov/"), false), FJournal(AJournal),
          FSurAppel(std::move(ASurAppel))
    {}
    void VerifierEntetes(TEchangeServeurHttp& AEchange) override
    {
        FJournal.push_back("http");
        AEchange.SetStatut(200, QStringLiteral("OK"));
        AEchange.SetCorpsReponse("ok", QStringLiteral("text/plain"));
        if (FSurAppel)
            FSurAppel();
    }
    void TraiterRequete(TEchangeServeurHttp&) override {}

private:
    std::vector<std::string>& FJournal;
    std::function<void()> FSurAppel;
};

// One end of a socket pair in the socket loop, standing for a protocol connection: each event
// takes what is there and runs the order.
class TSocketProtocoleEssai final : public IAbonneBoucleSockets
{
public:
    explicit TSocketProtocoleEssai(std::function<void()> AOrdre) : FOrdre(std::move(AOrdre))
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, FPaire) != 0)
            throw std::runtime_error("socketpair");
        FCle = TBoucleSockets::Instance().Ajouter(FPaire[0], EPOLLIN, *this);
    }
    ~TSocketProtocoleEssai()
    {
        TBoucleSockets::Instance().Retirer(FCle);
        ::close(FPaire[0]);
        ::close(FPaire[1]);
    }
    // The peer's frame: the socket is ready from now on.
    void Envoyer() { ASSERT_EQ(::write(FPaire[1], "o", 1), 1); }
    void EvenementSocket(uint32_t) override
    {
        char tampon[64];
        while (::read(FPaire[0], tampon, sizeof(tampon)) > 0) {
        }
        FOrdre();
    }

private:
    int FPaire[2] = {-1, -1};
    uint64_t FCle = 0;
    std::function<void()> FOrdre;
};

class PrecedenceProtocoleHttpTest : public ::testing::Test
{
protected:
    void SetUp() override { ApplicationGuiEssai(); }

    void TearDown() override
    {
        Serveur.reset();
        for (const int client : Clients)
            ::close(client);
    }

    void Demarrer(std::function<void()> ASurAppel = {})
    {
        Serveur = std::make_unique<TServeurJournalise>(Journal, std::move(ASurAppel));
        Port = essai::ActiverServeurEssai(*Serveur, 10s);
        ASSERT_NE(Port, 0);
    }

    // ANombre requests on connections of their own, each queued by the listener while this
    // thread runs no events; answers once they all wait for the main thread.
    void MettreEnFile(std::size_t ANombre)
    {
        for (std::size_t i = 0; i < ANombre; ++i) {
            const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ASSERT_GE(client, 0);
            Clients.push_back(client);
            sockaddr_in adresse{};
            adresse.sin_family = AF_INET;
            adresse.sin_port = htons(Port);
            adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse)), 0);
            // A missing answer fails the test rather than hangs it.
            const timeval delai{10, 0};
            ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &delai, sizeof(delai));
            const std::string requete = "GET /ov/ordre HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
            ASSERT_EQ(::send(client, requete.data(), requete.size(), MSG_NOSIGNAL), ssize_t(requete.size()));
        }
        const auto fin = std::chrono::steady_clock::now() + 10s;
        while (Serveur->NombreAppelsEnFile() < ANombre && std::chrono::steady_clock::now() < fin)
            std::this_thread::sleep_for(1ms);
        ASSERT_EQ(Serveur->NombreAppelsEnFile(), ANombre);
    }

    // The server started, its first call sending a frame on AProtocole as it runs, and ANombre
    // calls queued behind it.
    void MettreEnFileAvecOrdrePendantPremierAppel(TSocketProtocoleEssai& AProtocole, std::size_t ANombre)
    {
        Demarrer([&AProtocole, premier = true]() mutable {
            if (std::exchange(premier, false))
                AProtocole.Envoyer();
        });
        if (HasFatalFailure())
            return;
        MettreEnFile(ANombre);
    }

    std::vector<std::string> Journal;
    std::unique_ptr<TServeurJournalise> Serveur;
    std::vector<int> Clients;
    uint16_t Port = 0;
};

TEST_F(PrecedenceProtocoleHttpTest, AReadyProtocolSocketIsServedBeforeEachQueuedHttpCall)
{
    TSocketProtocoleEssai protocole([this] { Journal.push_back("ordre"); });
    ASSERT_NO_FATAL_FAILURE(MettreEnFileAvecOrdrePendantPremierAppel(protocole, 3));
    // A frame already there when the tick starts.
    protocole.Envoyer();
    Journal.clear();
    ASSERT_TRUE(Serveur->Invoquer());
    EXPECT_EQ(Journal, (std::vector<std::string>{"ordre", "http", "ordre", "http", "http"}));
    EXPECT_EQ(Serveur->NombreAppelsEnFile(), 0u);
}

TEST_F(PrecedenceProtocoleHttpTest, AFailingProtocolOrderLeavesTheCallsNotRunYetForTheNextTick)
{
    bool echouer = true;
    TSocketProtocoleEssai protocole([&] {
        Journal.push_back("ordre");
        if (std::exchange(echouer, false))
            throw Exception(QStringLiteral("ordre en échec"));
    });
    ASSERT_NO_FATAL_FAILURE(MettreEnFileAvecOrdrePendantPremierAppel(protocole, 3));
    Journal.clear();
    // The order's exception goes on to the event loop's boundary, as it would from the loop.
    EXPECT_THROW(Serveur->Invoquer(), Exception);
    EXPECT_EQ(Journal, (std::vector<std::string>{"http", "ordre"}));
    EXPECT_EQ(Serveur->NombreAppelsEnFile(), 2u);
    ASSERT_TRUE(Serveur->Invoquer());
    EXPECT_EQ(Journal, (std::vector<std::string>{"http", "ordre", "http", "http"}));
    // Every client has its answer.
    for (const int client : Clients) {
        char tampon[256];
        const ssize_t lus = ::recv(client, tampon, sizeof(tampon), 0);
        ASSERT_GT(lus, 0);
        EXPECT_EQ(std::string(tampon, std::size_t(lus)).rfind("HTTP/1.1 200", 0), 0u);
    }
}

TEST_F(PrecedenceProtocoleHttpTest, AProtocolOrderThatDeletesTheServerEndsItsTick)
{
    TSocketProtocoleEssai protocole([this] {
        Journal.push_back("ordre");
        Serveur.reset();
    });
    ASSERT_NO_FATAL_FAILURE(MettreEnFileAvecOrdrePendantPremierAppel(protocole, 3));
    Journal.clear();
    TServeurJournalise* serveur = Serveur.get();
    EXPECT_TRUE(serveur->Invoquer());
    EXPECT_EQ(Journal, (std::vector<std::string>{"http", "ordre"}));
    EXPECT_EQ(Serveur.get(), nullptr);
}

} // namespace
