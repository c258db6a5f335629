/*
 * Checks how the program lives as a system service: recognising its switch, naming itself, writing
 * and removing its systemd unit, answering messages without a user, and reporting its state to the
 * manager. The installation tests point the unit folder at a temporary one, so the units they
 * install, search and remove stay there. The last test runs this same test binary as a child with
 * "-svc" and plays the manager: it reads the notifications from a socket, sends SIGTERM and then
 * reads the file the child wrote.
 */
#include "application/ServiceNTTramontis.h"
#include "application/ApplicationTramontis.h"
#include "application/GestionMessageSimpleService.h"
#include "foundation/GestionMessageSimple.h"
#include "platform/rtl/ArgumentsSysteme.h"
#include "platform/service/Systemd.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace orv;

namespace {

// Sets an environment variable for one test.
class TVariable
{
public:
    // The old value and the fact that it existed are read in the initialiser list, before the body
    // overwrites the variable. Only the pointer to the name is kept, so the name must outlive the
    // object.
    TVariable(const char* ANom, const QByteArray& AValeur)
        : FNom(ANom), FAncienne(qgetenv(ANom)), FExistait(qEnvironmentVariableIsSet(ANom))
    {
        qputenv(ANom, AValeur);
    }
    ~TVariable()
    {
        // An empty old value does not tell a variable set to nothing from one that was not set.
        // FExistait keeps the two apart, so the second is removed again.
        if (FExistait)
            qputenv(FNom, FAncienne);
        else
            qunsetenv(FNom);
    }

private:
    const char* FNom;
    QByteArray FAncienne;
    bool FExistait;
};

TEST(ServiceNT, SwitchIsRecognisedWithEitherIntroducerAndAnyCase)
{
    struct Cas
    {
        QStringList arguments;
        bool attendu;
    };
    // The switch must be a whole word with "-" or "/" in front, at any place after the first
    // argument. "svc" has no introducer and "-svcx" is a longer word, so both are refused.
    const Cas cas[] = {
        {{"prog", "-svc"}, true}, {{"prog", "/SVC"}, true}, {{"prog", "a", "-Svc"}, true},
        {{"prog"}, false},        {{"prog", "svc"}, false}, {{"prog", "-svcx"}, false},
        {{"-svc"}, false}, // the program itself is not a switch
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(LigneCommandeAvecSwitchService(c.arguments), c.attendu) << c.arguments.join(' ').toStdString();
    }
}

TEST(ServiceNT, NamesFollowTheVersionAndTheProgramsFolder)
{
    const TypeVersion version({5, 2, 1, 7});
    auto sansFichier =
        CreerRef<TParametresServicesNTMonoServeur>(version, QString(), QStringList(), QString(), QStringLiteral("d"),
                                                   QStringLiteral("Controleur"), QStringLiteral("Orventa"));
    EXPECT_EQ(sansFichier->GetNomService(), QStringLiteral("Orventa52Service"));
    EXPECT_EQ(sansFichier->GetTitre(), QStringLiteral("Controleur 52"));
    EXPECT_EQ(sansFichier->GetParametres(), QString());

    auto avec = [&](const QString& AFichier) {
        return CreerRef<TParametresServicesNTMonoServeur>(version, AFichier, QStringList(), QString(), QString(),
                                                          QStringLiteral("Controleur"), QStringLiteral("Orventa"));
    };
    // The paths of a and b differ in the case of the folder and in the file name, while c is in
    // another folder. So a and b must share one service name, and two installations in different
    // folders must not.
    auto a = avec(QStringLiteral("/opt/Orventa/bin/controleur"));
    auto b = avec(QStringLiteral("/opt/orventa/bin/autre"));
    auto c = avec(QStringLiteral("/srv/orventa/controleur"));
    // The folder counts, in lower case; the file name does not.
    EXPECT_EQ(a->GetNomService(), b->GetNomService());
    EXPECT_NE(a->GetNomService(), c->GetNomService());
    EXPECT_TRUE(a->GetNomService().startsWith(QStringLiteral("Orventa52")));
    EXPECT_TRUE(a->GetTitre().startsWith(QStringLiteral("Controleur 52 ")));
    // The folder mark is taken from the end of the title, in upper case, and the same mark must
    // stand between "Orventa52" and "Service" in the service name. Title and name can thus be
    // matched to one installation.
    const QString hexa = a->GetTitre().mid(QStringLiteral("Controleur 52 ").size());
    EXPECT_EQ(hexa, hexa.toUpper());
    EXPECT_EQ(a->GetNomService(), QStringLiteral("Orventa52%1Service").arg(hexa));
}

TEST(ServiceNT, CommandLineWordsAreQuotedSoTheManagerExpandsNothing)
{
    struct Cas
    {
        QString argument;
        QString cite;
    };
    // In a unit file "%" starts a specifier and "$" a variable, so each is doubled to stand for
    // itself. Quotes and backslashes are escaped, and a line break becomes the two characters \n,
    // since a real one would end the line.
    const Cas cas[] = {
        {QStringLiteral("/opt/a b/prog"), QStringLiteral("\"/opt/a b/prog\"")},
        {QStringLiteral("100%"), QStringLiteral("\"100%%\"")},
        {QStringLiteral("$HOME"), QStringLiteral("\"$$HOME\"")},
        {QStringLiteral("a\"b\\c"), QStringLiteral("\"a\\\"b\\\\c\"")},
        {QStringLiteral("x\ny"), QStringLiteral("\"x\\ny\"")},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(TSystemd::CiterArgument(c.argument), c.cite);
    }
}

class InstallationServiceTest : public ::testing::Test
{
protected:
    // The folder is declared before the variable because its path is the variable's value.
    // Destruction goes the other way: the variable is restored first, then the folder is deleted.
    QTemporaryDir FDossier;
    TVariable FUnites{VarEnvDossierUnites, FDossier.path().toUtf8()};
};

TEST_F(InstallationServiceTest, TheUnitRunsAsTheServiceAccountWithOneCapabilityAndRestartsOnFailure)
{
    const QString nom = QStringLiteral("Orventa52Service");
    EXPECT_FALSE(TServiceControlManager::ServiceNTEstInstalle(nom));
    // The parameters arrive as a single string with a quoted blank and a "$", so the ExecStart
    // check below covers both the splitting into words and their quoting.
    ASSERT_TRUE(TServiceControlManager::InstallerServiceNT(
        nom, QStringLiteral("Controleur 52"),
        {QStringLiteral("systemd-journald"), QStringLiteral("network-online.target")}, QStringLiteral("Groupe"),
        QStringLiteral("-port 80 \"/srv/a b\" $HOME;rm"), QStringLiteral("Le contrôleur")));
    EXPECT_TRUE(TServiceControlManager::ServiceNTEstInstalle(nom));
    // Installing over an existing unit is refused and leaves it whole.
    const QString fichier = FDossier.filePath(QStringLiteral("Orventa52Service.service"));
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texte = QString::fromUtf8(f.readAll());
    f.close();
    // The second call passes another title and empty settings. Had it written anything, the text
    // read again below would differ from the first.
    EXPECT_FALSE(TServiceControlManager::InstallerServiceNT(nom, QStringLiteral("x"), {}, {}, {}, {}));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), texte);
    f.close();

    // Settings are compared as whole lines, so a longer value that merely contains the expected
    // one does not pass. In "Requires", the plain name "systemd-journald" gains ".service", while
    // "network-online.target" keeps the suffix it has.
    const QStringList lignes = texte.split(QLatin1Char('\n'));
    for (const char* attendue :
         {"Description=Tramontis - Controleur 52", "Type=notify", "Restart=on-failure", "User=orventa",
          "CapabilityBoundingSet=CAP_NET_BIND_SERVICE", "AmbientCapabilities=CAP_NET_BIND_SERVICE",
          "NoNewPrivileges=yes", "Requires=systemd-journald.service network-online.target"}) {
        EXPECT_TRUE(lignes.contains(QString::fromUtf8(attendue))) << attendue;
    }
    // When no ExecStart line exists, value(0) gives an empty string and the check fails instead of
    // reading outside the list. The quoted "/srv/a b" stays one word, "$HOME;rm" becomes
    // "$$HOME;rm", and "-svc" is added last so that the program knows it runs as a service.
    const QString execStart = lignes.filter(QStringLiteral("ExecStart=")).value(0);
    EXPECT_TRUE(execStart.endsWith(QStringLiteral(" \"-port\" \"80\" \"/srv/a b\" \"$$HOME;rm\" \"-svc\"")))
        << execStart.toStdString();

    const QString analyse = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    // Not every machine has the tool, so its absence prints a note and the test goes on.
    if (analyse.isEmpty()) {
        std::printf("systemd-analyze is missing: the unit file is not verified\n");
    } else {
        QProcess p;
        p.start(analyse, {QStringLiteral("verify"), fichier});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    EXPECT_TRUE(TServiceControlManager::DesinstallerServiceNT(nom));
    EXPECT_FALSE(TServiceControlManager::ServiceNTEstInstalle(nom));
    // Removing a service that is no longer there answers False, and its state is then reported as
    // 0.
    EXPECT_FALSE(TServiceControlManager::DesinstallerServiceNT(nom));
    EXPECT_EQ(TServiceControlManager::EtatDuServiceNT(nom), 0u);
}

// The service draws off screen and keeps its data under the root the installation ran with; a
// root under /var/lib is made by the manager for the service's account. Each pair of the
// environment is quoted whole, "%" doubled, so that a root with blanks or a "%" stays one value.
TEST_F(InstallationServiceTest, TheUnitCarriesTheDataRootAndDrawsOffScreen)
{
    // The expected lines show three rules. The closing slash of a root is dropped. StateDirectory
    // is the part below /var/lib, so "/var/lib/orv/donnees/" gives "orv/donnees". A root
    // elsewhere, or /var/lib itself with nothing below it, gives no StateDirectory line.
    struct Cas
    {
        const char* Racine; // nullptr: unset
        const char* Environnement;
        const char* DossierEtat; // nullptr: none
    } const cas[] = {
        {nullptr, "Environment=\"QT_QPA_PLATFORM=offscreen\" \"ORVENTA_COMMON_APPDATA=/var/lib/orventa\"", "orventa"},
        {"/var/lib/orv/donnees/",
         "Environment=\"QT_QPA_PLATFORM=offscreen\" \"ORVENTA_COMMON_APPDATA=/var/lib/orv/donnees\"", "orv/donnees"},
        {"/srv/a b/100%", "Environment=\"QT_QPA_PLATFORM=offscreen\" \"ORVENTA_COMMON_APPDATA=/srv/a b/100%%\"",
         nullptr},
        {"/var/lib", "Environment=\"QT_QPA_PLATFORM=offscreen\" \"ORVENTA_COMMON_APPDATA=/var/lib\"", nullptr},
    };
    for (const Cas& c : cas) {
        // The variable is saved by hand because TVariable can only give it a value, while the
        // first case needs it unset.
        const QByteArray ancienne = qgetenv("ORVENTA_COMMON_APPDATA");
        const bool existait = qEnvironmentVariableIsSet("ORVENTA_COMMON_APPDATA");
        if (c.Racine)
            qputenv("ORVENTA_COMMON_APPDATA", c.Racine);
        else
            qunsetenv("ORVENTA_COMMON_APPDATA");
        const QString nom = QStringLiteral("Racine52Service");
        const bool installe = TServiceControlManager::InstallerServiceNT(nom, QStringLiteral("R"), {}, {}, {}, {});
        if (existait)
            qputenv("ORVENTA_COMMON_APPDATA", ancienne);
        else
            qunsetenv("ORVENTA_COMMON_APPDATA");
        // The result is checked only after the variable has been restored. A failed assertion
        // leaves the test at once and would otherwise leave the changed root to the tests that
        // follow.
        ASSERT_TRUE(installe) << (c.Racine ? c.Racine : "unset");
        QFile f(FDossier.filePath(QStringLiteral("Racine52Service.service")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList lignes = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        f.close();
        EXPECT_TRUE(lignes.contains(QString::fromUtf8(c.Environnement))) << lignes.join(u'\n').toStdString();
        const QStringList etat = lignes.filter(QStringLiteral("StateDirectory="));
        if (c.DossierEtat) {
            EXPECT_EQ(etat.value(0), QStringLiteral("StateDirectory=") + QString::fromUtf8(c.DossierEtat));
        } else {
            EXPECT_TRUE(etat.isEmpty()) << etat.join(u' ').toStdString();
        }
        // All cases use the same service name, and installing over an existing unit is refused, so
        // the unit must go before the next turn.
        EXPECT_TRUE(TServiceControlManager::DesinstallerServiceNT(nom));
    }
    // A pair's own quotes and backslashes are escaped inside its quotes.
    TypeDescriptionUnite unite;
    // The text is built straight from a description, without installing. The value A=x"y\z must
    // come out with a backslash before the quote and before the backslash.
    unite.LigneCommande = {QStringLiteral("/bin/true")};
    unite.Environnement = {QStringLiteral("A=x\"y\\z")};
    EXPECT_TRUE(
        TSystemd::TexteUnite(unite).split(QLatin1Char('\n')).contains(QStringLiteral("Environment=\"A=x\\\"y\\\\z\"")))
        << TSystemd::TexteUnite(unite).toStdString();
}

TEST_F(InstallationServiceTest, TheMakersServicesAreFoundByTitleAndProgram)
{
    // The file is closed when f goes out of scope at the end of the lambda, so its text is on disk
    // before any search starts.
    auto ecrire = [&](const char* ANom, const char* ATexte) {
        QFile f(FDossier.filePath(QString::fromLatin1(ANom)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ATexte);
    };
    ecrire("A52Service.service",
           "[Unit]\nDescription=Tramontis - Controleur 52\n[Service]\nExecStart=\"/Opt/Ctrl/prog\" \"-svc\"\n");
    ecrire("B.service", "[Unit]\nDescription=Tramontis - Passerelle\n[Service]\nExecStart=/opt/ctrl/prog -svc\n");
    ecrire("C.service", "[Unit]\nDescription=Autre Tramontis - Controleur\n[Service]\nExecStart=/opt/ctrl/prog\n");
    ecrire("D.service", "[Unit]\nDescription=tramontis - minuscules\n");
    struct Cas
    {
        const char* critere;
        const char* exe;
        QStringList idents;
    };
    // C and D must not appear in any result: the title of C only contains "Tramontis - " further
    // on, and D has it in lower case. The title is thus compared with its case, but the program
    // path without it, since "/Opt/Ctrl/prog" is found through "/opt/ctrl/prog".
    const Cas cas[] = {
        {"", "", {"A52Service", "B"}},
        {"Controleur", "", {"A52Service"}},
        {"", "/opt/ctrl/prog", {"A52Service", "B"}}, // quoted or not, any case
        {"", "/opt/autre", {}},
    };
    for (const Cas& c : cas) {
        QStringList idents;
        QStringList titres;
        // The answer must agree with the list: True when at least one service was found, False
        // when the list stays empty.
        EXPECT_EQ(TServiceControlManager::ChercherServicesTramontis(idents, titres, QString::fromUtf8(c.critere),
                                                                    QString::fromUtf8(c.exe)),
                  !c.idents.isEmpty());
        EXPECT_EQ(idents, c.idents) << c.critere << " " << c.exe;
    }
    EXPECT_TRUE(TServiceControlManager::IlExisteUnServiceTramontis());

    QString message;
    // The search word selects what is removed: A52Service goes and is named in the message, while
    // B, whose title lacks the word, must stay installed.
    TServiceControlManager::DesinstallerServicesTramontis(QStringLiteral("Controleur"), message);
    EXPECT_EQ(message, QStringLiteral("Le service Tramontis - Controleur 52 a été supprimé, il n'est plus enregistré "
                                      "comme service Windows."));
    EXPECT_FALSE(TServiceControlManager::ServiceNTEstInstalle(QStringLiteral("A52Service")));
    EXPECT_TRUE(TServiceControlManager::ServiceNTEstInstalle(QStringLiteral("B")));
}

TEST_F(InstallationServiceTest, ANameThatWouldLeaveTheFolderIsRefused)
{
    for (const char* nom : {"../evade", "a/b", "", "a b"}) {
        EXPECT_FALSE(
            TServiceControlManager::InstallerServiceNT(QString::fromUtf8(nom), QStringLiteral("t"), {}, {}, {}, {}))
            << nom;
    }
    // A refused name must leave nothing behind, not even an empty or partly written unit.
    EXPECT_TRUE(QDir(FDossier.path()).isEmpty());
}

TEST(ServiceNT, WithoutTheSwitchNothingIsStartedAndTheEndReportsNothing)
{
    // The list replaces the command line seen by the runner, so the result does not depend on how
    // the test program was started. It has no "-svc", and Demarrer must then leave the service not
    // started.
    DefinirArgumentsSysteme(QStringList{QStringLiteral("prog")});
    auto parametres = CreerRef<TParametresServicesNTMonoServeur>(
        TypeVersion({5, 2}), QString(), QStringList(), QString(), QString(), QStringLiteral("T"), QStringLiteral("N"));
    TSingletonServiceNTTramontis::Demarrer(parametres);
    EXPECT_FALSE(TSingletonServiceNTTramontis::EstLance());
    EXPECT_EQ(TSingletonServiceNTTramontis::Runner()->GetEtatCourant(), 0u);
    // The program may report its end whether or not it runs as a service; outside service mode the
    // state has to stay 0.
    TSingletonServiceNTTramontis::SignalerFinApplicationAuServiceControlManager();
    EXPECT_EQ(TSingletonServiceNTTramontis::Runner()->GetEtatCourant(), 0u);
    TSingletonServiceNTTramontis::Finaliser();
    // Withdraws the list set above, so that later tests do not see it.
    DefinirArgumentsSysteme(std::nullopt);
}

TEST(ServiceNT, MessagesInServiceModeTakeTheDefaultAnswerAndGoToTheJournals)
{
    QStringList journal;
    auto gestion =
        CreerRef<TGestionMessageSimpleService>([&](uint8_t AGenre, const QString& ATitre, const QString& ATexte) {
            // Each entry joins kind, title and text with bars, which lets the first one be
            // compared as "0|T|t".
            journal << QStringLiteral("%1|%2|%3").arg(AGenre).arg(ATitre, ATexte);
        });
    const TypeBoutonsMessage boutons{TypeBoutonMessage::BMS_Oui, TypeBoutonMessage::BMS_Non};
    struct Cas
    {
        uint8_t genre;
        int32_t reponse;
    };
    // All five kinds receive the same two buttons, so the different answers, 6 or 1, come from the
    // kind alone. The variant with a delay must give the same answer.
    for (Cas c : {Cas{GMS_NoticeErreur, 6}, Cas{GMS_Question, 6}, Cas{GMS_Boutons, 6}, Cas{GMS_Notice, 1},
                  Cas{GMS_BoutonsPropres, 1}}) {
        EXPECT_EQ(
            gestion->Afficher(true, QStringLiteral("t"), true, false, nullptr, boutons, c.genre, QStringLiteral("T")),
            c.reponse);
        EXPECT_EQ(gestion->AfficherAvecDelai(QStringLiteral("t"), QStringLiteral("T"), true, boutons, c.genre, 0),
                  c.reponse);
    }
    // Five kinds with two calls each make 10 entries. The later call with False must leave this
    // count unchanged and still return an answer.
    EXPECT_EQ(journal.size(), 10);
    EXPECT_EQ(journal.value(0), QStringLiteral("0|T|t"));
    // AAfficher False writes nothing.
    EXPECT_EQ(gestion->Afficher(false, QStringLiteral("u"), true, false, nullptr, boutons, GMS_Notice, QString()), 1);
    EXPECT_EQ(journal.size(), 10);
}

// --- the runner started as the service manager starts it ---

constexpr char VarEnvEnfant[] = "ORV_ESSAI_SERVICE_JOURNAL";

class TApplicationService : public TApplicationTramontis
{
public:
    explicit TApplicationService(QFile& AJournal) : FJournal(AJournal) {}
    void Finaliser() override
    {
        // The line is written and flushed before the base stop runs, so it is in the file even if
        // that stop fails. It shows the parent test that the stop sequence was reached.
        FJournal.write("arret\n");
        FJournal.flush();
        TApplicationTramontis::Finaliser();
    }

private:
    QFile& FJournal;
};

// The program under test when the variable is set: the parent test below runs this binary
// with "-svc", a notification socket of its own and this test alone.
TEST(ServiceNT, ServiceProgram)
{
    const QString journal = qEnvironmentVariable(VarEnvEnfant);
    // In an ordinary run of the tests the variable is missing and the test is skipped. Without
    // this the loop below would wait for a stop that nobody sends.
    if (journal.isEmpty()) {
        GTEST_SKIP() << "run by RunnerReportsReadyThenStoppingAndRunsTheStopSequence";
    }
    QFile f(journal);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    ApplicationGuiEssai().Reinitialiser();
    // The runner is started before the application is created and run. The "-svc" given by the
    // parent must be seen here, which the next line checks before going on.
    TSingletonServiceNTTramontis::Demarrer(CreerRef<TParametresServicesNTMonoServeur>(
        TypeVersion({5, 2}), QString(), QStringList(), QString(), QString(), QStringLiteral("T"), QStringLiteral("N")));
    ASSERT_TRUE(TSingletonServiceNTTramontis::EstLance());
    // A question asked in service mode takes its default answer without a box.
    Ref<IPileGestionMessageSimple> pile = GetPileGestionMessageSimple();
    ASSERT_TRUE(pile);
    const int32_t reponse = pile->Afficher(true, QStringLiteral("Continuer ?"), true, false, nullptr,
                                           TypeBoutonsMessage{TypeBoutonMessage::BMS_Oui, TypeBoutonMessage::BMS_Non},
                                           GMS_Question, QStringLiteral("Essai"));
    // The answer is the first line of the file. The parent expects 6, the same answer that
    // TGestionEssaiService's kind of question gets in the test above.
    f.write(QByteArray::number(reponse) + "\n");
    auto* application = Creer<TApplicationService>(f);
    // This call lasts until the parent's SIGTERM ends the loop. "arret" is written inside it by
    // Finaliser, so it must come before "fin".
    application->Executer();
    TSingletonServiceNTTramontis::SignalerFinApplicationAuServiceControlManager();
    f.write("fin\n");
    f.close();
    TObject::Free(application);
    TSingletonServiceNTTramontis::Finaliser();
}

// Reads one datagram of the notification socket; empty when none comes (a bound, not a measure).
QByteArray LireNotification(int ASocket)
{
    pollfd p{ASocket, POLLIN, 0};
    // Waits at most 30000 milliseconds. A timeout and an error both give an empty result, which
    // then fails the comparison in the caller instead of blocking it.
    if (::poll(&p, 1, 30000) <= 0)
        return {};
    char tampon[4096];
    const ssize_t n = ::recv(ASocket, tampon, sizeof tampon, 0);
    // A datagram socket keeps message limits, so one read gives one whole notification and
    // "READY=1" cannot be joined with the one after it.
    return n > 0 ? QByteArray(tampon, int(n)) : QByteArray();
}

TEST(ServiceNT, RunnerReportsReadyThenStoppingAndRunsTheStopSequence)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("notify"));
    // The socket is bound before the child starts, so the child's first notification has somewhere
    // to go. SOCK_CLOEXEC keeps this descriptor out of the child, which must reach the socket by
    // its path.
    const int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(s, 0);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    const QByteArray cheminOctets = QFile::encodeName(chemin);
    // The length must be strictly smaller than the field. The address was filled with zeros, so at
    // least one zero byte is left to end the path after the copy.
    ASSERT_LT(size_t(cheminOctets.size()), sizeof adresse.sun_path);
    std::memcpy(adresse.sun_path, cheminOctets.constData(), size_t(cheminOctets.size()));
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse), 0);

    const QString journal = dossier.filePath(QStringLiteral("journal"));
    QProcess enfant;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // NOTIFY_SOCKET is the variable through which systemd tells a service where to send its state,
    // so the child reports to this test as it would to the manager.
    env.insert(QStringLiteral("NOTIFY_SOCKET"), chemin);
    env.insert(QString::fromLatin1(VarEnvEnfant), journal);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    enfant.setProcessEnvironment(env);
    // The child's output goes to the parent's own channels, so a failed check in the child can be
    // read in the report of this test.
    enfant.setProcessChannelMode(QProcess::ForwardedChannels);
    // The link /proc/self/exe gives the path of the running test program. The filter limits the
    // child to ServiceProgram, so it cannot start this test again, and "-svc" puts it in service
    // mode.
    enfant.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                 {QStringLiteral("--gtest_filter=ServiceNT.ServiceProgram"), QStringLiteral("-svc")});
    ASSERT_TRUE(enfant.waitForStarted(60000));

    // The signal is sent only after this wait. Before the child is ready it might not handle
    // SIGTERM yet, and the default action would kill it without any stop sequence.
    EXPECT_EQ(LireNotification(s), QByteArray("READY=1"));
    ::kill(pid_t(enfant.processId()), SIGTERM);
    EXPECT_EQ(LireNotification(s), QByteArray("STOPPING=1"));
    ASSERT_TRUE(enfant.waitForFinished(60000));
    // A process killed by the signal would be reported as a crash, so a normal exit shows that
    // SIGTERM was turned into an orderly stop. Code 0 adds that the child's own checks passed.
    EXPECT_EQ(enfant.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(enfant.exitCode(), 0);
    ::close(s);

    QFile f(journal);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The three lines give the order in the child: the answer to the question, then the stop
    // sequence, then the end of the program. They also show that the child was not skipped, since
    // a skipped test exits with 0 too.
    EXPECT_EQ(f.readAll(), QByteArray("6\narret\nfin\n"));
}

} // namespace
