// A base of 100,000 users of about 300 bytes each written whole to its file and read back as an
// opening reads it, against writing the same number of bytes to a file with fsync and reading
// them back raw. The reads are measured twice: in a process that already read the base (warmed
// up, like the baselines), and as the first read of a fresh process, which is what an opening at
// start costs.

#include "bench/support/Bancs.h"
#include "bench/support/VerificationBanc.h"
#include "tables/file/tests/NetBaseEssai.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace orv;

namespace {

constexpr int NombreUtilisateurs = 100000;
constexpr int NombreGroupes = 16;

// The installed benchmark library applies a benchmark's own warm-up only when the benchmark also
// sets its own minimum time; without it, a run whose first iteration outlasts the minimum time
// reports that one iteration. Set here, both override --benchmark_min_time.
constexpr double TempsMinimum = 1.0;
constexpr double TempsEchauffement = 0.5;

// The test items' notes of every article step are no part of a base's reading or writing.
Ref<TInstanciateurBaseEssai> SansJournal(Ref<TInstanciateurBaseEssai> AInstanciateur)
{
    AInstanciateur->JournalArticles = false;
    return AInstanciateur;
}

// The base, filled once, written to its file in a temporary folder and kept open there.
struct TDonnees
{
    QTemporaryDir Dossier;
    Ref<TInstanciateurBaseEssai> Instanciateur = SansJournal(CreerRef<TInstanciateurBaseEssai>());
    TPaireBasesEssai Paire{Instanciateur};
    QString Nom;
    int64_t TailleFichier = 0;

    TDonnees()
    {
        TNetBaseEssai* base = Paire.Base.get();
        base->SetVersion(base->GetVersionApplication(), true);
        base->NouvelIdentifiant();
        // Filling is not a change to journal.
        static_cast<TNetXiGroupesBaseEssai*>(base->GetNetTableParNom(QStringLiteral("GROUPES")))->Lecteur = nullptr;
        static_cast<TNetXiUtilisateursBaseEssai*>(base->GetNetTableParNom(QStringLiteral("UTILISATEURS")))->Lecteur =
            nullptr;
        std::vector<uint32_t> groupes;
        for (int i = 0; i < NombreGroupes; ++i) {
            TypeGroupeEssai groupe{0, Texte("Groupe %1 ", i, 24)};
            groupes.push_back(base->Groupes()->CreerArticle(groupe));
        }
        for (int i = 0; i < NombreUtilisateurs; ++i) {
            TypeUtilisateurEssai utilisateur{
                0,
                Texte("utilisateur.%1", i, 36),
                {Texte("Nom complet de l'utilisateur %1 ", i, 60),
                 Texte("utilisateur.%1@etablissement.example.org ", i, 60),
                 Texte("cn=%1,ou=personnels,dc=etablissement ", i, 60), Texte("ancien.%1 ", i, 36)},
                groupes[size_t(i) % groupes.size()],
                {groupes[size_t(i + 1) % groupes.size()], groupes[size_t(i + 5) % groupes.size()]}};
            base->Utilisateurs()->CreerArticle(utilisateur);
        }
        base->Commandes.clear();
        base->Journal.clear();
        if (!base->SetNomFichier(Dossier.filePath(QStringLiteral("banc")), false))
            Sortir("SetNomFichier");
        Nom = base->GetNomFichier();
        Ref<IErreur> erreur;
        base->GetFichier()->Creer(TypeModeOuvertureFichier::GOF_LectureEcriture, erreur);
        Verifier(erreur, "Creer");
        base->Ecrire(nullptr, nullptr, erreur);
        Verifier(erreur, "Ecrire");
        struct stat etat
        {};
        if (::stat(QFile::encodeName(Nom).constData(), &etat) != 0)
            Sortir("stat");
        TailleFichier = etat.st_size;
        std::fprintf(stderr, "%d users, file of %lld bytes, %.1f bytes per user\n", NombreUtilisateurs,
                     static_cast<long long>(TailleFichier), double(TailleFichier) / NombreUtilisateurs);
    }
};

TDonnees& Donnees()
{
    static TDonnees donnees;
    return donnees;
}

// What an opening does once the empty pair exists: the file opened read-only and the base read
// through a memory copy. Reports the first failure in AErreur.
void LireBase(TPaireBasesEssai& APaire, const QString& ANom, Ref<IErreur>& AErreur)
{
    APaire->SetNomFichier(ANom, false);
    APaire->GetFichier()->Ouvrir(TypeModeOuvertureFichier::GOF_LectureSeule, false, AErreur);
    if (AErreur)
        return;
    Ref<TFournisseurFluxLectureFichiersVerrouilles> source = CreerRef<TFournisseurFluxLectureFichiersVerrouilles>();
    APaire->LireEtSignaler(source.get(), nullptr, AErreur);
}

void BM_EcritureBase(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    for (auto _ : AEtat) {
        Ref<IErreur> erreur;
        d.Paire->Ecrire(nullptr, nullptr, erreur);
        Verifier(erreur, "Ecrire");
    }
    AEtat.SetBytesProcessed(AEtat.iterations() * d.TailleFichier);
}
BENCHMARK(BM_EcritureBase)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(TempsMinimum)
    ->MinWarmUpTime(TempsEchauffement)
    ->UseRealTime();

// The baseline: the same number of bytes written in one call to a new file, then fsync.
void BM_EcritureBrute(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    const std::vector<char> octets(size_t(d.TailleFichier), 'x');
    const QByteArray chemin = QFile::encodeName(d.Dossier.filePath(QStringLiteral("brut")));
    for (auto _ : AEtat) {
        const int fd = ::open(chemin.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, octets.data(), octets.size()) != ssize_t(octets.size()) || ::fsync(fd) != 0)
            Sortir("raw write");
        ::close(fd);
    }
    ::unlink(chemin.constData());
    AEtat.SetBytesProcessed(AEtat.iterations() * d.TailleFichier);
}
BENCHMARK(BM_EcritureBrute)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(TempsMinimum)
    ->MinWarmUpTime(TempsEchauffement)
    ->UseRealTime();

// The first read of a fresh process, in a child forked for it: no read ran in this process
// before (this benchmark comes before the warmed-up one), so every child starts from the state
// a program is in when it opens its base at start, and pays as it would for the memory it
// takes from the system. The child times its own read and sends the seconds through a pipe; a
// negative figure means the read failed. The fork and the child's exit are left out.
double SecondesPremiereLecture(const TDonnees& AD)
{
    int tube[2];
    if (::pipe2(tube, O_CLOEXEC) != 0)
        return -1;
    const pid_t enfant = ::fork();
    if (enfant < 0) {
        ::close(tube[0]);
        ::close(tube[1]);
        return -1;
    }
    if (enfant == 0) {
        // Only _exit from here on: the parent's objects (the temporary folder among them) are
        // not the child's to destroy.
        ::close(tube[0]);
        double secondes = -1;
        try {
            TPaireBasesEssai relue(AD.Instanciateur);
            Ref<IErreur> erreur;
            const auto debut = std::chrono::steady_clock::now();
            LireBase(relue, AD.Nom, erreur);
            const auto fin = std::chrono::steady_clock::now();
            if (!erreur && relue->Utilisateurs()->NombreArticles() == NombreUtilisateurs)
                secondes = std::chrono::duration<double>(fin - debut).count();
        } catch (...) {
            // A failed read leaves the time at -1, which the parent reports as a failed case.
        }
        const bool envoye = ::write(tube[1], &secondes, sizeof secondes) == ssize_t(sizeof secondes);
        ::_exit(envoye ? 0 : 1);
    }
    ::close(tube[1]);
    double secondes = -1;
    ssize_t lus;
    do
        lus = ::read(tube[0], &secondes, sizeof secondes);
    while (lus < 0 && errno == EINTR);
    ::close(tube[0]);
    int statut = 0;
    while (::waitpid(enfant, &statut, 0) < 0 && errno == EINTR) {
    }
    if (lus != ssize_t(sizeof secondes) || !WIFEXITED(statut) || WEXITSTATUS(statut) != 0)
        return -1;
    return secondes;
}

void BM_PremiereLectureBase(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    for (auto _ : AEtat) {
        const double secondes = SecondesPremiereLecture(d);
        if (secondes < 0) {
            AEtat.SkipWithError("the first read in a child process failed");
            break;
        }
        AEtat.SetIterationTime(secondes);
    }
    AEtat.SetBytesProcessed(AEtat.iterations() * d.TailleFichier);
}
BENCHMARK(BM_PremiereLectureBase)->Unit(benchmark::kMillisecond)->MinTime(TempsMinimum)->UseManualTime();

// An opening's read in a process that already ran it (warmed up, like the baselines): a new
// pair, its file read. Making the empty pair and freeing the read one are left out.
void BM_LectureBase(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    for (auto _ : AEtat) {
        AEtat.PauseTiming();
        auto relue = std::make_unique<TPaireBasesEssai>(d.Instanciateur);
        AEtat.ResumeTiming();
        Ref<IErreur> erreur;
        LireBase(*relue, d.Nom, erreur);
        Verifier(erreur, "LireBase");
        AEtat.PauseTiming();
        if ((*relue)->Utilisateurs()->NombreArticles() != NombreUtilisateurs)
            Sortir("users read back");
        relue.reset();
        AEtat.ResumeTiming();
    }
    AEtat.SetBytesProcessed(AEtat.iterations() * d.TailleFichier);
}
BENCHMARK(BM_LectureBase)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(TempsMinimum)
    ->MinWarmUpTime(TempsEchauffement)
    ->UseRealTime();

// The baseline: the file's bytes read raw into a buffer of their size.
void BM_LectureBrute(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    const QByteArray chemin = QFile::encodeName(d.Nom);
    std::vector<char> octets(size_t(d.TailleFichier));
    for (auto _ : AEtat) {
        const int fd = ::open(chemin.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            Sortir("raw open");
        size_t lus = 0;
        while (lus < octets.size()) {
            const ssize_t n = ::read(fd, octets.data() + lus, octets.size() - lus);
            if (n <= 0)
                Sortir("raw read");
            lus += size_t(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(octets.data());
    }
    AEtat.SetBytesProcessed(AEtat.iterations() * d.TailleFichier);
}
BENCHMARK(BM_LectureBrute)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(TempsMinimum)
    ->MinWarmUpTime(TempsEchauffement)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The names of the runs: the function, then the options set on it.
    const std::string chaud =
        "/min_time:" + Secondes(TempsMinimum) + "/min_warmup_time:" + Secondes(TempsEchauffement) + "/real_time";
    const std::string lectureBrute = "BM_LectureBrute" + chaud;
    const std::string premiere = "BM_PremiereLectureBase/min_time:" + Secondes(TempsMinimum) + "/manual_time";
    return ExecuterBancs(
        argc, argv,
        {{"base of 100,000 users, full write / raw write with fsync", "BM_EcritureBase" + chaud,
          "BM_EcritureBrute" + chaud},
         {"base of 100,000 users, read / raw read", "BM_LectureBase" + chaud, lectureBrute},
         {"base of 100,000 users, first read of a process / raw read", premiere, lectureBrute},
         {"base of 100,000 users, first read of a process / later read", premiere, "BM_LectureBase" + chaud}});
}
