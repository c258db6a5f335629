// The TCP server over real loopback sockets, driven by a raw client that writes frames byte by
// byte as any peer could.

#include "network/VclCommTcp.h"
#include "network/tests/HorlogeReseauFactice.h"
#include "network/tests/PairTramesEssai.h"

#include "network/BufferDynamique.h"
#include "network/EmissionsHorsBoucle.h"
#include "network/ConstantesProtocole.h"
#include "platform/net/BoucleSockets.h"
#include "platform/rtl/RestitutionMemoire.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QScopeGuard>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace orv {

namespace {

constexpr uint32_t CodeEcho = 0x7FFF0;
constexpr uint32_t CodeReponseEcho = 0x7FFF1;

// Writes frames as a peer would and reads those it gets.
class TPairBrut : public TPairTramesEssai
{
public:
    TPairBrut() { DefinirOrdreIgnore(CodeReponseEcho, QStringLiteral("echo"), 0); }
    QByteArray Trame(uint32_t ACode, const QByteArray& ADonnees)
    {
        FEnveloppe.clear();
        EnvoyerOrdreRecord({0, TypeGenreEchange::GE_Unique}, ACode, ADonnees.constData(), int(ADonnees.size()));
        return FEnveloppe;
    }
};

class TClientBrut
{
public:
    // AReception: the socket's receive buffer when not 0, set before it connects (a small one
    // makes the server's sends come up short).
    explicit TClientBrut(uint16_t APort, int AReception = 0)
    {
        FHandle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (AReception > 0)
            ::setsockopt(FHandle, SOL_SOCKET, SO_RCVBUF, &AReception, sizeof(AReception));
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_port = htons(APort);
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Connecte = ::connect(FHandle, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse)) == 0;
    }
    ~TClientBrut() { ::close(FHandle); }
    TClientBrut(const TClientBrut&) = delete;
    TClientBrut& operator=(const TClientBrut&) = delete;

    void Envoyer(const QByteArray& AOctets)
    {
        ASSERT_EQ(::send(FHandle, AOctets.constData(), size_t(AOctets.size()), MSG_NOSIGNAL), ssize_t(AOctets.size()));
    }
    // What is readable now; empty when nothing is, or the connection is closed.
    QByteArray LireDisponible()
    {
        QByteArray octets;
        char bloc[16384];
        for (;;) {
            const ssize_t n = ::recv(FHandle, bloc, sizeof(bloc), MSG_DONTWAIT);
            if (n <= 0) {
                Ferme = Ferme || n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                return octets;
            }
            octets.append(bloc, int(n));
        }
    }
    // Says it has nothing more to send and waits for the server's end of the stream.
    void FinirEnvoi() { ::shutdown(FHandle, SHUT_WR); }
    int Descripteur() const { return FHandle; }
    // The port this end connected from, in host order.
    uint16_t PortLocal() const
    {
        sockaddr_in locale{};
        socklen_t taille = sizeof locale;
        ::getsockname(FHandle, reinterpret_cast<sockaddr*>(&locale), &taille);
        return ntohs(locale.sin_port);
    }
    // Leaves at once with a reset, whatever the server still sends.
    void Abandonner()
    {
        const linger immediat{1, 0};
        ::setsockopt(FHandle, SOL_SOCKET, SO_LINGER, &immediat, sizeof(immediat));
        ::close(FHandle);
        FHandle = -1;
    }
    bool Connecte = false;
    bool Ferme = false;

private:
    int FHandle = -1;
};

// Runs the socket loop until the condition holds; a bounded number of passes, never a timing.
bool Pomper(const std::function<bool()>& ACondition)
{
    for (int i = 0; i < 2000 && !ACondition(); ++i)
        TBoucleSockets::Instance().Traiter(5);
    return ACondition();
}

// A server of a test's own answers the echo order with its parameter, to the connection it came on.
void DefinirEcho(TCommunicationTcpServeur& AServeur)
{
    AServeur.DefinirOrdreReseau(CodeEcho, QStringLiteral("echo"), 0, 0x10000,
                                [&AServeur](const sockaddr_in&, const TypeInfosEchange& AInfos, uint32_t,
                                            const void* AParametre, uint32_t ATaille) {
                                    AServeur.EnvoyerOrdreRecord(AServeur.AuClient(AInfos.IdentConnexion),
                                                                CodeReponseEcho, AParametre, int(ATaille));
                                    return true;
                                });
}

// The loop's thread never short of processors, whatever the machine running the tests: the
// hand-offs then follow the connections alone.
TAttenteProcesseur JamaisCourte()
{
    return TAttenteProcesseur([] { return int64_t(-1); }, [] { return int64_t(0); });
}

class CommunicationTcpBouclage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Serveur.SetAdresseLocal(QStringLiteral("127.0.0.1"));
        Serveur.SetPortLocal(QStringLiteral("0"));
        Serveur.SetAttenteBoucle(JamaisCourte());
        Serveur.DefinirOrdreReseau(CodeEcho, QStringLiteral("echo"), 0, 0x10000,
                                   [this](const sockaddr_in&, const TypeInfosEchange& AInfos, uint32_t,
                                          const void* AParametre, uint32_t ATaille) {
                                       ++Echos;
                                       Serveur.EnvoyerOrdreRecord(Serveur.AuClient(AInfos.IdentConnexion),
                                                                  CodeReponseEcho, AParametre, int(ATaille));
                                       return true;
                                   });
        Serveur.SurConnexion = [this](TObject*, int32_t AIdent, int32_t) {
            Connexions.push_back(AIdent);
            // The echo order is for authenticated connections; the handshake is tested elsewhere.
            Serveur.TableClientConnecte()->ParIdent(AIdent)->EtapeAuthentification =
                TypeEtapeAuthentification::EA_Authentifie;
        };
        Serveur.SurDeconnexion = [this](TObject*, int32_t AIdent, int32_t) { Deconnexions.push_back(AIdent); };
        ASSERT_TRUE(Serveur.Activer(true));
        ASSERT_NE(Serveur.GetPortNum(), 0);
    }

    // Reads the client's answers until ANombre are complete.
    std::vector<TypeMessageRecu> Reponses(TClientBrut& AClient, TPairBrut& APair, size_t ANombre)
    {
        std::vector<TypeMessageRecu> messages;
        Pomper([&] {
            for (auto& message : APair.Lire(AClient.LireDisponible()))
                messages.push_back(std::move(message));
            return messages.size() >= ANombre || AClient.Ferme;
        });
        return messages;
    }

    TCommunicationTcpServeur Serveur{nullptr};
    int Echos = 0;
    std::vector<int32_t> Connexions;
    std::vector<int32_t> Deconnexions;
};

QByteArray Aleatoire(int ATaille, uint32_t AGraine)
{
    std::mt19937 generateur(AGraine);
    QByteArray octets(ATaille, '\0');
    for (char& octet : octets)
        octet = char(generateur());
    return octets;
}

} // namespace

TEST_F(CommunicationTcpBouclage, LesTramesArriventEntieresQuelQueSoitLeurDecoupage)
{
    TPairBrut pair;
    TClientBrut client(Serveur.GetPortNum());
    ASSERT_TRUE(client.Connecte);
    ASSERT_TRUE(Pomper([&] { return Connexions.size() == 1; }));

    const QByteArray donnees = Aleatoire(300, 1);
    const QByteArray trame = pair.Trame(CodeEcho, donnees);

    struct TypeCas
    {
        const char* Nom;
        int Trames;
        int Morceau; // 0: all in one send
    };
    const TypeCas cas[] = {{"entiere", 1, 0}, {"octet par octet", 1, 1}, {"plusieurs par lecture", 50, 0}};
    for (const TypeCas& c : cas) {
        Echos = 0;
        QByteArray flux;
        for (int i = 0; i < c.Trames; ++i)
            flux += trame;
        if (c.Morceau == 0)
            client.Envoyer(flux);
        else
            for (int position = 0; position < flux.size(); position += c.Morceau) {
                client.Envoyer(flux.mid(position, c.Morceau));
                // Each piece is read on its own before the next is sent.
                TBoucleSockets::Instance().Traiter(5);
            }
        const auto reponses = Reponses(client, pair, size_t(c.Trames));
        EXPECT_EQ(Echos, c.Trames) << c.Nom;
        ASSERT_EQ(reponses.size(), size_t(c.Trames)) << c.Nom;
        for (const auto& reponse : reponses) {
            EXPECT_EQ(reponse.OrdreID, CodeReponseEcho);
            EXPECT_EQ(reponse.InfosEchange.IdentConnexion, Connexions[0]);
            EXPECT_EQ(
                QByteArray(reinterpret_cast<const char*>(reponse.Donnees.data()), qsizetype(reponse.Donnees.size())),
                donnees);
        }
    }
}

TEST_F(CommunicationTcpBouclage, UnClientQuiNeLitPlusEstCoupeASonPlafondSansGenerLesAutres)
{
    TPairBrut pairLent;
    TPairBrut pairActif;
    TClientBrut lent(Serveur.GetPortNum());
    TClientBrut actif(Serveur.GetPortNum());
    ASSERT_TRUE(Pomper([&] { return Connexions.size() == 2; }));
    const int32_t identLent = Connexions[0];

    // What the server sends the slow client does not compress: it fills the kernel's buffers,
    // then its pending output, until the cap.
    const QByteArray bloc = Aleatoire(60000, 2);
    const QByteArray question = pairActif.Trame(CodeEcho, QByteArray("ping"));
    int allersRetours = 0;
    for (int i = 0; i < 2000 && Serveur.TableClientConnecte()->ParIdent(identLent) != nullptr; ++i) {
        Serveur.EnvoyerOrdreRecord(Serveur.AuClient(identLent), CodeReponseEcho, bloc.constData(), int(bloc.size()));
        if (i % 10 == 0) {
            actif.Envoyer(question);
            const auto reponses = Reponses(actif, pairActif, 1);
            ASSERT_EQ(reponses.size(), 1u);
            ++allersRetours;
        }
    }
    EXPECT_EQ(Serveur.TableClientConnecte()->ParIdent(identLent), nullptr);
    EXPECT_EQ(Deconnexions, std::vector<int32_t>{identLent});
    EXPECT_GT(allersRetours, 0);

    // The other client is served as before.
    actif.Envoyer(question);
    EXPECT_EQ(Reponses(actif, pairActif, 1).size(), 1u);
    // The slow one finds its connection closed once it reads what reached it.
    Pomper([&] {
        lent.LireDisponible();
        return lent.Ferme;
    });
    EXPECT_TRUE(lent.Ferme);
}

// --- frames handed to the sender threads ---

namespace {

// A frame of the server's that says which it is: its number, then bytes drawn from it.
QByteArray TrameNumerotee(uint32_t ANumero, int ATaille)
{
    QByteArray octets = Aleatoire(ATaille, ANumero);
    std::memcpy(octets.data(), &ANumero, sizeof ANumero);
    return octets;
}

uint32_t NumeroTrame(const TypeMessageRecu& AMessage)
{
    uint32_t numero = UINT32_MAX;
    if (AMessage.Donnees.size() >= sizeof numero)
        std::memcpy(&numero, AMessage.Donnees.data(), sizeof numero);
    return numero;
}

QByteArray Texte(const TypeMessageRecu& AMessage)
{
    return QByteArray(reinterpret_cast<const char*>(AMessage.Donnees.data()), qsizetype(AMessage.Donnees.size()));
}

bool TrameIntacte(const TypeMessageRecu& AMessage, int ATaille)
{
    return Texte(AMessage) == TrameNumerotee(NumeroTrame(AMessage), ATaille);
}

} // namespace

TEST_F(CommunicationTcpBouclage, FramesAreHandedOverOnlyWhenOthersWaitForTheLoopThread)
{
    TPairBrut pair, pairSecond;
    const QByteArray question = pair.Trame(CodeEcho, QByteArray("ping"));
    const QByteArray questionSeconde = pairSecond.Trame(CodeEcho, QByteArray("ping"));
    TClientBrut premier(Serveur.GetPortNum());
    ASSERT_TRUE(Pomper([&] { return Connexions.size() == 1; }));
    premier.Envoyer(question);
    ASSERT_EQ(Reponses(premier, pair, 1).size(), 1u);
    EXPECT_EQ(Serveur.EnvoisHorsBoucle(), 0u) << "nobody else waits for the loop thread";

    // With no channel to spare for a handshake alone, only events waiting hand a frame over.
    Serveur.SetCanauxPoigneeMax(0);
    TClientBrut second(Serveur.GetPortNum());
    ASSERT_TRUE(Pomper([&] { return Connexions.size() == 2; }));
    EXPECT_EQ(Serveur.ConnexionsEnPoigneeReseau(), 2u);
    premier.Envoyer(question);
    ASSERT_EQ(Reponses(premier, pair, 1).size(), 1u);
    EXPECT_EQ(Serveur.EnvoisHorsBoucle(), 0u) << "two connections, but the loop thread keeps up";
    // Both questions are there before the loop turns: the first one handled has the other
    // waiting behind it.
    premier.Envoyer(question);
    second.Envoyer(questionSeconde);
    ASSERT_EQ(Reponses(premier, pair, 1).size(), 1u);
    ASSERT_EQ(Reponses(second, pairSecond, 1).size(), 1u);
    Serveur.TerminerEmissionsHorsBoucle();
    EXPECT_EQ(Serveur.EnvoisHorsBoucle(), 1u);

    // A connection mid-handshake while another is in its own hands its frames over with nobody
    // waiting, as long as the channels held for that stay within their bound: one of the two
    // holds a channel since the frame above, which it keeps under a bound of 1; the other sends
    // on the loop thread until the bound leaves room for its own.
    const struct
    {
        size_t Borne;
        uint64_t Confiees;
    } cas[] = {{1, 1}, {2, 2}, {2, 2}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Borne);
        Serveur.SetCanauxPoigneeMax(c.Borne);
        const uint64_t avant = Serveur.EnvoisHorsBoucle();
        premier.Envoyer(question);
        ASSERT_EQ(Reponses(premier, pair, 1).size(), 1u);
        Serveur.TerminerEmissionsHorsBoucle();
        second.Envoyer(questionSeconde);
        ASSERT_EQ(Reponses(second, pairSecond, 1).size(), 1u);
        Serveur.TerminerEmissionsHorsBoucle();
        EXPECT_EQ(Serveur.EnvoisHorsBoucle() - avant, c.Confiees);
    }

    // Settled first: a frame behind one still with its sender follows it there, whatever the
    // bound says.
    Serveur.SetSeuilEmissionsHorsBoucle(-1);
    const uint64_t avant = Serveur.EnvoisHorsBoucle();
    premier.Envoyer(question);
    second.Envoyer(questionSeconde);
    ASSERT_EQ(Reponses(premier, pair, 1).size(), 1u);
    ASSERT_EQ(Reponses(second, pairSecond, 1).size(), 1u);
    EXPECT_EQ(Serveur.EnvoisHorsBoucle(), avant) << "a negative bound hands nothing over";
}

// A loop short of processors (it waited for one past a tenth of a window) sends and closes
// itself for a second: the senders would take their turns from the same processors. Frames
// behind frames still with a sender follow them there all the same, and a bound of 0 hands over
// whatever the loop waits. Once it no longer waits, the hand-offs come back.
TEST_F(CommunicationTcpBouclage, ALoopShortOfProcessorsSendsAndClosesItselfUntilItWaitsNoMore)
{
    constexpr int64_t Ms = 1'000'000;
    int64_t horloge = 1000 * Ms, attente = 0;
    Serveur.SetAttenteBoucle(TAttenteProcesseur([&] { return attente; }, [&] { return horloge; }));
    TPairBrut pair, pairSecond;
    const QByteArray question = pair.Trame(CodeEcho, QByteArray("ping"));
    const QByteArray questionSeconde = pairSecond.Trame(CodeEcho, QByteArray("ping"));
    TClientBrut premier(Serveur.GetPortNum()), second(Serveur.GetPortNum()), troisieme(Serveur.GetPortNum());
    ASSERT_TRUE(Pomper([&] { return Connexions.size() == 3; }));
    ASSERT_EQ(Serveur.ConnexionsEnPoigneeReseau(), 3u);
    // Each handshake's own frame goes to a sender while others are in theirs: counted, the
    // senders let finish, so that nothing of it is still on its way.
    const auto confiees = [&](TClientBrut& AClient, TPairBrut& APair, const QByteArray& AQuestion) {
        const uint64_t avant = Serveur.EnvoisHorsBoucle();
        AClient.Envoyer(AQuestion);
        EXPECT_EQ(Reponses(AClient, APair, 1).size(), 1u);
        Serveur.TerminerEmissionsHorsBoucle();
        return Serveur.EnvoisHorsBoucle() - avant;
    };
    EXPECT_EQ(confiees(premier, pair, question), 1u) << "calm: handed over";

    // 30 ms waited of the next 100.
    horloge += 100 * Ms;
    attente += 30 * Ms;
    EXPECT_EQ(confiees(premier, pair, question), 0u) << "a connection with a channel already";
    EXPECT_EQ(confiees(second, pairSecond, questionSeconde), 0u) << "a connection without one";
    const uint64_t fermeturesAvant = Serveur.FermeturesHorsBoucle();
    troisieme.FinirEnvoi();
    ASSERT_TRUE(Pomper([&] { return Deconnexions.size() == 1; }));
    EXPECT_EQ(Serveur.FermeturesHorsBoucle(), fermeturesAvant) << "closed on the loop";
    // A bound of 0 hands over whatever the loop waits.
    Serveur.SetSeuilEmissionsHorsBoucle(0);
    EXPECT_EQ(confiees(premier, pair, question), 1u);
    Serveur.SetSeuilEmissionsHorsBoucle(2);

    // Half a second on, nothing more waited: still short. A second after the short window: calm.
    horloge += 500 * Ms;
    EXPECT_EQ(confiees(second, pairSecond, questionSeconde), 0u);
    horloge += 500 * Ms;
    EXPECT_EQ(confiees(second, pairSecond, questionSeconde), 1u);
}

// A program at its login screen beside a crowd whose frames wait for their turn: its step, served
// first come, is answered on the loop thread rather than handed to a sender, whose wake-up waits
// for the pass's end and whose queue holds the crowd's answers. With nobody's frames waiting, the
// same step is handed over as any handshake's while others are in theirs.
TEST_F(CommunicationTcpBouclage, UnePoigneeServieAussitotACoteDUneFouleQuiAttendSonTourRepondSurLaBoucle)
{
    // The clock stands still: no turn is served in the loop's debt meanwhile.
    THorlogeReseauFactice horloge;
    TPairBrut pairFoule, pairCalme;
    TClientBrut foule(Serveur.GetPortNum());
    TClientBrut calme(Serveur.GetPortNum());
    ASSERT_TRUE(Pomper([&] { return Connexions.size() == 2; }));
    // Both mid-handshake, neither identified.
    int32_t identFoule = 0;
    for (const int32_t ident : Connexions) {
        TypeClientIP* client = Serveur.TableClientConnecte()->ParIdent(ident);
        client->EtapeAuthentification = TypeEtapeAuthentification::EA_Connecte;
        if (ntohs(client->Adresse.sin_port) == foule.PortLocal())
            identFoule = ident;
    }
    ASSERT_NE(identFoule, 0);
    const QByteArray demande = pairCalme.Trame(CM_DEMANDER_HOST, {});
    QByteArray battements;
    for (int i = 0; i < 40; ++i)
        battements += pairFoule.Trame(CM_ORDRE_NUL, {});
    const struct
    {
        const char* Nom;
        bool FouleEnAttente;
        uint64_t Confiees;
    } cas[] = {
        {"nobody's frames wait", false, 1},
        {"a crowd's frames wait for their turn", true, 0},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        if (c.FouleEnAttente) {
            // The loop's allowance spent at the crowd's first frame: the rest of its read waits.
            Serveur.SetTramesBoucleAvantAuthentification(1, 0);
            foule.Envoyer(battements);
            ASSERT_TRUE(Pomper([&] {
                const TConnexionTcp* connexion = Serveur.TableClientConnecte()->Connexion(identFoule);
                return connexion != nullptr && connexion->LectureRetenue;
            }));
        }
        const uint64_t avant = Serveur.EnvoisHorsBoucle();
        calme.Envoyer(demande);
        std::vector<TypeMessageRecu> hote;
        ASSERT_TRUE(Pomper([&] {
            for (auto& message : pairCalme.Lire(calme.LireDisponible()))
                hote.push_back(std::move(message));
            return !hote.empty();
        }));
        EXPECT_EQ(hote[0].OrdreID, CM_ENVOYER_HOST);
        Serveur.TerminerEmissionsHorsBoucle();
        EXPECT_EQ(Serveur.EnvoisHorsBoucle() - avant, c.Confiees);
    }

    // A newcomer that has sent nothing yet, the crowd still waiting: what the server tells it
    // goes to a sender as before, or a crowd's every opening would cost the loop a send.
    TPairBrut pairNouvelle;
    TClientBrut nouvelle(Serveur.GetPortNum());
    ASSERT_TRUE(Pomper([&] { return Connexions.size() == 3; }));
    Serveur.TableClientConnecte()->ParIdent(Connexions.back())->EtapeAuthentification =
        TypeEtapeAuthentification::EA_Connecte;
    const uint64_t avant = Serveur.EnvoisHorsBoucle();
    const QByteArray bienvenue("bienvenue");
    Serveur.EnvoyerOrdreRecord(Serveur.AuClient(Connexions.back()), CodeReponseEcho, bienvenue.constData(),
                               int(bienvenue.size()));
    std::vector<TypeMessageRecu> recus;
    ASSERT_TRUE(Pomper([&] {
        for (auto& message : pairNouvelle.Lire(nouvelle.LireDisponible()))
            recus.push_back(std::move(message));
        return !recus.empty();
    }));
    Serveur.TerminerEmissionsHorsBoucle();
    EXPECT_EQ(Serveur.EnvoisHorsBoucle() - avant, 1u);

    // One of the crowd, its burst in one read: its first frame is served first come as a program's
    // step is, but its frames behind wait for their turn, and what answers the first goes to a
    // sender too, or a crowd's every burst would cost the loop a send.
    TPairBrut pairRafale;
    TClientBrut rafale(Serveur.GetPortNum());
    ASSERT_TRUE(Pomper([&] { return Connexions.size() == 4; }));
    const int32_t identRafale = Connexions.back();
    Serveur.TableClientConnecte()->ParIdent(identRafale)->EtapeAuthentification =
        TypeEtapeAuthentification::EA_Connecte;
    const uint64_t avantRafale = Serveur.EnvoisHorsBoucle();
    const QByteArray demandeRafale = pairRafale.Trame(CM_DEMANDER_HOST, {});
    rafale.Envoyer(demandeRafale + demandeRafale + demandeRafale);
    std::vector<TypeMessageRecu> hotes;
    ASSERT_TRUE(Pomper([&] {
        for (auto& message : pairRafale.Lire(rafale.LireDisponible()))
            hotes.push_back(std::move(message));
        return !hotes.empty();
    }));
    EXPECT_EQ(hotes[0].OrdreID, CM_ENVOYER_HOST);
    const TConnexionTcp* connexionRafale = Serveur.TableClientConnecte()->Connexion(identRafale);
    ASSERT_NE(connexionRafale, nullptr);
    EXPECT_TRUE(connexionRafale->LectureRetenue) << "the burst's frames behind its first wait for their turn";
    Serveur.TerminerEmissionsHorsBoucle();
    EXPECT_EQ(Serveur.EnvoisHorsBoucle() - avantRafale, 1u);
    EXPECT_TRUE(Deconnexions.empty());
}

int DescripteursOuverts()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// The loop turning short while a connection's answers are still with its sender: the answers
// after them follow them there, the socket's own close is made on the loop, and once the sender
// has gone on the peer gets every answer in order, then the end of the stream, with neither the
// socket nor its duplicate left open.
TEST_F(CommunicationTcpBouclage, ALoopTurningShortBehindAnswersStillWithASenderKeepsTheirOrderAndGivesItsDescriptorsBack)
{
    constexpr int64_t Ms = 1'000'000;
    int64_t horloge = 1000 * Ms, attente = 0;
    Serveur.SetAttenteBoucle(TAttenteProcesseur([&] { return attente; }, [&] { return horloge; }));
    TPairBrut pair;
    TClientBrut premier(Serveur.GetPortNum()), second(Serveur.GetPortNum()), troisieme(Serveur.GetPortNum());
    ASSERT_TRUE(Pomper([&] { return Connexions.size() == 3; }));
    Serveur.RetenirEmissionsHorsBoucle(true);
    const int descripteurs = DescripteursOuverts();
    premier.Envoyer(pair.Trame(CodeEcho, QByteArray("un")));
    ASSERT_TRUE(Pomper([&] { return Serveur.EnvoisHorsBoucle() == 1; })) << "calm: handed over";
    // 30 ms waited of the next 100: short, with the first answer still held.
    horloge += 100 * Ms;
    attente += 30 * Ms;
    premier.Envoyer(pair.Trame(CodeEcho, QByteArray("deux")) + pair.Trame(CodeEcho, QByteArray("trois")));
    ASSERT_TRUE(Pomper([&] { return Echos == 3; }));
    EXPECT_EQ(Serveur.EnvoisHorsBoucle(), 3u) << "behind the answer still with the sender";
    const uint64_t fermetures = Serveur.FermeturesHorsBoucle();
    premier.FinirEnvoi();
    ASSERT_TRUE(Pomper([&] { return Deconnexions.size() == 1; }));
    EXPECT_EQ(Serveur.FermeturesHorsBoucle(), fermetures) << "closed on the loop";

    Serveur.TerminerEmissionsHorsBoucle();
    const std::vector<TypeMessageRecu> reponses = Reponses(premier, pair, 3);
    ASSERT_EQ(reponses.size(), 3u);
    EXPECT_EQ(Texte(reponses[0]), "un");
    EXPECT_EQ(Texte(reponses[1]), "deux");
    EXPECT_EQ(Texte(reponses[2]), "trois");
    EXPECT_TRUE(Pomper([&] {
        premier.LireDisponible();
        return premier.Ferme;
    })) << "the end of the stream once the duplicate is closed";
    EXPECT_EQ(Serveur.DescripteursConnexions(), 2);
    // The socket closed, and its duplicate too.
    EXPECT_EQ(DescripteursOuverts(), descripteurs - 1);
}

// A connection's last close goes to a sender while other connections are mid-handshake, and is
// made at once otherwise; whoever ends it, the peer gets its end of the stream and no
// descriptor stays open.
TEST_F(CommunicationTcpBouclage, ALastCloseGoesToASenderOnlyWhileOthersAreMidHandshake)
{
    struct Cas
    {
        const char* Nom;
        int Seuil;
        int Clients;
        bool ParLeServeur;
        uint64_t Confiees;
        // A frame handed to a sender before the end (the bound is 0 for it, then Seuil again).
        bool Trame = false;
    };
    const Cas cas[] = {
        {"a lone connection the peer ends", 2, 1, false, 0},
        {"a lone connection the server ends", 2, 1, true, 0},
        {"one of three the peer ends", 2, 3, false, 1},
        {"one of three the server ends", 2, 3, true, 1},
        {"one of three, nothing handed over", -1, 3, false, 0},
        {"a lone connection whose frame went to a sender", 2, 1, false, 1, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const int avant = DescripteursOuverts();
        {
            TCommunicationTcpServeur serveur{nullptr};
            serveur.SetAdresseLocal(QStringLiteral("127.0.0.1"));
            serveur.SetPortLocal(QStringLiteral("0"));
            serveur.SetSeuilEmissionsHorsBoucle(c.Seuil);
            serveur.SetAttenteBoucle(JamaisCourte());
            DefinirEcho(serveur);
            std::vector<int32_t> connexions, deconnexions;
            serveur.SurConnexion = [&connexions](TObject*, int32_t AIdent, int32_t) { connexions.push_back(AIdent); };
            serveur.SurDeconnexion = [&deconnexions](TObject*, int32_t AIdent, int32_t) {
                deconnexions.push_back(AIdent);
            };
            ASSERT_TRUE(serveur.Activer(true));
            {
                std::vector<std::unique_ptr<TClientBrut>> clients;
                for (int i = 0; i < c.Clients; ++i)
                    clients.push_back(std::make_unique<TClientBrut>(serveur.GetPortNum()));
                ASSERT_TRUE(Pomper([&] { return connexions.size() == size_t(c.Clients); }));
                EXPECT_EQ(serveur.ConnexionsEnPoigneeReseau(), size_t(c.Clients));
                TPairBrut pairPremier;
                if (c.Trame) {
                    serveur.SetSeuilEmissionsHorsBoucle(0);
                    const QByteArray trame = TrameNumerotee(7, 3000);
                    serveur.EnvoyerOrdreRecord(serveur.AuClient(connexions[0]), CodeReponseEcho, trame.constData(),
                                               int(trame.size()));
                    EXPECT_EQ(serveur.EnvoisHorsBoucle(), 1u);
                    serveur.SetSeuilEmissionsHorsBoucle(c.Seuil);
                }
                if (c.ParLeServeur)
                    serveur.DeconnecterClient(connexions[0], TypeModeDeconnexionApplicatif::MDA_Aucun, TDateTime());
                else
                    clients[0]->FinirEnvoi();
                std::vector<TypeMessageRecu> recues;
                ASSERT_TRUE(Pomper([&] {
                    for (auto& message : pairPremier.Lire(clients[0]->LireDisponible()))
                        recues.push_back(std::move(message));
                    return clients[0]->Ferme;
                }));
                // The frame with the sender left before the end.
                ASSERT_EQ(recues.size(), c.Trame ? 1u : 0u);
                if (c.Trame) {
                    EXPECT_EQ(NumeroTrame(recues[0]), 7u);
                }
                EXPECT_EQ(deconnexions, std::vector<int32_t>{connexions[0]});
                EXPECT_EQ(serveur.FermeturesHorsBoucle(), c.Confiees);
                // The others are still served.
                for (size_t i = 1; i < clients.size(); ++i) {
                    TPairBrut pair;
                    serveur.TableClientConnecte()->ParIdent(connexions[i])->EtapeAuthentification =
                        TypeEtapeAuthentification::EA_Authentifie;
                    clients[i]->Envoyer(pair.Trame(CodeEcho, QByteArray("ping")));
                    EXPECT_EQ(Reponses(*clients[i], pair, 1).size(), 1u) << i;
                }
            }
            ASSERT_TRUE(Pomper([&] { return deconnexions.size() == size_t(c.Clients); }));
            serveur.TerminerEmissionsHorsBoucle();
        }
        EXPECT_EQ(DescripteursOuverts(), avant);
    }
}

// Logged-in users who leave together have their sockets closed by the senders, even with the loop
// short of processors: on the loop, those closes held every other connection's frame behind them
// all. One who leaves alone closes on the loop (ALoopTurningShort… above).
TEST_F(CommunicationTcpBouclage, UsersLeavingTogetherHaveTheirSocketsClosedBySenders)
{
    constexpr int64_t Ms = 1'000'000;
    int64_t horloge = 1000 * Ms;
    // Waiting for a processor all along each window: always short once a window has passed.
    Serveur.SetAttenteBoucle(TAttenteProcesseur([&] { return horloge; }, [&] { return horloge += 100 * Ms; }));
    constexpr size_t Nombre = 40;
    std::vector<std::unique_ptr<TClientBrut>> clients;
    for (size_t i = 0; i < Nombre; ++i)
        clients.push_back(std::make_unique<TClientBrut>(Serveur.GetPortNum()));
    ASSERT_TRUE(Pomper([&] { return Connexions.size() == Nombre; }));
    for (auto& client : clients)
        client->FinirEnvoi();
    ASSERT_TRUE(Pomper([&] { return Deconnexions.size() == Nombre; }));
    EXPECT_GE(Serveur.FermeturesHorsBoucle(), Nombre / 2);
    Serveur.TerminerEmissionsHorsBoucle();
    for (size_t i = 0; i < Nombre; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Pomper([&] {
            clients[i]->LireDisponible();
            return clients[i]->Ferme;
        }));
    }
}

// A server stopped just after closes went to its senders: they are made before the senders go,
// and every peer gets its end of the stream.
TEST_F(CommunicationTcpBouclage, AServerThatStopsMakesTheClosesItHandedOver)
{
    constexpr int Clients = 6;
    std::vector<std::unique_ptr<TClientBrut>> clients;
    const int avant = DescripteursOuverts();
    {
        TCommunicationTcpServeur serveur{nullptr};
        serveur.SetAdresseLocal(QStringLiteral("127.0.0.1"));
        serveur.SetPortLocal(QStringLiteral("0"));
        std::vector<int32_t> connexions;
        size_t deconnexions = 0;
        serveur.SetAttenteBoucle(JamaisCourte());
        serveur.SurConnexion = [&connexions](TObject*, int32_t AIdent, int32_t) { connexions.push_back(AIdent); };
        serveur.SurDeconnexion = [&deconnexions](TObject*, int32_t, int32_t) { ++deconnexions; };
        ASSERT_TRUE(serveur.Activer(true));
        for (int i = 0; i < Clients; ++i)
            clients.push_back(std::make_unique<TClientBrut>(serveur.GetPortNum()));
        ASSERT_TRUE(Pomper([&] { return connexions.size() == size_t(Clients); }));
        for (int i = 0; i < Clients / 2; ++i)
            clients[size_t(i)]->FinirEnvoi();
        ASSERT_TRUE(Pomper([&] { return deconnexions == size_t(Clients / 2); }));
        EXPECT_GE(serveur.FermeturesHorsBoucle(), 1u);
    }
    for (int i = 0; i < Clients; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Pomper([&] {
            clients[size_t(i)]->LireDisponible();
            return clients[size_t(i)]->Ferme;
        }));
    }
    clients.clear();
    EXPECT_EQ(DescripteursOuverts(), avant);
}

// Several connections at once, each with more than its socket takes: every frame arrives
// whole and in the order it was sent, the ones that came back to the loop thread included.
TEST_F(CommunicationTcpBouclage, FramesHandedOverArriveWholeAndInOrderOnEveryConnection)
{
    Serveur.SetSeuilEmissionsHorsBoucle(0);
    Serveur.SetVoiesEmission(2);
    constexpr int Clients = 5;
    constexpr uint32_t Trames = 60;
    constexpr int Taille = 9000;
    std::vector<std::unique_ptr<TClientBrut>> clients;
    std::vector<TPairBrut> pairs(Clients);
    for (int c = 0; c < Clients; ++c)
        clients.push_back(std::make_unique<TClientBrut>(Serveur.GetPortNum(), 4096));
    ASSERT_TRUE(Pomper([&] { return Connexions.size() == size_t(Clients); }));
    // Round after round over every client, with nobody reading: the sockets fill, and the rest
    // waits in the pending output.
    for (uint32_t t = 0; t < Trames; ++t)
        for (int c = 0; c < Clients; ++c) {
            const QByteArray trame = TrameNumerotee(t, Taille);
            Serveur.EnvoyerOrdreRecord(Serveur.AuClient(Connexions[size_t(c)]), CodeReponseEcho, trame.constData(),
                                       int(trame.size()));
            if (t % 7 == 0)
                TBoucleSockets::Instance().Traiter(0);
        }
    EXPECT_GE(Serveur.EnvoisHorsBoucle(), uint64_t(Clients));
    for (int c = 0; c < Clients; ++c) {
        SCOPED_TRACE(c);
        const auto recues = Reponses(*clients[size_t(c)], pairs[size_t(c)], Trames);
        ASSERT_EQ(recues.size(), size_t(Trames));
        for (uint32_t t = 0; t < Trames; ++t) {
            EXPECT_EQ(NumeroTrame(recues[t]), t);
            EXPECT_TRUE(TrameIntacte(recues[t], Taille)) << t;
        }
    }
    EXPECT_TRUE(Deconnexions.empty());
}

TEST_F(CommunicationTcpBouclage, AConnectionThatLeavesWhileItsFramesAreWithASenderGoesAloneAndQuietly)
{
    Serveur.SetSeuilEmissionsHorsBoucle(0);
    TPairBrut pairReste;
    TClientBrut part(Serveur.GetPortNum(), 4096);
    TClientBrut reste(Serveur.GetPortNum());
    ASSERT_TRUE(Pomper([&] { return Connexions.size() == 2; }));
    const QByteArray trame = TrameNumerotee(1, 20000);
    for (int i = 0; i < 20; ++i)
        Serveur.EnvoyerOrdreRecord(Serveur.AuClient(Connexions[0]), CodeReponseEcho, trame.constData(),
                                   int(trame.size()));
    part.Abandonner();
    for (int i = 0; i < 20; ++i)
        Serveur.EnvoyerOrdreRecord(Serveur.AuClient(Connexions[0]), CodeReponseEcho, trame.constData(),
                                   int(trame.size()));
    ASSERT_TRUE(Pomper([&] { return Deconnexions.size() == 1; }));
    EXPECT_EQ(Deconnexions[0], Connexions[0]);
    Serveur.TerminerEmissionsHorsBoucle();

    reste.Envoyer(pairReste.Trame(CodeEcho, QByteArray("ping")));
    EXPECT_EQ(Reponses(reste, pairReste, 1).size(), 1u);
    EXPECT_EQ(Deconnexions.size(), 1u);
}

// A peer that connects and leaves without reading what it was sent resets its connection: that
// is a departure, not a network error to report. A real failure is still reported.
TEST_F(CommunicationTcpBouclage, APeerThatResetsItsConnectionLeavesWithoutAnErrorReported)
{
    std::vector<std::pair<TErrorEvent, int>> erreurs;
    Serveur.SurErreurSocket = [&erreurs](TObject*, ISocketClient&, TErrorEvent AErreur, int& ACode) {
        erreurs.emplace_back(AErreur, ACode);
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TClientBrut sonde(Serveur.GetPortNum());
        ASSERT_TRUE(Pomper([&] { return Connexions.size() == size_t(i + 1); }));
        // Something it will never read, then a reset.
        Serveur.EnvoyerOrdreRecord(Serveur.AuClient(Connexions.back()), CodeReponseEcho, "abc", 3);
        sonde.Abandonner();
        ASSERT_TRUE(Pomper([&] { return Deconnexions.size() == size_t(i + 1); }));
    }
    EXPECT_TRUE(erreurs.empty());
}

// A peer that resets while the server is still sending to it has gone as much as one whose
// reset the loop sees first: the send that finds the reset, and the broken pipe the next one
// finds, close the connection with nothing reported.
TEST_F(CommunicationTcpBouclage, APeerThatResetsWhileTheServerSendsLeavesWithoutAnErrorReported)
{
    std::vector<std::pair<TErrorEvent, int>> erreurs;
    Serveur.SurErreurSocket = [&erreurs](TObject*, ISocketClient&, TErrorEvent AErreur, int& ACode) {
        erreurs.emplace_back(AErreur, ACode);
    };
    const struct
    {
        const char* Nom;
        int EnvoisApresReset;
        int DemandesHoteAvantReset;
    } cas[] = {
        {"one send after the reset (the reset itself)", 1, 0},
        {"sends after the reset (then a broken pipe)", 3, 0},
        {"host requests, then a reset before their answers are read", 0, 8},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        erreurs.clear();
        const size_t avant = Deconnexions.size();
        TPairBrut pair;
        TClientBrut sonde(Serveur.GetPortNum(), 4096);
        ASSERT_TRUE(Pomper([&] { return Connexions.size() == avant + 1; }));
        const int32_t ident = Connexions.back();
        for (int i = 0; i < c.DemandesHoteAvantReset; ++i)
            sonde.Envoyer(pair.Trame(CM_DEMANDER_HOST, {}));
        sonde.Abandonner();
        // The loop has not looked at the socket since: the sends are the first to meet the reset.
        const QByteArray trame = TrameNumerotee(1, 3000);
        for (int i = 0; i < c.EnvoisApresReset; ++i)
            Serveur.EnvoyerOrdreRecord(Serveur.AuClient(ident), CodeReponseEcho, trame.constData(), int(trame.size()));
        ASSERT_TRUE(Pomper([&] { return Deconnexions.size() == avant + 1; }));
        EXPECT_EQ(Deconnexions.back(), ident);
        for (const auto& [genre, code] : erreurs) {
            ADD_FAILURE() << "reported: kind " << int(genre) << ", code " << code;
        }
    }
}

// A sender's duplicate is a descriptor like the socket's own: it counts against the server's
// limit, none is made past it, and it is given back once its frames have left.
TEST_F(CommunicationTcpBouclage, SendersDuplicatesCountAgainstTheLimitAndAreGivenBackOnceIdle)
{
    Serveur.SetSeuilEmissionsHorsBoucle(0);
    constexpr int Clients = 3;
    std::vector<std::unique_ptr<TClientBrut>> clients;
    std::vector<TPairBrut> pairs(Clients);
    for (int c = 0; c < Clients; ++c)
        clients.push_back(std::make_unique<TClientBrut>(Serveur.GetPortNum()));
    ASSERT_TRUE(Pomper([&] { return Connexions.size() == size_t(Clients); }));
    const auto echos = [&] {
        for (int c = 0; c < Clients; ++c) {
            clients[size_t(c)]->Envoyer(pairs[size_t(c)].Trame(CodeEcho, QByteArray("ping")));
            ASSERT_EQ(Reponses(*clients[size_t(c)], pairs[size_t(c)], 1).size(), 1u);
        }
        Serveur.TerminerEmissionsHorsBoucle();
    };
    echos();
    EXPECT_EQ(Serveur.EnvoisHorsBoucle(), uint64_t(Clients));
    EXPECT_EQ(Serveur.DescripteursConnexions(), 2 * Clients);
    const int avecDuplicatas = DescripteursOuverts();

    // Their frames have left: the sweep gives the duplicates back.
    Serveur.VerifierConnexions();
    Serveur.TerminerEmissionsHorsBoucle();
    EXPECT_EQ(Serveur.DescripteursConnexions(), Clients);
    EXPECT_EQ(DescripteursOuverts(), avecDuplicatas - Clients);

    // At the limit, the loop thread sends itself rather than make a duplicate.
    Serveur.SetNombreMaxConnexions(Clients);
    const uint64_t confiees = Serveur.EnvoisHorsBoucle();
    echos();
    EXPECT_EQ(Serveur.EnvoisHorsBoucle(), confiees);
    EXPECT_EQ(Serveur.DescripteursConnexions(), Clients);
    EXPECT_EQ(DescripteursOuverts(), avecDuplicatas - Clients);
    EXPECT_TRUE(Deconnexions.empty());
}

// A peer that asks and asks without reading its answers, before its connection ciphers: past a
// small pending output the server reads it no more (the socket's read events suspended), so
// its requests wait in the system and slow it down, where the server would otherwise answer
// into memory up to the cap and then cut it off. Once it reads, every answer comes, in order.
TEST_F(CommunicationTcpBouclage, APeerThatDoesNotReadItsAnswersIsReadNoMoreUntilItDoes)
{
    constexpr int Taille = 2000;
    TPairBrut pair;
    TClientBrut client(Serveur.GetPortNum(), 4096);
    ASSERT_TRUE(Pomper([&] { return Connexions.size() == 1; }));
    const int descripteur = [&] {
        // The client's socket, to send without waiting.
        for (int fd = 0; fd < 4096; ++fd) {
            sockaddr_in locale{};
            socklen_t taille = sizeof locale;
            sockaddr_in distante{};
            socklen_t tailleDistante = sizeof distante;
            if (::getsockname(fd, reinterpret_cast<sockaddr*>(&locale), &taille) == 0 &&
                ::getpeername(fd, reinterpret_cast<sockaddr*>(&distante), &tailleDistante) == 0 &&
                ntohs(distante.sin_port) == Serveur.GetPortNum())
                return fd;
        }
        return -1;
    }();
    ASSERT_GE(descripteur, 0);
    // Up to 12 MiB of answers asked for (more than the system's buffers hold on the loopback),
    // as long as the system takes the requests.
    QByteArray reste;
    uint32_t demandes = 0;
    int bloque = 0;
    while (demandes < 6000 && bloque < 20) {
        // One frame at a time: the last one may stay partly sent.
        if (reste.isEmpty())
            reste = pair.Trame(CodeEcho, TrameNumerotee(demandes++, Taille));
        const ssize_t n = ::send(descripteur, reste.constData(), size_t(reste.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
            reste.remove(0, qsizetype(n));
        bloque = n > 0 ? 0 : bloque + 1;
        for (int i = 0; i < 3; ++i)
            TBoucleSockets::Instance().Traiter(0);
    }
    // The server stopped reading before its answers went over the cap, and kept the connection.
    ASSERT_TRUE(Deconnexions.empty()) << demandes;
    const TConnexionTcp* connexion = Serveur.TableClientConnecte()->Connexion(Connexions[0]);
    ASSERT_NE(connexion, nullptr);
    EXPECT_TRUE(connexion->LectureSuspendue);
    EXPECT_LT(connexion->Emission().GetSize(), TailleMaxSortieAvantAuthentification);
    const uint32_t envoyees = demandes - (reste.isEmpty() ? 0 : 1);

    // It reads: what it sent is answered, whole and in order, and it is read again (at the
    // sweep, when what held it back was in the system's queue, which tells nobody it emptied).
    std::vector<TypeMessageRecu> recues;
    ASSERT_TRUE(Pomper([&] {
        for (auto& message : pair.Lire(client.LireDisponible()))
            recues.push_back(std::move(message));
        Serveur.VerifierConnexions();
        return recues.size() >= envoyees || client.Ferme;
    }));
    ASSERT_EQ(recues.size(), size_t(envoyees));
    for (uint32_t i = 0; i < envoyees; ++i) {
        ASSERT_EQ(NumeroTrame(recues[i]), i);
    }
    EXPECT_FALSE(connexion->LectureSuspendue);
    EXPECT_TRUE(Deconnexions.empty());
}

namespace {

// The server's end of a client's connection, found among this process's descriptors by its
// two ports; -1 when none.
int DescripteurServeurDe(uint16_t APortServeur, uint16_t APortClient)
{
    for (int fd = 0; fd < 65536; ++fd) {
        sockaddr_in locale{};
        socklen_t taille = sizeof locale;
        sockaddr_in distante{};
        socklen_t tailleDistante = sizeof distante;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&locale), &taille) == 0 &&
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&distante), &tailleDistante) == 0 &&
            ntohs(locale.sin_port) == APortServeur && ntohs(distante.sin_port) == APortClient)
            return fd;
    }
    return -1;
}

// A service call (CM_ENVOYER_OrdreReseau) with a small order, as a peer sends it before it has
// identified: refused, and answered with the forced answer when it awaits one.
QByteArray AppelAvantIdentification(TPairBrut& APair)
{
    QByteArray donnees(TailleEnteteEnvoiOrdreReseau, '\0');
    auto* p = reinterpret_cast<uint8_t*>(donnees.data());
    p[0] = 1;
    TypeInfosEchange{0, TypeGenreEchange::GE_Unique}.Ecrire(p + 2);
    EcrireChaineCourte128(TypeChaineCourte128(QStringLiteral("TOrdreInvocationService")), p + 7);
    const QByteArray ordre(64, 'o');
    const uint32_t taille = uint32_t(ordre.size());
    std::memcpy(p + 273, &taille, 4);
    return APair.Trame(CM_ENVOYER_OrdreReseau, donnees + ordre);
}

} // namespace

namespace {

// Who hands the answers to the socket: the loop thread (the default threshold, one connection
// mid-handshake), or a sender through a duplicate of the descriptor (every answer handed over).
struct CasContrePression
{
    const char* Nom;
    int SeuilEmissionsHorsBoucle;
};

class ContrePressionBouclage : public CommunicationTcpBouclage, public ::testing::WithParamInterface<CasContrePression>
{};

} // namespace

// Calls before identification, each refused with a forced answer larger than itself, from a
// peer that never reads: the answers the socket takes at once pile up in the system's queue
// for the peer, and they count with the server's own, whichever thread gave them to the system.
// Past the back-pressure threshold the server reads that peer no more, so the system holds
// little for it, while another peer is served; once it reads, what it asked is answered and it
// is read again.
TEST_P(ContrePressionBouclage, AnswersTheSystemHoldsForAPeerThatDoesNotReadCountAgainstItsBackPressure)
{
    Serveur.SetSeuilEmissionsHorsBoucle(GetParam().SeuilEmissionsHorsBoucle);
    constexpr int TailleReponse = 351;
    int reponsesForcees = 0;
    Serveur.LectureReponseAttendue = [](const uint8_t*, uint32_t) { return true; };
    Serveur.FabriqueReponseException = [&](const QString&, TypeChaineCourte128& ANom, QByteArray& AReponse) {
        ++reponsesForcees;
        ANom = QStringLiteral("TOrdreDeclencherException");
        AReponse = QByteArray(TailleReponse, 'x');
        return true;
    };
    Serveur.SurConnexion = [this](TObject*, int32_t AIdent, int32_t) { Connexions.push_back(AIdent); };
    // What such a peer may cost the loop is bounded apart (below): lifted here, the back-pressure
    // alone is what holds it.
    Serveur.SetRefusMaxAvantAuthentification(0);
    Serveur.SetTramesMaxAvantAuthentification(0);
    Serveur.SetTramesAdresseAvantAuthentification(0, 0);
    TPairBrut pair;
    TClientBrut client(Serveur.GetPortNum(), 4096);
    ASSERT_TRUE(Pomper([&] { return Connexions.size() == 1; }));
    const int cote = DescripteurServeurDe(Serveur.GetPortNum(), client.PortLocal());
    ASSERT_GE(cote, 0);
    const QByteArray appel = AppelAvantIdentification(pair);
    QByteArray reste;
    int appels = 0;
    int bloque = 0;
    while (appels < 1500 && bloque < 20) {
        if (reste.isEmpty()) {
            reste = appel;
            ++appels;
        }
        const ssize_t n =
            ::send(client.Descripteur(), reste.constData(), size_t(reste.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
            reste.remove(0, qsizetype(n));
        bloque = n > 0 ? 0 : bloque + 1;
        for (int i = 0; i < 3; ++i)
            TBoucleSockets::Instance().Traiter(0);
    }
    // Until the server has read what it will read of it (a read at a time through its window).
    ASSERT_TRUE(Pomper([&] {
        const TConnexionTcp* lue = Serveur.TableClientConnecte()->Connexion(Connexions[0]);
        return lue == nullptr || lue->LectureSuspendue;
    }));
    int fileSysteme = 0;
    ASSERT_EQ(::ioctl(cote, SIOCOUTQ, &fileSysteme), 0);
    // What the system holds for it stays near the threshold (one read's answers past it at
    // most), wherever the socket took them.
    EXPECT_LE(fileSysteme, int(TailleSortieContrePression) + 64 * 1024) << reponsesForcees << " answers";
    // The answers went the way the case says.
    EXPECT_EQ(Serveur.EnvoisHorsBoucle() > 0, GetParam().SeuilEmissionsHorsBoucle == 0);
    ASSERT_TRUE(Deconnexions.empty());
    const TConnexionTcp* connexion = Serveur.TableClientConnecte()->Connexion(Connexions[0]);
    ASSERT_NE(connexion, nullptr);
    EXPECT_TRUE(connexion->LectureSuspendue);
    // Paused, it holds little of this process's memory (what its last read took, and its own
    // answers the system did not take), and the system keeps little of what it sends for it.
    EXPECT_LE(connexion->Reception().GetSize() + connexion->Emission().GetSize(), 32u * 1024)
        << connexion->Reception().GetSize() << " + " << connexion->Emission().GetSize();
    int reception = 0;
    socklen_t tailleReception = sizeof reception;
    ASSERT_EQ(::getsockopt(cote, SOL_SOCKET, SO_RCVBUF, &reception, &tailleReception), 0);
    EXPECT_LE(reception, 32 * 1024);

    // Another peer is served meanwhile.
    TPairBrut pairAutre;
    TClientBrut autre(Serveur.GetPortNum());
    ASSERT_TRUE(Pomper([&] { return Connexions.size() == 2; }));
    autre.Envoyer(pairAutre.Trame(CM_DEMANDER_HOST, {}));
    std::vector<TypeMessageRecu> hote;
    ASSERT_TRUE(Pomper([&] {
        for (auto& message : pairAutre.Lire(autre.LireDisponible()))
            hote.push_back(std::move(message));
        return !hote.empty();
    }));
    EXPECT_EQ(hote[0].OrdreID, CM_ENVOYER_HOST);

    // It reads: every call it got through is answered, and it is read again.
    const int envoyes = appels - (reste.isEmpty() ? 0 : 1);
    int recues = 0;
    // Through the small window an unauthenticated connection is given, a read at a time: more
    // passes than the others need.
    for (int i = 0; i < 20000 && recues < envoyes && !client.Ferme; ++i) {
        for (const auto& message : pair.Lire(client.LireDisponible()))
            recues += message.OrdreID == CM_REPONDRE_OrdreReseau ? 1 : 0;
        Serveur.VerifierConnexions();
        TBoucleSockets::Instance().Traiter(1);
    }
    EXPECT_EQ(recues, envoyes);
    EXPECT_FALSE(connexion->LectureSuspendue);
    EXPECT_TRUE(Deconnexions.empty());
}

INSTANTIATE_TEST_SUITE_P(ParQuiEnvoie, ContrePressionBouclage,
                         ::testing::Values(CasContrePression{"SentByTheLoop", 2},
                                           CasContrePression{"SentThroughASendersDuplicate", 0}),
                         [](const ::testing::TestParamInfo<CasContrePression>& AInfo) { return AInfo.param.Nom; });

// The receive buffer is bounded by hand only until the connection is authenticated: a size set
// by hand stays fixed for the socket's life and caps the window at net.core.rmem_max, so a
// distant client's large frames crawl. Once authenticated the buffer is the system's to tune
// again, and it grows under a transfer.
TEST_F(CommunicationTcpBouclage, AnAuthenticatedConnectionsReceiveBufferIsLeftToTheSystemsTuning)
{
    // The kernel's SOCK_RCVBUF_LOCK, as SO_BUF_LOCK tells it.
    constexpr int OptionVerrous = 72;
    constexpr int VerrouReception = 2;
    const auto verrous = [](int AHandle) {
        int valeur = -1;
        socklen_t taille = sizeof valeur;
        return ::getsockopt(AHandle, SOL_SOCKET, OptionVerrous, &valeur, &taille) == 0 ? valeur : -1;
    };
    const auto tampon = [](int AHandle) {
        int valeur = 0;
        socklen_t taille = sizeof valeur;
        ::getsockopt(AHandle, SOL_SOCKET, SO_RCVBUF, &valeur, &taille);
        return valeur;
    };
    TPairBrut pair;
    TClientBrut client(Serveur.GetPortNum());
    ASSERT_TRUE(Pomper([&] { return Connexions.size() == 1; }));
    const int cote = DescripteurServeurDe(Serveur.GetPortNum(), client.PortLocal());
    ASSERT_GE(cote, 0);
    // Accepted, not yet read as authenticated: small, and fixed.
    ASSERT_GE(verrous(cote), 0) << "a kernel without SO_BUF_LOCK";
    EXPECT_NE(verrous(cote) & VerrouReception, 0);
    EXPECT_LE(tampon(cote), 32 * 1024);

    client.Envoyer(pair.Trame(CodeEcho, Aleatoire(100, 2)));
    ASSERT_EQ(Reponses(client, pair, 1).size(), 1u);
    EXPECT_EQ(verrous(cote) & VerrouReception, 0);
    const int initial = tampon(cote);

    // 32 MiB of echoes, sent as fast as the server reads them and read back as they come.
    const QByteArray trame = pair.Trame(CodeEcho, Aleatoire(60000, 3));
    constexpr int Trames = 560;
    QByteArray flux;
    for (int i = 0; i < 8; ++i)
        flux += trame;
    int envoyees = 0;
    int recues = 0;
    qsizetype position = 0;
    for (int tour = 0; tour < 100000 && recues < Trames && !client.Ferme; ++tour) {
        if (envoyees < Trames) {
            const ssize_t n = ::send(client.Descripteur(), flux.constData() + position, size_t(flux.size() - position),
                                     MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0 && (position += n) == flux.size()) {
                position = 0;
                envoyees += 8;
            }
        }
        // What the system still holds for the client pauses the reading until the next check.
        Serveur.VerifierConnexions();
        TBoucleSockets::Instance().Traiter(0);
        recues += int(pair.Lire(client.LireDisponible()).size());
    }
    ASSERT_EQ(recues, Trames) << envoyees << " sent";
    EXPECT_EQ(verrous(cote) & VerrouReception, 0);
    EXPECT_GT(tampon(cote), initial) << "after the transfer";
}

// One unauthenticated connection streaming host requests, as fast as the loopback takes them:
// past its allowance it is closed, and none of what it sent after is handled.
TEST_F(CommunicationTcpBouclage, AConnectionStreamingHostRequestsBeforeAuthenticationIsClosedAndReadNoMore)
{
    Serveur.SurConnexion = [this](TObject*, int32_t AIdent, int32_t) { Connexions.push_back(AIdent); };
    TPairBrut pair;
    TClientBrut client(Serveur.GetPortNum());
    ASSERT_TRUE(Pomper([&] { return Connexions.size() == 1; }));
    QByteArray flot;
    for (int i = 0; i < 2000; ++i)
        flot += pair.Trame(CM_DEMANDER_HOST, {});
    int envoyes = 0;
    for (int tour = 0; tour < 50 && !client.Ferme; ++tour) {
        const ssize_t n =
            ::send(client.Descripteur(), flot.constData(), size_t(flot.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        envoyes += n > 0 ? 1 : 0;
        for (int i = 0; i < 5; ++i)
            TBoucleSockets::Instance().Traiter(0);
        client.LireDisponible();
    }
    ASSERT_TRUE(Pomper([&] {
        client.LireDisponible();
        return client.Ferme;
    }));
    EXPECT_GT(envoyes, 0);
    EXPECT_EQ(Serveur.TramesTraitees(), uint64_t(RafaleDemandesHost) + 1);
    EXPECT_EQ(Serveur.FermeturesAvantAuthentification(), 1u);
    EXPECT_EQ(Deconnexions, std::vector<int32_t>{Connexions[0]});
}

namespace {

// What a test does with a server of its own held to its limit, the connections and disconnections
// noted in order.
using TypeCorpsServeurALimite = std::function<void(
    TCommunicationTcpServeur& AServeur, std::vector<int32_t>& AConnexions, std::vector<int32_t>& ADeconnexions)>;

// Runs ACorps over a server of its own beside the fixture's, held to ALimite connections
// (ASeuilEmissions: its SetSeuilEmissionsHorsBoucle), which the body activates once it has set what
// it adds; then ends the server and its senders, for every descriptor it held to be seen given back.
void EssayerServeurALimite(int ALimite, int ASeuilEmissions, const TypeCorpsServeurALimite& ACorps)
{
    const int avant = DescripteursOuverts();
    {
        TCommunicationTcpServeur serveur{nullptr};
        std::vector<int32_t> connexions, deconnexions;
        serveur.SetAdresseLocal(QStringLiteral("127.0.0.1"));
        serveur.SetPortLocal(QStringLiteral("0"));
        serveur.SetAttenteBoucle(JamaisCourte());
        serveur.SetSeuilEmissionsHorsBoucle(ASeuilEmissions);
        serveur.SetNombreMaxConnexions(ALimite);
        serveur.SurConnexion = [&connexions](TObject*, int32_t AIdent, int32_t) { connexions.push_back(AIdent); };
        serveur.SurDeconnexion = [&deconnexions](TObject*, int32_t AIdent, int32_t) { deconnexions.push_back(AIdent); };
        ACorps(serveur, connexions, deconnexions);
        serveur.TerminerEmissionsHorsBoucle();
    }
    // A body stopped by a failed assertion has said what went wrong; what it held says no more.
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(DescripteursOuverts(), avant);
}

// A few passes more, for a close the acceptance would have made to be seen: the login still open
// and the two that went before it the only ones gone, the server within its limit.
void VerifierLoginGardeALaLimite(const TCommunicationTcpServeur& AServeur, int ALimite, TClientBrut& ALogin,
                                 int32_t AIdentLogin, const std::vector<int32_t>& ADeconnexions)
{
    for (int i = 0; i < 20; ++i)
        TBoucleSockets::Instance().Traiter(5);
    ALogin.LireDisponible();
    EXPECT_FALSE(ALogin.Ferme);
    EXPECT_EQ(ADeconnexions.size(), 2u);
    EXPECT_EQ(std::count(ADeconnexions.begin(), ADeconnexions.end(), AIdentLogin), 0);
    EXPECT_LE(AServeur.DescripteursConnexions(), ALimite);
}

} // namespace

// A server at its limit gives a closed connection's descriptor back at once rather than through
// a sender: under a crowd each newcomer closes a handshake to make room, and closes waiting for a
// busy sender held descriptors past the limit, until the system refused whichever connection
// came next, a lawful login among them.
TEST_F(CommunicationTcpBouclage, AServerAtItsLimitGivesADescriptorBackAtOnce)
{
    constexpr int Limite = 4;
    EssayerServeurALimite(
        Limite, 1,
        [&](TCommunicationTcpServeur& serveur, std::vector<int32_t>& connexions, std::vector<int32_t>& deconnexions) {
            ASSERT_TRUE(serveur.Activer(true));
            std::vector<std::unique_ptr<TClientBrut>> clients;
            for (int i = 0; i < Limite; ++i)
                clients.push_back(std::make_unique<TClientBrut>(serveur.GetPortNum()));
            ASSERT_TRUE(Pomper([&] { return connexions.size() == size_t(Limite); }));
            // The stalest handshake gives way to each newcomer (below the limit its close would go to
            // a sender, others being mid-handshake: the table above), closed on the loop thread, and
            // no more of them than newcomers.
            for (int i = 0; i < 3; ++i)
                clients.push_back(std::make_unique<TClientBrut>(serveur.GetPortNum()));
            ASSERT_TRUE(Pomper([&] { return connexions.size() == size_t(Limite + 3); }));
            EXPECT_EQ(deconnexions.size(), 3u);
            EXPECT_EQ(serveur.FermeturesHorsBoucle(), 0u);
            EXPECT_LE(serveur.DescripteursConnexions(), Limite);
        });
}

// A newcomer at the server's limit looks at a few of the senders' channels for idle ones, never at
// all of them: under a crowd they are those of every connection sent to lately.
TEST_F(CommunicationTcpBouclage, ANewcomerAtTheLimitLooksAtAFewChannelsNotAtAll)
{
    constexpr int Envoyees = 50;
    constexpr int Limite = 2 * Envoyees + 10;
    EssayerServeurALimite(
        Limite, 0,
        [&](TCommunicationTcpServeur& serveur, std::vector<int32_t>& connexions, std::vector<int32_t>& deconnexions) {
            ASSERT_TRUE(serveur.Activer(true));
            serveur.RetenirEmissionsHorsBoucle(true);
            std::vector<std::unique_ptr<TClientBrut>> clients;
            for (int i = 0; i < Envoyees; ++i)
                clients.push_back(std::make_unique<TClientBrut>(serveur.GetPortNum()));
            ASSERT_TRUE(Pomper([&] { return connexions.size() == size_t(Envoyees); }));
            // A frame for each, held by its sender: as many channels, none idle.
            const QByteArray trame = TrameNumerotee(1, 100);
            for (const int32_t ident : connexions)
                serveur.EnvoyerOrdreRecord(serveur.AuClient(ident), CodeReponseEcho, trame.constData(),
                                           int(trame.size()));
            ASSERT_EQ(serveur.EnvoisHorsBoucle(), uint64_t(Envoyees));
            // Up to the limit, then newcomers past it, each making room.
            constexpr int Nouveaux = 20;
            const int jusquALaLimite = Limite - serveur.DescripteursConnexions();
            for (int i = 0; i < jusquALaLimite; ++i)
                clients.push_back(std::make_unique<TClientBrut>(serveur.GetPortNum()));
            ASSERT_TRUE(Pomper([&] { return connexions.size() == size_t(Envoyees + jusquALaLimite); }));
            const uint64_t avant = serveur.CanauxExamines();
            for (int i = 0; i < Nouveaux; ++i)
                clients.push_back(std::make_unique<TClientBrut>(serveur.GetPortNum()));
            ASSERT_TRUE(Pomper([&] { return connexions.size() == size_t(Envoyees + jusquALaLimite + Nouveaux); }));
            EXPECT_EQ(deconnexions.size(), size_t(Nouveaux));
            EXPECT_LE(serveur.CanauxExamines() - avant,
                      uint64_t(Nouveaux) * TCommunicationTcpServeur::CanauxExaminesParNouveau);
            serveur.RetenirEmissionsHorsBoucle(false);
        });
}

// Closes a busy sender has not made yet are made by the server at its limit before any
// connection under way gives way: a crowd that comes and goes hands the senders thousands of
// closes a second, and on a busy machine those held the server full while a few connections
// stood under way, a lawful login among them.
TEST_F(CommunicationTcpBouclage, AServerAtItsLimitMakesTheClosesItsSendersHaveNotMadeBeforeAHandshakeGoes)
{
    constexpr int Limite = 4;
    EssayerServeurALimite(
        Limite, 1,
        [&](TCommunicationTcpServeur& serveur, std::vector<int32_t>& connexions, std::vector<int32_t>& deconnexions) {
            ASSERT_TRUE(serveur.Activer(true));
            serveur.RetenirEmissionsHorsBoucle(true);
            TClientBrut login(serveur.GetPortNum());
            ASSERT_TRUE(Pomper([&] { return connexions.size() == 1; }));
            const int32_t identLogin = connexions[0];
            // Two that come and go: their closes wait with the held senders.
            {
                TClientBrut passant1(serveur.GetPortNum()), passant2(serveur.GetPortNum());
                ASSERT_TRUE(Pomper([&] { return connexions.size() == 3; }));
            }
            ASSERT_TRUE(Pomper([&] { return deconnexions.size() == 2; }));
            ASSERT_EQ(serveur.FermeturesHorsBoucle(), 2u);
            ASSERT_EQ(serveur.DescripteursConnexions(), 3);
            // Two newcomers: the second finds the server past its limit.
            TClientBrut nouveau1(serveur.GetPortNum()), nouveau2(serveur.GetPortNum());
            ASSERT_TRUE(Pomper([&] { return connexions.size() == 5; }));
            VerifierLoginGardeALaLimite(serveur, Limite, login, identLogin, deconnexions);
            EXPECT_NE(serveur.TableClientConnecte()->ParIdent(identLogin), nullptr);
        });
}

// The duplicates a held sender has not closed yet, those of connections gone whose frames had
// all left, are closed by the server at its limit before a handshake under way gives way: under
// a crowd that is answered, each connection that came and went leaves one behind it.
TEST_F(CommunicationTcpBouclage, AServerAtItsLimitClosesTheIdleDuplicatesItsSendersHaveNotClosedBeforeAHandshakeGoes)
{
    constexpr int Limite = 6;
    // Every frame and every close goes to a sender.
    EssayerServeurALimite(
        Limite, 0,
        [&](TCommunicationTcpServeur& serveur, std::vector<int32_t>& connexions, std::vector<int32_t>& deconnexions) {
            std::vector<int32_t> authentifiees;
            DefinirEcho(serveur);
            serveur.SurConnexion = [&](TObject*, int32_t AIdent, int32_t) {
                connexions.push_back(AIdent);
                // The two that echo are logged in; the others stay under way.
                if (std::find(authentifiees.begin(), authentifiees.end(), AIdent) == authentifiees.end() &&
                    (connexions.size() == 2 || connexions.size() == 3)) {
                    authentifiees.push_back(AIdent);
                    serveur.TableClientConnecte()->ParIdent(AIdent)->EtapeAuthentification =
                        TypeEtapeAuthentification::EA_Authentifie;
                }
            };
            ASSERT_TRUE(serveur.Activer(true));
            TClientBrut login(serveur.GetPortNum());
            ASSERT_TRUE(Pomper([&] { return connexions.size() == 1; }));
            const int32_t identLogin = connexions[0];
            // Two that come, are answered by a sender and go: each leaves its socket's close and its
            // duplicate's with the held senders.
            {
                TPairBrut pair1, pair2;
                TClientBrut passant1(serveur.GetPortNum()), passant2(serveur.GetPortNum());
                ASSERT_TRUE(Pomper([&] { return connexions.size() == 3; }));
                passant1.Envoyer(pair1.Trame(CodeEcho, QByteArray("ping")));
                passant2.Envoyer(pair2.Trame(CodeEcho, QByteArray("ping")));
                size_t recues = 0;
                ASSERT_TRUE(Pomper([&] {
                    recues +=
                        pair1.Lire(passant1.LireDisponible()).size() + pair2.Lire(passant2.LireDisponible()).size();
                    return recues == 2;
                }));
                serveur.TerminerEmissionsHorsBoucle();
                ASSERT_EQ(serveur.EnvoisHorsBoucle(), 2u);
                serveur.RetenirEmissionsHorsBoucle(true);
            }
            ASSERT_TRUE(Pomper([&] { return deconnexions.size() == 2; }));
            ASSERT_EQ(serveur.FermeturesHorsBoucle(), 2u);
            ASSERT_EQ(serveur.DescripteursConnexions(), 5);
            // Four newcomers: the second and the fourth find the server past its limit.
            std::vector<std::unique_ptr<TClientBrut>> nouveaux;
            for (int i = 0; i < 4; ++i) {
                nouveaux.push_back(std::make_unique<TClientBrut>(serveur.GetPortNum()));
                ASSERT_TRUE(Pomper([&] { return connexions.size() == size_t(4 + i); }));
            }
            VerifierLoginGardeALaLimite(serveur, Limite, login, identLogin, deconnexions);
        });
}

namespace {

// All a peer end reads until the stream's end (bounded passes, the sender being another thread).
QByteArray LireJusquALaFin(int ADescripteur)
{
    QByteArray octets;
    char bloc[256];
    for (int i = 0; i < 2000; ++i) {
        pollfd attente{ADescripteur, POLLIN, 0};
        if (::poll(&attente, 1, 5) <= 0)
            continue;
        const ssize_t n = ::recv(ADescripteur, bloc, sizeof bloc, MSG_DONTWAIT);
        if (n == 0)
            return octets;
        if (n > 0)
            octets.append(bloc, int(n));
    }
    return octets + "<no end>";
}

} // namespace

// At the server's limit every close waiting for a held sender that nothing needs any more is made
// at once: a socket's own descriptor, and a duplicate whose frames have all left (its close
// handed in when its connection went, or by the sweep of idle ones); one with frames still
// queued waits for them, which leave whole and in order.
TEST(EmissionsHorsBoucle, TheClosesNotMadeYetAreMadeAtOnceSaveADuplicateWithFramesStillQueued)
{
    std::vector<std::pair<uint64_t, int>> retours;
    TEmissionsHorsBoucle emissions(2, [&](uint64_t ANumero, const QByteArray&, int, int AErreur) {
        retours.emplace_back(ANumero, AErreur);
    });
    int oisive[2], occupee[2], seul[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, oisive), 0);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, occupee), 0);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, seul), 0);
    const auto canalOisif = emissions.Ouvrir(oisive[0], 1);
    const auto canalOccupe = emissions.Ouvrir(occupee[0], 2);
    ASSERT_TRUE(canalOisif && canalOccupe);
    emissions.Envoyer(canalOisif, QByteArray("x"));
    emissions.Terminer();
    ASSERT_EQ(canalOisif->EnVol(), 0);

    emissions.Retenir(true);
    emissions.Envoyer(canalOccupe, QByteArray("1"));
    emissions.FermerDescripteur(seul[0]);
    emissions.Envoyer(canalOccupe, QByteArray("2"));
    emissions.Fermer(canalOisif);
    emissions.FermerDescripteur(oisive[0], canalOisif);
    emissions.Fermer(canalOccupe);
    emissions.FermerDescripteur(occupee[0], canalOccupe);
    ASSERT_EQ(emissions.DescripteursTenus(), 5);

    EXPECT_EQ(emissions.FermerDescripteursEnAttente(), 4);
    EXPECT_EQ(emissions.DescripteursTenus(), 1);
    // Nothing is left of the idle connection's socket: its peer sees the end at once.
    EXPECT_EQ(LireJusquALaFin(oisive[1]), QByteArray("x"));
    EXPECT_EQ(LireJusquALaFin(seul[1]), QByteArray());

    emissions.Retenir(false);
    emissions.Terminer();
    EXPECT_EQ(LireJusquALaFin(occupee[1]), QByteArray("12"));
    EXPECT_EQ(emissions.DescripteursTenus(), 0);
    EXPECT_TRUE(retours.empty());
    for (const int fin : {oisive[1], occupee[1], seul[1]})
        ::close(fin);
}

// A server at its limit asks for the closes waiting at every newcomer: what it looks at is those
// closes, never the frames queued for the other connections, however many a held sender has.
TEST(EmissionsHorsBoucle, FindingTheClosesLooksAtThemAloneNotAtTheFramesQueuedForOthers)
{
    TEmissionsHorsBoucle emissions(1, [](uint64_t, const QByteArray&, int, int) {});
    int occupee[2], parties[3][2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, occupee), 0);
    const auto canalOccupe = emissions.Ouvrir(occupee[0], 1);
    ASSERT_TRUE(canalOccupe);
    emissions.Retenir(true);
    constexpr int Trames = 100;
    for (int i = 0; i < Trames; ++i)
        emissions.Envoyer(canalOccupe, QByteArray("t"));
    int fermes = 0;
    for (auto& paire : parties) {
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paire), 0);
        emissions.FermerDescripteur(paire[0]);
        // Newcomers, one after the other: the first finds the close, the others nothing.
        for (int nouveau = 0; nouveau < 10; ++nouveau)
            fermes += emissions.FermerDescripteursEnAttente();
    }
    EXPECT_EQ(fermes, 3);
    EXPECT_LE(emissions.FermeturesExaminees(), 3u);
    for (auto& paire : parties) {
        EXPECT_EQ(LireJusquALaFin(paire[1]), QByteArray());
        ::close(paire[1]);
    }
    emissions.Fermer(canalOccupe);
    emissions.FermerDescripteur(occupee[0], canalOccupe);
    emissions.Retenir(false);
    emissions.Terminer();
    EXPECT_EQ(LireJusquALaFin(occupee[1]), QByteArray(Trames, 't'));
    EXPECT_EQ(emissions.DescripteursTenus(), 0);
    ::close(occupee[1]);
}

// Waiting for the senders to finish cannot wait for ever on senders a test still holds.
TEST(EmissionsHorsBoucle, WaitingForTheSendersEndsWhileTheyAreHeld)
{
    TEmissionsHorsBoucle emissions(1, [](uint64_t, const QByteArray&, int, int) {});
    int paire[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paire), 0);
    emissions.Retenir(true);
    emissions.FermerDescripteur(paire[0]);
    auto fin = std::async(std::launch::async, [&emissions] { emissions.Terminer(); });
    const bool terminee = fin.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(terminee);
    if (!terminee) {
        emissions.Retenir(false);
    }
    fin.get();
    EXPECT_EQ(emissions.DescripteursTenus(), 0);
    EXPECT_EQ(LireJusquALaFin(paire[1]), QByteArray());
    ::close(paire[1]);
}

// Newcomers are let in before the connections already there are read: in a pass of the loop,
// a connection waiting in the listen queue is accepted before any frame is handled, however
// many established connections have frames waiting; the rest of the queue is accepted in the
// same pass, once those frames are handled (a crowd's newcomers never wait a pass each).
TEST_F(CommunicationTcpBouclage, NewcomersAreAcceptedBeforeTheEstablishedConnectionsAreRead)
{
    std::vector<uint64_t> traiteesALaConnexion;
    Serveur.SurConnexion = [&](TObject*, int32_t AIdent, int32_t) {
        Connexions.push_back(AIdent);
        traiteesALaConnexion.push_back(Serveur.TramesTraitees());
    };
    TPairBrut pair;
    std::vector<std::unique_ptr<TClientBrut>> etablis;
    for (int i = 0; i < 8; ++i)
        etablis.push_back(std::make_unique<TClientBrut>(Serveur.GetPortNum()));
    ASSERT_TRUE(Pomper([&] { return Connexions.size() == etablis.size(); }));
    traiteesALaConnexion.clear();
    for (auto& client : etablis)
        client->Envoyer(pair.Trame(CM_ORDRE_NUL, {}));
    std::vector<std::unique_ptr<TClientBrut>> nouveaux;
    for (int i = 0; i < 12; ++i) {
        nouveaux.push_back(std::make_unique<TClientBrut>(Serveur.GetPortNum()));
        ASSERT_TRUE(nouveaux.back()->Connecte);
    }
    // The system has completed every connection and holds every frame: one pass.
    pollfd attente{TBoucleSockets::Instance().HandleEpoll(), POLLIN, 0};
    ASSERT_EQ(::poll(&attente, 1, 1000), 1);
    TBoucleSockets::Instance().Traiter(0);
    std::vector<uint64_t> attendu(nouveaux.size(), etablis.size());
    attendu.front() = 0;
    EXPECT_EQ(traiteesALaConnexion, attendu);
    EXPECT_EQ(Serveur.TramesTraitees(), etablis.size());
}

// A server stopped with frames still with its senders: they leave first, whole, then each
// connection ends.
TEST_F(CommunicationTcpBouclage, AServerThatStopsLetsItsSendersFinishThenCloses)
{
    constexpr int Clients = 4;
    constexpr uint32_t Trames = 30;
    constexpr int Taille = 3000;
    std::vector<std::unique_ptr<TClientBrut>> clients;
    std::vector<TPairBrut> pairs(Clients);
    {
        TCommunicationTcpServeur serveur{nullptr};
        serveur.SetAdresseLocal(QStringLiteral("127.0.0.1"));
        serveur.SetPortLocal(QStringLiteral("0"));
        serveur.SetSeuilEmissionsHorsBoucle(0);
        std::vector<int32_t> connexions;
        serveur.SurConnexion = [&connexions](TObject*, int32_t AIdent, int32_t) { connexions.push_back(AIdent); };
        ASSERT_TRUE(serveur.Activer(true));
        for (int c = 0; c < Clients; ++c)
            clients.push_back(std::make_unique<TClientBrut>(serveur.GetPortNum()));
        ASSERT_TRUE(Pomper([&] { return connexions.size() == size_t(Clients); }));
        for (uint32_t t = 0; t < Trames; ++t)
            for (const int32_t ident : connexions) {
                const QByteArray trame = TrameNumerotee(t, Taille);
                serveur.EnvoyerOrdreRecord(serveur.AuClient(ident), CodeReponseEcho, trame.constData(),
                                           int(trame.size()));
            }
        EXPECT_EQ(serveur.EnvoisHorsBoucle(), uint64_t(Clients) * Trames);
    }
    for (int c = 0; c < Clients; ++c) {
        SCOPED_TRACE(c);
        std::vector<TypeMessageRecu> recues;
        ASSERT_TRUE(Pomper([&] {
            for (auto& message : pairs[size_t(c)].Lire(clients[size_t(c)]->LireDisponible()))
                recues.push_back(std::move(message));
            return clients[size_t(c)]->Ferme;
        }));
        ASSERT_EQ(recues.size(), size_t(Trames));
        for (uint32_t t = 0; t < Trames; ++t) {
            EXPECT_EQ(NumeroTrame(recues[t]), t);
        }
    }
}

namespace {

constexpr uint32_t CodeGrand = 0x7FFF2;

// Logged-in connections whose frames are ciphered, and an order that takes a frame as large as
// the protocol allows: what the server handles is noted in order, each answered with an echo.
class GrandesTramesBouclage : public CommunicationTcpBouclage
{
protected:
    void SetUp() override
    {
        CommunicationTcpBouclage::SetUp();
        Serveur.DefinirOrdreReseau(CodeGrand, QStringLiteral("grand"), 0, PlafondTailleOrdre,
                                   [this](const sockaddr_in&, const TypeInfosEchange& AInfos, uint32_t,
                                          const void*, uint32_t ATaille) {
                                       Evenements.push_back("grand " + std::to_string(AInfos.IdentConnexion) + " " +
                                                            std::to_string(ATaille));
                                       Serveur.EnvoyerOrdreRecord(Serveur.AuClient(AInfos.IdentConnexion),
                                                                  CodeReponseEcho, "ok", 2);
                                       return true;
                                   });
        Chiffre.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
        Chiffre.Cle = TypeChaineCourte60(QStringLiteral("cle-grandes-trames"));
    }

    // A client connected, its frames to the server ciphered from now on (its answers stay
    // clear, for the raw client to read).
    std::unique_ptr<TClientBrut> ConnecterChiffre()
    {
        auto client = std::make_unique<TClientBrut>(Serveur.GetPortNum());
        const size_t avant = Connexions.size();
        EXPECT_TRUE(Pomper([&] { return Connexions.size() > avant; }));
        Serveur.TableClientConnecte()->ParIdent(Connexions.back())->InfosFluxDonnees.Format[SensReception] = Chiffre;
        return client;
    }
    QByteArray TrameChiffree(uint32_t ACode, const QByteArray& ADonnees)
    {
        QByteArray trame;
        EXPECT_TRUE(TCommunicationTrames::PreparerTrameDestinataire(Pair.Trame(ACode, ADonnees), Chiffre, trame));
        return trame;
    }

    // What each client still has to send, sent as its socket takes it while the loop runs,
    // until the condition holds.
    struct TypeEnvoi
    {
        TClientBrut* Client;
        QByteArray Octets;
        qsizetype Position = 0;
    };
    // As much of the frame as the sockets take before the loop looks.
    static void RemplirSocket(TypeEnvoi& AEnvoi)
    {
        for (ssize_t n = 1; n > 0 && AEnvoi.Position < AEnvoi.Octets.size();) {
            n = ::send(AEnvoi.Client->Descripteur(), AEnvoi.Octets.constData() + AEnvoi.Position,
                       size_t(AEnvoi.Octets.size() - AEnvoi.Position), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0)
                AEnvoi.Position += n;
        }
    }
    bool EnvoyerEnPompant(std::vector<TypeEnvoi>& AEnvois, const std::function<bool()>& ACondition)
    {
        for (int i = 0; i < 20000; ++i) {
            for (TypeEnvoi& envoi : AEnvois)
                if (envoi.Position < envoi.Octets.size()) {
                    const ssize_t n =
                        ::send(envoi.Client->Descripteur(), envoi.Octets.constData() + envoi.Position,
                               size_t(envoi.Octets.size() - envoi.Position), MSG_DONTWAIT | MSG_NOSIGNAL);
                    if (n > 0)
                        envoi.Position += n;
                }
            if (ACondition())
                return true;
            TBoucleSockets::Instance().Traiter(1);
        }
        return ACondition();
    }

    // A large frame sent on a new connection as its socket takes it, first in its read, after its
    // first 3 bytes alone (read by the loop before the rest comes) or behind two small frames: it
    // is answered, and the reading thread received all of its payload but a first piece.
    enum class TypePlaceTrame { Premiere, Coupee, Derriere };
    void VerifierPremierMorceauSeulSurBoucle(const QByteArray& AGrande, TypePlaceTrame APlace, int ATailleDonnees)
    {
        Evenements.clear();
        TClientBrut* client = ConnecterAppele();
        const TConnexionTcp* connexion = Serveur.TableClientConnecte()->Connexion(Connexions.back());
        ASSERT_NE(connexion, nullptr);
        QByteArray trame = AGrande;
        size_t attendus = 1;
        if (APlace == TypePlaceTrame::Coupee) {
            ASSERT_EQ(::send(client->Descripteur(), AGrande.constData(), 3, MSG_NOSIGNAL), 3);
            ASSERT_TRUE(Pomper([&] { return connexion->Reception().GetSize() == 3; }));
            trame = AGrande.mid(3);
        } else if (APlace == TypePlaceTrame::Derriere) {
            trame = TrameChiffree(CodeGrand, Aleatoire(100, 43)) + TrameChiffree(CodeGrand, Aleatoire(200, 44)) +
                    AGrande;
            attendus = 3;
        }
        std::vector<TypeEnvoi> envois{{client, trame}};
        RemplirSocket(envois[0]);
        ASSERT_GT(envois[0].Position, qsizetype(TailleMaxLectureSocket));
        const uint64_t avant = Serveur.OctetsLusHorsBoucle();
        ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Evenements.size() == attendus; }));
        ASSERT_EQ(Reponses(*client, Pair, attendus).size(), attendus);
        const uint64_t charge = uint64_t(AGrande.size()) - TailleEnteteTrame;
        EXPECT_GE(Serveur.OctetsLusHorsBoucle() - avant, charge - TBufferDynamique::TailleLectureInitiale);
        EXPECT_EQ(Evenements.back(),
                  "grand " + std::to_string(Connexions.back()) + " " + std::to_string(ATailleDonnees));
    }

    // A client connected as ConnecterChiffre, kept by the fixture, that has had a call answered,
    // as a logged-in client's connection has: its first read lifts the bound on what the system
    // receives for it before authentication (a frame sent at once into the bounded window
    // crawled in on the system's window probes).
    TClientBrut* ConnecterAppele()
    {
        ClientsGardes.push_back(ConnecterChiffre());
        TClientBrut* client = ClientsGardes.back().get();
        client->Envoyer(TrameChiffree(CodeEcho, QByteArray(10, 'e')));
        EXPECT_EQ(Reponses(*client, Pair, 1).size(), 1u);
        return client;
    }
    // A frame's data under the off-loop threshold, and data above it that compresses to a frame
    // under it on the wire (its message's head alone tells it is large).
    struct TypeDonneesTrame
    {
        const char* Nom;
        QByteArray Octets;
        bool Grandes;
    };
    static std::vector<TypeDonneesTrame> PetitesEtGrandesDonnees(uint32_t AGraine)
    {
        constexpr int Grande = 3 * 1024 * 1024;
        return {{"small data", Aleatoire(20 * 1024, AGraine), false},
                {"large data", Aleatoire(16 * 1024, AGraine + 1) + QByteArray(Grande - 16 * 1024, '\0'), true}};
    }

    TPairBrut Pair;
    TypeFormatFluxDonnees Chiffre;
    std::vector<std::string> Evenements;
    std::vector<std::unique_ptr<TClientBrut>> ClientsGardes;
};

} // namespace

// Large frames sent at once whose payloads together go past the budget of frames, the first one
// sent but for its end, so that what it holds and the others' first bytes fill the budget: each
// is answered, the others while the first waits for its end, none is cut, and what another
// connection sends meanwhile is served.
TEST_F(GrandesTramesBouclage, LargeFramesBeyondTheBudgetTogetherAreAllAnsweredInTurnAndOthersServedMeanwhile)
{
    constexpr int Taille = 2 * 1024 * 1024;
    Serveur.SetBudgetTramesPartielles(3 * 1024 * 1024);
    for (const int emetteurs : {2, 4}) {
        SCOPED_TRACE(emetteurs);
        Evenements.clear();
        Deconnexions.clear();
        std::vector<std::unique_ptr<TClientBrut>> clients;
        std::vector<int32_t> idents;
        std::vector<TypeEnvoi> envois;
        for (int i = 0; i < emetteurs; ++i) {
            clients.push_back(ConnecterChiffre());
            idents.push_back(Connexions.back());
        }
        const auto autre = ConnecterChiffre();
        // The first frame but for its last 64 KiB: it holds the room for what it sent.
        const QByteArray premiere = TrameChiffree(CodeGrand, Aleatoire(Taille, 11));
        envois.push_back({clients[0].get(), premiere.left(premiere.size() - 64 * 1024)});
        ASSERT_TRUE(EnvoyerEnPompant(envois, [&] {
            return Serveur.LecturesEnCours() == 1 && Serveur.OctetsEnDecodage() >= uint64_t(Taille) - 64 * 1024;
        }));
        for (int i = 1; i < emetteurs; ++i)
            envois.push_back({clients[size_t(i)].get(), TrameChiffree(CodeGrand, Aleatoire(Taille, uint32_t(11 + i)))});
        // Another connection's order is served while they wait or are read.
        autre->Envoyer(TrameChiffree(CodeEcho, QByteArray(100, 'e')));
        ASSERT_EQ(Reponses(*autre, Pair, 1).size(), 1u);
        ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Evenements.size() == size_t(emetteurs - 1); }))
            << Evenements.size() << " handled, " << Serveur.LecturesEnAttenteDePlace() << " waiting";
        // The first frame's end: it is answered last.
        envois[0].Octets = premiere;
        ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Evenements.size() == size_t(emetteurs); }))
            << Evenements.size() << " handled";
        EXPECT_EQ(Evenements.back(), "grand " + std::to_string(idents[0]) + " " + std::to_string(Taille));
        for (int i = 1; i < emetteurs; ++i) {
            EXPECT_EQ(std::count(Evenements.begin(), Evenements.end(),
                                 "grand " + std::to_string(idents[size_t(i)]) + " " + std::to_string(Taille)),
                      1);
        }
        for (const int32_t ident : idents) {
            EXPECT_EQ(std::count(Deconnexions.begin(), Deconnexions.end(), ident), 0) << "sender " << ident << " was cut";
        }
        for (auto& client : clients) {
            EXPECT_EQ(Reponses(*client, Pair, 1).size(), 1u);
        }
        EXPECT_EQ(Serveur.LecturesEnAttenteDePlace(), 0u);
        EXPECT_EQ(Serveur.TotalTramesPartielles(), 0u);
    }
}

// A frame at the protocol's ceiling, the budget held by another's partial frame, goes on beyond
// the budget with nothing to spare in the room left there. A new large frame whose first piece the
// loop takes meanwhile, its read waiting for room: that piece took from the room beyond the budget,
// and the frame beyond it waited for room that only the waiting reads held, they for its end, for
// good, and every large frame after them. Each is answered, none cut, all room given back.
TEST_F(GrandesTramesBouclage, AFrameAtTheCeilingBeyondTheBudgetEndsThoughANewFramesFirstPieceCameMeanwhile)
{
    constexpr uint64_t Budget = 3 * 1024 * 1024;
    constexpr int Reste = 1024 * 1024;
    Serveur.SetBudgetTramesPartielles(Budget);
    const auto tient = ConnecterChiffre();
    const auto plafond = ConnecterChiffre();
    const auto nouvelle = ConnecterChiffre();
    // Random data do not shrink: what a frame adds to its data, in part by the megabyte, measured on
    // two smaller ones, brings the large one's payload to the ceiling within a few kilobytes.
    constexpr int Mo = 1024 * 1024;
    const double ajout4 = double(TrameChiffree(CodeGrand, Aleatoire(4 * Mo, 50)).size() - 4 * Mo);
    const double ajout8 = double(TrameChiffree(CodeGrand, Aleatoire(8 * Mo, 50)).size() - 8 * Mo);
    const double parOctet = (ajout8 - ajout4) / (4 * Mo);
    const double fixe = ajout4 - parOctet * 4 * Mo;
    const QByteArray grande = TrameChiffree(
        CodeGrand, Aleatoire(int((double(PlafondTailleOrdre) + TailleEnteteTrame - fixe) / (1 + parOctet)) - 4096, 51));
    const uint64_t charge = uint64_t(grande.size()) - TailleEnteteTrame;
    ASSERT_LE(charge, uint64_t(PlafondTailleOrdre));
    ASSERT_GE(charge, uint64_t(PlafondTailleOrdre) - 64 * 1024);
    const QByteArray premiere = TrameChiffree(CodeGrand, Aleatoire(4 * 1024 * 1024, 52));
    const QByteArray troisieme = TrameChiffree(CodeGrand, Aleatoire(2 * 1024 * 1024, 53));
    // The first frame's payload as far as the budget: its read holds it all, and waits for its end.
    std::vector<TypeEnvoi> envois{{tient.get(), premiere.left(qsizetype(TailleEnteteTrame + Budget))}};
    ASSERT_TRUE(EnvoyerEnPompant(envois, [&] {
        return Serveur.LecturesEnCours() == 1 && Serveur.OctetsEnDecodage() == Budget;
    })) << Serveur.OctetsEnDecodage();
    // The frame at the ceiling but for its end: it goes on beyond the budget.
    envois.push_back({plafond.get(), grande.left(grande.size() - Reste)});
    ASSERT_TRUE(EnvoyerEnPompant(envois, [&] {
        return Serveur.OctetsEnDecodage() == Budget + charge - Reste && Serveur.LecturesEnAttenteDePlace() == 0;
    })) << Serveur.OctetsEnDecodage() << " bytes held";
    // The third frame's first piece, taken on the loop, its read waiting for room; then the end of
    // the one beyond the budget, before it could lose its turn, and the rest of the first.
    envois.push_back({nouvelle.get(), troisieme});
    RemplirSocket(envois.back());
    ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Serveur.LecturesEnAttenteDePlace() == 1; }));
    // Less room is left beyond the budget than the end of the one there.
    ASSERT_GT(Serveur.OctetsEnDecodage() + Reste, Budget + uint64_t(PlafondTailleOrdre));
    envois[1].Octets = grande;
    envois[0].Octets = premiere;
    EXPECT_TRUE(EnvoyerEnPompant(envois, [&] { return Evenements.size() == 3; }))
        << Evenements.size() << " handled, " << Serveur.LecturesEnAttenteDePlace() << " reads waiting for room, "
        << Serveur.OctetsEnDecodage() << " bytes held";
    for (const int32_t ident : Connexions) {
        EXPECT_EQ(std::count(Deconnexions.begin(), Deconnexions.end(), ident), 0) << "sender " << ident << " was cut";
    }
    for (TClientBrut* client : {tient.get(), plafond.get(), nouvelle.get()}) {
        EXPECT_EQ(Reponses(*client, Pair, 1).size(), 1u);
    }
    EXPECT_EQ(Serveur.OctetsEnDecodage(), 0u);
}

// A large frame read off the loop that takes the whole budget holds back no one's small call:
// a 16 KiB call from another connection is answered while the large frame's rest has not come.
TEST_F(GrandesTramesBouclage, ASmallCallIsAnsweredWhileALargeFrameReadOffTheLoopTakesTheBudget)
{
    constexpr int Taille = 2 * 1024 * 1024;
    Serveur.SetBudgetTramesPartielles(Taille / 2);
    const auto grand = ConnecterChiffre();
    const auto autre = ConnecterChiffre();
    const QByteArray trame = TrameChiffree(CodeGrand, Aleatoire(Taille, 21));
    // The half it sends fills the budget.
    std::vector<TypeEnvoi> envois{{grand.get(), trame.left(trame.size() / 2 + 1024)}};
    ASSERT_TRUE(EnvoyerEnPompant(envois, [&] {
        return Serveur.LecturesEnCours() == 1 && Serveur.OctetsEnDecodage() >= uint64_t(Taille) / 2;
    }));
    autre->Envoyer(TrameChiffree(CodeEcho, Aleatoire(16 * 1024, 22)));
    ASSERT_EQ(Reponses(*autre, Pair, 1).size(), 1u);
    EXPECT_TRUE(Evenements.empty());
    envois[0].Octets = trame;
    ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Evenements.size() == 1; }));
    EXPECT_EQ(Reponses(*grand, Pair, 1).size(), 1u);
    EXPECT_EQ(Serveur.OctetsEnDecodage(), 0u);
}

// A large frame's bytes are received off the loop, once its head is read, into a block that
// the next large frame takes again: the connection's own queue never holds more than a read's
// worth of it.
TEST_F(GrandesTramesBouclage, ALargeFramesRestIsReceivedOffTheLoopIntoABlockTheNextFrameReuses)
{
    constexpr int Taille = 3 * 1024 * 1024;
    const auto client = ConnecterChiffre();
    const int32_t ident = Connexions.back();
    for (int r = 0; r < 2; ++r) {
        std::vector<TypeEnvoi> envois{{client.get(), TrameChiffree(CodeGrand, Aleatoire(Taille, uint32_t(21 + r)))}};
        ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Evenements.size() == size_t(r + 1); }));
        ASSERT_EQ(Reponses(*client, Pair, 1).size(), 1u);
    }
    EXPECT_EQ(Evenements.back(), "grand " + std::to_string(ident) + " " + std::to_string(Taille));
    const TConnexionTcp* connexion = Serveur.TableClientConnecte()->Connexion(ident);
    ASSERT_NE(connexion, nullptr);
    EXPECT_LE(connexion->OctetsTenusMax, uint64_t(TailleMaxLectureSocket) + 64 * 1024);
    EXPECT_GE(Serveur.OctetsLusHorsBoucle(), 2 * (uint64_t(Taille) - TailleMaxLectureSocket));
    EXPECT_EQ(Serveur.BlocsTrames().BlocsCrees(), 1u);
    EXPECT_EQ(Serveur.BlocsTrames().BlocsReutilises(), 1u);
    EXPECT_TRUE(Deconnexions.empty());
}

// A large frame whose bytes wait in the socket when the loop first reads it: the loop receives
// its head and a first piece only, the reading thread everything after (the loop took up to a
// read's worth, 256 KiB, into fresh chunks).
TEST_F(GrandesTramesBouclage, TheLoopReceivesOnlyAFirstPieceOfALargeFrameWaitingInItsSocket)
{
    constexpr int Taille = 3 * 1024 * 1024;
    const auto client = ConnecterChiffre();
    const QByteArray trame = TrameChiffree(CodeGrand, Aleatoire(Taille, 31));
    std::vector<TypeEnvoi> envois{{client.get(), trame}};
    RemplirSocket(envois[0]);
    ASSERT_GT(envois[0].Position, qsizetype(TailleMaxLectureSocket));
    const uint64_t avant = Serveur.OctetsLusHorsBoucle();
    ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Evenements.size() == 1; }));
    ASSERT_EQ(Reponses(*client, Pair, 1).size(), 1u);
    const uint64_t charge = uint64_t(trame.size()) - TailleEnteteTrame;
    EXPECT_GE(Serveur.OctetsLusHorsBoucle() - avant, charge - TBufferDynamique::TailleLectureInitiale);
    EXPECT_TRUE(Deconnexions.empty());
}

// A large frame whose head comes in pieces, or behind small frames in the same read: the loop
// still receives only its first piece once the head has come (it took up to a read's worth, 256
// KiB, when its first bytes came before the rest of its head, or after another frame).
TEST_F(GrandesTramesBouclage, TheLoopReceivesOnlyAFirstPieceOfALargeFrameWhoseHeadComesSplitOrBehindSmallFrames)
{
    constexpr int Taille = 3 * 1024 * 1024;
    for (const TypePlaceTrame place : {TypePlaceTrame::Coupee, TypePlaceTrame::Derriere}) {
        SCOPED_TRACE(place == TypePlaceTrame::Coupee ? "head in pieces" : "behind small frames");
        const QByteArray grande =
            TrameChiffree(CodeGrand, Aleatoire(Taille, place == TypePlaceTrame::Coupee ? 41 : 42));
        VerifierPremierMorceauSeulSurBoucle(grande, place, Taille);
    }
    EXPECT_TRUE(Deconnexions.empty());
}

// A frame under the off-loop threshold on the wire whose message announces large data (a large
// value compresses to less than a read): once the start of its payload that came tells it, the
// loop receives no more of it, whether it comes first in its read, behind small frames or after
// its first bytes alone (the loop received all of it, a read's worth at a time).
TEST_F(GrandesTramesBouclage, TheLoopReceivesOnlyAFirstPieceOfAFrameWhoseMessageAnnouncesLargeData)
{
    constexpr int Taille = 3 * 1024 * 1024;
    const QByteArray grande =
        TrameChiffree(CodeGrand, Aleatoire(768 * 1024, 61) + QByteArray(Taille - 768 * 1024, '\0'));
    ASSERT_LT(uint64_t(grande.size()), Serveur.SeuilLectureHorsBoucle());
    ASSERT_GT(grande.size(), qsizetype(TailleMaxLectureSocket) + TBufferDynamique::TailleLectureInitiale);
    for (const TypePlaceTrame place : {TypePlaceTrame::Premiere, TypePlaceTrame::Coupee, TypePlaceTrame::Derriere}) {
        SCOPED_TRACE(place == TypePlaceTrame::Premiere ? "first"
                     : place == TypePlaceTrame::Coupee ? "head in pieces"
                                                       : "behind small frames");
        VerifierPremierMorceauSeulSurBoucle(grande, place, Taille);
    }
    EXPECT_TRUE(Deconnexions.empty());
}

// Frames under the off-loop threshold on the wire whose messages announce large data, between two
// large frames: each one's payload, read off the loop, takes the small kind's block, which the
// next such frame takes again (a block of the heap was fresh pages for each), and its data the
// large block the first large frame left, which the next large frame still finds kept.
TEST_F(GrandesTramesBouclage, APayloadSmallOnTheWireTakesAKeptSmallBlockAndLeavesTheLargeOneToTheNextLargeFrame)
{
    constexpr int Taille = 3 * 1024 * 1024;
    const auto petite = [](uint32_t AGraine) {
        return Aleatoire(768 * 1024, AGraine) + QByteArray(Taille - 768 * 1024, '\0');
    };
    const QByteArray donnees[] = {Aleatoire(Taille, 90), petite(91), petite(92), Aleatoire(Taille, 93)};
    TClientBrut* client = ConnecterAppele();
    Evenements.clear();
    for (size_t r = 0; r < std::size(donnees); ++r) {
        SCOPED_TRACE(r);
        const QByteArray trame = TrameChiffree(CodeGrand, donnees[r]);
        if (r == 1) {
            ASSERT_LT(uint64_t(trame.size()), Serveur.SeuilLectureHorsBoucle());
        }
        std::vector<TypeEnvoi> envois{{client, trame}};
        ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Evenements.size() == r + 1; }));
        ASSERT_EQ(Reponses(*client, Pair, 1).size(), 1u);
        EXPECT_EQ(Evenements.back(), "grand " + std::to_string(Connexions.back()) + " " + std::to_string(Taille));
    }
    const TReserveBlocsTrames& blocs = Serveur.BlocsTrames();
    EXPECT_EQ(blocs.PetitsBlocsCrees(), 1u) << "the small payloads did not take the small kind's block";
    EXPECT_EQ(blocs.PetitsBlocsReutilises(), 1u);
    // The first large frame's block: the small frames' data, then the last large frame's payload.
    EXPECT_EQ(blocs.BlocsCrees(), 1u);
    EXPECT_EQ(blocs.BlocsReutilises(), 3u);
    EXPECT_EQ(blocs.NombrePretes(), 0u);
    EXPECT_TRUE(Deconnexions.empty());
}

// Many connections' payloads small on the wire, their messages announcing large data, read off
// the loop at once: each takes a small block of its own, and once they are answered the reserve
// keeps no more small blocks than its bound, lends none, and after its delay keeps none.
TEST_F(GrandesTramesBouclage, ManyConnectionsSmallPayloadsLeaveNoMoreSmallBlocksThanTheBound)
{
    constexpr int Taille = 3 * 1024 * 1024;
    constexpr size_t Nombre = 4;
    std::vector<TypeEnvoi> envois;
    Evenements.clear();
    for (size_t i = 0; i < Nombre; ++i) {
        TClientBrut* client = ConnecterAppele();
        envois.push_back({client, TrameChiffree(CodeGrand, Aleatoire(768 * 1024, 70 + uint32_t(i)) +
                                                               QByteArray(Taille - 768 * 1024, '\0'))});
    }
    Evenements.clear();
    ASSERT_LT(uint64_t(envois[0].Octets.size()), Serveur.SeuilLectureHorsBoucle());
    ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Evenements.size() == Nombre; }));
    for (TypeEnvoi& envoi : envois) {
        EXPECT_EQ(Reponses(*envoi.Client, Pair, 1).size(), 1u);
    }
    const TReserveBlocsTrames& blocs = Serveur.BlocsTrames();
    EXPECT_LE(blocs.NombrePetitsGardes(), TReserveBlocsTrames::BlocsGardes);
    EXPECT_LE(blocs.NombreGardes(), TReserveBlocsTrames::BlocsGardes);
    EXPECT_EQ(blocs.NombrePretes(), 0u);
    EXPECT_EQ(blocs.PetitsBlocsCrees() + blocs.PetitsBlocsReutilises(), Nombre);
    for (int balayage = 0; balayage < 2; ++balayage) {
        std::this_thread::sleep_for(std::chrono::milliseconds(TReserveBlocsTrames::DelaiGardeMs + 100));
        Serveur.VerifierConnexions();
    }
    EXPECT_EQ(blocs.NombrePetitsGardes(), 0u);
    EXPECT_EQ(blocs.OctetsGardes(), 0u);
    EXPECT_TRUE(Deconnexions.empty());
}

// A frame whose start trickles in, a few bytes a read, is looked at for the data its message
// announces a few times, not at each read: each look deciphers and inflates up to 4 KiB on the
// loop, which a peer sending a few bytes a read would have it do for every few bytes of a frame
// under the threshold. The frame is received as before: on the loop when its data is small, its
// rest off the loop once a look tells its data is large.
TEST_F(GrandesTramesBouclage, AFrameWhoseStartTricklesInIsLookedAtAFewTimesNotAtEachRead)
{
    // Small data: all of the frame trickled; large data: its first 6 KiB.
    for (const TypeDonneesTrame& d : PetitesEtGrandesDonnees(81)) {
        SCOPED_TRACE(d.Nom);
        Evenements.clear();
        TClientBrut* client = ConnecterAppele();
        const TConnexionTcp* connexion = Serveur.TableClientConnecte()->Connexion(Connexions.back());
        ASSERT_NE(connexion, nullptr);
        const QByteArray trame = TrameChiffree(CodeGrand, d.Octets);
        ASSERT_GT(trame.size(), qsizetype(TCommunicationTrames::SeuilDecodageHorsBoucle));
        ASSERT_LT(trame.size(), qsizetype(TCommunicationTrames::SeuilDonneesHorsBoucle));
        std::vector<TypeEnvoi> envois{{client, trame}};
        const qsizetype filet = d.Grandes ? 6 * 1024 : trame.size();
        while (envois[0].Position < filet) {
            const qsizetype morceau = std::min<qsizetype>(64, filet - envois[0].Position);
            client->Envoyer(trame.mid(envois[0].Position, morceau));
            envois[0].Position += morceau;
            ASSERT_TRUE(Pomper([&] {
                return connexion->Reception().GetSize() == uint32_t(envois[0].Position) ||
                       Serveur.LecturesEnCours() > 0 || !Evenements.empty();
            }));
        }
        ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return !Evenements.empty(); }));
        ASSERT_EQ(Reponses(*client, Pair, 1).size(), 1u);
        EXPECT_EQ(Evenements.back(),
                  "grand " + std::to_string(Connexions.back()) + " " + std::to_string(d.Octets.size()));
        EXPECT_LE(connexion->Client().InfosFluxDonnees.Format[SensReception].Apercu.Regards, 12u);
    }
    EXPECT_TRUE(Deconnexions.empty());
}

// A frame split in two at any offset around its heads (the frame's, the cipher's, its first
// cipher blocks, the message's head within them, the end of a look), whether its data is small
// or large, is answered with its data whole, and a small frame sent behind it on the same
// connection is answered after it.
TEST_F(GrandesTramesBouclage, AFrameSplitAroundItsHeadsIsAnsweredWholeAndInOrder)
{
    constexpr int e = int(TailleEnteteTrame);
    constexpr int c = e + TChiffreurClientServeur::TailleEntete;
    const int coupures[] = {1,     e - 1, e,      e + 1,  c - 1,  c,      c + 1,      c + 15,
                            c + 16, c + 17, c + 31, c + 32, c + 33, c + 48, int(ApercuCharge) + e - 1,
                            int(ApercuCharge) + e, int(ApercuCharge) + c, int(ApercuCharge) + c + 1};
    TClientBrut* client = ConnecterAppele();
    const int32_t ident = Connexions.back();
    const TConnexionTcp* connexion = Serveur.TableClientConnecte()->Connexion(ident);
    ASSERT_NE(connexion, nullptr);
    for (const TypeDonneesTrame& d : PetitesEtGrandesDonnees(91))
        for (const int coupure : coupures) {
            SCOPED_TRACE(std::string(d.Nom) + ", split at " + std::to_string(coupure));
            Evenements.clear();
            // A frame of its own each time: a vector drawn afresh.
            const QByteArray trame = TrameChiffree(CodeGrand, d.Octets);
            ASSERT_LT(coupure, trame.size());
            client->Envoyer(trame.left(coupure));
            ASSERT_TRUE(Pomper([&] {
                return connexion->Reception().GetSize() == uint32_t(coupure) || Serveur.LecturesEnCours() > 0;
            }));
            std::vector<TypeEnvoi> envois{{client, trame.mid(coupure) + TrameChiffree(CodeEcho, QByteArray("apres"))}};
            const int echos = Echos;
            ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Echos > echos; }));
            const auto reponses = Reponses(*client, Pair, 2);
            ASSERT_EQ(reponses.size(), 2u);
            EXPECT_EQ(Texte(reponses[0]), QByteArray("ok"));
            EXPECT_EQ(Texte(reponses[1]), QByteArray("apres"));
            ASSERT_EQ(Evenements.size(), 1u);
            EXPECT_EQ(Evenements.back(), "grand " + std::to_string(ident) + " " + std::to_string(d.Octets.size()));
        }
    EXPECT_TRUE(Deconnexions.empty());
}

// The blocks a large frame left wait for the next one while it is on its way, however slowly it
// comes: the sweep lets them go only once they are idle with no large frame under way.
TEST_F(GrandesTramesBouclage, TheBlocksKeptWaitForALargeFrameSlowerThanTheirDelay)
{
    constexpr int Taille = 3 * 1024 * 1024;
    const auto client = ConnecterChiffre();
    // Data that compresses: inflated into a block of its own (its payload, a few KiB, is no
    // large block's), which the next frame's payload, a little larger, does not take.
    std::vector<TypeEnvoi> envois{{client.get(), TrameChiffree(CodeGrand, QByteArray(Taille, '\0'))}};
    ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Evenements.size() == 1; }));
    ASSERT_EQ(Reponses(*client, Pair, 1).size(), 1u);
    ASSERT_EQ(Serveur.BlocsTrames().NombreGardes(), 1u);
    const QByteArray suivante = TrameChiffree(CodeGrand, Aleatoire(Taille, 52));
    envois = {{client.get(), suivante.left(suivante.size() / 2)}};
    ASSERT_TRUE(EnvoyerEnPompant(envois, [&] {
        return Serveur.LecturesEnCours() == 1 && envois[0].Position == envois[0].Octets.size();
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(TReserveBlocsTrames::DelaiGardeMs + 100));
    Serveur.VerifierConnexions();
    EXPECT_EQ(Serveur.BlocsTrames().NombreGardes(), 1u) << "the block kept went while the next frame came";
    envois[0].Octets = suivante;
    ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Evenements.size() == 2; }));
    ASSERT_EQ(Reponses(*client, Pair, 1).size(), 1u);
    EXPECT_EQ(Serveur.BlocsTrames().BlocsCrees(), 2u);
    EXPECT_EQ(Serveur.BlocsTrames().NombreGardes(), 2u);
    // Idle with nothing under way, they go.
    std::this_thread::sleep_for(std::chrono::milliseconds(TReserveBlocsTrames::DelaiGardeMs + 100));
    Serveur.VerifierConnexions();
    EXPECT_EQ(Serveur.BlocsTrames().NombrePretes(), 0u);
    EXPECT_EQ(Serveur.BlocsTrames().NombreGardes(), 0u);
    EXPECT_TRUE(Deconnexions.empty());
}

// A sender that builds its next large frame after the last one's answer (ciphering 199 MiB takes
// it a second on a busy machine) sends nothing meanwhile: the blocks the last frame left still
// serve that frame when a sweep came between (they went after a quarter of a second, and every
// frame of such a sender touched fresh pages). The pause only has to outlast that quarter: the
// further it stays from the delay, the less a loaded machine's slowness to answer counts.
TEST_F(GrandesTramesBouclage, TheBlocksKeptServeTheNextFrameOfASenderThatTakesTimeToBuildIt)
{
    constexpr int Taille = 3 * 1024 * 1024;
    const auto client = ConnecterChiffre();
    for (int r = 0; r < 2; ++r) {
        if (r > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            Serveur.VerifierConnexions();
        }
        std::vector<TypeEnvoi> envois{{client.get(), TrameChiffree(CodeGrand, Aleatoire(Taille, uint32_t(71 + r)))}};
        ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Evenements.size() == size_t(r + 1); }));
        ASSERT_EQ(Reponses(*client, Pair, 1).size(), 1u);
    }
    EXPECT_EQ(Serveur.BlocsTrames().BlocsCrees(), 1u);
    EXPECT_EQ(Serveur.BlocsTrames().BlocsReutilises(), 1u);
    EXPECT_EQ(Serveur.BlocsTrames().NombrePretes(), 0u);
    EXPECT_EQ(Serveur.BlocsTrames().NombreGardes(), 1u);
    EXPECT_TRUE(Deconnexions.empty());
}

// A frame whose bytes stop coming is on its way no more: a peer that trickles a large frame
// keeps the blocks the last frames left only while its bytes come, never for ever, and its frame
// is still answered once they all have come.
TEST_F(GrandesTramesBouclage, ALargeFrameWhoseBytesStopComingKeepsNoBlockForEver)
{
    constexpr int Taille = 3 * 1024 * 1024;
    const auto client = ConnecterChiffre();
    // Data that compresses: inflated into a block of its own (its payload, a few KiB, is no
    // large block's), which the next frame's payload, a little larger, does not take.
    std::vector<TypeEnvoi> envois{{client.get(), TrameChiffree(CodeGrand, QByteArray(Taille, '\0'))}};
    ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Evenements.size() == 1; }));
    ASSERT_EQ(Reponses(*client, Pair, 1).size(), 1u);
    ASSERT_EQ(Serveur.BlocsTrames().NombreGardes(), 1u);
    const QByteArray suivante = TrameChiffree(CodeGrand, Aleatoire(Taille, 62));
    // The block idle for its delay already, however fast the frame above went: from here only the
    // next frame's bytes, as they come, keep it.
    std::this_thread::sleep_for(std::chrono::milliseconds(TReserveBlocsTrames::DelaiGardeMs + 100));
    const uint64_t lusAvant = Serveur.OctetsLusHorsBoucle();
    const int cote = DescripteurServeurDe(Serveur.GetPortNum(), client->PortLocal());
    ASSERT_GE(cote, 0);
    const auto enFile = [](int ADescripteur, unsigned long ARequete) {
        int octets = -1;
        return ::ioctl(ADescripteur, ARequete, &octets) == 0 ? octets : -1;
    };
    envois = {{client.get(), suivante.left(suivante.size() / 2)}};
    // Until the reader has received all that was sent: the system holds the half frame whole
    // for it, and the reader's thread comes when it may, so that taken into the sockets alone it
    // could still be unread at the sweep, and read after it.
    ASSERT_TRUE(EnvoyerEnPompant(envois, [&] {
        return Serveur.LecturesEnCours() == 1 && envois[0].Position == envois[0].Octets.size() &&
               Serveur.OctetsLusHorsBoucle() > lusAvant && enFile(client->Descripteur(), SIOCOUTQ) == 0 &&
               enFile(cote, SIOCINQ) == 0;
    }));
    // Its bytes came since the last sweep: the block waits for it.
    Serveur.VerifierConnexions();
    EXPECT_EQ(Serveur.BlocsTrames().NombreGardes(), 1u);
    // Then none for the blocks' delay (the reader may have counted its last bytes just after that
    // sweep, for the next to see): they go, the frame still under way.
    for (int balayage = 0; balayage < 2; ++balayage) {
        std::this_thread::sleep_for(std::chrono::milliseconds(TReserveBlocsTrames::DelaiGardeMs + 100));
        Serveur.VerifierConnexions();
    }
    EXPECT_EQ(Serveur.LecturesEnCours(), 1u);
    EXPECT_EQ(Serveur.BlocsTrames().NombreGardes(), 0u) << "a silent frame kept the blocks";
    EXPECT_EQ(Serveur.BlocsTrames().OctetsGardes(), 0u);
    envois[0].Octets = suivante;
    ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Evenements.size() == 2; }));
    ASSERT_EQ(Reponses(*client, Pair, 1).size(), 1u);
    EXPECT_EQ(Evenements[1], "grand " + std::to_string(Connexions.back()) + " " + std::to_string(Taille));
    EXPECT_TRUE(Deconnexions.empty());
}

// The data a large frame inflates to lands in the block its payload came into (its bytes are
// stored: the data stays behind them), and that block serves the next frame once the order was
// handled: the first frame makes one block, not one for each, the second frame of a connection
// touches no fresh page for either its payload or its data, and the block goes on serving while
// it is kept.
TEST_F(GrandesTramesBouclage, ALargeFramesDataIsInflatedIntoTheBlockTheLastFramesDataLeft)
{
    constexpr int Taille = 3 * 1024 * 1024;
    constexpr long PagesTrame = Taille / 4096;
    const auto client = ConnecterChiffre();
    const auto fautes = [] {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt;
    };
    std::vector<long> fautesParTrame;
    for (int r = 0; r < 3; ++r) {
        // Made before the count: the client's own blocks are fresh.
        std::vector<TypeEnvoi> envois{{client.get(), TrameChiffree(CodeGrand, Aleatoire(Taille, uint32_t(41 + r)))}};
        const long avant = fautes();
        ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Evenements.size() == size_t(r + 1); }));
        ASSERT_EQ(Reponses(*client, Pair, 1).size(), 1u);
        fautesParTrame.push_back(fautes() - avant);
        EXPECT_EQ(Serveur.BlocsTrames().NombreGardes(), 1u) << "frame " << r;
    }
    EXPECT_EQ(Evenements.back(), "grand " + std::to_string(Connexions.back()) + " " + std::to_string(Taille));
    EXPECT_EQ(Serveur.BlocsTrames().BlocsCrees(), 1u);
    EXPECT_EQ(Serveur.BlocsTrames().BlocsReutilises(), 2u);
    // The first frame touched its block's pages; the next ones a few pages of their own (a fresh
    // block would be a frame's worth, fewer where the system gives huge pages).
    for (size_t r = 1; r < fautesParTrame.size(); ++r) {
        EXPECT_LT(fautesParTrame[r], std::min(PagesTrame / 2, fautesParTrame[0] / 4))
            << "frame " << r << " touched fresh pages (the first: " << fautesParTrame[0] << ")";
    }
    EXPECT_TRUE(Deconnexions.empty());
}

} // namespace orv

namespace orv {

// When the memory goes back to the system, the blocks the reserve keeps go first, on the trim's
// own thread: a reserve that waited for its idle delay would hold a large frame's pages past the
// trim that follows the frame.
TEST_F(GrandesTramesBouclage, TheBlocksKeptGoWhenTheMemoryIsTrimmedOnTheTrimsThread)
{
    constexpr int Taille = 3 * 1024 * 1024;
    const auto client = ConnecterChiffre();
    std::vector<TypeEnvoi> envois{{client.get(), TrameChiffree(CodeGrand, Aleatoire(Taille, 31))}};
    ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Evenements.size() == 1; }));
    ASSERT_EQ(Reponses(*client, Pair, 1).size(), 1u);
    ASSERT_EQ(Serveur.BlocsTrames().NombreGardes(), 1u);
    ASSERT_GE(Serveur.BlocsTrames().OctetsGardes(), uint64_t(Taille));

    TRestitutionMemoire& restitution = TRestitutionMemoire::Instance();
    std::mutex verrou;
    std::vector<size_t> gardesAuTrim;
    std::vector<std::thread::id> threads;
    restitution.DefinirRestitution([&] {
        const std::lock_guard garde(verrou);
        gardesAuTrim.push_back(Serveur.BlocsTrames().NombreGardes());
        threads.push_back(std::this_thread::get_id());
    });
    restitution.DefinirDelais(std::chrono::milliseconds(10), std::chrono::milliseconds(50));
    const auto retablir = qScopeGuard([&] {
        restitution.DefinirRestitution([] { ::malloc_trim(0); });
        restitution.DefinirDelais(std::chrono::milliseconds(100), std::chrono::milliseconds(1500));
    });
    restitution.Demander();
    restitution.Attendre();
    EXPECT_EQ(Serveur.BlocsTrames().NombreGardes(), 0u);
    EXPECT_EQ(Serveur.BlocsTrames().OctetsGardes(), 0u);
    const std::lock_guard garde(verrou);
    ASSERT_FALSE(gardesAuTrim.empty());
    EXPECT_EQ(gardesAuTrim.front(), 0u) << "the blocks kept were still there when the trim ran";
    for (const std::thread::id thread : threads) {
        EXPECT_NE(thread, std::this_thread::get_id()) << "the trim ran on the loop thread";
    }
    // The next large frame still finds a block.
    envois = {{client.get(), TrameChiffree(CodeGrand, Aleatoire(Taille, 32))}};
    ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Evenements.size() == 2; }));
    ASSERT_EQ(Reponses(*client, Pair, 1).size(), 1u);
    EXPECT_EQ(Serveur.BlocsTrames().BlocsCrees(), 2u);
    EXPECT_TRUE(Deconnexions.empty());
}

// A peer that announces a large frame and then trickles its bytes holds the budget only for what
// it has sent: another user's large frame, which the budget could not hold beside the whole of
// the trickler's, is read and answered meanwhile, and the trickler's own frame still ends well
// once its bytes come.
TEST_F(GrandesTramesBouclage, ATricklingLargeFrameHoldsOnlyWhatItSentAndKeepsNoOtherFrameWaiting)
{
    constexpr int Taille = 3 * 1024 * 1024;
    Serveur.SetBudgetTramesPartielles(4 * 1024 * 1024);
    const auto lent = ConnecterChiffre();
    const auto autre = ConnecterChiffre();
    const int32_t identLent = Connexions[0];
    const int32_t identAutre = Connexions[1];
    const QByteArray trameLente = TrameChiffree(CodeGrand, Aleatoire(Taille, 41));
    // Its head and 64 KiB, then nothing for now.
    constexpr qsizetype Debut = 64 * 1024;
    std::vector<TypeEnvoi> envois{{lent.get(), trameLente.left(Debut)}};
    ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Serveur.LecturesEnCours() == 1; }));
    envois = {{autre.get(), TrameChiffree(CodeGrand, Aleatoire(Taille, 42))}};
    ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Evenements.size() == 1; }))
        << Serveur.LecturesEnAttenteDePlace() << " waiting for room";
    EXPECT_EQ(Evenements[0], "grand " + std::to_string(identAutre) + " " + std::to_string(Taille));
    envois = {{lent.get(), trameLente.mid(Debut)}};
    ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Evenements.size() == 2; }));
    EXPECT_EQ(Evenements[1], "grand " + std::to_string(identLent) + " " + std::to_string(Taille));
    EXPECT_TRUE(Deconnexions.empty());
}

// Two, then four large frames whose payloads together are well beyond the budget, their bytes
// sent at once a piece at a time: the reads take their room as their bytes come, the one nearest
// its end goes on when room is short, and every frame is answered, none cut; the budget is
// passed by one frame at most, beside the data being inflated.
TEST_F(GrandesTramesBouclage, LargeFramesWellBeyondTheBudgetTakeRoomAsTheyComeAndAllEnd)
{
    constexpr int Taille = 6 * 1024 * 1024;
    constexpr uint64_t Budget = 8 * 1024 * 1024;
    Serveur.SetBudgetTramesPartielles(Budget);
    for (const int emetteurs : {2, 4}) {
        SCOPED_TRACE(emetteurs);
        Evenements.clear();
        Deconnexions.clear();
        std::vector<std::unique_ptr<TClientBrut>> clients;
        std::vector<TypeEnvoi> envois;
        for (int i = 0; i < emetteurs; ++i) {
            clients.push_back(ConnecterChiffre());
            envois.push_back({clients.back().get(), TrameChiffree(CodeGrand, Aleatoire(Taille, uint32_t(51 + i)))});
        }
        ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Evenements.size() == size_t(emetteurs); }))
            << Evenements.size() << " answered, " << Serveur.LecturesEnAttenteDePlace() << " waiting for room";
        EXPECT_TRUE(Deconnexions.empty());
        // The frame that goes beyond the budget, and the data its decoding inflates to (what the
        // loop received of each frame before its head was read aside).
        EXPECT_LE(Serveur.OctetsEnDecodageMax(), Budget + 2 * uint64_t(Taille) + 1024 * 1024);
        clients.clear();
        ASSERT_TRUE(Pomper([&] { return Deconnexions.size() == size_t(emetteurs); }));
    }
}

// A large frame's sender whose bytes the reading thread receives, or who waits for room with its
// socket unread, is not silent for the loop's sweep of dead clients: the frame's own delay
// watches it. Its connection stays past the sweep's delay and its frame is answered.
TEST_F(GrandesTramesBouclage, ALargeFrameReadOffTheLoopIsNotTakenForADeadClient)
{
    THorlogeReseauFactice horloge;
    Serveur.SetDeconnecterClientsMorts(true);
    constexpr int Taille = 3 * 1024 * 1024;
    const auto client = ConnecterChiffre();
    const QByteArray trame = TrameChiffree(CodeGrand, Aleatoire(Taille, 61));
    std::vector<TypeEnvoi> envois{{client.get(), trame.left(trame.size() / 2)}};
    ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Serveur.OctetsLusHorsBoucle() > 0; }));
    // Its bytes keep coming, to the reading thread alone, past the sweep's delay.
    for (int i = 0; i < 3; ++i) {
        horloge.Avancer(TCommunicationTcpServeur::DelaiInactiviteMs / 2 + 1000);
        Serveur.VerifierConnexions();
        TBoucleSockets::Instance().Traiter(5);
    }
    EXPECT_TRUE(Deconnexions.empty());
    envois[0].Octets = trame;
    ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Evenements.size() == 1 || !Deconnexions.empty(); }));
    EXPECT_EQ(Evenements.size(), 1u);
    EXPECT_TRUE(Deconnexions.empty());
}

// A large frame's read ends however its connection goes, while its bytes come or while it waits
// for room with its socket unread: its peer closes, resets, or the controller closes it (a
// logout, a kick, the server's stop). Its room comes back, the read leaves the reading thread,
// and another connection's large frame is then read and answered.
TEST_F(GrandesTramesBouclage, ALargeFrameWhoseConnectionGoesWhileItIsReadGivesItsRoomBack)
{
    constexpr int Taille = 3 * 1024 * 1024;
    enum class TypeFin { PairFerme, PairReinitialise, ControleurFerme, ControleurPrevient };
    struct TypeCas
    {
        const char* Nom;
        TypeFin Fin;
        // The budget holds the frame's first half only, and another read fills it: the frame
        // waits for room when its connection goes.
        bool EnAttente;
    };
    const TypeCas cas[] = {{"peer closes", TypeFin::PairFerme, false},
                           {"peer resets", TypeFin::PairReinitialise, false},
                           {"controller closes", TypeFin::ControleurFerme, false},
                           {"peer closes while waiting", TypeFin::PairFerme, true},
                           {"peer resets while waiting", TypeFin::PairReinitialise, true},
                           {"controller closes while waiting", TypeFin::ControleurFerme, true},
                           {"controller warns, then closes", TypeFin::ControleurPrevient, false},
                           {"controller warns, then closes, while waiting", TypeFin::ControleurPrevient, true}};
    THorlogeReseauFactice horloge;
    for (const TypeCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Evenements.clear();
        Deconnexions.clear();
        Serveur.SetBudgetTramesPartielles(c.EnAttente ? Taille / 2 : 4 * Taille);
        auto partant = ConnecterChiffre();
        const int32_t identPartant = Connexions.back();
        std::unique_ptr<TClientBrut> premier;
        std::vector<TypeEnvoi> envois;
        if (c.EnAttente) {
            // The first read goes beyond the budget and waits for its peer; the next finds none.
            premier = ConnecterChiffre();
            envois.push_back({premier.get(), TrameChiffree(CodeGrand, Aleatoire(Taille, 71)).left(Taille * 3 / 4)});
            ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Serveur.OctetsEnDecodage() >= uint64_t(Taille) / 2; }));
        }
        envois.push_back({partant.get(), TrameChiffree(CodeGrand, Aleatoire(Taille, 72)).left(Taille / 2)});
        ASSERT_TRUE(EnvoyerEnPompant(envois, [&] {
            return Serveur.LecturesEnCours() == envois.size() &&
                   (c.EnAttente ? Serveur.LecturesEnAttenteDePlace() == 1 : Serveur.OctetsLusHorsBoucle() > 0);
        })) << Serveur.LecturesEnAttenteDePlace() << " waiting";
        switch (c.Fin) {
        case TypeFin::PairFerme:
            partant.reset();
            break;
        case TypeFin::PairReinitialise:
            partant->Abandonner();
            break;
        case TypeFin::ControleurFerme:
            Serveur.DeconnecterClient(identPartant, TypeModeDeconnexionApplicatif::MDA_Aucun, TDateTime());
            break;
        case TypeFin::ControleurPrevient:
            // Its notice waits behind the frame's answer: the sweep closes it after the delay.
            Serveur.DeconnecterClient(identPartant, TypeModeDeconnexionApplicatif::MDA_DeconnexionParAdministrateur,
                                      TDateTime());
            horloge.Avancer(TCommunicationTcpServeur::DelaiFermetureMs + 1000);
            Serveur.VerifierConnexions();
            break;
        }
        if (premier) {
            // The first frame's end gives room back.
            premier.reset();
            envois.clear();
        }
        ASSERT_TRUE(Pomper([&] {
            return std::count(Deconnexions.begin(), Deconnexions.end(), identPartant) == 1 &&
                   Serveur.LecturesEnCours() == 0;
        })) << Serveur.LecturesEnCours() << " reads, " << Serveur.LecturesEnAttenteDePlace() << " waiting";
        EXPECT_TRUE(Pomper([&] { return Serveur.OctetsEnDecodage() == 0; })) << Serveur.OctetsEnDecodage();
        const auto suivant = ConnecterChiffre();
        envois = {{suivant.get(), TrameChiffree(CodeGrand, Aleatoire(Taille, 73))}};
        ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Evenements.size() == 1; }));
        partant.reset();
    }
}

} // namespace orv

namespace orv {

// A large frame whose data proves bad once inflated (its checksum wrong, its stream cut short)
// gives the block its data took back to the reserve as a handled one does: left to the next
// sweep, which waits while frames are decoded, a peer sending such frames back to back kept a
// block of each resident, and the next frame found none to reuse.
TEST_F(GrandesTramesBouclage, ALargeFrameWhoseDataProvesBadGivesItsBlockBackForTheNextFrame)
{
    constexpr int TailleMauvaise = 6 * 1024 * 1024;
    constexpr int Taille = 3 * 1024 * 1024;
    // Compressible past its head: its payload is no large block's, its data is.
    QByteArray donnees = Aleatoire(48 * 1024, 81);
    donnees.append(QByteArray(TailleMauvaise - donnees.size(), '\0'));
    for (const char* cas : {"checksum wrong", "stream cut short"}) {
        SCOPED_TRACE(cas);
        const bool coupe = std::strcmp(cas, "stream cut short") == 0;
        QByteArray claire = Pair.Trame(CodeGrand, donnees);
        if (coupe) {
            // Its last stored or compressed bytes and its checksum gone, the envelope's size told.
            claire.chop(64);
            const auto taille = uint32_t(claire.size() - 6);
            for (int i = 0; i < 4; ++i)
                claire[2 + i] = char(taille >> (8 * i));
        } else {
            claire[claire.size() - 1] = char(claire.at(claire.size() - 1) ^ 0x5A);
        }
        QByteArray mauvaise;
        ASSERT_TRUE(TCommunicationTrames::PreparerTrameDestinataire(claire, Chiffre, mauvaise));
        const auto client = ConnecterChiffre();
        const auto pris = [&] { return Serveur.BlocsTrames().BlocsCrees() + Serveur.BlocsTrames().BlocsReutilises(); };
        const uint64_t avant = pris();
        std::vector<TypeEnvoi> envois{{client.get(), mauvaise}};
        ASSERT_TRUE(EnvoyerEnPompant(envois, [&] {
            return envois[0].Position == envois[0].Octets.size() && pris() > avant && Serveur.DecodagesEnCours() == 0 &&
                   Serveur.OctetsEnDecodage() == 0;
        }));
        EXPECT_TRUE(Evenements.empty());
        EXPECT_EQ(Serveur.BlocsTrames().BlocsCrees(), 1u) << "the last bad frame's block did not serve again";
        EXPECT_EQ(Serveur.BlocsTrames().NombrePretes(), 0u) << "the bad frame's data block is still lent";
        EXPECT_GE(Serveur.BlocsTrames().OctetsGardes(), uint64_t(TailleMauvaise));
    }
    // The next large frame, another peer's, is received into the block the bad one left.
    const auto client = ConnecterChiffre();
    std::vector<TypeEnvoi> envois{{client.get(), TrameChiffree(CodeGrand, Aleatoire(Taille, 82))}};
    ASSERT_TRUE(EnvoyerEnPompant(envois, [&] { return Evenements.size() == 1; }));
    EXPECT_EQ(Serveur.BlocsTrames().BlocsCrees(), 1u);
    EXPECT_EQ(Serveur.BlocsTrames().BlocsReutilises(), 2u);
}

} // namespace orv
