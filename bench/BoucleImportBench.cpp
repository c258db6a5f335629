// The controller's main loop during an LDAP import of 100,000 users from Debian's slapd: the
// longest stall of the loop (the longest a call posted to it every 2 ms waited to run) and the
// supervisor's login answer time meanwhile, the import run as it used to (the directory read on
// the main thread, row after row) and as the screens run it now (read on a worker, written in
// slices between turns of the loop), in the same run, with a login's time on the quiet
// controller for scale. Goal: no stall over 50 ms with the import read on the worker.
//
// One process: the controller on the main thread (bench/support/ControleurEnProcessus.h), the
// import started there by a posted call, the probe and the logins on threads of their own.
// Each way imports its own 100,000 users (units "avant" and "apres" of the directory) into the
// controller's base, so both create users. Option: --utilisateurs N (100,000 by default).

#include "bench/support/AnnuaireImportBanc.h"
#include "bench/support/ControleurEnProcessus.h"
#include "importexport/ImportParTranches.h"
#include "network/I_GestionUtilisateurConnecte.h"
#include "tests/load/ChargePair.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

using namespace orv;
using namespace orv::banc;
namespace p = orv::pair;

namespace {

using Horloge = std::chrono::steady_clock;

constexpr const char* NomBanc = "bench_boucle_import";
constexpr const char* MotDePasseSuperviseur = "spr-banc";
constexpr double CibleBlocageMs = 50;

int GUtilisateurs = 100000;
TAnnuaireBanc* GAnnuaire = nullptr;

void CreerBase()
{
    EnregistrerBaseControleur(*OuvrirBaseControleur(MotDePasseSuperviseur));
}

double Ms(Horloge::duration ADuree)
{
    return std::chrono::duration<double, std::milli>(ADuree).count();
}

// On the main thread: the users of one unit imported into the controller's base as the
// supervisor, the directory read there (AParTranches false) or on a worker.
void Importer(const QString& AUnite, bool AParTranches)
{
    Ref<IGestionUtilisateurConnecte> connecte = GetExtensionInterface<IGestionUtilisateurConnecte>();
    std::optional<TPorteeContexteUtilisateurConnecte> portee;
    if (connecte) {
        portee.emplace(*connecte);
        connecte->DefinirSuperUtilisateur();
    }
    auto import = CreerImportExport<TImportUtilisateurs>();
    std::unique_ptr<TSourceImportLDAP> source = SourceAnnuaire(*GAnnuaire, AUnite);
    auto correspondance = Correspondance(*import, Attributs());
    const int32_t acceptees =
        AParTranches ? LancerImportParTranches(*import, *source, *correspondance, import->HandlerComptage(), nullptr)
                     : import->LancerImport(*source, *correspondance, import->HandlerComptage());
    if (acceptees != GUtilisateurs ||
        import->RecupererRapportFinal() != QStringLiteral("\r\n- %1 utilisateurs ont été ajoutés").arg(GUtilisateurs))
        banc_wrk::Echec(NomBanc, "the import: " + import->RecupererRapportFinal().toStdString());
}

struct TMesureImport
{
    double DureeS = 0;
    double BlocageMaxMs = 0;
    double LoginMaxMs = 0;
    double LoginMedianMs = 0;
    int Logins = 0;
};

// One login of the supervisor, from the connection to the answer.
double Login(uint16_t APortTcp)
{
    charge::ParametresCharge parametres;
    parametres.Port = APortTcp;
    parametres.DelaiMs = 600000;
    parametres.Utilisateurs = {p::DonneesLogin::Client("SPR", MotDePasseSuperviseur)};
    charge::ResultatCharge resultat;
    const auto debut = Horloge::now();
    auto pairs = charge::OuvrirSessions(parametres, 1, resultat);
    const double ms = Ms(Horloge::now() - debut);
    if (pairs.empty())
        banc_wrk::Echec(NomBanc, "the supervisor does not log in: " +
                                     (resultat.Erreurs.empty() ? std::string() : resultat.Erreurs[0]));
    return ms;
}

// On the measure's thread: the import started on the main thread, and while it runs, a call
// posted to the loop every 2 ms and logins one after the other.
TMesureImport Mesurer(uint16_t APortTcp, const QString& AUnite, bool AParTranches)
{
    std::atomic<bool> fini{false};
    std::atomic<int64_t> blocageMaxNs{0};
    Horloge::time_point debut;
    Horloge::time_point fin;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            debut = Horloge::now();
            Importer(AUnite, AParTranches);
            fin = Horloge::now();
            fini = true;
        },
        Qt::QueuedConnection);
    std::thread sonde([&] {
        std::atomic<int> enAttente{0};
        while (!fini) {
            const auto poste = Horloge::now();
            ++enAttente;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [&, poste] {
                    const int64_t ns =
                        std::chrono::duration_cast<std::chrono::nanoseconds>(Horloge::now() - poste).count();
                    int64_t ancien = blocageMaxNs;
                    while (ns > ancien && !blocageMaxNs.compare_exchange_weak(ancien, ns)) {
                    }
                    --enAttente;
                },
                Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Every call posted has run before the figures are read.
        while (enAttente > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    std::vector<double> logins;
    while (!fini) {
        logins.push_back(Login(APortTcp));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    sonde.join();
    TMesureImport m;
    m.DureeS = std::chrono::duration<double>(fin - debut).count();
    m.BlocageMaxMs = double(blocageMaxNs) / 1e6;
    m.LoginMaxMs = logins.empty() ? 0 : *std::max_element(logins.begin(), logins.end());
    m.LoginMedianMs = banc_wrk::Mediane(logins);
    m.Logins = int(logins.size());
    return m;
}

void Afficher(const char* ALibelle, const TMesureImport& AMesure)
{
    std::printf("%-58s %8.3f s, longest stall %9.1f ms, login max %9.1f ms, median %8.1f ms (%d logins)\n", ALibelle,
                AMesure.DureeS, AMesure.BlocageMaxMs, AMesure.LoginMaxMs, AMesure.LoginMedianMs, AMesure.Logins);
}

void Mesure(uint16_t APortTcp)
{
    std::vector<double> calme;
    for (int i = 0; i < 20; ++i)
        calme.push_back(Login(APortTcp));
    const TMesureImport avant = Mesurer(APortTcp, QStringLiteral("avant"), false);
    const TMesureImport apres = Mesurer(APortTcp, QStringLiteral("apres"), true);
    std::printf("supervisor's login on the quiet controller: median %.1f ms\n", banc_wrk::Mediane(calme));
    char libelle[96];
    std::snprintf(libelle, sizeof libelle, "LDAP import of %d users, read on the main thread", GUtilisateurs);
    Afficher(libelle, avant);
    std::snprintf(libelle, sizeof libelle, "LDAP import of %d users, read on a worker", GUtilisateurs);
    Afficher(libelle, apres);
    std::printf("ratio %-60s %8.2f\n", "longest stall, worker / 50 ms (goal <= 1)",
                apres.BlocageMaxMs / CibleBlocageMs);
    std::printf("ratio %-60s %8.2f\n", "longest stall, main thread / worker", avant.BlocageMaxMs / apres.BlocageMaxMs);
    std::printf("ratio %-60s %8.2f\n", "import time, worker / main thread", apres.DureeS / avant.DureeS);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--utilisateurs") == 0)
            GUtilisateurs = std::max(1, std::atoi(argv[i + 1]));
    std::printf("starting slapd with 2 x %d users...\n", GUtilisateurs);
    std::fflush(stdout);
    TAnnuaireBanc annuaire(GUtilisateurs, {QStringLiteral("avant"), QStringLiteral("apres")});
    GAnnuaire = &annuaire;
    TControleurEnProcessus controleur;
    controleur.Nom = NomBanc;
    controleur.CreerBase = CreerBase;
    controleur.Demarrer = [](uint16_t APortTcp, const p::GuidPair&) { return [APortTcp] { Mesure(APortTcp); }; };
    return ExecuterControleurEnProcessus(controleur);
}
