// Commits whose push to the disk goes to the writer's thread: the pushes asked for while one
// runs share the next, a ticket is done only once its push is, in order, and a failed push is
// the ticket's, never told as done well. A compaction's folder flush and close take their turn
// among them.

#include "platform/stream/FileStream.h"
#include "tables/file/EcrivainCommits.h"
#include "tables/file/tests/NetBaseTransEssai.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

using namespace orv;

namespace {

// A base open for writing, every commit appended to its file.
struct TBaseEcrite
{
    QTemporaryDir Dossier;
    Ref<TInstanciateurBaseTransEssai> Instanciateur = CreerRef<TInstanciateurBaseTransEssai>();
    QString Nom;
    std::optional<TPaireBasesTransEssai> Paire;

    TBaseEcrite()
    {
        {
            TPaireBasesTransEssai paire(Instanciateur);
            EXPECT_FALSE(CreerBaseJournalisee(paire.Base.get(), Dossier.filePath(QStringLiteral("base"))));
            Nom = paire->GetNomFichier();
        }
        Paire.emplace(Instanciateur);
        Ref<IErreur> erreur;
        OuvrirBase(Paire->Base.get(), Nom, TypeModeOuvertureFichier::GOF_LectureEcriture, erreur);
        EXPECT_TRUE((*Paire)->EstChargee());
        (*Paire)->SetJournalisation(true);
        (*Paire)->SetEcritureCommandes(true);
    }

    // One group made in a transaction of its own, under a scope of deferred commits: its ticket.
    uint64_t CreerDiffere(const QString& AGroupe)
    {
        TPorteeCommitsDifferes portee;
        Ref<ITransactionBase> transaction;
        (*Paire)->CreerTransaction(false, transaction);
        TypeGroupeEssai groupe{0, AGroupe};
        (*Paire)->Groupes()->CreerArticle(groupe);
        transaction->Valider();
        return portee.Ticket();
    }

    // The groups the file holds, read as a reader opens it.
    std::set<QString> GroupesDuFichier()
    {
        TPaireBasesTransEssai lue(Instanciateur);
        Ref<IErreur> erreur;
        OuvrirBase(lue.Base.get(), Nom, TypeModeOuvertureFichier::GOF_LectureSeule, erreur);
        std::set<QString> noms;
        for (const auto& [ident, groupe] : ParIdent(lue->Groupes()))
            noms.insert(groupe.Nom);
        return noms;
    }
};

// Holds the writer's thread in its first push until let go; counts the writer's pushes.
struct TPoussesRetenues
{
    std::mutex Verrou;
    std::condition_variable Changement;
    std::thread::id Boucle = std::this_thread::get_id();
    int Poussees = 0;
    bool DansLaPremiere = false;
    bool Lachee = false;

    void Observer(const TypeOperationDisque& AOperation)
    {
        if (AOperation.Genre != TypeOperationDisque::TypeGenre::Synchronisation ||
            std::this_thread::get_id() == Boucle)
            return;
        std::unique_lock verrou(Verrou);
        if (++Poussees == 1) {
            DansLaPremiere = true;
            Changement.notify_all();
            Changement.wait(verrou, [&] { return Lachee; });
        }
    }
    void AttendreLaPremiere()
    {
        std::unique_lock verrou(Verrou);
        Changement.wait(verrou, [&] { return DansLaPremiere; });
    }
    void Lacher()
    {
        std::lock_guard verrou(Verrou);
        Lachee = true;
        Changement.notify_all();
    }
};

} // namespace

TEST(EcrivainCommits, CommitsMadeWhileAPushRunsShareTheNextAndAreDoneOnlyOncePushed)
{
    TBaseEcrite base;
    TPoussesRetenues pousses;
    TPanneDisque panne(
        TypePanneDisque{.Observateur = [&](const TypeOperationDisque& AOperation) { pousses.Observer(AOperation); }});
    TEcrivainCommits& ecrivain = TEcrivainCommits::Instance();
    const uint64_t synchronisations = ecrivain.Synchronisations();

    const uint64_t premier = base.CreerDiffere(QStringLiteral("g0"));
    ASSERT_NE(premier, 0u) << "the commit waited for its push";
    pousses.AttendreLaPremiere();
    // The loop goes on while the first push runs: four more changes, none done.
    std::vector<uint64_t> tickets{premier};
    for (int i = 1; i < 5; ++i)
        tickets.push_back(base.CreerDiffere(QStringLiteral("g%1").arg(i)));
    for (size_t i = 1; i < tickets.size(); ++i) {
        EXPECT_GT(tickets[i], tickets[i - 1]);
    }
    for (const uint64_t ticket : tickets) {
        EXPECT_FALSE(ecrivain.EstFait(ticket));
    }

    pousses.Lacher();
    EXPECT_EQ(ecrivain.Attendre(tickets.back()), 0);
    for (const uint64_t ticket : tickets) {
        EXPECT_TRUE(ecrivain.EstFait(ticket));
        EXPECT_EQ(ecrivain.Echec(ticket), 0);
    }
    // The first push, and one for the four that came during it.
    EXPECT_EQ(ecrivain.Synchronisations() - synchronisations, 2u);
    EXPECT_EQ(pousses.Poussees, 2);
    EXPECT_EQ(base.GroupesDuFichier(), (std::set<QString>{"g0", "g1", "g2", "g3", "g4"}));
}

TEST(EcrivainCommits, AFailedPushIsTheTicketsAndACommitOutsideAScopeStillRaisesIt)
{
    TBaseEcrite base;
    TEcrivainCommits& ecrivain = TEcrivainCommits::Instance();
    const uint64_t avant = base.CreerDiffere(QStringLiteral("avant"));
    ASSERT_EQ(ecrivain.Attendre(avant), 0);
    {
        TPanneDisque panne(TypePanneDisque{.EchecSynchronisation = true, .Code = EIO});
        const uint64_t ticket = base.CreerDiffere(QStringLiteral("perdu"));
        ASSERT_NE(ticket, 0u);
        EXPECT_EQ(ecrivain.Attendre(ticket), EIO);
        EXPECT_EQ(ecrivain.Echec(ticket), EIO);
        EXPECT_EQ(ecrivain.Echec(avant), 0);

        // Without a scope the commit waits on its own thread and raises, as it always did.
        Ref<ITransactionBase> transaction;
        base.Paire.value()->CreerTransaction(false, transaction);
        TypeGroupeEssai groupe{0, QStringLiteral("direct")};
        base.Paire.value()->Groupes()->CreerArticle(groupe);
        EXPECT_ANY_THROW(transaction->Valider());
    }
    const uint64_t apres = base.CreerDiffere(QStringLiteral("apres"));
    EXPECT_EQ(ecrivain.Attendre(apres), 0);
    EXPECT_EQ(ecrivain.Echec(apres), 0);
}

// A folder's flush and a descriptor's close handed to the writer: the flush goes through the disk
// seam on the writer's thread, its failure is its ticket's alone, and the close comes after the
// syncs asked before it, so that the number names the same file until then.
TEST(EcrivainCommits, AFolderFlushAndACloseAreTicketsDoneInTheirTurn)
{
    TBaseEcrite base;
    TEcrivainCommits& ecrivain = TEcrivainCommits::Instance();
    const QByteArray dossier = QFile::encodeName(base.Dossier.path());
    std::mutex verrou;
    std::vector<std::pair<int, bool>> synchronisations;
    const std::thread::id boucle = std::this_thread::get_id();
    TPanneDisque observee(TypePanneDisque{.Observateur = [&](const TypeOperationDisque& AOperation) {
        std::lock_guard garde(verrou);
        if (AOperation.Genre == TypeOperationDisque::TypeGenre::Synchronisation)
            synchronisations.emplace_back(AOperation.Handle, std::this_thread::get_id() != boucle);
    }});
    const int handleDossier = ::open(dossier.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(handleDossier, 0);
    const uint64_t commit = base.CreerDiffere(QStringLiteral("g0"));
    const uint64_t flush = ecrivain.DemanderDossier(handleDossier);
    const int copie = ::open(dossier.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(copie, 0);
    const uint64_t fermeture = ecrivain.Fermer(copie);
    EXPECT_LT(commit, flush);
    EXPECT_LT(flush, fermeture);
    EXPECT_EQ(ecrivain.Attendre(fermeture), 0);
    EXPECT_EQ(ecrivain.Echec(flush), 0);
    EXPECT_EQ(ecrivain.Echec(commit), 0);
    {
        std::lock_guard garde(verrou);
        // The commit's push and the folder's flush, both on the writer's thread; no close syncs.
        ASSERT_EQ(synchronisations.size(), 2u);
        EXPECT_EQ(synchronisations[1], std::make_pair(handleDossier, true));
        EXPECT_TRUE(synchronisations[0].second);
    }
    // Both descriptors are closed.
    EXPECT_EQ(::fcntl(handleDossier, F_GETFD), -1);
    EXPECT_EQ(::fcntl(copie, F_GETFD), -1);

    // A failed flush is its ticket's; a commit asked after it is pushed as usual.
    {
        TPanneDisque panne(TypePanneDisque{.EchecSynchronisation = true, .Code = EIO});
        const int handle = ::open(dossier.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(handle, 0);
        const uint64_t echoue = ecrivain.DemanderDossier(handle);
        EXPECT_EQ(ecrivain.Attendre(echoue), EIO);
    }
    const uint64_t apres = base.CreerDiffere(QStringLiteral("g1"));
    EXPECT_EQ(ecrivain.Attendre(apres), 0);
    EXPECT_EQ(base.GroupesDuFichier(), (std::set<QString>{"g0", "g1"}));
}
