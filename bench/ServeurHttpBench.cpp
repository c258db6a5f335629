// The HTTP server through its main-thread hand-off against the listener answering on its own
// thread, measured by wrk in the same run: keep-alive GET of the same page at 16 connections.
// The hand-off costs two queued crossings per request; the goal is at least half the listener's
// rate. Both servers live in this process, on cores 0 and 3; wrk runs on cores 1 and 2.

#include "http/ServeurConnexionHttp.h"
#include "platform/Unites.h"

#include <QCoreApplication>

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace orv;

namespace {

constexpr double CibleRatioServeur = 0.5;

[[noreturn]] void EchecBancServeur(const std::string& AMessage)
{
    std::fprintf(stderr, "bench_serveur_http: %s\n", AMessage.c_str());
    std::exit(1);
}

void EpinglerServeur(pid_t APid, std::initializer_list<int> ACoeurs)
{
    cpu_set_t ensemble;
    CPU_ZERO(&ensemble);
    const int nombre = int(std::thread::hardware_concurrency());
    for (int c : ACoeurs)
        if (c < nombre)
            CPU_SET(c, &ensemble);
    if (CPU_COUNT(&ensemble) > 0)
        ::sched_setaffinity(APid, sizeof(ensemble), &ensemble);
}

std::string PageServeurBanc()
{
    std::string page = "<html><head><title>Journaux</title></head><body><table>";
    for (int i = 0; i < 40; ++i)
        page += "<tr><td>Console_Evenements</td><td>2026-12-" + std::to_string(10 + i % 20) + ".log</td></tr>";
    return page + "</table></body></html>";
}

struct TMesureWrkServeur
{
    double RequetesParSeconde = 0;
    std::string Latence99;
};

TMesureWrkServeur WrkServeur(const std::string& AUrl, int ADuree)
{
    const std::string sortie = "/tmp/orv-bench-wrk-serveur-" + std::to_string(::getpid()) + ".txt";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        EpinglerServeur(0, {1, 2});
        const int fd = ::open(sortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        const std::string d = "-d" + std::to_string(ADuree) + "s";
        ::execl("/usr/bin/wrk", "wrk", "-t2", "-c16", d.c_str(), "--latency", AUrl.c_str(), nullptr);
        ::_exit(127);
    }
    int statut = 0;
    ::waitpid(pid, &statut, 0);
    std::string texte;
    if (FILE* f = std::fopen(sortie.c_str(), "r")) {
        char tampon[4096];
        std::size_t n;
        while ((n = std::fread(tampon, 1, sizeof(tampon), f)) > 0)
            texte.append(tampon, n);
        std::fclose(f);
    }
    ::unlink(sortie.c_str());
    if (!WIFEXITED(statut) || WEXITSTATUS(statut) != 0)
        EchecBancServeur("wrk failed: " + texte);
    if (texte.find("Non-2xx") != std::string::npos || texte.find("Socket errors") != std::string::npos)
        EchecBancServeur("wrk saw errors: " + texte);
    TMesureWrkServeur m;
    std::smatch trouve;
    if (std::regex_search(texte, trouve, std::regex(R"(Requests/sec:\s+([0-9.]+))")))
        m.RequetesParSeconde = std::stod(trouve[1]);
    if (std::regex_search(texte, trouve, std::regex(R"(99%\s+(\S+))")))
        m.Latence99 = trouve[1];
    return m;
}

// wrk in a thread of its own while the main thread runs the event loop the server needs.
TMesureWrkServeur MesurerPendantBoucle(const std::string& AUrl, int ADuree)
{
    TMesureWrkServeur m;
    std::thread mesure([&] {
        m = WrkServeur(AUrl, ADuree);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    mesure.join();
    return m;
}

class TTraitementPageBanc : public TTraitementRequeteHttp
{
public:
    void ComposerReponse(IConnexionHttp& AConnexion) override
    {
        AConnexion.SetTexteReponse(QString::fromStdString(PageServeurBanc()));
    }
};

double MedianeServeur(std::vector<double> AValeurs)
{
    std::sort(AValeurs.begin(), AValeurs.end());
    return AValeurs[AValeurs.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    int repetitions = 3;
    int duree = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rapide") == 0) {
            repetitions = 1;
            duree = 2;
        } else if (std::strcmp(argv[i], "--repetitions") == 0 && i + 1 < argc) {
            repetitions = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--duree") == 0 && i + 1 < argc) {
            duree = std::max(1, std::atoi(argv[++i]));
        } else if (std::strncmp(argv[i], "--benchmark", 11) == 0) {
            continue; // scripts/bench passes the benchmark library's options to every program
        } else {
            EchecBancServeur(std::string("unknown option ") + argv[i] + " (--rapide, --repetitions N, --duree S)");
        }
    }
    if (::access("/usr/bin/wrk", X_OK) != 0)
        EchecBancServeur("/usr/bin/wrk is missing (scripts/install-deps installs it)");
    ::signal(SIGPIPE, SIG_IGN);
    EpinglerServeur(0, {0, 3});
    int argcQt = 1;
    char nom[] = "bench_serveur_http";
    char* argvQt[] = {nom, nullptr};
    QCoreApplication application(argcQt, argvQt);
    TPorteeUnites unites;

    const std::string page = PageServeurBanc();
    TEcouteurHttp ecouteur({}, [&page](const TypeRequeteHttpEcouteur& ARequete) {
        TReponseHttpEcouteur r;
        r.Entetes = {{"Content-Type", "text/html; charset=utf-8"}};
        r.Corps = page;
        ARequete->Repondre(std::move(r));
    });
    if (ecouteur.AjouterUrl("http://127.0.0.1:0/ov/") != CodesEcouteurHttp::Succes)
        EchecBancServeur("the listener could not bind");
    ecouteur.Demarrer();

    TAiguilleurHttp aiguilleur;
    aiguilleur.AjouterLienUrl(TypeGenreRequeteHttp::GRH_Get, QStringLiteral("log.html"), std::make_unique<TTraitementPageBanc>());
    TGestionnaireCompresseursHttp compresseurs;
    TServeurConnexionHttp serveur(QStringLiteral("http://127.0.0.1:0/ov/administration/controleur/"), nullptr,
                                  &compresseurs, &aiguilleur, false);
    serveur.SetRacineServeur(QStringLiteral("/ov/administration/controleur"));
    serveur.SetServiceActif(true);
    if (!serveur.GetServiceActif() || serveur.GetPortEcoute() == 0)
        EchecBancServeur("the server could not bind");

    const std::string chemin = "/ov/administration/controleur/log.html";
    const std::string urlEcouteur = "http://127.0.0.1:" + std::to_string(ecouteur.DernierPortLie()) + chemin;
    const std::string urlServeur = "http://127.0.0.1:" + std::to_string(serveur.GetPortEcoute()) + chemin;
    std::printf("keep-alive GET of %zu bytes, wrk -t2 -c16 -d%ds on cores 1,2; servers on cores 0,3; median of %d runs\n",
                page.size(), duree, repetitions);
    MesurerPendantBoucle(urlServeur, 1); // warm-up
    std::vector<double> serveurs;
    std::vector<double> ecouteurs;
    for (int i = 0; i < repetitions; ++i) {
        const auto s = MesurerPendantBoucle(urlServeur, duree);
        const auto e = MesurerPendantBoucle(urlEcouteur, duree);
        std::printf("  run %d: main-thread server %.0f req/s (p99 %s), listener alone %.0f req/s (p99 %s)\n", i + 1,
                    s.RequetesParSeconde, s.Latence99.c_str(), e.RequetesParSeconde, e.Latence99.c_str());
        serveurs.push_back(s.RequetesParSeconde);
        ecouteurs.push_back(e.RequetesParSeconde);
    }
    const double s = MedianeServeur(serveurs);
    const double e = MedianeServeur(ecouteurs);
    const double ratio = e > 0 ? s / e : 0;
    std::printf("http_handoff_keepalive_16: server %.0f req/s, listener %.0f req/s, ratio %.2f (goal >= %.2f: %s)\n", s, e,
                ratio, CibleRatioServeur, ratio >= CibleRatioServeur ? "met" : "NOT met");
    serveur.SetServiceActif(false);
    ecouteur.Arreter();
    return 0;
}
