// The UDP communication and its server. Most cases run over a socket the test feeds by hand, so
// any source address can be had; the others over real loopback sockets, unicast (a machine
// without a route cannot broadcast).

#include "network/VclCommUdp.h"

#include "network/BlackListageClientServeur.h"
#include "network/BufferDynamique.h"
#include "network/ConstantesProtocole.h"
#include "network/LimitationDemandeDePresence.h"
#include "network/Type_CommIp.h"
#include "network/UtilitairesReseau.h"
#include "network/tests/HorlogeReseauFactice.h"
#include "platform/net/BoucleSockets.h"
#include "platform/net/ReseauSysteme.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace orv {

namespace {

// The four bytes are assembled in host order and then swapped, so 10, 0, 0, 5 becomes 0x0A000005
// before htonl. The casts to uint32_t matter: a plain uint8_t promotes to int, and 255 shifted
// left by 24 would not fit in it.
sockaddr_in AdresseIp(uint8_t A, uint8_t B, uint8_t C, uint8_t D, uint16_t APort)
{
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(APort);
    adresse.sin_addr.s_addr = htonl(uint32_t(A) << 24 | uint32_t(B) << 16 | uint32_t(C) << 8 | D);
    return adresse;
}

// Only the address and the port tell two peers apart here. Both sides are in network order, so
// they compare without a swap, and the family and padding of sockaddr_in are left out.
bool MemeAdresse(const sockaddr_in& A, const sockaddr_in& B)
{
    return A.sin_addr.s_addr == B.sin_addr.s_addr && A.sin_port == B.sin_port;
}

// Builds the frames a peer sends and reads those it gets.
class TPair : public TCommunicationIp
{
public:
    TPair() : TCommunicationIp(nullptr)
    {
        // The pair opens no transport of its own, so its active flag is raised by hand.
        FActif = true;
        // The pair is used to build and decode frames, not to act on them, so these orders get a
        // handler that accepts whatever comes. The two numbers of each registration bound the size
        // of the data: exactly 12 bytes for a presence request, none for a presence signal.
        const auto rien = [](const sockaddr_in&, const TypeInfosEchange&, uint32_t, const void*, uint32_t) {
            return true;
        };
        DefinirOrdreReseau(CM_DEMANDER_PRESENCE, QStringLiteral("CM_DEMANDER_PRESENCE"), 12, 12, rien);
        DefinirOrdreReseau(CM_SIGNALER_PRESENCE, QStringLiteral("CM_SIGNALER_PRESENCE"), 0, 0, rien);
        DefinirOrdreReseau(CM_ENVOYER_OrdreReseau, QStringLiteral("CM_ENVOYER_OrdreReseau"), 0, PlafondTailleOrdre,
                           rien);
        DefinirOrdreReseau(CM_REPONDRE_OrdreReseau, QStringLiteral("CM_REPONDRE_OrdreReseau"), 0, PlafondTailleOrdre,
                           rien);
    }
    // Runs the base class's own sending path and takes the frame that the EnvoyerTrame override
    // catches on the way out. The buffer is cleared first, so that a call which sent nothing
    // returns an empty array and not the frame of the call before.
    QByteArray Trame(uint32_t ACode, const QByteArray& ADonnees = QByteArray())
    {
        FEnveloppe.clear();
        EnvoyerOrdreRecord({0, TypeGenreEchange::GE_Unique}, ACode, ADonnees.constData(), int(ADonnees.size()));
        return FEnveloppe;
    }
    // Gives the data alone, still to be wrapped by Trame. The tests alter it before framing, for
    // instance by cutting or extending it, to get a valid frame around a bad request.
    static QByteArray DemandePresence(const QString& ANom, TypeGenreProcess AGenre = TypeGenreProcess::GP_Client)
    {
        TypeDemandePresence demande;
        demande.GenreApplication = AGenre;
        demande.NomApplication = ANom;
        QByteArray octets(TypeDemandePresence::Taille, '\0');
        demande.Ecrire(reinterpret_cast<uint8_t*>(octets.data()));
        return octets;
    }
    // The version number 11 is the value the tests look for in the table once the server has kept
    // the description. The application name decides whether it is kept.
    static QByteArray HostClient(TypeGenreProcess AGenre, const QString& AHost, const QString& ANomApplication)
    {
        TypeEnvoiHostClient host;
        host.GenreProcess = AGenre;
        host.Host = AHost;
        host.Version.NomApplication = ANomApplication;
        host.Version.NoVersion = 11;
        QByteArray octets(TypeEnvoiHostClient::Taille, '\0');
        host.Ecrire(reinterpret_cast<uint8_t*>(octets.data()));
        return octets;
    }
    // The TCP port is the part that matters: a server that detects this peer must hand the same
    // port to its owner.
    static QByteArray HostServeur(uint16_t APortTcp)
    {
        TypeEnvoiHostServeur host;
        host.PortTCP = APortTcp;
        host.Host = QStringLiteral("autre");
        QByteArray octets(TypeEnvoiHostServeur::Taille, '\0');
        host.Ecrire(reinterpret_cast<uint8_t*>(octets.data()));
        return octets;
    }
    // Decodes every frame in a run of bytes, since one datagram may carry several. The buffer is
    // new on each call, so a frame cut short is not completed by the bytes of a later call. The
    // loop ends at the first read that yields no message, and what was decoded before it is still
    // returned.
    std::vector<TypeMessageRecu> Lire(const QByteArray& AOctets)
    {
        TObjetPossede<TBufferDynamique> buffer(Creer<TBufferDynamique>(512u));
        buffer->Put(AOctets.constData(), uint32_t(AOctets.size()));
        std::vector<TypeMessageRecu> messages;
        TypeMessageRecu message;
        TypeFormatFluxDonnees format;
        while (LireTrame(*buffer, sockaddr_in{}, format, QString(), message))
            messages.push_back(std::move(message));
        return messages;
    }

protected:
    QString GetPortServeur() const override { return FPortLocal; }
    // Nothing leaves the pair: the frame is kept for Trame to return. A later frame replaces it,
    // which is why Trame sends a single order at a time.
    void EnvoyerTrame(const TypeInfosEchange&, const QByteArray& AEnveloppe) override { FEnveloppe = AEnveloppe; }

private:
    QByteArray FEnveloppe;
};

// The address is the sender for a datagram in Entrants and the recipient for one in Sortants.
struct TypeDatagramme
{
    sockaddr_in Adresse{};
    QByteArray Octets;
};

// What the socket the test feeds holds; shared, so the test still reaches it once the
// communication owns the socket.
struct TypeEtatSocket
{
    std::deque<TypeDatagramme> Entrants;
    std::vector<TypeDatagramme> Sortants;
    // The handlers the server installs on its socket. The tests call them directly to play the
    // part of the event loop.
    TypeEvenementsSocketUdp Evenements;
    bool Actif = false;
    bool Diffusion = false;
    uint16_t Port = 0;
    uint32_t Adresse = 0;
    // Any value but 0 makes the next opening throw with that code. It stays set until the test
    // changes it, so a retry fails in the same way.
    int ErreurOuverture = 0;
    // The code a send ends with (0: it leaves).
    std::function<int(const sockaddr_in&)> ErreurEnvoi;
};

class TSocketUdpFactice final : public ISocketUdp
{
public:
    explicit TSocketUdpFactice(std::shared_ptr<TypeEtatSocket> AEtat) : FEtat(std::move(AEtat)) {}
    void DefinirEvenements(TypeEvenementsSocketUdp AEvenements) override { FEtat->Evenements = std::move(AEvenements); }
    // The error is stored before the throw, so DerniereErreur agrees with the exception. A failed
    // opening leaves the activity flag, the address and the port as they were.
    void Ouvrir(uint32_t AAdresse, uint16_t APort) override
    {
        if (FEtat->ErreurOuverture != 0) {
            FDerniereErreur = FEtat->ErreurOuverture;
            throw ESocketError(FEtat->ErreurOuverture, QStringLiteral("bind"));
        }
        FEtat->Actif = true;
        FEtat->Adresse = AAdresse;
        FEtat->Port = APort;
    }
    void Fermer() override { FEtat->Actif = false; }
    bool Actif() const override { return FEtat->Actif; }
    uint16_t Port() const override { return FEtat->Actif ? FEtat->Port : 0; }
    uint32_t Adresse() const override { return FEtat->Adresse; }
    void AutoriserDiffusion() override { FEtat->Diffusion = true; }
    // An empty queue returns -1 and not 0, since an empty datagram is legal on UDP and would have
    // a size of 0. A datagram longer than the buffer is cut and its tail lost, as a real UDP
    // socket does.
    int RecevoirDe(void* ABuffer, int ATaille, sockaddr_in& AEmetteur) override
    {
        if (FEtat->Entrants.empty())
            return -1;
        // Taken by copy, because pop_front destroys the element that front refers to.
        const TypeDatagramme datagramme = FEtat->Entrants.front();
        FEtat->Entrants.pop_front();
        AEmetteur = datagramme.Adresse;
        const int taille = std::min(ATaille, int(datagramme.Octets.size()));
        std::memcpy(ABuffer, datagramme.Octets.constData(), size_t(taille));
        return taille;
    }
    // Asks ErreurEnvoi about each recipient, so a test can make one peer unreachable and leave the
    // others within reach. A failed send returns its code and leaves no trace in Sortants, which
    // therefore holds only what really left.
    int EnvoyerA(const void* ABuffer, int ATaille, const sockaddr_in& ADestinataire) override
    {
        const int code = FEtat->ErreurEnvoi ? FEtat->ErreurEnvoi(ADestinataire) : 0;
        if (code != 0)
            return FDerniereErreur = code;
        FEtat->Sortants.push_back({ADestinataire, QByteArray(static_cast<const char*>(ABuffer), ATaille)});
        return 0;
    }
    int DerniereErreur() const override { return FDerniereErreur; }

private:
    std::shared_ptr<TypeEtatSocket> FEtat;
    int FDerniereErreur = 0;
};

// The two addresses differ by their last byte alone, and Pair1 comes before Pair2 in address
// order. Tests that present Pair2 first rely on this to tell address order from order of arrival.
const sockaddr_in Pair1 = AdresseIp(10, 0, 0, 5, 50001);
const sockaddr_in Pair2 = AdresseIp(10, 0, 0, 6, 50001);

class CommunicationUdpServeur : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ListeNoire->DeclarerEvenement(QString::fromUtf16(NomEvenementEchangeDonnees), false, true, 500, 0);
    }

    // Builds and wires the server without opening it. Tests that need a handler or a socket error
    // in place during activation call this and then activate the server themselves; the others go
    // through Activer.
    void Creer(TClassLimitationDemandeDePresence* ALimitation = nullptr)
    {
        Serveur = std::make_unique<TCommunicationUdpServeur>(ListeNoire.get(), ALimitation);
        // Each socket the server asks for shares the same state, so what was sent and the error
        // settings carry over from one server to the next within a test. Tests that loop over
        // cases clear what they must.
        Serveur->FabriqueSocket = [this] { return std::make_unique<TSocketUdpFactice>(Etat); };
        Serveur->SetNomApplication(QStringLiteral("OV"));
        Serveur->SetPortLocal(QStringLiteral("49300"));
        Serveur->SurChangementClientsPresents = [this](TObject*) { ++Changements; };
        Serveur->SurMauvaisFormatEchangeDonnees = [this](const sockaddr_in&, const QString&, const QString& ARaison) {
            Rapports.push_back(ARaison);
        };
        Serveur->SurSuppressionInfosDistant = [this](int32_t AIdent, int32_t) { Suppressions.push_back(AIdent); };
        Serveur->OnRemplirInfosHostServeur = [](TObject*, int32_t, TypeEnvoiHostServeur& AHost) {
            AHost.PortTCP = 49300;
        };
    }

    // The change counter restarts after the opening, so that tests count only what the peers
    // cause. SurDetectionServeurPresent is not set at this point, so activation sends no presence
    // request and the list of sent datagrams is not disturbed.
    void Activer(TClassLimitationDemandeDePresence* ALimitation = nullptr)
    {
        Creer(ALimitation);
        ASSERT_TRUE(Serveur->Activer(true));
        Changements = 0;
    }

    // Queues the datagram and fires the readable event in the same call. The server reads and
    // answers before this returns, so its replies can be checked at once, with no waiting. The
    // assertion keeps the test from calling an empty handler when the server is not open.
    void Recevoir(const sockaddr_in& AEmetteur, const QByteArray& AOctets)
    {
        Etat->Entrants.push_back({AEmetteur, AOctets});
        ASSERT_TRUE(Etat->Evenements.SurDonneesDisponibles);
        Etat->Evenements.SurDonneesDisponibles();
    }

    // The source makes itself known as a peer of the product does, with a presence request;
    // what it is sent back is dropped.
    void Presenter(const sockaddr_in& AEmetteur)
    {
        Recevoir(AEmetteur, Pair.Trame(CM_DEMANDER_PRESENCE, TPair::DemandePresence(QStringLiteral("OV"))));
        Envoyes(AEmetteur);
    }

    // The messages sent to that address since the last call.
    std::vector<TypeMessageRecu> Envoyes(const sockaddr_in& AAdresse)
    {
        std::vector<TypeMessageRecu> messages;
        std::vector<TypeDatagramme> autres;
        for (const TypeDatagramme& datagramme : Etat->Sortants) {
            if (!MemeAdresse(datagramme.Adresse, AAdresse)) {
                autres.push_back(datagramme);
                continue;
            }
            for (TypeMessageRecu& message : Pair.Lire(datagramme.Octets))
                messages.push_back(std::move(message));
        }
        Etat->Sortants = autres;
        return messages;
    }

    // Keeps the order codes alone, in sending order, so that a test can compare a whole exchange
    // with a short list.
    static std::vector<uint32_t> Codes(const std::vector<TypeMessageRecu>& AMessages)
    {
        std::vector<uint32_t> codes;
        for (const TypeMessageRecu& message : AMessages)
            codes.push_back(message.OrdreID);
        return codes;
    }

    // The tests move time by hand, so delays are checked to the millisecond. Being declared first,
    // the clock is destroyed after the server.
    THorlogeReseauFactice Horloge;
    // The namespace has to be spelled out, because the fixture's own Creer hides the factory
    // function of the same name.
    TObjetPossede<TClassBlackListageClientServeur> ListeNoire{orv::Creer<TClassBlackListageClientServeur>()};
    std::shared_ptr<TypeEtatSocket> Etat = std::make_shared<TypeEtatSocket>();
    TPair Pair;
    int Changements = 0;
    std::vector<QString> Rapports;
    std::vector<int32_t> Suppressions;
    // Last, so it goes first: its handlers reach the members above.
    std::unique_ptr<TCommunicationUdpServeur> Serveur;
};

TEST(DemandePresence, LaDemandeTientEnDouzeOctetsEtCoupeLeNomADix)
{
    // One byte for the kind, one for the length of the name, then ten for the name itself, padded
    // with zeros: 1 + 1 + 2 + 8 makes the 12 bytes. The size is passed explicitly, since the
    // literal holds zero bytes.
    EXPECT_EQ(TPair::DemandePresence(QStringLiteral("OV"), TypeGenreProcess::GP_Client),
              QByteArray("\x03\x02OV\0\0\0\0\0\0\0\0", 12));
    const QByteArray longue = TPair::DemandePresence(QStringLiteral("ABCDEFGHIJKL"), TypeGenreProcess::GP_Serveur);
    // The literal is split after \x0A on purpose: the letters A to F are hexadecimal digits, so
    // written in one piece they would be taken into the escape.
    EXPECT_EQ(longue, QByteArray("\x02\x0A"
                                 "ABCDEFGHIJ",
                                 12));
    const TypeDemandePresence relue = TypeDemandePresence::Lire(reinterpret_cast<const uint8_t*>(longue.constData()));
    EXPECT_EQ(relue.GenreApplication, TypeGenreProcess::GP_Serveur);
    EXPECT_EQ(relue.NomApplication.TexteBorne(), QStringLiteral("ABCDEFGHIJ"));
    // A length byte beyond the capacity reads as the capacity, never past the record.
    QByteArray abimee = longue;
    abimee[1] = char(0xFF);
    EXPECT_EQ(
        TypeDemandePresence::Lire(reinterpret_cast<const uint8_t*>(abimee.constData())).NomApplication.TexteBorne(),
        QStringLiteral("ABCDEFGHIJ"));
}

TEST_F(CommunicationUdpServeur, UneDemandeDePresenceEstRepondueSelonLeNomDeLApplication)
{
    struct Cas
    {
        QString Nom;
        bool Repondue;
    };
    // The server is named OV. An empty name in the request is accepted like an exact match, while
    // another name gets neither an answer nor a record.
    const Cas cas[] = {{QStringLiteral("OV"), true},
                       {QString(), true},
                       {QStringLiteral("Autre"), false},
                       // Cut to 10 bytes on the wire, so it cannot match.
                       {QStringLiteral("OV-tres-long-nom"), false}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom.toStdString());
        Activer();
        Recevoir(Pair1, Pair.Trame(CM_DEMANDER_PRESENCE, TPair::DemandePresence(c.Nom)));
        // A new address that asked as a peer of the product is asked to describe itself; any
        // other gets nothing and leaves no record.
        const std::vector<uint32_t> attendus = c.Repondue
                                                   ? std::vector<uint32_t>{CM_DEMANDER_HOST, CM_SIGNALER_PRESENCE}
                                                   : std::vector<uint32_t>{};
        EXPECT_EQ(Codes(Envoyes(Pair1)), attendus);
        EXPECT_TRUE(Etat->Diffusion);
        // A refused request leaves no record to inspect, so the case ends here, before the checks
        // that read the client.
        if (!c.Repondue) {
            EXPECT_EQ(Serveur->TableClientPresent()->Count(), 0);
            Serveur.reset();
            continue;
        }
        ASSERT_EQ(Serveur->TableClientPresent()->Count(), 1);
        const TypeClientPresent* client = Serveur->TableClientPresent()->ParAdresse(Pair1);
        ASSERT_NE(client, nullptr);
        // Each case has a new server, so numbering starts again at 1. A presence request is enough
        // to be listed, but the peer stays unauthorised.
        EXPECT_EQ(client->IdentConnexion, 1);
        EXPECT_EQ(client->Proto, TypeDefinitionProtocole::UDP);
        EXPECT_EQ(client->Statut, TypeStatutConnection::NonAutorise);
        EXPECT_EQ(Changements, 1);
        Serveur.reset();
    }
}

TEST_F(CommunicationUdpServeur, UneDemandeDePresenceHorsTailleNEstPasRepondueNiBlacklistee)
{
    Activer();
    // One byte under and one byte over the single size allowed. The name still reads OV in both,
    // so the size alone is what gets the request refused.
    for (const int taille : {11, 13}) {
        SCOPED_TRACE(taille);
        Rapports.clear();
        QByteArray donnees = TPair::DemandePresence(QStringLiteral("OV"));
        donnees.resize(taille);
        Recevoir(Pair1, Pair.Trame(CM_DEMANDER_PRESENCE, donnees));
        // Looks only for the absence of a presence signal, whatever else the server may send.
        for (const uint32_t code : Codes(Envoyes(Pair1))) {
            EXPECT_NE(code, CM_SIGNALER_PRESENCE);
        }
        ASSERT_EQ(Rapports.size(), 1u);
        EXPECT_TRUE(Rapports[0].startsWith(QStringLiteral("Taille erronée (%1 hors de [12,12])").arg(taille)));
    }
    // A source address proves nothing on UDP: the owner hears of it, the black list does not.
    EXPECT_EQ(ListeNoire->Enregistrement(QStringLiteral("10.0.0.5")), nullptr);
}

TEST_F(CommunicationUdpServeur, UnDatagrammeIllisibleVaAuProprietaireSeulement)
{
    Activer();
    // The first byte is the version, and 7 is the one the report must quote. The length of 11 is
    // given because the zero bytes would otherwise end the literal early.
    Recevoir(Pair1, QByteArray("\x07\x00\x05\x00\x00\x00zzzzz", 11));
    ASSERT_EQ(Rapports.size(), 1u);
    EXPECT_EQ(Rapports[0], QStringLiteral("Version 7 non supportée"));
    EXPECT_EQ(ListeNoire->Enregistrement(QStringLiteral("10.0.0.5")), nullptr);
}

TEST_F(CommunicationUdpServeur, UneTrameCoupeeNAttendPasLeDatagrammeSuivant)
{
    Activer();
    Presenter(Pair1);
    const QByteArray trame = Pair.Trame(CM_DEMANDER_HOST);
    // Put end to end, the two halves are exactly one valid host request. A reader that kept
    // leftovers between datagrams, as is right for a stream, would complete the frame on the
    // second half and answer it.
    Recevoir(Pair1, trame.left(trame.size() / 2));
    Envoyes(Pair1);
    Recevoir(Pair1, trame.mid(trame.size() / 2));
    // Neither half answered: the first was dropped with its datagram, the second is no frame.
    for (const uint32_t code : Codes(Envoyes(Pair1))) {
        EXPECT_NE(code, CM_ENVOYER_HOST);
    }
    // A whole frame still goes through.
    Recevoir(Pair1, trame);
    EXPECT_EQ(Codes(Envoyes(Pair1)), std::vector<uint32_t>{CM_ENVOYER_HOST});
}

TEST_F(CommunicationUdpServeur, UneDemandeDHoteEstRepondueParLEnregistrementDuServeur)
{
    Activer();
    // The peer has to be known first: a host request from an address that has not presented itself
    // gets no answer.
    Presenter(Pair1);
    Recevoir(Pair1, Pair.Trame(CM_DEMANDER_HOST));
    const std::vector<TypeMessageRecu> messages = Envoyes(Pair1);
    ASSERT_EQ(Codes(messages), (std::vector<uint32_t>{CM_ENVOYER_HOST}));
    ASSERT_EQ(messages[0].Donnees.size(), size_t(TypeEnvoiHostServeur::Taille));
    // The port comes from the fixture's OnRemplirInfosHostServeur handler, which shows that the
    // server asked its owner to fill the record.
    EXPECT_EQ(TypeEnvoiHostServeur::Lire(messages[0].Donnees.data()).PortTCP, 49300);
}

TEST_F(CommunicationUdpServeur, LaDescriptionDUnPairEstGardeeQuandSonApplicationConvient)
{
    struct Cas
    {
        QString NomApplication;
        bool Gardee;
    };
    for (const Cas& c : {Cas{QString(), true}, Cas{QStringLiteral("Autre"), false}}) {
        SCOPED_TRACE(c.NomApplication.toStdString());
        Activer();
        std::vector<int32_t> recus;
        // Set again for each case, since Activer builds a new server whose handlers start from
        // those of the fixture.
        Serveur->OnReceptionHostClient = [&](TObject*, int32_t AIdent, const TypeEnvoiHostClient&) {
            recus.push_back(AIdent);
        };
        Presenter(Pair1);
        Changements = 0;
        Recevoir(Pair1, Pair.Trame(CM_ENVOYER_HOST, TPair::HostClient(TypeGenreProcess::GP_Client,
                                                                      QStringLiteral("poste-5"), c.NomApplication)));
        // The peer is in the table in both cases, because its presence request put it there. A
        // description for another application is dropped without removing the peer: its kind stays
        // GP_Inconnu and nobody is notified.
        const TypeClientPresent* client = Serveur->TableClientPresent()->ParAdresse(Pair1);
        ASSERT_NE(client, nullptr);
        if (c.Gardee) {
            EXPECT_EQ(client->GenreClient, TypeGenreProcess::GP_Client);
            EXPECT_EQ(client->Host, QStringLiteral("poste-5"));
            EXPECT_EQ(client->Version.NoVersion, 11u);
            EXPECT_EQ(recus, std::vector<int32_t>{1});
            EXPECT_EQ(Changements, 1);
        } else {
            EXPECT_EQ(client->GenreClient, TypeGenreProcess::GP_Inconnu);
            EXPECT_TRUE(recus.empty());
            EXPECT_EQ(Changements, 0);
        }
        // The handler holds recus by reference, so the server is destroyed before that vector goes
        // out of scope.
        Serveur.reset();
    }
}

TEST_F(CommunicationUdpServeur, UnPairSilencieuxVingtSecondesDisparait)
{
    Activer();
    Presenter(Pair1);
    Horloge.Avancer(10000);
    Presenter(Pair2);
    Changements = 0;
    // Pair1 was heard at 0 and Pair2 at 10,000. This brings the clock to 19,999, one millisecond
    // short of Pair1's limit, so both remain; the next step reaches 20,000 and removes Pair1
    // alone, Pair2 having been silent for only 10,000. The removal happens when the table is
    // checked.
    Horloge.Avancer(9999);
    Serveur->VerifierClientsPresents();
    EXPECT_EQ(Serveur->TableClientPresent()->Count(), 2);
    Horloge.Avancer(1);
    Serveur->VerifierClientsPresents();
    EXPECT_EQ(Serveur->TableClientPresent()->ParAdresse(Pair1), nullptr);
    EXPECT_NE(Serveur->TableClientPresent()->ParAdresse(Pair2), nullptr);
    EXPECT_EQ(Changements, 1);
    EXPECT_EQ(Suppressions, std::vector<int32_t>{1});
    // A datagram keeps a peer present: the second one, heard again, outlives its first delay.
    Recevoir(Pair2, Pair.Trame(CM_DEMANDER_HOST));
    // The clock is now at 30,000: 20 seconds after Pair2 presented itself, but only 10 after its
    // last datagram. It would be gone if the delay ran from the first contact.
    Horloge.Avancer(10000);
    Serveur->VerifierClientsPresents();
    EXPECT_NE(Serveur->TableClientPresent()->ParAdresse(Pair2), nullptr);
    // Numbers are never reused.
    Presenter(Pair1);
    EXPECT_EQ(Serveur->TableClientPresent()->ParAdresse(Pair1)->IdentConnexion, 3);
}

TEST_F(CommunicationUdpServeur, UnAvisDeDeconnexionRetireLePair)
{
    Activer();
    Presenter(Pair1);
    Changements = 0;
    QByteArray donnees(TypeDonneesDeconnexion::Taille, '\0');
    // The notice takes effect on receipt: the clock does not move in this test and no expiry check
    // is made, so the empty table can only come from the message.
    TypeDonneesDeconnexion{TypeModeDeconnexionApplicatif::MDA_Silencieux, TDateTime(0.0)}.Ecrire(
        reinterpret_cast<uint8_t*>(donnees.data()));
    Recevoir(Pair1, Pair.Trame(CM_DECONNEXION, donnees));
    EXPECT_EQ(Serveur->TableClientPresent()->Count(), 0);
    EXPECT_EQ(Changements, 1);
}

// Garbage costs nothing, and a sender that floods with requests silences itself only: the
// others are still read and answered.
TEST_F(CommunicationUdpServeur, LeLimiteurNeCompteQueLesDemandesDePresenceDeChaqueSource)
{
    TObjetPossede<TClassLimitationDemandeDePresence> limitation(orv::Creer<TClassLimitationDemandeDePresence>());
    // With a limit of one request per second and a clock that stands still, the whole test takes
    // place within a single second, and one more request from the same source is enough to go
    // over.
    limitation->SetNombreSignalerPresenceParSecondeMaximum(1);
    Activer(limitation.get());
    const QByteArray demande = Pair.Trame(CM_DEMANDER_PRESENCE, TPair::DemandePresence(QStringLiteral("OV")));
    // Five hundred unreadable datagrams against a limit of one: had they counted, the limiter
    // would be saturated long before the end.
    for (int i = 0; i < 500; ++i)
        Recevoir(Pair1, QByteArray("\x01\x00\x05\x00\x00\x00garbage", 13));
    EXPECT_FALSE(limitation->SignalerPresenceEnLimitation());
    Envoyes(Pair1);
    Recevoir(Pair2, demande);
    EXPECT_EQ(Codes(Envoyes(Pair2)), (std::vector<uint32_t>{CM_DEMANDER_HOST, CM_SIGNALER_PRESENCE}));

    // Pair1's second request of the second starts its saturation and is still answered; from
    // then on nothing of Pair1 is read, host descriptions included.
    Recevoir(Pair1, demande);
    Recevoir(Pair1, demande);
    // The first request comes from an address still unknown, garbage having left no record, so it
    // brings a host request and a signal. The second finds the peer already listed and brings the
    // signal alone, hence three codes and not four.
    EXPECT_EQ(Codes(Envoyes(Pair1)),
              (std::vector<uint32_t>{CM_DEMANDER_HOST, CM_SIGNALER_PRESENCE, CM_SIGNALER_PRESENCE}));
    // The limiter is asked by address alone, in network order and without the port.
    EXPECT_TRUE(limitation->EstEnLimitation(Pair1.sin_addr.s_addr));
    Recevoir(Pair1, demande);
    Recevoir(Pair1, Pair.Trame(CM_ENVOYER_HOST,
                               TPair::HostClient(TypeGenreProcess::GP_Client, QStringLiteral("p"), QString())));
    EXPECT_TRUE(Envoyes(Pair1).empty());
    // The record from the accepted request is still there, but its kind is unknown, which shows
    // that the description sent during saturation was not read.
    EXPECT_EQ(Serveur->TableClientPresent()->ParAdresse(Pair1)->GenreClient, TypeGenreProcess::GP_Inconnu);
    // Pair2 is still read.
    Recevoir(Pair2, Pair.Trame(CM_ENVOYER_HOST,
                               TPair::HostClient(TypeGenreProcess::GP_Client, QStringLiteral("p"), QString())));
    EXPECT_EQ(Serveur->TableClientPresent()->ParAdresse(Pair2)->GenreClient, TypeGenreProcess::GP_Client);
}

TEST_F(CommunicationUdpServeur, UnOrdreRecuEnUdpEstIgnoreSansReponse)
{
    Activer();
    bool execute = false;
    Serveur->ExecuterOrdreReseau = [&](TObject*, const sockaddr_in&, const TypeInfosEchange&,
                                       const TypeChaineCourte128&, int32_t, int32_t, QByteArray&) { execute = true; };
    // A well-formed head: version 1, an exchange, the class name, no special rights,
    // interlocutor 8, 4 order bytes.
    QByteArray donnees(TailleEnteteEnvoiOrdreReseau + 4, '\0');
    // The order is made well formed on purpose: if it were malformed, its being ignored would
    // prove nothing about the rule for UDP. The absence of any report at the end confirms that its
    // format was not the reason.
    donnees[0] = 1;
    TypeChaineCourte128 nom(QStringLiteral("TOrdreInvocationService"));
    // Copies the short string as it lies in memory, so its layout must be the one used on the
    // wire.
    std::memcpy(donnees.data() + 7, &nom, sizeof(nom));
    // Counted from the end of the name: four bytes left at zero for the rights, then the
    // interlocutor, then the size of the order. That size, 4, matches the four bytes added after
    // the header when the array was made.
    donnees[7 + int(sizeof(nom)) + 4] = 8;
    donnees[7 + int(sizeof(nom)) + 8] = 4;
    Presenter(Pair1);
    Recevoir(Pair1, Pair.Trame(CM_ENVOYER_OrdreReseau, donnees));
    EXPECT_FALSE(execute);
    EXPECT_TRUE(Envoyes(Pair1).empty());
    EXPECT_TRUE(Rapports.empty());
}

// A datagram's few kilobytes of zlib unpack to megabytes: nothing on UDP proves its source, so
// its frames together inflate no more than a host record, nor more than a few times the
// datagram's own bytes (but a peer's own messages, however well they compress).
TEST_F(CommunicationUdpServeur, LesTramesDUnDatagrammeNeSeDecompressentQueDansLaTailleDUnHote)
{
    Activer();
    std::vector<uint32_t> reponses;
    Serveur->OnReceptionReponseOrdre = [&](const TypeInfosEchange&, const TypeChaineCourte128&, const void*,
                                           uint32_t ATaille) { reponses.push_back(ATaille); };
    // A response's head (its name), then zeros or bytes that do not compress.
    const auto reponse = [](int ATaille, bool AHasard) {
        QByteArray donnees(ATaille, '\0');
        const TypeChaineCourte128 nom(QStringLiteral("TOrdre"));
        std::memcpy(donnees.data(), &nom, sizeof(nom));
        // A fixed seed gives the same bytes on each run, so the compressed sizes, and with them
        // the outcome of each case, do not vary. The filling starts four bytes after the name;
        // those four stay zero, and the handler is expected to see a size of 0 even for a response
        // of 4,000 bytes.
        QRandomGenerator hasard(5);
        for (int i = int(sizeof(nom)) + 4; AHasard && i < ATaille; ++i)
            donnees[i] = char(hasard.generate());
        return donnees;
    };
    const QByteArray appel = Pair.Trame(CM_ENVOYER_OrdreReseau, QByteArray(16 * 1024 * 1024, '\0'));
    const QByteArray grande = Pair.Trame(CM_REPONDRE_OrdreReseau, reponse(16 * 1024 * 1024, false));
    const QByteArray petite = Pair.Trame(CM_REPONDRE_OrdreReseau, reponse(4000, true));
    const QByteArray zeros = Pair.Trame(CM_REPONDRE_OrdreReseau, reponse(4000, false));
    const QByteArray hote = Pair.Trame(CM_REPONDRE_OrdreReseau, reponse(TypeEnvoiHostClient::Taille, false));
    // Tiny frames each announcing a host record's size: the first fits, each of the others
    // would cost a refusal and its report.
    const QByteArray record = Pair.Trame(CM_REPONDRE_OrdreReseau, reponse(int(TailleMaxDonneesAvantAuthentification), false));
    QByteArray records;
    // Adds whole frames for as long as the next one still fits, so the datagram is as full as it
    // can be without passing the limit or ending in a cut frame.
    while (records.size() + record.size() <= TCommunicationUdp::TailleMaxDatagramme)
        records += record;
    // These checks guard the cases themselves. The large messages must fit in one datagram once
    // compressed, and the small frames must be numerous enough to matter, or the expectations
    // below would hold for the wrong reason.
    ASSERT_GT(records.size() / record.size(), 300);
    ASSERT_LE(appel.size(), TCommunicationUdp::TailleMaxDatagramme);
    ASSERT_LE(grande.size(), TCommunicationUdp::TailleMaxDatagramme);
    ASSERT_LT(zeros.size(), 100);
    Presenter(Pair1);
    struct Cas
    {
        const char* Nom;
        QByteArray Datagramme;
        std::vector<uint32_t> Reponses;
        int Refusees;
    };
    // Size and ratio both count. The 4,000 random bytes pass because they hardly compress, while
    // 4,000 zeros, sent in fewer than 100 bytes, are refused. A record of host size passes even
    // though it is tiny on the wire. Three responses would unpack to 12,000 bytes against 8,000
    // for two, so the third is the one refused.
    const Cas cas[] = {
        {"a call of 16 MiB", appel, {}, 1},
        {"a response of 16 MiB", grande, {}, 1},
        {"a response within a host record", petite, {0}, 0},
        // Two fit in 10,240 bytes, the third goes over what the datagram may still inflate.
        {"three responses in one datagram", petite + petite + petite, {0, 0}, 1},
        {"4,000 zeros in a few bytes", zeros, {}, 1},
        {"a host record's size in a few bytes", hote, {0}, 0},
        // The frame past the allowance is refused, and the rest of the datagram dropped with it.
        {"four responses in one datagram", petite + petite + petite + petite, {0, 0}, 1},
        // The first spends it all: the rest is dropped unread, unreported.
        {"hundreds of tiny frames each announcing a host record", records, {0}, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        reponses.clear();
        Rapports.clear();
        // The same peer sends each case in turn. A good response is still accepted after two
        // refusals, so the allowance belongs to the datagram and is not carried over to the next.
        Recevoir(Pair1, c.Datagramme);
        EXPECT_EQ(reponses, c.Reponses);
        EXPECT_EQ(int(Rapports.size()), c.Refusees);
        // Makes sure the report is a refusal on size, and not some other format error that would
        // give the same count.
        for (const QString& rapport : Rapports) {
            EXPECT_TRUE(rapport.contains(QStringLiteral("refusées"))) << rapport.toStdString();
        }
    }
    // Hundreds of responses that carry their name alone, each within what is left: each frame
    // counts as a KiB more, so the datagram's allowance stops them after a few (the one past it
    // refused from its header, and the rest dropped with it).
    const QByteArray nom = Pair.Trame(CM_REPONDRE_OrdreReseau, reponse(int(sizeof(TypeChaineCourte128)) + 4, false));
    QByteArray noms;
    while (noms.size() + nom.size() <= TCommunicationUdp::TailleMaxDatagramme)
        noms += nom;
    ASSERT_GT(noms.size() / nom.size(), 60);
    reponses.clear();
    Rapports.clear();
    Recevoir(Pair1, noms);
    EXPECT_GE(reponses.size(), 1u);
    // The bound is the whole allowance divided by what each frame costs at least, so it holds even
    // for frames that unpack to almost nothing.
    EXPECT_LE(reponses.size(), size_t(TailleMaxDonneesAvantAuthentification / OctetsParTrameAvantAuthentification));
    EXPECT_LE(Rapports.size(), 1u);
}

TEST_F(CommunicationUdpServeur, LesDatagrammesDeSourcesInconnuesNeFontNiEnregistrementNiReponse)
{
    // Forged sources by the thousand: whatever a datagram holds, unless it is a well-formed
    // presence request, its source is neither recorded nor sent anything (no host request
    // reflected to it), and discovery still answers everyone, the loopback included.
    Activer();
    // One byte short of the required 12, so the request is recognised by its code but refused on
    // its size.
    QByteArray demandeCoupee = TPair::DemandePresence(QStringLiteral("OV"));
    demandeCoupee.chop(1);
    const struct
    {
        const char* Nom;
        QByteArray Octets;
    } cas[] = {
        {"un octet", QByteArray(1, '\x01')},
        {"une tête seule", Pair.Trame(CM_DEMANDER_HOST).left(6)},
        {"une demande d'hôte", Pair.Trame(CM_DEMANDER_HOST)},
        {"une trame vide", Pair.Trame(CM_ORDRE_NUL)},
        {"une description de client",
         Pair.Trame(CM_ENVOYER_HOST, TPair::HostClient(TypeGenreProcess::GP_Client, QStringLiteral("p"), QString()))},
        {"une demande de présence coupée", Pair.Trame(CM_DEMANDER_PRESENCE, demandeCoupee)},
        {"un signal de présence hors fenêtre", Pair.Trame(CM_SIGNALER_PRESENCE)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        for (int i = 0; i < 4200; ++i)
            Recevoir(AdresseIp(10, 3, uint8_t(i >> 8), uint8_t(i), 40000), c.Octets);
        EXPECT_EQ(Serveur->TableClientPresent()->Count(), 0);
        EXPECT_TRUE(Etat->Sortants.empty());
        // Keeps a failure in one case from making the following ones fail too.
        Etat->Sortants.clear();
    }
    const sockaddr_in boucle = AdresseIp(127, 0, 0, 1, 40001);
    Recevoir(boucle, Pair.Trame(CM_DEMANDER_PRESENCE, TPair::DemandePresence(QStringLiteral("OV"))));
    EXPECT_EQ(Codes(Envoyes(boucle)), (std::vector<uint32_t>{CM_DEMANDER_HOST, CM_SIGNALER_PRESENCE}));
}

TEST_F(CommunicationUdpServeur, UneTablePleineCedeLePairEntenduLeMoinsRecemment)
{
    Activer();
    for (int i = 0; i < TCommunicationUdpServeur::NombreMaxClientsPresents; ++i) {
        Presenter(AdresseIp(10, 1, uint8_t(i >> 8), uint8_t(i), 40000));
        // One millisecond between arrivals gives each peer its own time of last contact, so there
        // is no tie over which one goes first.
        Horloge.Avancer(1);
    }
    ASSERT_EQ(Serveur->TableClientPresent()->Count(), TCommunicationUdpServeur::NombreMaxClientsPresents);
    // The first one speaks again: the second is now the one heard from least recently.
    const sockaddr_in premier = AdresseIp(10, 1, 0, 0, 40000);
    const sockaddr_in second = AdresseIp(10, 1, 0, 1, 40000);
    // A host request is enough to refresh the peer: any message it sends that the server reads
    // would have to count as a sign of life, not only a new presence request.
    Recevoir(premier, Pair.Trame(CM_DEMANDER_HOST));
    // Drops the replies to the first peer, so that only what follows is looked at.
    Etat->Sortants.clear();
    const sockaddr_in nouveau = AdresseIp(10, 2, 0, 1, 40000);
    Recevoir(nouveau, Pair.Trame(CM_DEMANDER_PRESENCE, TPair::DemandePresence(QStringLiteral("OV"))));
    EXPECT_EQ(Codes(Envoyes(nouveau)), (std::vector<uint32_t>{CM_DEMANDER_HOST, CM_SIGNALER_PRESENCE}));
    EXPECT_EQ(Serveur->TableClientPresent()->Count(), TCommunicationUdpServeur::NombreMaxClientsPresents);
    EXPECT_NE(Serveur->TableClientPresent()->ParAdresse(nouveau), nullptr);
    EXPECT_NE(Serveur->TableClientPresent()->ParAdresse(premier), nullptr);
    EXPECT_EQ(Serveur->TableClientPresent()->ParAdresse(second), nullptr);
}

// A flood of newcomers to a full table (sources on UDP are anyone's to claim): each makes room
// in turn, the peers heard at the same moment going first by address, as the walk over the table
// chose them, and a peer heard again since stays.
TEST_F(CommunicationUdpServeur, DesVenusEnRafaleCedentChacunLeMoinsRecentDansLOrdre)
{
    Activer();
    constexpr int Max = TCommunicationUdpServeur::NombreMaxClientsPresents;
    // Heard at one moment, presented from the last address to the first.
    for (int i = Max - 1; i >= 0; --i)
        Presenter(AdresseIp(10, 1, uint8_t(i >> 8), uint8_t(i), 40000));
    ASSERT_EQ(Serveur->TableClientPresent()->Count(), Max);
    Horloge.Avancer(1);
    const sockaddr_in entendu = AdresseIp(10, 1, 0, 2, 40000);
    Recevoir(entendu, Pair.Trame(CM_DEMANDER_HOST));
    // The newcomers arrive one millisecond after the crowd, at the same moment as the peer that
    // spoke again. Each one therefore displaces an older peer and not another newcomer.
    for (int n = 0; n < 4; ++n) {
        Presenter(AdresseIp(10, 2, 0, uint8_t(n), 40000));
        EXPECT_EQ(Serveur->TableClientPresent()->Count(), Max) << n;
    }
    // Four arrivals remove four peers: 0 and 1, then 3 and 4, since 2 has been heard again. Number
    // 5 is next in line and must still be there.
    for (const int i : {0, 1, 3, 4}) {
        EXPECT_EQ(Serveur->TableClientPresent()->ParAdresse(AdresseIp(10, 1, 0, uint8_t(i), 40000)), nullptr) << i;
    }
    EXPECT_NE(Serveur->TableClientPresent()->ParAdresse(entendu), nullptr);
    EXPECT_NE(Serveur->TableClientPresent()->ParAdresse(AdresseIp(10, 1, 0, 5, 40000)), nullptr);
    for (int n = 0; n < 4; ++n) {
        EXPECT_NE(Serveur->TableClientPresent()->ParAdresse(AdresseIp(10, 2, 0, uint8_t(n), 40000)), nullptr) << n;
    }
}

TEST_F(CommunicationUdpServeur, LesEnvoisVontATousAUnOuEnDiffusion)
{
    Activer();
    Serveur->SetPortDistant(QStringLiteral("49300"));
    // Pair2 presents itself first and so gets number 1, although its address sorts after that of
    // Pair1. This makes the order of a send to everyone differ from the order of numbers.
    Presenter(Pair2);
    Presenter(Pair1);
    Etat->Sortants.clear();

    Serveur->SignalerPresence(Serveur->AToutLeMondeConnecte());
    ASSERT_EQ(Etat->Sortants.size(), 2u);
    // In the order of the address index, whatever the order of arrival.
    EXPECT_TRUE(MemeAdresse(Etat->Sortants[0].Adresse, Pair1));
    EXPECT_TRUE(MemeAdresse(Etat->Sortants[1].Adresse, Pair2));
    Etat->Sortants.clear();

    Serveur->SignalerPresence(Serveur->AuDestinataire(1));
    ASSERT_EQ(Etat->Sortants.size(), 1u);
    EXPECT_TRUE(MemeAdresse(Etat->Sortants[0].Adresse, Pair2));
    Etat->Sortants.clear();
    // A number that no peer holds sends nothing, and does not fall back to everyone.
    Serveur->SignalerPresence(Serveur->AuDestinataire(99));
    EXPECT_TRUE(Etat->Sortants.empty());

    Serveur->SignalerPresence(Serveur->EnMultiDiffusion());
    ASSERT_EQ(Etat->Sortants.size(), 1u);
    EXPECT_TRUE(MemeAdresse(Etat->Sortants[0].Adresse, AdresseIp(255, 255, 255, 255, 49300)));
    EXPECT_EQ(Codes(Pair.Lire(Etat->Sortants[0].Octets)), std::vector<uint32_t>{CM_SIGNALER_PRESENCE});
}

TEST_F(CommunicationUdpServeur, LaDesactivationAvecMotifPrevientLesPairsEtVideLaTable)
{
    Activer();
    Presenter(Pair1);
    Etat->Sortants.clear();
    Changements = 0;
    // The notice has to leave before the socket closes and the table is emptied, since the table
    // supplies the recipients. The checks below see both: one message sent to the peer, then an
    // empty table and a closed socket.
    ASSERT_TRUE(Serveur->Desactiver(TypeModeDeconnexionApplicatif::MDA_ArretFonctionServeur, true));
    const std::vector<TypeMessageRecu> messages = Envoyes(Pair1);
    ASSERT_EQ(Codes(messages), std::vector<uint32_t>{CM_DECONNEXION});
    EXPECT_EQ(TypeDonneesDeconnexion::Lire(messages[0].Donnees.data()).Cause,
              TypeModeDeconnexionApplicatif::MDA_ArretFonctionServeur);
    EXPECT_EQ(Serveur->TableClientPresent()->Count(), 0);
    EXPECT_EQ(Changements, 1);
    EXPECT_FALSE(Etat->Actif);
}

// A presence signal counts only shortly after this server's own request, and only from a peer
// that describes itself as a server: the owner is told once both have come, in either order,
// with the TCP port the peer named.
TEST_F(CommunicationUdpServeur, UnSignalDePresenceNeCompteQuePeuApresLaDemandeDActivation)
{
    struct Cas
    {
        const char* Nom;
        bool Demande;
        // Time between activation and the presence signal, in milliseconds. The first case falls
        // exactly on the limit of the window and still counts; one millisecond more does not.
        int64_t Delai;
        // Whether the host record is sent before the signal. The next field says whether it is
        // sent at all, and the last one whether the owner must be told.
        bool EnregistrementAvant;
        bool Enregistrement;
        bool Detecte;
    };
    const Cas cas[] = {
        {"dans la fenêtre", true, DelaiFenetrePresenceMs, false, true, true},
        // A record nobody asked for, from a source not yet heard, counts for nothing.
        {"enregistrement avant le signal", true, 0, true, true, false},
        {"sans enregistrement de serveur", true, 0, false, false, false},
        {"après la fenêtre", true, DelaiFenetrePresenceMs + 1, false, true, false},
        {"sans demande", false, 0, false, true, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Creer();
        int detections = 0;
        // The handler must be in place before activation, because its presence is what makes the
        // server send its request when it opens.
        if (c.Demande)
            Serveur->SurDetectionServeurPresent = [&](const sockaddr_in& AAdresse, const TypeClientPresent& AServeur) {
                ++detections;
                EXPECT_TRUE(MemeAdresse(AAdresse, Pair1));
                EXPECT_EQ(AServeur.IdentConnexion, 1);
                EXPECT_EQ(AServeur.PortTcp, 49301);
            };
        ASSERT_TRUE(Serveur->Activer(true));
        if (c.Demande) {
            // The request went to the broadcast address on this server's own port.
            ASSERT_EQ(Etat->Sortants.size(), 1u);
            EXPECT_TRUE(MemeAdresse(Etat->Sortants[0].Adresse, AdresseIp(255, 255, 255, 255, 49300)));
            EXPECT_EQ(Codes(Pair.Lire(Etat->Sortants[0].Octets)), std::vector<uint32_t>{CM_DEMANDER_PRESENCE});
        } else {
            EXPECT_TRUE(Etat->Sortants.empty());
            // Installed only after activation, so no request went out, yet a detection made by
            // mistake would still be counted.
            Serveur->SurDetectionServeurPresent = [&](const sockaddr_in&, const TypeClientPresent&) { ++detections; };
        }
        Horloge.Avancer(c.Delai);
        const QByteArray enregistrement = Pair.Trame(CM_ENVOYER_HOST, TPair::HostServeur(49301));
        if (c.EnregistrementAvant)
            Recevoir(Pair1, enregistrement);
        Recevoir(Pair1, Pair.Trame(CM_SIGNALER_PRESENCE));
        // After the signal alone nothing may have been reported unless the record came first and
        // was kept. In the first case the count is still 0 here and becomes 1 when the record
        // arrives just below.
        EXPECT_EQ(detections, c.Detecte && c.EnregistrementAvant ? 1 : 0);
        if (c.Enregistrement && !c.EnregistrementAvant)
            Recevoir(Pair1, enregistrement);
        EXPECT_EQ(detections, c.Detecte ? 1 : 0);
        // The server goes before the counter that its handler refers to, and the sent list is then
        // emptied, because the next case expects to find its own request alone in it.
        Serveur.reset();
        Etat->Sortants.clear();
    }
}

TEST_F(CommunicationUdpServeur, UneDiffusionSansRouteNEmpechePasLActivation)
{
    Creer();
    Serveur->SurDetectionServeurPresent = [](const sockaddr_in&, const TypeClientPresent&) {};
    // Every send fails, including the presence request that the detection handler causes at
    // activation. The server must open all the same and keep the code where the owner can read it.
    Etat->ErreurEnvoi = [](const sockaddr_in&) { return 10051; };
    EXPECT_TRUE(Serveur->Activer(true));
    EXPECT_TRUE(Serveur->Actif());
    EXPECT_EQ(Serveur->LastError(), 10051);
}

TEST_F(CommunicationUdpServeur, LesErreursDeSocketDonnentLeurException)
{
    // Opening.
    {
        Creer();
        Etat->ErreurOuverture = 10048;
        try {
            Serveur->Activer(true);
            FAIL() << "activation attendue en échec";
        } catch (const EActivationImpossible& e) {
            EXPECT_EQ(e.Protocole(), TypeDefinitionProtocole::UDP);
            EXPECT_EQ(e.PortNum(), 49300);
        }
        EXPECT_FALSE(Serveur->Actif());
        // The same server is tried again after each failure, which also shows that a failed
        // activation leaves it closed and able to retry. This code leads to the general network
        // error carrying the code, where the previous one led to an exception naming the protocol
        // and the port.
        Etat->ErreurOuverture = 10013;
        try {
            Serveur->Activer(true);
            FAIL() << "activation attendue en échec";
        } catch (const EErreurReseau& e) {
            EXPECT_EQ(e.CodeErreur(), 10013);
        }
        EXPECT_FALSE(Serveur->Actif());
        // The socket would now open, so the failure that follows can only come from the port name,
        // which matches no service.
        Etat->ErreurOuverture = 0;
        Serveur->SetPortLocal(QStringLiteral("service-qui-n-existe-pas"));
        EXPECT_THROW(Serveur->Activer(true), EConversionPortImpossible);
        EXPECT_FALSE(Serveur->Actif());
    }
    // The socket's error event.
    Serveur.reset();
    Activer();
    ASSERT_TRUE(Etat->Evenements.SurErreur);
    // The first code is let through without an exception; the second is raised and remembered as
    // the last error.
    EXPECT_NO_THROW(Etat->Evenements.SurErreur(10035));
    EXPECT_THROW(Etat->Evenements.SurErreur(10054), EErreurReseau);
    EXPECT_EQ(Serveur->LastError(), 10054);
    // A failed send to one peer among all does not stop the others.
    Presenter(Pair1);
    Presenter(Pair2);
    Etat->Sortants.clear();
    // Pair1 is the one that fails because it comes first in address order: the server must get
    // past the error to reach Pair2.
    Etat->ErreurEnvoi = [](const sockaddr_in& A) { return MemeAdresse(A, Pair1) ? 10065 : 0; };
    Serveur->SignalerPresence(Serveur->AToutLeMondeConnecte());
    ASSERT_EQ(Etat->Sortants.size(), 1u);
    EXPECT_TRUE(MemeAdresse(Etat->Sortants[0].Adresse, Pair2));
}

// --- over real loopback sockets ---

bool PomperUdp(const std::function<bool()>& ACondition)
{
    for (int i = 0; i < 400 && !ACondition(); ++i)
        TBoucleSockets::Instance().Traiter(5);
    return ACondition();
}

// A plain UDP socket on the loopback.
class TPairBrutUdp
{
public:
    TPairBrutUdp()
    {
        FHandle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // Port 0 lets the system choose a free port, so tests running side by side do not collide.
        const sockaddr_in adresse = AdresseIp(127, 0, 0, 1, 0);
        ::bind(FHandle, reinterpret_cast<const sockaddr*>(&adresse), sizeof(adresse));
    }
    ~TPairBrutUdp() { ::close(FHandle); }
    // The destructor closes the descriptor, so a copy would close it twice.
    TPairBrutUdp(const TPairBrutUdp&) = delete;
    TPairBrutUdp& operator=(const TPairBrutUdp&) = delete;

    void Envoyer(const QByteArray& AOctets, uint16_t APort)
    {
        const sockaddr_in adresse = AdresseIp(127, 0, 0, 1, APort);
        ASSERT_EQ(::sendto(FHandle, AOctets.constData(), size_t(AOctets.size()), 0,
                           reinterpret_cast<const sockaddr*>(&adresse), sizeof(adresse)),
                  ssize_t(AOctets.size()));
    }
    // The messages of the datagrams waiting now.
    std::vector<TypeMessageRecu> Lire(TPair& APair)
    {
        std::vector<TypeMessageRecu> messages;
        // Larger than any UDP datagram over IPv4, so recv cuts nothing.
        char bloc[65536];
        for (;;) {
            // The read must not block: the servers run on the loop that this same thread turns,
            // and would not get to answer while it waited. An error, most often an empty queue,
            // ends the reading.
            const ssize_t n = ::recv(FHandle, bloc, sizeof(bloc), MSG_DONTWAIT);
            if (n <= 0)
                return messages;
            for (TypeMessageRecu& message : APair.Lire(QByteArray(bloc, int(n))))
                messages.push_back(std::move(message));
        }
    }

private:
    int FHandle = -1;
};

// No socket factory is set, so these servers open real sockets, and they have neither black list
// nor limiter. A port of 0 lets the system pick one, which GetPortNum gives after activation.
std::unique_ptr<TCommunicationUdpServeur> ServeurReel(const QString& AAdresse, uint16_t APort)
{
    auto serveur = std::make_unique<TCommunicationUdpServeur>(nullptr, nullptr);
    serveur->SetNomApplication(QStringLiteral("OV"));
    serveur->SetAdresseLocal(AAdresse);
    serveur->SetPortLocal(QString::number(APort));
    // Discovery stays on the loopback.
    serveur->SetAdresseDiffusion(QStringLiteral("127.0.0.1"));
    serveur->OnRemplirInfosHostServeur = [](TObject*, int32_t, TypeEnvoiHostServeur& AHost) { AHost.PortTCP = 49300; };
    return serveur;
}

TEST(CommunicationUdpBouclage, UnPairDecouvreLeServeurPuisObtientSaDescription)
{
    THorlogeReseauFactice horloge;
    auto serveur = ServeurReel(QStringLiteral("127.0.0.1"), 0);
    ASSERT_TRUE(serveur->Activer(true));
    const uint16_t port = serveur->GetPortNum();
    ASSERT_NE(port, 0);
    TPair pair;
    TPairBrutUdp brut;
    brut.Envoyer(pair.Trame(CM_DEMANDER_PRESENCE, TPair::DemandePresence(QStringLiteral("OV"))), port);
    std::vector<TypeMessageRecu> recus;
    // The two replies are separate datagrams and may not be there on the same turn, so they are
    // gathered until both have come. Their order is checked afterwards.
    ASSERT_TRUE(PomperUdp([&] {
        for (TypeMessageRecu& m : brut.Lire(pair))
            recus.push_back(std::move(m));
        return recus.size() >= 2;
    }));
    ASSERT_EQ(recus[0].OrdreID, CM_DEMANDER_HOST);
    ASSERT_EQ(recus[1].OrdreID, CM_SIGNALER_PRESENCE);

    recus.clear();
    brut.Envoyer(pair.Trame(CM_DEMANDER_HOST), port);
    ASSERT_TRUE(PomperUdp([&] {
        for (TypeMessageRecu& m : brut.Lire(pair))
            recus.push_back(std::move(m));
        return !recus.empty();
    }));
    ASSERT_EQ(recus[0].OrdreID, CM_ENVOYER_HOST);
    ASSERT_EQ(recus[0].Donnees.size(), size_t(TypeEnvoiHostServeur::Taille));
    EXPECT_EQ(TypeEnvoiHostServeur::Lire(recus[0].Donnees.data()).PortTCP, 49300);
}

TEST(CommunicationUdpBouclage, LeSecondServeurSurLeMemePortApprendLaPresenceDuPremier)
{
    THorlogeReseauFactice horloge;
    auto premier = ServeurReel(QStringLiteral("127.0.0.1"), 0);
    ASSERT_TRUE(premier->Activer(true));
    const uint16_t port = premier->GetPortNum();

    // The same address and port: taken.
    auto double_ = ServeurReel(QStringLiteral("127.0.0.1"), port);
    EXPECT_THROW(double_->Activer(true), EActivationImpossible);
    EXPECT_FALSE(double_->Actif());

    // Another loopback address on the same port; its broadcast goes to the first one's address.
    auto second = ServeurReel(QStringLiteral("127.0.0.2"), port);
    // The servers must share a port, because the request sent at activation goes to the sender's
    // own port number. The first one answers, its signal and host record give the detection, and
    // having been asked, it lists the second one in its turn.
    second->SetAdresseDiffusion(QStringLiteral("127.0.0.1"));
    std::vector<sockaddr_in> detectes;
    second->SurDetectionServeurPresent = [&](const sockaddr_in& AAdresse, const TypeClientPresent&) {
        detectes.push_back(AAdresse);
    };
    ASSERT_TRUE(second->Activer(true));
    ASSERT_TRUE(PomperUdp([&] { return !detectes.empty(); }));
    EXPECT_TRUE(MemeAdresse(detectes[0], AdresseIp(127, 0, 0, 1, port)));
    EXPECT_NE(premier->TableClientPresent()->ParAdresse(AdresseIp(127, 0, 0, 2, port)), nullptr);
}

TEST(CommunicationUdpBouclage, LeServeurNeSEntendPasLuiMeme)
{
    THorlogeReseauFactice horloge;
    // Bound to every interface, its own broadcast comes back from the loopback or from one of
    // the machine's addresses.
    auto serveur = ServeurReel(QStringLiteral("0.0.0.0"), 0);
    ASSERT_TRUE(serveur->Activer(true));
    const uint16_t port = serveur->GetPortNum();
    // The server was set up with port 0, so the port it really got must be given as the target, or
    // its requests would not come back to it.
    serveur->SetPortDistant(QString::number(port));
    QStringList adresses = GetAdressesIpLocales();
    adresses.prepend(QStringLiteral("127.0.0.1"));
    for (const QString& adresse : adresses) {
        serveur->SetAdresseDiffusion(adresse);
        // Each request carries the name the server accepts, so it would be recorded as a peer if
        // the server did not recognise itself as the sender.
        serveur->DemanderServeursPresents(serveur.get());
    }
    // A datagram from someone else, sent after them, shows they have all been read.
    TPair pair;
    TPairBrutUdp brut;
    brut.Envoyer(pair.Trame(CM_DEMANDER_PRESENCE, TPair::DemandePresence(QStringLiteral("OV"))), port);
    ASSERT_TRUE(PomperUdp([&] { return serveur->TableClientPresent()->Count() > 0; }));
    // A few more turns leave time for anything late to be read. The count of one is then the plain
    // socket alone; any of the server's own requests taken for a peer would raise it.
    for (int i = 0; i < 5; ++i)
        TBoucleSockets::Instance().Traiter(5);
    EXPECT_EQ(serveur->TableClientPresent()->Count(), 1);
}

} // namespace

} // namespace orv
