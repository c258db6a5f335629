/*
 * Checks how a transactional database nests, commits, rolls back and simulates changes, and what
 * of them reaches its file and its clients. A test opens transactions through the fixture, which
 * stacks them, changes the tables, then ends the transactions from the innermost outwards. The
 * result is looked at from several sides: the tables in memory, the command counts noted in
 * Commits, and the file opened again read-only by a second pair of bases. Later tests make the
 * disk fail during an append or a full write, or record the commands, messages and events that the
 * database sends out.
 */
#include "tables/file/tests/NetBaseTransEssai.h"

#include "foundation/DictionnaireExtensions.h"
#include "foundation/GestionMessageSimple.h"
#include "foundation/I_ModeCommit.h"
#include "foundation/OptionsLibrairies.h"
#include "platform/stream/FileStream.h"
#include "serialisation/InvocateurMultiple.h"
#include "tables/file/CommandeNotification.h"
#include "tables/file/NetDonneeNotification.h"
#include "tables/file/NetException.h"
#include "tables/file/NetParametresBase.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>
#include <random>
#include <set>

using namespace orv;

namespace {

std::set<QString> NomsGroupes(TXiGroupesEssai* ATable)
{
    // Only names are compared, so idents and numbers do not matter here, and two groups of the
    // same name would count as one.
    std::set<QString> noms;
    for (const auto& [ident, groupe] : ParIdent(ATable))
        noms.insert(groupe.Nom);
    return noms;
}

// Notes the transaction events of a database: the event and the level.
class TObservateurTransactions
{
public:
    // Registers the address of this object with the dispatcher, so the observer has to stay where
    // it is until its destructor removes it.
    explicit TObservateurTransactions(TNetBaseTrans* ABase)
        : FInvocateur(ABase->GetGestionnaireInvocateurs()->GetInvocateur(TypeInfo<TEvenementTransaction>()))
    {
        FInvocateur->Ajouter(TEvenementTransaction::De<&TObservateurTransactions::Sur>(this));
    }
    ~TObservateurTransactions()
    {
        // The callback is built again from the same method and the same object, which is how the
        // dispatcher finds the one to remove.
        FInvocateur->Enlever(TEvenementTransaction::De<&TObservateurTransactions::Sur>(this));
    }
    // A copy would not be registered itself, as the callback holds the address of the original.
    TObservateurTransactions(const TObservateurTransactions&) = delete;
    TObservateurTransactions& operator=(const TObservateurTransactions&) = delete;
    QStringList Journal;

    void Sur(ITransactionBase* ATrans, TypeEvenementTransaction AEvenement)
    {
        // Indexed by the value of the enum, so the words have to follow its order. The value 1 on
        // a transaction of level 0 gives "Commit 0".
        static const char* const Mots[] = {"Debut", "Commit", "Rollback"};
        Journal.push_back(QStringLiteral("%1 %2").arg(QLatin1String(Mots[int(AEvenement)])).arg(ATrans->GetNiveau()));
    }

private:
    // A counted reference, so the destructor still has a dispatcher to call even if the database
    // was freed before the observer.
    Ref<IInvocateurMultiple> FInvocateur;
};

// Notes how the transaction it is attached to ends.
class TInfoEssai : public TInfosTransactionSupplementaire
{
public:
    // The journal is borrowed and written to by the destructor too, so it has to outlive the
    // transactions that hold this information.
    TInfoEssai(const QString& ANom, QStringList* AJournal) : TInfosTransactionSupplementaire(ANom), FJournal(AJournal)
    {}
    // The line written here shows when the last holder lets go of the information, which the tests
    // compare with the end of the transaction.
    ~TInfoEssai() override { FJournal->push_back(FNom + QStringLiteral(" libérée")); }
    void Commit() override { FJournal->push_back(FNom + QStringLiteral(" Commit")); }
    void Rollback(bool AEtaitSimulation) override
    {
        FJournal->push_back(FNom +
                            (AEtaitSimulation ? QStringLiteral(" Rollback simulation") : QStringLiteral(" Rollback")));
    }

private:
    QStringList* FJournal;
};

// A transactional base of test written to a temporary folder, journaling every change.
struct BaseTransactionnelle : ::testing::Test
{
    // Declared first and so destroyed last: the folder is removed after the bases that have a file
    // in it.
    QTemporaryDir Dossier;
    Ref<TInstanciateurBaseTransEssai> Instanciateur = CreerRef<TInstanciateurBaseTransEssai>();
    TPaireBasesTransEssai Paire{Instanciateur};
    // Points into Paire without owning. A test that replaces the pair has to set this pointer
    // again before it uses the helpers below.
    TNetBaseTransEssai* Base = Paire.Base.get();
    QString Nom;
    // The open transactions, innermost at the back. Holding them here keeps the objects alive
    // after their end, so a test can try to end them again.
    std::vector<Ref<ITransactionBase>> Pile;

    void SetUp() override
    {
        Ref<IErreur> erreur = CreerBaseJournalisee(Base, Dossier.filePath(QStringLiteral("base")));
        ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
        // Taken from the database rather than built from the path again, so Relire opens the very
        // file that the database uses.
        Nom = Base->GetNomFichier();
    }
    // Inside a transaction the group waits for the outermost commit; outside one it is journaled
    // at once, as a commit of one command.
    uint32_t CreerGroupe(const QString& ANom)
    {
        TypeGroupeEssai groupe{0, ANom};
        return Base->Groupes()->CreerArticle(groupe);
    }
    // Called while a transaction is open, it gives one nested in it. Asking for a real one does
    // not guarantee it: inside a simulation, or on a client, the result is a simulation.
    Ref<ITransactionBase> Debuter(bool ASimulation = false)
    {
        Ref<ITransactionBase> transaction;
        Base->CreerTransaction(ASimulation, transaction);
        Pile.push_back(transaction);
        return transaction;
    }
    // The file as an opening of it reads it.
    std::unique_ptr<TPaireBasesTransEssai> Relire()
    {
        // A second database with tables of its own, so what it shows comes from the file and not
        // from the memory of the first.
        auto relue = std::make_unique<TPaireBasesTransEssai>(Instanciateur);
        Ref<IErreur> erreur;
        OuvrirBase(relue->Base.get(), Nom, TypeModeOuvertureFichier::GOF_LectureSeule, erreur);
        EXPECT_FALSE(erreur) << erreur->GetMessage().toStdString();
        EXPECT_TRUE((*relue)->EstChargee());
        return relue;
    }
};

// Runs each case as a list of steps on a new database, then compares three things: the groups in
// memory, the groups in the file, and the number of commands in each commit.
TEST_F(BaseTransactionnelle, ScenariosOfNestingCommitRollbackAndSimulation)
{
    struct Cas
    {
        const char* Nom;
        // "D": a transaction begins, "S": a simulation begins, "V"/"A": the innermost one is
        // committed/rolled back, any other word: a group of that name is created.
        std::vector<const char*> Etapes;
        // Memory and file differ only in cases with a simulation that is committed: its changes
        // stay in memory and are not written.
        std::set<QString> EnMemoire;
        std::set<QString> DansLeFichier;
        // One entry for each commit that reached the file, with its number of commands. Nested
        // commits add none, and neither does an empty transaction.
        std::vector<size_t> Commits;
    };
    // Example: in D a D b A c V the inner rollback drops b, and the outer commit sends a and c
    // together, hence {2}. In D a S b V V the simulated b stays in memory while only a is written,
    // hence {1}.
    const Cas cas[] = {
        {"trois changements validés partent ensemble",
         {"D", "a", "b", "c", "V"},
         {"a", "b", "c"},
         {"a", "b", "c"},
         {3}},
        {"un changement hors transaction part seul", {"a", "b"}, {"a", "b"}, {"a", "b"}, {1, 1}},
        {"une imbriquée validée rejoint sa parente",
         {"D", "a", "D", "b", "V", "c", "V"},
         {"a", "b", "c"},
         {"a", "b", "c"},
         {3}},
        {"une imbriquée validée, la parente annulée", {"D", "a", "D", "b", "V", "A"}, {}, {}, {}},
        {"une imbriquée annulée, la parente validée", {"D", "a", "D", "b", "A", "c", "V"}, {"a", "c"}, {"a", "c"}, {2}},
        {"trois niveaux validés", {"D", "D", "D", "a", "V", "b", "V", "c", "V"}, {"a", "b", "c"}, {"a", "b", "c"}, {3}},
        {"deux transactions successives", {"D", "a", "V", "D", "b", "V"}, {"a", "b"}, {"a", "b"}, {1, 1}},
        {"une transaction vide", {"D", "V"}, {}, {}, {}},
        {"une simulation validée ne journalise rien", {"S", "a", "V"}, {"a"}, {}, {}},
        {"une simulation annulée", {"S", "a", "A"}, {}, {}, {}},
        {"une réelle dans une simulation en est une", {"S", "D", "a", "V", "V"}, {"a"}, {}, {}},
        {"une simulation dans une réelle", {"D", "a", "S", "b", "V", "V"}, {"a", "b"}, {"a"}, {1}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The pair of the fixture lets go of the file before a new pair creates it again, the
        // database before its tables. From the second case on, both are already empty.
        Paire.Base.reset();
        Paire.BaseXi.reset();
        TPaireBasesTransEssai paire(Instanciateur);
        Base = paire.Base.get();
        // The same file name is used for each case, so the file starts again without the groups of
        // the previous one.
        ASSERT_FALSE(CreerBaseJournalisee(Base, Nom));
        for (const char* etape : c.Etapes) {
            const QString mot = QString::fromUtf8(etape);
            if (mot == QLatin1String("D") || mot == QLatin1String("S")) {
                Debuter(mot == QLatin1String("S"));
            } else if (mot == QLatin1String("V") || mot == QLatin1String("A")) {
                // Copied before pop_back, so the transaction stays alive while it is being ended.
                Ref<ITransactionBase> t = Pile.back();
                Pile.pop_back();
                mot == QLatin1String("V") ? t->Valider() : t->Annuler();
            } else {
                CreerGroupe(mot);
            }
        }
        EXPECT_FALSE(Base->GetTransactionCourante());
        EXPECT_EQ(Base->NombreSimulationsOuvertes(), 0);
        EXPECT_EQ(NomsGroupes(Base->Groupes()), c.EnMemoire);
        EXPECT_EQ(Base->Commits, c.Commits);
        // The file is closed without a full write, so the reading that follows depends on what the
        // commits appended.
        Base->GetFichier()->Fermer();
        EXPECT_EQ(NomsGroupes((*Relire())->Groupes()), c.DansLeFichier);
        Pile.clear();
        // The database goes before its tables, which paire frees at the end of the turn. Base must
        // not be used from here until the next case points it to a new pair.
        paire.Base.reset();
    }
}

TEST_F(BaseTransactionnelle, EventsAndLevelsOfNestedTransactions)
{
    TObservateurTransactions observateur(Base);
    Ref<ITransactionBase> externe = Debuter();
    Ref<ITransactionBase> interne;
    // Created through the parent instead of the database, and so not on Pile; the test ends it
    // through its own reference.
    externe->CreerTransactionImbriquee(interne);
    EXPECT_EQ(externe->GetNiveau(), 0);
    EXPECT_EQ(interne->GetNiveau(), 1);
    EXPECT_TRUE(interne->GetTransactionParente() == externe);
    // True while a transaction is open and false again once the outermost one has ended, as
    // checked below.
    EXPECT_TRUE(Base->EstClient());
    interne->Valider();
    externe->Annuler();
    EXPECT_FALSE(Base->EstClient());
    // Levels count from 0 at the outermost transaction. The commit of level 1 is announced at
    // once, although the rollback of level 0 then undoes it.
    EXPECT_EQ(observateur.Journal, QStringList({"Debut 0", "Debut 1", "Commit 1", "Rollback 0"}));
}

TEST_F(BaseTransactionnelle, ExtraInformationGoesUpOnCommitAndIsDroppedOnRollback)
{
    QStringList journal;
    struct Cas
    {
        const char* Nom;
        bool ValiderExterne;
        bool Simulation;
        QStringList Attendu;
    };
    // The inner transaction is committed in all three cases, so the expected lines depend only on
    // how the outer one ends and on whether it is a simulation.
    const Cas cas[] = {
        {"validée au sommet", true, false, {"info Commit", "info libérée"}},
        {"annulée au sommet", false, false, {"info Rollback", "info libérée"}},
        {"simulation annulée", false, true, {"info Rollback simulation", "info libérée"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        journal.clear();
        Ref<ITransactionBase> externe = Debuter(c.Simulation);
        Ref<ITransactionBase> interne = Debuter();
        // Created with new and never deleted here: the transaction takes it over, as the release
        // line expected in each case shows.
        interne->AjouterInfosSupplementaires({new TInfoEssai(QStringLiteral("info"), &journal)});
        EXPECT_NE(interne->ChercherInfoSupplementaire(QStringLiteral("info")), nullptr);
        // The lookup by name tells capitals apart: "Info" does not find "info".
        EXPECT_EQ(interne->ChercherInfoSupplementaire(QStringLiteral("Info")), nullptr);
        interne->Valider();
        // A nested commit is not final: nothing is told yet, and the parent holds the information.
        EXPECT_TRUE(journal.isEmpty());
        EXPECT_NE(externe->ChercherInfoSupplementaire(QStringLiteral("info")), nullptr);
        c.ValiderExterne ? externe->Valider() : externe->Annuler();
        // The local references and the stack are dropped before the comparison, since the release
        // line comes only once nothing holds the information.
        externe = nullptr;
        interne = nullptr;
        Pile.clear();
        EXPECT_EQ(journal, c.Attendu);
    }
}

TEST_F(BaseTransactionnelle, EndingAnOuterTransactionWhileAnInnerIsOpenRollsBothBack)
{
    TObservateurTransactions observateur(Base);
    Ref<ITransactionBase> externe = Debuter();
    CreerGroupe(QStringLiteral("a"));
    Ref<ITransactionBase> interne = Debuter();
    CreerGroupe(QStringLiteral("b"));
    // Forgets the two "Debut" lines, so that only the events of the faulty ending are compared
    // below.
    observateur.Journal.clear();
    // Caught by hand instead of with EXPECT_THROW, because the message of the exception is checked
    // too.
    try {
        externe->Valider();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("GestionOubliFinTransaction"));
    }
    // The inner transaction is rolled back before the outer one, so its changes are undone while
    // those of its parent are still in place.
    EXPECT_EQ(observateur.Journal, QStringList({"Rollback 1", "Rollback 0"}));
    EXPECT_FALSE(Base->GetTransactionCourante());
    EXPECT_TRUE(NomsGroupes(Base->Groupes()).empty());
    // The outer commit was refused before it wrote: neither a nor b was journaled, and both are
    // gone from memory.
    EXPECT_TRUE(Base->Commits.empty());
    // The inner one was ended by the check: ending it again is refused and changes nothing.
    EXPECT_THROW(interne->Annuler(), Exception);
    EXPECT_EQ(observateur.Journal, QStringList({"Rollback 1", "Rollback 0"}));
}

TEST_F(BaseTransactionnelle, EndingATransactionTwiceIsRefusedAndLeavesItsParentsOpen)
{
    struct Cas
    {
        const char* Nom;
        bool PremierValider;
        bool SecondValider;
    };
    const Cas cas[] = {
        {"validée deux fois", true, true},
        {"validée puis annulée", true, false},
        {"annulée puis validée", false, true},
        {"annulée deux fois", false, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The cases share one database, and the cleaning transaction of the previous case has
        // added an entry of its own.
        Base->Commits.clear();
        TObservateurTransactions observateur(Base);
        Ref<ITransactionBase> externe = Debuter();
        CreerGroupe(QStringLiteral("a"));
        Ref<ITransactionBase> interne = Debuter();
        CreerGroupe(QStringLiteral("b"));
        c.PremierValider ? interne->Valider() : interne->Annuler();
        // A copy of the events up to the first, valid ending; the refused second ending must not
        // add to them.
        const QStringList avant = observateur.Journal;
        try {
            c.SecondValider ? interne->Valider() : interne->Annuler();
            // Records the failure without leaving the test, so the checks after the try block
            // still run.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("La transaction de niveau 1 est déjà terminée"));
        }
        EXPECT_EQ(observateur.Journal, avant);
        // The refused call must not end the parent in place of the transaction that is already
        // over.
        EXPECT_TRUE(Base->GetTransactionCourante() == Supports<ITransactionNetBase>(externe));
        externe->Valider();
        // Only the first ending counts. If it was a commit, a and b go out in one commit of 2
        // commands; if it was a rollback, a goes alone in a commit of 1.
        const std::set<QString> attendu = c.PremierValider ? std::set<QString>{"a", "b"} : std::set<QString>{"a"};
        EXPECT_EQ(NomsGroupes(Base->Groupes()), attendu);
        EXPECT_EQ(Base->Commits, std::vector<size_t>{attendu.size()});
        // Clean up for the next case.
        Ref<ITransactionBase> menage = Debuter();
        for (uint32_t numero : Base->Groupes()->ListeNumeros())
            Base->Groupes()->SupprimerArticle(numero);
        menage->Valider();
        Pile.clear();
    }
}

TEST_F(BaseTransactionnelle, AnEndedTransactionIsToldFromACurrentOneOfTheSameLevel)
{
    // Both transactions of this test are at level 0, so comparing levels would not tell them
    // apart. The late calls on the first must not commit or roll back the second.
    Ref<ITransactionBase> premiere = Debuter();
    premiere->Valider();
    Ref<ITransactionBase> seconde = Debuter();
    CreerGroupe(QStringLiteral("a"));
    // Same level as the current one, but not the current one: the current one stays as it is.
    EXPECT_THROW(premiere->Valider(), Exception);
    EXPECT_THROW(premiere->Annuler(), Exception);
    EXPECT_TRUE(Base->GetTransactionCourante() == Supports<ITransactionNetBase>(seconde));
    seconde->Valider();
    EXPECT_EQ(NomsGroupes(Base->Groupes()), std::set<QString>{"a"});
}

TEST_F(BaseTransactionnelle, OpenTransactionsAreRolledBackInnermostFirst)
{
    TObservateurTransactions observateur(Base);
    Debuter();
    CreerGroupe(QStringLiteral("a"));
    Debuter(true);
    CreerGroupe(QStringLiteral("b"));
    Debuter();
    CreerGroupe(QStringLiteral("c"));
    // Level 1 was opened as a simulation, and level 2, asked for as a real one inside it, is a
    // simulation too. The real one at level 0 does not count, hence 2.
    EXPECT_EQ(Base->NombreSimulationsOuvertes(), 2);
    observateur.Journal.clear();
    // The end of a use is what closes them.
    ASSERT_TRUE(Base->DebutAcces());
    // Three transactions are still open here, and ending the access closes them from level 2 down
    // to level 0.
    Base->FinAcces();
    EXPECT_FALSE(Base->EstOccupee());
    EXPECT_EQ(observateur.Journal, QStringList({"Rollback 2", "Rollback 1", "Rollback 0"}));
    EXPECT_FALSE(Base->GetTransactionCourante());
    EXPECT_EQ(Base->NombreSimulationsOuvertes(), 0);
    EXPECT_TRUE(NomsGroupes(Base->Groupes()).empty());
    EXPECT_TRUE(Base->Commits.empty());
    // The stack still refers to the three transactions, which are over for the database, so ending
    // one by hand is refused.
    for (const Ref<ITransactionBase>& t : Pile) {
        EXPECT_THROW(t->Valider(), Exception);
    }
}

TEST_F(BaseTransactionnelle, ADatabaseFreedWithOpenTransactionsRollsThemBack)
{
    Debuter();
    CreerGroupe(QStringLiteral("a"));
    Debuter();
    // The test gives up its own references first, so no transaction object is held here when the
    // database goes.
    Pile.clear();
    Paire.Base.reset();
    // The tables are out of transaction: a change is kept at once.
    TypeGroupeEssai groupe{0, QStringLiteral("b")};
    // The tables belong to the other half of the pair and survive the database. Only b remains: a
    // was undone by the rollback, and b, created out of transaction, is kept.
    Paire.BaseXi->Groupes->CreerArticle(groupe);
    EXPECT_EQ(NomsGroupes(Paire.BaseXi->Groupes), std::set<QString>{"b"});
}

// The in-memory base as a client's: its services are not the database's local ones.
TEST_F(BaseTransactionnelle, AClientAlwaysGetsASimulation)
{
    TObjetPossede<TListeProxiesServicesInvocables> distants(Creer<TListeProxiesServicesInvocables>());
    // Giving the in-memory base a list of services other than the local ones of the database is
    // what makes it act as a client.
    TSetupBaseXi::AffecterListeProxies(Base->GetBaseXi(), distants.get());
    // A real transaction is asked for, and a simulation comes back without an error, so a caller
    // has to look at EstSimulation to know which one it got.
    Ref<ITransactionBase> t = Debuter(false);
    EXPECT_TRUE(t->EstSimulation());
    EXPECT_TRUE(Base->GetBaseXi()->EnSimulation());
    EXPECT_TRUE(Base->EstTemporaire());
    EXPECT_FALSE(Base->PeutJournaliser());
    // While a simulation is open the in-memory base works with the local services.
    EXPECT_EQ(Base->GetBaseXi()->ListeProxies(), Base->GetProxiesLocaux());
    CreerGroupe(QStringLiteral("a"));
    t->Valider();
    // Committing changes nothing on this point: what a simulation did is not journaled.
    EXPECT_TRUE(Base->Commits.empty());
}

TEST_F(BaseTransactionnelle, NothingIsJournaledWhileCommitsAreSwitchedOffOrTheBaseIsNotLoaded)
{
    class TModeCommitEssai : public TObjetInterfacable, public IModeCommit
    {
        ORV_INTERFACES(TObjetInterfacable, IModeCommit)
    public:
        bool CommitDesactive() override { return true; }
    };
    {
        // The dictionary of extensions is global, so the guard below takes the entry out again at
        // the end of the block, also if an exception leaves it.
        TSingletonDictionnaireExtensions::AjouterExtension(IModeCommit::IID,
                                                           Ref<IModeCommit>(CreerRef<TModeCommitEssai>()));
        auto retirer = qScopeGuard([] { TSingletonDictionnaireExtensions::SupprimerExtension(IModeCommit::IID); });
        EXPECT_FALSE(Base->PeutJournaliser());
        CreerGroupe(QStringLiteral("a"));
    }
    // Puts the database in its reading state, in which changes are not journaled; SortirEtat has
    // to follow with the same state to end it.
    Base->EntrerEtat(EtatNetBase_Lecture);
    EXPECT_FALSE(Base->PeutJournaliser());
    Base->SortirEtat(EtatNetBase_Lecture);
    Base->SetEcritureCommandes(false);
    CreerGroupe(QStringLiteral("b"));
    EXPECT_TRUE(Base->Commits.empty());
    Base->SetEcritureCommandes(true);
    EXPECT_TRUE(Base->PeutJournaliser());
    CreerGroupe(QStringLiteral("c"));
    // a and b were created while journaling was off and are not caught up later: the only commit
    // holds the single command for c.
    EXPECT_EQ(Base->Commits, std::vector<size_t>{1});
}

TEST_F(BaseTransactionnelle, ChangesPublishedBeforeAndAfter)
{
    QStringList publies;
    struct TAbonne
    {
        QStringList* Publies;
        void Sur(TPublisher*, TOpenArray<QString> AEvenement, TypeArgNotification&)
        {
            QStringList mots;
            for (const QString& mot : AEvenement)
                mots.push_back(mot);
            // Joins the words of an event with slashes, so the prefix "XICS/" tested below is the
            // first word and its separator.
            Publies->push_back(mots.join(QLatin1Char('/')));
        }
    } abonne{&publies};
    TPublisherBaseXi* publisher = Base->GetBaseXi()->Publisher();
    publisher->TablesNotifiees().insert(nullptr, 0);
    publisher->AbonnerATout(TypeCallbackNotification::De<&TAbonne::Sur>(&abonne));
    const uint32_t numero = CreerGroupe(QStringLiteral("a"));
    TypeGroupeEssai groupe;
    Base->Groupes()->GetArticle(numero, groupe);
    groupe.Nom = QStringLiteral("b");
    Base->Groupes()->ModifierArticle(numero, groupe);
    Base->Groupes()->SupprimerArticle(numero);
    // A simulation publishes nothing.
    Ref<ITransactionBase> t = Debuter(true);
    CreerGroupe(QStringLiteral("c"));
    t->Annuler();
    // Three changes, each published before and after, make 6 events. The group created in the
    // simulation and its rollback add none.
    ASSERT_EQ(publies.size(), 6) << publies.join(' ').toStdString();
    for (int i = 0; i < publies.size(); ++i) {
        EXPECT_TRUE(publies[i].startsWith(QStringLiteral("XICS/"))) << publies[i].toStdString();
    }
}

// A base changed in random nested transactions, with the journal on, closed without a full
// write, and read again, holds what the one in memory holds.
TEST_F(BaseTransactionnelle, AJournaledBaseReadAgainEqualsTheOneInMemory)
{
    // The fixed seed gives the same draws on each run, so a failure can be reproduced.
    std::mt19937 alea(19);
    // Gives 0 to AMax - 1, so tirer(4) gives 0 to 3. AMax has to be above 0, because the remainder
    // of a division by 0 is undefined.
    auto tirer = [&](int AMax) { return int(alea() % uint32_t(AMax)); };
    for (int tour = 0; tour < 60; ++tour) {
        // At depth 0 the changes of this turn are made outside a transaction and journaled one by
        // one.
        const int profondeur = tirer(4);
        // A simulation is always rolled back, as the server does with a simulated call: what
        // it committed into a real parent was never journaled.
        std::vector<bool> simulations;
        // Keeps what EstSimulation answers rather than what was drawn, because a real transaction
        // opened inside a simulation becomes one. About one in eight is asked for as a simulation.
        for (int i = 0; i < profondeur; ++i)
            simulations.push_back(Debuter(tirer(8) == 0)->EstSimulation());
        for (int i = 0, n = 1 + tirer(5); i < n; ++i) {
            // Listed again before each change, so a number drawn below belongs to an article that
            // still exists.
            const TCardinalDynArray groupes = Base->Groupes()->ListeNumeros();
            const TCardinalDynArray utilisateurs = Base->Utilisateurs()->ListeNumeros();
            switch (tirer(5)) {
            case 0:
            // Two draws out of five create a group, so that users soon have groups to refer to.
            // Turn and step make the name unique: the third step of turn 7 gives "g7_2".
            case 1: CreerGroupe(QStringLiteral("g%1_%2").arg(tour).arg(i)); break;
            case 2:
                // Without a group there is nothing to refer to, and tirer must not be called with
                // 0.
                if (groupes.Length() > 0) {
                    TypeUtilisateurEssai u{0,
                                           QStringLiteral("u%1_%2").arg(tour).arg(i),
                                           {QStringLiteral("x")},
                                           groupes[tirer(int(groupes.Length()))],
                                           {groupes[0], 0}};
                    Base->Utilisateurs()->CreerArticle(u);
                }
                break;
            case 3:
                if (utilisateurs.Length() > 0) {
                    const uint32_t numero = utilisateurs[tirer(int(utilisateurs.Length()))];
                    TypeUtilisateurEssai u;
                    Base->Utilisateurs()->GetArticle(numero, u);
                    u.Login += QStringLiteral("+");
                    u.Alias.push_back(QStringLiteral("y"));
                    Base->Utilisateurs()->ModifierArticle(numero, u);
                }
                break;
            case 4:
                if (utilisateurs.Length() > 0)
                    Base->Utilisateurs()->SupprimerArticle(utilisateurs[tirer(int(utilisateurs.Length()))]);
                break;
            }
        }
        // Ends the transactions innermost first, taking one entry from both lists each time so
        // that they stay in step. Simulations are always rolled back, real transactions about one
        // time in three.
        while (!Pile.empty()) {
            Ref<ITransactionBase> t = Pile.back();
            Pile.pop_back();
            const bool simulation = simulations.back();
            simulations.pop_back();
            (simulation || tirer(3) == 0) ? t->Annuler() : t->Valider();
        }
    }
    // Makes sure that the random run did journal something; otherwise the comparisons below would
    // prove nothing.
    ASSERT_FALSE(Base->Commits.empty());
    Base->GetFichier()->Fermer();
    auto relue = Relire();
    EXPECT_EQ(ParIdent((*relue)->Groupes()), ParIdent(Base->Groupes()));
    // Users are compared with their group numbers, so this also requires the groups to have the
    // same numbers in both databases.
    EXPECT_EQ(ParIdent((*relue)->Utilisateurs()), ParIdent(Base->Utilisateurs()));
    // The ident counters have to agree as well, or the database read again could go on numbering
    // from another point than the one in memory.
    EXPECT_EQ((*relue)->Groupes()->DernierIdent(), Base->Groupes()->DernierIdent());
}

} // namespace

namespace {

// A commit whose append fails stops the server (the caller is told), and the file never holds
// the commands of the failed append twice, nor torn bytes before the next append.
TEST_F(BaseTransactionnelle, AFailedAppendIsNeverInTheFileTwice)
{
    struct Cas
    {
        const char* Nom;
        TypePanneDisque Panne;
        // The commands reached the file whole (only their push to the disk failed).
        bool DansLeFichier;
    };
    // The first two cases differ only in whether the torn bytes can be taken out after the
    // failure. In the third the commands are written whole and the push to the disk fails.
    const Cas cas[] = {
        {"ajout coupé puis retiré", {10, false, false, ENOSPC}, false},
        {"ajout coupé qui ne peut être retiré", {10, false, true, ENOSPC}, false},
        {"poussée sur le disque en échec", {-1, true, false, EIO}, true},
    };
    int numero = 0;
    // Grows from case to case, since they share one file. At the end it holds suivant0, suivant1,
    // echoue2 and suivant2.
    std::set<QString> attendus;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const QString echoue = QStringLiteral("echoue%1").arg(numero);
        // The number moves on only here, so both groups of a case have the same one: echoue0 and
        // suivant0, then echoue1 and suivant1.
        const QString suivant = QStringLiteral("suivant%1").arg(numero++);
        Ref<ITransactionBase> transaction = Debuter();
        CreerGroupe(echoue);
        {
            // The failure lasts as long as this object, so the block ends before the disk is used
            // again.
            TPanneDisque panne(c.Panne);
            EXPECT_THROW(transaction->Valider(), EExceptionArretServeurNecessaire);
        }
        // A failed commit still ends the transaction, so the next one starts at the outermost
        // level.
        EXPECT_FALSE(Base->GetTransactionCourante());
        // In the third case the group is expected in the file even though its commit threw: the
        // exception does not mean that nothing was written.
        if (c.DansLeFichier)
            attendus.insert(echoue);
        // The disk healthy again, the next commit goes after the last whole section.
        Ref<ITransactionBase> apres = Debuter();
        CreerGroupe(suivant);
        apres->Valider();
        attendus.insert(suivant);
        Pile.clear();
        EXPECT_EQ(NomsGroupes((*Relire())->Groupes()), attendus);
    }
}

} // namespace

namespace {

// What the network layer would send to the clients.
class TDiffusionEssai : public TObjetInterfacable, public IDiffusionCommandesClients
{
    ORV_INTERFACES(TObjetInterfacable, IDiffusionCommandesClients)
public:
    // One entry per call of Diffuser, so commands sent together can be told from commands sent
    // separately.
    std::vector<std::vector<TypeCommandeSerialisee>> Envois;
    void Diffuser(const std::vector<TypeCommandeSerialisee>& ACommandes) override { Envois.push_back(ACommandes); }
};

class TInvocationEssai : public TObjetInterfacable, public IInvocationViaProxy
{
    ORV_INTERFACES(TObjetInterfacable, IInvocationViaProxy)
public:
    QStringList Appels;
    // Notes the service, the index of the method and the length of the request; no answer is
    // filled in.
    void InvoquerViaProxy(const TGUID& AService, int32_t AIndexMethode, int32_t, const TByteDynArray& ARequete,
                          const TByteDynArray&, TByteDynArray&) override
    {
        Appels.push_back(
            QStringLiteral("%1 %2 %3").arg(GUIDToString(AService)).arg(AIndexMethode).arg(ARequete.Length()));
    }
};

constexpr TGUID ServiceNotifie = "{0A0B0C0D-0102-0304-0506-0708090A0B0C}"_guid;

// A notification made during a transaction follows its commands: sent to the clients with them
// at the outermost commit, never written to the file, dropped with a rollback.
TEST_F(BaseTransactionnelle, NotificationsFollowTheCommandsOfTheirTransactionToTheClientsOnly)
{
    Ref<TInvocationEssai> invocation = CreerRef<TInvocationEssai>();
    auto* donnee = Creer<TNetDonneeNotification>(Base, Ref<IInvocationViaProxy>(invocation.get()));
    Base->AjouterNetDonnee(donnee);
    Ref<TDiffusionEssai> diffusion = CreerRef<TDiffusionEssai>();
    Base->SetDiffusionClients(diffusion.get());
    auto notifier = [&] {
        TByteDynArray requete;
        // Three bytes, a length found again in the call noted at the end of the test.
        requete.SetLength(3);
        // The command is freed when the lambda returns; what waits for the commit is its
        // serialised form.
        TObjetPossede<TCommandeNotification> commande(Creer<TCommandeNotification>(donnee, ServiceNotifie, 2, requete));
        Base->SerialiserEtTransmettre(commande.get(), false);
    };
    struct Cas
    {
        const char* Nom;
        bool Valider;
        size_t Envois;
    };
    const Cas cas[] = {{"validée", true, 1}, {"annulée", false, 0}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        diffusion->Envois.clear();
        Ref<ITransactionBase> externe = Debuter();
        CreerGroupe(QString::fromUtf8(c.Nom));
        Ref<ITransactionBase> interne = Debuter();
        notifier();
        interne->Valider();
        // The inner commit passes the notification to the parent; nothing leaves before the
        // outermost commit.
        EXPECT_TRUE(diffusion->Envois.empty());
        c.Valider ? externe->Valider() : externe->Annuler();
        Pile.clear();
        ASSERT_EQ(diffusion->Envois.size(), c.Envois);
        // Guards the call of front below, which is not allowed on an empty vector after the
        // rollback case.
        if (c.Envois) {
            const std::vector<TypeCommandeSerialisee>& envoi = diffusion->Envois.front();
            // The group was created first, so its command comes first, bound for the file and the
            // clients. The notification follows, for the clients alone.
            ASSERT_EQ(envoi.size(), 2u);
            EXPECT_EQ(envoi[0].Actions, ActionsFichierEtClients);
            EXPECT_EQ(envoi[1].Actions,
                      TypeActionsCommandeSerialisee{TypeActionCommandeSerialisee::ACS_DiffusionClient});
        }
    }
    // Outside a transaction a notification leaves at once.
    diffusion->Envois.clear();
    notifier();
    // Cleared just before, so this one entry is the lone notification, which is replayed at the
    // end of the test.
    ASSERT_EQ(diffusion->Envois.size(), 1u);
    // The file holds the committed group and no notification: read again, nothing is invoked.
    Base->GetFichier()->Fermer();
    auto relue = Relire();
    EXPECT_EQ(NomsGroupes((*relue)->Groupes()), std::set<QString>{"validée"});
    EXPECT_TRUE(invocation->Appels.isEmpty());
    // The clients replay what they were sent: the notification reaches the service.
    Ref<IErreur> erreur;
    // Plays the part of a client: the command sent last is read back by the same database, which
    // invokes the service through the recording object.
    Base->GetLectureEcritureCommandes()->LireCommandes(diffusion->Envois.front().front().Flux, erreur);
    EXPECT_FALSE(erreur);
    // The 2 is the index of the method and the 3 the length of the request, both as given by the
    // lambda above.
    EXPECT_EQ(invocation->Appels, QStringList{GUIDToString(ServiceNotifie) + QStringLiteral(" 2 3")});
}

} // namespace

namespace {

TEST_F(BaseTransactionnelle, ABaseParameterChangeIsJournaledWhenTrackedOrForced)
{
    Base->AjouterNetDonnee(Creer<TNetDonneeParametresBase>(Base));
    struct Cas
    {
        const char* Nom;
        bool Journalisation;
        bool EcritureCommandes;
        bool Forcer;
        bool Journalise;
    };
    // Without tracking, forcing has no effect. With tracking, forcing writes the change even when
    // the writing of commands is switched off.
    const Cas cas[] = {
        {"suivi et écrit", true, true, false, true},
        {"non suivi", false, true, true, false},
        {"suivi, commandes non écrites", true, false, false, false},
        {"suivi, commandes non écrites, forcé", true, false, true, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Base->Commits.clear();
        Base->SetJournalisation(c.Journalisation);
        Base->SetEcritureCommandes(c.EcritureCommandes);
        // Measured to check the file itself: it has to grow exactly in the cases where a commit is
        // noted.
        const int64_t avant = Base->GetFichier()->GetTaille();
        Base->EnregistrerModificationParametresBase(QStringLiteral("JEU"), 1, {}, c.Forcer);
        EXPECT_EQ(Base->Commits, c.Journalise ? std::vector<size_t>{1} : std::vector<size_t>{});
        EXPECT_EQ(Base->GetFichier()->GetTaille() > avant, c.Journalise);
    }
}

} // namespace

namespace {

// Torn bytes that could not be cut are cut by the retry's append even when the file had to be
// opened again for it: the commit then succeeds and the file reads cleanly.
TEST_F(BaseTransactionnelle, ARetryOnAFileOpenedAgainCutsTheTornBytesFirst)
{
    Ref<ITransactionBase> echec = Debuter();
    CreerGroupe(QStringLiteral("echoue"));
    {
        // The same failure as the cut append that cannot be taken out in the earlier test, so torn
        // bytes stay at the end of the file.
        TPanneDisque panne({10, false, true, ENOSPC});
        EXPECT_THROW(echec->Valider(), EExceptionArretServeurNecessaire);
    }
    // The system no longer reaches the open file (a lost network share): the next commit's
    // append fails, and its retry opens the file again.
    auto* disque = dynamic_cast<THandleStream*>(Base->GetFichier()->GetFichierReseau()->GetFlux());
    // The handle is closed directly on the next line, so the test has to stop if the stream is not
    // one over a system handle.
    ASSERT_NE(disque, nullptr);
    ::close(disque->Handle());
    Ref<ITransactionBase> suivante = Debuter();
    CreerGroupe(QStringLiteral("suivant"));
    // Must not throw: the first attempt fails on the closed handle, and the retry opens the file,
    // cuts the torn bytes and appends the commands.
    suivante->Valider();
    Pile.clear();
    Base->GetFichier()->Fermer();
    EXPECT_EQ(NomsGroupes((*Relire())->Groupes()), std::set<QString>{"suivant"});
}

} // namespace

namespace {

class TMessagesEssai : public TObjetInterfacable, public IGestionMessageSimple
{
    ORV_INTERFACES(TObjetInterfacable, IGestionMessageSimple)
public:
    int32_t Afficher(bool, const QString& ATexte, bool, bool, QWidget*, TypeBoutonsMessage, uint8_t AGenre,
                     const QString& ATitre) override
    {
        // Text, title and kind separated by bars; an empty title shows as two bars in a row, as in
        // the message expected below.
        Messages.push_back(QStringLiteral("%1|%2|%3").arg(ATexte, ATitre).arg(AGenre));
        return 1;
    }
    int32_t AfficherAvecDelai(const QString&, const QString&, bool, TypeBoutonsMessage, uint8_t, int32_t) override
    {
        return 0;
    }
    bool GetOptionGestion() override { return false; }
    QStringList Messages;
};

// A client that asks for a real transaction is told so, once per request, when the option is on.
TEST_F(BaseTransactionnelle, AClientAskingForARealTransactionIsToldWhenTheOptionIsOn)
{
    TObjetPossede<TListeProxiesServicesInvocables> distants(Creer<TListeProxiesServicesInvocables>());
    Ref<TMessagesEssai> messages = CreerRef<TMessagesEssai>();
    TSingletonDictionnaireExtensions::AjouterExtension(IPileGestionMessageSimple::IID,
                                                       CreerRef<TPileGestionMessageSimple>(messages.get()));
    // A setting shared by the whole program, so its value is saved here and put back by the guard,
    // which also takes out the extension.
    const bool option = OptionsLibrairies.netbase.boitechecktransactionclient;
    auto remettre = qScopeGuard([&] {
        OptionsLibrairies.netbase.boitechecktransactionclient = option;
        TSingletonDictionnaireExtensions::SupprimerExtension(IPileGestionMessageSimple::IID);
    });
    struct Cas
    {
        const char* Nom;
        bool Option;
        bool Simulation;
        int Messages;
    };
    // A message is due only when the option is on and a real transaction is asked for.
    const Cas cas[] = {
        {"option éteinte", false, false, 0},
        {"option allumée, réelle demandée", true, false, 1},
        {"option allumée, simulation demandée", true, true, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        messages->Messages.clear();
        OptionsLibrairies.netbase.boitechecktransactionclient = c.Option;
        // The end of the previous simulation chose the database's services again.
        TSetupBaseXi::AffecterListeProxies(Base->GetBaseXi(), distants.get());
        Ref<ITransactionBase> t = Debuter(c.Simulation);
        // The option changes only whether the client is told: it gets a simulation in each case.
        EXPECT_TRUE(t->EstSimulation());
        t->Annuler();
        Pile.clear();
        // Has to stop the test on a mismatch, because front is called on the list just after.
        ASSERT_EQ(messages->Messages.size(), c.Messages);
        if (c.Messages) {
            EXPECT_EQ(messages->Messages.front(),
                      QStringLiteral("Il faut toujours créer des transactions en simulation côté client||%1")
                          .arg(GMS_NoticeErreur));
        }
    }
}

} // namespace

namespace {

struct TEvenementsBaseEssai
{
    // Filled in the order of the events; the test looks at the last one, so others may come before
    // it.
    std::vector<TypeEvenementNetBase> Evenements;
    void Sur(TNetBase*, TypeEvenementNetBase AEvenement) { Evenements.push_back(AEvenement); }
};

// A write asked by the base's user says how it went, to the handlers and to the caller.
TEST_F(BaseTransactionnelle, AWriteOfTheBaseTellsItsOutcome)
{
    TEvenementsBaseEssai observateur;
    Ref<IInvocateurMultiple> invocateur =
        Base->GetGestionnaireEvenements()->GetInvocateur(TypeInfo<TEvenementNetBase>());
    invocateur->Ajouter(TEvenementNetBase::De<&TEvenementsBaseEssai::Sur>(&observateur));
    // Declared after the observer and so run before it is destroyed: the dispatcher never keeps
    // the address of a dead object.
    auto retirer =
        qScopeGuard([&] { invocateur->Enlever(TEvenementNetBase::De<&TEvenementsBaseEssai::Sur>(&observateur)); });
    CreerGroupe(QStringLiteral("a"));
    Base->EcrireBase();
    EXPECT_EQ(observateur.Evenements.back(), TypeEvenementNetBase::evt_ReussiteEcritureBase);
    {
        TPanneDisque panne({-1, true, false, EIO});
        // The failure is told twice, by this exception to the caller and by the event checked
        // below to the handlers.
        EXPECT_THROW(Base->EcrireBase(), Exception);
    }
    EXPECT_EQ(observateur.Evenements.back(), TypeEvenementNetBase::evt_EchecEcritureBase);
    Base->GetFichier()->Fermer();
    // The failed write must not cost the earlier content: the group is still there when the file
    // is read again.
    EXPECT_EQ(NomsGroupes((*Relire())->Groupes()), std::set<QString>{"a"});
}

} // namespace
