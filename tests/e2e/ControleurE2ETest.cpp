// The real controller, started as a child process in a temporary root: readiness through the
// service manager's notification socket, a clean stop at SIGTERM, the user base kept from one run
// to the next, one instance per machine, a base that does not read, and the protocol served on
// ports the fixture chose, reached by the test peer, a user renamed over the network with the
// change told to another logged-in peer, written to the file and read again by a restart; the
// remote administration (zeep, curl and a headless browser on the loopback). Every process is
// started, signalled and awaited by its id.

#include "foundation/ChiffrementTramontis.h"
#include "platform/http/tests/ClientsHttpEssai.h"
#include "platform/journal/JournalSysteme.h"
#include "soap/tests/EchoZeep.h"
#include "tests/peer/PairProtocole.h"
#include "tests/support/PortsEssai.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orv {
namespace {

// Bounds on waiting for a child, never asserted as durations: a child that has not answered by
// then has failed (these runs are under the sanitizers on a shared machine).
constexpr int AttenteMaximaleMs = 180000;
constexpr int PasAttenteMs = 20;

const QString ArretDeLApplication = QStringLiteral("Arrêt de l'application");
const QString LancementDeLApplication = QStringLiteral("Lancement de l'application");
// The lines a first run prints once it is ready, and after its automatic login.
const QString ConnexionAutomatiqueReussie = QStringLiteral("Connexion automatique réussie pour \"SPR\".");
const QString ConnexionAutomatiqueRefusee =
    QStringLiteral("Connexion automatique refusée pour \"SPR\" : identifiant ou mot de passe incorrect.");
const QString ServeurActif = QStringLiteral("Serveur actif : à l'écoute sur");

// A child process with its standard output and error in one file.
class TProcessus
{
public:
    TProcessus() = default;
    TProcessus(const TProcessus&) = delete;
    TProcessus& operator=(const TProcessus&) = delete;
    ~TProcessus()
    {
        // A test that failed half-way leaves no process behind.
        if (FPid > 0 && !FTermine) {
            ::kill(FPid, SIGKILL);
            int etat = 0;
            ::waitpid(FPid, &etat, 0);
        }
    }

    void Lancer(const QStringList& AArguments, const QStringList& AEnvironnement, const QString& AFichierSortie)
    {
        FFichierSortie = AFichierSortie;
        std::vector<QByteArray> octets;
        for (const QString& a : AArguments)
            octets.push_back(QFile::encodeName(a));
        std::vector<char*> argv;
        for (QByteArray& a : octets)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<QByteArray> env;
        for (const QString& e : AEnvironnement)
            env.push_back(e.toUtf8());
        std::vector<char*> envp;
        for (QByteArray& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const QByteArray sortie = QFile::encodeName(AFichierSortie);
        posix_spawn_file_actions_addopen(&actions, 1, sortie.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int erreur = ::posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(erreur, 0) << "posix_spawn " << argv[0];
    }

    pid_t Pid() const { return FPid; }
    bool Termine() { return EssayerAttendre(0); }

    // Whether the child has ended within the bound; its code is then in Code().
    bool EssayerAttendre(int AMaximumMs)
    {
        for (int attendu = 0; !FTermine; attendu += PasAttenteMs) {
            int etat = 0;
            const pid_t r = ::waitpid(FPid, &etat, WNOHANG);
            if (r == FPid) {
                FTermine = true;
                FCode = WIFEXITED(etat) ? WEXITSTATUS(etat) : 128 + WTERMSIG(etat);
                break;
            }
            if (attendu >= AMaximumMs)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(PasAttenteMs));
        }
        return true;
    }

    // The exit code, 128 + the signal's number for a child a signal ended.
    int Attendre()
    {
        if (!EssayerAttendre(AttenteMaximaleMs)) {
            ::kill(FPid, SIGKILL);
            EssayerAttendre(AttenteMaximaleMs);
            ADD_FAILURE() << "the child " << FPid << " did not end and was killed";
        }
        return FCode;
    }

    void Signaler(int ASignal) const { ASSERT_EQ(::kill(FPid, ASignal), 0); }

    QString Sortie() const
    {
        QFile f(FFichierSortie);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // What the child said: its output and, when a journal daemon took its entries, those.
    QString SortieEtJournal() const
    {
        QString texte = Sortie();
        if (JournalSystemeDisponible())
            for (const TEvenementSysteme& e : LireJournalSysteme(QStringLiteral("_PID"), QString::number(FPid)))
                texte += QLatin1Char('\n') + e.Message;
        return texte;
    }

private:
    pid_t FPid = -1;
    bool FTermine = false;
    int FCode = -1;
    QString FFichierSortie;
};

// The service manager's side of the readiness protocol: a datagram socket the children are
// told of through NOTIFY_SOCKET.
class TSocketNotification
{
public:
    explicit TSocketNotification(const QString& AChemin) : FChemin(AChemin)
    {
        FFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un adresse{};
        adresse.sun_family = AF_UNIX;
        const QByteArray chemin = QFile::encodeName(AChemin);
        std::memcpy(adresse.sun_path, chemin.constData(),
                    std::min<size_t>(size_t(chemin.size()), sizeof(adresse.sun_path) - 1));
        FLie = FFd >= 0 && ::bind(FFd, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse)) == 0;
    }
    ~TSocketNotification()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    bool Lie() const { return FLie; }

    // Waits for a message holding the line AEtat (e.g. "READY=1"); every message read is kept.
    // False when the child ended first or the bound passed.
    bool Attendre(const QString& AEtat, TProcessus& AProcessus)
    {
        for (int attendu = 0; attendu < AttenteMaximaleMs; attendu += PasAttenteMs) {
            if (Recu(AEtat))
                return true;
            pollfd p{FFd, POLLIN, 0};
            if (::poll(&p, 1, PasAttenteMs) > 0) {
                char tampon[4096];
                const ssize_t n = ::recv(FFd, tampon, sizeof(tampon), 0);
                if (n > 0)
                    FMessages << QString::fromUtf8(tampon, int(n)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                continue;
            }
            if (AProcessus.Termine())
                return Recu(AEtat) || Lire(AEtat);
        }
        return false;
    }
    bool Recu(const QString& AEtat) const { return FMessages.contains(AEtat); }
    // Reads what is waiting without blocking.
    bool Lire(const QString& AEtat)
    {
        char tampon[4096];
        ssize_t n;
        while ((n = ::recv(FFd, tampon, sizeof(tampon), MSG_DONTWAIT)) > 0)
            FMessages << QString::fromUtf8(tampon, int(n)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return Recu(AEtat);
    }
    const QStringList& Messages() const { return FMessages; }

private:
    QString FChemin;
    int FFd = -1;
    bool FLie = false;
    QStringList FMessages;
};

class ControleurE2E : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Racine.isValid());
        for (const char* dossier : {"donnees", "verrous", "tmp", "xdg/donnees", "xdg/config", "unites"}) {
            ASSERT_TRUE(QDir(Racine.path()).mkpath(QString::fromLatin1(dossier)));
        }
        // Every run serves on ports of its own, never the default one a real controller or a
        // parallel test may hold: the connection settings the controller reads from the machine
        // hive, as older versions kept them (moved into its parameter file on the first start).
        PortUdp = essai::PortLibreBoucleLocale(SOCK_DGRAM);
        PortTcp = essai::PortLibreBoucleLocale(SOCK_STREAM);
        ASSERT_NE(PortUdp, 0);
        ASSERT_NE(PortTcp, 0);
        QSettings ruche(Chemin(QStringLiteral("machine.ini")), QSettings::IniFormat);
        const QString cle = QStringLiteral("Software/Tramontis/Orventa/Controleur/Connexion/");
        ruche.setValue(cle + QStringLiteral("Port UDP Serveur"), QString::number(PortUdp));
        ruche.setValue(cle + QStringLiteral("Port TCP Serveur"), QString::number(PortTcp));
        // The presence request of each activation goes to the loopback, never to the network.
        ruche.setValue(cle + QStringLiteral("Adresse Diffusion UDP"), QStringLiteral("127.0.0.1"));
        ruche.sync();
        ASSERT_EQ(ruche.status(), QSettings::NoError);
        // A desktop run's update check would ask the network for its service's address.
        QSettings session(Chemin(QStringLiteral("utilisateur.ini")), QSettings::IniFormat);
        session.setValue(QStringLiteral("Software/Tramontis/ORVENTA/11.0/Session/MAJ Automatique"),
                         QStringLiteral("0"));
        session.sync();
        ASSERT_EQ(session.status(), QSettings::NoError);
    }

    // Whatever a test did, nothing its children sent over UDP was meant for another machine.
    void TearDown() override
    {
        for (const QString& destination : DestinationsUdp()) {
            EXPECT_TRUE(destination.startsWith(QLatin1String("127.")))
                << "a child sent a datagram to " << destination.toStdString();
        }
    }

    // Every destination of a UDP send of the children, in order ("a.b.c.d:port").
    QStringList DestinationsUdp() const
    {
        QFile f(Chemin(QStringLiteral("destinations-udp.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString Chemin(const QString& ANom) const { return QDir(Racine.path()).filePath(ANom); }

    // The service started with a notification socket (ANom.sock) and an output (ANom.txt) of its
    // own, waited for until it says it is ready.
    void Demarrer(TProcessus& AControleur, const QString& ANom)
    {
        TSocketNotification notification(Chemin(ANom + QStringLiteral(".sock")));
        ASSERT_TRUE(notification.Lie());
        QStringList env = Environnement(false);
        env << QStringLiteral("NOTIFY_SOCKET=") + Chemin(ANom + QStringLiteral(".sock"));
        AControleur.Lancer({QStringLiteral(ORV_PROGRAMME_CONTROLEUR), QStringLiteral("-svc")}, env,
                           Chemin(ANom + QStringLiteral(".txt")));
        ASSERT_TRUE(notification.Attendre(QStringLiteral("READY=1"), AControleur))
            << AControleur.Sortie().toStdString();
    }

    // The environment of a child: the caller's, without what would reach the machine's real
    // folders or service manager, and the root's folders instead.
    QStringList Environnement(bool AAvecNotification) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& nom : env.keys())
            if (nom.startsWith(QLatin1String("ORVENTA_")) || nom == QLatin1String("NOTIFY_SOCKET") ||
                nom == QLatin1String("DISPLAY") || nom == QLatin1String("WAYLAND_DISPLAY"))
                env.remove(nom);
        env.insert(QStringLiteral("ORVENTA_COMMON_APPDATA"), Chemin(QStringLiteral("donnees")));
        env.insert(QStringLiteral("ORVENTA_LOCK_DIR"), Chemin(QStringLiteral("verrous")));
        env.insert(QStringLiteral("ORVENTA_REGISTRY_MACHINE"), Chemin(QStringLiteral("machine.ini")));
        env.insert(QStringLiteral("ORVENTA_REGISTRY_USER"), Chemin(QStringLiteral("utilisateur.ini")));
        env.insert(QStringLiteral("ORVENTA_SYSTEMD_UNIT_DIR"), Chemin(QStringLiteral("unites")));
        env.insert(QStringLiteral("ORVENTA_UDP_DESTINATIONS"), Chemin(QStringLiteral("destinations-udp.txt")));
        env.insert(QStringLiteral("TEMP"), Chemin(QStringLiteral("tmp")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), Chemin(QStringLiteral("xdg/donnees")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Chemin(QStringLiteral("xdg/config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (AAvecNotification)
            env.insert(QStringLiteral("NOTIFY_SOCKET"), Chemin(QStringLiteral("notification")));
        return env.toStringList();
    }

    // ALoginScripte: the desktop run logs the super user in with the switch "autologin" (an empty
    // password, which the base of a first run gives the super user), as its screens' login would
    // otherwise wait for someone to type it.
    void LancerControleur(TProcessus& AProcessus, bool AService, const QString& ASortie, bool ALoginScripte = false)
    {
        QStringList arguments{QStringLiteral(ORV_PROGRAMME_CONTROLEUR)};
        if (AService)
            arguments << QStringLiteral("-svc");
        if (ALoginScripte)
            arguments << QStringLiteral("-autologin") << QStringLiteral("1");
        AProcessus.Lancer(arguments, Environnement(AService), Chemin(ASortie));
    }

    // Waits until the child has sent its first datagram: the presence request of its server's
    // activation.
    bool AttendreActivation(TProcessus& AProcessus)
    {
        for (int attendu = 0; attendu < AttenteMaximaleMs; attendu += PasAttenteMs) {
            if (!DestinationsUdp().isEmpty())
                return true;
            if (AProcessus.Termine())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(PasAttenteMs));
        }
        return false;
    }

    // Runs the base tool to its end: its exit code and output.
    int Outil(const QStringList& AArguments, QString& ASortie)
    {
        TProcessus outil;
        outil.Lancer(QStringList{QStringLiteral(ORV_OUTIL_BASE)} + AArguments, Environnement(false),
                     Chemin(QStringLiteral("outil.txt")));
        const int code = outil.Attendre();
        ASortie = outil.Sortie();
        return code;
    }
    QString FichierBase()
    {
        QString sortie;
        EXPECT_EQ(Outil({QStringLiteral("chemin")}, sortie), 0) << sortie.toStdString();
        return sortie.trimmed();
    }
    QStringList Lister()
    {
        QString sortie;
        EXPECT_EQ(Outil({QStringLiteral("lister")}, sortie), 0) << sortie.toStdString();
        return sortie.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Waits until the child's output or journal holds ATexte; False when it ended first.
    bool AttendreTexte(TProcessus& AProcessus, const QString& ATexte)
    {
        for (int attendu = 0; attendu < AttenteMaximaleMs; attendu += PasAttenteMs) {
            if (AProcessus.SortieEtJournal().contains(ATexte))
                return true;
            if (AProcessus.Termine())
                return AProcessus.SortieEtJournal().contains(ATexte);
            std::this_thread::sleep_for(std::chrono::milliseconds(PasAttenteMs));
        }
        return false;
    }

    // Waits until the child is up: READY=1 for a service, the launch event for a desktop run.
    bool AttendrePret(TProcessus& AProcessus, TSocketNotification* ANotification)
    {
        if (ANotification)
            return ANotification->Attendre(QStringLiteral("READY=1"), AProcessus);
        for (int attendu = 0; attendu < AttenteMaximaleMs; attendu += PasAttenteMs) {
            // The launch event precedes the base's opening: the stop sequence is ready for a
            // signal from there on, and the loop reads it once it turns.
            if (AProcessus.SortieEtJournal().contains(LancementDeLApplication))
                return true;
            if (AProcessus.Termine())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(PasAttenteMs));
        }
        return false;
    }

    QTemporaryDir Racine;
    uint16_t PortUdp = 0;
    uint16_t PortTcp = 0;
};

struct TypeModeLancement
{
    const char* Nom;
    bool Service;
};

void PrintTo(const TypeModeLancement& AMode, std::ostream* AFlux)
{
    *AFlux << AMode.Nom;
}

class ControleurE2EModes : public ControleurE2E, public ::testing::WithParamInterface<TypeModeLancement>
{};

// The ports a run is given lie outside the range the system hands out on its own: there the next
// connection of any program on the machine, then its TIME_WAIT, took one from under a desktop run
// that binds it seconds later, whose activation then failed. Each binds, for both kinds.
TEST(PortsEssai, APortGivenToARunIsNoneTheSystemHandsOutItself)
{
    const auto [premier, dernier] = essai::PlagePortsEphemeres();
    for (const int type : {SOCK_STREAM, SOCK_DGRAM})
        for (int i = 0; i < 20; ++i) {
            const uint16_t port = essai::PortLibreBoucleLocale(type);
            ASSERT_NE(port, 0);
            EXPECT_TRUE(port < premier || port > dernier) << port << " in " << premier << "-" << dernier;
            EXPECT_TRUE(essai::PortLibreMaintenant(type, port)) << port;
        }
}

// A first run on an empty root makes the base with its built-in users and activates its server
// (the desktop once its super user has logged in), then says where it listens (the desktop after
// the line of its automatic login); SIGTERM stops the run through the stop sequence (STOPPING=1
// for a service), exit code 0, the stop journaled.
TEST_P(ControleurE2EModes, AFirstRunMakesTheBaseAndSigtermStopsItCleanly)
{
    const bool service = GetParam().Service;
    TSocketNotification notification(Chemin(QStringLiteral("notification")));
    ASSERT_TRUE(notification.Lie());
    TProcessus controleur;
    LancerControleur(controleur, service, QStringLiteral("controleur.txt"), !service);
    ASSERT_TRUE(AttendrePret(controleur, service ? &notification : nullptr)) << controleur.Sortie().toStdString();
    ASSERT_TRUE(AttendreActivation(controleur)) << controleur.Sortie().toStdString();
    const QString pret = QStringLiteral("Serveur actif : à l'écoute sur TCP %1 et UDP %2.").arg(PortTcp).arg(PortUdp);
    EXPECT_TRUE(AttendreTexte(controleur, pret)) << controleur.Sortie().toStdString();
    if (!service) {
        const QString texte = controleur.SortieEtJournal();
        EXPECT_TRUE(texte.contains(ConnexionAutomatiqueReussie)) << texte.toStdString();
        EXPECT_LT(texte.indexOf(ConnexionAutomatiqueReussie), texte.indexOf(pret)) << texte.toStdString();
    }
    controleur.Signaler(SIGTERM);
    EXPECT_EQ(controleur.Attendre(), 0) << controleur.Sortie().toStdString();
    EXPECT_TRUE(controleur.SortieEtJournal().contains(ArretDeLApplication)) << controleur.Sortie().toStdString();
    if (service) {
        EXPECT_TRUE(notification.Lire(QStringLiteral("STOPPING=1")))
            << notification.Messages().join(u' ').toStdString();
    }
    const QStringList lignes = Lister();
    EXPECT_TRUE(lignes.contains(QStringLiteral("U SPR|Superviseur|GU_SuperUtilisateur|sans")))
        << lignes.join(u'\n').toStdString();
    EXPECT_TRUE(lignes.contains(QStringLiteral("U INV|Invité|GU_Invite|sans"))) << lignes.join(u'\n').toStdString();
}

// A base that does not read stops the start with "problème fichier profils", exit code 1, no
// readiness; the file is left as it was.
TEST_P(ControleurE2EModes, AnUnreadableBaseStopsTheStartAndIsKept)
{
    const bool service = GetParam().Service;
    const QString fichier = FichierBase();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(fichier).absolutePath()));
    const QByteArray illisible("ceci n'est pas une base des utilisateurs", 40);
    {
        QFile f(fichier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(illisible);
    }
    TSocketNotification notification(Chemin(QStringLiteral("notification")));
    TProcessus controleur;
    LancerControleur(controleur, service, QStringLiteral("controleur.txt"));
    EXPECT_EQ(controleur.Attendre(), 1) << controleur.Sortie().toStdString();
    notification.Lire(QString());
    EXPECT_FALSE(notification.Recu(QStringLiteral("READY=1")));
    if (!service || !JournalSystemeDisponible()) {
        EXPECT_TRUE(controleur.Sortie().contains(QStringLiteral("problème fichier profils")))
            << controleur.Sortie().toStdString();
    }
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), illisible);
}

INSTANTIATE_TEST_SUITE_P(Modes, ControleurE2EModes,
                         ::testing::Values(TypeModeLancement{"Service", true}, TypeModeLancement{"Bureau", false}),
                         [](const ::testing::TestParamInfo<TypeModeLancement>& AInfo) { return AInfo.param.Nom; });

// A desktop run waits for its super user's login before it activates anything: SIGTERM then
// still ends it through the stop sequence, whether the login shows already or not yet, with exit
// code 0 and nothing sent on the network.
TEST_F(ControleurE2E, ADesktopRunWaitingForItsLoginStopsAtSigtermWithoutActivating)
{
    QString sortie;
    ASSERT_EQ(Outil({QStringLiteral("creer"), QStringLiteral("mot-de-passe-spr")}, sortie), 0) << sortie.toStdString();
    TProcessus controleur;
    LancerControleur(controleur, false, QStringLiteral("controleur.txt"));
    ASSERT_TRUE(AttendrePret(controleur, nullptr)) << controleur.Sortie().toStdString();
    controleur.Signaler(SIGTERM);
    EXPECT_EQ(controleur.Attendre(), 0) << controleur.Sortie().toStdString();
    EXPECT_TRUE(controleur.SortieEtJournal().contains(ArretDeLApplication)) << controleur.Sortie().toStdString();
    EXPECT_TRUE(DestinationsUdp().isEmpty()) << DestinationsUdp().join(u' ').toStdString();
}

// The automatic login of a base whose super user has a password is refused, and says so: the run
// activates nothing and never says it listens; SIGTERM still ends it with 0.
TEST_F(ControleurE2E, ARefusedAutomaticLoginIsJournaledAndActivatesNothing)
{
    QString sortie;
    ASSERT_EQ(Outil({QStringLiteral("creer"), QStringLiteral("mot-de-passe-spr")}, sortie), 0) << sortie.toStdString();
    TProcessus controleur;
    LancerControleur(controleur, false, QStringLiteral("controleur.txt"), true);
    ASSERT_TRUE(AttendreTexte(controleur, ConnexionAutomatiqueRefusee)) << controleur.Sortie().toStdString();
    controleur.Signaler(SIGTERM);
    EXPECT_EQ(controleur.Attendre(), 0) << controleur.Sortie().toStdString();
    const QString texte = controleur.SortieEtJournal();
    EXPECT_FALSE(texte.contains(ConnexionAutomatiqueReussie)) << texte.toStdString();
    EXPECT_FALSE(texte.contains(ServeurActif)) << texte.toStdString();
    EXPECT_TRUE(DestinationsUdp().isEmpty()) << DestinationsUdp().join(u' ').toStdString();
}

// A base made by the tool (SPR with a password, alice on a data server) is read by the service,
// kept through its stop, and read again by a restart.
TEST_F(ControleurE2E, AServiceReadsAMadeBaseKeepsItAndARestartReadsItAgain)
{
    QString sortie;
    ASSERT_EQ(Outil({QStringLiteral("creer"), QStringLiteral("mot-de-passe-spr")}, sortie), 0) << sortie.toStdString();
    const QStringList attendues = {
        QStringLiteral("U SPR|Superviseur|GU_SuperUtilisateur|avec"),
        QStringLiteral("U alice|Durand|GU_Standard|avec"),
        QStringLiteral("S serveur-essai"),
        QStringLiteral("A alice|serveur-essai|Modification"),
    };
    for (int passage = 1; passage <= 2; ++passage) {
        TSocketNotification notification(Chemin(QStringLiteral("notification%1").arg(passage)));
        ASSERT_TRUE(notification.Lie());
        TProcessus controleur;
        QStringList env = Environnement(false);
        env << QStringLiteral("NOTIFY_SOCKET=") + Chemin(QStringLiteral("notification%1").arg(passage));
        controleur.Lancer({QStringLiteral(ORV_PROGRAMME_CONTROLEUR), QStringLiteral("-svc")}, env,
                          Chemin(QStringLiteral("controleur%1.txt").arg(passage)));
        ASSERT_TRUE(notification.Attendre(QStringLiteral("READY=1"), controleur)) << controleur.Sortie().toStdString();
        controleur.Signaler(SIGTERM);
        EXPECT_EQ(controleur.Attendre(), 0) << controleur.Sortie().toStdString();
        const QStringList lignes = Lister();
        for (const QString& ligne : attendues) {
            EXPECT_TRUE(lignes.contains(ligne)) << "run " << passage << ": " << ligne.toStdString() << " missing in\n"
                                                << lignes.join(u'\n').toStdString();
        }
    }
}

// While a controller runs, a second one stops at launch, quietly as a service and with the
// message on the desktop; the first goes on and stops cleanly.
TEST_F(ControleurE2E, ASecondInstanceIsRefusedAndTheFirstGoesOn)
{
    TSocketNotification notification(Chemin(QStringLiteral("notification")));
    ASSERT_TRUE(notification.Lie());
    TProcessus premier;
    LancerControleur(premier, true, QStringLiteral("premier.txt"));
    ASSERT_TRUE(notification.Attendre(QStringLiteral("READY=1"), premier)) << premier.Sortie().toStdString();

    TProcessus bureau;
    LancerControleur(bureau, false, QStringLiteral("bureau.txt"));
    EXPECT_EQ(bureau.Attendre(), 1) << bureau.Sortie().toStdString();
    EXPECT_TRUE(bureau.Sortie().contains(
        QStringLiteral("Cette application ne peut être lancée qu'une seule fois sur ce poste.")))
        << bureau.Sortie().toStdString();

    TSocketNotification notificationSecond(Chemin(QStringLiteral("notification2")));
    ASSERT_TRUE(notificationSecond.Lie());
    TProcessus second;
    QStringList env = Environnement(false);
    env << QStringLiteral("NOTIFY_SOCKET=") + Chemin(QStringLiteral("notification2"));
    second.Lancer({QStringLiteral(ORV_PROGRAMME_CONTROLEUR), QStringLiteral("-svc")}, env,
                  Chemin(QStringLiteral("second.txt")));
    EXPECT_EQ(second.Attendre(), 1) << second.Sortie().toStdString();
    EXPECT_FALSE(notificationSecond.Lire(QStringLiteral("READY=1")));

    EXPECT_FALSE(premier.Termine());
    premier.Signaler(SIGTERM);
    EXPECT_EQ(premier.Attendre(), 0) << premier.Sortie().toStdString();
}

// The service serves its protocol once it says it is ready: the peer finds it by a discovery
// sent to the loopback on the chosen UDP port, which names the chosen TCP port; there alice and
// the supervisor of a made base identify, authenticate (the server proving it knows the key) and
// log in, and a wrong password is refused. SIGTERM then still stops the service cleanly, with
// the supervisor still logged in.
TEST_F(ControleurE2E, TheServicePeersDiscoverItAndLogInOverItsChosenPorts)
{
    namespace p = orv::pair;
    QString sortie;
    ASSERT_EQ(Outil({QStringLiteral("creer"), QStringLiteral("mot-de-passe-spr")}, sortie), 0) << sortie.toStdString();
    TSocketNotification notification(Chemin(QStringLiteral("notification")));
    ASSERT_TRUE(notification.Lie());
    TProcessus controleur;
    LancerControleur(controleur, true, QStringLiteral("controleur.txt"));
    ASSERT_TRUE(notification.Attendre(QStringLiteral("READY=1"), controleur)) << controleur.Sortie().toStdString();

    const auto hote = p::PairProtocole::Decouvrir("127.0.0.1", PortUdp, p::GenreClient, "OV", 30000);
    ASSERT_TRUE(hote.has_value()) << controleur.Sortie().toStdString();
    EXPECT_EQ(hote->PortTCP, PortTcp);
    // The service's own presence request at activation went where its settings say, and the
    // record of its sends is the one the fixture checks.
    const QStringList destinations = DestinationsUdp();
    ASSERT_FALSE(destinations.isEmpty());
    EXPECT_EQ(destinations.front(), QStringLiteral("127.0.0.1:%1").arg(PortUdp));

    struct Cas
    {
        const char* Nom;
        std::string Login, MotDePasse;
    };
    // The supervisor's session stays open through the stop below.
    p::PairProtocole superviseur(30000);
    for (const Cas& c :
         {Cas{"a user of a data server", "alice", "alice-essai"}, Cas{"the supervisor", "SPR", "mot-de-passe-spr"}}) {
        SCOPED_TRACE(c.Nom);
        p::PairProtocole autre(30000);
        p::PairProtocole& pair = c.Login == "SPR" ? superviseur : autre;
        ASSERT_TRUE(pair.Ouvrir("127.0.0.1", hote->PortTCP, p::DonneesLogin::Client(c.Login, c.MotDePasse)));
        const auto login = pair.Login(0, p::StatutDemandeModif);
        ASSERT_TRUE(login.has_value());
        EXPECT_EQ(login->Resultat, p::ResultatLoginOk);
        EXPECT_EQ(login->Statut, p::StatutAutoriseModif);
    }
    {
        p::PairProtocole pair(30000);
        pair.Connecter("127.0.0.1", hote->PortTCP);
        ASSERT_TRUE(pair.DecrireHote(p::GenreClient).has_value());
        const auto identification = pair.Identifier("alice");
        ASSERT_TRUE(identification.has_value());
        ASSERT_EQ(identification->Resultat, p::ResultatLoginOk);
        const auto refus = pair.Authentifier(p::DonneesLogin::Client("alice", "pas-le-bon"));
        ASSERT_TRUE(refus.has_value());
        EXPECT_EQ(refus->Resultat, p::ResultatMotDePasseIncorrect);
        EXPECT_FALSE(refus->PreuveServeur);
    }

    // A logged-in user does not hold the stop with a question nobody can answer: the service
    // stops, and closes the session.
    EXPECT_FALSE(controleur.Termine());
    controleur.Signaler(SIGTERM);
    EXPECT_EQ(controleur.Attendre(), 0) << controleur.Sortie().toStdString();
    EXPECT_TRUE(controleur.SortieEtJournal().contains(ArretDeLApplication)) << controleur.Sortie().toStdString();
    EXPECT_TRUE(superviseur.AttendreFermeture(30000));
}

// Started under a soft descriptor limit below its hard one (as a session or a unit may start
// it), the service raises it to the hard one before it serves, says so in its journal, and runs
// under it; the crowd a server must stand before its logins go is as large as that allows.
TEST_F(ControleurE2E, TheServiceRaisesItsDescriptorLimitToTheHardOneAndSaysSo)
{
    rlimit limite{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limite), 0);
    if (limite.rlim_max != RLIM_INFINITY && limite.rlim_max <= 512) {
        GTEST_SKIP() << "the hard limit leaves no room above 512";
    }
    rlimit basse = limite;
    basse.rlim_cur = 512;
    TProcessus controleur;
    // Only the child starts under it: the limit is the test's own again once it is started.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &basse), 0);
    Demarrer(controleur, QStringLiteral("controleur"));
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limite), 0);
    if (HasFatalFailure())
        return;

    const QString texte = QStringLiteral("Limite des descripteurs de fichiers ouverts relevée de 512 à ");
    EXPECT_TRUE(AttendreTexte(controleur, texte)) << controleur.SortieEtJournal().toStdString();
    rlimit enfant{};
    ASSERT_EQ(::prlimit(controleur.Pid(), RLIMIT_NOFILE, nullptr, &enfant), 0);
    EXPECT_GT(enfant.rlim_cur, rlim_t(512));
    EXPECT_EQ(enfant.rlim_max, limite.rlim_max);
    const QString sortie = controleur.SortieEtJournal();
    EXPECT_TRUE(sortie.contains(texte + QString::number(enfant.rlim_cur))) << sortie.toStdString();
    controleur.Signaler(SIGTERM);
    EXPECT_EQ(controleur.Attendre(), 0) << controleur.Sortie().toStdString();
}

// A service call over the network: the supervisor looks the user base's list up through the
// published-base service and renames alice there; alice, logged in on her own connection, is
// told of the change to her record. The file holds the new name once the service has stopped,
// and a restart reads it and keeps it.
TEST_F(ControleurE2E, TheSupervisorRenamesAUserOverTheNetworkAndTheNameOutlivesARestart)
{
    namespace p = orv::pair;
    QString sortie;
    ASSERT_EQ(Outil({QStringLiteral("creer"), QStringLiteral("mot-de-passe-spr")}, sortie), 0) << sortie.toStdString();
    const QString renommee = QStringLiteral("U alice|Zoé Martin|GU_Standard|avec");
    for (int passage = 1; passage <= 2; ++passage) {
        SCOPED_TRACE(passage);
        TSocketNotification notification(Chemin(QStringLiteral("notification%1").arg(passage)));
        ASSERT_TRUE(notification.Lie());
        TProcessus controleur;
        QStringList env = Environnement(false);
        env << QStringLiteral("NOTIFY_SOCKET=") + Chemin(QStringLiteral("notification%1").arg(passage));
        controleur.Lancer({QStringLiteral(ORV_PROGRAMME_CONTROLEUR), QStringLiteral("-svc")}, env,
                          Chemin(QStringLiteral("controleur%1.txt").arg(passage)));
        ASSERT_TRUE(notification.Attendre(QStringLiteral("READY=1"), controleur)) << controleur.Sortie().toStdString();

        if (passage == 1) {
            p::PairProtocole alice(30000);
            p::PairProtocole superviseur(30000);
            for (auto [pair, login, motDePasse] :
                 {std::tuple{&alice, "alice", "alice-essai"}, std::tuple{&superviseur, "SPR", "mot-de-passe-spr"}}) {
                ASSERT_TRUE(pair->Ouvrir("127.0.0.1", PortTcp, p::DonneesLogin::Client(login, motDePasse))) << login;
                const auto reponse = pair->Login(0, p::StatutDemandeModif);
                ASSERT_TRUE(reponse.has_value()) << login;
                ASSERT_EQ(reponse->Resultat, p::ResultatLoginOk) << login;
            }
            // Identification answers the user's ident, the number a call names a user by.
            const uint32_t identAlice = alice.DerniereIdentification()->IdUtilisateur;
            ASSERT_NE(identAlice, 0u);

            const p::GuidPair liste = superviseur.IdentifiantBasePubliee(30000);
            EXPECT_NE(liste, p::GuidNul);
            EXPECT_TRUE(superviseur.ModifierNom(liste, identAlice, "Zoé Martin", 30000))
                << superviseur.DerniereException();

            // The change left before the call's answer, so before the answer to alice's request.
            ASSERT_TRUE(alice.Synchroniser().has_value());
            bool dite = false;
            for (const p::Notification& n : alice.Notifications) {
                const auto ordre = p::LireOrdreModification(n.Ordre);
                if (n.NomOrdre == "TOrdreModificationUtilisateur" && ordre && ordre->Ident == identAlice)
                    dite = ordre->Genre == p::GenreModification;
            }
            EXPECT_TRUE(dite);
        }

        controleur.Signaler(SIGTERM);
        EXPECT_EQ(controleur.Attendre(), 0) << controleur.Sortie().toStdString();
        const QStringList lignes = Lister();
        EXPECT_TRUE(lignes.contains(renommee)) << lignes.join(u'\n').toStdString();
    }
}

// Two connections rename a user each, each waiting for its answer before the next, while the
// controller is killed: the file read afterwards holds, for each user, the last name answered or
// the one asked for after it, never an older one, and reads whole.
TEST_F(ControleurE2E, AKillDuringConcurrentRenamesLosesNoAnsweredRename)
{
    namespace p = orv::pair;
    QString sortie;
    ASSERT_EQ(Outil({QStringLiteral("creer"), QStringLiteral("mot-de-passe-spr")}, sortie), 0) << sortie.toStdString();
    TProcessus controleur;
    Demarrer(controleur, QStringLiteral("controleur"));
    ASSERT_FALSE(HasFatalFailure());

    p::PairProtocole alice(30000);
    ASSERT_TRUE(alice.Ouvrir("127.0.0.1", PortTcp, p::DonneesLogin::Client("alice", "alice-essai")))
        << "identification: "
        << (alice.DerniereIdentification() ? int(alice.DerniereIdentification()->Resultat) : -1) << '\n'
        << controleur.Sortie().toStdString();
    ASSERT_TRUE(alice.Login(0, p::StatutDemandeModif).has_value());
    const uint32_t identAlice = alice.DerniereIdentification()->IdUtilisateur;
    struct TAuteur
    {
        p::PairProtocole Pair{30000};
        uint32_t Cible = 0;
        std::string Prefixe;
        std::atomic<int> Repondus{0};
    };
    std::vector<std::unique_ptr<TAuteur>> auteurs;
    for (int i = 0; i < 2; ++i) {
        auto auteur = std::make_unique<TAuteur>();
        ASSERT_TRUE(auteur->Pair.Ouvrir("127.0.0.1", PortTcp, p::DonneesLogin::Client("SPR", "mot-de-passe-spr")));
        const auto reponse = auteur->Pair.Login(0, p::StatutDemandeModif);
        ASSERT_TRUE(reponse.has_value() && reponse->Resultat == p::ResultatLoginOk);
        auteurs.push_back(std::move(auteur));
    }
    // One renames alice, the other the supervisor itself.
    auteurs[0]->Cible = identAlice;
    auteurs[0]->Prefixe = "Alice ";
    auteurs[1]->Cible = auteurs[1]->Pair.DerniereIdentification()->IdUtilisateur;
    auteurs[1]->Prefixe = "Superviseur ";
    const p::GuidPair liste = auteurs[0]->Pair.IdentifiantBasePubliee(30000);
    ASSERT_NE(liste, p::GuidNul);

    std::vector<std::thread> threads;
    for (auto& auteur : auteurs)
        threads.emplace_back([&liste, a = auteur.get()] {
            // Until the kill cuts the connection, which the peer reports as a failure or raises.
            try {
                for (int n = 1;; ++n) {
                    if (!a->Pair.ModifierNom(liste, a->Cible, a->Prefixe + std::to_string(n), 30000))
                        return;
                    a->Repondus = n;
                }
            } catch (const std::exception&) {
            }
        });
    // Killed once both have had answers, while both go on.
    for (int attendu = 0; attendu < AttenteMaximaleMs && (auteurs[0]->Repondus < 20 || auteurs[1]->Repondus < 20);
         attendu += 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    controleur.Signaler(SIGKILL);
    EXPECT_EQ(controleur.Attendre(), 128 + SIGKILL);
    for (std::thread& t : threads)
        t.join();
    ASSERT_GE(auteurs[0]->Repondus, 20) << controleur.Sortie().toStdString();
    ASSERT_GE(auteurs[1]->Repondus, 20) << controleur.Sortie().toStdString();

    const QStringList lignes = Lister();
    for (const auto& auteur : auteurs) {
        const int repondus = auteur->Repondus;
        const QString dernier = QString::fromStdString(auteur->Prefixe + std::to_string(repondus));
        const QString suivant = QString::fromStdString(auteur->Prefixe + std::to_string(repondus + 1));
        const bool trouve = std::any_of(lignes.begin(), lignes.end(), [&](const QString& ALigne) {
            const QStringList champs = ALigne.split(QLatin1Char('|'));
            return champs.size() > 1 && (champs[1] == dernier || champs[1] == suivant);
        });
        EXPECT_TRUE(trouve) << auteur->Prefixe << repondus << " answered: " << lignes.join(u'\n').toStdString();
    }
}

// A service never shows a window: once it serves, it has looked for no display platform, and the
// libraries of uses it has not made (an HTTP transfer, a directory) are not loaded either; a
// desktop run on the offscreen platform, for comparison, has its platform loaded.
TEST_F(ControleurE2E, TheServiceLoadsNoDisplayPlatformNorTheLibrariesOfUsesItHasNotMade)
{
    const auto bibliotheques = [](const TProcessus& AProcessus) {
        QFile carte(QStringLiteral("/proc/%1/maps").arg(AProcessus.Pid()));
        return carte.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(carte.readAll()) : QString();
    };
    TSocketNotification notification(Chemin(QStringLiteral("notification")));
    ASSERT_TRUE(notification.Lie());
    TProcessus service;
    LancerControleur(service, true, QStringLiteral("service.txt"));
    ASSERT_TRUE(notification.Attendre(QStringLiteral("READY=1"), service)) << service.Sortie().toStdString();
    const QString carteService = bibliotheques(service);
    ASSERT_TRUE(carteService.contains(QStringLiteral("libQt6Core"))) << carteService.toStdString();
    for (const char* absente : {"/platforms/", "libcurl", "libldap", "libgnutls"}) {
        EXPECT_FALSE(carteService.contains(QLatin1String(absente))) << absente;
    }
    service.Signaler(SIGTERM);
    EXPECT_EQ(service.Attendre(), 0) << service.Sortie().toStdString();

    // The desktop waits for its login, its window drawn off screen.
    TProcessus bureau;
    LancerControleur(bureau, false, QStringLiteral("bureau.txt"));
    ASSERT_TRUE(AttendrePret(bureau, nullptr)) << bureau.Sortie().toStdString();
    EXPECT_TRUE(bibliotheques(bureau).contains(QLatin1String("/platforms/"))) << bibliotheques(bureau).toStdString();
    bureau.Signaler(SIGTERM);
    EXPECT_EQ(bureau.Attendre(), 0) << bureau.Sortie().toStdString();
}

// The install mode writes the service's unit (notify readiness, the dedicated account, the
// capability to bind port 80, the data root) where the service manager reads units, the service
// manager's checker accepts it, and the removal takes it away. A bad parameter text changes
// nothing.
TEST_F(ControleurE2E, TheInstallModeWritesAUnitTheServiceManagerAccepts)
{
    const QString programme = QStringLiteral(ORV_PROGRAMME_CONTROLEUR);
    auto installer = [&](const QString& AParametres, QString& ASortie) {
        TProcessus p;
        p.Lancer({programme, QStringLiteral("INSTALLATION_HB"), AParametres}, Environnement(false),
                 Chemin(QStringLiteral("installation.txt")));
        const int code = p.Attendre();
        ASortie = p.Sortie();
        return code;
    };
    QString sortie;
    if (::geteuid() != 0) {
        EXPECT_EQ(installer(QStringLiteral("CIHB1;GAIH_Installation;;;;"), sortie), 77) << sortie.toStdString();
        EXPECT_TRUE(sortie.contains(QStringLiteral("Vous devez être un administrateur"))) << sortie.toStdString();
        GTEST_SKIP() << "the unit is installed by root only";
    }
    const QString unite = Chemin(QStringLiteral("unites/CTRLOV110Service.service"));
    EXPECT_EQ(installer(QStringLiteral("CIHB1;GAIH_Installation;;;"), sortie), 1) << sortie.toStdString();
    EXPECT_TRUE(sortie.contains(QStringLiteral("Paramètre incorrect"))) << sortie.toStdString();
    EXPECT_FALSE(QFileInfo::exists(unite));

    ASSERT_EQ(installer(QStringLiteral("CIHB1;GAIH_Installation;;;;"), sortie), 0) << sortie.toStdString();
    QFile f(unite);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << unite.toStdString();
    const QString texte = QString::fromUtf8(f.readAll());
    const QString lignes[] = {
        QStringLiteral("Type=notify"),
        QStringLiteral("User=orventa"),
        QStringLiteral("AmbientCapabilities=CAP_NET_BIND_SERVICE"),
        QStringLiteral("CapabilityBoundingSet=CAP_NET_BIND_SERVICE"),
        QStringLiteral("ExecStart=\"") + programme + QStringLiteral("\" \"-svc\""),
        QStringLiteral("Environment=\"QT_QPA_PLATFORM=offscreen\" \"ORVENTA_COMMON_APPDATA=") +
            Chemin(QStringLiteral("donnees")) + QLatin1Char('"'),
    };
    for (const QString& ligne : lignes) {
        EXPECT_TRUE(texte.split(QLatin1Char('\n')).contains(ligne)) << ligne.toStdString() << " missing in\n"
                                                                    << texte.toStdString();
    }

    const QString analyse = QStringLiteral("/usr/bin/systemd-analyze");
    if (QFileInfo(analyse).isExecutable()) {
        TProcessus verification;
        verification.Lancer({analyse, QStringLiteral("verify"), unite}, Environnement(false),
                            Chemin(QStringLiteral("verification.txt")));
        EXPECT_EQ(verification.Attendre(), 0) << verification.Sortie().toStdString();
    }

    EXPECT_EQ(installer(QStringLiteral("CIHB1;GAIH_Desinstallation;;;;"), sortie), 0) << sortie.toStdString();
    EXPECT_FALSE(QFileInfo::exists(unite));
    // Nothing left to remove: said, and the exit code tells it.
    EXPECT_EQ(installer(QStringLiteral("CIHB1;GAIH_Desinstallation;;;;"), sortie), 1) << sortie.toStdString();
    if (!QFileInfo(analyse).isExecutable()) {
        GTEST_SKIP()
            << "systemd-analyze is not installed (scripts/install-deps installs it): the unit was not verified";
    }
}

// ---- remote administration

inline constexpr char ScriptAdministrationE2E[] = R"PY("""The controller's remote administration through python3-zeep.

Usage: admin_e2e.py <WSDL URL> <soap-encoding schema> <TCP port of the protocol> <new SPR password>
"""

import sys

import zeep.exceptions
from lxml import etree

from zeep_essai import client_local, erreurs, terminer, verifier

client = client_local(sys.argv[1], sys.argv[2])
infos = client.bind("OVAdminControleur", "PortInfosServeurs")
publication = client.bind("OVAdminControleur", "PortPublicationControleur")
utilisateurs = client.bind("OVAdminControleur", "PortGestionUtilisateurs")

serveurs = list(infos.GetListeServeurDonnees() or [])
verifier("GetListeServeurDonnees", len(serveurs), 1)
if serveurs:
    verifier("GetInfosServeurDonnees", infos.GetInfosServeurDonnees(serveurs[0]).NomSysteme, "serveur-essai")
verifier("GetParametresPublication", publication.GetParametresPublication().PortTcp, sys.argv[3])
try:
    utilisateurs.SetMotDePasseSPR("court")
    erreurs.append("SetMotDePasseSPR court : pas de faute")
except zeep.exceptions.Fault as f:
    detail = "" if f.detail is None else etree.tostring(f.detail).decode()
    verifier("SetMotDePasseSPR court", "REMotDePasseNonValide" in detail, True)
utilisateurs.SetMotDePasseSPR(sys.argv[4])
terminer("zeep: remote administration answered as expected")
)PY";

class AdministrationADistanceE2E : public ControleurE2E
{
protected:
    void SetUp() override
    {
        ControleurE2E::SetUp();
        PortHttp = essai::PortLibreBoucleLocale(SOCK_STREAM);
        ASSERT_NE(PortHttp, 0);
    }

    // The hosted installation's own way of switching the administration on, on the loopback;
    // a port text that is no port is refused first, with nothing written.
    void ActiverAdministration()
    {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "the hosted installation that switches the administration on is run by root only";
        }
        const auto installer = [this](const QString& APort) {
            TProcessus installation;
            installation.Lancer({QStringLiteral(ORV_PROGRAMME_CONTROLEUR), QStringLiteral("INSTALLATION_HB"),
                                 QStringLiteral("CIHB1;GAIH_Aucune;;127.0.0.1;%1;").arg(APort)},
                                Environnement(false), Chemin(QStringLiteral("installation.txt")));
            const int code = installation.Attendre();
            return std::pair(code, installation.Sortie());
        };
        const auto [refus, message] = installer(QStringLiteral("70000"));
        EXPECT_EQ(refus, 1) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("n'est pas un numéro de port"))) << message.toStdString();
        const auto [code, sortie] = installer(QString::number(PortHttp));
        ASSERT_EQ(code, 0) << sortie.toStdString();
    }

    std::string Url(const std::string& AChemin) const
    {
        return "http://127.0.0.1:" + std::to_string(PortHttp) + "/ov/administration/controleur" + AChemin;
    }

    // A raw envelope posted by curl; -i: the status line and headers come first.
    essai::TypeSortieCurl Soap(const std::string& APort, const std::string& AOperation, bool ASoap12,
                               const std::string& AIdentifiants)
    {
        const std::string espace = "urn:OVSvcAdminControleur-" + APort;
        const std::string enveloppe =
            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope xmlns:soap=\"") +
            (ASoap12 ? "http://www.w3.org/2003/05/soap-envelope" : "http://schemas.xmlsoap.org/soap/envelope/") +
            "\"><soap:Body><p:" + AOperation + " xmlns:p=\"" + espace + "\"/></soap:Body></soap:Envelope>";
        const std::string fichier = Chemin(QStringLiteral("enveloppe.xml")).toStdString();
        std::ofstream(fichier, std::ios::binary) << enveloppe;
        std::vector<std::string> arguments{"-i", "-H", "Expect:", "--data-binary", "@" + fichier};
        if (ASoap12) {
            arguments.insert(arguments.end(), {"-H", "Content-Type: application/soap+xml; charset=utf-8; action=\"" +
                                                         espace + "#" + AOperation + "\""});
        } else {
            arguments.insert(arguments.end(), {"-H", "Content-Type: text/xml; charset=utf-8", "-H",
                                               "SOAPAction: \"" + espace + "#" + AOperation + "\""});
        }
        if (!AIdentifiants.empty())
            arguments.insert(arguments.end(), {"-u", AIdentifiants});
        arguments.push_back(Url("/" + APort));
        return essai::ExecuterCurl(arguments);
    }

    // What Debian's Chromium, headless, makes of a page: its DOM.
    QString Navigateur(const std::string& AUrl)
    {
        return QString::fromStdString(essai::DomChromium(Chemin(QStringLiteral("chromium")).toStdString(), AUrl));
    }

    // A page as the server writes it, for what needs no browser (a refusal, a state read back): each
    // start of the browser costs seconds of processor time.
    QString Page(const std::string& AUrl) { return QString::fromStdString(essai::ExecuterCurl({AUrl}).Sortie); }

    bool PortFerme(uint16_t APort)
    {
        const auto r = essai::ExecuterCurl({"-o", "/dev/null", "http://127.0.0.1:" + std::to_string(APort) + "/"});
        return r.Code == 7; // could not connect
    }

    uint16_t PortHttp = 0;
};

// The hosted installation switches the administration on at a port of the loopback; the service
// then answers zeep from its own WSDL, curl's raw SOAP 1.2 envelope with the new supervisor's
// password (the old one refused), and a browser that switches a journal on from log.html, a state
// a restart keeps (read back by curl, as is the refusal of a bare link). SIGTERM closes every port
// with exit code 0.
TEST_F(AdministrationADistanceE2E, ZeepCurlAndABrowserAdministerTheRunningService)
{
    QString sortie;
    ASSERT_EQ(Outil({QStringLiteral("creer"), QStringLiteral("mot-de-passe-spr")}, sortie), 0) << sortie.toStdString();
    ActiverAdministration();
    if (IsSkipped())
        return;
    if (!QFileInfo(QStringLiteral("/usr/bin/chromium")).isExecutable()) {
        GTEST_SKIP() << "Debian's chromium is not installed (scripts/install-deps installs it)";
    }
    {
        TProcessus controleur;
        Demarrer(controleur, QStringLiteral("premier"));
        if (HasFatalFailure())
            return;

        const auto zeep =
            essai::ExecuterScriptZeep(Racine.path(), "admin_e2e.py", ScriptAdministrationE2E,
                                      Url("/AdminControleurOV.wsdl"), {std::to_string(PortTcp), "Nouveau-Mot-2026"});
        EXPECT_EQ(zeep.Code, 0) << zeep.Sortie;
        EXPECT_NE(zeep.Sortie.find("zeep: remote administration answered as expected"), std::string::npos)
            << zeep.Sortie;

        const auto v12 = Soap("PortInfosServeurs", "GetListeServeurDonnees", true, "SPR:Nouveau-Mot-2026");
        EXPECT_EQ(v12.Sortie.rfind("HTTP/1.1 200", 0), 0u) << v12.Sortie;
        EXPECT_NE(v12.Sortie.find("Content-Type: application/soap+xml"), std::string::npos) << v12.Sortie;
        EXPECT_NE(v12.Sortie.find("GetListeServeurDonneesResponse"), std::string::npos) << v12.Sortie;
        const auto ancien = Soap("PortInfosServeurs", "GetListeServeurDonnees", true, "SPR:mot-de-passe-spr");
        EXPECT_EQ(ancien.Sortie.rfind("HTTP/1.1 403", 0), 0u) << "the old password is gone\n" << ancien.Sortie;

        // An action needs the token of the page served: a bare link is refused, the page's own works.
        const QString refuse = Page(Url("/log.html?n=Console_TracesICS&a=activer"));
        EXPECT_TRUE(refuse.contains(QStringLiteral("Action refusée"))) << refuse.toStdString();
        const QString page = Navigateur(Url("/log.html"));
        const QRegularExpressionMatch lien =
            QRegularExpression(QStringLiteral("n=Console_TracesICS&amp;a=activer&amp;t=([0-9a-f]{32})")).match(page);
        EXPECT_TRUE(lien.hasMatch()) << page.toStdString();
        const QString active =
            Navigateur(Url("/log.html?n=Console_TracesICS&a=activer&t=" + lien.captured(1).toStdString()));
        EXPECT_TRUE(active.contains(QStringLiteral("Console_TracesICS</b></a> - Le journal est activé.")))
            << active.toStdString();

        controleur.Signaler(SIGTERM);
        EXPECT_EQ(controleur.Attendre(), 0) << controleur.Sortie().toStdString();
        EXPECT_TRUE(PortFerme(PortHttp));
        EXPECT_TRUE(PortFerme(PortTcp));
    }
    TProcessus controleur;
    Demarrer(controleur, QStringLiteral("second"));
    if (HasFatalFailure())
        return;
    // As the server writes it: the browser's DOM gave its tags in lower case.
    const QString liste = Page(Url("/log.html"));
    EXPECT_TRUE(liste.contains(QStringLiteral("Console_TracesICS</B></a> - Le journal est activé.")))
        << liste.toStdString();
    EXPECT_TRUE(liste.contains(QStringLiteral("Console_Evenements</B></a> - Le journal est désactivé.")))
        << liste.toStdString();
    controleur.Signaler(SIGTERM);
    EXPECT_EQ(controleur.Attendre(), 0) << controleur.Sortie().toStdString();
}

// An administrator's ArreterServeur stops the program as SIGTERM would: exit code 0, the stop
// journaled, the ports closed. A user without the administrator's right stops nothing. The ready
// line names the administration's address beside the protocol's ports.
TEST_F(AdministrationADistanceE2E, ArreterServeurFromAnAdministratorStopsTheProgram)
{
    QString sortie;
    ASSERT_EQ(Outil({QStringLiteral("creer"), QStringLiteral("mot-de-passe-spr")}, sortie), 0) << sortie.toStdString();
    ActiverAdministration();
    if (IsSkipped())
        return;
    TProcessus controleur;
    Demarrer(controleur, QStringLiteral("controleur"));
    if (HasFatalFailure())
        return;
    const QString pret = QStringLiteral("Serveur actif : à l'écoute sur TCP %1 et UDP %2. Administration à distance "
                                        "sur http://127.0.0.1:%3/ov/administration/controleur/")
                             .arg(PortTcp)
                             .arg(PortUdp)
                             .arg(PortHttp);
    EXPECT_TRUE(AttendreTexte(controleur, pret)) << controleur.Sortie().toStdString();
    const auto refuse = Soap("PortDebogage", "ArreterServeur", false, "alice:alice-essai");
    EXPECT_NE(refuse.Sortie.find("Fault"), std::string::npos) << refuse.Sortie;
    EXPECT_EQ(refuse.Sortie.find("ArreterServeurResponse"), std::string::npos) << refuse.Sortie;
    EXPECT_FALSE(controleur.EssayerAttendre(500)) << "a user without the right stops nothing";

    const auto arret = Soap("PortDebogage", "ArreterServeur", false, "SPR:mot-de-passe-spr");
    EXPECT_EQ(arret.Sortie.rfind("HTTP/1.1 200", 0), 0u) << arret.Sortie;
    EXPECT_EQ(controleur.Attendre(), 0) << controleur.Sortie().toStdString();
    EXPECT_TRUE(controleur.SortieEtJournal().contains(ArretDeLApplication)) << controleur.Sortie().toStdString();
    EXPECT_TRUE(PortFerme(PortHttp));
}

} // namespace
} // namespace orv

namespace orv {

// The messaging profiles reached from another process through interlocutor 8: what the
// supervisor adds, he reads back with its password; a plain user reads it without, and may
// change nothing.
TEST_F(ControleurE2E, TheMessagingProfilesGiveTheirPasswordsAndChangesToAnAdministratorOnly)
{
    namespace p = orv::pair;
    QString sortie;
    ASSERT_EQ(Outil({QStringLiteral("creer"), QStringLiteral("mot-de-passe-spr")}, sortie), 0) << sortie.toStdString();
    TProcessus controleur;
    Demarrer(controleur, QStringLiteral("controleur-profils"));
    ASSERT_FALSE(HasFatalFailure());

    // Ciphered as a client of the product ciphers them before they travel.
    const auto chiffre = [](const char* AClair) {
        QByteArray octets;
        ChiffrerChaine(QString::fromUtf8(AClair), octets);
        return p::Octets(octets.begin(), octets.end());
    };
    const p::Octets compte = chiffre("compte-smtp");
    const p::Octets motDePasse = chiffre("mot-de-passe-smtp");
    // IServiceProfilsMessagerie: RecupererListe 3, AjouterProfil 4, SupprimerProfil 6.
    const p::GuidPair service = p::GuidDepuisTexte("{1330864F-3299-43DA-BD1D-46D3CA183B87}");
    p::Octets profil;
    p::AjouterTexte(profil, "");
    p::AjouterTexte(profil, "principal");
    p::AjouterBooleen(profil, false);
    p::AjouterTexte(profil, "smtp.exemple.org");
    p::AjouterU16(profil, 587);
    for (int i = 0; i < 3; ++i)
        p::AjouterTexte(profil, "");
    p::AjouterBooleen(profil, false);
    p::AjouterTexte(profil, "");
    p::AjouterBooleen(profil, true);
    p::AjouterBooleen(profil, true);
    for (const p::Octets* valeur : {&compte, &motDePasse}) {
        p::AjouterBloc(profil, *valeur);
        p::AjouterU32(profil, 0);
    }
    p::AjouterBooleen(profil, false);
    p::AjouterBooleen(profil, false);
    p::AjouterU32(profil, 15000);

    const auto contient = [](const p::Octets& A, const p::Octets& B) {
        return std::search(A.begin(), A.end(), B.begin(), B.end()) != A.end();
    };
    const std::string serveurSmtp = "smtp.exemple.org";
    const p::Octets nomServeur(serveurSmtp.begin(), serveurSmtp.end());

    p::PairProtocole superviseur(30000);
    p::PairProtocole alice(30000);
    for (auto [pair, login, mdp] :
         {std::tuple{&superviseur, "SPR", "mot-de-passe-spr"}, std::tuple{&alice, "alice", "alice-essai"}}) {
        ASSERT_TRUE(pair->Ouvrir("127.0.0.1", PortTcp, p::DonneesLogin::Client(login, mdp))) << login;
        const auto reponse = pair->Login(0, p::StatutDemandeModif);
        ASSERT_TRUE(reponse.has_value()) << login;
        ASSERT_EQ(reponse->Resultat, p::ResultatLoginOk) << login;
    }
    const p::ResultatAppel ajout =
        superviseur.AppelerService(p::InterlocuteurApplicatif, p::GuidNul, service, 4, profil, {}, 30000);
    ASSERT_FALSE(ajout.Exception) << ajout.MessageException;

    const p::ResultatAppel vuAdministrateur =
        superviseur.AppelerService(p::InterlocuteurApplicatif, p::GuidNul, service, 3, {}, {}, 30000);
    ASSERT_FALSE(vuAdministrateur.Exception) << vuAdministrateur.MessageException;
    EXPECT_TRUE(contient(vuAdministrateur.Resultat, nomServeur));
    EXPECT_TRUE(contient(vuAdministrateur.Resultat, motDePasse));

    const p::ResultatAppel vuUtilisateur =
        alice.AppelerService(p::InterlocuteurApplicatif, p::GuidNul, service, 3, {}, {}, 30000);
    ASSERT_FALSE(vuUtilisateur.Exception) << vuUtilisateur.MessageException;
    EXPECT_TRUE(contient(vuUtilisateur.Resultat, nomServeur));
    EXPECT_TRUE(contient(vuUtilisateur.Resultat, compte));
    EXPECT_FALSE(contient(vuUtilisateur.Resultat, motDePasse));

    p::Octets identifiant;
    p::AjouterTexte(identifiant, "{00000000-0000-0000-0000-000000000000}");
    const p::ResultatAppel suppression =
        alice.AppelerService(p::InterlocuteurApplicatif, p::GuidNul, service, 6, identifiant, {}, 30000);
    EXPECT_TRUE(suppression.Exception);
    EXPECT_EQ(suppression.MessageException, "Seul un administrateur peut modifier les profils de messagerie.");

    controleur.Signaler(SIGTERM);
    EXPECT_EQ(controleur.Attendre(), 0) << controleur.Sortie().toStdString();
}

} // namespace orv
