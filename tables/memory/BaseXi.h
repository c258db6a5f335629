#pragma once
// The in-memory base: the client/server tables of one data model with what works across them.
// A descendant creates its tables (CreerTables); once all exist, each declares its references.
// The base keeps the managers of built-in articles, the query objects, the base parameters, the
// publisher of table operations ("XICS" paths), the purge of unreferenced articles, and base
// transactions that open one level on every table and every transactional singleton. It reads
// and writes no file: the database layer drives it and gives it its transaction manager
// (TSetupBaseXi).
//
// A base is made through Creer<T>(): the steps that call the descendant's operations run after
// its construction.

#include "foundation/ObjetInterfacable.h"
#include "serialisation/ParametresBase.h"
#include "tables/memory/I_TransactionBase.h"
#include "tables/memory/ObjetTransactionnel.h"
#include "tables/memory/XiCS.h"

#include <QHash>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(BaseXi_RS_SansGestionnaireTransactions, u"La base n'a pas de gestionnaire de transactions")

// The list of service proxies of a base (the network layer's); the base keeps it, unowned.
class TListeProxiesServicesInvocables;
class TGestionnaireInvocateursMultiples;
class TBaseXi;

// A table class: the dynamic type of its tables.
using TClassXiCS = std::type_index;

// The name of the trace that receives the failures the base goes past (built-in articles,
// purge); a program that wants them creates a TTraceSimple of that name.
inline const QString NomTraceBaseXi = QStringLiteral("BaseXi");

// Makes the built-in articles of one table class (a supervisor user, administration groups...).
struct IGestionnaireArticlesInitiaux : IInterface
{
    static constexpr TGUID IID = "{33E56BCF-ECEB-4121-A218-BF88F4489639}"_guid;

    // ALectureStream: the base is being read from a stream.
    virtual void PreparerArticlesInitiaux(bool ALectureStream) = 0;
    virtual void CreerArticlesInitiaux(bool ALectureStream) = 0;
    // ANombreArticles: the table's article count before the two steps above.
    virtual void CompleterArticlesInitiaux(int32_t ANombreArticles) = 0;

protected:
    ~IGestionnaireArticlesInitiaux() = default;
};

// Three empty steps; descendants fill those they need.
class TGestionnaireArticlesInitiaux : public TObjetInterfacable, public IGestionnaireArticlesInitiaux
{
    ORV_INTERFACES(TObjetInterfacable, IGestionnaireArticlesInitiaux)
public:
    void PreparerArticlesInitiaux(bool ALectureStream) override;
    void CreerArticlesInitiaux(bool ALectureStream) override;
    void CompleterArticlesInitiaux(int32_t ANombreArticles) override;
};

// The query objects of a base, which frees them.
class TRequetesXi : public TObjetInterfacable
{
public:
    TRequetesXi() : TObjetInterfacable(false) {}
};

// The queries of displays.
class TRequetesVisu : public TRequetesXi
{};

// Publishes the operations of the tables registered in TablesNotifiees (nil: every table) on
// "XICS" paths, unless the base is in simulation.
class TPublisherBaseXi : public TPublisherParametresBase
{
public:
    explicit TPublisherBaseXi(TBaseXi* ABase) : FBase(ABase) {}

    // True while the base's transaction manager reports a simulation.
    bool NotificationsSuspendues() override;
    // The inherited inhibition, then "XICS"; undone in the reverse order.
    void InhiberEvenementsBase() override;
    void DesinhiberEvenementsBase() override;

    void NotifierOperationTable(const TXiClientServeur_* ATable, TypeOperation AOperation, TypeArgNotification& AArg,
                                uint32_t ANumero);
    // "XICS", the table's class name when there is a table, the operation's word unless generic
    // with number 0, the number unless 0.
    static TypeEvenement CheminEvenement(const TXiClientServeur_* ATable, TypeOperation AOperation, uint32_t ANumero);

    // The tables whose operations are published (the value is free for the code that registers
    // them); the nil key stands for every table.
    QHash<const TXiClientServeur_*, int32_t>& TablesNotifiees() { return FTablesNotifiees; }

private:
    TBaseXi* FBase;
    QHash<const TXiClientServeur_*, int32_t> FTablesNotifiees;
};

// One level opened on every table of a base and on its singletons.
struct TypeTransactionBaseXi
{
    TCollectionSingletonsTransactionnels* FSingletons = nullptr;
    std::vector<TypeTransactionXi> FTransactionsTables;

    // Every table in base order, then the singletons.
    void Valider() { Terminer(true); }
    void Annuler() { Terminer(false); }
    // Forgets the level without ending it.
    void Reinitialiser();

private:
    void Terminer(bool AValider);
};

class TBaseXi : public TObject
{
    ORV_CLASSE(TBaseXi, TObject)
public:
    // AValeurCreation: the value its creator also gives the base's database object.
    explicit TBaseXi(int32_t AValeurCreation);
    ~TBaseXi() override;
    TBaseXi(const TBaseXi&) = delete;
    TBaseXi& operator=(const TBaseXi&) = delete;

    // The tables are created, then their references declared, then the queries created.
    void AfterConstruction() override;

    virtual void AvantCreationTables();
    // Creates the tables and registers each with AjouterTable.
    virtual void CreerTables() = 0;
    virtual void ApresCreationTables();
    virtual void ApresDeclarationReferencements();
    // Creates the query objects and registers each with AjouterRequetes.
    virtual void CreerRequetes();
    virtual void SetListeProxies(TListeProxiesServicesInvocables* AListe);
    // The table classes whose unreferenced articles the purge deletes; none here.
    virtual std::vector<TClassXiCS> ListeClassesTablesAPurger();
    // A new empty base, every table emptied, base events inhibited.
    virtual void InitialiserNouvelleBase();
    // At the end of a read of the base.
    virtual void ApresLectureBase();
    // Deletes, in the tables ListeClassesTablesAPurger names, every article that nothing
    // refers to; a deletion that fails is traced and the purge goes on.
    virtual void PurgerArticlesNonReferences();

    // The base owns its tables. A second table of the same class replaces the first in the map
    // by class.
    void AjouterTable(TXiClientServeur_* ATable);
    int32_t NombreTables() const { return int32_t(FTables.size()); }
    TXiClientServeur_* GetTableFromIndex(int32_t AIndex) const;
    // Nil for a class without table.
    TXiClientServeur_* GetTableFromType(TClassXiCS AClasse) const;
    TParametresBase* GetParametresBaseFromIndex(int32_t AIndex) const;
    void AjouterRequetes(TRequetesXi* ARequetes);
    void AjouterGestionnaireArticlesInitiaux(TClassXiCS AClasse,
                                             const Ref<IGestionnaireArticlesInitiaux>& AGestionnaire);
    // The manager of the class, when it has one and the base a table of that class, runs its
    // three steps (the third only without ALectureStream); what it raises is traced and goes
    // no further.
    void TraiterArticlesInitiaux(TClassXiCS AClasse, bool ALectureStream);
    // The same for the class of every table, in base order.
    void TraiterArticlesInitiaux(bool ALectureStream);

    void DeclarerReferencementsTables();
    void ApresLectureTables();
    // Every table emptied in base order, then the singletons reset.
    void ViderTables();

    // A new transaction of the transaction manager; raises an Exception when there is none.
    Ref<ITransactionBase> CreerTransaction(bool ASimulation);
    // True while the transaction manager reports a simulation.
    bool EnSimulation() const;

    TPublisherBaseXi* Publisher() const { return FPublisher.get(); }
    TCollectionSingletonsTransactionnels* Singletons() const { return FSingletons.get(); }
    TAssocParGenreValeurEtTable* Association() const { return FAssociation.get(); }
    TGestionnaireInvocateursMultiples* InvocateursMultiples() const { return FInvocateursMultiples.get(); }
    TListeProxiesServicesInvocables* ListeProxies() const { return FListeProxies; }
    int32_t ValeurCreation() const { return FValeurCreation; }

protected:
    // Owned; filled by the descendant.
    std::vector<TObjetPossede<TParametresBase>> FParametresBase;

private:
    friend class TSetupBaseXi;

    TListeProxiesServicesInvocables* FListeProxies = nullptr;
    std::unique_ptr<TCollectionSingletonsTransactionnels> FSingletons;
    std::unordered_map<TClassXiCS, Ref<IGestionnaireArticlesInitiaux>> FGestionnairesArticlesInitiaux;
    std::unordered_map<TClassXiCS, TXiClientServeur_*> FTablesParClasse;
    int32_t FValeurCreation;
    Ref<IBaseTrans> FGestionnaireTransactions;
    std::vector<TObjetPossede<TXiClientServeur_>> FTables;
    std::vector<TObjetPossede<TRequetesXi>> FRequetes;
    std::unique_ptr<TAssocParGenreValeurEtTable> FAssociation;
    std::unique_ptr<TPublisherBaseXi> FPublisher;
    // The network layer's manager of multicast invokers derives from this one.
    std::unique_ptr<TGestionnaireInvocateursMultiples> FInvocateursMultiples;
};

// What the database layer uses to wire a base.
class TSetupBaseXi
{
public:
    static void SetGestionnaireTransactions(TBaseXi* ABase, const Ref<IBaseTrans>& AGestionnaire);
    // SetListeProxies only when the list differs from the base's.
    static void AffecterListeProxies(TBaseXi* ABase, TListeProxiesServicesInvocables* AListe);
    // One level on every table, in base order, and on the singletons.
    static void InitialiserTransaction(TBaseXi* ABase, TypeTransactionBaseXi& ATransaction);
};

} // namespace orv
