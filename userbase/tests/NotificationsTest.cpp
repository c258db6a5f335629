/*
 * Tests the change notifications of the user base: five handler lists, one per table, whose calls
 * are immediate outside a transaction and held back until the outermost commit inside one. A
 * listener writes what it hears into a string journal, and the tests compare that journal with the
 * expected text. Transactions come from a small in-memory layer or from TNetBaseTrans, and must be
 * handed to the notification code before the changes are made. The lists and the chosen layer are
 * shared by the whole process, so the fixture resets them around each test. Later tests cover
 * failing handlers, handlers that cause further changes, and muted bases.
 */
#include "foundation/DictionnaireExtensions.h"
#include "foundation/I_JournalEvenements.h"
#include "tables/file/NetBaseTrans.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/tests/TablesEssaiUTI.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_uti;

namespace {

// A transaction layer as the database offers it: nested transactions made current on
// creation, a simulation when asked or when the parent is one, the extra information told at
// the end of its own level in the order added, then the parent made current again.
class TTransactionsEssai;

// One level of the layer. It keeps its parent alive by reference but holds its manager by plain
// pointer, so the manager must outlive the levels it created.
class TTransactionEssai : public TObjetInterfacable, public ITransactionNetBase
{
    ORV_INTERFACES(TObjetInterfacable, ITransactionNetBase, ITransactionBase)
public:
    // The simulation flag is inherited: a level asked for with false under a simulated parent
    // still becomes a simulation. The outermost level has no parent and gets number 0, a level
    // nested in it gets 1.
    TTransactionEssai(TTransactionsEssai* AGestion, const Ref<ITransactionBase>& AParente, bool ASimulation)
        : FGestion(AGestion), FParente(AParente), FSimulation(ASimulation || (AParente && AParente->EstSimulation())),
          FNiveau(AParente ? AParente->GetNiveau() + 1 : 0)
    {}

    int32_t GetNiveau() override { return FNiveau; }
    void Annuler() override;
    void Valider() override;
    void CreerTransactionImbriquee(Ref<ITransactionBase>& ATransaction) override;
    // Takes ownership of the pointers passed in, so the caller must not free them. Appending keeps
    // the order in which they are later told of the commit or rollback.
    void AjouterInfosSupplementaires(TOpenArray<TInfosTransactionSupplementaire*> AInfos) override
    {
        for (TInfosTransactionSupplementaire* info : AInfos)
            FInfos.emplace_back(info);
    }
    // Looks at this level alone, not at its parents, and gives the first match or null. The
    // pointer stays owned by the transaction and dies with it.
    TInfosTransactionSupplementaire* ChercherInfoSupplementaire(const QString& ANom) override
    {
        for (const auto& info : FInfos)
            if (info->FNom == ANom)
                return info.get();
        return nullptr;
    }
    Ref<ITransactionBase> GetTransactionParente() override { return FParente; }
    bool EstSimulation() override { return FSimulation; }
    void AjouterCommandes(const std::vector<TypeCommandeSerialisee>&) override {}

private:
    TTransactionsEssai* FGestion;
    Ref<ITransactionBase> FParente;
    bool FSimulation;
    int32_t FNiveau;
    std::vector<TObjetPossede<TInfosTransactionSupplementaire>> FInfos;
};

class TTransactionsEssai : public TObjetInterfacable, public IBaseTrans
{
    ORV_INTERFACES(TObjetInterfacable, IBaseTrans)
public:
    // The parent is whatever transaction is current, null for an outermost one. The new level
    // becomes current at once, so changes notified from here on belong to it until it ends.
    void CreerTransaction(bool ASimulation, Ref<ITransactionBase>& ATransaction) override
    {
        Ref<ITransactionNetBase> transaction =
            CreerRef<TTransactionEssai>(this, Ref<ITransactionBase>(Courante), ASimulation);
        Courante = transaction;
        ATransaction = transaction;
    }
    Ref<ITransactionNetBase> GetTransactionCourante() override { return Courante; }
    void SetTransactionCourante(const Ref<ITransactionBase>& ATransaction) override
    {
        // An outermost level passes its null parent here when it ends, which leaves no current
        // transaction.
        Courante = As<ITransactionNetBase>(ATransaction);
    }
    bool EstTemporaire() override { return false; }
    TGestionnaireInvocateursMultiples* GetGestionnaireInvocateurs() override { return nullptr; }

    // The innermost open transaction, null when none is open. It links to its outer levels through
    // their parent references.
    Ref<ITransactionNetBase> Courante;
};

// Tells this level's information of the rollback, with the simulation flag, and only then makes
// the parent current again.
void TTransactionEssai::Annuler()
{
    for (const auto& info : FInfos)
        info->Rollback(FSimulation);
    FGestion->SetTransactionCourante(FParente);
}

// The parent becomes current after the loop, so a change notified from inside a Commit still finds
// this transaction as the current one. Unlike Rollback, Commit receives no simulation flag, so the
// information can't learn from the call that the level was simulated.
void TTransactionEssai::Valider()
{
    for (const auto& info : FInfos)
        info->Commit();
    FGestion->SetTransactionCourante(FParente);
}

void TTransactionEssai::CreerTransactionImbriquee(Ref<ITransactionBase>& ATransaction)
{
    // Passing false loses nothing, as the constructor takes over the parent's simulation. The
    // parent is the manager's current transaction rather than this object, so a nested level
    // should be asked of the innermost open one.
    FGestion->CreerTransaction(false, ATransaction);
}

// Records what each list's handler hears, as "table change ident".
struct TEcoute
{
    // What was heard, in order; some scenarios also append their own markers to show when a commit
    // happened relative to the calls.
    QStringList Journal;
    // When true, the listener throws after recording the call, playing a handler that fails.
    bool Lever = false;

    void Noter(const char* ATable, TypeGenreModifBU ACommande, uint32_t AIdent)
    {
        // Indexed by the enum's value, so the letters must follow its order: creation,
        // modification, suppression.
        static const char* const commandes[] = {"C", "M", "S"};
        // The first arg call fills %1 and %2 together and the second fills %3: table "G", a
        // modification and ident 2 give "G M 2".
        Journal
            << u"%1 %2 %3"_s.arg(QLatin1StringView(ATable), QLatin1StringView(commandes[int(ACommande)])).arg(AIdent);
        // Thrown after the entry is written, so the journal proves the handler was reached even
        // when it fails.
        if (Lever)
            throw Exception(u"refus du destinataire"_s);
    }
    void Affectations(TypeGenreModifBU C, uint32_t I, TXiAffectationUtilisateur* X)
    {
        // Stored before Noter, which may throw, so the table is known in that case too.
        Table = X;
        Noter("A", C, I);
    }
    void Groupes(TypeGenreModifBU C, uint32_t I, TXiGroupeUtilisateurs* X)
    {
        Table = X;
        Noter("G", C, I);
    }
    void ServeursDonnees(TypeGenreModifBU C, uint32_t I, TXiServeurDonnees* X)
    {
        Table = X;
        Noter("D", C, I);
    }
    void ServeursSecondaires(TypeGenreModifBU C, uint32_t I, TXiServeurSecondaire* X)
    {
        Table = X;
        Noter("S", C, I);
    }
    void Utilisateurs(TypeGenreModifBU C, uint32_t I, TXiUtilisateur* X)
    {
        Table = X;
        Noter("U", C, I);
    }

    void AjouterUtilisateurs() { AjouterNotifierChangementUtilisateurs(ProcUtilisateurs()); }
    // Builds the handler from the method and this object's address. A second call on the same
    // object gives an equal handler, which is what lets a test remove one it added earlier. The
    // listener must not move while registered.
    TypeNotifierChangementUtilisateurs ProcUtilisateurs()
    {
        return TypeNotifierChangementUtilisateurs::De<&TEcoute::Utilisateurs>(this);
    }
    // Puts one listener on the five lists, so a single journal shows both what was told and the
    // order across tables.
    void AjouterTout()
    {
        AjouterNotifierChangementAffectationsUtilisateurs(
            TypeNotifierChangementAffectationsUtilisateurs::De<&TEcoute::Affectations>(this));
        AjouterNotifierChangementGroupesUtilisateurs(
            TypeNotifierChangementGroupesUtilisateurs::De<&TEcoute::Groupes>(this));
        AjouterNotifierChangementServeursDonnees(
            TypeNotifierChangementServeursDonnees::De<&TEcoute::ServeursDonnees>(this));
        AjouterNotifierChangementServeursSecondaires(
            TypeNotifierChangementServeursSecondaires::De<&TEcoute::ServeursSecondaires>(this));
        AjouterUtilisateurs();
    }

    // The table passed with the last call, kept as an address to compare and never read through.
    const void* Table = nullptr;
};

class NotificationsBaseUtilisateurs : public ::testing::Test
{
protected:
    // Starts from empty lists even if something before this test left handlers registered.
    void SetUp() override { FinaliserNotificationsBaseUtilisateurs(); }
    // Drops handlers bound to the test's local listeners, which no longer exist by now, before
    // another test can notify.
    void TearDown() override { FinaliserNotificationsBaseUtilisateurs(); }

    TTablesUTI t;
};

} // namespace

// ---- the lists ---------------------------------------------------------------------------

TEST_F(NotificationsBaseUtilisateurs, EachTableHasItsOwnList)
{
    TEcoute ecoute;
    ecoute.AjouterTout();
    // The cases differ in table and ident, so a call sent to the wrong list can't pass for the
    // right one.
    const struct
    {
        std::function<void()> Notifier;
        const void* Table;
        QString Attendu;
    } cas[] = {
        {[&] { NotifierChangementAffectationsUtilisateurs(TypeGenreModifBU::GM_Creation, 1, t.Affectations); },
         t.Affectations, u"A C 1"_s},
        {[&] { NotifierChangementGroupesUtilisateurs(TypeGenreModifBU::GM_Modification, 2, t.Groupes); }, t.Groupes,
         u"G M 2"_s},
        {[&] { NotifierChangementServeursDonnees(TypeGenreModifBU::GM_Suppression, 3, t.ServeursDonnees); },
         t.ServeursDonnees, u"D S 3"_s},
        {[&] { NotifierChangementServeursSecondaires(TypeGenreModifBU::GM_Creation, 4, t.ServeursSecondaires); },
         t.ServeursSecondaires, u"S C 4"_s},
        {[&] { NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Modification, 5, t.Utilisateurs); }, t.Utilisateurs,
         u"U M 5"_s},
    };
    for (const auto& c : cas) {
        ecoute.Journal.clear();
        c.Notifier();
        // The listener is on the five lists, so a journal of exactly one entry also proves that
        // the other four stayed silent.
        EXPECT_EQ(ecoute.Journal, QStringList{c.Attendu});
        EXPECT_EQ(ecoute.Table, c.Table) << c.Attendu.toStdString();
    }
}

TEST_F(NotificationsBaseUtilisateurs, AddingAndRemovingHandlers)
{
    TEcoute a, b, c;
    // Makes one change and returns how many times a, b and c heard it, with the journals emptied
    // first so that counts don't add up between steps.
    const auto notifier = [&] {
        a.Journal.clear(), b.Journal.clear(), c.Journal.clear();
        NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Creation, 1, t.Utilisateurs);
        return QList<qsizetype>{a.Journal.size(), b.Journal.size(), c.Journal.size()};
    };
    // Removing a handler never added leaves the list as it was.
    a.AjouterUtilisateurs();
    SupprimerNotifierChangementUtilisateurs(b.ProcUtilisateurs());
    EXPECT_EQ(notifier(), (QList<qsizetype>{1, 0, 0}));
    // Added twice, called twice.
    a.AjouterUtilisateurs();
    EXPECT_EQ(notifier(), (QList<qsizetype>{2, 0, 0}));
    // One removal takes away one of a's two registrations. With b and c then added and b removed,
    // a and c remain, hence the final counts 1, 0, 1.
    SupprimerNotifierChangementUtilisateurs(a.ProcUtilisateurs());
    // Removing one of three keeps the other two; the same method of another object is another
    // handler.
    b.AjouterUtilisateurs();
    c.AjouterUtilisateurs();
    SupprimerNotifierChangementUtilisateurs(b.ProcUtilisateurs());
    EXPECT_EQ(notifier(), (QList<qsizetype>{1, 0, 1}));
}

TEST_F(NotificationsBaseUtilisateurs, OutsideATransactionAHandlerFailureReachesTheCallerAndStopsTheOthers)
{
    TEcoute premier, second;
    premier.Lever = true;
    premier.AjouterUtilisateurs();
    second.AjouterUtilisateurs();
    // With no transaction the handlers run inside this call, so the exception of the first comes
    // straight out and the second is never reached.
    EXPECT_THROW(NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Creation, 1, t.Utilisateurs), Exception);
    EXPECT_EQ(premier.Journal, QStringList{u"U C 1"_s});
    EXPECT_TRUE(second.Journal.isEmpty());
}

// ---- changes inside transactions ---------------------------------------------------------

TEST_F(NotificationsBaseUtilisateurs, ChangesAreToldOnlyOnceTheOutermostTransactionCommits)
{
    using TTr = Ref<ITransactionBase>;
    // Each scenario receives the transaction layer, the listener and a function that notifies the
    // creation of a user with a given ident. It must end the levels it opens, as the loop checks
    // that none is left current.
    const struct
    {
        const char* Cas;
        std::function<void(IBaseTrans&, TEcoute&, const std::function<void(uint32_t)>&)> Deroulement;
        QStringList Attendu;
    } cas[] = {
        {"outside a transaction",
         [](IBaseTrans&, TEcoute& E, const auto& Changer) {
             Changer(1);
             // The marker comes after "U C 1" in the expected journal, proving that the call was
             // made during the change itself.
             E.Journal << u"fin"_s;
         },
         {u"U C 1"_s, u"fin"_s}},
        {"committed",
         [](IBaseTrans& G, TEcoute& E, const auto& Changer) {
             TTr t;
             G.CreerTransaction(false, t);
             Changer(1);
             Changer(2);
             // Written just before the commit: any call made earlier would stand ahead of it.
             E.Journal << u"validation"_s;
             t->Valider();
         },
         {u"validation"_s, u"U C 1"_s, u"U C 2"_s}},
        {"nested then committed",
         [](IBaseTrans& G, TEcoute& E, const auto& Changer) {
             TTr t, n;
             G.CreerTransaction(false, t);
             Changer(1);
             t->CreerTransactionImbriquee(n);
             Changer(2);
             E.Journal << u"validation imbriquée"_s;
             // Committing the nested level tells nothing yet. Change 2 waits with the outer
             // transaction, between 1 and 3, as the expected order shows.
             n->Valider();
             Changer(3);
             E.Journal << u"validation"_s;
             t->Valider();
         },
         {u"validation imbriquée"_s, u"validation"_s, u"U C 1"_s, u"U C 2"_s, u"U C 3"_s}},
        {"nested committed, outer rolled back",
         [](IBaseTrans& G, TEcoute&, const auto& Changer) {
             TTr t, n;
             G.CreerTransaction(false, t);
             t->CreerTransactionImbriquee(n);
             Changer(1);
             n->Valider();
             // Change 1 was already committed by the nested level, yet the outer rollback still
             // discards it.
             t->Annuler();
         },
         {}},
        {"nested rolled back, outer committed",
         [](IBaseTrans& G, TEcoute&, const auto& Changer) {
             TTr t, n;
             G.CreerTransaction(false, t);
             Changer(1);
             t->CreerTransactionImbriquee(n);
             Changer(2);
             // Drops change 2 alone; change 1 was made on the outer level before the nested one
             // opened and survives.
             n->Annuler();
             t->Valider();
         },
         {u"U C 1"_s}},
        {"rolled back",
         [](IBaseTrans& G, TEcoute&, const auto& Changer) {
             TTr t;
             G.CreerTransaction(false, t);
             Changer(1);
             t->Annuler();
         },
         {}},
        {"simulated and committed",
         [](IBaseTrans& G, TEcoute&, const auto& Changer) {
             TTr t;
             G.CreerTransaction(true, t);
             Changer(1);
             // A commit of a simulation changes nothing for good, so the handlers must hear
             // nothing.
             t->Valider();
         },
         {}},
        {"nested in a simulation",
         [](IBaseTrans& G, TEcoute&, const auto& Changer) {
             TTr t, n;
             G.CreerTransaction(true, t);
             // No simulation is asked for here; the nested level gets it from its parent.
             t->CreerTransactionImbriquee(n);
             Changer(1);
             n->Valider();
             t->Valider();
         },
         {}},
        {"three levels, the middle one rolled back after the inner one committed",
         [](IBaseTrans& G, TEcoute&, const auto& Changer) {
             TTr t, m, i;
             G.CreerTransaction(false, t);
             Changer(1);
             t->CreerTransactionImbriquee(m);
             Changer(2);
             m->CreerTransactionImbriquee(i);
             Changer(3);
             i->Valider();
             // Change 3 passed to the middle level when the inner one committed, so this rollback
             // discards 2 and 3 together. Change 4 is then made on the outer level, leaving 1 and
             // 4 to be told.
             m->Annuler();
             Changer(4);
             t->Valider();
         },
         {u"U C 1"_s, u"U C 4"_s}},
        {"two nested levels in turn, the first rolled back",
         [](IBaseTrans& G, TEcoute&, const auto& Changer) {
             TTr t, n;
             G.CreerTransaction(false, t);
             t->CreerTransactionImbriquee(n);
             Changer(1);
             n->Annuler();
             // The same variable now holds a new level; nothing of the rolled back one, change 1
             // included, may carry over to it.
             t->CreerTransactionImbriquee(n);
             Changer(2);
             n->Valider();
             t->Valider();
         },
         {u"U C 2"_s}},
        {"a second transaction after the first",
         [](IBaseTrans& G, TEcoute&, const auto& Changer) {
             TTr t;
             G.CreerTransaction(false, t);
             Changer(1);
             t->Valider();
             // The first transaction has ended, so this one is outermost again. Change 1 must not
             // be told a second time at its commit.
             G.CreerTransaction(false, t);
             Changer(2);
             t->Valider();
         },
         {u"U C 1"_s, u"U C 2"_s}},
    };
    // Over a layer that tells each level's information its own commit, and over the
    // database's, which hands a nested level's information to its parent untold.
    for (const bool baseDeDonnees : {false, true}) {
        for (const auto& c : cas) {
            SCOPED_TRACE(baseDeDonnees ? "the database's transactions" : "transactions telling each level");
            // Each run starts without the previous run's handler, whose listener has gone out of
            // scope.
            FinaliserNotificationsBaseUtilisateurs();
            // Declared before the transaction base that receives its pointer, so it is destroyed
            // after it.
            TObjetPossede<TBaseXiUTI> baseXi{::orv::Creer<TBaseXiUTI>(0)};
            TObjetPossede<TNetBaseTrans> base{::orv::Creer<TNetBaseTrans>(0u, nullptr, nullptr, 0u, baseXi.get())};
            // The casts reach IInterface by way of INetBaseTrans before IBaseTrans is asked for.
            // In the other branch the new Ref takes its own hold on the object before the
            // temporary one lets go.
            Ref<IBaseTrans> gestion =
                baseDeDonnees ? Supports<IBaseTrans>(static_cast<IInterface*>(static_cast<INetBaseTrans*>(base.get())))
                              : Ref<IBaseTrans>(CreerRef<TTransactionsEssai>().get());
            DefinirTransactionsNotificationsBaseUtilisateurs(gestion);
            TEcoute ecoute;
            ecoute.AjouterUtilisateurs();
            c.Deroulement(*gestion, ecoute, [this](uint32_t AIdent) {
                NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Creation, AIdent, t.Utilisateurs);
            });
            EXPECT_EQ(ecoute.Journal, c.Attendu) << c.Cas;
            // Checks that ending the outermost level left no current transaction, so a later
            // change would be told at once.
            EXPECT_FALSE(gestion->GetTransactionCourante()) << c.Cas;
            // Detaches the layer while it still exists, since gestion and base are destroyed at
            // the end of this pass.
            DefinirTransactionsNotificationsBaseUtilisateurs(nullptr);
        }
    }
}

namespace {

// An event journal that keeps written events in memory for the test to read; its other methods do
// nothing or return empty results.
class TJournauxEssai : public TObjetInterfacable, public IJournauxEvenements
{
    ORV_INTERFACES(TObjetInterfacable, IJournauxEvenements)
public:
    void CreerJournaux() override {}
    void EcrireEvenement(const QString& ACategorie, const QString& APriorite, const QString& AInfos,
                         const QString& ADetail, int32_t ANiveau) override
    {
        // The test reads these by position: 0 category, 1 priority, 2 information, 3 detail, 4
        // level.
        Evenements << QStringList{ACategorie, APriorite, AInfos, ADetail, QString::number(ANiveau)};
    }
    void AjouterCategorie(const QString&, const QString&, const QString&, int32_t, bool, int32_t, int32_t) override {}
    void SetNiveauActivation(const QString&, int32_t) override {}
    void SetJournalActif(int32_t, bool) override {}
    Ref<IJournalEvenements> GetJournal(int32_t) override { return nullptr; }
    QString GetNomFichier(int32_t) override { return {}; }
    TStream* GetFlux(int32_t) override { return nullptr; }
    void Afficher(int32_t) override {}

    QList<QStringList> Evenements;
};

} // namespace

TEST_F(NotificationsBaseUtilisateurs, AfterACommitAFailingHandlerIsJournaledAndTheOthersStillHear)
{
    Ref<TJournauxEssai> journaux = CreerRef<TJournauxEssai>();
    // Registered under the interface's identifier, which is how the notification code can reach
    // the journal without being given it.
    TSingletonDictionnaireExtensions::AjouterExtension(IJournauxEvenements::IID,
                                                       Ref<IJournauxEvenements>(journaux.get()));
    Ref<TTransactionsEssai> gestion = CreerRef<TTransactionsEssai>();
    DefinirTransactionsNotificationsBaseUtilisateurs(Ref<IBaseTrans>(gestion.get()));
    TEcoute premier, second;
    premier.Lever = true;
    premier.AjouterUtilisateurs();
    second.AjouterUtilisateurs();

    Ref<ITransactionBase> transaction;
    gestion->CreerTransaction(false, transaction);
    NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Creation, 1, t.Utilisateurs);
    NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Suppression, 2, t.Utilisateurs);
    // The failing handler's exceptions must stay inside the commit: the data is already validated,
    // and the caller could no longer undo it.
    EXPECT_NO_THROW(transaction->Valider());
    // Removed before the checks, because a failed ASSERT leaves the test at once and would keep
    // the journal registered for the tests that follow.
    TSingletonDictionnaireExtensions::SupprimerExtension(IJournauxEvenements::IID);

    // The first handler threw on change 1 and is still called for change 2: a failure doesn't
    // unregister it.
    EXPECT_EQ(premier.Journal, (QStringList{u"U C 1"_s, u"U S 2"_s}));
    EXPECT_EQ(second.Journal, (QStringList{u"U C 1"_s, u"U S 2"_s}));
    // One failing handler and two changes give two events. ASSERT is used because the lines below
    // index into the list.
    ASSERT_EQ(journaux->Evenements.size(), 2);
    const QStringList& evenement = journaux->Evenements[0];
    EXPECT_EQ(evenement[0], u"Base"_s);
    EXPECT_EQ(evenement[1], u"Anomalie"_s);
    EXPECT_EQ(evenement[2], GlobalesNotificationBaseUtilisateurs_RS_EchecNotification());
    // The detail must name the table, the kind of change and the ident, along with the exception's
    // message, so that the missed change can be identified.
    EXPECT_TRUE(evenement[3].contains(u"GT_Utilisateur GM_Creation IDENT = 1"_s)) << evenement[3].toStdString();
    EXPECT_TRUE(evenement[3].contains(u"refus du destinataire"_s)) << evenement[3].toStdString();
    EXPECT_TRUE(journaux->Evenements[1][3].contains(u"GM_Suppression IDENT = 2"_s));
}

// A handler that changes the base while the commit tells the changes: its own changes are
// queued on the transaction being committed and must be told too.
TEST_F(NotificationsBaseUtilisateurs, ChangesMadeByAHandlerDuringTheCommitAreToldToo)
{
    Ref<TTransactionsEssai> gestion = CreerRef<TTransactionsEssai>();
    DefinirTransactionsNotificationsBaseUtilisateurs(Ref<IBaseTrans>(gestion.get()));
    struct TRelais
    {
        TXiGroupeUtilisateurs* Groupes;
        void Utilisateurs(TypeGenreModifBU, uint32_t AIdent, TXiUtilisateur*)
        {
            // Adds 100 to the ident so that the relayed change can be told from its cause: user 1
            // gives group 101.
            NotifierChangementGroupesUtilisateurs(TypeGenreModifBU::GM_Modification, AIdent + 100, Groupes);
        }
    } relais{t.Groupes};
    TEcoute ecoute;
    AjouterNotifierChangementUtilisateurs(TypeNotifierChangementUtilisateurs::De<&TRelais::Utilisateurs>(&relais));
    // The listener is on the groups list alone, so its journal holds the relayed change and not
    // the user change that caused it.
    AjouterNotifierChangementGroupesUtilisateurs(
        TypeNotifierChangementGroupesUtilisateurs::De<&TEcoute::Groupes>(&ecoute));

    Ref<ITransactionBase> transaction;
    gestion->CreerTransaction(false, transaction);
    NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Creation, 1, t.Utilisateurs);
    // Telling the user change runs the relay, which notifies a group change while this transaction
    // is still current. That change must go out before the commit is over.
    transaction->Valider();
    EXPECT_EQ(ecoute.Journal, QStringList{u"G M 101"_s});
}

// ---- muted bases -------------------------------------------------------------------------

// A muted base's changes reach no handler, at once or at a commit of the running base's
// transaction, while another base's are told in between; unmuted, or freed and replaced by a
// base at any address, a base is heard again.
TEST_F(NotificationsBaseUtilisateurs, AMutedBaseIsHeardByNoHandlerWhileAnotherStillIs)
{
    Ref<TTransactionsEssai> gestion = CreerRef<TTransactionsEssai>();
    DefinirTransactionsNotificationsBaseUtilisateurs(Ref<IBaseTrans>(gestion.get()));
    TEcoute ecoute;
    ecoute.AjouterTout();
    TObjetPossede<TBaseXiUTI> vivante(Creer<TBaseXiUTI>(0));
    TObjetPossede<TBaseXiUTI> muette(Creer<TBaseXiUTI>(0));
    DefinirBaseUtilisateursMuette(*muette, true);
    EXPECT_TRUE(BaseUtilisateursMuette(*muette));
    EXPECT_FALSE(BaseUtilisateursMuette(*vivante));

    // Notifies one creation on each of the five tables of a base, since muting applies to the base
    // as a whole.
    const auto toutes = [](TBaseXiUTI& B, uint32_t AIdent) {
        NotifierChangementAffectationsUtilisateurs(TypeGenreModifBU::GM_Creation, AIdent, B.XiAffectationUtilisateur());
        NotifierChangementGroupesUtilisateurs(TypeGenreModifBU::GM_Creation, AIdent, B.XiGroupeUtilisateurs());
        NotifierChangementServeursDonnees(TypeGenreModifBU::GM_Creation, AIdent, B.XiServeurDonnees());
        NotifierChangementServeursSecondaires(TypeGenreModifBU::GM_Creation, AIdent, B.XiServeurSecondaire());
        NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Creation, AIdent, B.XiUtilisateur());
    };
    // Follows the order of the calls in toutes, with ident 1 for the audible base. The muted one
    // uses 9, so a leaked call would show.
    const QStringList vivanteDit{u"A C 1"_s, u"G C 1"_s, u"D C 1"_s, u"S C 1"_s, u"U C 1"_s};
    toutes(*muette, 9);
    toutes(*vivante, 1);
    EXPECT_EQ(ecoute.Journal, vivanteDit);

    ecoute.Journal.clear();
    Ref<ITransactionBase> transaction;
    gestion->CreerTransaction(false, transaction);
    toutes(*muette, 9);
    toutes(*vivante, 1);
    // The muted base changes both before and after the audible one, so the queued changes of the
    // two are interleaved when the commit tells them.
    toutes(*muette, 9);
    // Nothing may be heard from either base before the commit, so the next check is about what the
    // commit itself tells.
    EXPECT_TRUE(ecoute.Journal.isEmpty());
    transaction->Valider();
    EXPECT_EQ(ecoute.Journal, vivanteDit);

    ecoute.Journal.clear();
    DefinirBaseUtilisateursMuette(*muette, false);
    // One entry is expected: the changes made while muted were dropped, not kept to be told once
    // the base is unmuted.
    NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Suppression, 9, muette->XiUtilisateur());
    EXPECT_EQ(ecoute.Journal, QStringList{u"U S 9"_s});

    // A base freed while muted takes its mute with it.
    DefinirBaseUtilisateursMuette(*muette, true);
    // The address has to be read while the base still exists, as the next step frees it.
    const void* adresse = muette->XiUtilisateur();
    muette.reset();
    ecoute.Journal.clear();
    // Stands for a table of a later base that happens to lie at the same address. Were the mute
    // still tied to that address, this change would go unheard.
    NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Modification, 3,
                                   static_cast<TXiUtilisateur*>(const_cast<void*>(adresse)));
    EXPECT_EQ(ecoute.Journal, QStringList{u"U M 3"_s});
}

} // namespace orv
