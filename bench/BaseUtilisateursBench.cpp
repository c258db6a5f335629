// The user base's file at 100,000 users (bench/support/BaseUtilisateursGeneree.h: the same
// generated users every run), 10 data servers, 25 groups and one assignment per user: its size
// and the memory of the loaded base (with where it goes: articles, texts, ciphered bytes, slots
// and index entries); loading it until the base answers (indexes built) in a
// fresh process with the file dropped from the system's cache, against a raw read of the same
// bytes in a fresh process under the same drop; a full write (one compaction) against a raw
// write of the same bytes with fsync, and the loop thread's share of one made on another thread
// against the full write; one durable change (ModifierEmail of a random user through the local
// user service, the same seed each run) in journal and literal modes, with its median and 99th
// percentile, against an append of the same bytes with fsync; an import of 10,000 new
// users in one transaction against a raw append of the bytes it appends, with one fsync; the
// load of a file with a 4 MiB tail to replay against the load of the same base compacted.
//
// The load's child processes are this program run as "--enfant-chargement FILE" and
// "--enfant-lecture FILE"; each drops the file's pages (fdatasync, then posix_fadvise DONTNEED)
// and tells how much of the file was still cached afterwards (mincore).

#include "bench/support/Bancs.h"
#include "bench/support/BaseUtilisateursGeneree.h"
#include "bench/support/VerificationBanc.h"
#include "platform/Unites.h"
#include "tables/file/ListeProxiesServicesInvocables.h"
#include "tables/file/NetXi.h"
#include "userbase/ImplServiceUTI_Utilisateur.h"
#include "userbase/ServiceBaseUtilisateurs.h"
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
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>
#include <vector>

using namespace orv;

namespace {

constexpr int NombreUtilisateurs = 100000;
constexpr double TempsMinimum = 1.0;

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
    return banc::TexteNumerote(AModele, ANumero);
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
    TObjetPossede<TListeProxiesServicesInvocables> ListePropre{Creer<TListeProxiesServicesInvocables>()};
    Ref<TServiceUtilisateur> Service;

    TDonnees()
    {
        Nom = Dossier.filePath(QStringLiteral("base.profils"));
        TListeProxiesServicesInvocables* proxies =
            Paire.Base->GetProxiesLocaux() ? Paire.Base->GetProxiesLocaux() : ListePropre.get();
        Service = CreerRef<TServiceUtilisateur>(proxies, Paire.BaseXi.get());
        Ref<IErreur> erreur;
        Paire.Base->Creer(Nom, {}, erreur, nullptr, 0, 0, 0, nullptr, nullptr);
        Verifier(erreur, "Creer");
        // Filled under one transaction: one append, then one compaction.
        Ref<ITransactionBase> transaction;
        Paire.Base->CreerTransaction(false, transaction);
        banc::RemplirBaseUtilisateurs(*Paire.BaseXi, 0, NombreUtilisateurs);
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

    // A random user's e-mail, of the same length every time, through the local user service
    // (as the program's own work: no acting user is needed).
    void Changer()
    {
        const uint32_t numero = Utilisateurs[Alea() % Utilisateurs.size()];
        TPorteeTravailSysteme systeme;
        static_cast<IServiceUtilisateur*>(Service.get())
            ->ModifierEmail(numero, Texte("mail.%1@example.org", int(Compteur++ % 1000000)));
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
    Percentiles.Mesures[ANom] = {ADurees[ADurees.size() / 2],
                                 ADurees[std::min(ADurees.size() - 1, ADurees.size() * 99 / 100)]};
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

// A compaction of the large base as a change's idle time starts it: the image made on the loop's
// thread, written and pushed on another, then put in place on the loop's thread (the changes
// appended meanwhile copied after it, pushed, renamed). The time is the loop thread's alone, the
// two holds together; each is also printed on its own.
void BM_CompactageEnFond(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    TypeReglagesEcritureBaseUTI reglages;
    reglages.SeuilCompactageEnFond = 0;
    d.Paire.Base->SetReglagesEcriture(reglages);
    std::vector<double> debuts, tranches, fins;
    using Horloge = std::chrono::steady_clock;
    const auto micro = [](Horloge::duration ADuree) {
        return std::chrono::duration<double, std::micro>(ADuree).count();
    };
    for (auto _ : AEtat) {
        d.Changer();
        const auto debut = Horloge::now();
        d.Paire.Base->CompacterSansBloquer();
        const auto demarre = Horloge::now();
        if (!d.Paire.Base->CompactageEnFondEnCours())
            Sortir("CompacterSansBloquer");
        double fin = 0;
        // The image's records are made a slice per turn: the longest turn among them.
        double tranche = 0;
        for (;;) {
            const auto essai = Horloge::now();
            const bool place = d.Paire.Base->TerminerCompactageEnFond(false);
            fin = micro(Horloge::now() - essai);
            if (place)
                break;
            tranche = std::max(tranche, fin);
            if (!d.Paire.Base->CompactageEnFondEnCours())
                Sortir("TerminerCompactageEnFond");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        debuts.push_back(micro(demarre - debut));
        tranches.push_back(tranche);
        fins.push_back(fin);
        AEtat.SetIterationTime((debuts.back() + fin) / 1e6);
    }
    Retenir("ub_compaction_background_start", debuts);
    Retenir("ub_compaction_longest_slice", tranches);
    Retenir("ub_compaction_background_finish", fins);
    d.Paire.Base->SetReglagesEcriture(TypeReglagesEcritureBaseUTI());
}
BENCHMARK(BM_CompactageEnFond)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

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

// Where a loaded base's bytes go, per user: the articles (header and record), the texts and
// ciphered bytes the users' records hold (each block counted once: recurring texts are shared),
// the article slots and the comparison indexes' 32-bit entries. What the resident memory holds
// beyond them is the allocator's: rounding, owner words, the pages the load freed and kept.
void DecrireMemoireChargee(TBaseXiUTI& ABase)
{
    double articles = 0;
    double entrees = 0;
    for (int32_t i = 0; i < ABase.NombreTables(); ++i) {
        TXiClientServeur_& table = *ABase.GetTableFromIndex(i);
        const TypeDescriptionArticle& d = table.Description();
        articles += double(table.NombreArticles()) * double(d.OffsetDonnees + d.TailleEnregistrement);
        entrees += double(table.NumeroMaximum()) * double(sizeof(void*));
        for (TIndexComparaison_* index : table.ListeIndexes())
            entrees += double(index->NombreArticles()) * double(sizeof(uint32_t));
    }
    std::unordered_set<const void*> vus;
    double textes = 0;
    double chiffres = 0;
    const auto compter = [&vus](const auto& AValeur, double& ATotal) {
        if (!AValeur.isEmpty() && vus.insert(AValeur.constData()).second)
            ATotal += double(AValeur.size() + 1) * double(sizeof(*AValeur.constData()));
    };
    // A compact text: its stored bytes behind their 2-byte length.
    const auto compterTexte = [&vus](const TTexteCompact& ATexte, double& ATotal) {
        if (!ATexte.isEmpty() && vus.insert(ATexte.Octets().data()).second)
            ATotal += double(ATexte.Octets().size() + qsizetype(sizeof(uint16_t)));
    };
    for (TArticle<TypeUtilisateur>* article : *ABase.XiUtilisateur()) {
        const TypeUtilisateur& u = article->FContenu;
        for (const TTexteCompact* texte : {&u.Civilite, &u.Nom, &u.Prenom, &u.Email, &u.NumTelephoneFixe,
                                           &u.NumTelephonePortable, &u.IdentifiantLDAP, &u.IdentifiantCAS})
            compterTexte(*texte, textes);
        compter(u.LoginUtilisateur.FValeurChiffree, chiffres);
        compter(u.MotDePasse.FValeurChiffree, chiffres);
    }
    std::printf("ub_loaded_bytes_per_user_articles %.0f\nub_loaded_bytes_per_user_texts %.0f\n"
                "ub_loaded_bytes_per_user_ciphered %.0f\nub_loaded_bytes_per_user_slots_and_index_entries %.0f\n"
                "ub_user_record_bytes %zu (of which %zu in its %d texts, %zu in its 2 ciphered values)\n",
                articles / NombreUtilisateurs, textes / NombreUtilisateurs, chiffres / NombreUtilisateurs,
                entrees / NombreUtilisateurs, sizeof(TypeUtilisateur), 8 * sizeof(TTexteCompact), 8,
                2 * sizeof(TypeLoginChiffre));
}

// Loading the file into a new base until it answers (indexes built), warm.
void BM_Chargement(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    if (!d.Paire.Base->Compacter())
        Sortir("Compacter");
    int64_t memoire = 0;
    bool decrite = false;
    for (auto _ : AEtat) {
        const int64_t avant = MemoireResidente();
        auto lue = std::make_unique<PaireUTI>();
        Ref<IErreur> erreur;
        lue->Base->Ouvrir(d.Nom, {TypeModeOuvertureFichier::GOF_LectureSeule}, erreur, nullptr, nullptr, 0, 0, 0,
                          nullptr);
        Verifier(erreur, "Ouvrir");
        if (lue->BaseXi->XiUtilisateur()->NombreArticles() < NombreUtilisateurs)
            Sortir("users missing");
        AEtat.PauseTiming();
        memoire = std::max(memoire, MemoireResidente() - avant);
        if (!decrite) {
            DecrireMemoireChargee(*lue->BaseXi);
            decrite = true;
        }
        lue.reset();
        AEtat.ResumeTiming();
    }
    std::printf("ub_loaded_rss_bytes_per_user_warm %.0f\n", double(memoire) / NombreUtilisateurs);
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
// comes from the disk. Answers the share of the file's pages still cached afterwards (mincore),
// -1 when it cannot be told.
double Refroidir(const QString& ANom)
{
    const int fd = ::open(QFile::encodeName(ANom).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Sortir("open for cache drop");
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    double partEnCache = -1;
    const int64_t taille = Taille(ANom);
    if (taille > 0) {
        void* projection = ::mmap(nullptr, size_t(taille), PROT_READ, MAP_SHARED, fd, 0);
        if (projection != MAP_FAILED) {
            const long page = ::sysconf(_SC_PAGESIZE);
            std::vector<unsigned char> presentes(size_t((taille + page - 1) / page));
            if (::mincore(projection, size_t(taille), presentes.data()) == 0)
                partEnCache = double(std::count_if(presentes.begin(), presentes.end(),
                                                   [](unsigned char P) { return (P & 1) != 0; })) /
                              double(presentes.size());
            ::munmap(projection, size_t(taille));
        }
    }
    ::close(fd);
    return partEnCache;
}

double DureeDepuis(std::chrono::steady_clock::time_point ADebut)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - ADebut).count();
}

// Child: the base loaded from the file, out of the cache; prints "seconds rss_bytes cached".
// Without ATextesEnBlocs, each text read takes a block of its own, as the load did before.
int EnfantChargement(const char* AFichier, bool ATextesEnBlocs = true)
{
    TPorteeUnites unites;
    TNetXi::SetTextesEnBlocs(ATextesEnBlocs);
    const QString nom = QString::fromLocal8Bit(AFichier);
    const double enCache = Refroidir(nom);
    const int64_t avant = MemoireResidente();
    const auto debut = std::chrono::steady_clock::now();
    auto lue = std::make_unique<PaireUTI>();
    Ref<IErreur> erreur;
    lue->Base->Ouvrir(nom, {TypeModeOuvertureFichier::GOF_LectureSeule}, erreur, nullptr, nullptr, 0, 0, 0, nullptr);
    Verifier(erreur, "Ouvrir");
    if (lue->BaseXi->XiUtilisateur()->NombreArticles() < NombreUtilisateurs)
        Sortir("users missing");
    const double duree = DureeDepuis(debut);
    std::printf("%.6f %lld %.3f\n", duree, static_cast<long long>(MemoireResidente() - avant), enCache);
    return 0;
}

// Child: the file read whole with one read, out of the cache; prints "seconds 0 cached".
int EnfantLecture(const char* AFichier)
{
    const QString nom = QString::fromLocal8Bit(AFichier);
    const double enCache = Refroidir(nom);
    std::vector<char> octets(size_t(Taille(nom)));
    const auto debut = std::chrono::steady_clock::now();
    const int fd = ::open(AFichier, O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::read(fd, octets.data(), octets.size()) != ssize_t(octets.size()))
        Sortir("raw read");
    ::close(fd);
    const double duree = DureeDepuis(debut);
    std::printf("%.6f 0 %.3f\n", duree, enCache);
    return 0;
}

struct TMesureEnfant
{
    double Secondes = 0;
    long long Memoire = 0;
    double EnCache = -1;
};

// This program run in a child mode on the base's file.
TMesureEnfant LancerEnfant(const char* AMode)
{
    TDonnees& d = Donnees();
    // Resolved here: in the shell that popen starts, /proc/self would be the shell.
    char programme[4096] = {};
    if (::readlink("/proc/self/exe", programme, sizeof programme - 1) <= 0)
        Sortir("readlink");
    std::string commande;
    for (const std::string& morceau : {std::string("'"), std::string(programme), std::string("' "), std::string(AMode),
                                       std::string(" '"), d.Nom.toStdString(), std::string("'")})
        commande.append(morceau);
    FILE* sortie = ::popen(commande.c_str(), "r");
    if (!sortie)
        Sortir("popen");
    TMesureEnfant mesure;
    const int lus = std::fscanf(sortie, "%lf %lld %lf", &mesure.Secondes, &mesure.Memoire, &mesure.EnCache);
    if (::pclose(sortie) != 0 || lus != 3)
        Sortir("child failed");
    return mesure;
}

double PireEnCache = -1;

void BM_ChargementFroid(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    if (!d.Paire.Base->Compacter())
        Sortir("Compacter");
    long long memoire = 0;
    for (auto _ : AEtat) {
        const TMesureEnfant mesure = LancerEnfant("--enfant-chargement");
        AEtat.SetIterationTime(mesure.Secondes);
        memoire = std::max(memoire, mesure.Memoire);
        PireEnCache = std::max(PireEnCache, mesure.EnCache);
    }
    std::printf("ub_loaded_rss_bytes_per_user %.0f\nub_file_bytes_per_user %.0f\nub_loaded_rss_per_file_byte %.2f\n",
                double(memoire) / NombreUtilisateurs, double(d.TailleFichier) / NombreUtilisateurs,
                double(memoire) / double(d.TailleFichier));
}
BENCHMARK(BM_ChargementFroid)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

double Mediane(std::vector<double> AValeurs)
{
    std::sort(AValeurs.begin(), AValeurs.end());
    return AValeurs.empty() ? 0 : AValeurs[AValeurs.size() / 2];
}

// The cold load's memory and time with the texts in shared blocks against a block per text,
// in fresh processes, rounds alternated (which goes first changes each round), medians.
void BM_TextesEnBlocs(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    if (!d.Paire.Base->Compacter())
        Sortir("Compacter");
    std::vector<double> memoireBlocs, memoireTextes, dureeBlocs, dureeTextes;
    int tour = 0;
    for (auto _ : AEtat) {
        for (int i = 0; i < 2; ++i) {
            const bool enBlocs = (tour + i) % 2 == 0;
            const TMesureEnfant mesure =
                LancerEnfant(enBlocs ? "--enfant-chargement" : "--enfant-chargement-bloc-par-texte");
            (enBlocs ? memoireBlocs : memoireTextes).push_back(double(mesure.Memoire));
            (enBlocs ? dureeBlocs : dureeTextes).push_back(mesure.Secondes);
        }
        ++tour;
        AEtat.SetIterationTime(dureeBlocs.back());
    }
    double charge[3] = {};
    ::getloadavg(charge, 3);
    const double fichier = double(d.TailleFichier);
    const double blocs = Mediane(memoireBlocs);
    const double textes = Mediane(memoireTextes);
    std::printf("ub_loaded_rss_bytes_per_user_texts_in_blocks %.0f (%.2f x the file)\n"
                "ub_loaded_rss_bytes_per_user_block_per_text %.0f (%.2f x the file)\n"
                "ub_loaded_rss_texts_in_blocks / block_per_text %.3f\n"
                "ub_cold_load_ms_texts_in_blocks %.1f, block_per_text %.1f, ratio %.3f (load %.1f)\n",
                blocs / NombreUtilisateurs, blocs / fichier, textes / NombreUtilisateurs, textes / fichier,
                blocs / textes, Mediane(dureeBlocs) * 1000, Mediane(dureeTextes) * 1000,
                Mediane(dureeBlocs) / Mediane(dureeTextes), charge[0]);
}
BENCHMARK(BM_TextesEnBlocs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_LectureBruteFroide(benchmark::State& AEtat)
{
    for (auto _ : AEtat) {
        const TMesureEnfant mesure = LancerEnfant("--enfant-lecture");
        AEtat.SetIterationTime(mesure.Secondes);
        PireEnCache = std::max(PireEnCache, mesure.EnCache);
    }
    std::printf("cold_file_share_still_cached_after_drop %.3f\n", PireEnCache);
}
BENCHMARK(BM_LectureBruteFroide)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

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
        lue->Base->Ouvrir(copie, {TypeModeOuvertureFichier::GOF_LectureSeule}, erreur, nullptr, nullptr, 0, 0, 0,
                          nullptr);
        Verifier(erreur, "Ouvrir");
        AEtat.PauseTiming();
        lue.reset();
        AEtat.ResumeTiming();
    }
    QFile::remove(copie);
}
BENCHMARK(BM_ChargementAvecQueue)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// 10,000 new users, each with its assignment, in one transaction: one append and one fsync at
// the commit. The thresholds are lifted meanwhile: the compaction the tail then calls for is
// measured on its own (BM_EcritureComplete).
int64_t OctetsImport = 0;

void BM_Import(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    TypeReglagesEcritureBaseUTI reglages;
    reglages.SeuilQueueOctets = int64_t(1) << 40;
    reglages.DiviseurImage = 1;
    d.Paire.Base->SetReglagesEcriture(reglages);
    if (!d.Paire.Base->Compacter())
        Sortir("Compacter");
    int lot = 0;
    for (auto _ : AEtat) {
        const int64_t avant = Taille(d.Nom);
        Ref<ITransactionBase> transaction;
        d.Paire.Base->CreerTransaction(false, transaction);
        banc::RemplirBaseUtilisateurs(*d.Paire.BaseXi, NombreUtilisateurs + lot * 10000, 10000);
        transaction->Valider();
        OctetsImport = Taille(d.Nom) - avant;
        ++lot;
    }
    d.Paire.Base->SetReglagesEcriture(TypeReglagesEcritureBaseUTI());
    std::printf("ub_import_10k_append_bytes %lld\n", static_cast<long long>(OctetsImport));
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The baseline: the import's bytes appended to an open file, then one fsync.
void BM_ImportBrut(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    if (OctetsImport <= 0)
        Sortir("BM_Import first");
    const std::vector<char> octets(size_t(OctetsImport), 'x');
    const QByteArray chemin = QFile::encodeName(d.Dossier.filePath(QStringLiteral("brut")));
    for (auto _ : AEtat) {
        const int fd = ::open(chemin.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, octets.data(), octets.size()) != ssize_t(octets.size()) || ::fsync(fd) != 0)
            Sortir("raw import append");
        ::close(fd);
    }
    ::unlink(chemin.constData());
}
BENCHMARK(BM_ImportBrut)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--enfant-chargement")
        return EnfantChargement(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--enfant-chargement-bloc-par-texte")
        return EnfantChargement(argv[2], false);
    if (argc == 3 && std::string(argv[1]) == "--enfant-lecture")
        return EnfantLecture(argv[2]);
    const std::string temps = "/min_time:1.000/real_time";
    return ExecuterBancs(
        argc, argv,
        {{"one durable change, journal / raw append of its bytes with fsync", "BM_ChangementJournal" + temps,
          "BM_AjoutBrut" + temps},
         {"one durable change, literal / raw append of its bytes with fsync",
          "BM_ChangementLitteral/iterations:20/real_time", "BM_AjoutBrut" + temps},
         {"one durable change, literal / one durable change, journal", "BM_ChangementLitteral/iterations:20/real_time",
          "BM_ChangementJournal" + temps},
         {"full write (compaction) / raw write of its bytes with fsync", "BM_EcritureComplete/iterations:10/real_time",
          "BM_EcritureBrute/iterations:10/real_time"},
         {"loop thread held by a compaction on another thread / full write (compaction) in place",
          "BM_CompactageEnFond/iterations:10/manual_time", "BM_EcritureComplete/iterations:10/real_time"},
         {"load until the base answers, warm / raw read of the file, warm", "BM_Chargement/iterations:3/real_time",
          "BM_LectureBrute/iterations:10/real_time"},
         {"load until the base answers, fresh process, cold / raw read, fresh process, cold",
          "BM_ChargementFroid/iterations:3/manual_time", "BM_LectureBruteFroide/iterations:3/manual_time"},
         {"load with a 4 MiB tail replayed / load of the compacted file",
          "BM_ChargementAvecQueue/iterations:3/real_time", "BM_Chargement/iterations:3/real_time"},
         {"import of 10,000 users in one transaction / raw append of its bytes with fsync",
          "BM_Import/iterations:1/real_time", "BM_ImportBrut/iterations:3/real_time"}});
}
