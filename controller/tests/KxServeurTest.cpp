// The controller's server end of the protocol. The peers are real loopback sockets: the test
// writes the frames a program would send and reads what the server answers, running the event
// loop until the answer it waits for has come. The handshake itself is its handlers' matter:
// here a connection's step and user are written into its record, as the handshake leaves them.

#include "controller/KxServeur.h"
#include "controller/GestionUtilisateurConnecte.h"
#include "controller/I_ConsultationEtatModeExclusif.h"
#include "endpoint/tests/EndpointEssai.h"
#include "network/OrdreInvocationService.h"
#include "serialisation/tests/BancBinaire.h"
#include "tests/support/ApplicationGuiEssai.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/CommandeModificationChargementBase.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/OrdresModificationBaseUtilisateurs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace orv {

namespace {

// The fixture registers its interlocutor under this number, and each order frame built by
// TrameOrdre names it. The two must stay equal, or the orders sent in these tests would name an
// interlocutor that SetUp did not register.
constexpr int32_t IdInterlocuteur = 43;

// An order that notes the acting user it runs as.
class TOrdreContexteEssai : public TOrdreEssaiPoint
{
    ORV_CLASSE(TOrdreContexteEssai, TOrdreEssaiPoint)
public:
    using TOrdreEssaiPoint::TOrdreEssaiPoint;
    // Notes the context and counts the run before calling the base method, because that call
    // raises for a negative value. An order that raises is therefore still counted, which the test
    // on putting the context back relies on.
    void Traiter(Ref<IResultat>& AReponse) override
    {
        if (const Ref<IGestionUtilisateurConnecte> gestion = GetGestionUtilisateurConnecte())
            Vu = gestion->LireContexte();
        ++Vus;
        TOrdreEssaiPoint::Traiter(AReponse);
    }
    // Static because the server builds its own instance from the received bytes, so a test has no
    // object to question. SetUp puts Vus back to zero but leaves Vu alone: read Vu after checking
    // that Vus has risen, or it may hold the context of an earlier order.
    static inline TypeContexteUtilisateurConnecte Vu;
    static inline int Vus = 0;
};

// Stands in for the exclusive-mode state. SetUp registers it as the extension for that interface,
// so a test that changes Exclusif changes what code asking the extension is told, with no further
// call.
class TModeExclusifEssai : public TObjetInterfacable, public IConsultationEtatModeExclusif
{
    ORV_CLASSE(TModeExclusifEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IConsultationEtatModeExclusif)
public:
    TModeExclusifEssai() : TObjetInterfacable(true) {}
    bool EstEnModeExclusif() override { return Exclusif; }
    bool Exclusif = false;
};

// The server, with the changes of the user base carried by a test order (its value tells the
// table and the record) and sent whenever TCP is active.
class TServeurEssai : public TKxServeurLicences
{
public:
    using TKxServeur::ExecuterOrdreReseauTcp;
    using TKxServeurLicences::TKxServeurLicences;

    // True gives the point order, whose single number is easy to check. False gives the orders
    // that users of the real server would get, needed when a test looks at the class, the record
    // or the password carried.
    bool OrdresChangementEssai = true;
    // With the real orders, a user's change carries a user with this password.
    QString MotDePasseEssai;
    // The change orders made so far.
    int OrdresCrees = 0;

protected:
    // Counts the call first, whichever branch follows, so OrdresCrees tells how many orders were
    // built rather than how many connections received one. Three outcomes follow: a real user
    // order with a filled record, the base class's order, or the point order.
    TObjetPossede<TOrdreReseau> CreerOrdreModification(TypeGenreTableBU ATable, TypeGenreModifBU AGenre,
                                                       uint32_t AIdent, IInterlocuteur* AInterlocuteur) override
    {
        ++OrdresCrees;
        // All three conditions are needed for the filled record. With an empty MotDePasseEssai, a
        // user change falls through to the base class, which is how the deletion test gets its
        // order.
        if (!OrdresChangementEssai && ATable == TypeGenreTableBU::GT_Utilisateur && !MotDePasseEssai.isEmpty()) {
            // The braces set the fields to their default values, so those not assigned below do
            // not carry leftover memory into the written order.
            TypeUtilisateur utilisateur{};
            utilisateur.Ident = AIdent;
            utilisateur.Nom = QStringLiteral("Durand");
            utilisateur.MotDePasse.SetEnClair(MotDePasseEssai);
            return TObjetPossede<TOrdreReseau>(
                Creer<TOrdreModificationUtilisateur>(AInterlocuteur, utilisateur, AIdent, AGenre));
        }
        if (!OrdresChangementEssai)
            return TKxServeurLicences::CreerOrdreModification(ATable, AGenre, AIdent, AInterlocuteur);
        auto* ordre = Creer<TOrdreEssaiPoint>(AInterlocuteur);
        // Packs record and table in one number: record 42 gives 420 plus the table's number,
        // record 3 gives 30 plus it. The two parts can be told apart as long as the table's number
        // stays below ten.
        ordre->Valeur = int32_t(AIdent) * 10 + int32_t(ATable);
        return TObjetPossede<TOrdreReseau>(ordre);
    }
    // Looks at TCP alone, whatever the state of UDP. Once a test stops the server, changes are no
    // longer sent, while listeners in the program are still told.
    bool DiffusionActive() override { return GetActifTcp(); }
};

// Builds the frames a peer sends.
class TPairBouclage : public TPairEssai
{
public:
    // Declares the connection-number message with an exact size of 16 bytes and a handler that
    // accepts it without doing anything. The test that needs the number reads it from the frame
    // kept in Recus.
    TPairBouclage()
    {
        DefinirOrdreReseau(
            CM_ENVOYER_IDENT_CONNEXION, QStringLiteral("CM_ENVOYER_IDENT_CONNEXION"), 16, 16,
            [](const sockaddr_in&, const TypeInfosEchange&, uint32_t, const void*, uint32_t) { return true; });
    }
    // Goes through the normal sending path, which ends in the EnvoyerTrame override below, and
    // returns what that override kept. Clearing FTrame first means that a send producing nothing
    // gives an empty result, not the frame of the previous call.
    QByteArray TrameOrdre(const QString& ANom, const QByteArray& AOrdre,
                          TypeGenreEchange AGenre = TypeGenreEchange::GE_Unique)
    {
        FTrame.clear();
        QByteArray octets = AOrdre;
        EnvoyerOrdreReseau({0, AGenre}, TypeChaineCourte128(ANom), 0, IdInterlocuteur, octets);
        return FTrame;
    }
    // Same capture as TrameOrdre, for a plain message code. Empty data takes the call without a
    // record, so a code such as CM_DEMANDER_HOST goes out with no payload.
    QByteArray TrameCode(uint32_t ACode, const QByteArray& ADonnees = {})
    {
        FTrame.clear();
        if (ADonnees.isEmpty())
            EnvoyerOrdre({0, TypeGenreEchange::GE_Unique}, ACode);
        else
            EnvoyerOrdreRecord({0, TypeGenreEchange::GE_Unique}, ACode, ADonnees.constData(), int(ADonnees.size()));
        return FTrame;
    }

protected:
    // Keeps the envelope instead of sending it, so that a test chooses the socket and the moment.
    // One frame is held at a time: a second call replaces the first, hence one send per Trame
    // call.
    void EnvoyerTrame(const TypeInfosEchange&, const QByteArray& AEnveloppe) override { FTrame = AEnveloppe; }

private:
    QByteArray FTrame;
};

// Runs the event loop until ACondition holds; False when it never does (the guard only bounds a
// test that fails).
bool Attendre(const std::function<bool()>& ACondition)
{
    QDeadlineTimer garde(30000);
    // The condition is tested before the deadline and before any event is handled. A condition
    // that already holds returns at once without running the loop, and one that becomes true
    // during the last pass still counts.
    while (!ACondition()) {
        if (garde.hasExpired())
            return false;
        // Server and peers share this thread, so a blocking wait here would keep the server from
        // accepting, reading or answering. Each pass handles pending events for about 5 ms at
        // most, then the condition is tried again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A program connected to the server over a loopback socket (TCP) or talking to it by datagrams
// (UDP).
class TPairReseau
{
public:
    // The socket is made non-blocking after the connection, not before: a non-blocking connect
    // would normally return before it is finished and leave Connecte false. The blocking call is
    // fine here although the server shares the thread, since the system completes a loopback
    // connection to a listening port before the program accepts it.
    TPairReseau(int AType, uint16_t APort) : FType(AType)
    {
        // If no socket can be made, the calls that follow fail on the invalid descriptor and
        // Connecte stays false, which is what the tests check.
        FSocket = ::socket(AF_INET, AType | SOCK_CLOEXEC, 0);
        FServeur.sin_family = AF_INET;
        FServeur.sin_port = htons(APort);
        FServeur.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (AType == SOCK_STREAM)
            Connecte = ::connect(FSocket, reinterpret_cast<sockaddr*>(&FServeur), sizeof(FServeur)) == 0;
        else {
            // A datagram peer has no connection to make. It binds to port 0 on loopback, so the
            // system picks a free port to which the server can answer. For UDP, Connecte therefore
            // says that the bind worked, not that the server is there.
            sockaddr_in locale{};
            locale.sin_family = AF_INET;
            locale.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            Connecte = ::bind(FSocket, reinterpret_cast<sockaddr*>(&locale), sizeof(locale)) == 0;
        }
        ::fcntl(FSocket, F_SETFL, ::fcntl(FSocket, F_GETFL) | O_NONBLOCK);
    }
    // The object owns its descriptor and closes it here. Copying is deleted because two copies
    // would close the same number, and the second close could hit a descriptor opened since.
    ~TPairReseau() { ::close(FSocket); }
    TPairReseau(const TPairReseau&) = delete;
    TPairReseau& operator=(const TPairReseau&) = delete;

    void Envoyer(const QByteArray& ATrame)
    {
        // A datagram goes out whole in one call, so there is no partial send to resume as there is
        // for TCP.
        if (FType == SOCK_DGRAM) {
            ::sendto(FSocket, ATrame.constData(), size_t(ATrame.size()), 0, reinterpret_cast<sockaddr*>(&FServeur),
                     sizeof(FServeur));
            return;
        }
        // Counts the bytes the system has accepted. If a frame of 100 bytes has 60 accepted, the
        // next pass sends 40 from offset 60. When the buffer is full, send returns -1, the count
        // stays, and the event loop lets the server read and make room.
        qsizetype envoye = 0;
        Attendre([&] {
            // MSG_NOSIGNAL turns a write on a connection the server has closed into an error
            // return. Without it the SIGPIPE signal would end the whole test program.
            const ssize_t n =
                ::send(FSocket, ATrame.constData() + envoye, size_t(ATrame.size() - envoye), MSG_NOSIGNAL);
            if (n > 0)
                envoye += n;
            return envoye == ATrame.size();
        });
    }
    // Reads what came; each frame read is kept in Recus.
    void Lire()
    {
        char bloc[65536];
        // Empties the socket: it stops when nothing is waiting, when the server has closed the
        // connection (0) or on an error, without telling them apart. The blocks go to the same
        // Lecteur in order of arrival, since TCP keeps no frame limits and one block can hold
        // several frames.
        for (;;) {
            const ssize_t n = ::recv(FSocket, bloc, sizeof(bloc), MSG_DONTWAIT);
            if (n <= 0)
                return;
            for (TypeMessageRecu& message : Lecteur.Lire(QByteArray(bloc, int(n))))
                Recus.push_back(std::move(message));
        }
    }
    // The frames of that code received so far.
    std::vector<TypeMessageRecu*> De(uint32_t ACode)
    {
        // The pointers point into Recus. A later Lire can add to that vector and move its
        // contents, so use them before reading again, and ask again afterwards.
        std::vector<TypeMessageRecu*> trouves;
        for (TypeMessageRecu& message : Recus)
            if (message.OrdreID == ACode)
                trouves.push_back(&message);
        return trouves;
    }
    // Runs the loop until a frame of that code has come after the ANombre first ones.
    TypeMessageRecu* AttendreCode(uint32_t ACode, size_t ARang = 0)
    {
        // ARang counts from zero among the frames of that code since the peer was created: 0 waits
        // for the first, 1 for the second. Frames already in Recus count, so a past rank returns
        // without waiting for new traffic.
        Attendre([&] {
            Lire();
            return De(ACode).size() > ARang;
        });
        // Searches again after the wait because the pointers found inside the condition were not
        // kept. The result is null when the wait ran out, so callers test it before use.
        const std::vector<TypeMessageRecu*> trouves = De(ACode);
        return trouves.size() > ARang ? trouves[ARang] : nullptr;
    }
    // The class name and bytes of an order or an answer frame.
    QByteArray OctetsOrdre(const TypeMessageRecu& AMessage, QString& ANom)
    {
        // Orders and answers have different layouts, so the code picks the reader; any code other
        // than CM_ENVOYER_OrdreReseau is read as an answer. In both cases the returned array is a
        // copy of the bytes and stays valid when Recus changes.
        if (AMessage.OrdreID == CM_ENVOYER_OrdreReseau) {
            TypeEnvoiOrdreReseau envoi;
            EXPECT_TRUE(Lecteur.LireEnvoiOrdreReseau(sockaddr_in{}, QString(), AMessage.Donnees.data(),
                                                     uint32_t(AMessage.Donnees.size()), envoi));
            ANom = envoi.NomOrdre;
            return QByteArray(reinterpret_cast<const char*>(envoi.Ordre), qsizetype(envoi.TailleOrdre));
        }
        TypeReponseOrdreReseau reponse;
        EXPECT_TRUE(Lecteur.LireReponseOrdreReseau(sockaddr_in{}, QString(), AMessage.Donnees.data(),
                                                   uint32_t(AMessage.Donnees.size()), reponse));
        ANom = reponse.NomOrdre;
        return QByteArray(reinterpret_cast<const char*>(reponse.Reponse), qsizetype(reponse.TailleReponse));
    }

    bool Connecte = false;
    TPairBouclage Lecteur;
    // Nothing empties this list, so ranks given to AttendreCode count from the start of the peer,
    // and an empty De means that no such frame has been read at all.
    std::vector<TypeMessageRecu> Recus;

private:
    int FType;
    int FSocket = -1;
    sockaddr_in FServeur{};
};

class KxServeur : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationGuiEssai();
        // The extensions are registered before the server is made, and the fixture's members
        // Gestion and Exclusif hold references to the objects until after TearDown has removed
        // them.
        Gestion = CreerRef<TGestionUtilisateurConnecte>(Ref<IAccesTableUtilisateurs>());
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionUtilisateurConnecte::IID, Gestion.get());
        TSingletonDictionnaireExtensions::AjouterExtension(IConsultationEtatModeExclusif::IID,
                                                           static_cast<IConsultationEtatModeExclusif*>(Exclusif.get()));
        Interlocuteur = Ref<IInterlocuteur>(CreerRef<TInterlocuteur>(IdInterlocuteur, nullptr));
        // Puts the interlocutor under the number that the frames carry, so that an order arriving
        // for 43 can be attached to it.
        GetGestionnaireInterlocuteurs()->Ajouter({IdInterlocuteur}, Interlocuteur.get());
        Serveur = std::make_unique<TServeurEssai>(nullptr, nullptr);
        // Declares the test order as one that a peer may send in the authenticated states. A class
        // that is not declared is answered with the exception order, even though it exists in the
        // program, as the TOrdreEssaiAutre case shows.
        Serveur->FabriqueOrdres().Autoriser(TOrdreContexteEssai::Classe(), TKxServeur::EtatsFabriqueAuthentifies);
        Serveur->SetAdresseLocale(QStringLiteral("127.0.0.1"));
        // Port 0 lets the system choose a free port, so a run does not depend on a given port
        // being unused. The number really taken is read back after activation.
        Serveur->EcrirePortTcp(QStringLiteral("0"));
        TOrdreContexteEssai::Vus = 0;
    }
    void TearDown() override
    {
        // The interlocutors hold the server: they go first.
        GetGestionnaireInterlocuteurs()->Vider();
        // A test may already have destroyed its server; resetting an empty pointer does nothing.
        // The extensions are removed after the server, in the reverse of the order in which SetUp
        // put them in place.
        Serveur.reset();
        TSingletonDictionnaireExtensions::SupprimerExtension(IConsultationEtatModeExclusif::IID);
        TSingletonDictionnaireExtensions::SupprimerExtension(IGestionUtilisateurConnecte::IID);
    }

    // To be called before Connecter, which uses the Port filled in here. UDP is switched off so
    // that only the TCP side runs; the protocol list of the context is left empty because the
    // server's own flags decide what starts.
    void ActiverTcp()
    {
        Serveur->SetUdpActive(false);
        TContexteActivation contexte({}, false, false);
        ASSERT_TRUE(Serveur->Activer(&contexte));
        Port = Serveur->CommunicationTcp()->GetPortNum();
        ASSERT_NE(Port, 0);
    }

    // The broadcast interlocutor the user-base changes go out on, over this server, registered.
    Ref<IInterlocuteur> AjouterInterlocuteurDiffusion()
    {
        // A test that expects change orders on its peers calls this first and keeps the reference
        // for its whole length. The same number is used to create the interlocutor and to register
        // it, and the frames sent out carry it too.
        Ref<IInterlocuteur> diffusion = CreerInterlocuteurDiffusionTCP(
            IdentifiantInterlocuteurDiffusion, static_cast<TKxClientServeur*>(Serveur.get()), nullptr);
        GetGestionnaireInterlocuteurs()->Ajouter({IdentifiantInterlocuteurDiffusion}, diffusion.get());
        return diffusion;
    }

    // A peer connected, with the number the server gave its connection.
    std::unique_ptr<TPairReseau> Connecter(int32_t& AIdent)
    {
        // The number of records is taken before connecting, so the wait ends when the server has
        // really accepted this peer. A successful connect alone does not prove that, as the system
        // can complete it before the server has run.
        const int avant = Serveur->GetTableClientConnecte()->Count();
        auto pair = std::make_unique<TPairReseau>(SOCK_STREAM, Port);
        EXPECT_TRUE(pair->Connecte);
        EXPECT_TRUE(Attendre([&] { return Serveur->GetTableClientConnecte()->Count() > avant; }));
        AIdent = 0;
        // Takes the highest number as the new one: with 1 and 2 present and 3 just added, the
        // result is 3. This rests on the server giving growing numbers and on peers being
        // connected one at a time.
        for (const int32_t ident : Serveur->GetTableClientConnecte()->Idents())
            AIdent = std::max(AIdent, ident);
        return pair;
    }

    // The record as the handshake leaves it once the connection authenticated (and logged in,
    // for a granted state).
    TypeClientIP& Authentifier(int32_t AIdent, TypeStatutConnection AStatut, uint32_t AIdentUtilisateur,
                               TypeGenreProcess AGenre = TypeGenreProcess::GP_Client)
    {
        // ParIdent gives the live record, so these writes are seen by the server at its next
        // check, and the returned reference lets a test fill in more fields. The number must come
        // from a current connection: ParIdent returns null for one that is gone, and it is not
        // tested here.
        TypeClientIP* client = Serveur->GetTableClientConnecte()->ParIdent(AIdent);
        client->EtapeAuthentification = TypeEtapeAuthentification::EA_Authentifie;
        client->Statut = AStatut;
        client->IdentUtilisateur = AIdentUtilisateur;
        client->GenreClient = AGenre;
        return *client;
    }

    // Writes the bytes of an order in the request mode that the tests also use to read orders
    // back. The value decides what the order does once run: 1 is answered normally, -1 raises, and
    // -99 tells the server to stop.
    QByteArray Ordre(int32_t AValeur, bool AAttendue = true)
    {
        TOrdreContexteEssai ordre(Interlocuteur.get());
        ordre.AttendreUneReponse(AAttendue);
        ordre.Valeur = AValeur;
        return Ecrire(&ordre, TFSModeRequete::Classe());
    }

    Ref<IGestionUtilisateurConnecte> Gestion;
    Ref<TModeExclusifEssai> Exclusif{CreerRef<TModeExclusifEssai>()};
    Ref<IInterlocuteur> Interlocuteur;
    // Held by pointer so that a test can destroy the server before its own local objects, as the
    // authorisation test has to.
    std::unique_ptr<TServeurEssai> Serveur;
    uint16_t Port = 0;
};

// The context in place before an order runs. Its user, 77, is none of those the connections
// authenticate as, so a context that was not put back after an order shows up in the comparison.
const TypeContexteUtilisateurConnecte ContexteEcrans{0, 0, 0, TypeStatutConnection::AutoriseModif, 0, 77, 0};

} // namespace

// --- creation, ports, activation --------------------------------------------------------------

TEST_F(KxServeur, IsAServerOfTheControllerWithTheHandshakeRowsAndBothProtocolsEnabled)
{
    EXPECT_EQ(Serveur->GenreApplication(), uint8_t(TypeGenreProcess::GP_Serveur));
    EXPECT_EQ(Serveur->GenreServeur(), 1);
    EXPECT_TRUE(Serveur->GetUdpActive());
    EXPECT_TRUE(Serveur->GetTcpActive());
    // The interface is asked for at run time, as other parts of the program would get it, and not
    // through a conversion settled when compiling.
    const Ref<IServeur> serveur = Supports<IServeur>(static_cast<TKxClientServeur*>(Serveur.get()));
    ASSERT_TRUE(serveur);

    struct TypeLigne
    {
        uint32_t Code;
        const char* Nom;
        uint32_t Min;
        uint32_t Max;
    };
    // The last two columns are the smallest and largest payload accepted. Equal values mean a
    // fixed size, as the 8 bytes of CM_DEMANDER_LOGIN, and 0 with 0 means a message without data.
    const TypeLigne lignes[] = {{CM_DEMANDER_IDENTIFICATION, "CM_DEMANDER_IDENTIFICATION", 1, 501},
                                {CM_DEMANDER_AUTHENTIFICATION, "CM_DEMANDER_AUTHENTIFICATION", 0, 800},
                                {CM_DEMANDER_LOGIN, "CM_DEMANDER_LOGIN", 8, 8},
                                {CM_ANNULER_LOGIN, "CM_ANNULER_LOGIN", 0, 0}};
    for (const TypeLigne& l : lignes) {
        SCOPED_TRACE(l.Nom);
        const TypeOrdreReseau* ligne = Serveur->CommunicationTcp()->TableOrdreReseau().Chercher(l.Code);
        ASSERT_NE(ligne, nullptr);
        EXPECT_EQ(ligne->Nom, QString::fromUtf8(l.Nom));
        EXPECT_EQ(ligne->TailleMin, l.Min);
        EXPECT_EQ(ligne->TailleMax, l.Max);
        EXPECT_TRUE(bool(ligne->TraitementOrdre));
    }
}

TEST_F(KxServeur, RestaurerPortsGivesBackTheFirstPortEverGivenNotThePreviousOne)
{
    // A separate server is needed for the last check: SetUp has already written a TCP port into
    // the fixture's one, so that one is no longer in the state where no port was ever given.
    TServeurEssai serveur(nullptr, nullptr);
    IServeur& i = serveur;
    struct TypeCas
    {
        const char* Ecrits[3];
        const char* Attendu;
    };
    // "" is no port: the first non-empty value is the one kept.
    const TypeCas cas[] = {{{"4000", "5000", "6000"}, "4000"}, {{"", "7000", "8000"}, "7000"}};
    for (const TypeCas& c : cas) {
        // A new server for each case, since the first port kept is not replaced by later ones. In
        // the first case the port goes 4000, 5000, 6000, then 9999 through the setter, and comes
        // back to 4000; in the second the empty value is passed over and 7000 is kept.
        TServeurEssai s(nullptr, nullptr);
        for (const char* port : c.Ecrits) {
            s.EcrirePortTcp(QString::fromUtf8(port));
            s.EcrirePortUdp(QString::fromUtf8(port));
        }
        // The unconditional setters write the port without becoming the one kept.
        s.SetPortTcp(QStringLiteral("9999"));
        // UDP gets another value than TCP, so a restore that touched one protocol and not the
        // other would be noticed.
        s.SetPortUdp(QStringLiteral("9998"));
        EXPECT_EQ(s.LirePortTcp(), QStringLiteral("9999"));
        s.RestaurerPorts();
        EXPECT_EQ(s.GetPortTcp(), QString::fromUtf8(c.Attendu));
        EXPECT_EQ(s.GetPortUdp(), QString::fromUtf8(c.Attendu));
    }
    // Before any port was given, restoring changes nothing.
    const QString avant = i.GetPortTcp();
    i.RestaurerPorts();
    EXPECT_EQ(i.GetPortTcp(), avant);
}

TEST_F(KxServeur, ActivationStartsTheEnabledProtocolsWhateverTheContextAsks)
{
    struct TypeCas
    {
        bool Udp, Tcp;
    };
    // All four combinations are tried with sockets held in memory. With both flags off, activation
    // returns False because nothing started, yet the deactivation that follows still returns True.
    for (const TypeCas c : {TypeCas{true, true}, TypeCas{false, true}, TypeCas{true, false}, TypeCas{false, false}}) {
        SCOPED_TRACE(testing::Message() << c.Udp << c.Tcp);
        // Declared before the server so that it is destroyed after it: the socket factory keeps a
        // reference to this stock. The UDP state is shared through a pointer copied into its
        // factory and needs no such order.
        TypeStockSocketsFactices sockets;
        TServeurEssai s(nullptr, nullptr);
        s.CommunicationTcp()->FabriqueSocket = [&] { return std::make_unique<TServeurSocketFactice>(sockets); };
        auto etatUdp = std::make_shared<TypeEtatUdpEssai>();
        s.CommunicationUdp()->FabriqueSocket = [=] { return std::make_unique<TSocketUdpEssai>(etatUdp); };
        s.SetUdpActive(c.Udp);
        s.SetTcpActive(c.Tcp);
        // The context asks for TCP only: the flags decide.
        TContexteActivation contexte({TypeDefinitionProtocole::TCP}, false, false);
        EXPECT_EQ(s.Activer(&contexte), c.Udp || c.Tcp);
        EXPECT_EQ(s.GetActifTcp(), c.Tcp);
        EXPECT_EQ(s.GetActifUdp(), c.Udp);
        EXPECT_EQ(s.GetActif(), c.Udp || c.Tcp);
        TContexteDesactivation arret({}, TypeModeDeconnexionApplicatif::MDA_Aucun, false);
        EXPECT_TRUE(s.Desactiver(&arret));
        EXPECT_FALSE(s.GetActif());
    }
}

// --- the authorisation rule --------------------------------------------------------------------

TEST_F(KxServeur, AnOrderMayRunOnlyOnAnAuthenticatedConnectionAndARequestOnlyCipheredLoggedInAndOutOfExclusiveMode)
{
    TypeStockSocketsFactices sockets;
    TServeurSocketFactice* fausse = nullptr;
    // The factory hands the socket to the server and keeps a plain pointer to it, so that the test
    // can announce a connection by hand. That pointer is good only while the server still owns the
    // socket.
    Serveur->CommunicationTcp()->FabriqueSocket = [&] {
        auto socket = std::make_unique<TServeurSocketFactice>(sockets);
        fausse = socket.get();
        return socket;
    };
    Serveur->SetUdpActive(false);
    TContexteActivation contexte({}, false, false);
    ASSERT_TRUE(Serveur->Activer(&contexte));
    fausse->Connecter();
    // The record table holds the single connection just announced, so its first number is the
    // right one. The same record is then rewritten for each case.
    const int32_t ident = Serveur->GetTableClientConnecte()->Idents().front();

    const QString requete = TOrdreInvocationService::Classe()->ClassName();
    const QString autre = TOrdreContexteEssai::Classe()->ClassName();
    constexpr auto C = TypeEtapeAuthentification::EA_Connecte;
    constexpr auto I = TypeEtapeAuthentification::EA_Identifie;
    constexpr auto A = TypeEtapeAuthentification::EA_Authentifie;
    constexpr auto Z = TypeGenreFormatDonnees::GFD_Zippees;
    constexpr auto K = TypeGenreFormatDonnees::GFD_Cryptees;
    constexpr auto ZK = TypeGenreFormatDonnees::GFD_ZippeesCryptees;
    constexpr auto Logue = TypeStatutConnection::AutoriseConsult;
    constexpr auto Refuse = TypeStatutConnection::NonAutorise;
    constexpr auto Client = TypeGenreProcess::GP_Client;
    struct TypeCas
    {
        const char* Cas;
        TypeEtapeAuthentification Etape;
        TypeGenreFormatDonnees Emission, Reception;
        bool Requete;
        bool Exclusif;
        int Crochet; // -1 unset, else its answer
        bool Attendu;
        TypeStatutConnection Statut = Logue;
        TypeGenreProcess Genre = Client;
    };
    // Read the table as a series of gates. Any order needs an authenticated connection. A request
    // also needs ciphered flows in both directions and, for a client, a web service or an unknown
    // kind, a granted login. The hook's answer takes the place of the exclusive-mode test and
    // lifts none of the other gates, as the three refusals with an agreeing hook show.
    const TypeCas cas[] = {
        {"a request on ciphered flows", A, K, ZK, true, false, -1, true},
        {"a request on a clear flow", A, Z, K, true, false, -1, false},
        {"a request on flows clear both ways", A, Z, Z, true, false, -1, false},
        {"a request in exclusive mode", A, K, K, true, true, -1, false},
        {"another order in exclusive mode", A, Z, Z, false, true, -1, true},
        {"another order before authentication", C, Z, Z, false, false, -1, false},
        {"another order once identified only", I, Z, Z, false, false, -1, false},
        {"a request with a hook that agrees, even in exclusive mode", A, K, K, true, true, 1, true},
        {"a request with a hook that refuses", A, K, K, true, false, 0, false},
        {"a request on a clear flow with a hook that agrees", A, Z, K, true, false, 1, false},
        {"another order before authentication with a hook that agrees", C, Z, Z, false, false, 1, false},
        // A client whose login was refused (or never asked) calls nothing as its user.
        {"a client's request without a granted login", A, K, K, true, false, -1, false, Refuse},
        {"a client's request while its login is only asked", A, K, K, true, false, -1, false,
         TypeStatutConnection::DemandeModif},
        {"a client's request without a granted login, a hook agreeing", A, K, K, true, false, 1, false, Refuse},
        {"a web service's request without a granted login", A, K, K, true, false, -1, false, Refuse,
         TypeGenreProcess::GP_ServiceWeb},
        {"a request from a peer that never said its kind", A, K, K, true, false, -1, false, Refuse,
         TypeGenreProcess::GP_Inconnu},
        {"another order from a client without a granted login", A, K, K, false, false, -1, true, Refuse},
        // The server kinds keep their rule: their account answers for them.
        {"a data server's request without a login", A, K, K, true, false, -1, true, Refuse,
         TypeGenreProcess::GP_Serveur},
        {"an HTTP server's request without a login", A, K, K, true, false, -1, true, Refuse,
         TypeGenreProcess::GP_ServeurHttp},
        {"a relay's request without a login", A, K, K, true, false, -1, true, Refuse, TypeGenreProcess::GP_Relais},
    };
    for (const TypeCas& c : cas) {
        SCOPED_TRACE(c.Cas);
        TypeClientIP* client = Serveur->GetTableClientConnecte()->ParIdent(ident);
        client->EtapeAuthentification = c.Etape;
        client->Statut = c.Statut;
        client->GenreClient = c.Genre;
        // Emission and reception are set apart because one clear direction is enough to refuse a
        // request: with Z out and K in, the expected answer is False.
        client->InfosFluxDonnees.Format[SensEmission].Genre = c.Emission;
        client->InfosFluxDonnees.Format[SensReception].Genre = c.Reception;
        Exclusif->Exclusif = c.Exclusif;
        // Cleared at each turn so that a case with -1 runs with no hook instead of the one left by
        // the case before.
        Serveur->FSurTraitementOrdreReseauAutorise = nullptr;
        if (c.Crochet >= 0)
            Serveur->FSurTraitementOrdreReseauAutorise = [&](int32_t, const QString&, int32_t, int32_t) {
                return c.Crochet == 1;
            };
        // The rule is called directly, with no frame sent, so its verdict is seen apart from the
        // answer that a refused sender would get.
        EXPECT_EQ(Serveur->TraitementOrdreReseauAutorise(ident, c.Requete ? requete : autre, 0, IdInterlocuteur),
                  c.Attendu);
    }
    // A connection the server does not know has nothing run.
    Serveur->FSurTraitementOrdreReseauAutorise = nullptr;
    // A number 100 above the only connection has no record. The order used here needs no ciphering
    // and no login, so the missing record is the one reason left to refuse it.
    EXPECT_FALSE(Serveur->TraitementOrdreReseauAutorise(ident + 100, autre, 0, IdInterlocuteur));
    // The hook's own verdict, True while it is unset.
    EXPECT_TRUE(Serveur->SurTraitementOrdreReseauAutorise(ident, autre, 0, IdInterlocuteur));
    // The sockets in memory go before the fixture's server.
    Serveur.reset();
}

// --- orders over loopback ----------------------------------------------------------------------

TEST_F(KxServeur, AnOrderWithNoClassHereAndNoUpperLinkGetsTheExceptionOrderAndOtherExchangeKindsAreIgnored)
{
    ActiverTcp();
    int32_t ident = 0;
    auto pair = Connecter(ident);
    Authentifier(ident, TypeStatutConnection::AutoriseModif, 5);

    // Not for a unique addressee: left alone, no answer. The order that follows is answered
    // first, so nothing came for this one.
    pair->Envoyer(
        pair->Lecteur.TrameOrdre(QStringLiteral("TOrdreInconnu"), Ordre(1), TypeGenreEchange::GE_TousConnectes));
    // A name no class has here (the class exists in the program but is not one a peer may send).
    pair->Envoyer(pair->Lecteur.TrameOrdre(QStringLiteral("TOrdreEssaiAutre"), Ordre(2)));
    TypeMessageRecu* reponse = pair->AttendreCode(CM_REPONDRE_OrdreReseau);
    ASSERT_NE(reponse, nullptr);
    QString nom;
    const QByteArray octets = pair->OctetsOrdre(*reponse, nom);
    EXPECT_EQ(nom, QStringLiteral("TOrdreDeclencherException"));
    EXPECT_EQ(MessageExceptionPortee(octets),
              QStringLiteral("Impossible de retransmettre l'ordre réseau au destinataire approprié (non actif) !"));
    // The ignored order and the unknown one carry bytes that the test order itself wrote, so a
    // zero here shows that neither was run under its real class.
    EXPECT_EQ(TOrdreContexteEssai::Vus, 0);

    // A known order then runs and is answered: the ignored one left nothing behind.
    pair->Envoyer(pair->Lecteur.TrameOrdre(TOrdreContexteEssai::Classe()->ClassName(), Ordre(3)));
    // Rank 1 is the second answer. Three orders were sent in all and one was ignored, hence the
    // exact count of two below.
    ASSERT_NE(pair->AttendreCode(CM_REPONDRE_OrdreReseau, 1), nullptr);
    EXPECT_EQ(pair->De(CM_REPONDRE_OrdreReseau).size(), 2u);
    EXPECT_EQ(TOrdreContexteEssai::Vus, 1);
}

TEST_F(KxServeur, AnOrderRunsAsTheUserItsConnectionAuthenticatedAsAndTheContextIsPutBackEvenWhenItRaises)
{
    ActiverTcp();
    int32_t ident = 0;
    auto pair = Connecter(ident);

    struct TypeCas
    {
        const char* Cas;
        TypeGenreProcess Genre;
        TypeStatutConnection Statut;
        uint32_t Utilisateur;
        int32_t Valeur; // negative: the order raises
    };
    // Whatever kind the peer declared, the rights are those of the user it authenticated as: a
    // data server, a relay or a guest does not become the super user.
    const TypeCas cas[] = {
        {"a client", TypeGenreProcess::GP_Client, TypeStatutConnection::AutoriseModif, 7, 1},
        {"a client in consultation whose order raises", TypeGenreProcess::GP_Client,
         TypeStatutConnection::AutoriseConsult, 8, -1},
        {"a data server", TypeGenreProcess::GP_Serveur, TypeStatutConnection::AutoriseModif, 9, 2},
        {"a relay whose order raises", TypeGenreProcess::GP_Relais, TypeStatutConnection::AutoriseModif, 10, -2},
        {"a web service", TypeGenreProcess::GP_ServiceWeb, TypeStatutConnection::AutoriseModif, 11, 3},
        {"the guest", TypeGenreProcess::GP_Client, TypeStatutConnection::AutoriseModifRestreinte, 2, 4},
    };
    // The cases share one connection, and its Recus keeps the answers of all of them. The rank
    // grows by one for each case, so that a case does not take the answer of the one before for
    // its own.
    size_t reponses = 0;
    for (const TypeCas& c : cas) {
        SCOPED_TRACE(c.Cas);
        TypeClientIP& client = Authentifier(ident, c.Statut, c.Utilisateur, c.Genre);
        // These two values come back in the expected context, 31 twice and 4 once. They differ
        // from the user numbers, so fields that were swapped would be seen.
        client.IdentConnexionServeur = 31;
        client.IdentEtendu = 4;
        // Put in place again for each case, so that a context lost in one case does not make the
        // following ones fail as well.
        Gestion->DefinirContexte(ContexteEcrans);
        const int vus = TOrdreContexteEssai::Vus;

        pair->Envoyer(pair->Lecteur.TrameOrdre(TOrdreContexteEssai::Classe()->ClassName(), Ordre(c.Valeur)));
        TypeMessageRecu* reponse = pair->AttendreCode(CM_REPONDRE_OrdreReseau, reponses++);
        ASSERT_NE(reponse, nullptr);
        QString nom;
        pair->OctetsOrdre(*reponse, nom);
        // An order that raises is still answered, by the exception order in place of its own
        // class. The sender does not wait for nothing, and the test can use that answer to know
        // that the order has ended.
        EXPECT_EQ(nom, c.Valeur < 0 ? QStringLiteral("TOrdreDeclencherException")
                                    : TOrdreContexteEssai::Classe()->ClassName());

        ASSERT_EQ(TOrdreContexteEssai::Vus, vus + 1);
        // Built from the connection's record alone. The kind declared by the peer has no place in
        // it, so the data server of user 9 runs as user 9 with its own state.
        const TypeContexteUtilisateurConnecte attendu{ident, 31, 31, c.Statut, 0, c.Utilisateur, 4};
        EXPECT_EQ(TOrdreContexteEssai::Vu, attendu);
        EXPECT_EQ(Gestion->LireContexte(), ContexteEcrans);
    }
}

TEST_F(KxServeur, AnOrderThatSaysTheServerMustStopStopsBothProtocolsAndTheContextIsPutBack)
{
    ActiverTcp();
    int32_t ident = 0;
    auto pair = Connecter(ident);
    Authentifier(ident, TypeStatutConnection::AutoriseModif, 7);
    Gestion->DefinirContexte(ContexteEcrans);

    pair->Envoyer(pair->Lecteur.TrameOrdre(TOrdreContexteEssai::Classe()->ClassName(), Ordre(-99)));
    // Waits for the server's state and not for an answer, since stopping the server also ends the
    // connection on which an answer would come.
    ASSERT_TRUE(Attendre([&] { return !Serveur->GetActif(); }));
    EXPECT_EQ(TOrdreContexteEssai::Vus, 1);
    // The context is compared once the server has stopped, which shows that this way out of an
    // order puts it back as well as a normal end or an exception does.
    EXPECT_EQ(Gestion->LireContexte(), ContexteEcrans);
}

TEST_F(KxServeur, NoOrderRunsOnAConnectionThatHasNotAuthenticatedEvenWithAClassItMaySendLater)
{
    ActiverTcp();
    int32_t ident = 0;
    auto pair = Connecter(ident);
    TypeClientIP* client = Serveur->GetTableClientConnecte()->ParIdent(ident);
    // Identified, with a granted state written by whoever: still not authenticated.
    client->EtapeAuthentification = TypeEtapeAuthentification::EA_Identifie;
    // Granted state and user number are both filled in, so the authentication step is the one
    // thing left that can cause the refusal.
    client->Statut = TypeStatutConnection::AutoriseModif;
    client->IdentUtilisateur = 1;

    pair->Envoyer(pair->Lecteur.TrameOrdre(TOrdreContexteEssai::Classe()->ClassName(), Ordre(5)));
    // Refused with the forced answer, as its sender waits for one; never run.
    TypeMessageRecu* reponse = pair->AttendreCode(CM_REPONDRE_OrdreReseau);
    // The answer proves that the server has dealt with the order, which gives the zero count below
    // its meaning: without it, the order might merely not have been read yet.
    ASSERT_NE(reponse, nullptr);
    QString nom;
    const QByteArray exception = pair->OctetsOrdre(*reponse, nom);
    EXPECT_EQ(nom, QStringLiteral("TOrdreDeclencherException"));
    EXPECT_EQ(MessageExceptionPortee(exception), QStringLiteral(" Réponse forcée sur requete non autorisée"));
    EXPECT_EQ(TOrdreContexteEssai::Vus, 0);

    // Run directly through the server's order path, it is dropped too.
    QByteArray octets = Ordre(6);
    // Calls the order path that TServeurEssai makes public, without going through the socket, with
    // a unique addressee and the connection's real number. The check on the step therefore has to
    // hold there too, not just for frames that arrive.
    Serveur->ExecuterOrdreReseauTcp(sockaddr_in{}, {ident, TypeGenreEchange::GE_Unique},
                                    TypeChaineCourte128(TOrdreContexteEssai::Classe()->ClassName()), 0, IdInterlocuteur,
                                    octets);
    EXPECT_EQ(TOrdreContexteEssai::Vus, 0);
}

// --- discovery and host information -----------------------------------------------------------

TEST_F(KxServeur, DiscoveryAnswersTheTcpPortTheVersionAndTheServersIdentifier)
{
    Serveur->SetIdentifiant(12);
    Serveur->FSurRemplirInfosHostServeur = [](TKxServeur*, TypeEnvoiHostServeur& AInfos) {
        AInfos.VersionBase = TypeNetVersion(TypeVersion({11, 0, 5, 6}, QStringLiteral("OV")));
        // The server's own identifier is written after the filler.
        AInfos.IdentServeurDonnees = 99;
    };
    ActiverTcp();
    int32_t ident = 0;
    auto pair = Connecter(ident);
    // Sent without a call to Authentifier: a peer may ask for the host information before it has
    // authenticated, and it gets its answer.
    pair->Envoyer(pair->Lecteur.TrameCode(CM_DEMANDER_HOST));
    TypeMessageRecu* host = pair->AttendreCode(CM_ENVOYER_HOST);
    ASSERT_NE(host, nullptr);
    // The size must be right before Lire is called, since Lire receives a bare pointer and has no
    // length to check against.
    ASSERT_EQ(host->Donnees.size(), size_t(TypeEnvoiHostServeur::Taille));
    const TypeEnvoiHostServeur infos = TypeEnvoiHostServeur::Lire(host->Donnees.data());
    // The port announced is the one really listened on. The server was configured with "0", which
    // would be of no use to a peer.
    EXPECT_EQ(infos.PortTCP, Port);
    EXPECT_EQ(infos.IdentServeurDonnees, 12u);
    EXPECT_EQ(infos.VersionBase.NoVersion, 11u);
    EXPECT_EQ(infos.VersionBase.NoSousVersion, 0u);
    EXPECT_EQ(infos.VersionBase.NoRelease, 5u);
    EXPECT_EQ(infos.VersionBase.NoSousRelease, 6u);
    EXPECT_EQ(QString(infos.VersionBase.NomApplication), QStringLiteral("OV"));
}

TEST_F(KxServeur, DiscoveryOnUdpAnswersTheSameHostInformationAndTellsThePresenceHook)
{
    Serveur->SetIdentifiant(12);
    Serveur->FSurRemplirInfosHostServeur = [](TKxServeur*, TypeEnvoiHostServeur& AInfos) {
        AInfos.VersionBase = TypeNetVersion(TypeVersion({11, 0, 5, 6}, QStringLiteral("OV")));
    };
    int presences = 0;
    Serveur->FSurChangementPresence = [&](TKxServeur*) { ++presences; };
    // Like the TCP port, the UDP port is left to the system and read back after activation. UDP
    // stays enabled here, so ActiverTcp, which switches it off, is not used and Port is filled by
    // hand.
    Serveur->EcrirePortUdp(QStringLiteral("0"));
    TContexteActivation contexte({}, false, false);
    ASSERT_TRUE(Serveur->Activer(&contexte));
    ASSERT_TRUE(Serveur->GetActifUdp());
    Port = Serveur->CommunicationTcp()->GetPortNum();
    TPairReseau pair(SOCK_DGRAM, Serveur->CommunicationUdp()->GetPortNum());
    ASSERT_TRUE(pair.Connecte);

    // A peer makes itself known with a presence request; only then is it answered.
    TypeDemandePresence demande;
    demande.GenreApplication = TypeGenreProcess::GP_Client;
    // The buffer has the exact size of the record before Ecrire fills it through a raw pointer.
    // That size then becomes the size of the message data.
    QByteArray octets(TypeDemandePresence::Taille, '\0');
    demande.Ecrire(reinterpret_cast<uint8_t*>(octets.data()));
    pair.Envoyer(pair.Lecteur.TrameCode(CM_DEMANDER_PRESENCE, octets));
    // Asked to describe itself: it is a present client now.
    ASSERT_NE(pair.AttendreCode(CM_DEMANDER_HOST), nullptr);
    pair.Envoyer(pair.Lecteur.TrameCode(CM_DEMANDER_HOST));
    TypeMessageRecu* host = pair.AttendreCode(CM_ENVOYER_HOST);
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->Donnees.size(), size_t(TypeEnvoiHostServeur::Taille));
    const TypeEnvoiHostServeur infos = TypeEnvoiHostServeur::Lire(host->Donnees.data());
    EXPECT_EQ(infos.PortTCP, Port);
    EXPECT_EQ(infos.IdentServeurDonnees, 12u);
    EXPECT_EQ(infos.VersionBase.NoVersion, 11u);
    EXPECT_EQ(infos.VersionBase.NoSousRelease, 6u);
    // The sender became a present client.
    EXPECT_GE(presences, 1);
    EXPECT_EQ(Serveur->GetTableClientPresent()->Count(), 1);
}

// --- user-base changes -------------------------------------------------------------------------

TEST_F(KxServeur, AUserChangeReachesTheLoggedInClientsAndAServerChangeEveryConnectedOne)
{
    ActiverTcp();
    Ref<IInterlocuteur> diffusion = AjouterInterlocuteurDiffusion();
    int32_t logue = 0;
    auto premier = Connecter(logue);
    int32_t connecte = 0;
    auto second = Connecter(connecte);
    Authentifier(logue, TypeStatutConnection::AutoriseModif, 7);
    // Authenticated but not logged in.
    Authentifier(connecte, TypeStatutConnection::NonAutorise, 8);

    // Reads the value carried by the change order of a given rank. A frame that did not come or an
    // object that could not be read gives -1, which cannot be taken for an expected value, since
    // those are built from positive record numbers.
    auto valeur = [&](TPairReseau& APair, size_t ARang) {
        TypeMessageRecu* ordre = APair.AttendreCode(CM_ENVOYER_OrdreReseau, ARang);
        EXPECT_NE(ordre, nullptr);
        if (ordre == nullptr)
            return -1;
        QString nom;
        TBanc banc(APair.OctetsOrdre(*ordre, nom));
        EXPECT_EQ(nom, TOrdreEssaiPoint::Classe()->ClassName());
        TObjetPossede<TOrdreEssaiPoint> lu = LireObjetDe<TOrdreEssaiPoint>(banc.F(), TFSModeRequete::Classe());
        return lu ? lu->Valeur : -1;
    };

    Serveur->SurChangementUtilisateurs(TypeGenreModifBU::GM_Modification, 42, nullptr);
    Serveur->SurChangementServeursDonnees(TypeGenreModifBU::GM_Creation, 3, nullptr);
    // Modification of user 42 gives 42 * 10 plus the user table's number, and creation of data
    // server 3 gives 3 * 10 plus its own. The ranks also check that the changes arrive in the
    // order in which they were raised.
    EXPECT_EQ(valeur(*premier, 0), 420 + int(TypeGenreTableBU::GT_Utilisateur));
    EXPECT_EQ(valeur(*premier, 1), 30 + int(TypeGenreTableBU::GT_ServeurDonnees));
    // The connected client's first order is the server change: the user change never came.
    EXPECT_EQ(valeur(*second, 0), 30 + int(TypeGenreTableBU::GT_ServeurDonnees));

    // With TCP inactive nothing is sent, and the change is still raised to the listeners.
    struct TEcoute
    {
        int Recus = 0;
        void Changement(TypeGenreTableBU, TypeGenreModifBU, uint32_t) { ++Recus; }
    } ecoute;
    auto methode = TEvenementChangementBaseUtilisateurs::De<&TEcoute::Changement>(&ecoute);
    Ref<IInvocateurMultiple> invocateur =
        Serveur->GetGestionnaireInvocateurs()->GetInvocateur(TypeInfo<TEvenementChangementBaseUtilisateurs>());
    // Subscribed before the server stops, so the count covers the deletion alone and is expected
    // to be 1. The two earlier changes came before the subscription.
    invocateur->Ajouter(methode);
    TContexteDesactivation arret({}, TypeModeDeconnexionApplicatif::MDA_Aucun, false);
    Serveur->Desactiver(&arret);
    Serveur->SurChangementUtilisateurs(TypeGenreModifBU::GM_Suppression, 42, nullptr);
    EXPECT_EQ(ecoute.Recus, 1);
    // The listener is a local object called through its address, so it is taken off the list
    // before it goes out of scope.
    invocateur->Enlever(methode);
}

TEST_F(KxServeur, DeletingAUserSendsItsChangeOrderWithADefaultRecordToTheLoggedInClientsOnly)
{
    // Real orders with no test password: both changes are built by the base class, which shows the
    // class names and the record it sends for a deletion.
    Serveur->OrdresChangementEssai = false;
    ActiverTcp();
    Ref<IInterlocuteur> diffusion = AjouterInterlocuteurDiffusion();
    int32_t client = 0;
    auto premier = Connecter(client);
    int32_t serveurDonnees = 0;
    auto second = Connecter(serveurDonnees);
    int32_t connecte = 0;
    auto troisieme = Connecter(connecte);
    Authentifier(client, TypeStatutConnection::AutoriseConsult, 7);
    // Logged in as a data server, to show that a user change goes to the server kinds as well as
    // to clients. The third peer is left as it connected, with no call to Authentifier.
    Authentifier(serveurDonnees, TypeStatutConnection::AutoriseModif, 8, TypeGenreProcess::GP_Serveur);

    Serveur->SurChangementUtilisateurs(TypeGenreModifBU::GM_Suppression, 42, nullptr);
    Serveur->SurChangementServeursDonnees(TypeGenreModifBU::GM_Suppression, 3, nullptr);
    for (TPairReseau* pair : {premier.get(), second.get()}) {
        TypeMessageRecu* ordre = pair->AttendreCode(CM_ENVOYER_OrdreReseau);
        ASSERT_NE(ordre, nullptr);
        QString nom;
        TBanc banc(pair->OctetsOrdre(*ordre, nom));
        EXPECT_EQ(nom, QStringLiteral("TOrdreModificationUtilisateur"));
        TObjetPossede<TOrdreModificationUtilisateur> lu =
            LireObjetDe<TOrdreModificationUtilisateur>(banc.F(), TFSModeRequete::Classe());
        ASSERT_TRUE(lu);
        EXPECT_EQ(lu->Genre(), TypeGenreModifBU::GM_Suppression);
        EXPECT_EQ(lu->Ident(), 42u);
    }
    // Each authenticated peer gets the data-server change next.
    for (TPairReseau* pair : {premier.get(), second.get()}) {
        // Rank 1, since the user change took rank 0 on both connections. The server change was
        // raised second and must arrive second.
        TypeMessageRecu* ordre = pair->AttendreCode(CM_ENVOYER_OrdreReseau, 1);
        ASSERT_NE(ordre, nullptr);
        QString nom;
        pair->OctetsOrdre(*ordre, nom);
        EXPECT_EQ(nom, QStringLiteral("TOrdreModificationServeurDonnees"));
    }
    // The client that is only connected gets neither change: the first thing it hears of the
    // server is what is sent to it alone afterwards.
    Serveur->CommunicationTcp()->EnvoyerOrdreNul(connecte);
    ASSERT_NE(troisieme->AttendreCode(0), nullptr);
    EXPECT_TRUE(troisieme->De(CM_ENVOYER_OrdreReseau).empty());
}

TEST_F(KxServeur, AChangeOfAServerRecordReachesOnlyTheConnectionsThatAuthenticated)
{
    ActiverTcp();
    Ref<IInterlocuteur> diffusion = AjouterInterlocuteurDiffusion();
    int32_t authentifie = 0;
    auto premier = Connecter(authentifie);
    int32_t identifie = 0;
    auto second = Connecter(identifie);
    int32_t connecte = 0;
    auto troisieme = Connecter(connecte);
    // Authenticated but with no granted login: that is enough for the server tables, where the
    // user table asks for a login as well.
    Authentifier(authentifie, TypeStatutConnection::NonAutorise, 7);
    // The second peer stops one step short of authentication and the third has done nothing.
    // Neither may get the change, although the header says that it is for every connection.
    Serveur->GetTableClientConnecte()->ParIdent(identifie)->EtapeAuthentification =
        TypeEtapeAuthentification::EA_Identifie;

    Serveur->SurChangementServeursSecondaires(TypeGenreModifBU::GM_Modification, 4, nullptr);
    Serveur->SurChangementServeursDonnees(TypeGenreModifBU::GM_Creation, 3, nullptr);
    for (const size_t rang : {0u, 1u}) {
        TypeMessageRecu* ordre = premier->AttendreCode(CM_ENVOYER_OrdreReseau, rang);
        ASSERT_NE(ordre, nullptr);
        // Still the broadcast to every connection, as the header says.
        EXPECT_EQ(ordre->InfosEchange.IdentConnexion, 0);
        EXPECT_EQ(ordre->InfosEchange.Genre, TypeGenreEchange::GE_TousConnectes);
    }
    // The same marker as in the deletion test: a null order to each excluded peer, then a check
    // that no change order came before it.
    for (const auto& [pair, ident] : {std::pair{second.get(), identifie}, std::pair{troisieme.get(), connecte}}) {
        Serveur->CommunicationTcp()->EnvoyerOrdreNul(ident);
        ASSERT_NE(pair->AttendreCode(0), nullptr);
        EXPECT_TRUE(pair->De(CM_ENVOYER_OrdreReseau).empty());
    }
}

// The built-in tests change a muted copy of the base: its changes, told through the base's lists
// as its services tell them, reach no connected client, while the running base's change after
// them is the one order the client gets.
TEST_F(KxServeur, AChangeOfAMutedCopyReachesNoClientWhileTheRunningBaseStillDoes)
{
    // Told at once: no transaction of another test's base may hold the changes back.
    DefinirTransactionsNotificationsBaseUtilisateurs(nullptr);
    ActiverTcp();
    Ref<IInterlocuteur> diffusion = AjouterInterlocuteurDiffusion();
    int32_t logue = 0;
    auto pair = Connecter(logue);
    Authentifier(logue, TypeStatutConnection::AutoriseModif, 7);
    TObjetPossede<TBaseXiUTI> vivante(Creer<TBaseXiUTI>(0));
    TObjetPossede<TBaseXiUTI> copie(Creer<TBaseXiUTI>(0));
    // Muting is set on the copy alone. Both bases are built in the same way, so the setting is
    // what makes the difference between them below.
    DefinirBaseUtilisateursMuette(*copie, true);

    // Each notice names the table it comes from, and that table tells which base has changed.
    // Three kinds of change are tried on the muted copy, then one on the running base.
    NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Creation, 42, copie->XiUtilisateur());
    NotifierChangementServeursDonnees(TypeGenreModifBU::GM_Creation, 3, copie->XiServeurDonnees());
    NotifierChangementAffectationsUtilisateurs(TypeGenreModifBU::GM_Suppression, 8, copie->XiAffectationUtilisateur());
    NotifierChangementServeursDonnees(TypeGenreModifBU::GM_Modification, 5, vivante->XiServeurDonnees());

    TypeMessageRecu* ordre = pair->AttendreCode(CM_ENVOYER_OrdreReseau);
    ASSERT_NE(ordre, nullptr);
    QString nom;
    TBanc banc(pair->OctetsOrdre(*ordre, nom));
    TObjetPossede<TOrdreEssaiPoint> lu = LireObjetDe<TOrdreEssaiPoint>(banc.F(), TFSModeRequete::Classe());
    ASSERT_TRUE(lu);
    // Only record 5 of the running base gives 50 plus the table's number. A leak from the copy
    // would come first, with a value built from 42, 3 or 8.
    EXPECT_EQ(lu->Valeur, 50 + int(TypeGenreTableBU::GT_ServeurDonnees));
    // The marker closes the count: once it has been read, the single change order in Recus is
    // known to be the only one sent before it.
    Serveur->CommunicationTcp()->EnvoyerOrdreNul(logue);
    ASSERT_NE(pair->AttendreCode(0), nullptr);
    EXPECT_EQ(pair->De(CM_ENVOYER_OrdreReseau).size(), 1u);
}

TEST_F(KxServeur, AUserChangeIsWrittenOncePerKindOfReceiverAndGoesOutUnderTheBroadcastHeader)
{
    Serveur->OrdresChangementEssai = false;
    Serveur->MotDePasseEssai = QStringLiteral("secret-essai");
    ActiverTcp();
    Ref<IInterlocuteur> diffusion = AjouterInterlocuteurDiffusion();
    struct TypeRecepteur
    {
        TypeGenreProcess Genre;
        // Tells whether this kind must receive the password. It is written out in the table of
        // receivers, so the expectation does not come from the code under test.
        bool Serveur;
        int32_t Ident = 0;
        std::unique_ptr<TPairReseau> Pair;
    };
    TypeRecepteur recepteurs[] = {
        {TypeGenreProcess::GP_Client, false},     {TypeGenreProcess::GP_ServiceWeb, false},
        {TypeGenreProcess::GP_Client, false},     {TypeGenreProcess::GP_Serveur, true},
        {TypeGenreProcess::GP_ServeurHttp, true}, {TypeGenreProcess::GP_Relais, true},
    };
    for (TypeRecepteur& r : recepteurs) {
        r.Pair = Connecter(r.Ident);
        Authentifier(r.Ident, TypeStatutConnection::AutoriseModif, 7, r.Genre);
    }

    // Starts the count afresh just before the change. Six receivers in two groups, clients and web
    // service on one side and the three server kinds on the other, must give two orders and not
    // six.
    Serveur->OrdresCrees = 0;
    Serveur->SurChangementUtilisateurs(TypeGenreModifBU::GM_Modification, 42, nullptr);
    // One order for the server kinds, one for the others, whatever their number.
    EXPECT_EQ(Serveur->OrdresCrees, 2);
    for (TypeRecepteur& r : recepteurs) {
        SCOPED_TRACE(int(r.Genre));
        TypeMessageRecu* message = r.Pair->AttendreCode(CM_ENVOYER_OrdreReseau);
        ASSERT_NE(message, nullptr);
        // The connection number stays 0 and the kind is the broadcast to all logged-in peers, in
        // the frame and again in the order's own header. A receiver sees a broadcast even though
        // two different contents were written.
        EXPECT_EQ(message->InfosEchange.IdentConnexion, 0);
        EXPECT_EQ(message->InfosEchange.Genre, TypeGenreEchange::GE_TousLogues);
        TypeEnvoiOrdreReseau envoi;
        ASSERT_TRUE(r.Pair->Lecteur.LireEnvoiOrdreReseau(sockaddr_in{}, QString(), message->Donnees.data(),
                                                         uint32_t(message->Donnees.size()), envoi));
        EXPECT_EQ(envoi.InfosEchange.IdentConnexion, 0);
        EXPECT_EQ(envoi.InfosEchange.Genre, TypeGenreEchange::GE_TousLogues);
        EXPECT_EQ(envoi.AutorisationsSpeciales, AutorisationDiffusionTousLogues);
        EXPECT_EQ(envoi.IdentifiantInterlocuteur, IdentifiantInterlocuteurDiffusion);
        QString nom;
        TBanc banc(r.Pair->OctetsOrdre(*message, nom));
        EXPECT_EQ(nom, QStringLiteral("TOrdreModificationUtilisateur"));
        TObjetPossede<TOrdreModificationUtilisateur> lu =
            LireObjetDe<TOrdreModificationUtilisateur>(banc.F(), TFSModeRequete::Classe());
        ASSERT_TRUE(lu);
        EXPECT_EQ(lu->Ident(), 42u);
        EXPECT_EQ(lu->Article().Nom, QStringLiteral("Durand"));
        // The password only to the server kinds.
        EXPECT_EQ(lu->Article().MotDePasse.GetEnClair(), r.Serveur ? QStringLiteral("secret-essai") : QString());
    }

    // With logged-in receivers of one kind only, one order is written.
    for (TypeRecepteur& r : recepteurs)
        if (r.Serveur)
            Serveur->GetTableClientConnecte()->ParIdent(r.Ident)->Statut = TypeStatutConnection::NonAutorise;
    Serveur->OrdresCrees = 0;
    Serveur->SurChangementUtilisateurs(TypeGenreModifBU::GM_Suppression, 42, nullptr);
    EXPECT_EQ(Serveur->OrdresCrees, 1);
    // Rank 1, as the modification was the first order on this connection.
    ASSERT_NE(recepteurs[0].Pair->AttendreCode(CM_ENVOYER_OrdreReseau, 1), nullptr);
}

TEST_F(KxServeur, ADisconnectionNoticeFromAMainConnectionDisconnectsIt)
{
    ActiverTcp();
    int32_t ident = 0;
    auto pair = Connecter(ident);
    TypeDonneesDeconnexion donnees;
    donnees.Cause = TypeModeDeconnexionApplicatif::MDA_Silencieux;
    // The array is given its full size first, because Ecrire writes through a raw pointer and does
    // not enlarge it.
    QByteArray octets(TypeDonneesDeconnexion::Taille, '\0');
    donnees.Ecrire(reinterpret_cast<uint8_t*>(octets.data()));
    pair->Envoyer(pair->Lecteur.TrameCode(CM_DECONNEXION, octets));
    // The record leaving the table is the proof that the notice was obeyed. The peer's own socket
    // is still open at this point, so the server did not merely notice a closed connection.
    EXPECT_TRUE(Attendre([&] { return Serveur->GetTableClientConnecte()->ParIdent(ident) == nullptr; }));
}

TEST_F(KxServeur, TheBaseAChildConnectionAsksForIsRecordedAndToldToItsParent)
{
    ActiverTcp();
    int32_t parent = 0;
    auto intermediaire = Connecter(parent);
    int32_t enfant = 0;
    auto autre = Connecter(enfant);
    Authentifier(parent, TypeStatutConnection::AutoriseModif, 7, TypeGenreProcess::GP_Relais);
    // The second connection stands for a client the first one carries.
    Authentifier(enfant, TypeStatutConnection::AutoriseModif, 8);
    // Makes the second connection a child of the first in the server's table. What is to be told
    // about the child then travels on the parent's socket, which is why the test reads from the
    // first peer.
    Serveur->GetTableClientConnecte()->Rattacher(enfant, parent);

    struct TypeCas
    {
        int32_t Connexion;
        TypeGenreBaseDemandee Genre;
        bool Signale;
    };
    // The two cases that must stay silent come first. A command wrongly sent for one of them would
    // stand at rank 0, where the third case expects its own, and the checks on its content would
    // fail.
    const TypeCas cas[] = {
        {parent, TypeGenreBaseDemandee::GBD_BasePubliee, false}, // a main connection
        {enfant, TypeGenreBaseDemandee::GBD_BaseArchive, false}, // another base
        {enfant, TypeGenreBaseDemandee::GBD_BasePubliee, true},
        {enfant, TypeGenreBaseDemandee::GBD_Nul, true},
    };
    size_t signales = 0;
    for (const TypeCas& c : cas) {
        SCOPED_TRACE(int(c.Genre));
        Serveur->GestionGenreBaseDemandee(c.Connexion, c.Genre, QStringLiteral("base"));
        TypeClientIP client;
        ASSERT_TRUE(Serveur->GetClientConnecte(c.Connexion, client));
        // The base asked for is recorded in each case, told or not: the notice to the parent
        // depends on the kind and on having a parent, the record does not.
        EXPECT_EQ(client.GenreBaseDemandee, c.Genre);
        if (!c.Signale)
            continue;
        TypeMessageRecu* ordre = intermediaire->AttendreCode(CM_ENVOYER_OrdreReseau, signales++);
        ASSERT_NE(ordre, nullptr);
        QString nom;
        TBanc banc(intermediaire->OctetsOrdre(*ordre, nom));
        EXPECT_EQ(nom, QStringLiteral("TCommandeModificationChargementBase"));
        TObjetPossede<TCommandeModificationChargementBase> lu =
            LireObjetDe<TCommandeModificationChargementBase>(banc.F(), TFSModeRequete::Classe());
        ASSERT_TRUE(lu);
        // The command names the child and not the connection it travels on, so the parent can tell
        // which of its clients is meant.
        EXPECT_EQ(lu->IdentConnexion(), uint32_t(enfant));
        EXPECT_EQ(lu->Genre(), c.Genre);
    }
    // Only the two that had to be told were.
    intermediaire->Lire();
    EXPECT_EQ(intermediaire->De(CM_ENVOYER_OrdreReseau).size(), signales);
}

// --- IServeur's connection operations ------------------------------------------------------------

TEST_F(KxServeur, TheConnectionOperationsWriteAndFindTheRecordsOfKnownConnectionsOnly)
{
    ActiverTcp();
    int32_t ident = 0;
    auto pair = Connecter(ident);
    IServeur& serveur = *Serveur;

    serveur.SetIdentServeurDonnees(ident, 5);
    serveur.SetIdentServeurSecondaire(ident, 6);
    // Writing to a number with no connection must do nothing. The checks that follow find 5 and 6
    // unchanged in the known record and still no record under the other number.
    serveur.SetIdentServeurDonnees(ident + 100, 7);
    TypeClientIP client;
    ASSERT_TRUE(serveur.GetClientConnecte(ident, client));
    EXPECT_EQ(client.IdentServeurDonnees, 5u);
    EXPECT_EQ(client.IdentServeurSecondaire, 6u);
    EXPECT_FALSE(serveur.GetClientConnecte(ident + 100, client));

    struct TypeCas
    {
        TypeStatutConnection Statut;
        bool Trouve;
    };
    for (const TypeCas c :
         {TypeCas{TypeStatutConnection::AutoriseModif, true},
          TypeCas{TypeStatutConnection::AutoriseModifRestreinte, true},
          TypeCas{TypeStatutConnection::AutoriseConsult, true}, TypeCas{TypeStatutConnection::DemandeModif, false},
          TypeCas{TypeStatutConnection::NonAutorise, false}}) {
        SCOPED_TRACE(int(c.Statut));
        Authentifier(ident, c.Statut, 7);
        // The user is found only while its login is granted, in full, restricted or for
        // consultation. A login that is just asked for, or refused, does not count, although user
        // 7 is written in the record each time.
        EXPECT_EQ(serveur.TrouverClientConnecteDUtilisateur(7), c.Trouve);
        EXPECT_FALSE(serveur.TrouverClientConnecteDUtilisateur(8));
    }

    // Starts at -1 so that the 0 expected for an unknown socket has to be written by the call. The
    // host then takes a fixed wording instead of staying empty.
    int32_t identSocket = -1;
    QString host;
    Serveur->InfosClientDeSocket(987654, identSocket, host);
    EXPECT_EQ(identSocket, 0);
    EXPECT_EQ(host, QStringLiteral("Client inconnu"));
    EXPECT_EQ(Serveur->GetIdentConnexionServeur(ident + 100), 0);

    // The record is gone when the call returns: the check below runs without the event loop,
    // unlike the disconnection notice, which has to travel first.
    serveur.DeconnecterClient(ident, TypeModeDeconnexionApplicatif::MDA_Aucun);
    EXPECT_FALSE(serveur.GetClientConnecte(ident, client));
}

TEST_F(KxServeur, AClientIsSentItsConnectionNumberAsSoonAsItIsConnected)
{
    ActiverTcp();
    int32_t ident = 0;
    auto pair = Connecter(ident);
    TypeMessageRecu* numero = pair->AttendreCode(CM_ENVOYER_IDENT_CONNEXION);
    ASSERT_NE(numero, nullptr);
    // The exact size is checked before the copy, which reads bytes 4 to 7 and so needs at least 8.
    ASSERT_EQ(numero->Donnees.size(), 16u);
    int32_t lu = 0;
    // The number is copied rather than read through a cast pointer, since the data need not be
    // aligned for an integer. It is taken in the byte order of the machine, as both ends run in
    // the same program here.
    std::memcpy(&lu, numero->Donnees.data() + 4, 4);
    EXPECT_EQ(lu, ident);
}

} // namespace orv
