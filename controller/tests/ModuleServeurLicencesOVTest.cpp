#include "controller/ModuleServeurLicencesOV.h"
#include "controller/ActivationDesactivationServeur.h"
#include "controller/GestionPublicationControleur.h"
#include "controller/StockageParametresConnexionServeur.h"
#include "controller/tests/MessagesFactices.h"
#include "foundation/JournalEvenements.h"
#include "foundation/tests/OutilsFichiersTest.h"
#include "network/I_AdminParametresSecuriteClientServeur.h"
#include "network/KXIPAddress.h"
#include "network/ParametreSecuriteClientServeur.h"
#include "network/VclCommTcp.h"
#include "network/VclCommUdp.h"
#include "network/tests/HorlogeReseauFactice.h"
#include "platform/net/BoucleSockets.h"
#include "platform/registry/RucheRegistre.h"
#include "platform/rtl/VariablesEnvironnement.h"

#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// Gives up after 400 turns of the loop, so a condition that never comes true fails the test
// instead of hanging it. The condition is evaluated once more for the result, even after it
// succeeded, so one with side effects must bear being run again.
bool Pomper(const std::function<bool()>& ACondition)
{
    for (int i = 0; i < 400 && !ACondition(); ++i)
        TBoucleSockets::Instance().Traiter(5);
    return ACondition();
}

// A controller's server module listening on one loopback address, with its publication manager.
struct TControleurEssai
{
    TControleurEssai(const QString& AAdresse, const QString& APortUdp)
    {
        Module.reset(Creer<TModuleServeurLicencesOV>(Ref<IPersistanceParametresApplicatif>(), nullptr));
        IServeur* serveur = Module->Serveur();
        Module->Serveur()->CommunicationUdp()->SetAdresseLocal(AAdresse);
        // Discovery stays on the loopback.
        Module->Serveur()->CommunicationUdp()->SetAdresseDiffusion(u"127.0.0.1"_s);
        serveur->SetAdresseLocale(AAdresse);
        serveur->SetPortUdp(APortUdp);
        // Port 0 lets the system choose, so two controllers do not compete for a TCP port. The
        // real number is known only after activation, through GetPortNum.
        serveur->SetPortTcp(u"0"_s);
        Publication =
            CreerRef<TGestionPublicationControleur>(Ref<IServeur>(serveur), Ref<IStockageParametresConnexionServeur>());
    }
    ~TControleurEssai()
    {
        // Released before the module, because the publication manager was given a reference to the
        // server that the module owns.
        Publication = nullptr;
        Module.reset();
    }
    IServeur* Serveur() const { return Module->Serveur(); }

    TObjetPossede<TModuleServeurLicencesOV> Module;
    Ref<TGestionPublicationControleur> Publication;
};

// Frames as any program of the network would send them.
class TTramesEssai : public TCommunicationTrames
{
public:
    // Builds the bytes of a frame without sending them: the order functions end in EnvoyerTrame,
    // overridden below to keep the envelope, which PreparerTrameDestinataire then turns into a
    // frame. With no data, a bare order is built instead of a record.
    QByteArray Trame(uint32_t ACode, const QByteArray& ADonnees = QByteArray())
    {
        // Emptied first, so that an order that failed to reach EnvoyerTrame could not pass off the
        // previous envelope as its own.
        FEnveloppe.clear();
        if (ADonnees.isEmpty())
            EnvoyerOrdre({0, TypeGenreEchange::GE_Unique}, ACode);
        else
            EnvoyerOrdreRecord({0, TypeGenreEchange::GE_Unique}, ACode, ADonnees.constData(), int(ADonnees.size()));
        TypeFormatFluxDonnees format;
        QByteArray trame;
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(PreparerTrameDestinataire(FEnveloppe, format, trame));
        return trame;
    }
    // Only the TCP port and the application name are chosen; the other fields keep their defaults.
    // The buffer has the record's full fixed size before Ecrire fills it through a raw pointer.
    static QByteArray HostServeur(uint16_t APortTcp, const QString& ANomApplication)
    {
        TypeEnvoiHostServeur host;
        host.PortTCP = APortTcp;
        host.VersionBase.NomApplication = ANomApplication;
        QByteArray octets(TypeEnvoiHostServeur::Taille, '\0');
        host.Ecrire(reinterpret_cast<uint8_t*>(octets.data()));
        return octets;
    }

protected:
    // The hook that makes this class a frame builder: the envelope is kept for Trame and nothing
    // leaves the process.
    void EnvoyerTrame(const TypeInfosEchange&, const QByteArray& AEnveloppe) override { FEnveloppe = AEnveloppe; }
    void SignalerMauvaisFormat(const sockaddr_in&, const QString&, const QString&) override {}

private:
    QByteArray FEnveloppe;
};

// A POSIX socket of the test, closed with it.
struct TDescripteur
{
    // A value of -1 means that nothing is held. Code that closes the descriptor early must put -1
    // back, or the destructor would close the same number again.
    explicit TDescripteur(int AFd = -1) : Fd(AFd) {}
    ~TDescripteur()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    // A copy would close the same descriptor twice, and the second close could hit a number the
    // system had since given to another socket.
    TDescripteur(const TDescripteur&) = delete;
    TDescripteur& operator=(const TDescripteur&) = delete;
    int Fd;
};

sockaddr_in AdresseBouclage(const char* AAdresse, uint16_t APort)
{
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    // The port goes in network byte order: 49300, which is 0xC094, is stored as the bytes C0 94 on
    // any machine.
    adresse.sin_port = htons(APort);
    ::inet_pton(AF_INET, AAdresse, &adresse.sin_addr);
    return adresse;
}

// A socket bound on a loopback address (port chosen by the system); its port in APort.
int Lier(int AType, const char* AAdresse, uint16_t& APort)
{
    const int fd = ::socket(AF_INET, AType | SOCK_CLOEXEC, 0);
    sockaddr_in adresse = AdresseBouclage(AAdresse, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse)) != 0)
        return -1;
    // Having bound port 0, the test can learn the chosen number only from getsockname; ntohs
    // brings it back to host order for the caller.
    socklen_t taille = sizeof(adresse);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&adresse), &taille);
    APort = ntohs(adresse.sin_port);
    return fd;
}

// The event journals: what is written, as "category|priority|text".
class TJournauxFactices : public TObjetInterfacable, public IJournauxEvenements
{
    ORV_INTERFACES(TObjetInterfacable, IJournauxEvenements)
public:
    void CreerJournaux() override {}
    // The one method here that keeps anything. The others are inert, enough to satisfy the
    // interface.
    void EcrireEvenement(const QString& ACategorie, const QString& APriorite, const QString& AInfos, const QString&,
                         int32_t) override
    {
        Evenements << ACategorie + u'|' + APriorite + u'|' + AInfos;
    }
    void AjouterCategorie(const QString&, const QString&, const QString&, int32_t, bool, int32_t, int32_t) override {}
    void SetNiveauActivation(const QString&, int32_t) override {}
    void SetJournalActif(int32_t, bool) override {}
    Ref<IJournalEvenements> GetJournal(int32_t) override { return {}; }
    QString GetNomFichier(int32_t) override { return QString(); }
    TStream* GetFlux(int32_t) override { return nullptr; }
    void Afficher(int32_t) override {}

    QStringList Evenements;
};

// Common ground of the tests: the journal, message handler and clock are the test's own, and each
// test starts with them new and empty.
class ModuleServeur : public ::testing::Test
{
protected:
    ModuleServeur()
    {
        // The members are built before this body runs, so the clock and the message stack exist
        // before the journals are registered. The destructor body likewise withdraws the journals
        // before those members go.
        Journaux = CreerRef<TJournauxFactices>();
        TSingletonDictionnaireExtensions::AjouterExtension(IJournauxEvenements::IID,
                                                           Ref<IJournauxEvenements>(Journaux).get());
    }
    ~ModuleServeur() override { TSingletonDictionnaireExtensions::SupprimerExtension(IJournauxEvenements::IID); }

    THorlogeReseauFactice FHorloge;
    TMessagesEnregistres FMessages;
    Ref<TJournauxFactices> Journaux;
};

TEST_F(ModuleServeur, TheServerIsAssembledAndTheParametersRegisteredWhileTheModuleLives)
{
    {
        // The inner block bounds the module's life, so that the last check of the test runs after
        // its destruction.
        TObjetPossede<TModuleServeurLicencesOV> module(
            Creer<TModuleServeurLicencesOV>(Ref<IPersistanceParametresApplicatif>(), nullptr));
        TKxServeurLicences* serveur = module->Serveur();
        EXPECT_EQ(static_cast<IServeur*>(serveur)->GetPortUdp(), u"49300"_s);
        EXPECT_EQ(static_cast<IServeur*>(serveur)->GetPortTcp(), u"49300"_s);
        EXPECT_EQ(serveur->NomApplication(), u"OV"_s);
        EXPECT_EQ(serveur->GenreApplication(), uint8_t(TypeGenreProcess::GP_Serveur));
        EXPECT_EQ(serveur->GenreProduit(), uint8_t(TypeProduitTramontis::PTM_OV));
        // The ports given at creation are those RestaurerPorts comes back to.
        static_cast<IServeur*>(serveur)->EcrirePortTcp(u"50000"_s);
        // Goes from 50000 back to 49300: EcrirePortTcp changes the port in use but not the value
        // kept for restoring.
        static_cast<IServeur*>(serveur)->RestaurerPorts();
        EXPECT_EQ(static_cast<IServeur*>(serveur)->GetPortTcp(), u"49300"_s);

        Ref<IAdminParametresSecuriteClientServeur> admin =
            GetExtensionInterface<IAdminParametresSecuriteClientServeur>();
        ASSERT_TRUE(admin);
        // Compared as the same interface type, so that equal addresses prove the registered object
        // is the module's own and not a second one.
        EXPECT_EQ(admin.get(), static_cast<IAdminParametresSecuriteClientServeur*>(module->ParametresSecurite()));
        EXPECT_TRUE(module->ParametresSecurite()->TimerJournalActif());

        TypeEnvoiHostServeur infos;
        // The record sent to others says "ORVENTA", while the server's own NomApplication is "OV".
        // The forged records further down use the first name to pass for a controller.
        serveur->RemplirInfosHostServeur(0, infos);
        EXPECT_EQ(QString(infos.NomFichier), QString());
        EXPECT_EQ(QString(infos.VersionBase.NomApplication), u"ORVENTA"_s);
        EXPECT_EQ(infos.VersionBase.NoVersion, 11u);
        EXPECT_EQ(infos.VersionBase.NoSousVersion, 0u);
        EXPECT_EQ(infos.VersionBase.NoRelease, 5u);
        EXPECT_EQ(infos.VersionBase.NoSousRelease, 6u);
        EXPECT_EQ(infos.IdentServeurDonnees, 0u);
    }
    EXPECT_FALSE(GetExtensionInterface<IAdminParametresSecuriteClientServeur>());
}

// The presence request goes to the broadcast address unless the machine hive names another one
// beside the ports.
TEST_F(ModuleServeur, ThePresenceRequestGoesWhereTheMachineHiveSays)
{
    QTemporaryDir dossier;
    // Both hives are pointed at files in the temporary folder before the module is created, so the
    // test neither reads nor changes the real settings.
    TVariableTemporaire machine{VarEnvRucheMachine, dossier.filePath(u"machine.ini"_s)};
    TVariableTemporaire utilisateur{VarEnvRucheUtilisateur, dossier.filePath(u"utilisateur.ini"_s)};
    TObjetPossede<TModuleServeurLicencesOV> module(
        Creer<TModuleServeurLicencesOV>(Ref<IPersistanceParametresApplicatif>(), nullptr));
    auto stockage = CreerRef<TStockageParametresConnexionControleur>(Ref<IPersistanceParametresApplicatif>());
    // First load with a machine hive that was never written: the general broadcast address must
    // come out.
    stockage->Charger(module->Serveur());
    EXPECT_EQ(module->Serveur()->CommunicationUdp()->AdresseDiffusion(), u"255.255.255.255"_s);

    // The spaces around the address are deliberate: the value expected below has none, so loading
    // must trim it.
    ASSERT_TRUE(TRucheRegistre::Ecrire(TypeRuche::rMachine,
                                       QString::fromUtf16(TStockageParametresConnexionControleur::CleRegistre),
                                       u"Adresse Diffusion UDP"_s, u" 127.0.0.1 "_s));
    // The same storage and module are used again, which shows that a second load replaces the
    // address set by the first.
    stockage->Charger(module->Serveur());
    EXPECT_EQ(module->Serveur()->CommunicationUdp()->AdresseDiffusion(), u"127.0.0.1"_s);
}

// Two controllers on one port: the second learns of the first when it activates, stops, and
// says where the first one is.
TEST_F(ModuleServeur, TheSecondControllerOnAPortIsToldOfTheFirstAndStandsDown)
{
    TControleurEssai premier(u"127.0.0.1"_s, u"0"_s);
    ASSERT_TRUE(ActiverServeurAvecReprise(premier.Publication.get()))
        << (FMessages.Gestion->Messages.empty() ? std::string() : FMessages.Gestion->Messages[0].Texte.toStdString());
    const uint16_t port = premier.Module->Serveur()->CommunicationUdp()->GetPortNum();
    ASSERT_NE(port, 0);

    const uint16_t portTcp = premier.Module->Serveur()->CommunicationTcp()->GetPortNum();
    // The two ports must differ, or the message checked below could not show which of them it
    // names.
    ASSERT_NE(portTcp, port);

    TControleurEssai second(u"127.0.0.2"_s, QString::number(port));
    ActiverServeurAvecReprise(second.Publication.get());
    // Standing down takes a discovery answer and then a TCP confirmation, so the loop is turned
    // until the server is inactive.
    ASSERT_TRUE(Pomper([&] { return !second.Serveur()->GetActif(); }));
    EXPECT_FALSE(second.Serveur()->GetActifTcp());
    ASSERT_EQ(FMessages.Gestion->Messages.size(), 1u);
    // The port named is the listening port both share (this one's, where its discovery went and
    // was answered), never the other's TCP port, which differs.
    EXPECT_EQ(
        FMessages.Gestion->Messages[0].Texte,
        Format(u"Impossible d'activer ce contrôleur : détection d'un autre Contrôleur ORVENTA à l'adresse %s avec "
               u"le même port d'écoute (%s) !"_s,
               {u"127.0.0.1"_s, QString::number(port)}));
    EXPECT_EQ(FMessages.Gestion->Messages[0].Genre, GMS_NoticeErreur);
    // The sender is journaled, after each activation's ready line.
    const QString actif = u"Application|Informations|Serveur actif"_s;
    EXPECT_EQ(Journaux->Evenements,
              (QStringList{actif, actif, u"Application|Anomalie|"_s + FMessages.Gestion->Messages[0].Texte}));
    // The first one goes on serving.
    EXPECT_TRUE(premier.Serveur()->GetActif());
}

// A controller's record proves only that something speaks the protocol there: one that is not
// at an address of this machine could be any host imitating a controller, so the server goes on;
// the warning is journaled and shown.
TEST_F(ModuleServeur, AControllerConfirmedElsewhereThanThisMachineStopsNothing)
{
    TControleurEssai premier(u"127.0.0.1"_s, u"0"_s);
    ASSERT_TRUE(ActiverServeurAvecReprise(premier.Publication.get()));
    const uint16_t port = premier.Module->Serveur()->CommunicationUdp()->GetPortNum();
    const uint16_t portTcp = premier.Module->Serveur()->CommunicationTcp()->GetPortNum();

    TControleurEssai second(u"127.0.0.2"_s, QString::number(port));
    std::vector<QString> verifiees;
    second.Module->EstAdresseDeCetteMachine = [&verifiees](const sockaddr_in& AAdresse) {
        verifiees.push_back(TIPAddress::EnChaine(int32_t(AAdresse.sin_addr.s_addr)));
        return false;
    };
    ActiverServeurAvecReprise(second.Publication.get());
    // Waits for the message and not for a stop, since no stop is expected here.
    ASSERT_TRUE(Pomper([&] { return !FMessages.Gestion->Messages.empty(); }));
    // One entry exactly: the address was checked once, and it was the first controller's.
    EXPECT_EQ(verifiees, std::vector<QString>{u"127.0.0.1"_s});
    EXPECT_TRUE(second.Serveur()->GetActif());
    EXPECT_TRUE(second.Serveur()->GetActifTcp());
    const QString message = Format(u"Un autre Contrôleur ORVENTA répond à l'adresse %s avec le même port d'écoute "
                                   u"(%s) : ce contrôleur continue de servir."_s,
                                   {u"127.0.0.1"_s, QString::number(port)});
    ASSERT_NE(portTcp, port);
    ASSERT_EQ(FMessages.Gestion->Messages.size(), 1u);
    EXPECT_EQ(FMessages.Gestion->Messages[0].Texte, message);
    // A plain notice here, where the controller that stands down shows GMS_NoticeErreur.
    EXPECT_EQ(FMessages.Gestion->Messages[0].Genre, GMS_Notice);
    // Each activation journals its ready line before the warning.
    const QString actif = u"Application|Informations|Serveur actif"_s;
    EXPECT_EQ(Journaux->Evenements, (QStringList{actif, actif, u"Application|Avertissement|"_s + message}));
    EXPECT_TRUE(premier.Serveur()->GetActif());
}

// Anyone can answer discovery in the controller's name: a forged presence signal and a
// server's record naming a TCP port make the controller check that port, and stand down only
// for a controller's record there. Whatever else answers (or nothing) is journaled as a warning,
// and the server goes on.
TEST_F(ModuleServeur, AnAnswerToDiscoveryStopsNothingUntilAControllerConfirmsIt)
{
    // What stands at the TCP port named by the forged record: a closed port, a listener that stays
    // silent, one that answers as another application, one that sends unreadable bytes, or the
    // controller itself.
    enum class Ecoute { Aucune, Muette, Autre, Illisible, CeControleur };
    struct Cas
    {
        const char* Nom;
        Ecoute Genre;
        const char* Raison;
    };
    const Cas cas[] = {
        {"nothing listens on the port named", Ecoute::Aucune, "pas de réponse"},
        {"a listener that never answers", Ecoute::Muette, "pas de réponse"},
        {"another application's server record", Ecoute::Autre, "la réponse n'est pas celle d'un contrôleur"},
        {"bytes that are no frame", Ecoute::Illisible, "la réponse n'est pas celle d'un contrôleur"},
        {"this controller's own TCP port", Ecoute::CeControleur, "c'est l'adresse de ce contrôleur"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Journaux->Evenements.clear();
        TControleurEssai seul(u"127.0.0.1"_s, u"0"_s);
        // Measured on the fake clock, so the silent case can be brought to its end without a real
        // second of waiting.
        seul.Module->SetDelaiConfirmationMs(1000);
        ASSERT_TRUE(ActiverServeurAvecReprise(seul.Publication.get()));
        // Its ready line, before anything came.
        EXPECT_EQ(Journaux->Evenements, QStringList{u"Application|Informations|Serveur actif"_s});
        // The ready line is removed because the pump below stops at the first journal entry, which
        // must be the warning.
        Journaux->Evenements.clear();
        const uint16_t portUdp = seul.Module->Serveur()->CommunicationUdp()->GetPortNum();
        const uint16_t portTcpControleur = seul.Module->Serveur()->CommunicationTcp()->GetPortNum();

        // The TCP end the forged record names.
        uint16_t portEcoute = 0;
        TDescripteur ecoute(Lier(SOCK_STREAM, "127.0.0.1", portEcoute));
        ASSERT_GE(ecoute.Fd, 0);
        // Binding and then closing gives a port number on which nothing listens. The exchange
        // leaves -1 behind, so the destructor does not close it again.
        if (c.Genre == Ecoute::Aucune)
            ::close(std::exchange(ecoute.Fd, -1));
        else {
            // Listening is enough for the silent case: the system completes the connection from
            // its queue without an accept, so the controller connects and then receives nothing.
            ASSERT_EQ(::listen(ecoute.Fd, 4), 0);
        }
        ::fcntl(ecoute.Fd, F_SETFL, O_NONBLOCK);
        // The forger sends from the controller's own address, on another port than its UDP one
        // (so no echo): a TCP port named there is the controller's own or the listener's.
        const uint16_t portAnnonce = c.Genre == Ecoute::CeControleur ? portTcpControleur : portEcoute;

        uint16_t portFaussaire = 0;
        TDescripteur faussaire(Lier(SOCK_DGRAM, "127.0.0.1", portFaussaire));
        ASSERT_GE(faussaire.Fd, 0);
        const sockaddr_in controleur = AdresseBouclage("127.0.0.1", portUdp);
        TTramesEssai trames;
        // The presence signal goes first and the record second, each in a datagram of its own, as
        // in an answer to discovery.
        for (const QByteArray& trame :
             {trames.Trame(CM_SIGNALER_PRESENCE),
              trames.Trame(CM_ENVOYER_HOST, TTramesEssai::HostServeur(portAnnonce, u"ORVENTA"_s))}) {
            ASSERT_EQ(::sendto(faussaire.Fd, trame.constData(), size_t(trame.size()), 0,
                               reinterpret_cast<const sockaddr*>(&controleur), sizeof(controleur)),
                      trame.size());
        }

        TDescripteur accepte;
        bool repondu = false;
        // The condition also plays the remote end, between two turns of the loop. It must not
        // block, since the controller runs on this same thread; the listener is non-blocking, so
        // accept4 returns at once when nobody has connected.
        Pomper([&] {
            if (accepte.Fd < 0 && ecoute.Fd >= 0 && c.Genre != Ecoute::Muette)
                accepte.Fd = ::accept4(ecoute.Fd, nullptr, nullptr, SOCK_CLOEXEC);
            // The flag limits the reply to one, as this code runs again at each turn. The record
            // is well formed and only its application name, "AUTRE", is wrong for a controller.
            if (accepte.Fd >= 0 && c.Genre == Ecoute::Autre && !std::exchange(repondu, true)) {
                const QByteArray reponse =
                    trames.Trame(CM_ENVOYER_HOST, TTramesEssai::HostServeur(portEcoute, u"AUTRE"_s));
                (void)!::write(accepte.Fd, reponse.constData(), size_t(reponse.size()));
            }
            // The literal is in two pieces because a, b, c and d are hexadecimal digits and would
            // be absorbed by the last escape. The length, 6 + 4 = 10, is explicit because the
            // bytes contain zeros.
            if (accepte.Fd >= 0 && c.Genre == Ecoute::Illisible) {
                (void)!::write(accepte.Fd,
                               "\x01\x00\x04\x00\x00\x00"
                               "abcd",
                               10);
                ::close(std::exchange(accepte.Fd, -1));
            }
            // Also ends if the server stops, so that a wrong stand-down is reported by the checks
            // below without using up all the turns.
            return !Journaux->Evenements.isEmpty() || !seul.Serveur()->GetActif();
        });
        // Still undecided after the pump, as with the silent listener. The clock is moved to 1001
        // ms, just past the limit of 1000, and VerifierConfirmations is called by hand to apply
        // it.
        if (Journaux->Evenements.isEmpty() && seul.Serveur()->GetActif()) {
            // Nothing came back: the check ends with its delay.
            FHorloge.Avancer(1001);
            seul.Module->VerifierConfirmations();
        }
        EXPECT_TRUE(seul.Serveur()->GetActif());
        EXPECT_TRUE(seul.Serveur()->GetActifTcp());
        // An unconfirmed announcement is journaled but not shown: a forger must not be able to
        // make boxes appear on the screen.
        EXPECT_TRUE(FMessages.Gestion->Messages.empty());
        // The whole list is compared, so a second warning would fail too. The port expected is the
        // one announced, which in the last case is the controller's own TCP port.
        EXPECT_EQ(
            Journaux->Evenements,
            QStringList{u"Application|Avertissement|"_s +
                        Format(u"Un autre Contrôleur ORVENTA s'est annoncé à l'adresse %s (port TCP %s) sans être "
                               u"confirmé (%s) : l'annonce est ignorée."_s,
                               {u"127.0.0.1"_s, QString::number(portAnnonce), QString::fromUtf8(c.Raison)})});
        // Each check must be closed whatever its outcome, refusal, wrong answer or delay; none may
        // stay pending.
        EXPECT_EQ(seul.Module->NombreConfirmationsEnCours(), 0);
    }
}

// The echo of its own request, bound where it sends it, is no other controller.
TEST_F(ModuleServeur, AControllerDoesNotStandDownOnItsOwnEcho)
{
    TControleurEssai seul(u"127.0.0.1"_s, u"0"_s);
    ASSERT_TRUE(ActiverServeurAvecReprise(seul.Publication.get()));
    // A fixed number of turns, because the test waits for something not to happen and has no
    // condition to pump for.
    for (int i = 0; i < 20; ++i)
        TBoucleSockets::Instance().Traiter(5);
    EXPECT_TRUE(seul.Serveur()->GetActif());
    EXPECT_TRUE(FMessages.Gestion->Messages.empty());
    // Only the ready line: the echo must not even leave the warning that an unconfirmed controller
    // does.
    EXPECT_EQ(Journaux->Evenements, QStringList{u"Application|Informations|Serveur actif"_s});
}

} // namespace

} // namespace orv
