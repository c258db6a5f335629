// The HTTP server through its main-thread hand-off against the listener answering on its own
// thread, measured by wrk in the same run: keep-alive GET of the same page at 16 connections.
// The hand-off costs two queued crossings per request; the goal is at least half the listener's
// rate. Both servers live in this process, on cores 0 and 3; wrk runs on cores 1 and 2 (numbered
// within the cores the benchmark is started on).

#include "bench/support/BancWrk.h"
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

// Compares the request rates of two servers that answer the same GET with the same page: one that
// needs the main thread's event loop, one that answers straight from a listener callback. main
// binds both to loopback ports, then calls MesurerPendantBoucle on each in turn; that function
// runs wrk from a side thread and keeps the main loop turning until wrk is done. The medians of
// the runs give the ratio that is printed against this constant.
constexpr double CibleRatioServeur = 0.5;

[[noreturn]] void EchecBancServeur(const std::string& AMessage)
{
    banc_wrk::Echec("bench_serveur_http", AMessage);
}

// Forty rows; the day runs from 10 to 29 and then repeats (i = 25 gives 15), so every row has the
// same length.
std::string PageServeurBanc()
{
    std::string page = "<html><head><title>Journaux</title></head><body><table>";
    for (int i = 0; i < 40; ++i)
        page += "<tr><td>Console_Evenements</td><td>2026-12-" + std::to_string(10 + i % 20) + ".log</td></tr>";
    return page + "</table></body></html>";
}

// wrk in a thread of its own while the main thread runs the event loop the server needs.
banc_wrk::TMesure MesurerPendantBoucle(const std::string& AUrl, int ADuree)
{
    banc_wrk::TMesure m;
    std::thread mesure([&] {
        m = banc_wrk::Wrk("bench_serveur_http", AUrl, ADuree);
        // Queued, so the quit runs inside the main loop: if wrk returns before exec() has started,
        // the event waits for it, whereas a direct quit() would be lost and exec() would not
        // return.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    // Only after the join may m be read, as the other thread writes it.
    mesure.join();
    return m;
}

class TTraitementPageBanc : public TTraitementRequeteHttp
{
public:
    // Builds the page anew for each request, while the listener's callback reuses one string; that
    // work counts in the server's rate.
    void ComposerReponse(IConnexionHttp& AConnexion) override
    {
        AConnexion.SetTexteReponse(QString::fromStdString(PageServeurBanc()));
    }
};

} // namespace

int main(int argc, char** argv)
{
    const banc_wrk::TOptions options = banc_wrk::LireOptions("bench_serveur_http", argc, argv);
    const int repetitions = options.Repetitions;
    const int duree = options.Duree;
    if (::access("/usr/bin/wrk", X_OK) != 0)
        EchecBancServeur("/usr/bin/wrk is missing (scripts/install-deps installs it)");
    ::signal(SIGPIPE, SIG_IGN);
    // Done before the servers start, because on Linux a new thread inherits the affinity of the
    // one that creates it.
    banc_wrk::Epingler(0, {0, 3});
    // Qt keeps references to argc and argv, so these locals must live as long as the application.
    int argcQt = 1;
    char nom[] = "bench_serveur_http";
    char* argvQt[] = {nom, nullptr};
    QCoreApplication application(argcQt, argvQt);
    TPorteeUnites unites;

    const std::string page = PageServeurBanc();
    // Captures page by reference, so page is declared first and outlives the listener.
    TEcouteurHttp ecouteur({}, [&page](const TypeRequeteHttpEcouteur& ARequete) {
        TReponseHttpEcouteur r;
        r.Entetes = {{"Content-Type", "text/html; charset=utf-8"}};
        r.Corps = page;
        ARequete->Repondre(std::move(r));
    });
    // Port 0 lets the system choose a free port, read back below for the URLs.
    if (ecouteur.AjouterUrl("http://127.0.0.1:0/ov/") != CodesEcouteurHttp::Succes)
        EchecBancServeur("the listener could not bind");
    ecouteur.Demarrer();

    TAiguilleurHttp aiguilleur;
    aiguilleur.AjouterLienUrl(TypeGenreRequeteHttp::GRH_Get, QStringLiteral("log.html"),
                              std::make_unique<TTraitementPageBanc>());
    TGestionnaireCompresseursHttp compresseurs;
    TServeurConnexionHttp serveur(QStringLiteral("http://127.0.0.1:0/ov/administration/controleur/"), nullptr,
                                  &compresseurs, &aiguilleur, false);
    serveur.SetRacineServeur(QStringLiteral("/ov/administration/controleur"));
    serveur.SetServiceActif(true);
    if (!serveur.GetServiceActif() || serveur.GetPortEcoute() == 0)
        EchecBancServeur("the server could not bind");

    // This path falls under the listener's /ov/ prefix and is also the server's root plus
    // log.html, so wrk asks both for the same path.
    const std::string chemin = "/ov/administration/controleur/log.html";
    const std::string urlEcouteur = "http://127.0.0.1:" + std::to_string(ecouteur.DernierPortLie()) + chemin;
    const std::string urlServeur = "http://127.0.0.1:" + std::to_string(serveur.GetPortEcoute()) + chemin;
    std::printf(
        "keep-alive GET of %zu bytes, wrk -t2 -c16 -d%ds on cores %s; servers on cores %s; median of %d runs\n",
        page.size(), duree, banc_wrk::NomsCoeurs({1, 2}).c_str(), banc_wrk::NomsCoeurs({0, 3}).c_str(), repetitions);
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
    const double s = banc_wrk::Mediane(serveurs);
    const double e = banc_wrk::Mediane(ecouteurs);
    // A listener median of 0 gives ratio 0, reported as not met, instead of a division by zero;
    // 60000 against 100000 gives 0.60, met.
    const double ratio = e > 0 ? s / e : 0;
    std::printf("http_handoff_keepalive_16: server %.0f req/s, listener %.0f req/s, ratio %.2f (goal >= %.2f: %s)\n", s,
                e, ratio, CibleRatioServeur, ratio >= CibleRatioServeur ? "met" : "NOT met");
    serveur.SetServiceActif(false);
    ecouteur.Arreter();
    return 0;
}
