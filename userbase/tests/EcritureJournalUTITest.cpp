// The user base's journaled writes: a change is appended to the file and the file is rewritten
// whole only when a compaction is due; a change that stores nothing appends nothing; a reopened
// file replays its tail into the same base; the literal setting writes the whole file each time.

#include "application/ServicesApplication.h"
#include "userbase/tests/NetBaseUTIEssai.h"
#include "userbase/tests/TablesEssaiUTI.h"

#include "platform/stream/FileStream.h"
#include "tables/file/EcrivainCommits.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <condition_variable>
#include <fcntl.h>
#include <map>
#include <future>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace orv {
namespace {

// A full write replaces the file: its inode changes; an append keeps it.
ino_t Inode(const QString& AChemin)
{
    struct stat etat
    {};
    EXPECT_EQ(::stat(QFile::encodeName(AChemin).constData(), &etat), 0) << AChemin.toStdString();
    return etat.st_ino;
}

void InvoquerInactivite()
{
    TServicesApplication::Invoquer(TServicesApplication::TypeGenreService::S_OnIdle);
}

// A journaling base created in a temporary folder, on a clock the test moves, with one data
// server, and thresholds that leave a short tail alone.
struct JournalUTI : ::testing::Test
{
    QTemporaryDir Dossier;
    PaireUTI Paire;
    int64_t Maintenant = 1000;
    int64_t PlaceLibre = int64_t(1) << 40;
    uint32_t Serveur = 0;

    QString Nom() const { return Dossier.filePath(QStringLiteral("base.profils")); }

    void SetUp() override { Preparer(Paire, false); }

    void Preparer(PaireUTI& APaire, bool AOuvrir, TypeReglagesEcritureBaseUTI AReglages = Lache())
    {
        APaire.Base->SetReglagesEcriture(AReglages);
        APaire.Base->SetHorloge([this] { return Maintenant; });
        APaire.Base->SetPlaceLibre([this](const QString&) { return PlaceLibre; });
        Ref<IErreur> erreur;
        if (AOuvrir)
            APaire.Base->Ouvrir(Nom(), {}, erreur, nullptr, nullptr, 0, 0, 0, nullptr);
        else
            APaire.Base->Creer(Nom(), {}, erreur, nullptr, 0, 0, 0, nullptr, nullptr);
        ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
        ASSERT_TRUE(APaire.Base->EstChargee());
        if (!AOuvrir)
            Serveur = CreerServeur(QStringLiteral("{01}"), QStringLiteral("S1"));
    }
    // No compaction until the tail outgrows the image, however small.
    static TypeReglagesEcritureBaseUTI Lache()
    {
        TypeReglagesEcritureBaseUTI reglages;
        reglages.DiviseurImage = 1;
        reglages.PlancherQueueOctets = 0;
        return reglages;
    }
    // The content a reader of the file finds now, as a full write would make it.
    QByteArray Relu(const QString& AChemin) const
    {
        PaireUTI lue;
        Ref<IErreur> erreur;
        lue.Base->Ouvrir(AChemin, {TypeModeOuvertureFichier::GOF_LectureSeule}, erreur, nullptr, nullptr, 0, 0, 0,
                         nullptr);
        EXPECT_FALSE(erreur) << erreur->GetMessage().toStdString();
        return lue.Base->EstChargee() ? OctetsEcritsUTI(lue.Base.get()) : QByteArray();
    }
    uint32_t CreerServeur(const QString& AGUID, const QString& ANom)
    {
        TypeServeurDonnees serveur;
        InitialiserArticle(serveur);
        serveur.GUID = AGUID;
        serveur.NomSysteme = ANom;
        return Paire.BaseXi->XiServeurDonnees()->CreerArticle(serveur);
    }
    void Modifier(void (*AChangement)(TypeServeurDonnees&))
    {
        TypeServeurDonnees serveur;
        Paire.BaseXi->XiServeurDonnees()->GetArticle(Serveur, serveur);
        AChangement(serveur);
        Paire.BaseXi->XiServeurDonnees()->ModifierArticle(Serveur, serveur);
    }
    void Renommer(const char* ANom)
    {
        TypeServeurDonnees serveur;
        Paire.BaseXi->XiServeurDonnees()->GetArticle(Serveur, serveur);
        serveur.NomPublie = QString::fromLatin1(ANom);
        Paire.BaseXi->XiServeurDonnees()->ModifierArticle(Serveur, serveur);
    }
    int64_t TailleDisque() const { return QFileInfo(Nom()).size(); }
};

TEST_F(JournalUTI, AChangeIsAppendedAndAStateOnlyChangeOrAnEmptyCommitAppendsNothing)
{
    EXPECT_TRUE(Paire.Base->AjouteCommandes());
    const ino_t inode = Inode(Nom());
    EXPECT_GT(Paire.Base->TailleQueue(), 0); // the server created by SetUp
    const int64_t image = TailleDisque() - Paire.Base->TailleQueue();

    const int64_t avant = TailleDisque();
    Renommer("A");
    EXPECT_GT(TailleDisque(), avant);
    EXPECT_EQ(Inode(Nom()), inode);
    EXPECT_EQ(Paire.Base->TailleQueue(), TailleDisque() - image);

    const int64_t apresChangement = TailleDisque();
    Modifier([](TypeServeurDonnees& S) { S.Etat = TypeEtatServeur::ES_Lance; });
    EXPECT_EQ(TailleDisque(), apresChangement);
    Ref<ITransactionBase> transaction;
    Paire.Base->CreerTransaction(false, transaction);
    Modifier([](TypeServeurDonnees& S) { S.Etat = TypeEtatServeur::ES_Arrete; });
    transaction->Valider();
    EXPECT_EQ(TailleDisque(), apresChangement);
    EXPECT_EQ(Inode(Nom()), inode);

    // A transaction appends once, at its outermost commit.
    Paire.Base->CreerTransaction(false, transaction);
    Renommer("B");
    CreerServeur(QStringLiteral("{02}"), QStringLiteral("S2"));
    EXPECT_EQ(TailleDisque(), apresChangement);
    transaction->Valider();
    EXPECT_GT(TailleDisque(), apresChangement);
    EXPECT_EQ(Inode(Nom()), inode);
}

TEST_F(JournalUTI, AFileWithATailReopensAsTheSameBaseAndIsCompactedAtTheFirstIdleTime)
{
    Renommer("A");
    CreerServeur(QStringLiteral("{02}"), QStringLiteral("S2"));
    Paire.BaseXi->XiServeurDonnees()->SupprimerArticle(Serveur);
    const QByteArray attendu = OctetsEcritsUTI(Paire.Base.get());
    ASSERT_GT(Paire.Base->TailleQueue(), 0);
    // What a crash leaves: the file as it stands, never closed.
    const QString copie = Dossier.filePath(QStringLiteral("copie.profils"));
    ASSERT_TRUE(QFile::copy(Nom(), copie));

    PaireUTI relue;
    relue.Base->SetHorloge([this] { return Maintenant; });
    Ref<IErreur> erreur;
    relue.Base->Ouvrir(copie, {}, erreur, nullptr, nullptr, 0, 0, 0, nullptr);
    ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
    EXPECT_EQ(OctetsEcritsUTI(relue.Base.get()), attendu);
    const ino_t inode = Inode(copie);
    InvoquerInactivite();
    EXPECT_NE(Inode(copie), inode);
    EXPECT_EQ(relue.Base->TailleQueue(), 0);
    EXPECT_EQ(OctetsEcritsUTI(relue.Base.get()), attendu);
    // Nothing is left to do.
    const ino_t compacte = Inode(copie);
    InvoquerInactivite();
    EXPECT_EQ(Inode(copie), compacte);
}

TEST_F(JournalUTI, AFileOpenForReadingOnlyKeepsItsTail)
{
    Renommer("A");
    const QByteArray attendu = OctetsEcritsUTI(Paire.Base.get());
    const QString copie = Dossier.filePath(QStringLiteral("copie.profils"));
    ASSERT_TRUE(QFile::copy(Nom(), copie));
    const QByteArray octets = [&] {
        QFile fichier(copie);
        return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
    }();

    PaireUTI lue;
    lue.Base->SetHorloge([this] { return Maintenant; });
    Ref<IErreur> erreur;
    lue.Base->Ouvrir(copie, {TypeModeOuvertureFichier::GOF_LectureSeule}, erreur, nullptr, nullptr, 0, 0, 0, nullptr);
    ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
    EXPECT_EQ(OctetsEcritsUTI(lue.Base.get()), attendu);
    Maintenant += 60000;
    InvoquerInactivite();
    EXPECT_FALSE(lue.Base->Compacter());
    lue.Base->Fermer(false, 0, 0, 0, nullptr);
    QFile fichier(copie);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    EXPECT_EQ(fichier.readAll(), octets);
}

// Each rule that compacts, and the state just short of it.
TEST_F(JournalUTI, CompactionRules)
{
    struct Cas
    {
        const char* Nom;
        void (*Regler)(TypeReglagesEcritureBaseUTI&);
        int64_t Attente; // ms of idle before the idle time runs
        bool Compacte;
    };
    const Cas cas[] = {
        {"short tail", [](TypeReglagesEcritureBaseUTI&) {}, 0, false},
        {"tail past its share of the image, under the floor",
         [](TypeReglagesEcritureBaseUTI& R) {
             R.DiviseurImage = 1 << 30;
             R.PlancherQueueOctets = int64_t(1) << 20;
         },
         0, false},
        {"tail past its share of the image and the floor",
         [](TypeReglagesEcritureBaseUTI& R) { R.DiviseurImage = 1 << 30; }, 0, true},
        {"tail past the byte threshold", [](TypeReglagesEcritureBaseUTI& R) { R.SeuilQueueOctets = 1; }, 0, true},
        {"idle just short of the delay", [](TypeReglagesEcritureBaseUTI&) {}, 29999, false},
        {"idle for the delay", [](TypeReglagesEcritureBaseUTI&) {}, 30000, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TypeReglagesEcritureBaseUTI reglages = Lache();
        c.Regler(reglages);
        Paire.Base->SetReglagesEcriture(reglages);
        Paire.Base->SetHorloge([this] { return Maintenant; });
        // A first change under these settings, compacted or not, then the one observed.
        Renommer("X");
        InvoquerInactivite();
        Paire.Base->Compacter();
        const ino_t inode = Inode(Nom());
        Renommer(c.Nom);
        Maintenant += c.Attente;
        InvoquerInactivite();
        EXPECT_EQ(Inode(Nom()) != inode, c.Compacte);
        EXPECT_EQ(Paire.Base->TailleQueue() == 0, c.Compacte);
    }
}

TEST_F(JournalUTI, ByDefaultTheTailIsCompactedOnceItPassesAQuarterOfTheImageAndTheFloor)
{
    Paire.Base->SetReglagesEcriture(TypeReglagesEcritureBaseUTI());
    Paire.Base->SetHorloge([this] { return Maintenant; });
    Paire.Base->Compacter();
    const int64_t image = TailleDisque();
    // A small base keeps its tail up to the floor, well past a quarter of its image.
    const ino_t petite = Inode(Nom());
    for (int i = 0; i < 60; ++i)
        Renommer(i % 2 ? "pair" : "impair");
    EXPECT_EQ(Inode(Nom()), petite);
    EXPECT_GT(Paire.Base->TailleQueue() * 4, image);
    EXPECT_LE(Paire.Base->TailleQueue(), TypeReglagesEcritureBaseUTI().PlancherQueueOctets);

    TypeReglagesEcritureBaseUTI sansPlancher;
    sansPlancher.PlancherQueueOctets = 0;
    Paire.Base->SetReglagesEcriture(sansPlancher);
    Paire.Base->Compacter();
    int64_t queue = 0;
    for (int i = 0; i < 100; ++i) {
        const ino_t inode = Inode(Nom());
        Renommer(i % 2 ? "pair" : "impair");
        InvoquerInactivite();
        if (Inode(Nom()) != inode) {
            // The append that passed the quarter was followed by the rewrite at the idle time.
            EXPECT_LE(queue * 4, image);
            EXPECT_GT(i, 0);
            EXPECT_EQ(Paire.Base->TailleQueue(), 0);
            return;
        }
        queue = Paire.Base->TailleQueue();
        EXPECT_LE(queue * 4, image);
    }
    FAIL() << "never compacted";
}

// A change costs the disk one push of its appended bytes; the compaction it makes due waits for
// the idle time that follows it, unless its tail ran past twice the thresholds.
TEST_F(JournalUTI, AChangeMakesOneSyncAndLeavesItsCompactionToTheIdleTime)
{
    TypeReglagesEcritureBaseUTI reglages;
    reglages.PlancherQueueOctets = 0;
    reglages.DiviseurImage = 1;
    reglages.SeuilCompactageEnFond = -1;
    Paire.Base->SetReglagesEcriture(reglages);
    Paire.Base->Compacter();
    const int64_t image = TailleDisque();
    int synchronisations = 0;
    int ecritures = 0;
    const auto compter = [&](const TypeOperationDisque& AOperation) {
        ++(AOperation.Genre == TypeOperationDisque::TypeGenre::Synchronisation ? synchronisations : ecritures);
    };
    // Changes until the tail passes the image: each one write and one sync, no rewrite.
    const ino_t inode = Inode(Nom());
    int changements = 0;
    {
        TPanneDisque observee(TypePanneDisque{.Observateur = compter});
        while (Paire.Base->TailleQueue() <= image) {
            Renommer(changements % 2 ? "pair" : "impair");
            ++changements;
            ASSERT_EQ(synchronisations, changements);
            ASSERT_EQ(ecritures, changements);
        }
    }
    EXPECT_EQ(Inode(Nom()), inode);
    EXPECT_TRUE(Paire.Base->QueueTropLongue());
    const QByteArray attendu = OctetsEcritsUTI(Paire.Base.get());
    EXPECT_EQ(Relu(Nom()), attendu);
    InvoquerInactivite();
    EXPECT_NE(Inode(Nom()), inode);
    EXPECT_EQ(Paire.Base->TailleQueue(), 0);
    EXPECT_EQ(Relu(Nom()), attendu);

    // Without an idle time, the tail never grows past twice its thresholds: the change that
    // passes them is compacted before it returns.
    const int64_t nouvelleImage = TailleDisque();
    int suite = 0;
    do {
        Renommer(suite % 2 ? "pair" : "impair");
        ASSERT_LE(Paire.Base->TailleQueue(), 2 * nouvelleImage);
    } while (Paire.Base->TailleQueue() > 0 && ++suite < 10000);
    EXPECT_EQ(Paire.Base->TailleQueue(), 0);
    EXPECT_EQ(Relu(Nom()), OctetsEcritsUTI(Paire.Base.get()));
}

// A change whose push to the disk fails is no success: the change raises, and the file never
// holds a torn command; once the disk is back, the next change pushes both.
TEST_F(JournalUTI, AChangeWhosePushToTheDiskFailsRaises)
{
    const ino_t inode = Inode(Nom());
    bool leve = false;
    {
        TPanneDisque panne(TypePanneDisque{.EchecSynchronisation = true, .Code = EIO});
        try {
            Renommer("refuse");
        } catch (const Exception&) {
            leve = true;
        }
    }
    EXPECT_TRUE(leve) << "a change the disk did not take answered success";
    EXPECT_EQ(Inode(Nom()), inode);
    Renommer("accepte");
    EXPECT_EQ(Relu(Nom()), OctetsEcritsUTI(Paire.Base.get()));
}

// A compaction whose image goes to the disk on another thread: the changes made meanwhile are
// appended to the old file, which stays whole and holds each of them once it returned, and
// follow the image in the new file.
TEST_F(JournalUTI, ACompactionOnAnotherThreadKeepsTheChangesMadeMeanwhile)
{
    TypeReglagesEcritureBaseUTI reglages = Lache();
    reglages.SeuilCompactageEnFond = 0;
    Paire.Base->SetReglagesEcriture(reglages);
    Renommer("A");
    const ino_t inode = Inode(Nom());

    // The image's writes wait until the test lets them go; the main thread's never do.
    const std::thread::id principal = std::this_thread::get_id();
    std::promise<void> liberer;
    std::shared_future<void> libere = liberer.get_future().share();
    std::atomic<int> ecrituresImage{0};
    {
        TPanneDisque observee(TypePanneDisque{.Observateur = [&](const TypeOperationDisque&) {
            if (std::this_thread::get_id() != principal) {
                ++ecrituresImage;
                libere.wait();
            }
        }});
        Paire.Base->CompacterSansBloquer();
        ASSERT_TRUE(Paire.Base->CompactageEnFondEnCours());
        for (const char* nom : {"B", "C"}) {
            Renommer(nom);
            // Returned: the old file, still in place, holds it.
            EXPECT_EQ(Inode(Nom()), inode);
            EXPECT_EQ(Relu(Nom()), OctetsEcritsUTI(Paire.Base.get())) << nom;
        }
        EXPECT_TRUE(Paire.Base->CompactageEnFondEnCours());
        const QByteArray attendu = OctetsEcritsUTI(Paire.Base.get());
        liberer.set_value();
        EXPECT_TRUE(Paire.Base->TerminerCompactageEnFond(true));
        EXPECT_GT(ecrituresImage.load(), 0);
        EXPECT_NE(Inode(Nom()), inode);
        EXPECT_FALSE(Paire.Base->CompactageEnFondEnCours());
        // B and C follow the image as its tail.
        EXPECT_GT(Paire.Base->TailleQueue(), 0);
        EXPECT_EQ(Relu(Nom()), attendu);
    }
    // Appends go on in the new file, and a reader replays them.
    Renommer("D");
    EXPECT_EQ(Relu(Nom()), OctetsEcritsUTI(Paire.Base.get()));
    EXPECT_EQ(QDir(Dossier.path()).entryList(QDir::Files), QStringList{QStringLiteral("base.profils")});
}

// The image's write fails on its thread: the old file stays in place, whole, with every change;
// the failure is journaled and the temporary file removed; a later compaction succeeds.
TEST_F(JournalUTI, ACompactionThatFailsOnAnotherThreadLeavesTheOldFileWhole)
{
    TypeReglagesEcritureBaseUTI reglages = Lache();
    reglages.SeuilCompactageEnFond = 0;
    Paire.Base->SetReglagesEcriture(reglages);
    Renommer("A");
    const ino_t inode = Inode(Nom());
    {
        // The image's first write is the first disk write from here on: it stops after 10 bytes.
        TPanneDisque panne(TypePanneDisque{.OctetsAvantEchec = 10, .Code = ENOSPC});
        Paire.Base->CompacterSansBloquer();
        ASSERT_TRUE(Paire.Base->CompactageEnFondEnCours());
        EXPECT_FALSE(Paire.Base->TerminerCompactageEnFond(true));
    }
    EXPECT_EQ(Inode(Nom()), inode);
    EXPECT_EQ(QDir(Dossier.path()).entryList(QDir::Files), QStringList{QStringLiteral("base.profils")});
    EXPECT_EQ(Relu(Nom()), OctetsEcritsUTI(Paire.Base.get()));
    Renommer("B");
    EXPECT_EQ(Relu(Nom()), OctetsEcritsUTI(Paire.Base.get()));
    // Due again: the next idle time starts another, which a later turn puts in place.
    InvoquerInactivite();
    Paire.Base->TerminerCompactageEnFond(true);
    EXPECT_NE(Inode(Nom()), inode);
    EXPECT_EQ(Relu(Nom()), OctetsEcritsUTI(Paire.Base.get()));
}

// A compaction's image made on the loop a few records at a time, and what is done between its
// slices: I, the slice's rank (0: before the first); N and U, the servers' and the users' numbers
// in ident order.
struct TypeCasTranches
{
    const char* Nom;
    std::map<int, std::function<void(JournalUTI&, const std::vector<uint32_t>&, const std::vector<uint32_t>&)>>
        Etapes;
    bool Abandon = false;
};

void RenommerNumero(JournalUTI& T, uint32_t ANumero, const char* ANom)
{
    TypeServeurDonnees serveur;
    T.Paire.BaseXi->XiServeurDonnees()->GetArticle(ANumero, serveur);
    serveur.NomPublie = QString::fromLatin1(ANom);
    T.Paire.BaseXi->XiServeurDonnees()->ModifierArticle(ANumero, serveur);
}

void SupprimerNumero(JournalUTI& T, uint32_t ANumero)
{
    T.Paire.BaseXi->XiServeurDonnees()->SupprimerArticle(ANumero);
}

void CreerNomme(JournalUTI& T, const char* ANom)
{
    T.CreerServeur(QStringLiteral("{%1}").arg(QLatin1String(ANom)), QString::fromLatin1(ANom));
}

uint32_t CreerUtilisateur(JournalUTI& T, const char* ALogin)
{
    TypeUtilisateur u;
    InitialiserArticle(u);
    u.LoginUtilisateur = essai_uti::Login(QString::fromLatin1(ALogin));
    u.Nom = QString::fromLatin1(ALogin);
    return T.Paire.BaseXi->XiUtilisateur()->CreerArticle(u);
}

void RenommerUtilisateur(JournalUTI& T, uint32_t ANumero, const char* ANom)
{
    TypeUtilisateur u;
    T.Paire.BaseXi->XiUtilisateur()->GetArticle(ANumero, u);
    u.Nom = QString::fromLatin1(ANom);
    T.Paire.BaseXi->XiUtilisateur()->ModifierArticle(ANumero, u);
}

const std::vector<TypeCasTranches>& CasTranches()
{
    static const std::vector<TypeCasTranches> cas = {
        {"ChangesBeforeAndAfterTheirTurn",
         {{0, [](JournalUTI& T, const auto& N, const auto&) { RenommerNumero(T, N.back(), "fin1"); }},
          {3,
           [](JournalUTI& T, const auto& N, const auto&) {
               RenommerNumero(T, N.front(), "debut");
               RenommerNumero(T, N.back(), "fin2");
               RenommerNumero(T, N[N.size() / 2], "milieu");
           }}}},
        {"DeletionsBeforeAndAfterTheirTurn",
         {{0, [](JournalUTI& T, const auto& N, const auto&) { SupprimerNumero(T, N[N.size() - 2]); }},
          {3,
           [](JournalUTI& T, const auto& N, const auto&) {
               SupprimerNumero(T, N[1]);
               SupprimerNumero(T, N.back());
           }}}},
        {"CreationsOneInThePlaceOfARecordStillToWrite",
         {{0,
           [](JournalUTI& T, const auto& N, const auto&) {
               CreerNomme(T, "neuf1");
               SupprimerNumero(T, N[N.size() - 3]);
               CreerNomme(T, "neuf2");
           }},
          {2,
           [](JournalUTI& T, const auto& N, const auto&) {
               SupprimerNumero(T, N.front());
               CreerNomme(T, "neuf3");
               RenommerNumero(T, N.back(), "fin");
           }}}},
        {"ARolledBackLevel",
         {{1,
           [](JournalUTI& T, const auto& N, const auto&) {
               Ref<ITransactionBase> transaction;
               T.Paire.Base->CreerTransaction(false, transaction);
               RenommerNumero(T, N.back(), "annule");
               SupprimerNumero(T, N[N.size() - 2]);
               CreerNomme(T, "annule");
               transaction->Annuler();
           }},
          {3, [](JournalUTI& T, const auto& N, const auto&) { RenommerNumero(T, N.back(), "garde"); }}}},
        {"UsersChangedAndDeletedBeforeAndAfterTheirTurn",
         {{0,
           [](JournalUTI& T, const auto&, const auto& U) {
               RenommerUtilisateur(T, U.back(), "Fin");
               T.Paire.BaseXi->XiUtilisateur()->SupprimerArticle(U[U.size() - 2]);
           }},
          {3,
           [](JournalUTI& T, const auto&, const auto& U) {
               RenommerUtilisateur(T, U.front(), "Debut");
               RenommerUtilisateur(T, U.back(), "Fin2");
               CreerUtilisateur(T, "neuf");
           }}}},
        {"GivenUpMidwayByAFullWrite",
         {{0, [](JournalUTI& T, const auto& N, const auto&) { RenommerNumero(T, N.back(), "avant"); }},
          {2,
           [](JournalUTI& T, const auto&, const auto&) {
               Ref<IErreur> erreur;
               T.Paire.Base->Ecrire(nullptr, nullptr, erreur);
               ASSERT_FALSE(erreur);
               EXPECT_FALSE(T.Paire.Base->CompactageEnFondEnCours());
           }}},
         true},
    };
    return cas;
}

struct CompactageEnTranches : JournalUTI, ::testing::WithParamInterface<size_t>
{};

// The image is the base as it stood when the compaction began, whatever is changed, deleted,
// created or rolled back between its slices, before or after each record's turn; the changes
// follow it as its tail. Until the new file takes the old one's place, the old one holds every
// change (a stop at any point loses none); a compaction given up midway leaves the tables
// telling it nothing more.
TEST_P(CompactageEnTranches, TheImageIsTheBaseAsItStoodWhenTheCompactionBegan)
{
    const TypeCasTranches& c = CasTranches()[GetParam()];
    // The usual thresholds: no compaction starts before the test's own.
    TypeReglagesEcritureBaseUTI reglages;
    reglages.SeuilCompactageEnFond = 0;
    Paire.Base->SetReglagesEcriture(reglages);
    std::vector<uint32_t> numeros{Serveur};
    for (int i = 0; i < 24; ++i)
        numeros.push_back(CreerServeur(QStringLiteral("{%1}").arg(i), QStringLiteral("S%1").arg(i + 2)));
    std::vector<uint32_t> utilisateurs;
    for (const char* login : {"u1", "u2", "u3", "u4", "u5", "u6", "u7", "u8", "u9", "u10", "u11", "u12"})
        utilisateurs.push_back(CreerUtilisateur(*this, login));
    Renommer("A");
    const ino_t inode = Inode(Nom());
    const QByteArray auDebut = OctetsEcritsUTI(Paire.Base.get());
    // Each look at the clock finds it a millisecond later: a slice writes a few records.
    Paire.Base->SetHorloge([this] { return Maintenant++; });
    Paire.Base->CompacterSansBloquer();
    ASSERT_TRUE(Paire.Base->ImageEnTranches());
    int tranche = 0;
    for (; Paire.Base->ImageEnTranches(); ++tranche) {
        if (const auto etape = c.Etapes.find(tranche); etape != c.Etapes.end()) {
            etape->second(*this, numeros, utilisateurs);
            // Stopped here, the old file is the base with every change made.
            if (Paire.Base->CompactageEnFondEnCours()) {
                EXPECT_EQ(Inode(Nom()), inode);
            }
            EXPECT_EQ(Relu(Nom()), OctetsEcritsUTI(Paire.Base.get())) << tranche;
        }
        Paire.Base->TerminerCompactageEnFond(false);
    }
    if (c.Abandon) {
        EXPECT_FALSE(Paire.Base->CompactageEnFondEnCours());
        // The tables tell the image given up nothing more.
        RenommerNumero(*this, numeros.back(), "apres1");
        RenommerNumero(*this, numeros.front(), "apres2");
    } else {
        EXPECT_GT(tranche, 4);
        EXPECT_TRUE(Paire.Base->TerminerCompactageEnFond(true));
        EXPECT_NE(Inode(Nom()), inode);
        EXPECT_GT(Paire.Base->TailleQueue(), 0);
        // The new file's image alone, without the changes that follow it, is the base as it
        // stood at the start.
        QFile nouveau(Nom());
        ASSERT_TRUE(nouveau.open(QIODevice::ReadOnly));
        const QByteArray octets = nouveau.readAll();
        QTemporaryDir ailleurs;
        QFile image(ailleurs.filePath(QStringLiteral("image.profils")));
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        image.write(octets.left(octets.size() - Paire.Base->TailleQueue()));
        image.close();
        EXPECT_EQ(Relu(image.fileName()), auDebut);
    }
    EXPECT_EQ(Relu(Nom()), OctetsEcritsUTI(Paire.Base.get()));
    // Appends go on after the image.
    Renommer("Z");
    EXPECT_EQ(Relu(Nom()), OctetsEcritsUTI(Paire.Base.get()));
    EXPECT_EQ(QDir(Dossier.path()).entryList(QDir::Files), QStringList{QStringLiteral("base.profils")});
}

INSTANTIATE_TEST_SUITE_P(Cas, CompactageEnTranches, ::testing::Range<size_t>(0, CasTranches().size()),
                         [](const ::testing::TestParamInfo<size_t>& AInfo) {
                             return std::string(CasTranches()[AInfo.param].Nom);
                         });

// The disk operations of a compaction's switch, by thread: the loop's (this thread), the image
// writer's (the thread that writes), and the commit writer's pushes of the new file and flushes
// of the folder, the first push and the flushes held until the test lets them go.
struct TOperationsBascule
{
    std::mutex Verrou;
    std::condition_variable Changement;
    const std::thread::id Boucle = std::this_thread::get_id();
    std::set<std::thread::id> Ecrivains;
    bool Compter = false;
    int PousseesBoucle = 0;
    int PousseesNouveau = 0;
    int DossiersPousses = 0;
    bool RetenirDossier = false;
    bool DossierEnCours = false;
    bool RetenirNouveau = false;

    void Observer(const TypeOperationDisque& AOperation)
    {
        std::unique_lock verrou(Verrou);
        const std::thread::id moi = std::this_thread::get_id();
        if (AOperation.Genre == TypeOperationDisque::TypeGenre::Ecriture) {
            if (moi != Boucle)
                Ecrivains.insert(moi);
            return;
        }
        if (moi == Boucle) {
            PousseesBoucle += Compter ? 1 : 0;
            return;
        }
        if (Ecrivains.count(moi) != 0)
            return;
        struct stat etat
        {};
        if (::fstat(AOperation.Handle, &etat) != 0 || !S_ISDIR(etat.st_mode)) {
            ++PousseesNouveau;
            Changement.wait(verrou, [&] { return !RetenirNouveau; });
            return;
        }
        ++DossiersPousses;
        DossierEnCours = true;
        Changement.notify_all();
        Changement.wait(verrou, [&] { return !RetenirDossier; });
    }
    int Lire(const int TOperationsBascule::*AChamp)
    {
        std::lock_guard verrou(Verrou);
        return this->*AChamp;
    }
    void Compte(bool AValeur)
    {
        std::lock_guard verrou(Verrou);
        Compter = AValeur;
    }
    void AttendreDossier()
    {
        std::unique_lock verrou(Verrou);
        Changement.wait(verrou, [&] { return DossierEnCours; });
    }
    void LacherDossier()
    {
        std::lock_guard verrou(Verrou);
        RetenirDossier = false;
        Changement.notify_all();
    }
    void LacherNouveau()
    {
        std::lock_guard verrou(Verrou);
        RetenirNouveau = false;
        Changement.notify_all();
    }
};

// The switch to a compaction's new file, taken a step per turn of the loop, with changes between
// the steps: AChangements of them after the writer was asked to push the new file (-1: after
// every step). At every point a kill finds under the name a file holding every change that
// returned: the old one until the new one holds on the disk all the old one does (the appends
// made between its push and the rename copied and pushed again), the new one from the rename;
// no step pushes on the loop unless changes never stop, and then one does; and a change made
// after the rename is done only once the folder's flush that makes the rename durable is.
class BasculeCompactage : public JournalUTI, public ::testing::WithParamInterface<int>
{};

TEST_P(BasculeCompactage, NoStepWaitsOnTheDiskOnTheLoopAndNoChangeIsLost)
{
    const int changements = GetParam();
    TypeReglagesEcritureBaseUTI reglages = Lache();
    reglages.SeuilCompactageEnFond = 0;
    Paire.Base->SetReglagesEcriture(reglages);
    Renommer("A");
    const ino_t inode = Inode(Nom());
    // The writer's thread is told from the image's by its id, which names a thread only while it
    // runs: one started once the image's had ended could take its id. It is started first.
    TEcrivainCommits& ecrivain = TEcrivainCommits::Instance();
    ASSERT_EQ(ecrivain.Attendre(ecrivain.Fermer(::open("/dev/null", O_RDONLY | O_CLOEXEC))), 0);
    TOperationsBascule operations;
    operations.RetenirDossier = true;
    // Held, the first push of the new file cannot be done before the changes meant to follow
    // its request are made: a writer quicker than a turn of the loop would leave none.
    operations.RetenirNouveau = true;
    TPanneDisque observee(
        TypePanneDisque{.Observateur = [&](const TypeOperationDisque& AOperation) { operations.Observer(AOperation); }});
    // A failed check must not leave the writer held.
    const auto lacher = qScopeGuard([&] {
        operations.LacherNouveau();
        operations.LacherDossier();
    });
    Paire.Base->CompacterSansBloquer();
    ASSERT_TRUE(Paire.Base->CompactageEnFondEnCours());
    int faits = 0;
    for (;;) {
        // The image's thread and the writer's run meanwhile.
        std::this_thread::yield();
        operations.Compte(true);
        const bool place = Paire.Base->TerminerCompactageEnFond(false);
        operations.Compte(false);
        if (place)
            break;
        ASSERT_TRUE(Paire.Base->CompactageEnFondEnCours());
        if (operations.Lire(&TOperationsBascule::PousseesNouveau) == 0)
            continue;
        if (faits >= (changements >= 0 ? changements : 1))
            operations.LacherNouveau();
        if (changements >= 0 && faits >= changements)
            continue;
        // Appended to the old file, which the new one must take again before it is renamed.
        Renommer(faits % 2 ? "pair" : "impair");
        ++faits;
        EXPECT_EQ(Inode(Nom()), inode);
        EXPECT_EQ(Relu(Nom()), OctetsEcritsUTI(Paire.Base.get())) << faits;
    }
    EXPECT_NE(Inode(Nom()), inode);
    EXPECT_FALSE(Paire.Base->CompactageEnFondEnCours());
    ASSERT_EQ(operations.Lire(&TOperationsBascule::PousseesBoucle), changements >= 0 ? 0 : 1);
    // Pushes asked while one runs may share the next, but one follows the appends made after
    // the first.
    ASSERT_GE(operations.Lire(&TOperationsBascule::PousseesNouveau), changements != 0 ? 2 : 1);
    EXPECT_EQ(Relu(Nom()), OctetsEcritsUTI(Paire.Base.get()));

    // Renamed, the folder not yet flushed: a change is held until it is.
    operations.AttendreDossier();
    uint64_t ticket = 0;
    {
        TPorteeCommitsDifferes portee;
        Renommer("apres");
        ticket = portee.Ticket();
    }
    ASSERT_NE(ticket, 0u);
    EXPECT_FALSE(TEcrivainCommits::Instance().EstFait(ticket));
    EXPECT_EQ(Relu(Nom()), OctetsEcritsUTI(Paire.Base.get()));
    operations.LacherDossier();
    EXPECT_EQ(TEcrivainCommits::Instance().Attendre(ticket), 0);
    EXPECT_EQ(operations.Lire(&TOperationsBascule::DossiersPousses), 1);
    // A change that pushes on the loop goes on after it.
    Renommer("enfin");
    EXPECT_EQ(Relu(Nom()), OctetsEcritsUTI(Paire.Base.get()));
    EXPECT_EQ(QDir(Dossier.path()).entryList(QDir::Files), QStringList{QStringLiteral("base.profils")});
}

INSTANTIATE_TEST_SUITE_P(Cas, BasculeCompactage, ::testing::Values(0, 2, -1),
                         [](const ::testing::TestParamInfo<int>& AInfo) {
                             return AInfo.param < 0 ? std::string("SansFin") : "Changements" + std::to_string(AInfo.param);
                         });

TEST_F(JournalUTI, WithoutRoomForASecondCopyAppendsGoOnAndAnIdleTimeCompactsLater)
{
    PlaceLibre = 10;
    const ino_t inode = Inode(Nom());
    EXPECT_FALSE(Paire.Base->Compacter());
    const int64_t queue = Paire.Base->TailleQueue();
    EXPECT_GT(queue, 0);
    Renommer("A");
    EXPECT_GT(Paire.Base->TailleQueue(), queue);
    Maintenant += 60000;
    InvoquerInactivite();
    EXPECT_EQ(Inode(Nom()), inode);
    PlaceLibre = int64_t(1) << 40;
    InvoquerInactivite();
    EXPECT_NE(Inode(Nom()), inode);
    EXPECT_EQ(Paire.Base->TailleQueue(), 0);
}

TEST_F(JournalUTI, CopiesAndACleanCloseLeaveTheFileWithoutTail)
{
    Renommer("A");
    ino_t inode = Inode(Nom());
    Ref<IErreur> erreur;
    Paire.Base->CopierSous(Dossier.filePath(QStringLiteral("autre.profils")), true, erreur);
    ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
    EXPECT_NE(Inode(Nom()), inode);
    EXPECT_EQ(Paire.Base->TailleQueue(), 0);

    Renommer("B");
    EXPECT_GT(Paire.Base->TailleQueue(), 0);
    const QByteArray attendu = OctetsEcritsUTI(Paire.Base.get());
    inode = Inode(Nom());
    Paire.Base->Fermer(false, 0, 0, 0, nullptr);
    EXPECT_NE(Inode(Nom()), inode);
    Paire.Base->FermerFichier();

    // The closed file holds no tail: reopening replays nothing, so the idle time rewrites nothing.
    PaireUTI relue;
    relue.Base->SetHorloge([this] { return Maintenant; });
    relue.Base->Ouvrir(Nom(), {}, erreur, nullptr, nullptr, 0, 0, 0, nullptr);
    ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
    EXPECT_EQ(OctetsEcritsUTI(relue.Base.get()), attendu);
    const ino_t rouvert = Inode(Nom());
    InvoquerInactivite();
    EXPECT_EQ(Inode(Nom()), rouvert);
}

TEST_F(JournalUTI, TheLiteralSettingWritesTheWholeFileAfterEachChange)
{
    TypeReglagesEcritureBaseUTI reglages;
    reglages.EcritureLitterale = true;
    Paire.Base->SetReglagesEcriture(reglages);
    EXPECT_FALSE(Paire.Base->AjouteCommandes());
    Paire.Base->Compacter();
    for (const char* nom : {"A", "B"}) {
        const ino_t inode = Inode(Nom());
        Renommer(nom);
        EXPECT_NE(Inode(Nom()), inode);
        EXPECT_EQ(Paire.Base->TailleQueue(), 0);
    }
}

} // namespace
} // namespace orv
