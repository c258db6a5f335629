/*
 * Exercises a base of linked tables through a small test base holding groups, members and notes,
 * covering creation, built-in articles, purge, transactions, simulation and published events. The
 * helpers stand at the edges of the base: they record the calls it makes, raise or refuse on
 * demand, and supply current transactions and a log that can be read back. Each test builds its
 * own base with the same factory function, so no table state passes between tests. The last test
 * drives the base with random operations and compares it after every step with facts recomputed
 * from the records alone. Tests that read the log must create it before the base.
 */
#include "tables/memory/BaseXi.h"
#include "foundation/TraceSimple.h"
#include "tables/memory/tests/TablesEssaiCS.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <random>

namespace orv {

namespace {

using namespace essai_cs;

// A note points to its author by the member's ident, not by its article number.
// BOOST_DESCRIBE_STRUCT below lists the fields for reflection, so a field added here must be added
// there too, or code that walks the description will not see it.
struct TypeNote
{
    uint32_t ident = 0;
    uint32_t Auteur = 0; // a member, by ident
    QString Texte;
    bool operator==(const TypeNote&) const = default;
};
BOOST_DESCRIBE_STRUCT(TypeNote, (), (ident, Auteur, Texte))

class TXiNotes;

// Groups, members and notes; the purge works on the classes listed in APurger.
class TBaseEssai : public TBaseXi, public TAccesEssai
{
public:
    // The 7 has no meaning beyond being recognisable: the first test expects ValeurCreation() to
    // give it back.
    TBaseEssai() : TBaseXi(7) {}
    void CreerTables() override;
    void CreerRequetes() override
    {
        AjouterRequetes(Creer<TRequetesVisu>());
        ++Requetes;
    }
    // Forwards to the base class, then counts the call. AffecterListeProxies is expected to skip a
    // list that is already set, so handing it the same list twice must leave the count at 1.
    void SetListeProxies(TListeProxiesServicesInvocables* AListe) override
    {
        TBaseXi::SetListeProxies(AListe);
        ++AffectationsProxies;
    }
    // Empty by default, which makes PurgerArticlesNonReferences do nothing until a test fills
    // APurger. Classes without a table may be listed; the purge passes over them.
    std::vector<TClassXiCS> ListeClassesTablesAPurger() override { return APurger; }

    TXiNotes* Notes = nullptr;
    int Requetes = 0;
    int AffectationsProxies = 0;
    std::vector<TClassXiCS> APurger;
};

// Records what the base held when its references were declared.
class TXiNotes : public TXiClientServeur<TypeNote>
{
public:
    explicit TXiNotes(TBaseEssai* ABase) : Base(ABase) {}
    // Needs Base->Membres to be set, so it can only run after CreerTables has filled the pointers.
    // The table count and the association are noted at the moment of the call, since reading them
    // later would not show whether the declarations came too early.
    void DeclarerReferencements() override
    {
        ++Declarations;
        TablesALaDeclaration = Base->NombreTables();
        AssociationALaDeclaration = Association();
        DeclarerReferencement(QStringLiteral("Auteur"), Base->Membres, false, true);
    }
    TBaseEssai* Base;
    int Declarations = 0;
    int TablesALaDeclaration = 0;
    TAssocParGenreValeurEtTable* AssociationALaDeclaration = nullptr;
};

// The order matters twice. TXiMembres takes the groups table in its constructor, so Groupes must
// exist first, and the order of AjouterTable fixes the indexes: Groupes 0, Membres 1, Notes 2,
// which the first test relies on.
void TBaseEssai::CreerTables()
{
    Groupes = Creer<TXiGroupes>();
    AjouterTable(Groupes);
    Membres = Creer<TXiMembres>(Groupes);
    AjouterTable(Membres);
    Notes = Creer<TXiNotes>(this);
    AjouterTable(Notes);
}

using TBasePossedee = TObjetPossede<TBaseEssai>;
// The base comes back ready for use: its tables, references and requests have been set up by the
// time Creer returns, as the first test checks.
TBasePossedee NouvelleBase()
{
    return TBasePossedee(Creer<TBaseEssai>());
}

// A singleton whose value follows the base's transactions.
class TCompteur : public TObjetTransactionnel
{
public:
    int Valeur = 0;
    // The copy must take the old value and be handed over before Valeur changes, because it is
    // what a rollback restores from. With Valeur at 1, Changer(2) saves a copy holding 1, and
    // cancelling the level brings 1 back.
    void Changer(int AValeur)
    {
        auto* copie = new TCompteur();
        copie->Valeur = Valeur;
        Sauvegarder(copie);
        Valeur = AValeur;
    }
    // The unchecked cast holds because Changer is the one place that saves a state, and it saves a
    // TCompteur.
    void RestaurerEtat(TObjetTransactionnel* ASauvegarde) override
    {
        Valeur = static_cast<TCompteur*>(ASauvegarde)->Valeur;
    }
    void Initialiser() override { Valeur = 0; }
};

// Carries nothing but the simulation flag. Valider and Annuler have empty bodies, so ending such a
// transaction changes no table; the tests use it to answer EstSimulation.
class TTransactionEssai : public TObjetInterfacable, public ITransactionNetBase
{
    ORV_INTERFACES(TObjetInterfacable, ITransactionNetBase, ITransactionBase)
public:
    explicit TTransactionEssai(bool ASimulation) : Simulation(ASimulation) {}
    int32_t GetNiveau() override { return 0; }
    void Annuler() override {}
    void Valider() override {}
    void CreerTransactionImbriquee(Ref<ITransactionBase>&) override {}
    void AjouterInfosSupplementaires(TOpenArray<TInfosTransactionSupplementaire*>) override {}
    TInfosTransactionSupplementaire* ChercherInfoSupplementaire(const QString&) override { return nullptr; }
    Ref<ITransactionBase> GetTransactionParente() override { return nullptr; }
    bool EstSimulation() override { return Simulation; }
    void AjouterCommandes(const std::vector<TypeCommandeSerialisee>&) override {}
    bool Simulation;
};

// Makes transactions that become current.
class TGestionnaireEssai : public TObjetInterfacable, public IBaseTrans
{
    ORV_INTERFACES(TObjetInterfacable, IBaseTrans)
public:
    // The same object is stored as current and returned to the caller, through two interfaces. It
    // becomes current before the return, so EnSimulation already answers for it right after
    // CreerTransaction.
    void CreerTransaction(bool ASimulation, Ref<ITransactionBase>& ATransaction) override
    {
        Ref<TTransactionEssai> transaction = CreerRef<TTransactionEssai>(ASimulation);
        Courante = Ref<ITransactionNetBase>(transaction);
        ATransaction = Ref<ITransactionBase>(transaction);
    }
    Ref<ITransactionNetBase> GetTransactionCourante() override { return Courante; }
    void SetTransactionCourante(const Ref<ITransactionBase>& ATransaction) override
    {
        Courante = Supports<ITransactionNetBase>(ATransaction);
    }
    bool EstTemporaire() override { return false; }
    TGestionnaireInvocateursMultiples* GetGestionnaireInvocateurs() override { return nullptr; }
    // Nothing here clears this when a transaction ends. It stays until another one replaces it or
    // a test sets it to null, as the publishing test does to leave simulation.
    Ref<ITransactionNetBase> Courante;
};

// Counts the steps of one table's built-in articles; raises in its first step when asked.
class TGestionnaireEssaiArticles : public TGestionnaireArticlesInitiaux
{
public:
    // With AEchouer set, the first step records itself and then raises. A list holding just "P0"
    // therefore shows that the manager was called and that neither of the later steps followed.
    explicit TGestionnaireEssaiArticles(TAccesEssai* ABase, bool AEchouer = false) : Base(ABase), Echouer(AEchouer) {}
    void PreparerArticlesInitiaux(bool ALectureStream) override
    {
        Etapes << QStringLiteral("P%1").arg(ALectureStream);
        if (Echouer)
            throw Exception(QStringLiteral("préparation impossible"));
    }
    // The step is recorded before the group is created, so "C1" appears even when the creation is
    // refused. It adds "admin" to the groups whichever table the manager is registered for, and a
    // second run on the same base meets a duplicate.
    void CreerArticlesInitiaux(bool ALectureStream) override
    {
        Etapes << QStringLiteral("C%1").arg(ALectureStream);
        Base->Groupe("admin");
    }
    void CompleterArticlesInitiaux(int32_t ANombreArticles) override
    {
        Etapes << QStringLiteral("F%1").arg(ANombreArticles);
    }
    TAccesEssai* Base;
    bool Echouer;
    QStringList Etapes;
};

// The base's trace, in a file of its own, for the length of a test.
struct TTraceEssai
{
    // Must stay declared before Trace, whose initializer builds its path from this folder. The
    // destructor body deletes the trace first, and the folder is removed afterwards with the
    // members.
    QTemporaryDir Dossier;
    TTraceSimple* Trace;
    TTraceEssai()
        : Trace(new TTraceSimple(NomTraceBaseXi, Dossier.filePath(QStringLiteral("base.log")), false, 1, false))
    {
        Trace->Activer(1);
    }
    ~TTraceEssai() { delete Trace; }
    // Opens the file anew and reads it whole at each call, so a later check in the same test also
    // sees what has been written since the previous one.
    QString Texte() const
    {
        QFile fichier(Trace->NomFichier());
        fichier.open(QIODevice::ReadOnly);
        return QString::fromUtf8(fichier.readAll());
    }
};

} // namespace

// Checks that references are declared once, after all three tables are in place, and that every
// table shares the base's association. It then covers the lookups by class and by index, where an
// unknown class gives null but an index past the end throws.
TEST(BaseXi, ReferencesAreDeclaredOnceEveryTableExists)
{
    TBasePossedee base = NouvelleBase();
    EXPECT_EQ(base->NombreTables(), 3);
    EXPECT_EQ(base->Notes->Declarations, 1);
    EXPECT_EQ(base->Notes->TablesALaDeclaration, 3);
    EXPECT_EQ(base->Notes->AssociationALaDeclaration, base->Association());
    for (int32_t i = 0; i < base->NombreTables(); ++i) {
        EXPECT_EQ(base->GetTableFromIndex(i)->Association(), base->Association());
    }
    EXPECT_EQ(base->Groupes->ReferencementsSortants().size(), 1u);
    // Groupe and Parrain give one reference each, and the Invites entries are counted slot by
    // slot, two of them, which makes four.
    EXPECT_EQ(base->Membres->ReferencementsSortants().size(), 4u);
    EXPECT_EQ(base->Membres->ReferencementsEntrants().size(), 2u); // sponsor, note author
    EXPECT_EQ(base->Requetes, 1);
    EXPECT_EQ(base->ValeurCreation(), 7);

    EXPECT_EQ(base->GetTableFromType(typeid(TXiMembres)), base->Membres);
    EXPECT_EQ(base->GetTableFromType(typeid(TCompteur)), nullptr);
    EXPECT_EQ(base->GetTableFromIndex(2), base->Notes);
    EXPECT_THROW(base->GetTableFromIndex(3), std::out_of_range);
    // A second table of a class takes its place in the map, not in the list.
    auto* autres = Creer<TXiGroupes>();
    base->AjouterTable(autres);
    EXPECT_EQ(base->GetTableFromType(typeid(TXiGroupes)), autres);
    EXPECT_EQ(base->NombreTables(), 4);

    // The proxy list is set only when it changes.
    auto* liste = reinterpret_cast<TListeProxiesServicesInvocables*>(&base);
    // The list pointer is just the address of a local variable under another type. It serves as a
    // non-null value to compare and must not be read through.
    TSetupBaseXi::AffecterListeProxies(base.get(), liste);
    TSetupBaseXi::AffecterListeProxies(base.get(), liste);
    EXPECT_EQ(base->AffectationsProxies, 1);
    EXPECT_EQ(base->ListeProxies(), liste);
}

// A failing manager must neither stop the others nor let its exception reach the caller; it leaves
// a line in the trace naming the table's class and the exception. The trace is declared before the
// base so that it also outlives it.
TEST(BaseXi, BuiltInArticlesRunTheirStepsAndTheirFailuresAreTraced)
{
    TTraceEssai trace;
    TBasePossedee base = NouvelleBase();
    base->Groupe("existant");
    Ref<TGestionnaireEssaiArticles> groupes = CreerRef<TGestionnaireEssaiArticles>(base.get());
    Ref<TGestionnaireEssaiArticles> notes = CreerRef<TGestionnaireEssaiArticles>(base.get(), true);
    base->AjouterGestionnaireArticlesInitiaux(typeid(TXiGroupes), Ref<IGestionnaireArticlesInitiaux>(groupes));
    base->AjouterGestionnaireArticlesInitiaux(typeid(TXiNotes), Ref<IGestionnaireArticlesInitiaux>(notes));
    // A manager of a class without table is never called.
    Ref<TGestionnaireEssaiArticles> orphelin = CreerRef<TGestionnaireEssaiArticles>(base.get());
    base->AjouterGestionnaireArticlesInitiaux(typeid(TCompteur), Ref<IGestionnaireArticlesInitiaux>(orphelin));

    // The table holds one group, "existant", before this call. The completion step receives that 1
    // although "admin" has been added by then, hence "F1" rather than "F2".
    base->TraiterArticlesInitiaux(false);
    EXPECT_EQ(groupes->Etapes, (QStringList{"P0", "C0", "F1"})); // the count before the steps
    EXPECT_EQ(notes->Etapes, QStringList{"P0"});
    EXPECT_TRUE(orphelin->Etapes.isEmpty());
    EXPECT_TRUE(
        trace.Texte().contains(QStringLiteral("TraiterArticlesInitiaux TXiNotes : Exception : préparation impossible")))
        << trace.Texte().toStdString();

    // While a stream is read, no completion; the duplicate "admin" is refused and traced.
    groupes->Etapes.clear();
    base->TraiterArticlesInitiaux(typeid(TXiGroupes), true);
    EXPECT_EQ(groupes->Etapes, (QStringList{"P1", "C1"}));
    EXPECT_TRUE(
        trace.Texte().contains(QStringLiteral("TraiterArticlesInitiaux TXiGroupes : EExceptionCreationImpossible")));
    // "existant" and the "admin" of the first run: the refused duplicate added nothing.
    EXPECT_EQ(base->Groupes->NombreArticles(), 2);
}

// Refuses the deletion of one article.
class TPersistanceRefus : public TObjetInterfacable, public IPersistanceXi
{
    ORV_INTERFACES(TObjetInterfacable, IPersistanceXi)
public:
    TPersistanceRefus(TXiClientServeur_* AXi, uint32_t ARefuse) : FXi(AXi), FRefuse(ARefuse) {}
    uint32_t CreerArticle(void*) override { return 0; }
    bool ModifierArticle(uint32_t, const void*) override { return false; }
    // Raises before touching the table, so the refused article stays as it was. Other numbers are
    // deleted directly in the table.
    bool SupprimerArticle(uint32_t ANumero) override
    {
        if (ANumero == FRefuse)
            throw Exception(QStringLiteral("refusé"));
        return FXi->Supprimer(ANumero);
    }
    QString GetNom() override { return QStringLiteral("refus"); }

private:
    TXiClientServeur_* FXi;
    uint32_t FRefuse;
};

// Groups get numbers 1 to 5 in order of creation. Unreferenced ones are listed first, here 2, 3
// and 4, and then deleted one by one. Deleting 2 leaves 1 without a child, but 1 was not on the
// list and survives this pass. Number 4 is refused, which is the 4 expected in the trace, and 5 is
// kept by its member.
TEST(BaseXi, ThePurgeDeletesUnreferencedArticlesAndGoesPastFailures)
{
    TTraceEssai trace;
    TBasePossedee base = NouvelleBase();
    const uint32_t racine = base->Groupe("racine");
    const uint32_t enfant = base->Groupe("enfant", racine);
    const uint32_t libre = base->Groupe("libre");
    const uint32_t refuse = base->Groupe("refuse");
    const uint32_t utilise = base->Groupe("utilise");
    base->Membre("m", utilise);
    base->PurgerArticlesNonReferences(); // nothing listed
    EXPECT_EQ(base->Groupes->NombreArticles(), 5);

    base->APurger = {typeid(TXiGroupes), typeid(TCompteur)}; // a class without table is skipped
    // Put in place only once the groups exist, because its CreerArticle is a stub that creates
    // nothing and returns 0.
    base->Groupes->SetPersistance(CreerRef<TPersistanceRefus>(base->Groupes, refuse));
    base->PurgerArticlesNonReferences();
    EXPECT_TRUE(base->Groupes->Existe(racine)); // referenced by its child when the list was taken
    EXPECT_FALSE(base->Groupes->Existe(enfant));
    EXPECT_FALSE(base->Groupes->Existe(libre));
    EXPECT_TRUE(base->Groupes->Existe(refuse)); // its failure traced, the purge went on
    EXPECT_TRUE(base->Groupes->Existe(utilise));
    EXPECT_TRUE(
        trace.Texte().contains(QStringLiteral("PurgerArticlesNonReferences TXiGroupes 4 : Exception : refusé")));
    // Unhooks the object, which holds a plain pointer to the table, before the base and its tables
    // go away.
    base->Groupes->SetPersistance(nullptr);
}

// One base transaction opens a level in each table and in each registered singleton, and ends them
// together. The counter is set to 1 before the first level opens, so 1 is the value that
// cancelling must bring back.
TEST(BaseXi, ABaseTransactionSpansEveryTableAndTheSingletons)
{
    TBasePossedee base = NouvelleBase();
    auto* compteur = Creer<TCompteur>();
    base->Singletons()->Ajouter(compteur);
    const uint32_t g = base->Groupe("g");
    compteur->Changer(1);

    TypeTransactionBaseXi transaction;
    TSetupBaseXi::InitialiserTransaction(base.get(), transaction);
    EXPECT_EQ(transaction.FTransactionsTables.size(), 3u);
    base->Groupe("h");
    base->Membre("m", g);
    compteur->Changer(2);
    transaction.Annuler();
    EXPECT_TRUE(transaction.FTransactionsTables.empty());
    EXPECT_EQ(base->Groupes->NombreArticles(), 1);
    EXPECT_EQ(base->Membres->NombreArticles(), 0);
    // The counter returns as well as the articles: "g" had taken ident 1, and the ident used by
    // "h" is given back.
    EXPECT_EQ(base->Groupes->DernierIdent(), 1u);
    EXPECT_EQ(compteur->Valeur, 1);
    EXPECT_FALSE(base->Groupes->EnTransaction());

    // Nested: the inner level committed, the outer one kept.
    TypeTransactionBaseXi externe;
    TypeTransactionBaseXi interne;
    // The counter goes 1, 3 in the outer level, then 4 in the inner one. Validating the inner
    // level keeps 4 but leaves the outer one open, so the inner must be ended first and the outer
    // last.
    TSetupBaseXi::InitialiserTransaction(base.get(), externe);
    compteur->Changer(3);
    TSetupBaseXi::InitialiserTransaction(base.get(), interne);
    base->Membre("m", g);
    compteur->Changer(4);
    interne.Valider();
    EXPECT_EQ(compteur->Valeur, 4);
    externe.Valider();
    EXPECT_EQ(base->Membres->NombreArticles(), 1);
    EXPECT_EQ(compteur->Valeur, 4);
    EXPECT_FALSE(base->Membres->EnTransaction());
    EXPECT_FALSE(compteur->EnTransaction());

    // Emptying the base resets the singletons.
    base->ViderTables();
    EXPECT_EQ(base->Groupes->NombreArticles(), 0);
    EXPECT_EQ(compteur->Valeur, 0);

    // Forgotten, a level ends nothing.
    TSetupBaseXi::InitialiserTransaction(base.get(), transaction);
    transaction.Reinitialiser();
    EXPECT_TRUE(base->Groupes->EnTransaction());
    // Reinitialiser dropped the list of levels without ending them, so each table and the
    // singleton still has one open and must be rolled back on its own.
    base->Groupes->Rollback();
    base->Membres->Rollback();
    base->Notes->Rollback();
    compteur->Rollback();
}

// Without a manager, CreerTransaction throws while EnSimulation simply answers false. With a
// manager but no current transaction the answer is still false; it turns true once a simulated
// transaction is current.
TEST(BaseXi, TransactionsComeFromTheManager)
{
    TBasePossedee base = NouvelleBase();
    EXPECT_THROW(base->CreerTransaction(false), EInvalidOperation);
    EXPECT_FALSE(base->EnSimulation());
    Ref<TGestionnaireEssai> gestionnaire = CreerRef<TGestionnaireEssai>();
    TSetupBaseXi::SetGestionnaireTransactions(base.get(), Ref<IBaseTrans>(gestionnaire));
    EXPECT_FALSE(base->EnSimulation());
    Ref<ITransactionBase> transaction = base->CreerTransaction(true);
    ASSERT_TRUE(transaction);
    EXPECT_TRUE(transaction->EstSimulation());
    EXPECT_TRUE(base->EnSimulation());
    TSetupBaseXi::SetGestionnaireTransactions(base.get(), nullptr);
}

TEST(BaseXi, TableOperationsArePublishedForRegisteredTablesOutsideSimulations)
{
    TBasePossedee base = NouvelleBase();
    TPublisherBaseXi* publisher = base->Publisher();
    // In these paths a null table leaves out the class name and a number of 0 leaves out the last
    // part. The generic operation on a given table is reduced to the table's own path, but is
    // named when there is no table.
    EXPECT_EQ(TPublisherBaseXi::CheminEvenement(base->Groupes, TypeOperation::cNotifApresCreation, 3),
              (TypeEvenement{"XICS", "TXiGroupes", "ApresCreation", "3"}));
    EXPECT_EQ(TPublisherBaseXi::CheminEvenement(base->Groupes, TypeOperation::cNotifGenerique, 0),
              (TypeEvenement{"XICS", "TXiGroupes"}));
    EXPECT_EQ(TPublisherBaseXi::CheminEvenement(nullptr, TypeOperation::cNotifGenerique, 5),
              (TypeEvenement{"XICS", "NotifGenerique", "5"}));

    std::vector<TypeEvenement> recus;
    // The subscriber copies the event into its own strings, in the vector passed as its context.
    // What it receives is relative to the path subscribed to: a subscription on "XICS" gets events
    // that start at the table's class name.
    const TypeCallbackNotification abonne{
        [](void* ARecus, TPublisher*, TOpenArray<QString> AEvenement, TypeArgNotification&) {
            static_cast<std::vector<TypeEvenement>*>(ARecus)->emplace_back(AEvenement.begin(), AEvenement.end());
        },
        &recus};
    ASSERT_TRUE(publisher->Abonner({QStringLiteral("XICS")}, abonne));
    TypeArgNotification arg;
    publisher->NotifierOperationTable(base->Groupes, TypeOperation::cNotifApresCreation, arg, 3);
    EXPECT_TRUE(recus.empty()); // not registered
    publisher->TablesNotifiees().insert(base->Groupes, 0);
    publisher->NotifierOperationTable(base->Groupes, TypeOperation::cNotifApresCreation, arg, 3);
    // Membres is not registered yet, so of these two operations only the one on Groupes reaches
    // the subscriber.
    publisher->NotifierOperationTable(base->Membres, TypeOperation::cNotifApresCreation, arg, 1);
    EXPECT_EQ(recus, (std::vector<TypeEvenement>{{"TXiGroupes", "ApresCreation", "3"}}));
    publisher->TablesNotifiees().insert(nullptr, 0); // every table
    publisher->NotifierOperationTable(base->Membres, TypeOperation::cNotifApresSuppression, arg, 0);
    EXPECT_EQ(recus.back(), (TypeEvenement{"TXiMembres", "ApresSuppression"}));

    // Inhibited, then in simulation: nothing.
    recus.clear();
    publisher->InhiberEvenementsBase();
    publisher->NotifierOperationTable(base->Membres, TypeOperation::cNotifApresCreation, arg, 1);
    publisher->DesinhiberEvenementsBase();
    Ref<TGestionnaireEssai> gestionnaire = CreerRef<TGestionnaireEssai>();
    TSetupBaseXi::SetGestionnaireTransactions(base.get(), Ref<IBaseTrans>(gestionnaire));
    Ref<ITransactionBase> simulation = base->CreerTransaction(true);
    publisher->NotifierOperationTable(base->Membres, TypeOperation::cNotifApresCreation, arg, 1);
    EXPECT_TRUE(recus.empty());
    gestionnaire->Courante = nullptr;
    // Events held back earlier are dropped, not queued: after one inhibited and one simulated
    // operation, this call alone accounts for the single event expected.
    publisher->NotifierOperationTable(base->Membres, TypeOperation::cNotifApresCreation, arg, 1);
    EXPECT_EQ(recus.size(), 1u);
    TSetupBaseXi::SetGestionnaireTransactions(base.get(), nullptr);
}

namespace {

// The state of both tables: each live article's record, and the ident counters.
struct TEtatBase
{
    std::map<uint32_t, TypeGroupe> Groupes;
    std::map<uint32_t, TypeMembre> Membres;
    uint32_t IdentGroupes = 0;
    uint32_t IdentMembres = 0;
    // Compares article numbers, records and ident counters, so a rollback that restored the
    // articles but not the counters would be noticed.
    bool operator==(const TEtatBase&) const = default;
};

TEtatBase Etat(const TAccesEssai& ABase)
{
    TEtatBase etat;
    for (uint32_t n : ABase.Groupes->ListeNumeros())
        etat.Groupes[n] = ABase.LireGroupe(n);
    for (uint32_t n : ABase.Membres->ListeNumeros())
        etat.Membres[n] = ABase.LireMembre(n);
    etat.IdentGroupes = ABase.Groupes->DernierIdent();
    etat.IdentMembres = ABase.Membres->DernierIdent();
    return etat;
}

// Every declared reference holds, checked from the records alone; idents are unique and found;
// EstReference agrees with a search of every record.
void VerifierReferences(const TAccesEssai& ABase)
{
    const TEtatBase etat = Etat(ABase);
    // Groups are referred to by article number but sponsors by ident, so idents have to be turned
    // into numbers before the references to members can be counted.
    std::map<uint32_t, uint32_t> membreParIdent;
    for (const auto& [n, m] : etat.Membres) {
        ASSERT_TRUE(membreParIdent.emplace(m.ident, n).second) << "ident " << m.ident << " twice";
        ASSERT_EQ(ABase.Membres->NumeroParIdent(m.ident), n);
    }
    for (const auto& [n, g] : etat.Groupes) {
        ASSERT_EQ(ABase.Groupes->NumeroParIdent(g.Ident), n);
    }
    std::map<uint32_t, int> refsGroupe;
    std::map<uint32_t, int> refsMembre;
    for (const auto& [n, g] : etat.Groupes) {
        ASSERT_TRUE(g.Parent == 0 || etat.Groupes.count(g.Parent)) << "group " << n;
        // 0 means no parent, and a group that is its own parent does not count as referenced.
        // Otherwise it could not be deleted until its parent was changed.
        if (g.Parent != 0 && g.Parent != n)
            ++refsGroupe[g.Parent];
    }
    for (const auto& [n, m] : etat.Membres) {
        ASSERT_TRUE(etat.Groupes.count(m.Groupe)) << "member " << n;
        // Unlike a parent or an invitation, the member's group may not be 0. Each field counts
        // separately: a member of group 2 that also invites group 2 adds two references to it.
        ++refsGroupe[m.Groupe];
        for (uint32_t invite : m.Invites) {
            ASSERT_TRUE(invite == 0 || etat.Groupes.count(invite)) << "member " << n;
            if (invite != 0)
                ++refsGroupe[invite];
        }
        if (m.Parrain != 0) {
            ASSERT_TRUE(membreParIdent.count(m.Parrain)) << "member " << n;
            // The ident was checked just above, so this lookup finds an entry and does not insert
            // one. A member sponsoring itself is left out, as with groups.
            if (membreParIdent[m.Parrain] != n)
                ++refsMembre[membreParIdent[m.Parrain]];
        }
    }
    for (const auto& [n, g] : etat.Groupes) {
        // Groups are compared on the exact count, members below on whether there is any reference
        // at all. A missing entry in the map reads as 0, which is the right count for an article
        // nobody refers to.
        ASSERT_EQ(ABase.Groupes->NombreReferences(n), refsGroupe[n]) << "group " << n;
    }
    for (const auto& [n, m] : etat.Membres) {
        ASSERT_EQ(ABase.Membres->EstReference(n), refsMembre[n] > 0) << "member " << n;
    }
}

} // namespace

// Random checked changes, purges and nested base transactions over two tables that refer to
// each other and to themselves: after every step each declared reference holds, and a rollback
// brings back the state its level started from, ident counters included.
TEST(BaseXi, RandomChangesAndNestedBaseTransactionsKeepEveryReference)
{
    // The fixed seed makes a build repeat the same steps, so the step number in a failure message
    // can be reached again.
    std::mt19937 aleatoire(20240611);
    TBasePossedee possedee = NouvelleBase();
    TBaseEssai& base = *possedee;
    base.APurger = {typeid(TXiGroupes)};
    // Runs in parallel with the transactions: both have the same length, and each entry is the
    // state of the base just before the level at the same position was opened.
    std::vector<TEtatBase> niveaux;
    std::vector<TypeTransactionBaseXi> transactions;
    int refus = 0;
    int reussites = 0;
    // About one pick in ten, and every pick from an empty list, ignores the list: 0 one time in
    // three, else a number from 1 to 40, which may happen to be live. This feeds the refusal
    // paths.
    auto choisir = [&](const TCardinalDynArray& ANumeros) -> uint32_t {
        // Now and then a number that is not live.
        if (ANumeros.Length() == 0 || aleatoire() % 10 == 0)
            return aleatoire() % 3 == 0 ? 0 : 1 + aleatoire() % 40;
        return ANumeros[int32_t(aleatoire() % uint32_t(ANumeros.Length()))];
    };
    for (int pas = 0; pas < 2000; ++pas) {
        const TCardinalDynArray groupes = base.Groupes->ListeNumeros();
        const TCardinalDynArray membres = base.Membres->ListeNumeros();
        // The thresholds split 0 to 99 into weighted operations. When a guard fails the value
        // falls through to a later branch: 86 with five levels open validates one instead of
        // opening a sixth, and 90 with none open ends in the purge.
        const int choix = int(aleatoire() % 100);
        const TEtatBase avant = Etat(base);
        try {
            if (choix < 18) {
                base.Groupe(std::to_string(aleatoire() % 60).c_str(), aleatoire() % 2 ? choisir(groupes) : 0);
            } else if (choix < 38) {
                const uint32_t parrain = aleatoire() % 2 ? base.Membres->IdentParNumero(choisir(membres)) : 0;
                base.Membre("m", choisir(groupes), parrain, {aleatoire() % 2 ? choisir(groupes) : 0, 0});
            } else if (choix < 50 && groupes.Length() > 0) {
                const uint32_t n = choisir(groupes);
                TypeGroupe g;
                base.Groupes->TryGetArticle(n, g);
                // The new parent can be the group itself, which is how self-references come up.
                g.Parent = choisir(groupes);
                if (aleatoire() % 4 == 0)
                    g.Nom = QString::number(aleatoire() % 60);
                base.Groupes->ModifierArticle(n, g);
            } else if (choix < 64 && membres.Length() > 0) {
                const uint32_t n = choisir(membres);
                TypeMembre m;
                base.Membres->TryGetArticle(n, m);
                m.Groupe = choisir(groupes);
                m.Invites[1] = aleatoire() % 2 ? choisir(groupes) : 0;
                // Two times in three the ident of a picked member, else a raw value from 0 to 49
                // that may belong to nobody.
                m.Parrain = aleatoire() % 3 ? base.Membres->IdentParNumero(choisir(membres)) : aleatoire() % 50;
                // Changing an ident now and then provokes the refusal caught below as
                // EExceptionModificationIdent.
                if (aleatoire() % 20 == 0)
                    ++m.ident;
                base.Membres->ModifierArticle(n, m);
            } else if (choix < 74) {
                base.Groupes->SupprimerArticle(choisir(groupes));
            } else if (choix < 84) {
                base.Membres->SupprimerArticle(choisir(membres));
            } else if (choix < 89 && niveaux.size() < 5) {
                niveaux.push_back(avant);
                TSetupBaseXi::InitialiserTransaction(&base, transactions.emplace_back());
            } else if (choix < 94 && !niveaux.empty()) {
                // The saved state is dropped without a comparison, because the changes now belong
                // to the enclosing level, whose own saved state remains the one to return to.
                niveaux.pop_back();
                transactions.back().Valider();
                transactions.pop_back();
            } else if (choix < 99 && !niveaux.empty()) {
                transactions.back().Annuler();
                transactions.pop_back();
                // Compared before the saved state is popped, and with the counters included.
                ASSERT_EQ(Etat(base), niveaux.back()) << "step " << pas;
                niveaux.pop_back();
            } else {
                base.PurgerArticlesNonReferences();
            }
            ++reussites;
        } catch (const EOperationImpossibleCS&) {
            ++refus;
            // A refused operation must leave no trace: the base has to equal its state from before
            // the step. Exception types not caught here make the test fail.
            ASSERT_EQ(Etat(base), avant) << "step " << pas;
        } catch (const EExceptionModificationIdent&) {
            ++refus;
            ASSERT_EQ(Etat(base), avant) << "step " << pas;
        } catch (const EExceptionArticleInexistant&) {
            ++refus;
            ASSERT_EQ(Etat(base), avant) << "step " << pas;
        }
        VerifierReferences(base);
        // A fatal assertion inside VerifierReferences returns from that function only, so the loop
        // has to look for it here and stop with the step number.
        if (HasFatalFailure()) {
            FAIL() << "step " << pas;
        }
    }
    // Rolling back what is still open brings back the state of the outermost level's start.
    const TEtatBase attendu = niveaux.empty() ? Etat(base) : niveaux.front();
    // Levels are undone innermost first, the reverse of the order in which they were opened.
    while (!transactions.empty()) {
        transactions.back().Annuler();
        transactions.pop_back();
    }
    EXPECT_EQ(Etat(base), attendu);
    // These floors guard against a run that proves little: of 2000 steps, enough must be refused
    // and enough must succeed, and the tables must not end up nearly empty.
    EXPECT_GT(refus, 250);
    EXPECT_GT(reussites, 750);
    EXPECT_GT(base.Membres->NombreArticles() + base.Groupes->NombreArticles(), 20);
}

} // namespace orv
