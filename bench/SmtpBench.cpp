// The SMTP client against aiosmtpd over STARTTLS and AUTH LOGIN, with baselines measured in the
// same run against the same server: one message from connection to QUIT against curl, and 100
// messages on one session against Python's smtplib (both whole processes, start included, as a
// person would run them). Each figure is the median of a few runs. Loopback only; the server is
// started here and ended by its process id. Targets: ≤ 1.0 and ≤ 1.5.
// Options: --rapide (fewer runs).

#include "messaging/ClientSmtp.h"
#include "messaging/CourrierHtml.h"
#include "platform/Unites.h"
#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using namespace orv;

namespace {

// Times sending mail over authenticated STARTTLS sessions, with the client in this process and
// curl and smtplib started as processes of their own. main makes certificates in a temporary
// folder, starts the Python server there and learns its port from a READY line, then builds one
// message that the client sends from memory and the other two read from a file. Each of the three
// lambdas does one complete session; runs alternate between client and baseline, and the medians
// are printed as ratios. A failed send or baseline ends the program, so it is not counted as a
// time.
const QString PythonBanc = QStringLiteral("/usr/bin/python3");

[[noreturn]] void EchecBancSmtp(const QString& AMessage)
{
    std::fprintf(stderr, "bench_smtp: %s\n", AMessage.toUtf8().constData());
    std::exit(1);
}

// Returns seconds, the middle element after sorting: index 3 of 7 runs, or the upper of the two
// middle ones for an even count. ARepetitions must be at least 1, or an empty vector would be
// indexed.
double Mediane(int ARepetitions, const std::function<void()>& AMesure)
{
    std::vector<double> temps;
    for (int i = 0; i < ARepetitions; ++i) {
        QElapsedTimer chrono;
        chrono.start();
        AMesure();
        temps.push_back(double(chrono.nsecsElapsed()) / 1e9);
    }
    std::sort(temps.begin(), temps.end());
    return temps[temps.size() / 2];
}

void Executer(const QString& AProgramme, const QStringList& AArguments)
{
    QProcess p;
    p.start(AProgramme, AArguments);
    // waitForFinished is also false when the program could not start. The exit code means
    // something only after a normal exit, so the status is tested first.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        EchecBancSmtp(AProgramme + QStringLiteral(" : ") + QString::fromUtf8(p.readAllStandardError()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    TPorteeUnites unites;
    const bool rapide = argc > 1 && std::strcmp(argv[1], "--rapide") == 0;
    const int repetitions = rapide ? 3 : 7;
    QTemporaryDir dossier;
    const QString pairs = QStringLiteral(ORV_DOSSIER_PAIRS);
    Executer(QStringLiteral("/bin/bash"), {pairs + QStringLiteral("/mkcerts.sh"), dossier.path()});
    const QString ca = dossier.filePath(QStringLiteral("ca.pem"));

    QProcess serveur;
    serveur.setWorkingDirectory(dossier.path());
    serveur.start(PythonBanc,
                  {pairs + QStringLiteral("/smtp_peer.py"), QStringLiteral("--mode"), QStringLiteral("starttls"),
                   QStringLiteral("--cert"), dossier.filePath(QStringLiteral("serveur.pem")), QStringLiteral("--key"),
                   dossier.filePath(QStringLiteral("serveur.key")), QStringLiteral("--out"), dossier.path()});
    if (!serveur.waitForReadyRead(10000))
        EchecBancSmtp(QStringLiteral("aiosmtpd n'est pas prêt : ") + QString::fromUtf8(serveur.readAllStandardError()));
    const QByteArray pret = serveur.readLine().trimmed();
    if (!pret.startsWith("READY "))
        EchecBancSmtp(QString::fromUtf8(pret));
    // Skips the six characters of the prefix: "READY 2525" gives 2525.
    const uint16_t port = uint16_t(pret.mid(6).toUInt());

    TypeParametresSmtp p;
    p.Confirmes = true;
    p.NomServeur = QStringLiteral("localhost");
    p.PortTcpServeur = port;
    p.NomExpediteur = QStringLiteral("Planning");
    p.AdresseExpediteur = QStringLiteral("planning@exemple.org");
    p.AvecAuthentification = true;
    // The same account is written out again in the curl arguments and the Python script, so the
    // three must change together.
    p.Identifiant.SetEnClair(QStringLiteral("compte"));
    p.MotDePasse.SetEnClair(QStringLiteral("secret"));
    TObjetPossede<TCourrierHtml> courrier(Creer<TCourrierHtml>(QStringLiteral("SEPARATEUR_BANC")));
    courrier->Titre = QString::fromUtf8("Réunion du comité");
    courrier->Identifiant = QStringLiteral("banc@exemple.org");
    courrier->Finaliser(TCourrierHtml::GetDateRfc822());
    courrier->AjouterDestinataire(QStringLiteral("a@exemple.org"), TCourrierHtml::TypeDestinataire::Direct);
    courrier->SetContenuHtml(TCourrierHtml::DebutHTML(QStringLiteral("Banc")) + QString(2000, u'x') +
                             TCourrierHtml::FinHTML());
    const QString texte = courrier->EntetesEtContenu(p);
    const QString fichier = dossier.filePath(QStringLiteral("message.eml"));
    {
        // The enclosing block closes f, and so flushes it, before curl and Python open the file by
        // name.
        QFile f(fichier);
        if (!f.open(QIODevice::WriteOnly))
            EchecBancSmtp(QStringLiteral("message.eml"));
        // Writes one byte per character, which suits only text up to U+00FF.
        f.write(texte.toLatin1());
    }

    // Opens a new session per call, so connection, TLS and login are paid once however many
    // messages follow: in full by a single message, spread over a hundred otherwise.
    auto envoyer = [&](int ANombre) {
        try {
            TClientSmtp client(p, nullptr, nullptr, {ca, {}});
            client.DebutSessionSmtp();
            for (int i = 0; i < ANombre; ++i)
                client.Envoyer(texte, {QStringLiteral("a@exemple.org")});
            client.FinSessionSmtp();
        } catch (const Exception& e) {
            EchecBancSmtp(e.Message());
        }
    };
    const QString url = QStringLiteral("smtp://localhost:%1").arg(port);
    auto curl = [&] {
        // --ssl-reqd makes curl fail rather than go on in clear, and AUTH=LOGIN fixes the login
        // mechanism, so the exchange stays comparable. -sS hides the progress meter but keeps
        // errors, which Executer reports.
        Executer(QStringLiteral("curl"),
                 {QStringLiteral("-sS"), QStringLiteral("--ssl-reqd"), QStringLiteral("--cacert"), ca,
                  QStringLiteral("--login-options"), QStringLiteral("AUTH=LOGIN"), QStringLiteral("-u"),
                  QStringLiteral("compte:secret"), QStringLiteral("--mail-from"),
                  QStringLiteral("planning@exemple.org"), QStringLiteral("--mail-rcpt"),
                  QStringLiteral("a@exemple.org"), QStringLiteral("--upload-file"), fichier, url});
    };
    // With -c, sys.argv[0] is "-c", so the CA file, the port and the message file arrive as 1, 2
    // and 3, in the order the smtplib lambda passes them. The 100 in the loop must equal the count
    // given to envoyer below.
    const QString script = QStringLiteral("import smtplib, ssl, sys\n"
                                          "c = ssl.create_default_context(cafile=sys.argv[1])\n"
                                          "m = open(sys.argv[3], 'rb').read()\n"
                                          "s = smtplib.SMTP('localhost', int(sys.argv[2]))\n"
                                          "s.starttls(context=c)\n"
                                          "s.login('compte', 'secret')\n"
                                          "for i in range(100):\n"
                                          "    s.sendmail('planning@exemple.org', ['a@exemple.org'], m)\n"
                                          "s.quit()\n");
    auto smtplib = [&] { Executer(PythonBanc, {QStringLiteral("-c"), script, ca, QString::number(port), fichier}); };

    // Alternated, so that a slow moment of the machine falls on both.
    std::vector<double> nous1, curl1, nous100, python100;
    for (int i = 0; i < repetitions; ++i) {
        // With one repetition Mediane is just a stopwatch; the median over the runs is taken
        // further down.
        nous1.push_back(Mediane(1, [&] { envoyer(1); }));
        curl1.push_back(Mediane(1, curl));
    }
    const int repetitions100 = rapide ? 1 : 3;
    for (int i = 0; i < repetitions100; ++i) {
        nous100.push_back(Mediane(1, [&] { envoyer(100); }));
        python100.push_back(Mediane(1, smtplib));
    }
    // Takes the vector by value, so sorting leaves the caller's list in run order.
    auto mediane = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double a = mediane(nous1), b = mediane(curl1), c = mediane(nous100), d = mediane(python100);
    std::printf("smtp un message : %.3f s, curl : %.3f s\n", a, b);
    std::printf("smtp 100 messages : %.3f s, smtplib : %.3f s\n", c, d);
    // Below 1 the client is the faster: 0.030 s against 0.060 s gives 0.500.
    std::printf("ratio smtp_un_message_sur_curl %.3f (cible <= 1.0)\n", a / b);
    std::printf("ratio smtp_cent_messages_sur_smtplib %.3f (cible <= 1.5)\n", c / d);
    ::kill(pid_t(serveur.processId()), SIGTERM);
    // SIGTERM has just been sent; a server still running after 5 s is killed outright.
    if (!serveur.waitForFinished(5000))
        serveur.kill();
    return 0;
}
