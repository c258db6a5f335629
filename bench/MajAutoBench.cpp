// The automatic update's download of a 100 MB package over HTTPS with its progress, against
// curl -o of the same file from the same peer (tests/peers/http_peer.py) in the same run; then
// the whole step with its signature's download and check, for information. Each figure is the
// median of runs alternated with the baseline's. Loopback only; the peer is started here and
// ended by its process id. Target: ≤ 1.3.
// Options: --rapide (fewer runs).

#include "messaging/MajAuto.h"
#include "messaging/TransfertHttp.h"
#include "platform/Unites.h"
#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

using namespace orv;

namespace {

[[noreturn]] void EchecBancMaj(const QString& AMessage)
{
    std::fprintf(stderr, "bench_majauto: %s\n", AMessage.toUtf8().constData());
    std::exit(1);
}

void ExecuterBanc(const QString& AProgramme, const QStringList& AArguments)
{
    QProcess p;
    p.start(AProgramme, AArguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        EchecBancMaj(AProgramme + QStringLiteral(" : ") + QString::fromUtf8(p.readAllStandardError()));
}

double Chrono(const std::function<void()>& AMesure)
{
    QElapsedTimer chrono;
    chrono.start();
    AMesure();
    return double(chrono.nsecsElapsed()) / 1e9;
}

double Mediane(std::vector<double> AValeurs)
{
    std::sort(AValeurs.begin(), AValeurs.end());
    return AValeurs[AValeurs.size() / 2];
}

void EcrireFichier(const QString& AChemin, const QByteArray& AOctets)
{
    QFile f(AChemin);
    if (!f.open(QIODevice::WriteOnly) || f.write(AOctets) != AOctets.size())
        EchecBancMaj(AChemin);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    TPorteeUnites unites;
    const bool rapide = argc > 1 && std::strcmp(argv[1], "--rapide") == 0;
    const int repetitions = rapide ? 3 : 5;
    QTemporaryDir dossier;
    const QString pairs = QStringLiteral(ORV_DOSSIER_PAIRS);
    ExecuterBanc(QStringLiteral("/bin/bash"), {pairs + QStringLiteral("/mkcerts.sh"), dossier.path()});
    const QString ca = dossier.filePath(QStringLiteral("ca.pem"));

    // The package and its signature, by a key made for the run.
    QByteArray paquet(100 << 20, '\0');
    for (qsizetype i = 0; i < paquet.size(); i += 4096)
        paquet[i] = char(i >> 12);
    EVP_PKEY* cle = nullptr;
    EVP_PKEY_CTX* c = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(c);
    EVP_PKEY_keygen(c, &cle);
    EVP_PKEY_CTX_free(c);
    QByteArray signature(64, '\0');
    size_t n = 64;
    EVP_MD_CTX* m = EVP_MD_CTX_new();
    EVP_DigestSignInit(m, nullptr, nullptr, nullptr, cle);
    EVP_DigestSign(m, reinterpret_cast<unsigned char*>(signature.data()), &n,
                   reinterpret_cast<const unsigned char*>(paquet.constData()), size_t(paquet.size()));
    EVP_MD_CTX_free(m);
    unsigned char publique[32];
    size_t taillePublique = sizeof publique;
    EVP_PKEY_get_raw_public_key(cle, publique, &taillePublique);
    EVP_PKEY_free(cle);
    const QString fichiers = dossier.filePath(QStringLiteral("fichiers"));
    QDir().mkpath(fichiers);
    EcrireFichier(fichiers + QStringLiteral("/paquet.bin"), paquet);
    EcrireFichier(fichiers + QStringLiteral("/paquet.bin.sig"), signature);
    paquet.clear();

    QProcess serveur;
    serveur.setWorkingDirectory(dossier.path());
    serveur.start(QStringLiteral("/usr/bin/python3"),
                  {pairs + QStringLiteral("/http_peer.py"), QStringLiteral("--out"), dossier.path(),
                   QStringLiteral("--files"), fichiers, QStringLiteral("--maj-answer"),
                   dossier.filePath(QStringLiteral("maj.xml")), QStringLiteral("--cert"),
                   dossier.filePath(QStringLiteral("serveur.pem")), QStringLiteral("--key"),
                   dossier.filePath(QStringLiteral("serveur.key"))});
    if (!serveur.waitForReadyRead(10000))
        EchecBancMaj(QStringLiteral("le pair n'est pas prêt : ") + QString::fromUtf8(serveur.readAllStandardError()));
    const QByteArray pret = serveur.readLine().trimmed();
    if (!pret.startsWith("READY "))
        EchecBancMaj(QString::fromUtf8(pret));
    const QString base = QStringLiteral("https://127.0.0.1:%1").arg(QString::fromLatin1(pret.mid(6)));
    const QString url = base + QStringLiteral("/fichiers/paquet.bin");
    EcrireFichier(dossier.filePath(QStringLiteral("maj.xml")),
                  QStringLiteral("<MiseAJour><URL>%1</URL><Version>11</Version><SousVersion>0</SousVersion>"
                                 "<Release>5</Release><SousRelease>7</SousRelease></MiseAJour>")
                      .arg(url)
                      .toUtf8());

    TypeParametresMajAuto parametres;
    parametres.UrlServiceWeb = base + QStringLiteral("/soapInfos.php");
    parametres.FichierAutorites = ca;
    parametres.CleVerification =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(publique), int(taillePublique)).toBase64());
    parametres.DossierTelechargement = dossier.path();
    const QString cible = dossier.filePath(QStringLiteral("recu.bin"));

    auto telecharger = [&] {
        const int fd = ::open(QFile::encodeName(cible).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int64_t progres = 0;
        TypeTransfertHttp t;
        t.Url = url;
        t.HttpsSeul = true;
        t.FichierAutorites = ca;
        t.TailleMaximale = parametres.TailleMaxPaquet;
        t.Progression = [&progres](int64_t ARecu, int64_t) {
            progres = ARecu;
            return true;
        };
        try {
            ExecuterTransfertHttp(t, fd);
        } catch (const Exception& e) {
            EchecBancMaj(e.Message());
        }
        ::fsync(fd);
        ::close(fd);
        if (progres != (100 << 20))
            EchecBancMaj(QStringLiteral("progression incomplète"));
    };
    auto curl = [&] {
        ExecuterBanc(QStringLiteral("curl"),
                     {QStringLiteral("-sS"), QStringLiteral("--cacert"), ca, QStringLiteral("-o"), cible, url});
    };
    auto etape = [&] {
        try {
            TMAJAuto session(false, TypeVersion({11, 0, 5, 6}), MajOR_VersionSuperieure, parametres);
            session.DemanderUrlMaj();
            session.TelechargeLaVersion();
        } catch (const Exception& e) {
            EchecBancMaj(e.Message());
        }
    };

    // Alternated, so that a slow moment of the machine falls on both.
    std::vector<double> nous, reference, complet;
    for (int i = 0; i < repetitions; ++i) {
        nous.push_back(Chrono(telecharger));
        reference.push_back(Chrono(curl));
        complet.push_back(Chrono(etape));
    }
    const double a = Mediane(nous), b = Mediane(reference), d = Mediane(complet);
    std::printf("telechargement 100 Mo avec progression : %.3f s, curl -o : %.3f s\n", a, b);
    std::printf("telechargement, signature et verification : %.3f s\n", d);
    std::printf("ratio majauto_telechargement_sur_curl %.3f (cible <= 1.3)\n", a / b);
    std::printf("ratio majauto_etape_complete_sur_curl %.3f (pour information)\n", d / b);
    ::kill(pid_t(serveur.processId()), SIGTERM);
    if (!serveur.waitForFinished(5000))
        serveur.kill();
    return 0;
}
