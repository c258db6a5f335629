// The user base's file at 100,000 users (the same generated users every run), 10 data servers,
// 25 groups and one assignment per user: its size and the memory of the loaded base; loading
// it until the base answers against a raw read of the same bytes; a full write against a raw
// write of the same bytes with fsync; one durable change (a user's e-mail) appended to the file
// against an append of the same bytes with fsync, and written whole under the literal setting.
// The per-change figures print their median and 99th percentile. The loads are measured with
// the file in the system's cache and out of it (in this process). Then the load of a file with a
// 4 MiB tail to replay, and an import of 10,000 new users.

#include "bench/support/Bancs.h"
#include "userbase/tests/NetBaseUTIEssai.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace orv;

namespace {

constexpr int NombreUtilisateurs = 100000;
constexpr int NombreServeurs = 10;
constexpr int NombreGroupes = 25;
constexpr double TempsMinimum = 1.0;

[[noreturn]] void Sortir(const char* AMessage)
{
    std::fprintf(stderr, "%s\n", AMessage);
    std::exit(1);
}

void Verifier(const Ref<IErreur>& AErreur, const char* AEtape)
{
    if (AErreur) {
        std::fprintf(stderr, "%s: %s\n", AEtape, qPrintable(AErreur->GetMessage()));
        std::exit(1);
    }
}

int64_t Taille(const QString& ANom)
{
    struct stat etat{};
    if (::stat(QFile::encodeName(ANom).constData(), &etat) != 0)
        Sortir("stat");
    return etat.st_size;
}

// Resident memory of the process, in bytes.
int64_t MemoireResidente()
{
    QFile statut(QStringLiteral("/proc/self/statm"));
    if (!statut.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> champs = statut.readAll().split(' ');
    return champs.size() > 1 ? champs[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

QString Texte(const char* AModele, int ANumero)
{
    return QString::fromLatin1(AModele).arg(ANumero, 6, 10, QLatin1Char('0'));
}

void Remplir(TBaseXiUTI& ABase)
{
    std::vector<uint32_t> serveurs;
    for (int i = 0; i < NombreServeurs; ++i) {
        TypeServeurDonnees serveur;
        InitialiserArticle(serveur);
        serveur.GUID = Texte("{serveur-%1}", i);
        serveur.NomSysteme = Texte("Serveur %1", i);
        serveurs.push_back(ABase.XiServeurDonnees()->CreerArticle(serveur));
    }
    for (int i = 0; i < NombreGroupes; ++i) {
        TypeGroupeUtilisateurs groupe;
        InitialiserArticle(groupe);
        groupe.Nom = Texte("Groupe %1", i);
        ABase.XiGroupeUtilisateurs()->CreerArticle(groupe);
    }
    const auto listeGroupes = ABase.XiGroupeUtilisateurs()->ListeNumeros();
    const std::vector<uint32_t> groupes(listeGroupes.begin(), listeGroupes.end());
    for (int i = 0; i < NombreUtilisateurs; ++i) {
        TypeUtilisateur utilisateur;
        InitialiserArticle(utilisateur);
        utilisateur.GenreUtilisateur = TypeGenreUtilisateur::GU_Standard;
        utilisateur.Civilite = QStringLiteral("Mme");
        utilisateur.Nom = Texte("Nom%1", i);
        utilisateur.Prenom = Texte("Pre%1", i);
        utilisateur.LoginUtilisateur.SetEnClair(Texte("user.%1", i));
        utilisateur.MotDePasse.SetEnClair(Texte("pw-%1", i));
        utilisateur.Email = Texte("user.%1@example.org", i);
        utilisateur.NumTelephoneFixe = Texte("01%1", i);
        utilisateur.NumTelephonePortable = Texte("06%1", i);
        utilisateur.IdentifiantLDAP = Texte("uid=user.%1,ou=people,dc=example", i);
        utilisateur.IdentifiantCAS = Texte("cas%1", i);
        const uint32_t numero = ABase.XiUtilisateur()->CreerArticle(utilisateur);
        TypeAffectationUtilisateur affectation;
        InitialiserArticle(affectation);
        affectation.NumeroUtilisateur = numero;
        affectation.NumeroServeurDonnees = serveurs[size_t(i % NombreServeurs)];
        affectation.NumeroGroupeUtilisateurs = groupes[size_t(i) % groupes.size()];
        ABase.XiAffectationUtilisateur()->CreerArticle(affectation);
    }
}

// The base written once to its file, kept open there.
struct TDonnees
{
    QTemporaryDir Dossier{QString::fromLocal8Bit(qgetenv("BENCH_DIR")).isEmpty()
                              ? QDir::tempPath() + QStringLiteral("/banc-XXXXXX")
                              : QString::fromLocal8Bit(qgetenv("BENCH_DIR")) + QStringLiteral("/banc-XXXXXX")};
    PaireUTI Paire;
    QString Nom;
    int64_t TailleFichier = 0;
    int64_t TailleChangement = 0;
    std::vector<uint32_t> Utilisateurs;
    std::mt19937 Alea{2026};
    uint64_t Compteur = 0;

    TDonnees()
    {
        Nom = Dossier.filePath(QStringLiteral("base.profils"));
        Ref<IErreur> erreur;
        Paire.Base->Creer(Nom, {}, erreur, nullptr, 0, 0, 0, nullptr, nullptr);
        Verifier(erreur, "Creer");
        // Filled under one transaction: one append, then one compaction.
        Ref<ITransactionBase> transaction;
        Paire.Base->CreerTransaction(false, transaction);
        Remplir(*Paire.BaseXi);
        transaction->Valider();
        if (!Paire.Base->Compacter())
            Sortir("Compacter");
        TailleFichier = Taille(Nom);
        const auto liste = Paire.BaseXi->XiUtilisateur()->ListeNumeros();
        Utilisateurs.assign(liste.begin(), liste.end());
        Changer();
        TailleChangement = Taille(Nom) - TailleFichier;
        if (TailleChangement <= 0)
            Sortir("the change appended nothing");
        std::printf("ub_file_bytes %lld\nub_change_append_bytes %lld\n", static_cast<long long>(TailleFichier),
                     static_cast<long long>(TailleChangement));
    }

    // A random user's e-mail, of the same length every time.
    void Changer()
    {
        const uint32_t numero = Utilisateurs[Alea() % Utilisateurs.size()];
        TypeUtilisateur utilisateur;
        Paire.BaseXi->XiUtilisateur()->GetArticle(numero, utilisateur);
        utilisateur.Email = Texte("mail.%1@example.org", int(Compteur++ % 1000000));
        Paire.BaseXi->XiUtilisateur()->ModifierArticle(numero, utilisateur);
    }
};

TDonnees& Donnees()
{
    static TDonnees donnees;
    return donnees;
}

// The percentiles of each measure's last run (the library runs a measure several times to
// choose its iteration count), printed when the program ends.
struct TPercentiles
{
    std::map<std::string, std::pair<double, double>> Mesures;
    ~TPercentiles()
    {
        for (const auto& [nom, valeurs] : Mesures)
            std::printf("%s_p50_us %.1f\n%s_p99_us %.1f\n", nom.c_str(), valeurs.first, nom.c_str(), valeurs.second);
    }
};
TPercentiles Percentiles;

void Retenir(const char* ANom, std::vector<double>& ADurees)
{
    if (ADurees.empty())
        return;
    std::sort(ADurees.begin(), ADurees.end());
    Percentiles.Mesures[ANom] = {ADurees[ADurees.size() / 2], ADurees[std::min(ADurees.size() - 1, ADurees.size() * 99 / 100)]};
}

template <class F>
void Chronometrer(benchmark::State& AEtat, const char* ANom, F AOperation)
{
    std::vector<double> durees;
    for (auto _ : AEtat) {
        const auto debut = std::chrono::steady_clock::now();
        AOperation();
        durees.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - debut).count());
    }
    Retenir(ANom, durees);
    AEtat.counters["per_s"] = benchmark::Counter(double(AEtat.iterations()), benchmark::Counter::kIsRate);
}

void BM_ChangementJournal(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    TypeReglagesEcritureBaseUTI reglages;
    d.Paire.Base->SetReglagesEcriture(reglages);
    Chronometrer(AEtat, "ub_change_journal", [&] { d.Changer(); });
}
BENCHMARK(BM_ChangementJournal)->Unit(benchmark::kMicrosecond)->MinTime(TempsMinimum)->UseRealTime();

// The baseline: the bytes one change appends, appended to an open file, then fsync.
void BM_AjoutBrut(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    const std::vector<char> octets(size_t(d.TailleChangement), 'x');
    const QByteArray chemin = QFile::encodeName(d.Dossier.filePath(QStringLiteral("brut")));
    const int fd = ::open(chemin.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        Sortir("raw open");
    Chronometrer(AEtat, "raw_append_fsync", [&] {
        if (::write(fd, octets.data(), octets.size()) != ssize_t(octets.size()) || ::fsync(fd) != 0)
            Sortir("raw append");
    });
    ::close(fd);
    ::unlink(chemin.constData());
}
BENCHMARK(BM_AjoutBrut)->Unit(benchmark::kMicrosecond)->MinTime(TempsMinimum)->UseRealTime();

// The literal setting: every change writes the whole file. Bounded: each costs a full write.
void BM_ChangementLitteral(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    TypeReglagesEcritureBaseUTI reglages;
    reglages.EcritureLitterale = true;
    d.Paire.Base->SetReglagesEcriture(reglages);
    Chronometrer(AEtat, "ub_change_literal", [&] { d.Changer(); });
    d.Paire.Base->SetReglagesEcriture(TypeReglagesEcritureBaseUTI());
}
BENCHMARK(BM_ChangementLitteral)->Unit(benchmark::kMicrosecond)->Iterations(20)->UseRealTime();

// One compaction: the full image written through a temporary file, fsync and rename.
void BM_EcritureComplete(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    for (auto _ : AEtat) {
        AEtat.PauseTiming();
        d.Changer();
        AEtat.ResumeTiming();
        if (!d.Paire.Base->Compacter())
            Sortir("Compacter");
    }
}
BENCHMARK(BM_EcritureComplete)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The baseline: the same number of bytes written to a new file with fsync.
void BM_EcritureBrute(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    const std::vector<char> octets(size_t(d.TailleFichier), 'x');
    const QByteArray chemin = QFile::encodeName(d.Dossier.filePath(QStringLiteral("brut")));
    for (auto _ : AEtat) {
        const int fd = ::open(chemin.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, octets.data(), octets.size()) != ssize_t(octets.size()) || ::fsync(fd) != 0)
            Sortir("raw write");
        ::close(fd);
    }
    ::unlink(chemin.constData());
}
BENCHMARK(BM_EcritureBrute)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// Loading the file into a new base until it answers (indexes built), warm.
void BM_Chargement(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    if (!d.Paire.Base->Compacter())
        Sortir("Compacter");
    int64_t memoire = 0;
    for (auto _ : AEtat) {
        const int64_t avant = MemoireResidente();
        auto lue = std::make_unique<PaireUTI>();
        Ref<IErreur> erreur;
        lue->Base->Ouvrir(d.Nom, {TypeModeOuvertureFichier::GOF_LectureSeule}, erreur, nullptr, nullptr, 0, 0, 0, nullptr);
        Verifier(erreur, "Ouvrir");
        if (lue->BaseXi->XiUtilisateur()->NombreArticles() < NombreUtilisateurs)
            Sortir("users missing");
        AEtat.PauseTiming();
        memoire = std::max(memoire, MemoireResidente() - avant);
        lue.reset();
        AEtat.ResumeTiming();
    }
    std::printf("ub_loaded_rss_bytes_per_user %.0f\nub_file_bytes_per_user %.0f\n",
                 double(memoire) / NombreUtilisateurs, double(d.TailleFichier) / NombreUtilisateurs);
}
BENCHMARK(BM_Chargement)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The baseline: the same file read whole, warm.
void BM_LectureBrute(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    std::vector<char> octets(size_t(Taille(d.Nom)));
    const QByteArray chemin = QFile::encodeName(d.Nom);
    for (auto _ : AEtat) {
        const int fd = ::open(chemin.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::read(fd, octets.data(), octets.size()) != ssize_t(octets.size()))
            Sortir("raw read");
        ::close(fd);
        benchmark::DoNotOptimize(octets.data());
    }
}
BENCHMARK(BM_LectureBrute)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The file's pages dropped from the system's cache (they are clean once synced): the next read
// comes from the disk.
void Refroidir(const QString& ANom)
{
    const int fd = ::open(QFile::encodeName(ANom).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Sortir("open for cache drop");
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void BM_ChargementFroid(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    if (!d.Paire.Base->Compacter())
        Sortir("Compacter");
    for (auto _ : AEtat) {
        AEtat.PauseTiming();
        Refroidir(d.Nom);
        AEtat.ResumeTiming();
        auto lue = std::make_unique<PaireUTI>();
        Ref<IErreur> erreur;
        lue->Base->Ouvrir(d.Nom, {TypeModeOuvertureFichier::GOF_LectureSeule}, erreur, nullptr, nullptr, 0, 0, 0, nullptr);
        Verifier(erreur, "Ouvrir");
        AEtat.PauseTiming();
        lue.reset();
        AEtat.ResumeTiming();
    }
}
BENCHMARK(BM_ChargementFroid)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LectureBruteFroide(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    std::vector<char> octets(size_t(Taille(d.Nom)));
    const QByteArray chemin = QFile::encodeName(d.Nom);
    for (auto _ : AEtat) {
        AEtat.PauseTiming();
        Refroidir(d.Nom);
        AEtat.ResumeTiming();
        const int fd = ::open(chemin.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::read(fd, octets.data(), octets.size()) != ssize_t(octets.size()))
            Sortir("raw read");
        ::close(fd);
        benchmark::DoNotOptimize(octets.data());
    }
}
BENCHMARK(BM_LectureBruteFroide)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Loading a file whose image is followed by a tail of at least 4 MiB of changes, replayed at
// the opening; against the load of the same base compacted (BM_Chargement).
void BM_ChargementAvecQueue(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    TypeReglagesEcritureBaseUTI reglages;
    reglages.SeuilQueueOctets = int64_t(1) << 40;
    reglages.DiviseurImage = 1;
    d.Paire.Base->SetReglagesEcriture(reglages);
    if (!d.Paire.Base->Compacter())
        Sortir("Compacter");
    while (d.Paire.Base->TailleQueue() < (int64_t(4) << 20)) {
        Ref<ITransactionBase> transaction;
        d.Paire.Base->CreerTransaction(false, transaction);
        for (int i = 0; i < 1000; ++i)
            d.Changer();
        transaction->Valider();
    }
    std::printf("ub_replayed_tail_bytes %lld\n", static_cast<long long>(d.Paire.Base->TailleQueue()));
    const QString copie = d.Dossier.filePath(QStringLiteral("queue.profils"));
    QFile::remove(copie);
    if (!QFile::copy(d.Nom, copie))
        Sortir("copy");
    d.Paire.Base->SetReglagesEcriture(TypeReglagesEcritureBaseUTI());
    for (auto _ : AEtat) {
        auto lue = std::make_unique<PaireUTI>();
        Ref<IErreur> erreur;
        lue->Base->Ouvrir(copie, {TypeModeOuvertureFichier::GOF_LectureSeule}, erreur, nullptr, nullptr, 0, 0, 0, nullptr);
        Verifier(erreur, "Ouvrir");
        AEtat.PauseTiming();
        lue.reset();
        AEtat.ResumeTiming();
    }
    QFile::remove(copie);
}
BENCHMARK(BM_ChargementAvecQueue)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// 10,000 new users, each with its assignment, in one transaction: one append at the commit
// (and the compaction the tail then calls for).
void BM_Import(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    int lot = 0;
    const uint32_t serveur = d.Paire.BaseXi->XiServeurDonnees()->ListeNumeros()[0];
    const uint32_t groupe = d.Paire.BaseXi->XiGroupeUtilisateurs()->ListeNumeros()[0];
    for (auto _ : AEtat) {
        Ref<ITransactionBase> transaction;
        d.Paire.Base->CreerTransaction(false, transaction);
        for (int i = 0; i < 10000; ++i) {
            const int n = NombreUtilisateurs + lot * 10000 + i;
            TypeUtilisateur utilisateur;
            InitialiserArticle(utilisateur);
            utilisateur.GenreUtilisateur = TypeGenreUtilisateur::GU_Standard;
            utilisateur.Nom = Texte("Nom%1", n);
            utilisateur.LoginUtilisateur.SetEnClair(Texte("user.%1", n));
            utilisateur.MotDePasse.SetEnClair(Texte("pw-%1", n));
            utilisateur.Email = Texte("user.%1@example.org", n);
            TypeAffectationUtilisateur affectation;
            InitialiserArticle(affectation);
            affectation.NumeroUtilisateur = d.Paire.BaseXi->XiUtilisateur()->CreerArticle(utilisateur);
            affectation.NumeroServeurDonnees = serveur;
            affectation.NumeroGroupeUtilisateurs = groupe;
            d.Paire.BaseXi->XiAffectationUtilisateur()->CreerArticle(affectation);
        }
        transaction->Valider();
        ++lot;
    }
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const std::string temps = "/min_time:1.000/real_time";
    return ExecuterBancs(
        argc, argv,
        {{"one durable change, journal / raw append of its bytes with fsync", "BM_ChangementJournal" + temps,
          "BM_AjoutBrut" + temps},
         {"one durable change, literal / one durable change, journal", "BM_ChangementLitteral/iterations:20/real_time",
          "BM_ChangementJournal" + temps},
         {"full write (compaction) / raw write of its bytes with fsync", "BM_EcritureComplete/iterations:10/real_time",
          "BM_EcritureBrute/iterations:10/real_time"},
         {"load until the base answers, warm / raw read of the file, warm", "BM_Chargement/iterations:3/real_time",
          "BM_LectureBrute/iterations:10/real_time"},
         {"load until the base answers, file out of the cache / raw read, out of the cache",
          "BM_ChargementFroid/iterations:3/real_time", "BM_LectureBruteFroide/iterations:3/real_time"},
         {"load with a 4 MiB tail replayed / load of the compacted file", "BM_ChargementAvecQueue/iterations:3/real_time",
          "BM_Chargement/iterations:3/real_time"},
         {"import of 10,000 users in one transaction / one compaction", "BM_Import/iterations:1/real_time",
          "BM_EcritureComplete/iterations:10/real_time"}});
}
