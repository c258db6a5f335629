// Fairness of the main thread between the protocol and HTTP: a protocol order's latency (an echo
// service call through the applicative interlocutor, 64 bytes, one logged connection) with and
// without a steady HTTP load on the same controller process. The load is wrk at full speed
// (two threads, 16 keep-alive connections) on the controller's HTTP server, whose requests go
// through the main thread as the protocol's orders do. The goal: the order's p99 under the load
// at most twice its p99 without it.
//
// One process: the controller (its application object, its generated base, its own protocol
// server on the loopback) runs on the main thread, pinned to cores 0 and 3 with the HTTP
// listener; the protocol peer is a thread of its own on cores 4 and 5; wrk runs on cores 1 and 2.
// Each run measures the quiet window and the loaded window in turn; the figures are medians.
// Options: --rapide, --repetitions N, --duree S (seconds of each window).

#include "bench/support/BancWrk.h"
#include "bench/support/ControleurEnProcessus.h"
#include "http/ServeurConnexionHttp.h"
#include "tests/load/ChargePair.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace orv;
namespace p = orv::pair;

namespace {

using Horloge = std::chrono::steady_clock;

constexpr const char* NomBanc = "bench_equite_http";
constexpr const char* MotDePasseSuperviseur = "spr-banc";
constexpr double CibleRatioP99 = 2.0;

[[noreturn]] void EchecEquite(const std::string& AMessage)
{
    banc_wrk::Echec(NomBanc, AMessage);
}

// The controller's own base file, its built-in users with the supervisor's password.
void CreerBase()
{
    banc::EnregistrerBaseControleur(*banc::OuvrirBaseControleur(MotDePasseSuperviseur));
}

std::string PageEquite()
{
    std::string page = "<html><head><title>Journaux</title></head><body><table>";
    for (int i = 0; i < 40; ++i)
        page += "<tr><td>Console_Evenements</td><td>2026-12-" + std::to_string(10 + i % 20) + ".log</td></tr>";
    return page + "</table></body></html>";
}

class TTraitementPageEquite : public TTraitementRequeteHttp
{
public:
    void ComposerReponse(IConnexionHttp& AConnexion) override
    {
        AConnexion.SetTexteReponse(QString::fromStdString(PageEquite()));
    }
};

// What the main thread built for the measure, freed by it before the controller stops.
struct TServeurHttpEquite
{
    TAiguilleurHttp Aiguilleur;
    TGestionnaireCompresseursHttp Compresseurs;
    std::unique_ptr<TServeurConnexionHttp> Serveur;
};

struct TParametresMesure
{
    uint16_t PortTcp = 0;
    p::GuidPair ListeEcho{};
    std::string UrlHttp;
    banc_wrk::TOptions Options;
};

std::unique_ptr<TServeurHttpEquite> GServeurHttp;

struct TFenetre
{
    double P50Us = 0;
    double P90Us = 0;
    double P99Us = 0;
    std::size_t Appels = 0;
};

TFenetre Quantiles(std::vector<double> ALatences)
{
    TFenetre f;
    f.Appels = ALatences.size();
    if (ALatences.empty())
        return f;
    std::sort(ALatences.begin(), ALatences.end());
    const auto rang = [&](double AQuantile) {
        const auto r = std::size_t(std::ceil(AQuantile * double(ALatences.size())));
        return ALatences[std::min(ALatences.size() - 1, r == 0 ? 0 : r - 1)];
    };
    f.P50Us = rang(0.50);
    f.P90Us = rang(0.90);
    f.P99Us = rang(0.99);
    return f;
}

void Mesurer(const TParametresMesure& AParametres)
{
    banc::TAppelEchoBanc echo(NomBanc, AParametres.PortTcp, MotDePasseSuperviseur, AParametres.ListeEcho);
    // Each call timed alone, one after the other, for the window's length.
    const auto fenetre = [&](std::chrono::milliseconds ADuree) {
        std::vector<double> latences;
        latences.reserve(200000);
        const auto fin = Horloge::now() + ADuree;
        while (Horloge::now() < fin) {
            const auto debut = Horloge::now();
            echo.Appeler();
            latences.push_back(std::chrono::duration<double, std::micro>(Horloge::now() - debut).count());
        }
        return Quantiles(std::move(latences));
    };
    const int duree = std::max(2, AParametres.Options.Duree);
    const auto mesure = std::chrono::milliseconds(duree * 1000 - 1000);
    std::printf("echo call of 64 B on one logged connection, timed call by call for %.1f s per window; wrk -t2 -c16 "
                "keep-alive GET on the same process's HTTP server; median of %d runs\n",
                double(mesure.count()) / 1000, AParametres.Options.Repetitions);
    std::fflush(stdout);
    // Warm-up of both roads.
    fenetre(std::chrono::milliseconds(500));
    banc_wrk::Wrk(NomBanc, AParametres.UrlHttp, 1);

    std::vector<double> calmes, charges, calmes50, charges50, debitsHttp;
    for (int r = 0; r < AParametres.Options.Repetitions; ++r) {
        const TFenetre calme = fenetre(mesure);
        banc_wrk::TMesure http;
        std::thread charge([&] { http = banc_wrk::Wrk(NomBanc, AParametres.UrlHttp, duree); });
        // The load is steady before the window opens and still on when it closes.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const TFenetre chargee = fenetre(mesure);
        charge.join();
        std::printf("  run %d: quiet p50 %.0f p90 %.0f p99 %.0f us (%zu calls); under HTTP load p50 %.0f p90 %.0f "
                    "p99 %.0f us (%zu calls), HTTP %.0f req/s (p99 %s)\n",
                    r + 1, calme.P50Us, calme.P90Us, calme.P99Us, calme.Appels, chargee.P50Us, chargee.P90Us,
                    chargee.P99Us, chargee.Appels, http.RequetesParSeconde, http.Latence99.c_str());
        std::fflush(stdout);
        calmes.push_back(calme.P99Us);
        charges.push_back(chargee.P99Us);
        calmes50.push_back(calme.P50Us);
        charges50.push_back(chargee.P50Us);
        debitsHttp.push_back(http.RequetesParSeconde);
    }
    const double calme = banc_wrk::Mediane(calmes);
    const double chargee = banc_wrk::Mediane(charges);
    const double ratio = calme > 0 ? chargee / calme : 0;
    std::printf("protocol_order_p99_quiet: %.0f us (p50 %.0f us)\n", calme, banc_wrk::Mediane(calmes50));
    std::printf("protocol_order_p99_http_load: %.0f us (p50 %.0f us), HTTP %.0f req/s\n", chargee,
                banc_wrk::Mediane(charges50), banc_wrk::Mediane(debitsHttp));
    std::printf("fairness_p99_ratio: %.2f (goal <= %.2f: %s)\n", ratio, CibleRatioP99,
                ratio <= CibleRatioP99 ? "met" : "NOT met");
    std::fflush(stdout);
}

// Once the controller serves with the echo service: the HTTP server starts on a loopback port.
std::function<void()> Demarrer(const banc_wrk::TOptions& AOptions, uint16_t APortTcp, const p::GuidPair& AListeEcho)
{
    GServeurHttp = std::make_unique<TServeurHttpEquite>();
    GServeurHttp->Aiguilleur.AjouterLienUrl(TypeGenreRequeteHttp::GRH_Get, QStringLiteral("log.html"),
                                            std::make_unique<TTraitementPageEquite>());
    GServeurHttp->Serveur =
        std::make_unique<TServeurConnexionHttp>(QStringLiteral("http://127.0.0.1:0/ov/administration/controleur/"),
                                                nullptr, &GServeurHttp->Compresseurs, &GServeurHttp->Aiguilleur, false);
    GServeurHttp->Serveur->SetRacineServeur(QStringLiteral("/ov/administration/controleur"));
    GServeurHttp->Serveur->SetServiceActif(true);
    if (!GServeurHttp->Serveur->GetServiceActif() || GServeurHttp->Serveur->GetPortEcoute() == 0)
        EchecEquite("the HTTP server could not bind");

    TParametresMesure parametres;
    parametres.Options = AOptions;
    parametres.PortTcp = APortTcp;
    parametres.ListeEcho = AListeEcho;
    parametres.UrlHttp = "http://127.0.0.1:" + std::to_string(GServeurHttp->Serveur->GetPortEcoute()) +
                         "/ov/administration/controleur/log.html";
    return [parametres] { Mesurer(parametres); };
}

} // namespace

int main(int argc, char** argv)
{
    const banc_wrk::TOptions options = banc_wrk::LireOptions(NomBanc, argc, argv);
    if (::access("/usr/bin/wrk", X_OK) != 0)
        EchecEquite("/usr/bin/wrk is missing (scripts/install-deps installs it)");
    banc::TControleurEnProcessus controleur;
    controleur.Nom = NomBanc;
    controleur.CreerBase = CreerBase;
    controleur.Demarrer = [options](uint16_t APortTcp, const p::GuidPair& AListeEcho) {
        return Demarrer(options, APortTcp, AListeEcho);
    };
    controleur.Liberer = [] { GServeurHttp.reset(); };
    return banc::ExecuterControleurEnProcessus(controleur);
}
