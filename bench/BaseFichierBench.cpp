// A base of 100,000 users of about 300 bytes each written whole to its file and read back as an
// opening reads it, against writing the same number of bytes to a file with fsync and reading
// them back raw.

#include "bench/support/Bancs.h"
#include "tables/tests/NetBaseEssai.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int NombreUtilisateurs = 100000;
constexpr int NombreGroupes = 16;

// Texts of about the length a real user carries: a login, and four aliases (full name, mail,
// directory entry, former login).
QString Texte(const char* AModele, int ANumero, int ALongueur)
{
    QString texte = QString::fromLatin1(AModele).arg(ANumero, 6, 10, QLatin1Char('0'));
    while (texte.size() < ALongueur)
        texte += QLatin1Char(char('a' + (texte.size() + ANumero) % 26));
    return texte;
}

void Sortir(const char* AMessage)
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
        static_cast<TNetXiUtilisateursBaseEssai*>(base->GetNetTableParNom(QStringLiteral("UTILISATEURS")))->Lecteur = nullptr;
        std::vector<uint32_t> groupes;
        for (int i = 0; i < NombreGroupes; ++i) {
            TypeGroupeEssai groupe{0, Texte("Groupe %1 ", i, 24)};
            groupes.push_back(base->Groupes()->CreerArticle(groupe));
        }
        for (int i = 0; i < NombreUtilisateurs; ++i) {
            TypeUtilisateurEssai utilisateur{0,
                                             Texte("utilisateur.%1", i, 36),
                                             {Texte("Nom complet de l'utilisateur %1 ", i, 60),
                                              Texte("utilisateur.%1@etablissement.example.org ", i, 60),
                                              Texte("cn=%1,ou=personnels,dc=etablissement ", i, 60),
                                              Texte("ancien.%1 ", i, 36)},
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
        struct stat etat{};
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
BENCHMARK(BM_EcritureBase)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->UseRealTime();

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
BENCHMARK(BM_EcritureBrute)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->UseRealTime();

// An opening's read: a new pair, its file opened read-only and read through a memory copy.
// Making the empty pair and freeing the read one are left out. Like the baselines, the measure
// is of a process that already ran it (warmed up): the first run of a fresh process also pays
// for the memory it takes from the system.
void BM_LectureBase(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    for (auto _ : AEtat) {
        AEtat.PauseTiming();
        auto relue = std::make_unique<TPaireBasesEssai>(d.Instanciateur);
        AEtat.ResumeTiming();
        Ref<IErreur> erreur;
        (*relue)->SetNomFichier(d.Nom, false);
        (*relue)->GetFichier()->Ouvrir(TypeModeOuvertureFichier::GOF_LectureSeule, false, erreur);
        Verifier(erreur, "Ouvrir");
        Ref<TFournisseurFluxLectureFichiersVerrouilles> source = CreerRef<TFournisseurFluxLectureFichiersVerrouilles>();
        (*relue)->LireEtSignaler(source.get(), nullptr, erreur);
        Verifier(erreur, "LireEtSignaler");
        AEtat.PauseTiming();
        if ((*relue)->Utilisateurs()->NombreArticles() != NombreUtilisateurs)
            Sortir("users read back");
        relue.reset();
        AEtat.ResumeTiming();
    }
    AEtat.SetBytesProcessed(AEtat.iterations() * d.TailleFichier);
}
BENCHMARK(BM_LectureBase)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->UseRealTime();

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
BENCHMARK(BM_LectureBrute)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return ExecuterBancs(argc, argv,
                         {{"base of 100,000 users, full write / raw write with fsync", "BM_EcritureBase/min_warmup_time:0.500/real_time",
                           "BM_EcritureBrute/min_warmup_time:0.500/real_time"},
                          {"base of 100,000 users, read / raw read", "BM_LectureBase/min_warmup_time:0.500/real_time",
                           "BM_LectureBrute/min_warmup_time:0.500/real_time"}});
}
