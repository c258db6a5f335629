// The HTTP listener against nginx, measured by wrk from outside, in the same run: keep-alive GET
// of the same bytes at 16 connections, the listener answering on its own thread, nginx
// ("daemon off; master_process off", one process, a generated configuration serving a file of
// those bytes). Both servers run on the same core, wrk on two others; each figure is the median
// of a few runs, the measure and its baseline alternated; the cores are numbered within those the
// benchmark is started on (taskset). Both servers listen on the loopback only; nginx is started
// here and ended by its process id.
// Options: --rapide (short runs), --repetitions N, --duree S (seconds per run).

#include "bench/support/BancWrk.h"
#include "platform/http/EcouteurHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace orv;

namespace {

constexpr int CoeurServeurs = 0;
constexpr int CoeursWrk[] = {1, 2};
constexpr double CibleRatio = 0.7;

[[noreturn]] void EchecBanc(const std::string& AMessage)
{
    banc_wrk::Echec("bench_http", AMessage);
}

using banc_wrk::Epingler;

uint16_t PortLibre()
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t taille = sizeof(a);
    uint16_t port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &taille) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// A page of the size of the journal list, the same bytes for both servers.
std::string PageBanc()
{
    std::string page = "<html><head><title>Journaux</title></head><body><table>\n";
    for (int i = 0; page.size() < 4000; ++i)
        page += "<tr><td>Journal " + std::to_string(i) + "</td><td>actif</td><td>12 345 octets</td></tr>\n";
    return page + "</table></body></html>\n";
}

} // namespace

int main(int argc, char** argv)
{
    const banc_wrk::TOptions options = banc_wrk::LireOptions("bench_http", argc, argv);
    const int repetitions = options.Repetitions;
    const int duree = options.Duree;
    for (const char* programme : {"/usr/bin/wrk", "/usr/sbin/nginx"})
        if (::access(programme, X_OK) != 0)
            EchecBanc(std::string(programme) + " is missing (scripts/install-deps installs it)");
    ::signal(SIGPIPE, SIG_IGN);

    const std::string page = PageBanc();
    // The listener thread inherits the core it is started on.
    Epingler(0, {CoeurServeurs});
    TEcouteurHttp ecouteur({}, [&page](const TypeRequeteHttpEcouteur& ARequete) {
        TReponseHttpEcouteur r;
        r.Entetes.push_back({"Content-Type", "text/html"});
        r.Entetes.push_back({"Server", "ORVENTA 2013 - 0.5.6"});
        r.Corps = page;
        ARequete->Repondre(std::move(r));
    });
    if (ecouteur.AjouterUrl("http://127.0.0.1:0/ov/administration/controleur/") != CodesEcouteurHttp::Succes)
        EchecBanc("the listener could not bind the loopback");
    ecouteur.Demarrer();
    banc_wrk::EpinglerSurCoeursDonnes(0);
    const uint16_t portNginx = PortLibre();
    banc_wrk::TNginx nginx("bench_http", page, portNginx, {CoeurServeurs});
    const std::string chemin = "/ov/administration/controleur/log.html";
    const std::string urlEcouteur = "http://127.0.0.1:" + std::to_string(ecouteur.DernierPortLie()) + chemin;
    const std::string urlNginx = "http://127.0.0.1:" + std::to_string(portNginx) + chemin;

    std::printf(
        "keep-alive GET of %zu bytes, wrk -t2 -c16 -d%ds on cores %s; servers on core %s; median of %d runs, "
        "alternated\n",
        page.size(), duree, banc_wrk::NomsCoeurs({CoeursWrk[0], CoeursWrk[1]}).c_str(),
        banc_wrk::NomsCoeurs({CoeurServeurs}).c_str(), repetitions);
    // Warm-up: connections, caches, the first pages of both.
    banc_wrk::Wrk("bench_http", urlEcouteur, 1);
    banc_wrk::Wrk("bench_http", urlNginx, 1);
    std::vector<double> ecouteurs;
    std::vector<double> nginxs;
    for (int i = 0; i < repetitions; ++i) {
        const auto e = banc_wrk::Wrk("bench_http", urlEcouteur, duree);
        const auto n = banc_wrk::Wrk("bench_http", urlNginx, duree);
        std::printf("  run %d: listener %.0f req/s (p99 %s), nginx %.0f req/s (p99 %s)\n", i + 1, e.RequetesParSeconde,
                    e.Latence99.c_str(), n.RequetesParSeconde, n.Latence99.c_str());
        ecouteurs.push_back(e.RequetesParSeconde);
        nginxs.push_back(n.RequetesParSeconde);
    }
    const double e = banc_wrk::Mediane(ecouteurs);
    const double n = banc_wrk::Mediane(nginxs);
    const double ratio = n > 0 ? e / n : 0;
    std::printf("http_get_keepalive_16: listener %.0f req/s, nginx %.0f req/s, ratio %.2f (goal >= %.2f: %s)\n", e, n,
                ratio, CibleRatio, ratio >= CibleRatio ? "met" : "NOT met");
    return 0;
}
