// The endpoint over a socket layer in memory: the test is the peer, reading the frames the
// endpoint sends and writing those it receives, from inside the endpoint's wait when need be.

#include "endpoint/tests/EndpointEssai.h"

#include "foundation/I_GestionMessageSimple.h"
#include "network/Type_CommIp.h"
#include "serialisation/BinaryFormatter.h"
#include "serialisation/tests/BancBinaire.h"
#include "tests/support/ApplicationGuiEssai.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>

namespace orv {

namespace {

// The fixture registers its interlocutor under this number and the request frames are addressed to
// it. The receiving test uses 99 as a number that nobody registered.
constexpr int32_t IdInterlocuteur = 41;

// The simple-message service, keeping what it is asked to show.
class TMessagesEssai : public TObjetInterfacable, public IPileGestionMessageSimple
{
    ORV_CLASSE(TMessagesEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IPileGestionMessageSimple, IGestionMessageSimple)
public:
    TMessagesEssai() : TObjetInterfacable(true) {}
    // Records nothing, so a message shown through this call instead of the delayed one leaves
    // Textes empty and fails the checks on its size.
    int32_t Afficher(bool, const QString&, bool, bool, QWidget*, TypeBoutonsMessage, uint8_t, const QString&) override
    {
        return 6;
    }
    // Keeps the text, kind and delay and returns at once, so a message with a delay of 5000 costs
    // the test no waiting.
    int32_t AfficherAvecDelai(const QString& ATexte, const QString&, bool, TypeBoutonsMessage, uint8_t AGenre,
                              int32_t ADelai) override
    {
        Textes.push_back(ATexte);
        Genre = AGenre;
        Delai = ADelai;
        return 0;
    }
    bool GetOptionGestion() override { return false; }
    void Empiler(IGestionMessageSimple*) override {}
    void Depiler() override {}

    std::vector<QString> Textes;
    // Starts at a value other than the 0 the socket-error test expects, so that check passes only
    // once a message has really been shown.
    uint8_t Genre = 255;
    int32_t Delai = 0;
};

// Listens to the endpoint's events; it outlives the endpoint, which raises some as it goes.
struct TEcouteActivation
{
    // One log for several kinds of event, in order of arrival, so a test can check their relative
    // order by comparing a single vector.
    std::vector<QString> Evenements;
    bool Refuser = false;
    // Logs before it raises, so a refused activation still shows "query" and a test can tell a
    // refusal from a listener that was not asked.
    void Query(TContexteActivation*)
    {
        Evenements.push_back(QStringLiteral("query"));
        if (Refuser)
            throw Exception(QStringLiteral("refusé"));
    }
    // Writes the step and the new state as one entry: ECA_Pre with true gives "pre on", ECA_Post
    // with false gives "post off".
    void Changement(TypeEtapeChangementActivation AGenre, bool AActive)
    {
        Evenements.push_back(QStringLiteral("%1 %2")
                                 .arg(AGenre == TypeEtapeChangementActivation::ECA_Pre ? "pre" : "post")
                                 .arg(AActive ? "on" : "off"));
    }
    void Udp(bool AActive) { Evenements.push_back(AActive ? QStringLiteral("udp on") : QStringLiteral("udp off")); }
    void Tcp(bool AActive) { Evenements.push_back(AActive ? QStringLiteral("tcp on") : QStringLiteral("tcp off")); }
    // The active flag is written as a number and the last identifier is dropped: an inactive
    // connection 1 gives "multi 0 1".
    void Deconnexion(bool AActive, int32_t AIdent, int32_t)
    {
        Evenements.push_back(QStringLiteral("multi %1 %2").arg(int(AActive)).arg(AIdent));
    }
    // The code arrives by value, so what is kept here is the code as it was when the event was
    // raised, even if the caller's variable is set to zero afterwards.
    void ErreurSocket(TErrorEvent, int32_t ACode, int32_t, QString, QString) { Codes.push_back(ACode); }
    std::vector<int> Codes;

    // Each handler is bound to this object's address, so the listener must stay in place for as
    // long as the endpoint can raise events. Tests that only want the events of a later step
    // subscribe after activating.
    void Abonner(TKxClientServeur& APoint)
    {
        TGestionnaireInvocateursMultiples* g = APoint.GetGestionnaireInvocateurs();
        g->GetInvocateur(TypeInfo<TEvenementQueryActivation>())
            ->Ajouter(TEvenementQueryActivation::De<&TEcouteActivation::Query>(this));
        g->GetInvocateur(TypeInfo<TEvenementChangementActivation>())
            ->Ajouter(TEvenementChangementActivation::De<&TEcouteActivation::Changement>(this));
        g->GetInvocateur(TypeInfo<TEvenementChangementActivationUdp>())
            ->Ajouter(TEvenementChangementActivationUdp::De<&TEcouteActivation::Udp>(this));
        g->GetInvocateur(TypeInfo<TEvenementChangementActivationTcp>())
            ->Ajouter(TEvenementChangementActivationTcp::De<&TEcouteActivation::Tcp>(this));
        g->GetInvocateur(TypeInfo<TEvenementDeconnexionServeur>())
            ->Ajouter(TEvenementDeconnexionServeur::De<&TEcouteActivation::Deconnexion>(this));
        g->GetInvocateur(TypeInfo<TEvenementErreurSocketTCP>())
            ->Ajouter(TEvenementErreurSocketTCP::De<&TEcouteActivation::ErreurSocket>(this));
    }
};

// Holds one endpoint whose TCP and UDP sockets are both in memory. A test plays the peer: it reads
// what the endpoint wrote in Pair->Sortie and hands frames back through Fausse->Recevoir, with
// Lecteur doing the framing in both directions.
class ClientServeur : public ::testing::Test
{
public:
    // Builds and configures the endpoint but leaves it inactive, so a test can still add
    // listeners, set a refusal or replace a socket factory before the first activation.
    void SetUp() override
    {
        ApplicationGuiEssai();
        auto* tcp = Creer<TCommunicationTcpServeurAuthentifie>(nullptr);
        // The socket belongs to the caller of the factory; Fausse only borrows it. The pointer is
        // replaced each time the factory runs, and must not be used once the endpoint has let that
        // socket go.
        tcp->FabriqueSocket = [this] {
            auto socket = std::make_unique<TServeurSocketFactice>(Sockets);
            Fausse = socket.get();
            return socket;
        };
        auto* udp = Creer<TCommunicationUdpServeur>(nullptr, nullptr);
        // Sockets made here share EtatUdp with the fixture, which keeps its own reference, so the
        // state outlives any one socket.
        udp->FabriqueSocket = [this] { return std::make_unique<TSocketUdpEssai>(EtatUdp); };
        Point.SetCommunicationTcp(tcp);
        Point.SetCommunicationUdp(udp);
        Point.SetPortTcp(QStringLiteral("49300"));
        Point.SetPortUdp(QStringLiteral("49300"));
        // Only this class is allowed. TOrdreEssaiAutre is deliberately left out, and the
        // allow-list test depends on that: authorising it here would let its order be executed.
        Point.FabriqueOrdres().Autoriser(TOrdreEssaiPoint::Classe());

        Interlocuteur = Ref<IInterlocuteur>(CreerRef<TInterlocuteur>(IdInterlocuteur, nullptr));
        // The manager is reached through a free function and outlives the fixture, which is why
        // TearDown empties it: an interlocutor left behind would still be registered when the next
        // test starts.
        GetGestionnaireInterlocuteurs()->Ajouter({IdInterlocuteur}, Interlocuteur.get());
    }
    void TearDown() override { GetGestionnaireInterlocuteurs()->Vider(); }

    // Activates TCP alone, unforced, then connects one peer. The assertion only leaves this
    // helper, not the test that called it: after a failure Pair keeps its former value, which is
    // null on a first call.
    void ActiverTcp()
    {
        TContexteActivation contexte({TypeDefinitionProtocole::TCP}, false, false);
        Point.Activer(&contexte, false);
        ASSERT_TRUE(Point.GetActif());
        Pair = &Fausse->Connecter();
    }

    // The orders and answers the endpoint sent to the peer so far, taken.
    std::vector<TypeMessageRecu> Envoyes()
    {
        std::vector<TypeMessageRecu> messages = Lecteur.Lire(Pair->Sortie);
        // Emptied so that the next call reports only what is sent from here on. Tests rely on this
        // to show that nothing more was sent after a first read.
        Pair->Sortie.clear();
        return messages;
    }

    // The order bytes of a frame the endpoint sent (an order or an answer).
    QByteArray OctetsOrdre(TypeMessageRecu& AMessage)
    {
        // The frame's identifier decides how it is read: a request goes through the first branch
        // and everything else is read as an answer. Both branches also leave the order's name in
        // NomRecu, so some tests call this method for the name alone.
        if (AMessage.OrdreID == CM_ENVOYER_OrdreReseau) {
            TypeEnvoiOrdreReseau envoi;
            EXPECT_TRUE(Lecteur.LireEnvoiOrdreReseau(sockaddr_in{}, QString(), AMessage.Donnees.data(),
                                                     uint32_t(AMessage.Donnees.size()), envoi));
            NomRecu = envoi.NomOrdre;
            // Built from a pointer and a size, the QByteArray makes its own copy, so the result
            // stays valid after the message is gone.
            return QByteArray(reinterpret_cast<const char*>(envoi.Ordre), qsizetype(envoi.TailleOrdre));
        }
        TypeReponseOrdreReseau reponse;
        EXPECT_TRUE(Lecteur.LireReponseOrdreReseau(sockaddr_in{}, QString(), AMessage.Donnees.data(),
                                                   uint32_t(AMessage.Donnees.size()), reponse));
        NomRecu = reponse.NomOrdre;
        return QByteArray(reinterpret_cast<const char*>(reponse.Reponse), qsizetype(reponse.TailleReponse));
    }

    // Runs AAction once the endpoint waits (from the event loop it runs).
    static void PendantAttente(std::function<void()> AAction) { QTimer::singleShot(0, std::move(AAction)); }

    TypeStockSocketsFactices Sockets;
    TServeurSocketFactice* Fausse = nullptr;
    std::shared_ptr<TypeEtatUdpEssai> EtatUdp = std::make_shared<TypeEtatUdpEssai>();
    // Declared before Point, as Simples is: members are destroyed in reverse order, so the
    // endpoint goes first and the events it raises on the way still find a live listener and a
    // live vector.
    TEcouteActivation Ecoute;
    std::vector<QString> Simples;
    TKxClientServeurEssai Point;
    Ref<IInterlocuteur> Interlocuteur;
    TSocketFactice* Pair = nullptr;
    TPairEssai Lecteur;
    QString NomRecu;
};

} // namespace

// --- synchronous sends ------------------------------------------------------------------------

TEST_F(ClientServeur, SynchronousSendReadsTheAnswerIntoTheSentOrderWhateverTheCaseOfItsName)
{
    ActiverTcp();
    for (const QString& nom : {QStringLiteral("TOrdreEssaiPoint"), QStringLiteral("tordreessaipoint")}) {
        SCOPED_TRACE(nom.toStdString());
        TOrdreEssaiPoint ordre(Interlocuteur.get());
        ordre.AttendreUneReponse(true);
        ordre.Valeur = 7;
        // Must be queued before the send, which returns only when its wait is over; the peer's
        // part then runs from the event loop inside that wait. Capturing the locals by reference
        // works because they are still on the stack at that moment.
        PendantAttente([&] {
            std::vector<TypeMessageRecu> envoyes = Envoyes();
            ASSERT_EQ(envoyes.size(), 1u);
            ASSERT_EQ(envoyes[0].OrdreID, CM_ENVOYER_OrdreReseau);
            TObjetPossede<TOrdreEssaiPoint> recu;
            {
                TBanc banc(OctetsOrdre(envoyes[0]));
                // The peer rebuilds the order from the request bytes and executes that copy, so
                // the order being sent stays unchanged until the endpoint reads the answer into
                // it.
                recu = LireObjetDe<TOrdreEssaiPoint>(banc.F(), TFSModeRequete::Classe());
            }
            ASSERT_TRUE(recu);
            Ref<IResultat> r;
            recu->ExecuterLocalement(r);
            // The answer carries the name of the current pass, so on the second one
            // "tordreessaipoint" answers a request sent as TOrdreEssaiPoint and must still be
            // matched to it.
            Fausse->Recevoir(*Pair, Lecteur.TrameReponse(nom, Ecrire(recu.get(), TFSModeReponse::Classe())));
        });
        Ref<IResultat> reponse;
        Point.EnvoyerOrdreSynchrone(TransportTcp, {1, TypeGenreEchange::GE_Unique}, &ordre, 0, reponse);
        // The copy received Valeur 7 and doubled it. The caller's own order, which was never
        // executed here, must now hold that text.
        EXPECT_EQ(ordre.Texte, QStringLiteral("14"));
        ASSERT_TRUE(reponse);
        EXPECT_EQ(reponse->GetMessage(), QStringLiteral("sept"));
        EXPECT_FALSE(Point.OrdreSynchroneEnCours());
    }
}

TEST_F(ClientServeur, AnAnswerCarryingAnExceptionRaisesItInTheCaller)
{
    ActiverTcp();
    TOrdreEssaiPoint ordre(Interlocuteur.get());
    ordre.AttendreUneReponse(true);
    PendantAttente([&] {
        Envoyes();
        // The exception travels as an order of its own class. The endpoint takes it as the answer
        // although it waits for a TOrdreEssaiPoint, and raises the message it carries in the
        // caller.
        TOrdreDeclencherException exception(Exception(QStringLiteral("refusé là-bas")), nullptr);
        Fausse->Recevoir(*Pair, Lecteur.TrameReponse(QStringLiteral("TOrdreDeclencherException"),
                                                     Ecrire(&exception, TFSModeReponse::Classe())));
    });
    Ref<IResultat> reponse;
    try {
        Point.EnvoyerOrdreSynchrone(TransportTcp, {1, TypeGenreEchange::GE_Unique}, &ordre, 0, reponse);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("refusé là-bas"));
    }
    EXPECT_FALSE(Point.OrdreSynchroneEnCours());
}

TEST_F(ClientServeur, AnAnswerOfAnotherOrderIsRefusedAndNeverExecuted)
{
    ActiverTcp();
    // The counter is static and shared by the tests of this program, so it is reset before it can
    // prove anything.
    TOrdreEssaiAutre::Executions = 0;
    TOrdreEssaiPoint ordre(Interlocuteur.get());
    ordre.AttendreUneReponse(true);
    PendantAttente([&] {
        Envoyes();
        TOrdreEssaiAutre autre(Interlocuteur.get());
        // A well-formed answer, but of a class other than the one waited for. The error quotes the
        // received name in capitals and the expected one as written, and the count of executions
        // must stay at zero.
        Fausse->Recevoir(
            *Pair, Lecteur.TrameReponse(QStringLiteral("TOrdreEssaiAutre"), Ecrire(&autre, TFSModeReponse::Classe())));
    });
    Ref<IResultat> reponse;
    try {
        Point.EnvoyerOrdreSynchrone(TransportTcp, {1, TypeGenreEchange::GE_Unique}, &ordre, 0, reponse);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Réponse inattendue du serveur \"TORDREESSAIAUTRE\" au lieu de "
                                              "\"TOrdreEssaiPoint\""));
    }
    EXPECT_EQ(TOrdreEssaiAutre::Executions, 0);
}

TEST_F(ClientServeur, ASecondSynchronousSendDuringTheWaitGetsTheConflictAndTheFirstGoesOn)
{
    ActiverTcp();
    TOrdreEssaiPoint premier(Interlocuteur.get());
    premier.AttendreUneReponse(true);
    premier.Valeur = 1;
    TOrdreEssaiAutre second(Interlocuteur.get());
    second.AttendreUneReponse(true);
    Ref<IResultat> reponseSecond;
    PendantAttente([&] {
        std::vector<TypeMessageRecu> envoyes = Envoyes();
        ASSERT_EQ(envoyes.size(), 1u);
        // This send is made from inside the first one's wait. It does not raise: it returns at
        // once with the conflict as its result, and the first wait goes on undisturbed.
        Point.EnvoyerOrdreSynchrone(TransportTcp, {1, TypeGenreEchange::GE_Unique}, &second, 0, reponseSecond);
        // Refused before anything was sent.
        EXPECT_TRUE(Envoyes().empty());
        // The answer is written from the first order itself, so its text is cleared beforehand. It
        // goes from "avant" to empty, both here and in the bytes the endpoint will read back.
        premier.Texte.clear();
        Fausse->Recevoir(*Pair, Lecteur.TrameReponse(QStringLiteral("TOrdreEssaiPoint"),
                                                     Ecrire(&premier, TFSModeReponse::Classe())));
    });
    // Set after the lambda was queued but before it runs, since it only runs inside the send
    // below.
    premier.Texte = QStringLiteral("avant");
    Ref<IResultat> reponse;
    Point.EnvoyerOrdreSynchrone(TransportTcp, {1, TypeGenreEchange::GE_Unique}, &premier, 0, reponse);
    ASSERT_TRUE(reponseSecond);
    EXPECT_EQ(reponseSecond->GetMessage(),
              QStringLiteral("Données techniques à transmettre au SAV :\r\nConflit d'ordres réseau :\r\n1 : ????\r\n"
                             "2 : TOrdreEssaiAutre"));
    EXPECT_EQ(premier.Texte, QString()); // the first got its own answer
}

TEST_F(ClientServeur, WithRecordedOrdersTheConflictNamesTheOrderWaitedFor)
{
    ActiverTcp();
    // With recording on, the order waited for has an entry while its send lasts, and the conflict
    // message takes the first name from it.
    Point.Enregistrer = true;
    TOrdreEssaiPoint premier(Interlocuteur.get());
    premier.AttendreUneReponse(true);
    TOrdreEssaiAutre second(Interlocuteur.get());
    second.AttendreUneReponse(true);
    Ref<IResultat> reponseSecond;
    PendantAttente([&] {
        Point.EnvoyerOrdreSynchrone(TransportTcp, {1, TypeGenreEchange::GE_Unique}, &second, 0, reponseSecond);
        Fausse->Recevoir(*Pair, Lecteur.TrameReponse(QStringLiteral("TOrdreEssaiPoint"),
                                                     Ecrire(&premier, TFSModeReponse::Classe())));
    });
    Ref<IResultat> reponse;
    Point.EnvoyerOrdreSynchrone(TransportTcp, {1, TypeGenreEchange::GE_Unique}, &premier, 0, reponse);
    ASSERT_TRUE(reponseSecond);
    EXPECT_TRUE(reponseSecond->GetMessage().endsWith(QStringLiteral("1 : TOrdreEssaiPoint\r\n2 : TOrdreEssaiAutre")));
    // Its entry went with the send: the next one is not in conflict with it.
    EXPECT_FALSE(Point.OrdreSynchroneEnAttente());
}

TEST_F(ClientServeur, ASendThatGetsNoAnswerEndsWithTheNetworkErrorAndNeverHangs)
{
    struct TypeCas
    {
        const char* Nom;
        uint8_t Transport;
        std::function<void(ClientServeur&)> PendantAttente; // nil: nothing comes
    };
    // Two cases fail because the transport cannot be used, two because the link is cut during the
    // wait, and the last because no answer comes in time. The caller sees the same message for all
    // of them.
    const TypeCas cas[] = {
        {"unknown transport", 2, nullptr},
        {"UDP inactive", TransportUdp, nullptr},
        {"the peer disconnects", TransportTcp, [](ClientServeur& t) { t.Pair->Fermer(); }},
        {"TCP deactivated", TransportTcp,
         [](ClientServeur& t) {
             TContexteDesactivation contexte({}, TypeModeDeconnexionApplicatif::MDA_Aucun, false);
             t.Point.Desactiver(&contexte, true);
         }},
        {"time-out", TransportTcp, nullptr},
    };
    for (const TypeCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Activates on the first pass, and again whenever an earlier case left the endpoint
        // inactive.
        if (!Point.GetActif())
            ActiverTcp();
        // Only the time-out case gets a delay of 1 ms. The others get 60000, so that a failure
        // they should notice at once does not pass merely because time ran out. The std::string is
        // needed: comparing two char pointers would compare addresses.
        Point.SetDelaiAttenteReponseMs(std::string(c.Nom) == "time-out" ? 1 : 60000);
        TOrdreEssaiPoint ordre(Interlocuteur.get());
        ordre.AttendreUneReponse(true);
        // The member of the case and the fixture's method share a name: the first is the peer's
        // action, possibly empty, and the second queues it for the wait.
        if (c.PendantAttente)
            PendantAttente([&] { c.PendantAttente(*this); });
        Ref<IResultat> reponse;
        try {
            Point.EnvoyerOrdreSynchrone(c.Transport, {1, TypeGenreEchange::GE_Unique}, &ordre, 0, reponse);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Erreur réseau : probablement dûe à une perte de connexion"));
        }
        EXPECT_FALSE(Point.OrdreSynchroneEnCours());
    }
}

TEST_F(ClientServeur, AnOrderThatAwaitsNoAnswerIsNotSentSynchronously)
{
    ActiverTcp();
    TOrdreEssaiPoint ordre(Interlocuteur.get());
    // Filled beforehand so that the check for null proves the call clears the caller's result,
    // rather than leaving alone one that was already empty.
    Ref<IResultat> reponse = CreerRef<TErreur>(QStringLiteral("avant"));
    Point.EnvoyerOrdreSynchrone(TransportTcp, {1, TypeGenreEchange::GE_Unique}, &ordre, 0, reponse);
    EXPECT_FALSE(reponse);
    EXPECT_TRUE(Envoyes().empty());
}

TEST_F(ClientServeur, AsynchronousSendFramesTheRequestAndWaitsForNothing)
{
    ActiverTcp();
    TOrdreEssaiPoint ordre(Interlocuteur.get());
    ordre.AttendreUneReponse(true);
    ordre.Valeur = 5;
    Ref<IResultat> reponse = CreerRef<TErreur>(QStringLiteral("avant"));
    Point.EnvoyerOrdreAsynchrone(TransportTcp, {1, TypeGenreEchange::GE_Unique}, &ordre, 0x40, reponse);
    EXPECT_FALSE(reponse);
    std::vector<TypeMessageRecu> envoyes = Envoyes();
    ASSERT_EQ(envoyes.size(), 1u);
    // The frame must carry exactly the bytes the order gives when written in request mode. The
    // call also fills NomRecu for the next check.
    EXPECT_EQ(OctetsOrdre(envoyes[0]), Ecrire(&ordre, TFSModeRequete::Classe()));
    EXPECT_EQ(NomRecu, QStringLiteral("TOrdreEssaiPoint"));
    EXPECT_FALSE(Point.OrdreSynchroneEnCours());
}

namespace {

// A window that asks to stay usable during a wait.
class TFenetreGardee : public QWidget, public IRequeteFenetreDesactivable
{
public:
    // Offers no interface through this route and, below, counts no references: the window lives on
    // the test's stack, so its lifetime must not depend on a count.
    HRESULT QueryInterface(const TGUID&, void** AObjet) override
    {
        *AObjet = nullptr;
        return E_NOINTERFACE;
    }
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }
    bool RestePendantAttente() override { return true; }
};

} // namespace

TEST_F(ClientServeur, TheWaitDisablesTheOtherWindowsAndGivesThemBackHoweverItEnds)
{
    ActiverTcp();
    QWidget autre;
    autre.show();
    QWidget dejaInactive;
    // Disabled before the wait begins, so it must still be disabled afterwards: giving windows
    // back means restoring their former state, not enabling them all.
    dejaInactive.setEnabled(false);
    dejaInactive.show();
    TFenetreGardee gardee;
    gardee.show();
    for (const bool reponse : {true, false}) {
        SCOPED_TRACE(reponse);
        TOrdreEssaiPoint ordre(Interlocuteur.get());
        ordre.AttendreUneReponse(true);
        // Shows that the queued action really ran. Without it, the expectations inside the lambda
        // would be skipped silently if the wait never reached the event loop.
        bool vu = false;
        PendantAttente([&] {
            vu = true;
            EXPECT_FALSE(autre.isEnabled());
            EXPECT_TRUE(gardee.isEnabled());
            Envoyes();
            // The first pass ends the wait with an answer, the second by TerminerAttente without
            // one, which makes the send raise. The windows must come back on both paths.
            if (reponse)
                Fausse->Recevoir(*Pair, Lecteur.TrameReponse(QStringLiteral("TOrdreEssaiPoint"),
                                                             Ecrire(&ordre, TFSModeReponse::Classe())));
            else
                Point.TerminerAttente();
        });
        Ref<IResultat> resultat;
        if (reponse)
            Point.EnvoyerOrdreSynchrone(TransportTcp, {1, TypeGenreEchange::GE_Unique}, &ordre, 0, resultat);
        else {
            EXPECT_THROW(
                Point.EnvoyerOrdreSynchrone(TransportTcp, {1, TypeGenreEchange::GE_Unique}, &ordre, 0, resultat),
                Exception);
        }
        EXPECT_TRUE(vu);
        EXPECT_TRUE(autre.isEnabled());
        EXPECT_FALSE(dejaInactive.isEnabled());
    }
}

TEST_F(ClientServeur, ARefusedOrderGetsTheForcedAnswerOnlyWhenItsSenderWaits)
{
    // Makes the endpoint refuse the orders it receives. The refusal is answered with an exception
    // order when the sender waits, and with nothing otherwise.
    Point.Refuser = true;
    ActiverTcp();
    for (const bool attendue : {true, false}) {
        SCOPED_TRACE(attendue);
        TOrdreEssaiPoint ordre(Interlocuteur.get());
        ordre.AttendreUneReponse(attendue);
        ordre.Valeur = 4;
        Fausse->Recevoir(*Pair, Lecteur.TrameOrdre(QStringLiteral("TOrdreEssaiPoint"), IdInterlocuteur,
                                                   Ecrire(&ordre, TFSModeRequete::Classe())));
        // Read straight after Recevoir with no event loop in between: a received order is handled,
        // and answered if need be, within that call.
        std::vector<TypeMessageRecu> envoyes = Envoyes();
        if (!attendue) {
            EXPECT_TRUE(envoyes.empty());
            continue;
        }
        ASSERT_EQ(envoyes.size(), 1u);
        const QByteArray octets = OctetsOrdre(envoyes[0]);
        EXPECT_EQ(NomRecu, QStringLiteral("TOrdreDeclencherException"));
        // The leading space is part of the message, so the comparison needs it.
        EXPECT_EQ(MessageExceptionPortee(octets), QStringLiteral(" Réponse forcée sur requete non autorisée"));
    }
}

// --- receiving --------------------------------------------------------------------------------

TEST_F(ClientServeur, ReceivedOrdersAreExecutedAndAnsweredExceptionsIncluded)
{
    ActiverTcp();
    struct TypeCas
    {
        const char* Nom;
        int32_t Valeur;
        bool Attendue;
        int32_t Interlocuteur;
        const char* Reponse; // nil: no answer; "=" the order's own answer; else the exception's text
    };
    // The value picks the behaviour of the test order: 3 is doubled and answered, -1 raises "x" on
    // execution, and 13 fails while the answer is being written. An unknown interlocutor gets no
    // answer even though one is awaited.
    const TypeCas cas[] = {
        {"answered", 3, true, IdInterlocuteur, "="},
        {"no answer awaited", 3, false, IdInterlocuteur, nullptr},
        {"raises, answer awaited", -1, true, IdInterlocuteur, "x"},
        {"raises, no answer awaited", -1, false, IdInterlocuteur, nullptr},
        {"the answer cannot be written", 13, true, IdInterlocuteur, "écriture"},
        {"unknown interlocutor", 3, true, 99, nullptr},
    };
    for (const TypeCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TOrdreEssaiPoint ordre(Interlocuteur.get());
        ordre.Valeur = c.Valeur;
        ordre.AttendreUneReponse(c.Attendue);
        Fausse->Recevoir(*Pair, Lecteur.TrameOrdre(QStringLiteral("TOrdreEssaiPoint"), c.Interlocuteur,
                                                   Ecrire(&ordre, TFSModeRequete::Classe())));
        std::vector<TypeMessageRecu> envoyes = Envoyes();
        // Checked for each case: neither an order that fails nor one addressed to nobody may cost
        // the peer its connection.
        EXPECT_TRUE(Pair->Connecte());
        if (c.Reponse == nullptr) {
            EXPECT_TRUE(envoyes.empty());
            continue;
        }
        ASSERT_EQ(envoyes.size(), 1u);
        ASSERT_EQ(envoyes[0].OrdreID, CM_REPONDRE_OrdreReseau);
        const QByteArray octets = OctetsOrdre(envoyes[0]);
        if (QByteArray(c.Reponse) == "=") {
            EXPECT_EQ(NomRecu, QStringLiteral("TOrdreEssaiPoint"));
            TBanc banc(octets);
            TObjetPossede<TOrdreEssaiPoint> lu = LireObjetDe<TOrdreEssaiPoint>(banc.F(), TFSModeReponse::Classe());
            ASSERT_TRUE(lu);
            EXPECT_EQ(lu->Texte, QString::number(c.Valeur * 2));
        } else {
            EXPECT_EQ(NomRecu, QStringLiteral("TOrdreDeclencherException"));
            EXPECT_EQ(MessageExceptionPortee(octets), QString::fromUtf8(c.Reponse));
            // Nothing of a failed first writing goes along.
            TOrdreDeclencherException attendue(Exception(QString::fromUtf8(c.Reponse)), nullptr);
            // Comparing the whole byte array catches what a check of the message alone could miss.
            // With value 13 the first answer fails partway, and any bytes it had already written
            // would show up here.
            EXPECT_EQ(octets, Ecrire(&attendue, TFSModeReponse::Classe()));
        }
    }
}

TEST_F(ClientServeur, AReceivedOrderIsReadFromItsOwnBytesNeverACopy)
{
    ActiverTcp();
    TOrdreEssaiPoint ordre(Interlocuteur.get());
    ordre.Valeur = 21;
    ordre.AttendreUneReponse(true);
    const QByteArray octets = Ecrire(&ordre, TFSModeRequete::Classe());
    // Static, so cleared first: a pointer left by an earlier read must not pass for one from this
    // call.
    TOrdreEssaiPoint::OctetsLus = nullptr;
    TypeInfosEchange infos{1, TypeGenreEchange::GE_Unique};
    // Calls the entry point directly instead of going through a frame, so the test owns the very
    // bytes handed over and can compare addresses with them.
    Point.DeserialiserEtGererOrdreReseauTcp(TOrdreEssaiPoint::Classe(), sockaddr_in{}, infos,
                                            QStringLiteral("TOrdreEssaiPoint"), 0, IdInterlocuteur, octets, true);
    const auto* debut = reinterpret_cast<const uint8_t*>(octets.constData());
    // The address noted during reading must lie inside the array, from its first byte to before
    // its end. Had the endpoint read from a copy, the address would fall outside.
    EXPECT_GE(TOrdreEssaiPoint::OctetsLus, debut);
    EXPECT_LT(TOrdreEssaiPoint::OctetsLus, debut + octets.size());
    std::vector<TypeMessageRecu> envoyes = Envoyes();
    ASSERT_EQ(envoyes.size(), 1u);
    TBanc banc(OctetsOrdre(envoyes[0]));
    TObjetPossede<TOrdreEssaiPoint> lu = LireObjetDe<TOrdreEssaiPoint>(banc.F(), TFSModeReponse::Classe());
    ASSERT_TRUE(lu);
    EXPECT_EQ(lu->Texte, QStringLiteral("42"));
    // The stream lent for it let the order's block go: the next one lent is empty.
    const TFluxMemoirePrete suivant;
    EXPECT_EQ(suivant->GetSize(), 0);
}

TEST_F(ClientServeur, UnreadableOrderBytesAreAnsweredWithAnExceptionOrder)
{
    ActiverTcp();
    Fausse->Recevoir(*Pair,
                     Lecteur.TrameOrdre(QStringLiteral("TOrdreEssaiPoint"), IdInterlocuteur, QByteArray("\x03zz", 3)));
    std::vector<TypeMessageRecu> envoyes = Envoyes();
    ASSERT_EQ(envoyes.size(), 1u);
    // Called only for the name it leaves in NomRecu; the bytes are not needed.
    OctetsOrdre(envoyes[0]);
    EXPECT_EQ(NomRecu, QStringLiteral("TOrdreDeclencherException"));
    EXPECT_TRUE(Pair->Connecte());
}

TEST_F(ClientServeur, AClassOutsideTheAllowListIsAnsweredAndNeverMade)
{
    ActiverTcp();
    TOrdreEssaiAutre::Executions = 0;
    TOrdreEssaiAutre ordre(Interlocuteur.get());
    ordre.AttendreUneReponse(true);
    // The order is valid and its interlocutor is known, so the only ground for refusal is its
    // class. The sender gets an exception order and the count of executions stays at zero.
    Fausse->Recevoir(*Pair, Lecteur.TrameOrdre(QStringLiteral("TOrdreEssaiAutre"), IdInterlocuteur,
                                               Ecrire(&ordre, TFSModeRequete::Classe())));
    std::vector<TypeMessageRecu> envoyes = Envoyes();
    ASSERT_EQ(envoyes.size(), 1u);
    OctetsOrdre(envoyes[0]);
    EXPECT_EQ(NomRecu, QStringLiteral("TOrdreDeclencherException"));
    EXPECT_EQ(TOrdreEssaiAutre::Executions, 0);
}

TEST_F(ClientServeur, TheServerMustStopExceptionIsAnsweredThenRaisedAgain)
{
    ActiverTcp();
    TOrdreEssaiPoint ordre(Interlocuteur.get());
    ordre.Valeur = -99;
    ordre.AttendreUneReponse(true);
    const QByteArray octets = Ecrire(&ordre, TFSModeRequete::Classe());
    TypeInfosEchange infos{1, TypeGenreEchange::GE_Unique};
    // The value -99 makes the order raise this exception. Calling the entry point directly lets
    // the test see it leave the endpoint, where an ordinary exception would end as an answer.
    EXPECT_THROW(Point.DeserialiserEtGererOrdreReseauTcp(TOrdreEssaiPoint::Classe(), sockaddr_in{}, infos,
                                                         QStringLiteral("TOrdreEssaiPoint"), 0, IdInterlocuteur, octets,
                                                         true),
                 EExceptionArretServeurNecessaire);
    // The answer is already there although the call ended by raising, so the sender is told before
    // the exception goes further.
    std::vector<TypeMessageRecu> envoyes = Envoyes();
    ASSERT_EQ(envoyes.size(), 1u);
    EXPECT_EQ(MessageExceptionPortee(OctetsOrdre(envoyes[0])), QStringLiteral("arrêt"));
}

// --- activation -------------------------------------------------------------------------------

TEST_F(ClientServeur, ActivationAsksTheListenersThenRaisesPreAndPostAroundBothTransports)
{
    TEcouteActivation& ecoute = Ecoute;
    ecoute.Abonner(Point);
    Point.FSurActivationTcp = [this](TObject*) { Simples.push_back(QStringLiteral("simple tcp")); };

    // An empty set of protocols stands for both transports, as the checks on UDP and TCP below
    // confirm.
    TContexteActivation tous({}, false, false);
    Point.Activer(&tous, false);
    EXPECT_TRUE(Point.GetActif());
    EXPECT_TRUE(Point.GetActifUdp());
    EXPECT_EQ(ecoute.Evenements, (std::vector<QString>{"query", "pre on", "udp on", "tcp on", "post on"}));
    EXPECT_EQ(Simples, std::vector<QString>{"simple tcp"});

    // Nothing left to do: no listener is asked, no event raised.
    ecoute.Evenements.clear();
    // TCP is already active, so this request changes nothing and must pass unnoticed.
    TContexteActivation tcp({TypeDefinitionProtocole::TCP}, false, false);
    Point.Activer(&tcp, false);
    EXPECT_TRUE(ecoute.Evenements.empty());

    TContexteDesactivation arret({}, TypeModeDeconnexionApplicatif::MDA_Aucun, false);
    Point.Desactiver(&arret, true);
    EXPECT_FALSE(Point.Actif());
    // UDP goes first here too, as in the activation. No query could appear in this log, because
    // the listener does not subscribe to the deactivation query.
    EXPECT_EQ(ecoute.Evenements, (std::vector<QString>{"pre off", "udp off", "tcp off", "post off"}));
}

TEST_F(ClientServeur, ARefusingListenerLeavesEverythingInactive)
{
    TEcouteActivation& ecoute = Ecoute;
    ecoute.Refuser = true;
    ecoute.Abonner(Point);
    TContexteActivation tous({}, false, false);
    EXPECT_THROW(Point.Activer(&tous, false), Exception);
    EXPECT_FALSE(Point.Actif());
    // The refusal comes before any change: the log stops at the question, with no "pre on" to be
    // balanced by a later event.
    EXPECT_EQ(ecoute.Evenements, std::vector<QString>{"query"});
    // Forced, nobody is asked.
    ecoute.Evenements.clear();
    // Refuser is still true, so this succeeds only because a forced activation skips the question.
    Point.Activer(&tous, true);
    EXPECT_TRUE(Point.GetActif());
    EXPECT_EQ(ecoute.Evenements.front(), QStringLiteral("pre on"));
}

TEST_F(ClientServeur, AFailedTcpActivationTakesUdpDownAgainAndRaises)
{
    TEcouteActivation& ecoute = Ecoute;
    ecoute.Abonner(Point);
    // Replaces the fixture's factory with one whose socket fails to open. UDP is activated first,
    // so it is already up when TCP fails and has to be taken down.
    Point.CommunicationTcp()->FabriqueSocket = [this] {
        auto socket = std::make_unique<TServeurSocketFactice>(Sockets);
        socket->CodeEchecOuverture = 10048;
        return socket;
    };
    TContexteActivation tous({}, false, false);
    EXPECT_THROW(Point.Activer(&tous, false), EActivationImpossible);
    EXPECT_FALSE(Point.GetActifUdp());
    EXPECT_FALSE(Point.GetActif());
    // Neither "tcp on" nor "post on" appears. The undoing is announced like a deactivation, so a
    // listener that saw "udp on" also gets its "udp off".
    EXPECT_EQ(ecoute.Evenements, (std::vector<QString>{"query", "pre on", "udp on", "pre off", "udp off", "post off"}));
}

// --- events -----------------------------------------------------------------------------------

TEST_F(ClientServeur, ADisconnectionTellsItsHandlerThenTheMulticastOnes)
{
    ActiverTcp();
    // Subscribed only after the activation, so the log holds nothing but the disconnection.
    Ecoute.Abonner(Point);
    Point.FSurDeconnexion = [this](TObject*, int32_t AIdent, int32_t) {
        Ecoute.Evenements.push_back(QStringLiteral("simple %1").arg(AIdent));
    };
    Pair->Fermer();
    EXPECT_EQ(Ecoute.Evenements, (std::vector<QString>{"simple 1", "multi 0 1"}));
}

TEST_F(ClientServeur, SocketErrorsByDefaultDropTheConnectionAndShowAMessageSaveOnDisconnection)
{
    Ref<TMessagesEssai> messages(CreerRef<TMessagesEssai>());
    // The cast selects the interface under which the service is registered. The registry is
    // global, so the entry is removed at the end of the test, before the local reference goes.
    TSingletonDictionnaireExtensions::AjouterExtension(IPileGestionMessageSimple::IID,
                                                       static_cast<IPileGestionMessageSimple*>(messages.get()));
    struct TypeCas
    {
        TErrorEvent Erreur;
        const char* Raison; // nil: no message
        bool Ferme;
    };
    // The kind of error decides both effects separately: a send error shows a message but keeps
    // the connection, a disconnection closes it without a message, and the other two do both.
    const TypeCas cas[] = {
        {TErrorEvent::eeReceive, "Erreur de lecture", true},
        {TErrorEvent::eeSend, "Erreur d'envoi", false},
        {TErrorEvent::eeDisconnect, nullptr, true},
        {TErrorEvent::eeLookup, "Connexion impossible", true},
    };
    TEcouteActivation& ecoute = Ecoute;
    ActiverTcp();
    ecoute.Abonner(Point);
    for (const TypeCas& c : cas) {
        SCOPED_TRACE(int(c.Erreur));
        messages->Textes.clear();
        ecoute.Codes.clear();
        // A new peer for each case, since several of them end with the connection closed.
        TSocketFactice& pair = Fausse->Connecter();
        // A failure of the network (a time-out): a peer's reset is a departure, which the TCP
        // server reports to nobody.
        int code = 10060;
        // The code is passed by reference and comes back as 0, while the multicast handler must
        // still have received 10060.
        Fausse->Evenements.SurErreur(pair, c.Erreur, code);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(pair.Connecte(), !c.Ferme);
        EXPECT_EQ(ecoute.Codes, std::vector<int>{10060});
        if (c.Raison == nullptr) {
            EXPECT_TRUE(messages->Textes.empty());
        } else {
            ASSERT_EQ(messages->Textes.size(), 1u);
            EXPECT_EQ(messages->Textes[0],
                      QStringLiteral("Une erreur réseau est survenue (\"%1\" sur le socket \"127.0.0.1\").\r\n"
                                     "Vérifier les paramètres de communication et l'état des applications.")
                          .arg(QString::fromUtf8(c.Raison)));
            EXPECT_EQ(messages->Genre, 0);
            EXPECT_EQ(messages->Delai, 5000);
        }
    }
    TSingletonDictionnaireExtensions::SupprimerExtension(IPileGestionMessageSimple::IID);
}

TEST(KxClientServeur, UserBaseChangesReachTheHandlersWhileTheEndpointLives)
{
    struct TEcoute
    {
        std::vector<QString> Vus;
        void Sur(TypeGenreTableBU ATable, TypeGenreModifBU AGenre, uint32_t AIdent)
        {
            Vus.push_back(QStringLiteral("%1 %2 %3").arg(int(ATable)).arg(int(AGenre)).arg(AIdent));
        }
    } ecoute;
    {
        // Lives in an inner block so that the end of the test can raise a change after the
        // endpoint is destroyed, while the listener still exists.
        TKxClientServeur point;
        EXPECT_EQ(point.GenreApplication(), 3);
        std::vector<QString> simples;
        point.FSurChangementUtilisateurs = [&](TypeGenreModifBU, uint32_t AIdent) {
            simples.push_back(QString::number(AIdent));
        };
        point.GetGestionnaireInvocateurs()
            ->GetInvocateur(TypeInfo<TEvenementChangementBaseUtilisateurs>())
            ->Ajouter(TEvenementChangementBaseUtilisateurs::De<&TEcoute::Sur>(&ecoute));
        NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Modification, 12, nullptr);
        // A change to the data servers goes only to the multicast handlers. The simple handler is
        // for users, so its list must still hold "12" alone.
        NotifierChangementServeursDonnees(TypeGenreModifBU::GM_Creation, 4, nullptr);
        EXPECT_EQ(simples, std::vector<QString>{"12"});
        // Each entry reads table, kind of change, identifier: the modification of user 12 ends in
        // "1 12" and the creation of data server 4 in "0 4".
        EXPECT_EQ(ecoute.Vus,
                  (std::vector<QString>{QStringLiteral("%1 1 12").arg(int(TypeGenreTableBU::GT_Utilisateur)),
                                        QStringLiteral("%1 0 4").arg(int(TypeGenreTableBU::GT_ServeurDonnees))}));
    }
    ecoute.Vus.clear();
    // The endpoint is gone, so this change must not reach the handler that was registered with it.
    NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Suppression, 12, nullptr);
    EXPECT_TRUE(ecoute.Vus.empty());
}

} // namespace orv
