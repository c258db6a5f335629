// A heartbeat's round trip through the TCP server over loopback (frame read, dispatch, the
// null order sent back through the frame layers and the socket), for 1, 8 and 64 connections,
// against a raw epoll echo server handing back the same request bytes in the same run. Both
// run on this thread with the clients, one request per connection in flight; the ratio printed
// is the echo's time over the server's: 1 means the server costs nothing beyond the sockets.

#include "bench/support/Bancs.h"
#include "bench/support/ServeurEcho.h"
#include "network/ConstantesProtocole.h"
#include "network/VclCommTcp.h"
#include "platform/net/BoucleSockets.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

using namespace orv;

namespace {

constexpr uint32_t OrdreBattement = 0x7FFF0;

// The request frame as a peer writes it.
class TPairBanc : public TCommunicationIp
{
public:
    TPairBanc() : TCommunicationIp(nullptr) {}
    QByteArray Trame()
    {
        EnvoyerOrdreRecord({0, TypeGenreEchange::GE_Unique}, OrdreBattement, nullptr, 0);
        return FEnveloppe;
    }

protected:
    QString GetPortServeur() const override { return FPortLocal; }
    void EnvoyerTrame(const TypeInfosEchange&, const QByteArray& AEnveloppe) override { FEnveloppe = AEnveloppe; }

private:
    QByteArray FEnveloppe;
};

// The clients of one run: each sends the request and waits for its answer's bytes, while
// APasser runs the server one pass at a time.
template <typename Passe>
bool AllerRetour(const std::vector<int>& AClients, const QByteArray& ARequete, const std::vector<int>& ATaillesReponse,
                 Passe APasser)
{
    std::vector<int> restant = ATaillesReponse;
    for (int client : AClients)
        if (::send(client, ARequete.constData(), size_t(ARequete.size()), MSG_NOSIGNAL) != ARequete.size())
            return false;
    size_t finis = 0;
    char bloc[4096];
    for (long passes = 0; finis < AClients.size(); ++passes) {
        if (passes > 50000000)
            return false;
        APasser();
        for (size_t i = 0; i < AClients.size(); ++i) {
            if (restant[i] == 0)
                continue;
            const ssize_t n = ::recv(AClients[i], bloc, sizeof(bloc), MSG_DONTWAIT);
            if (n == 0)
                return false;
            if (n > 0 && (restant[i] -= int(n)) <= 0) {
                restant[i] = 0;
                ++finis;
            }
        }
    }
    return true;
}

void Echo_AllerRetour(benchmark::State& AEtat)
{
    TServeurEcho serveur;
    std::vector<int> clients;
    for (int i = 0; i < AEtat.range(0); ++i)
        clients.push_back(ConnecterBoucleLocale(serveur.Port));
    const QByteArray requete = TPairBanc().Trame();
    for (int i = 0; i < 100; ++i)
        serveur.Passe();
    for (auto _ : AEtat)
        if (!AllerRetour(clients, requete, std::vector<int>(clients.size(), int(requete.size())),
                         [&] { serveur.Passe(); })) {
            AEtat.SkipWithError("echo round trip failed");
            break;
        }
    for (int client : clients)
        ::close(client);
    AEtat.SetItemsProcessed(int64_t(AEtat.iterations()) * AEtat.range(0));
}

// --- the server ---

void Serveur_AllerRetour(benchmark::State& AEtat)
{
    TCommunicationTcpServeur serveur(nullptr);
    serveur.SetAdresseLocal(QStringLiteral("127.0.0.1"));
    serveur.SetPortLocal(QStringLiteral("0"));
    serveur.DefinirOrdreReseau(
        OrdreBattement, QStringLiteral("battement"), 0, 0,
        [&](const sockaddr_in&, const TypeInfosEchange& AInfos, uint32_t, const void*, uint32_t) {
            serveur.EnvoyerOrdreNul(AInfos.IdentConnexion);
            return true;
        });
    int connectes = 0;
    serveur.SurConnexion = [&](TObject*, int32_t AIdent, int32_t) {
        ++connectes;
        // The heartbeat order is taken from authenticated connections only; the handshake is
        // not what is measured.
        serveur.TableClientConnecte()->ParIdent(AIdent)->EtapeAuthentification =
            TypeEtapeAuthentification::EA_Authentifie;
    };
    serveur.Activer(true);
    std::vector<int> clients;
    for (int i = 0; i < AEtat.range(0); ++i)
        clients.push_back(ConnecterBoucleLocale(serveur.GetPortNum()));
    for (int i = 0; i < 1000 && connectes < AEtat.range(0); ++i)
        TBoucleSockets::Instance().Traiter(1);
    const QByteArray requete = TPairBanc().Trame();
    // Each connection's answer size, learnt from a first round trip: the compressed null order
    // carries the connection's number, so its size varies from one connection to the next.
    std::vector<int> taillesReponse;
    for (int client : clients) {
        ::send(client, requete.constData(), size_t(requete.size()), MSG_NOSIGNAL);
        char bloc[4096];
        int taille = 0;
        for (int i = 0; i < 100000 && taille == 0; ++i) {
            TBoucleSockets::Instance().Traiter(0);
            const ssize_t n = ::recv(client, bloc, sizeof(bloc), MSG_DONTWAIT);
            if (n > 0)
                taille = int(n);
        }
        if (taille == 0) {
            AEtat.SkipWithError("no answer from the server");
            break;
        }
        taillesReponse.push_back(taille);
    }
    for (auto _ : AEtat)
        if (!AllerRetour(clients, requete, taillesReponse, [] { TBoucleSockets::Instance().Traiter(0); })) {
            AEtat.SkipWithError("server round trip failed");
            break;
        }
    for (int client : clients)
        ::close(client);
    serveur.Desactiver(TypeModeDeconnexionApplicatif::MDA_Aucun, true);
    AEtat.SetItemsProcessed(int64_t(AEtat.iterations()) * AEtat.range(0));
}

BENCHMARK(Echo_AllerRetour)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(Serveur_AllerRetour)->Arg(1)->Arg(8)->Arg(64);

std::vector<TRatioBanc> Ratios()
{
    std::vector<TRatioBanc> ratios;
    for (const char* connexions : {"1", "8", "64"})
        ratios.push_back({std::string("raw echo / server heartbeat round trip, ") + connexions + " connection(s)",
                          std::string("Echo_AllerRetour/") + connexions,
                          std::string("Serveur_AllerRetour/") + connexions});
    return ratios;
}

} // namespace

int main(int argc, char** argv)
{
    return ExecuterBancs(argc, argv, Ratios());
}
