// A writer killed while it appends committed transactions: whatever the moment, the file read
// again holds every transaction whose commit returned, and no part of one that did not.

#include "tables/file/tests/NetBaseTransEssai.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <optional>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace orv;

namespace {

constexpr int NombreInterruptions = 300;
// The file is written whole from time to time, so that reading it stays cheap.
constexpr int InterruptionsEntreEcrituresCompletes = 25;

// A new journaled base at AChemin; answers its file's name.
QString NouvelleBase(const Ref<TInstanciateurBaseTransEssai>& AInstanciateur, const QString& AChemin)
{
    TPaireBasesTransEssai paire(AInstanciateur);
    if (CreerBaseJournalisee(paire.Base.get(), AChemin))
        return QString();
    return paire->GetNomFichier();
}

// Opens the base for writing with every commit appended to its file; exits the process with 4
// when it cannot be loaded.
void OuvrirPourEcrire(TPaireBasesTransEssai& APaire, const QString& ANom)
{
    Ref<IErreur> erreur;
    // A torn end left by the previous writer is reported and cut by the first append.
    OuvrirBase(APaire.Base.get(), ANom, TypeModeOuvertureFichier::GOF_LectureEcriture, erreur);
    if (!APaire->EstChargee())
        ::_exit(4);
    APaire->SetJournalisation(true);
    APaire->SetEcritureCommandes(true);
}

// Runs in the child: commits transactions of two groups ("a<i>", "b<i>") from ADebut on, and
// writes the number of each one whose commit returned; never returns.
[[noreturn]] void Ecrivain(const Ref<TInstanciateurBaseTransEssai>& AInstanciateur, const QString& ANom, int ADebut,
                           int ATube)
{
    int code = 0;
    try {
        TPaireBasesTransEssai paire(AInstanciateur);
        OuvrirPourEcrire(paire, ANom);
        for (int i = ADebut;; ++i) {
            Ref<ITransactionBase> transaction;
            paire->CreerTransaction(false, transaction);
            for (const char* prefixe : {"a", "b"}) {
                TypeGroupeEssai groupe{0, QStringLiteral("%1%2").arg(QLatin1String(prefixe)).arg(i)};
                paire->Groupes()->CreerArticle(groupe);
            }
            transaction->Valider();
            if (::write(ATube, &i, sizeof i) != sizeof i)
                ::_exit(5);
        }
    } catch (...) {
        code = 3;
    }
    ::_exit(code);
}

TEST(TransactionsInterrompues, AKilledWriterLosesNoCommittedTransactionAndLeavesNoHalfOfOne)
{
    QTemporaryDir dossier;
    Ref<TInstanciateurBaseTransEssai> instanciateur = CreerRef<TInstanciateurBaseTransEssai>();
    const QString nom = NouvelleBase(instanciateur, dossier.filePath(QStringLiteral("base")));
    ASSERT_FALSE(nom.isEmpty());
    std::mt19937 alea(2026);
    std::set<int> confirmees;
    int prochain = 0;
    for (int interruption = 0; interruption < NombreInterruptions; ++interruption) {
        SCOPED_TRACE(interruption);
        int tube[2];
        ASSERT_EQ(::pipe(tube), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(tube[0]);
            Ecrivain(instanciateur, nom, prochain, tube[1]);
        }
        ::close(tube[1]);
        // The kill lands while the writer is somewhere in its next commits: no timer is needed
        // to make the moment vary.
        const int attendues = 1 + int(alea() % 4);
        int numero = 0;
        for (int recues = 0; recues < attendues && ::read(tube[0], &numero, sizeof numero) == sizeof numero; ++recues)
            confirmees.insert(numero);
        ::kill(pid, SIGKILL);
        while (::read(tube[0], &numero, sizeof numero) == sizeof numero)
            confirmees.insert(numero);
        ::close(tube[0]);
        int etat = 0;
        ASSERT_EQ(::waitpid(pid, &etat, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(etat)) << "the writer stopped by itself: " << WEXITSTATUS(etat);

        TPaireBasesTransEssai lue(instanciateur);
        Ref<IErreur> erreur;
        const bool ecrireTout = (interruption + 1) % InterruptionsEntreEcrituresCompletes == 0;
        OuvrirBase(lue.Base.get(), nom,
                   ecrireTout ? TypeModeOuvertureFichier::GOF_LectureEcriture
                              : TypeModeOuvertureFichier::GOF_LectureSeule,
                   erreur);
        ASSERT_TRUE(lue->EstChargee());
        std::set<int> a, b;
        for (const auto& [ident, groupe] : ParIdent(lue->Groupes()))
            (groupe.Nom.startsWith(QLatin1Char('a')) ? a : b).insert(groupe.Nom.mid(1).toInt());
        ASSERT_EQ(a, b) << "half of a transaction";
        for (int confirmee : confirmees)
            ASSERT_TRUE(a.count(confirmee)) << "committed transaction " << confirmee << " lost";
        prochain = a.empty() ? 0 : *a.rbegin() + 1;
        if (ecrireTout) {
            lue->Ecrire(nullptr, nullptr, erreur);
            ASSERT_FALSE(erreur);
        }
    }
    EXPECT_GE(int(confirmees.size()), NombreInterruptions);
}

} // namespace

namespace {

// Runs in the child: commits one transaction of two groups with the disk set to end the process
// after ACoupure bytes; exits 0 when the commit returned.
[[noreturn]] void CommitCoupe(const Ref<TInstanciateurBaseTransEssai>& AInstanciateur, const QString& ANom,
                              int64_t ACoupure)
{
    try {
        TPaireBasesTransEssai paire(AInstanciateur);
        OuvrirPourEcrire(paire, ANom);
        Ref<ITransactionBase> transaction;
        paire->CreerTransaction(false, transaction);
        std::optional<TPanneDisque> panne;
        if (ACoupure >= 0)
            panne.emplace(TypePanneDisque{.OctetsAvantEchec = ACoupure, .Code = EIO, .FinProcessus = true});
        for (const char* nom : {"a", "b"}) {
            TypeGroupeEssai groupe{0, QString::fromLatin1(nom)};
            paire->Groupes()->CreerArticle(groupe);
        }
        transaction->Valider();
        ::_exit(0);
    } catch (...) {
        ::_exit(3);
    }
}

int ExecuterCommitCoupe(const Ref<TInstanciateurBaseTransEssai>& AInstanciateur, const QString& ANom, int64_t ACoupure)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        CommitCoupe(AInstanciateur, ANom, ACoupure);
    int etat = 0;
    if (pid < 0 || ::waitpid(pid, &etat, 0) != pid || !WIFEXITED(etat))
        return -1;
    return WEXITSTATUS(etat);
}

} // namespace

// The same end, at chosen bytes: a commit of two commands cut anywhere by the end of its
// process leaves neither of them, never the first alone.
TEST(TransactionsInterrompues, ACommitCutAtAnyByteLeavesNoneOfItsCommands)
{
    QTemporaryDir dossier;
    Ref<TInstanciateurBaseTransEssai> instanciateur = CreerRef<TInstanciateurBaseTransEssai>();
    const QString modele = NouvelleBase(instanciateur, dossier.filePath(QStringLiteral("modele")));
    ASSERT_FALSE(modele.isEmpty());
    const int64_t tailleVide = QFileInfo(modele).size();
    const QString suffixe = QFileInfo(modele).completeSuffix();
    const QString entier = dossier.filePath(QStringLiteral("entier.") + suffixe);
    ASSERT_TRUE(QFile::copy(modele, entier));
    ASSERT_EQ(ExecuterCommitCoupe(instanciateur, entier, -1), 0);
    const int64_t longueurCommit = QFileInfo(entier).size() - tailleVide;
    ASSERT_GT(longueurCommit, 16);

    for (int huitiemes = 1; huitiemes < 8; ++huitiemes) {
        const int64_t coupure = longueurCommit * huitiemes / 8;
        SCOPED_TRACE(coupure);
        const QString nom = dossier.filePath(QStringLiteral("coupe%1.%2").arg(huitiemes).arg(suffixe));
        ASSERT_TRUE(QFile::copy(modele, nom));
        ASSERT_EQ(ExecuterCommitCoupe(instanciateur, nom, coupure), EXIT_FAILURE) << "the cut was not reached";

        TPaireBasesTransEssai lue(instanciateur);
        Ref<IErreur> erreur;
        OuvrirBase(lue.Base.get(), nom, TypeModeOuvertureFichier::GOF_LectureSeule, erreur);
        ASSERT_TRUE(lue->EstChargee());
        EXPECT_EQ(ParIdent(lue->Groupes()).size(), 0u) << "half of a transaction, or a commit that never returned";
    }
}
