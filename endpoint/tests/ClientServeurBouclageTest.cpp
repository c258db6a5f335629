// Two endpoints in one program over loopback sockets. The serving one listens on a port the
// system chooses. The other has no client communication of its own (a program of this system
// only serves), so its connection is a socket in memory whose bytes a real loopback socket
// carries to and from the serving endpoint: every frame crosses the network layer both ways.

#include "endpoint/tests/EndpointEssai.h"

#include "network/Type_CommIp.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orv {

namespace {

constexpr int32_t IdInterlocuteurBouclage = 43;

// A loopback connection to the serving endpoint, relaying the bytes of a socket in memory.
class TRelais
{
public:
    TRelais(uint16_t APort, TServeurSocketFactice& AFausse, TSocketFactice& APair) : FFausse(AFausse), FPair(APair)
    {
        FHandle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_port = htons(APort);
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Connecte = ::connect(FHandle, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse)) == 0;
        // Each pass of the event loop moves what is there, both ways.
        FTimer.setInterval(0);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Relayer(); });
        FTimer.start();
    }
    ~TRelais() { ::close(FHandle); }
    TRelais(const TRelais&) = delete;
    TRelais& operator=(const TRelais&) = delete;

    void Relayer()
    {
        if (!FPair.Sortie.isEmpty()) {
            const ssize_t n = ::send(FHandle, FPair.Sortie.constData(), size_t(FPair.Sortie.size()), MSG_NOSIGNAL);
            if (n > 0)
                FPair.Sortie.remove(0, qsizetype(n));
        }
        char bloc[16384];
        const ssize_t n = ::recv(FHandle, bloc, sizeof(bloc), MSG_DONTWAIT);
        if (n > 0 && FPair.Connecte())
            FFausse.Recevoir(FPair, QByteArray(bloc, int(n)));
    }

    bool Connecte = false;

private:
    TServeurSocketFactice& FFausse;
    TSocketFactice& FPair;
    int FHandle = -1;
    QTimer FTimer;
};

} // namespace

TEST(ClientServeurBouclage, AnOrderSentFromOneEndpointIsExecutedAndAnsweredByTheOther)
{
    ApplicationGuiEssai();
    Ref<IInterlocuteur> interlocuteur(CreerRef<TInterlocuteur>(IdInterlocuteurBouclage, nullptr));
    GetGestionnaireInterlocuteurs()->Ajouter({IdInterlocuteurBouclage}, interlocuteur.get());

    // The serving endpoint, on a free port.
    TKxClientServeur serveur;
    serveur.SetCommunicationTcp(Creer<TCommunicationTcpServeurAuthentifie>(nullptr));
    serveur.CommunicationTcp()->SetAdresseLocal(QStringLiteral("127.0.0.1"));
    serveur.SetPortTcp(QStringLiteral("0"));
    serveur.FabriqueOrdres().Autoriser(TOrdreEssaiPoint::Classe());
    TContexteActivation tcp({TypeDefinitionProtocole::TCP}, false, false);
    serveur.Activer(&tcp, false);
    ASSERT_TRUE(serveur.GetActif());
    const uint16_t port = serveur.CommunicationTcp()->GetPortNum();
    ASSERT_NE(port, 0);

    // The other endpoint, connected to it.
    TypeStockSocketsFactices sockets;
    TServeurSocketFactice* fausse = nullptr;
    TKxClientServeurEssai client;
    client.SetCommunicationTcp(Creer<TCommunicationTcpServeurAuthentifie>(nullptr));
    client.CommunicationTcp()->FabriqueSocket = [&] {
        auto socket = std::make_unique<TServeurSocketFactice>(sockets);
        fausse = socket.get();
        return socket;
    };
    client.Activer(&tcp, false);
    ASSERT_TRUE(client.GetActif());
    TSocketFactice& pair = fausse->Connecter();
    TRelais relais(port, *fausse, pair);
    ASSERT_TRUE(relais.Connecte);

    struct TypeCas
    {
        int32_t Valeur;
        const char* Texte;     // the answer field read back
        const char* Exception; // nil: none
    };
    const TypeCas cas[] = {{21, "42", nullptr}, {-1, "", "x"}};
    for (const TypeCas& c : cas) {
        SCOPED_TRACE(c.Valeur);
        TOrdreEssaiPoint ordre(interlocuteur.get());
        ordre.AttendreUneReponse(true);
        ordre.Valeur = c.Valeur;
        Ref<IResultat> reponse;
        try {
            client.EnvoyerOrdreSynchrone(TransportTcp, {1, TypeGenreEchange::GE_Unique}, &ordre, 0, reponse);
            EXPECT_EQ(c.Exception, nullptr);
        } catch (const Exception& e) {
            ASSERT_NE(c.Exception, nullptr) << e.Message().toStdString();
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Exception));
        }
        EXPECT_EQ(ordre.Texte, QString::fromUtf8(c.Texte));
        EXPECT_FALSE(reponse);
    }

    // A second activation on the same port fails with the port's message, and leaves nothing
    // half active.
    TKxClientServeur second;
    second.SetCommunicationTcp(Creer<TCommunicationTcpServeurAuthentifie>(nullptr));
    second.CommunicationTcp()->SetAdresseLocal(QStringLiteral("127.0.0.1"));
    second.SetPortTcp(QString::number(port));
    try {
        second.Activer(&tcp, false);
        ADD_FAILURE() << "activated twice on one port";
    } catch (const EActivationImpossible& e) {
        EXPECT_EQ(e.Message(), EActivationImpossible(TypeDefinitionProtocole::TCP, port).Message());
    }
    EXPECT_FALSE(second.Actif());
    EXPECT_TRUE(serveur.GetActif());

    GetGestionnaireInterlocuteurs()->Vider();
}

} // namespace orv
