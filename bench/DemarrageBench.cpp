// From the start to the first identification over the generated base of 100,000 users
// (bench/support/BaseUtilisateursGeneree.h), in this process with the file in the system's
// cache: the running base's manager made over the file and loaded as the controller's launch
// does it (Charger(True)), the identification keys started on other threads as the server's
// activation starts them, then the first identification's search, which takes them (waiting
// for those not yet made). Also the start alone, up to the moment the server can answer (the
// keys still being made). Measured in the same run against:
// - the same start as it was before: the file rewritten whole after the load whatever its
//   version, then keys for both forms kept for OpenSSL, keyed for every user at every search;
// - reading the file's bytes into memory (the least a start can cost).
// The load of the file alone (Chargement) is the part of the start that the file's reading, the
// records' conversion and the indexes take, without the keys made beside it; measured again with
// each unique key looked for at each article's creation, as before the tables looked for them once
// at their batch's end.
// The memory of the loaded base is bench_base_utilisateurs's (measured in child processes).

#include "bench/support/Bancs.h"
#include "bench/support/BaseUtilisateursGeneree.h"
#include "controller/CacheClesIdentification.h"
#include "network/ChiffrementClientServeur.h"
#include "tables/file/NetXi.h"
#include "tables/memory/IndexXi.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/TableUTI_AffectationUtilisateur.h"
#include "userbase/TableUTI_Utilisateur.h"
#include "userbase/tests/NetBaseUTIEssai.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace orv;

namespace {

constexpr int NombreUtilisateurs = 100000;
const uint8_t Masque[16] = {3, 9, 1, 30, 12, 5, 7, 22, 18, 0, 27, 14, 11, 2, 25, 16};

// The base's file, written once, and the identification block of its last user.
struct TFichier
{
    QTemporaryDir Dossier{QString::fromLocal8Bit(qgetenv("BENCH_DIR")).isEmpty()
                              ? QDir::tempPath() + QStringLiteral("/banc-XXXXXX")
                              : QString::fromLocal8Bit(qgetenv("BENCH_DIR")) + QStringLiteral("/banc-XXXXXX")};
    QString Nom;
    QByteArray Bloc;
    int64_t Octets = 0;
    TFichier()
    {
        Nom = Dossier.filePath(QStringLiteral("base.profils"));
        {
            PaireUTI paire;
            Ref<IErreur> erreur;
            paire.Base->Creer(Nom, {}, erreur, nullptr, 0, 0, 0, nullptr, nullptr);
            if (erreur || !paire.Base->EstChargee())
                Sortir("Creer");
            Ref<ITransactionBase> transaction;
            paire.Base->CreerTransaction(false, transaction);
            banc::RemplirBaseUtilisateurs(*paire.BaseXi, 0, NombreUtilisateurs);
            transaction->Valider();
            if (!paire.Base->Compacter())
                Sortir("Compacter");
        }
        Octets = Taille(Nom);
        TChiffreurClientServeur chiffreur(banc::UtilisateurGenere(NombreUtilisateurs - 1).LoginUtilisateur,
                                          TypeLoginChiffre());
        Bloc = chiffreur.Chiffrer(Masque, int(sizeof(Masque)));
        std::printf("start_file_bytes %lld\n", static_cast<long long>(Octets));
    }
};

TFichier& Fichier()
{
    static TFichier fichier;
    return fichier;
}

// One start: the manager over the file, loaded, then the first identification (unless
// AJusquAuService: the start stops once the server could answer).
// The processor time of every thread of this process: on a loaded machine the wall time says
// more of the neighbours than of the start.
double Ms(const timespec& AT)
{
    return double(AT.tv_sec) * 1e3 + double(AT.tv_nsec) / 1e6;
}

double TempsProcesseurDemarrageMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return Ms(t);
}

double MedianeMs(std::vector<double> AValeurs)
{
    std::sort(AValeurs.begin(), AValeurs.end());
    return AValeurs.empty() ? 0 : AValeurs[AValeurs.size() / 2];
}

// The start's load of the base file, as the controller makes it.
Ref<TGestionBaseUtilisateurs> ChargerBaseDemarrage(TInstanciateurUTIEssai& AInstanciateur, const TFichier& AFichier)
{
    Ref<TGestionBaseUtilisateurs> gestion =
        CreerRef<TGestionBaseUtilisateurs>(&AInstanciateur, nullptr, nullptr, AFichier.Nom);
    gestion->CreerBases();
    if (!gestion->Charger(true))
        Sortir("Charger");
    return gestion;
}

void Demarrer(benchmark::State& AEtat, bool AAvant, bool AJusquAuService = false)
{
    TFichier& f = Fichier();
    Ref<TInstanciateurUTIEssai> instanciateur = CreerRef<TInstanciateurUTIEssai>();
    double processeurMs = 0;
    auto finProcesseur = qScopeGuard([&] {
        AEtat.counters["cpu_all_threads_ms"] = processeurMs / double(std::max<int64_t>(1, AEtat.iterations()));
    });
    for (auto _ : AEtat) {
        const double debutProcesseur = TempsProcesseurDemarrageMs();
        Ref<TGestionBaseUtilisateurs> gestion = ChargerBaseDemarrage(*instanciateur, f);
        if (AAvant && !gestion->Enregistrer())
            Sortir("Enregistrer");
        TXiUtilisateur& table = *gestion->GetBaseXiUTI()->XiUtilisateur();
        TCacheClesIdentification cache(AAvant ? TypeMoteurAes::maOpenSSL : aes_cles::MoteurParDefaut());
        if (!AAvant)
            cache.PreparerEnFond(table);
        if (AJusquAuService) {
            processeurMs += TempsProcesseurDemarrageMs() - debutProcesseur;
            AEtat.PauseTiming();
            benchmark::DoNotOptimize(
                cache.Candidats(table, f.Bloc.constData(), int(f.Bloc.size()), TypeFormeCleIdentification::fciClient));
            gestion->LibererBases();
            gestion = nullptr;
            AEtat.ResumeTiming();
            continue;
        }
        if (cache.Candidats(table, f.Bloc.constData(), int(f.Bloc.size()), TypeFormeCleIdentification::fciClient)
                .size() != 1)
            AEtat.SkipWithError("the sender was not found");
        // Before, both forms' keys were made at the first search.
        if (AAvant)
            benchmark::DoNotOptimize(
                cache.Candidats(table, f.Bloc.constData(), int(f.Bloc.size()), TypeFormeCleIdentification::fciServeur));
        processeurMs += TempsProcesseurDemarrageMs() - debutProcesseur;
        AEtat.PauseTiming();
        gestion->LibererBases();
        gestion = nullptr;
        AEtat.ResumeTiming();
    }
}
void Demarrage_Actuel(benchmark::State& AEtat)
{
    Demarrer(AEtat, false);
}
void Demarrage_Avant(benchmark::State& AEtat)
{
    Demarrer(AEtat, true);
}
void Demarrage_JusquAuService(benchmark::State& AEtat)
{
    Demarrer(AEtat, false, true);
}
BENCHMARK(Demarrage_Actuel)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Demarrage_Avant)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Demarrage_JusquAuService)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The load of the base file alone, as the start makes it, without the identification keys
// that the server's activation starts beside it: the part of the start that the file's reading,
// the records' conversion and the indexes take. Its processor time is this thread's.
void Chargement(benchmark::State& AEtat)
{
    TFichier& f = Fichier();
    Ref<TInstanciateurUTIEssai> instanciateur = CreerRef<TInstanciateurUTIEssai>();
    std::vector<double> processeur;
    // The first touches of fresh pages this thread took itself: each traps to the hypervisor on
    // the machines the controller runs on, a count that no load of the machine blurs.
    std::vector<double> defauts;
    for (auto _ : AEtat) {
        timespec debut{}, fin{};
        rusage avant{}, apres{};
        getrusage(RUSAGE_THREAD, &avant);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &debut);
        Ref<TGestionBaseUtilisateurs> gestion = ChargerBaseDemarrage(*instanciateur, f);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &fin);
        getrusage(RUSAGE_THREAD, &apres);
        processeur.push_back(Ms(fin) - Ms(debut));
        defauts.push_back(double(apres.ru_minflt - avant.ru_minflt));
        AEtat.PauseTiming();
        gestion->LibererBases();
        gestion = nullptr;
        AEtat.ResumeTiming();
    }
    AEtat.counters["load_cpu_ms_median"] = MedianeMs(processeur);
    AEtat.counters["reading_thread_page_faults_median"] = MedianeMs(defauts);
}
BENCHMARK(Chargement)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();

// The load followed by the first read of each index that allows equal keys (the users' kind,
// online account and CAS identifier, the assignments' group and user): whatever of their sort
// the load left, the reading thread makes then. Wall time and this thread's processor time.
void Chargement_IndexesEgaux(benchmark::State& AEtat)
{
    TFichier& f = Fichier();
    Ref<TInstanciateurUTIEssai> instanciateur = CreerRef<TInstanciateurUTIEssai>();
    std::vector<double> mur, processeur, lectures;
    for (auto _ : AEtat) {
        timespec debut{}, charge{}, fin{};
        const auto debutMur = std::chrono::steady_clock::now();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &debut);
        Ref<TGestionBaseUtilisateurs> gestion = ChargerBaseDemarrage(*instanciateur, f);
        TXiUtilisateur& utilisateurs = *gestion->GetBaseXiUTI()->XiUtilisateur();
        TXiAffectationUtilisateur& affectations = *gestion->GetBaseXiUTI()->XiAffectationUtilisateur();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &charge);
        int64_t entrees = 0;
        for (TIndexComparaison_* index : {static_cast<TIndexComparaison_*>(utilisateurs.IndexGenreUtilisateur()),
                                          static_cast<TIndexComparaison_*>(utilisateurs.IndexNumeroOrpheal()),
                                          static_cast<TIndexComparaison_*>(utilisateurs.IndexIdentifiantCAS()),
                                          static_cast<TIndexComparaison_*>(affectations.IndexGroupe()),
                                          static_cast<TIndexComparaison_*>(affectations.IndexUtilisateur())})
            entrees += index->NombreArticles();
        benchmark::DoNotOptimize(entrees);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &fin);
        mur.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debutMur).count());
        processeur.push_back(Ms(fin) - Ms(debut));
        lectures.push_back(Ms(fin) - Ms(charge));
        AEtat.PauseTiming();
        gestion->LibererBases();
        gestion = nullptr;
        AEtat.ResumeTiming();
    }
    AEtat.counters["first_reads_cpu_ms_median"] = MedianeMs(lectures);
    AEtat.counters["wall_ms_median"] = MedianeMs(mur);
    AEtat.counters["reading_thread_cpu_ms_median"] = MedianeMs(processeur);
}
BENCHMARK(Chargement_IndexesEgaux)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same load with each unique key looked for at each article's creation, as before the keys
// were checked once, sorted, at the end of each table.
void Chargement_UniciteAChaqueArticle(benchmark::State& AEtat)
{
    TNetXi::SetUniciteEnFinDeLot(false);
    auto remettre = qScopeGuard([] { TNetXi::SetUniciteEnFinDeLot(true); });
    Chargement(AEtat);
}
BENCHMARK(Chargement_UniciteAChaqueArticle)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();

// One start to the first identification as Demarrage_Actuel makes it, with the texts read set
// in shared blocks or each in a block of its own (as before); its wall and processor times.
void UnDemarrage(bool ATextesEnBlocs, double& AMurMs, double& AProcesseurMs)
{
    TFichier& f = Fichier();
    TNetXi::SetTextesEnBlocs(ATextesEnBlocs);
    Ref<TInstanciateurUTIEssai> instanciateur = CreerRef<TInstanciateurUTIEssai>();
    const auto debut = std::chrono::steady_clock::now();
    const double debutProcesseur = TempsProcesseurDemarrageMs();
    Ref<TGestionBaseUtilisateurs> gestion = ChargerBaseDemarrage(*instanciateur, f);
    TXiUtilisateur& table = *gestion->GetBaseXiUTI()->XiUtilisateur();
    TCacheClesIdentification cache(aes_cles::MoteurParDefaut());
    cache.PreparerEnFond(table);
    if (cache.Candidats(table, f.Bloc.constData(), int(f.Bloc.size()), TypeFormeCleIdentification::fciClient).size() !=
        1)
        Sortir("the sender was not found");
    AProcesseurMs = TempsProcesseurDemarrageMs() - debutProcesseur;
    AMurMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count();
    gestion->LibererBases();
    TNetXi::SetTextesEnBlocs(true);
}

// The start with the texts in shared blocks against a block per text, rounds alternated (which
// goes first changes each round), medians of wall and processor times.
void Demarrage_TextesEnBlocs(benchmark::State& AEtat)
{
    std::vector<double> murBlocs, murTextes, cpuBlocs, cpuTextes;
    int tour = 0;
    for (auto _ : AEtat) {
        for (int i = 0; i < 2; ++i) {
            const bool enBlocs = (tour + i) % 2 == 0;
            double mur = 0, cpu = 0;
            UnDemarrage(enBlocs, mur, cpu);
            (enBlocs ? murBlocs : murTextes).push_back(mur);
            (enBlocs ? cpuBlocs : cpuTextes).push_back(cpu);
        }
        ++tour;
        AEtat.SetIterationTime(murBlocs.back() / 1000);
    }
    double charge[3] = {};
    ::getloadavg(charge, 3);
    std::printf("start_ms_texts_in_blocks wall %.1f cpu %.1f; block_per_text wall %.1f cpu %.1f; cpu ratio %.3f "
                "(load %.1f)\n",
                MedianeMs(murBlocs), MedianeMs(cpuBlocs), MedianeMs(murTextes), MedianeMs(cpuTextes),
                MedianeMs(cpuBlocs) / MedianeMs(cpuTextes), charge[0]);
}
BENCHMARK(Demarrage_TextesEnBlocs)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

// The file's bytes read into memory.
void LectureBrute(benchmark::State& AEtat)
{
    TFichier& f = Fichier();
    for (auto _ : AEtat) {
        QFile fichier(f.Nom);
        if (!fichier.open(QIODevice::ReadOnly))
            Sortir("raw read");
        benchmark::DoNotOptimize(fichier.readAll());
    }
}
BENCHMARK(LectureBrute)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // As the controller's start does before it loads the base.
    TCacheClesIdentification::PreparerAuChargement();
    return ExecuterBancs(
        argc, argv,
        {{"start to first identification, 100,000 users, now / before", "Demarrage_Actuel/iterations:3/real_time",
          "Demarrage_Avant/iterations:3/real_time"},
         {"start to first identification, 100,000 users / raw read of the file",
          "Demarrage_Actuel/iterations:3/real_time", "LectureBrute/iterations:10/real_time"},
         {"start until the server can answer (keys still being made) / raw read of the file",
          "Demarrage_JusquAuService/iterations:3/real_time", "LectureBrute/iterations:10/real_time"},
         {"load of the base file alone / raw read of the file", "Chargement/iterations:7/real_time",
          "LectureBrute/iterations:10/real_time"},
         {"load and first read of the indexes of equal keys / load alone",
          "Chargement_IndexesEgaux/iterations:7/real_time", "Chargement/iterations:7/real_time"},
         {"load, unique keys checked once at each table's end / at each article", "Chargement/iterations:7/real_time",
          "Chargement_UniciteAChaqueArticle/iterations:7/real_time"}});
}
