// A writer killed while it appends committed transactions: whatever the moment, the file read
// again holds every transaction whose commit returned, and no part of one that did not.

#include "platform/tests/EcrivainInterrompuEssai.h"
#include "tables/file/tests/NetBaseTransEssai.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

using namespace orv;

namespace {

// The journal the writer finds, and the transactions it commits.
constexpr int TransactionsDuModele = 2;
constexpr int TransactionsEcrites = 4;

// A new journaled base at AChemin; answers its file's name.
QString NouvelleBase(const Ref<TInstanciateurBaseTransEssai>& AInstanciateur, const QString& AChemin)
{
    TPaireBasesTransEssai paire(AInstanciateur);
    if (CreerBaseJournalisee(paire.Base.get(), AChemin))
        return QString();
    return paire->GetNomFichier();
}

// Opens the base for writing with every commit appended to its file.
void OuvrirPourEcrire(TPaireBasesTransEssai& APaire, const QString& ANom)
{
    Ref<IErreur> erreur;
    // A torn end left by the previous writer is reported and cut by the first append.
    OuvrirBase(APaire.Base.get(), ANom, TypeModeOuvertureFichier::GOF_LectureEcriture, erreur);
    if (!APaire->EstChargee())
        throw std::runtime_error("base not loaded");
    APaire->SetJournalisation(true);
    APaire->SetEcritureCommandes(true);
}

// Commits ANombre transactions of two groups ("a<i>", "b<i>") from ADebut on, each confirmed
// once its commit returned.
void CommettreTransactions(const Ref<TInstanciateurBaseTransEssai>& AInstanciateur, const QString& ANom, int ADebut,
                           int ANombre, const std::function<void(int)>& AConfirmer)
{
    TPaireBasesTransEssai paire(AInstanciateur);
    OuvrirPourEcrire(paire, ANom);
    for (int i = ADebut; i < ADebut + ANombre; ++i) {
        Ref<ITransactionBase> transaction;
        paire->CreerTransaction(false, transaction);
        for (const char* prefixe : {"a", "b"}) {
            TypeGroupeEssai groupe{0, QStringLiteral("%1%2").arg(QLatin1String(prefixe)).arg(i)};
            paire->Groupes()->CreerArticle(groupe);
        }
        transaction->Valider();
        AConfirmer(i);
    }
}

// The transactions the file holds, read as a reader opens it; fails on half of one.
testing::AssertionResult TransactionsDuFichier(const Ref<TInstanciateurBaseTransEssai>& AInstanciateur,
                                               const QString& ANom, std::set<int>& ANumeros)
{
    TPaireBasesTransEssai lue(AInstanciateur);
    Ref<IErreur> erreur;
    OuvrirBase(lue.Base.get(), ANom, TypeModeOuvertureFichier::GOF_LectureSeule, erreur);
    if (!lue->EstChargee())
        return testing::AssertionFailure() << "not loaded";
    std::set<int> b;
    ANumeros.clear();
    for (const auto& [ident, groupe] : ParIdent(lue->Groupes()))
        (groupe.Nom.startsWith(QLatin1Char('a')) ? ANumeros : b).insert(groupe.Nom.mid(1).toInt());
    if (ANumeros != b)
        return testing::AssertionFailure() << "half of a transaction";
    return testing::AssertionSuccess();
}

// The writer starts from a file whose journal holds transactions; it is killed at each of its
// disk operations in turn, each time from that file, and the next writer goes on from what the
// kill left.
TEST(TransactionsInterrompues, AKilledWriterLosesNoCommittedTransactionAndLeavesNoHalfOfOne)
{
    QTemporaryDir dossier;
    Ref<TInstanciateurBaseTransEssai> instanciateur = CreerRef<TInstanciateurBaseTransEssai>();
    const QString modele = NouvelleBase(instanciateur, dossier.filePath(QStringLiteral("modele")));
    ASSERT_FALSE(modele.isEmpty());
    // A writer that ends without closing leaves its commits in the journal alone.
    const TypeFinEcrivainEssai journal =
        ExecuterEcrivainInterrompuEssai(modele, {.Rang = -1}, [&](const std::function<void(int)>& AConfirmer) {
            CommettreTransactions(instanciateur, modele, 0, TransactionsDuModele, [&](int ANumero) {
                AConfirmer(ANumero);
                if (ANumero == TransactionsDuModele - 1)
                    ::_exit(0);
            });
        });
    ASSERT_EQ(journal.Code, 0);
    std::set<int> numeros;
    ASSERT_TRUE(TransactionsDuFichier(instanciateur, modele, numeros));
    ASSERT_EQ(int(numeros.size()), TransactionsDuModele);

    const QString nom = dossier.filePath(QStringLiteral("base.") + QFileInfo(modele).completeSuffix());
    auto copierModele = [&] { return (!QFile::exists(nom) || QFile::remove(nom)) && QFile::copy(modele, nom); };
    ASSERT_TRUE(copierModele());
    const std::vector<TypePointInterruption> points = PointsInterruptionEssai(
        nom, [&] { CommettreTransactions(instanciateur, nom, TransactionsDuModele, TransactionsEcrites, [](int) {}); });
    ASSERT_GE(points.size(), size_t(TransactionsEcrites));

    for (const TypePointInterruption& point : points) {
        SCOPED_TRACE(
            testing::Message() << (point.Genre == TypeOperationDisque::TypeGenre::Ecriture ? "write " : "push ")
                               << point.Rang << (point.FichierSuivi ? " of the base" : " of another file")
                               << (point.Coupee ? ", cut" : ""));
        ASSERT_TRUE(copierModele());
        const TypeFinEcrivainEssai fin =
            ExecuterEcrivainInterrompuEssai(nom, point, [&](const std::function<void(int)>& AConfirmer) {
                CommettreTransactions(instanciateur, nom, TransactionsDuModele, TransactionsEcrites, AConfirmer);
            });
        ASSERT_TRUE(fin.Interrompu) << "the writer stopped by itself: " << fin.Code;
        ASSERT_TRUE(TransactionsDuFichier(instanciateur, nom, numeros));
        ASSERT_TRUE(numeros.count(0) && numeros.count(TransactionsDuModele - 1)) << "the journal found is lost";
        for (int confirmee : fin.Confirmes) {
            ASSERT_TRUE(numeros.count(confirmee)) << "committed transaction " << confirmee << " lost";
        }
        ASSERT_LE(*numeros.rbegin(), TransactionsDuModele + int(fin.Confirmes.size()))
            << "a transaction that was never begun";

        const int suivante = *numeros.rbegin() + 1;
        CommettreTransactions(instanciateur, nom, suivante, 1, [](int) {});
        const std::set<int> avant = numeros;
        ASSERT_TRUE(TransactionsDuFichier(instanciateur, nom, numeros));
        EXPECT_TRUE(numeros.count(suivante) &&
                    std::includes(numeros.begin(), numeros.end(), avant.begin(), avant.end()))
            << "the next writer lost what the kill left, or its own commit";
    }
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
