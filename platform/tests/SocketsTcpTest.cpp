#include "platform/net/SocketsTcp.h"
#include "platform/net/CodesErreurSocket.h"
#include "tests/support/Rendu.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace orv;

namespace {

// Runs the socket loop until the condition holds; a bounded number of passes, never a timing.
bool PomperJusqua(const std::function<bool()>& ACondition)
{
    for (int i = 0; i < 400 && !ACondition(); ++i)
        TBoucleSockets::Instance().Traiter(25);
    return ACondition();
}

// A plain blocking client on loopback.
class TClientBrut
{
public:
    explicit TClientBrut(uint16_t APort)
    {
        FHandle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_port = htons(APort);
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Connecte = ::connect(FHandle, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse)) == 0;
    }
    ~TClientBrut() { Fermer(); }
    void Fermer()
    {
        if (FHandle >= 0)
            ::close(FHandle);
        FHandle = -1;
    }
    // Closes with a reset: the server's next send fails.
    void Reinitialiser()
    {
        linger l{1, 0};
        setsockopt(FHandle, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
        Fermer();
    }
    void Envoyer(const std::string& ATexte)
    {
        ASSERT_EQ(::send(FHandle, ATexte.data(), ATexte.size(), 0), ssize_t(ATexte.size()));
    }
    std::string Recevoir(size_t ATaille)
    {
        std::string texte(ATaille, '\0');
        size_t recu = 0;
        while (recu < ATaille) {
            const ssize_t n = ::recv(FHandle, texte.data() + recu, ATaille - recu, 0);
            if (n <= 0)
                break;
            recu += size_t(n);
        }
        texte.resize(recu);
        return texte;
    }
    int Handle() const { return FHandle; }
    bool Connecte = false;

private:
    int FHandle = -1;
};

struct TServeurEssai
{
    TServerSocket Serveur;
    std::vector<ISocketClient*> Acceptes;
    std::vector<uint64_t> Deconnectes;
    std::vector<std::string> Lus;
    int Ecritures = 0;
    std::vector<std::pair<TErrorEvent, int>> Erreurs;
    bool IgnorerErreurs = false;
    std::function<void(ISocketClient&)> ApresLecture;

    // Its acceptances and reads noted in AOrdre as they come ("accept", "read"), each read
    // draining what waits.
    void NoterOrdre(std::vector<std::string>& AOrdre)
    {
        TypeEvenementsServeurSocket evenements;
        evenements.SurAcceptation = [this, &AOrdre](ISocketClient& AClient) {
            Acceptes.push_back(&AClient);
            AOrdre.push_back("accept");
        };
        evenements.SurLecture = [&AOrdre](ISocketClient& AClient) {
            char tampon[64];
            while (AClient.Recevoir(tampon, int(sizeof tampon)) > 0) {
            }
            AOrdre.push_back("read");
        };
        Serveur.DefinirEvenements(evenements);
    }

    TServeurEssai()
    {
        TypeEvenementsServeurSocket evenements;
        evenements.SurAcceptation = [this](ISocketClient& AClient) { Acceptes.push_back(&AClient); };
        evenements.SurLecture = [this](ISocketClient& AClient) {
            // As the network layer reads: until a receive gives less than it asked for, never
            // asking first how much is waiting.
            std::string texte;
            char morceau[7];
            for (int n; (n = AClient.Recevoir(morceau, int(sizeof morceau))) > 0;) {
                texte.append(morceau, size_t(n));
                if (n < int(sizeof morceau))
                    break;
            }
            Lus.push_back(texte);
            if (ApresLecture)
                ApresLecture(AClient);
        };
        evenements.SurEcriture = [this](ISocketClient&) { ++Ecritures; };
        evenements.SurDeconnexion = [this](ISocketClient& AClient) { Deconnectes.push_back(AClient.Numero()); };
        evenements.SurErreur = [this](ISocketClient&, TErrorEvent AGenre, int& ACode) {
            Erreurs.emplace_back(AGenre, ACode);
            if (IgnorerErreurs)
                ACode = 0;
        };
        Serveur.DefinirEvenements(evenements);
        Serveur.Ouvrir(htonl(INADDR_LOOPBACK), 0);
    }
};

} // namespace

TEST(SocketsTcp, UnPortDejaEcouteEstRefuseAvecLeCodeAdresseUtiliseeEtLeServeurResteInactif)
{
    TServeurEssai premier;
    ASSERT_TRUE(premier.Serveur.Actif());
    ASSERT_NE(premier.Serveur.Port(), 0);

    TServerSocket second;
    try {
        second.Ouvrir(htonl(INADDR_LOOPBACK), premier.Serveur.Port());
        FAIL() << "a port already listened on was opened again";
    } catch (const ESocketError& e) {
        EXPECT_EQ(e.Code(), 10048);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("10048"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("'bind'"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(second.Actif());
    EXPECT_EQ(second.Port(), 0);
}

TEST(SocketsTcp, LesOctetsArriventEtRepartentSurLaMemeConnexion)
{
    TServeurEssai essai;
    essai.ApresLecture = [](ISocketClient& AClient) { EXPECT_EQ(AClient.Envoyer("pong", 4), 4); };
    TClientBrut client(essai.Serveur.Port());
    ASSERT_TRUE(client.Connecte);
    ASSERT_TRUE(PomperJusqua([&] { return essai.Acceptes.size() == 1; }));
    EXPECT_EQ(essai.Acceptes[0]->AdresseDistante().sin_addr.s_addr, htonl(INADDR_LOOPBACK));

    client.Envoyer("ping");
    ASSERT_TRUE(PomperJusqua([&] { return !essai.Lus.empty(); }));
    EXPECT_EQ(essai.Lus[0], "ping");
    EXPECT_EQ(client.Recevoir(4), "pong");
}

// Small frames must not wait for Nagle's delay: every accepted socket sends at once, whether
// it took the setting from the listener or was given it.
TEST(SocketsTcp, UneConnexionAccepteeEnvoieSansDelaiEtDonneSonDescripteur)
{
    TServeurEssai essai;
    TClientBrut client(essai.Serveur.Port());
    ASSERT_TRUE(PomperJusqua([&] { return essai.Acceptes.size() == 1; }));
    const int descripteur = essai.Acceptes[0]->Descripteur();
    ASSERT_GE(descripteur, 0);
    int sansDelai = 0;
    socklen_t taille = sizeof sansDelai;
    ASSERT_EQ(getsockopt(descripteur, IPPROTO_TCP, TCP_NODELAY, &sansDelai, &taille), 0);
    EXPECT_NE(sansDelai, 0);
}

// The receive buffer of a connection bounded then freed goes back to the size the system gave
// it at the accept (taken from the listener's, not asked of every socket), even when the peer's
// first bytes came before the accept; and the listener itself is never bounded, or the window
// scale announced in the handshake would cap the freed connection's window at 64 KiB.
TEST(SocketsTcp, UneConnexionBorneePuisLibereeRetrouveLeTamponDuSystemeEtSonEchelleDeFenetre)
{
    const auto tampon = [](int AHandle) {
        int valeur = 0;
        socklen_t taille = sizeof valeur;
        EXPECT_EQ(getsockopt(AHandle, SOL_SOCKET, SO_RCVBUF, &valeur, &taille), 0);
        return valeur;
    };
    const int neuve = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(neuve, 0);
    const int systeme = tampon(neuve);
    ::close(neuve);

    TServeurEssai essai;
    TClientBrut client(essai.Serveur.Port());
    ASSERT_TRUE(client.Connecte);
    client.Envoyer(std::string(3000, 'x'));
    ASSERT_TRUE(PomperJusqua([&] { return essai.Acceptes.size() == 1; }));
    ISocketClient& socket = *essai.Acceptes[0];
    const int descripteur = socket.Descripteur();
    EXPECT_EQ(tampon(descripteur), systeme);
    tcp_info info{};
    socklen_t tailleInfo = sizeof info;
    ASSERT_EQ(getsockopt(descripteur, IPPROTO_TCP, TCP_INFO, &info, &tailleInfo), 0);
    if ((info.tcpi_options & TCPI_OPT_WSCALE) != 0) {
        EXPECT_GT(info.tcpi_rcv_wscale, 0);
    }

    socket.LimiterReception(8 * 1024);
    EXPECT_LE(tampon(descripteur), 32 * 1024);
    socket.LimiterReception(0);
    EXPECT_GE(tampon(descripteur), systeme);
    // Bounded again, then freed again: the same size to go back to.
    socket.LimiterReception(8 * 1024);
    EXPECT_LE(tampon(descripteur), 32 * 1024);
    socket.LimiterReception(0);
    EXPECT_GE(tampon(descripteur), systeme);
}

TEST(SocketsTcp, UnEnvoiBloqueRendMoinsUnPuisUnSeulEvenementEcritureQuandLePairLit)
{
    TServeurEssai essai;
    TClientBrut client(essai.Serveur.Port());
    ASSERT_TRUE(PomperJusqua([&] { return essai.Acceptes.size() == 1; }));
    ISocketClient& socket = *essai.Acceptes[0];

    // The peer reads nothing: the socket takes what its buffers hold, then would block.
    std::vector<char> morceau(64 * 1024, 'x');
    size_t envoye = 0;
    int resultat = 0;
    for (int i = 0; i < 10000 && (resultat = socket.Envoyer(morceau.data(), int(morceau.size()))) > 0; ++i)
        envoye += size_t(resultat);
    EXPECT_EQ(resultat, -1);
    EXPECT_EQ(socket.Envoyer(morceau.data(), int(morceau.size())), -1);
    TBoucleSockets::Instance().Traiter(0);
    EXPECT_EQ(essai.Ecritures, 0);

    EXPECT_EQ(client.Recevoir(envoye).size(), envoye);
    ASSERT_TRUE(PomperJusqua([&] { return essai.Ecritures > 0; }));
    TBoucleSockets::Instance().Traiter(0);
    EXPECT_EQ(essai.Ecritures, 1);
}

// Bytes handed to a sender thread may reach the system's queue only after the socket last asked
// for it: the bound on that queue keeps them until the socket hears they have left, or a peer
// that never reads would be read on past the back-pressure threshold.
TEST(SocketsTcp, LesOctetsConfiesAUnDuplicataComptentMemeEcritsApresLaDerniereReponseDuSysteme)
{
    TServeurEssai essai;
    TClientBrut client(essai.Serveur.Port());
    ASSERT_TRUE(PomperJusqua([&] { return essai.Acceptes.size() == 1; }));
    ISocketClient& socket = *essai.Acceptes[0];
    const auto fileSysteme = [&] {
        int taille = -1;
        EXPECT_EQ(ioctl(socket.Descripteur(), SIOCOUTQ, &taille), 0);
        return taille;
    };
    // The peer reads nothing: sent until the system's queue starts to keep what it was given.
    std::vector<char> morceau(16 * 1024, 'x');
    int erreur = 0;
    for (int i = 0; i < 10000 && fileSysteme() == 0; ++i) {
        ASSERT_GT(socket.EnvoyerSeul(morceau.data(), int(morceau.size()), erreur), 0);
    }
    ASSERT_GT(fileSysteme(), 0);

    const int duplicata = dup(socket.Descripteur());
    ASSERT_GE(duplicata, 0);
    const auto fermer = qScopeGuard([&] { ::close(duplicata); });
    const int confies = 1024;
    socket.NoterEnvoiParDuplicata(confies);
    // The system is asked (its queue is past nothing) before the sender has written anything.
    EXPECT_FALSE(socket.NonPrisParLePairAuPlus(0));
    const int avant = fileSysteme();
    ASSERT_GT(::send(duplicata, morceau.data(), size_t(confies), MSG_NOSIGNAL | MSG_DONTWAIT), 0);
    const int apres = fileSysteme();
    ASSERT_GT(apres, avant);
    EXPECT_FALSE(socket.NonPrisParLePairAuPlus(apres - 1));
    EXPECT_TRUE(socket.NonPrisParLePairAuPlus(apres));
}

// A broadcast's send made on another thread only calls the system: what it implies (the write
// event owed for a would-block, a failure's handler, close and exception) happens when the
// socket's own thread finishes it, never on the sending thread.
TEST(SocketsTcp, UnEnvoiFaitSurUnAutreThreadNeProduitSesSuitesQuAuRetourSurLeThreadDuSocket)
{
    {
        TServeurEssai essai;
        TClientBrut client(essai.Serveur.Port());
        ASSERT_TRUE(PomperJusqua([&] { return essai.Acceptes.size() == 1; }));
        ISocketClient& socket = *essai.Acceptes[0];
        std::vector<char> morceau(64 * 1024, 'x');
        size_t envoye = 0;
        int resultat = 0, erreur = -1;
        std::thread([&] {
            for (int i = 0;
                 i < 10000 && (resultat = socket.EnvoyerSeul(morceau.data(), int(morceau.size()), erreur)) > 0; ++i)
                envoye += size_t(resultat);
        }).join();
        EXPECT_EQ(resultat, -1);
        EXPECT_EQ(erreur, 0);
        // Nothing was armed yet: the peer reading does not wake the loop.
        EXPECT_EQ(client.Recevoir(envoye).size(), envoye);
        TBoucleSockets::Instance().Traiter(0);
        EXPECT_EQ(essai.Ecritures, 0);
        EXPECT_EQ(socket.TerminerEnvoi(resultat, int(morceau.size()), erreur), -1);
        ASSERT_TRUE(PomperJusqua([&] { return essai.Ecritures > 0; }));
    }
    {
        TServeurEssai essai;
        TClientBrut client(essai.Serveur.Port());
        ASSERT_TRUE(PomperJusqua([&] { return essai.Acceptes.size() == 1; }));
        ISocketClient& socket = *essai.Acceptes[0];
        client.Reinitialiser();
        int resultat = 0, erreur = 0;
        std::thread([&] {
            // The reset may reach the server after a first send.
            for (int i = 0; i < 100 && (resultat = socket.EnvoyerSeul("donnees", 7, erreur)) >= 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }).join();
        ASSERT_EQ(resultat, -1);
        EXPECT_NE(erreur, 0);
        EXPECT_TRUE(essai.Erreurs.empty());
        EXPECT_TRUE(socket.Connecte());
        EXPECT_THROW(socket.TerminerEnvoi(resultat, 7, erreur), ESocketError);
        ASSERT_EQ(essai.Erreurs.size(), 1u);
        EXPECT_EQ(essai.Erreurs[0].first, TErrorEvent::eeSend);
        EXPECT_FALSE(socket.Connecte());
        EXPECT_EQ(essai.Deconnectes.size(), 1u);
    }
}

TEST(SocketsTcp, LaFermetureDuPairDeconnecteEtOublieLaConnexion)
{
    TServeurEssai essai;
    TClientBrut client(essai.Serveur.Port());
    ASSERT_TRUE(PomperJusqua([&] { return essai.Acceptes.size() == 1; }));
    const uint64_t numero = essai.Acceptes[0]->Numero();

    client.Envoyer("fin");
    client.Fermer();
    ASSERT_TRUE(PomperJusqua([&] { return !essai.Deconnectes.empty(); }));
    // What the peer sent before it closed is still read.
    ASSERT_EQ(essai.Lus.size(), 1u);
    EXPECT_EQ(essai.Lus[0], "fin");
    EXPECT_EQ(essai.Deconnectes, std::vector<uint64_t>{numero});
    EXPECT_EQ(essai.Serveur.Client(numero), nullptr);
    EXPECT_EQ(essai.Serveur.NombreClients(), 0);
}

TEST(SocketsTcp, UnHandlerQuiFermeSaPropreConnexionPeutEncoreLUtiliser)
{
    TServeurEssai essai;
    essai.ApresLecture = [](ISocketClient& AClient) {
        AClient.Fermer();
        AClient.Fermer();
        EXPECT_FALSE(AClient.Connecte());
        EXPECT_EQ(AClient.Envoyer("x", 1), 0);
        EXPECT_EQ(AClient.TailleRecevable(), 0);
    };
    TClientBrut client(essai.Serveur.Port());
    ASSERT_TRUE(PomperJusqua([&] { return essai.Acceptes.size() == 1; }));
    client.Envoyer("a");
    ASSERT_TRUE(PomperJusqua([&] { return !essai.Deconnectes.empty(); }));
    EXPECT_EQ(essai.Deconnectes.size(), 1u);
    // The next event frees it; a second connection's event must not stumble on it.
    TClientBrut autre(essai.Serveur.Port());
    ASSERT_TRUE(PomperJusqua([&] { return essai.Acceptes.size() == 2; }));
}

TEST(SocketsTcp, UnEnvoiSurUneConnexionRompueAppelleLeHandlerFermePuisLeveSelonLeCode)
{
    struct TypeCas
    {
        bool Ignorer;
        bool Leve;
    };
    for (const TypeCas cas : {TypeCas{false, true}, TypeCas{true, false}}) {
        TServeurEssai essai;
        essai.IgnorerErreurs = cas.Ignorer;
        TClientBrut client(essai.Serveur.Port());
        ASSERT_TRUE(PomperJusqua([&] { return essai.Acceptes.size() == 1; }));
        ISocketClient& socket = *essai.Acceptes[0];
        client.Reinitialiser();

        bool leve = false;
        int code = 0;
        try {
            // The reset may reach the server after a first send.
            for (int i = 0; i < 100 && socket.Connecte(); ++i)
                socket.Envoyer("donnees", 7);
        } catch (const ESocketError& e) {
            leve = true;
            code = e.Code();
        }
        EXPECT_EQ(leve, cas.Leve);
        ASSERT_FALSE(essai.Erreurs.empty());
        EXPECT_EQ(essai.Erreurs.back().first, TErrorEvent::eeSend);
        const int codeHandler = essai.Erreurs.back().second;
        EXPECT_TRUE(codeHandler == 10054 || codeHandler == 10053) << codeHandler;
        if (cas.Leve) {
            EXPECT_EQ(code, codeHandler);
        }
        EXPECT_FALSE(socket.Connecte());
        EXPECT_EQ(essai.Deconnectes.size(), 1u);
    }
}

TEST(SocketsTcp, UnEnvoiSurUneConnexionAbandonneeLeveLExceptionDeDeconnexion)
{
    // EPIPE is the abandoned connection's code: its send raises the disconnection class.
    EXPECT_EQ(CodeWSADepuisErrno(EPIPE), CodeWSAEConnAborted);
    const ESocketErrorDeconnexion e(CodeWSAEConnAborted, QStringLiteral("send"));
    EXPECT_TRUE(e.Message().contains(QStringLiteral("(10053)"))) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("'send'")));
}

TEST(SocketsTcp, FermerLeServeurDeconnecteChaqueClientEtLibereLePort)
{
    TServeurEssai essai;
    TClientBrut a(essai.Serveur.Port());
    TClientBrut b(essai.Serveur.Port());
    ASSERT_TRUE(PomperJusqua([&] { return essai.Acceptes.size() == 2; }));
    const uint16_t port = essai.Serveur.Port();
    essai.Serveur.Fermer();
    EXPECT_EQ(essai.Deconnectes.size(), 2u);
    EXPECT_FALSE(essai.Serveur.Actif());
    EXPECT_EQ(a.Recevoir(1), "");
    // The listener reuses its address: the port opens again at once.
    TServerSocket nouveau;
    EXPECT_NO_THROW(nouveau.Ouvrir(htonl(INADDR_LOOPBACK), port));
}

// Those already waiting when the loop turns are all taken, none stranded in the backlog, and
// each is served.
TEST(SocketsTcp, DesConnexionsEnAttenteAvantLaBoucleSontToutesAccepteesEtServies)
{
    TServeurEssai essai;
    constexpr size_t Clients = 6;
    std::vector<std::unique_ptr<TClientBrut>> clients;
    for (size_t i = 0; i < Clients; ++i) {
        clients.push_back(std::make_unique<TClientBrut>(essai.Serveur.Port()));
        ASSERT_TRUE(clients.back()->Connecte);
    }
    ASSERT_TRUE(PomperJusqua([&] { return essai.Acceptes.size() == Clients; }));
    for (size_t i = 0; i < Clients; ++i)
        clients[i]->Envoyer(std::to_string(i));
    ASSERT_TRUE(PomperJusqua([&] { return essai.Lus.size() == Clients; }));
    std::vector<std::string> lus = essai.Lus;
    std::sort(lus.begin(), lus.end());
    for (size_t i = 0; i < Clients; ++i) {
        EXPECT_EQ(lus[i], std::to_string(i));
    }
}

// A crowd's newcomers waiting in the listen queue are taken in one pass of the loop, not one a
// pass (each pass two waits in the kernel, which let the queue overflow under a crowd); but one
// first, then the connections already there, before the rest: a login under way does not wait
// behind the crowd's accepts. A server at its limit still takes one a pass.
TEST(SocketsTcp, UnPassagePrendLaFileDAttenteApresLesConnexionsDejaLa)
{
    TServeurEssai essai;
    std::vector<std::string> ordre;
    essai.NoterOrdre(ordre);
    TClientBrut deja(essai.Serveur.Port());
    ASSERT_TRUE(PomperJusqua([&] { return essai.Acceptes.size() == 1; }));
    constexpr size_t Foule = 5;
    std::vector<std::unique_ptr<TClientBrut>> foule;
    for (size_t i = 0; i < Foule; ++i) {
        foule.push_back(std::make_unique<TClientBrut>(essai.Serveur.Port()));
        ASSERT_TRUE(foule.back()->Connecte);
    }
    deja.Envoyer("login");
    // Its bytes and the crowd's handshakes are all there once the loop turns.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ordre.clear();
    TBoucleSockets::Instance().Traiter(0);
    EXPECT_EQ(essai.Acceptes.size(), 1 + Foule);
    const std::vector<std::string> attendu{"accept", "read", "accept", "accept", "accept", "accept"};
    EXPECT_EQ(ordre, attendu);

    // At its limit: one a pass.
    essai.Serveur.AccepterEnPremier(false);
    for (size_t i = 0; i < 3; ++i)
        foule.push_back(std::make_unique<TClientBrut>(essai.Serveur.Port()));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const size_t avant = essai.Acceptes.size();
    TBoucleSockets::Instance().Traiter(0);
    EXPECT_EQ(essai.Acceptes.size(), avant + 1);
    EXPECT_TRUE(PomperJusqua([&] { return essai.Acceptes.size() == avant + 3; }));
}

// A server that reaches its limit while a pass takes the queue (told so by an acceptance) takes
// the rest one a pass again: each newcomer then closes a handshake under way.
TEST(SocketsTcp, UnServeurQuiAtteintSaLimiteEnCoursDePassageReprendUneParPassage)
{
    TServeurEssai essai;
    constexpr size_t Limite = 3;
    TypeEvenementsServeurSocket evenements;
    evenements.SurAcceptation = [&](ISocketClient& AClient) {
        essai.Acceptes.push_back(&AClient);
        essai.Serveur.AccepterEnPremier(essai.Acceptes.size() < Limite);
    };
    essai.Serveur.DefinirEvenements(evenements);
    std::vector<std::unique_ptr<TClientBrut>> foule;
    for (size_t i = 0; i < Limite + 3; ++i)
        foule.push_back(std::make_unique<TClientBrut>(essai.Serveur.Port()));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    TBoucleSockets::Instance().Traiter(0);
    EXPECT_EQ(essai.Acceptes.size(), Limite);
    TBoucleSockets::Instance().Traiter(0);
    EXPECT_EQ(essai.Acceptes.size(), Limite + 1);
    EXPECT_TRUE(PomperJusqua([&] { return essai.Acceptes.size() == foule.size(); }));
}

// What a connection's acceptance asks for holds once the connection is watched: one closed
// there is gone with nothing left to tell, one whose reading was paused there is not read
// until it is resumed.
TEST(SocketsTcp, CeQueDemandeLAcceptationTientUneFoisLaConnexionSurveillee)
{
    TServeurEssai essai;
    bool fermer = true;
    TypeEvenementsServeurSocket evenements;
    evenements.SurAcceptation = [&](ISocketClient& AClient) {
        essai.Acceptes.push_back(&AClient);
        if (fermer)
            AClient.Fermer();
        else
            AClient.SuspendreLecture(true);
    };
    evenements.SurLecture = [&](ISocketClient& AClient) {
        char tampon[64];
        const int n = AClient.Recevoir(tampon, int(sizeof tampon));
        essai.Lus.emplace_back(tampon, size_t(std::max(0, n)));
    };
    evenements.SurDeconnexion = [&](ISocketClient& AClient) { essai.Deconnectes.push_back(AClient.Numero()); };
    essai.Serveur.DefinirEvenements(evenements);
    const int abonnes = TBoucleSockets::Instance().NombreAbonnes();

    TClientBrut ferme(essai.Serveur.Port());
    ferme.Envoyer("x");
    ASSERT_TRUE(PomperJusqua([&] { return essai.Deconnectes.size() == 1; }));
    EXPECT_EQ(essai.Serveur.NombreClients(), 0);
    EXPECT_EQ(TBoucleSockets::Instance().NombreAbonnes(), abonnes);
    char octet = 0;
    ::timeval delai{2, 0};
    ::setsockopt(ferme.Handle(), SOL_SOCKET, SO_RCVTIMEO, &delai, sizeof delai);
    EXPECT_LE(::recv(ferme.Handle(), &octet, 1, 0), 0) << "the peer did not hear the close";
    EXPECT_TRUE(essai.Lus.empty());

    fermer = false;
    TClientBrut suspendu(essai.Serveur.Port());
    ASSERT_TRUE(PomperJusqua([&] { return essai.Acceptes.size() == 2; }));
    suspendu.Envoyer("y");
    for (int i = 0; i < 5; ++i)
        TBoucleSockets::Instance().Traiter(20);
    EXPECT_TRUE(essai.Lus.empty()) << "read while its reading was paused at its acceptance";
    EXPECT_EQ(TBoucleSockets::Instance().NombreAbonnes(), abonnes + 1);
    essai.Acceptes[1]->SuspendreLecture(false);
    ASSERT_TRUE(PomperJusqua([&] { return essai.Lus.size() == 1; }));
    EXPECT_EQ(essai.Lus[0], "y");
}

// The work a pass's handlers gathered for the end of the pass (frames handed to a sleeping
// sender, whose wake-up waits for it) goes out before the rest of the listen queue is taken: a
// login's answer does not wait behind a crowd's acceptances, whichever was set up first.
TEST(SocketsTcp, LaFinDuPassageSertLesConnexionsDejaLaAvantLeResteDeLaFile)
{
    TServeurEssai essai;
    std::vector<std::string> ordre;
    essai.NoterOrdre(ordre);
    // Set up after the server opened, as a server's senders are at its first hand-off.
    std::function<void()> fin = [&ordre] { ordre.push_back("end"); };
    TBoucleSockets::Instance().AjouterFinDePassage(&fin);
    struct TRetrait
    {
        std::function<void()>* Fin;
        ~TRetrait() { TBoucleSockets::Instance().RetirerFinDePassage(Fin); }
    } retrait{&fin};
    TClientBrut deja(essai.Serveur.Port());
    ASSERT_TRUE(PomperJusqua([&] { return essai.Acceptes.size() == 1; }));
    std::vector<std::unique_ptr<TClientBrut>> foule;
    for (int i = 0; i < 3; ++i)
        foule.push_back(std::make_unique<TClientBrut>(essai.Serveur.Port()));
    deja.Envoyer("login");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ordre.clear();
    TBoucleSockets::Instance().Traiter(0);
    const std::vector<std::string> attendu{"accept", "read", "end", "accept", "accept"};
    EXPECT_EQ(ordre, attendu);
}

// A connection whose acceptance handler raised is watched all the same, as it was when it joined
// the socket set at its accept: unwatched, it was never read nor closed when its peer left, and
// held its descriptor until the server closed. Raised from the rest of the queue taken at the
// pass's end, the pass's other end-of-pass work is done all the same (a sender's wake-up
// skipped left a login's answer waiting until some other event turned the loop).
TEST(SocketsTcp, UneAcceptationQuiLeveLaisseLaConnexionSurveilleeEtFinitLePassage)
{
    struct TypeCas
    {
        const char* Nom;
        // The acceptance that raises: the first of a pass (the listener's event), or the
        // second (at the pass's end).
        size_t Levee;
    };
    for (const TypeCas cas : {TypeCas{"listener's event", 1}, TypeCas{"pass's end", 2}}) {
        SCOPED_TRACE(cas.Nom);
        TServeurEssai essai;
        TypeEvenementsServeurSocket evenements;
        evenements.SurAcceptation = [&](ISocketClient& AClient) {
            essai.Acceptes.push_back(&AClient);
            if (essai.Acceptes.size() == cas.Levee)
                throw std::runtime_error("acceptance refused by its handler");
        };
        evenements.SurLecture = [&](ISocketClient& AClient) {
            char tampon[64];
            const int n = AClient.Recevoir(tampon, int(sizeof tampon));
            if (n > 0)
                essai.Lus.emplace_back(tampon, size_t(n));
        };
        evenements.SurDeconnexion = [&](ISocketClient& AClient) { essai.Deconnectes.push_back(AClient.Numero()); };
        essai.Serveur.DefinirEvenements(evenements);
        int fins = 0;
        std::function<void()> fin = [&fins] { ++fins; };
        TBoucleSockets::Instance().AjouterFinDePassage(&fin);
        struct TRetrait
        {
            std::function<void()>* Fin;
            ~TRetrait() { TBoucleSockets::Instance().RetirerFinDePassage(Fin); }
        } retrait{&fin};
        std::vector<std::unique_ptr<TClientBrut>> clients;
        for (size_t i = 0; i < cas.Levee; ++i)
            clients.push_back(std::make_unique<TClientBrut>(essai.Serveur.Port()));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_THROW(TBoucleSockets::Instance().Traiter(0), std::runtime_error);
        EXPECT_EQ(fins, 1) << "the pass's end was cut short";
        ASSERT_EQ(essai.Acceptes.size(), cas.Levee);
        const uint64_t numero = essai.Acceptes.back()->Numero();
        clients.back()->Envoyer("z");
        EXPECT_TRUE(PomperJusqua([&] { return !essai.Lus.empty(); })) << "never read";
        clients.back()->Fermer();
        EXPECT_TRUE(PomperJusqua([&] { return !essai.Deconnectes.empty(); })) << "its peer's close never heard";
        EXPECT_EQ(essai.Deconnectes, std::vector<uint64_t>{numero});
    }
}

TEST(SocketsTcp, LaBouclePrincipaleDeQtRemetLesEvenementsSansAutreAppel)
{
    // The program's rendered checks need the application started in their environment.
    ApplicationRendu();
    TServeurEssai essai;
    TClientBrut client(essai.Serveur.Port());
    client.Envoyer("qt");
    for (int i = 0; i < 400 && essai.Lus.empty(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 25);
    ASSERT_EQ(essai.Lus.size(), 1u);
    EXPECT_EQ(essai.Lus[0], "qt");
}

// With every descriptor taken, a pending connection can't be accepted: it is refused (its peer
// hears the close) instead of leaving the listener ready, which would wake the loop without end.
// Once descriptors are free again the next connection is accepted.
TEST(SocketsTcp, SansDescripteurLibreUneConnexionEstRefuseeEtLaBoucleSeCalme)
{
    TServeurEssai essai;
    // A first connection taken while descriptors are free: the sanitizers' first look at the
    // subscriber's type needs descriptors of its own.
    TClientBrut premier(essai.Serveur.Port());
    ASSERT_TRUE(PomperJusqua([&] { return essai.Acceptes.size() == 1; }));
    TClientBrut refuse(essai.Serveur.Port());
    ASSERT_TRUE(refuse.Connecte);

    rlimit limite{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limite), 0);
    rlimit basse = limite;
    basse.rlim_cur = std::min<rlim_t>(limite.rlim_cur, 1024);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &basse), 0);
    std::vector<int> occupes;
    for (int handle = ::dup(0); handle >= 0; handle = ::dup(0))
        occupes.push_back(handle);
    const int erreur = errno;

    int passes = 0;
    for (int i = 0; i < 5; ++i)
        passes += TBoucleSockets::Instance().Traiter(0);
    const int passesApres = TBoucleSockets::Instance().Traiter(0);

    for (const int handle : occupes)
        ::close(handle);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limite), 0);

    ASSERT_EQ(erreur, EMFILE);
    EXPECT_GE(passes, 1);
    EXPECT_EQ(passesApres, 0) << "the listener is still ready";
    EXPECT_EQ(essai.Acceptes.size(), 1u);
    char octet = 0;
    const ssize_t lu = ::recv(refuse.Handle(), &octet, 1, MSG_DONTWAIT);
    EXPECT_TRUE(lu == 0 || (lu < 0 && errno != EAGAIN)) << "the refused peer still waits";

    TClientBrut suivant(essai.Serveur.Port());
    ASSERT_TRUE(suivant.Connecte);
    EXPECT_TRUE(PomperJusqua([&] { return essai.Acceptes.size() == 2; }));
}
