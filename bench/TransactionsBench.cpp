// A transaction that changes one user of a base of 100,000, with the journal on: its commit
// appends the command to the file and pushes it to the disk. Against an append of the same
// bytes with fsync (what a commit cannot do with less), and against a full write of the base
// (what a commit would cost if each one wrote the whole base).

#include "bench/support/Bancs.h"
#include "bench/support/VerificationBanc.h"
#include "tables/file/tests/NetBaseTransEssai.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace orv;

namespace {

constexpr int NombreUtilisateurs = 100000;
constexpr int NombreGroupes = 16;
constexpr double TempsMinimum = 1.0;
constexpr double TempsEchauffement = 0.5;

// The base, filled once (nothing journaled), written to its file and kept open there with the
// journal on.
struct TDonnees
{
    QTemporaryDir Dossier;
    Ref<TInstanciateurBaseTransEssai> Instanciateur = CreerRef<TInstanciateurBaseTransEssai>();
    TPaireBasesTransEssai Paire{Instanciateur};
    std::vector<uint32_t> Utilisateurs;
    QString Nom;
    int64_t TailleFichier = 0;
    // The bytes one single-user commit appends.
    int64_t TailleCommit = 0;
    uint64_t Compteur = 0;

    TDonnees()
    {
        TNetBaseTransEssai* base = Paire.Base.get();
        Ref<IErreur> erreur;
        base->NouvelleBase(true, erreur);
        Verifier(erreur, "NouvelleBase");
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
            Utilisateurs.push_back(base->Utilisateurs()->CreerArticle(utilisateur));
        }
        if (!base->SetNomFichier(Dossier.filePath(QStringLiteral("banc")), false))
            Sortir("SetNomFichier");
        Nom = base->GetNomFichier();
        base->GetFichier()->Creer(TypeModeOuvertureFichier::GOF_LectureEcriture, erreur);
        Verifier(erreur, "Creer");
        base->Ecrire(nullptr, nullptr, erreur);
        Verifier(erreur, "Ecrire");
        TailleFichier = Taille(Nom);
        base->SetJournalisation(true);
        base->SetEcritureCommandes(true);
        Commit();
        TailleCommit = Taille(Nom) - TailleFichier;
        if (TailleCommit <= 0)
            Sortir("the commit appended nothing");
        std::fprintf(stderr, "%d users, file of %lld bytes, %lld bytes appended by a commit\n", NombreUtilisateurs,
                     static_cast<long long>(TailleFichier), static_cast<long long>(TailleCommit));
    }

    // One transaction changing one user's login (of the same length, so every commit appends
    // the same number of bytes).
    void Commit()
    {
        TNetBaseTransEssai* base = Paire.Base.get();
        const uint32_t numero = Utilisateurs[Compteur++ % Utilisateurs.size()];
        TypeUtilisateurEssai utilisateur;
        base->Utilisateurs()->GetArticle(numero, utilisateur);
        utilisateur.Login[0] = utilisateur.Login[0] == QLatin1Char('u') ? QLatin1Char('U') : QLatin1Char('u');
        Ref<ITransactionBase> transaction;
        base->CreerTransaction(false, transaction);
        base->Utilisateurs()->ModifierArticle(numero, utilisateur);
        transaction->Valider();
    }
};

TDonnees& Donnees()
{
    static TDonnees donnees;
    return donnees;
}

void BM_TransactionUnArticle(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    for (auto _ : AEtat)
        d.Commit();
    AEtat.SetBytesProcessed(AEtat.iterations() * d.TailleCommit);
}
BENCHMARK(BM_TransactionUnArticle)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(TempsMinimum)
    ->MinWarmUpTime(TempsEchauffement)
    ->UseRealTime();

// The baseline: the same bytes appended to an open file, then fsync.
void BM_AjoutBrut(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    const std::vector<char> octets(size_t(d.TailleCommit), 'x');
    const QByteArray chemin = QFile::encodeName(d.Dossier.filePath(QStringLiteral("brut")));
    const int fd = ::open(chemin.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        Sortir("raw open");
    for (auto _ : AEtat)
        if (::write(fd, octets.data(), octets.size()) != ssize_t(octets.size()) || ::fsync(fd) != 0)
            Sortir("raw append");
    ::close(fd);
    ::unlink(chemin.constData());
    AEtat.SetBytesProcessed(AEtat.iterations() * d.TailleCommit);
}
BENCHMARK(BM_AjoutBrut)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(TempsMinimum)
    ->MinWarmUpTime(TempsEchauffement)
    ->UseRealTime();

// What a commit costs when each change writes the whole base.
void BM_EcritureComplete(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    for (auto _ : AEtat) {
        Ref<IErreur> erreur;
        d.Paire->Ecrire(nullptr, nullptr, erreur);
        Verifier(erreur, "Ecrire");
    }
    AEtat.SetBytesProcessed(AEtat.iterations() * d.TailleFichier);
}
// In the unit of the transaction, which the ratio compares with it.
BENCHMARK(BM_EcritureComplete)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(TempsMinimum)
    ->MinWarmUpTime(TempsEchauffement)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const std::string options =
        "/min_time:" + Secondes(TempsMinimum) + "/min_warmup_time:" + Secondes(TempsEchauffement) + "/real_time";
    return ExecuterBancs(argc, argv,
                         {{"single-user transaction, journal on / raw append of its bytes with fsync",
                           "BM_TransactionUnArticle" + options, "BM_AjoutBrut" + options},
                          {"full write of a base of 100,000 users / single-user transaction, journal on",
                           "BM_EcritureComplete" + options, "BM_TransactionUnArticle" + options}});
}
