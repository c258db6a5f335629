/*
 * Holds a data model's tables in memory and carries out the work that spans them: creation,
 * references, built-in articles, purge, publication of operations and transactions.
 * AfterConstruction calls the descendant's steps, which fill FTables; the rest then walks that
 * vector in base order or finds a table by its dynamic type. TSetupBaseXi supplies the transaction
 * manager, which CreerTransaction needs and which tells EnSimulation, and through it the
 * publisher, whether to stay silent. Failures in built-in articles and purges go to the trace
 * instead of stopping the work.
 */
#include "tables/memory/BaseXi.h"

#include "foundation/TraceSimple.h"
#include "serialisation/InvocateurMultiple.h"

#include <typeinfo>

namespace orv {

namespace {

const QString RacineXiCS = QStringLiteral("XICS");

// Runs AEtape; what it raises is written to the base's trace, after AContexte, and goes no
// further.
template <class F>
void SansInterruption(const QString& AContexte, F AEtape)
{
    // The catch-all also takes exceptions not derived from std::exception. The step is left where
    // it raised, and what it had already done stays done.
    try {
        AEtape();
    } catch (...) {
        TTraceSimple::Tracer(NomTraceBaseXi,
                             AContexte + QStringLiteral(" : ") + TexteException(std::current_exception()));
    }
}

} // namespace

// ---- built-in articles ---------------------------------------------------------------------

void TGestionnaireArticlesInitiaux::PreparerArticlesInitiaux(bool) {}
void TGestionnaireArticlesInitiaux::CreerArticlesInitiaux(bool) {}
void TGestionnaireArticlesInitiaux::CompleterArticlesInitiaux(int32_t) {}

// ---- publisher -----------------------------------------------------------------------------

bool TPublisherBaseXi::NotificationsSuspendues()
{
    return FBase->EnSimulation();
}

void TPublisherBaseXi::InhiberEvenementsBase()
{
    TPublisherParametresBase::InhiberEvenementsBase();
    ActivationEvenement({RacineXiCS}, false);
}

void TPublisherBaseXi::DesinhiberEvenementsBase()
{
    ActivationEvenement({RacineXiCS}, true);
    TPublisherParametresBase::DesinhiberEvenementsBase();
}

TypeEvenement TPublisherBaseXi::CheminEvenement(const TXiClientServeur_* ATable, TypeOperation AOperation,
                                                uint32_t ANumero)
{
    // The shape of the API paths, under another root and with the table as the object.
    TypeEvenement chemin = EvenementApi(ATable ? ATable->ClassName() : QString(), AOperation, ANumero);
    chemin[0] = RacineXiCS;
    // Without a table the class name was passed empty and still holds index 1; erasing it makes
    // the path go straight from the root to the operation.
    if (!ATable)
        chemin.erase(chemin.begin() + 1);
    return chemin;
}

void TPublisherBaseXi::NotifierOperationTable(const TXiClientServeur_* ATable, TypeOperation AOperation,
                                              TypeArgNotification& AArg, uint32_t ANumero)
{
    if (NotificationsSuspendues())
        return;
    // Tables are registered by address. An operation without a table passes nil, so it is
    // published only if the nil key is registered.
    if (FTablesNotifiees.contains(ATable) || FTablesNotifiees.contains(nullptr))
        Notifier(CheminEvenement(ATable, AOperation, ANumero), AArg);
}

// ---- base transactions ---------------------------------------------------------------------

void TypeTransactionBaseXi::Terminer(bool AValider)
{
    for (TypeTransactionXi& transaction : FTransactionsTables)
        AValider ? transaction.Commit() : transaction.Rollback();
    FTransactionsTables.clear();
    // The exchange clears FSingletons before the call, and the table list is already empty, so a
    // second Valider or Annuler does nothing.
    if (TCollectionSingletonsTransactionnels* singletons = std::exchange(FSingletons, nullptr))
        AValider ? singletons->Commit() : singletons->Rollback();
}

void TypeTransactionBaseXi::Reinitialiser()
{
    FTransactionsTables.clear();
    FSingletons = nullptr;
}

void TSetupBaseXi::SetGestionnaireTransactions(TBaseXi* ABase, const Ref<IBaseTrans>& AGestionnaire)
{
    // An empty reference detaches the base: CreerTransaction then raises and EnSimulation answers
    // False.
    ABase->FGestionnaireTransactions = AGestionnaire;
}

void TSetupBaseXi::AffecterListeProxies(TBaseXi* ABase, TListeProxiesServicesInvocables* AListe)
{
    if (ABase->FListeProxies != AListe)
        ABase->SetListeProxies(AListe);
}

void TSetupBaseXi::InitialiserTransaction(TBaseXi* ABase, TypeTransactionBaseXi& ATransaction)
{
    ATransaction.FTransactionsTables.clear();
    ATransaction.FTransactionsTables.reserve(ABase->FTables.size());
    for (const auto& table : ABase->FTables)
        ATransaction.FTransactionsTables.push_back(TypeTransactionXi{table->InitTransaction()});
    // A borrowed pointer: the base still owns the collection, so ATransaction must be ended or
    // reset before the base goes.
    ATransaction.FSingletons = ABase->FSingletons.get();
    ATransaction.FSingletons->InitTransaction();
}

// ---- base ----------------------------------------------------------------------------------

TBaseXi::TBaseXi(int32_t AValeurCreation)
    : FSingletons(std::make_unique<TCollectionSingletonsTransactionnels>()), FValeurCreation(AValeurCreation),
      FAssociation(std::make_unique<TAssocParGenreValeurEtTable>()),
      FPublisher(std::make_unique<TPublisherBaseXi>(this)),
      FInvocateursMultiples(std::make_unique<TGestionnaireInvocateursMultiples>())
{}

// The order is explicit because members would otherwise go in reverse order of declaration,
// FAssociation before FTables, though the tables were given its raw pointer by
// DeclarerReferencementsTables. The class map is cleared before the tables it points to without
// owning.
TBaseXi::~TBaseXi()
{
    FGestionnairesArticlesInitiaux.clear();
    FSingletons.reset();
    FRequetes.clear();
    FTablesParClasse.clear();
    FTables.clear();
    FParametresBase.clear();
    FPublisher.reset();
    FInvocateursMultiples.reset();
    FAssociation.reset();
}

// CreerTables is pure virtual, and a call from the constructor would not reach the descendant, so
// these steps wait until the object is complete.
void TBaseXi::AfterConstruction()
{
    TObject::AfterConstruction();
    AvantCreationTables();
    CreerTables();
    ApresCreationTables();
    DeclarerReferencementsTables();
    ApresDeclarationReferencements();
    CreerRequetes();
}

void TBaseXi::AvantCreationTables() {}
void TBaseXi::ApresCreationTables() {}
void TBaseXi::ApresDeclarationReferencements() {}
void TBaseXi::CreerRequetes() {}
void TBaseXi::InitialiserNouvelleBase() {}
void TBaseXi::ApresLectureBase() {}

void TBaseXi::SetListeProxies(TListeProxiesServicesInvocables* AListe)
{
    FListeProxies = AListe;
}

// With this empty list PurgerArticlesNonReferences deletes nothing; a descendant overrides it to
// name classes.
std::vector<TClassXiCS> TBaseXi::ListeClassesTablesAPurger()
{
    return {};
}

void TBaseXi::AjouterTable(TXiClientServeur_* ATable)
{
    FTables.emplace_back(ATable);
    // The typeid of the dereferenced pointer is the descendant's class, not TXiClientServeur_. A
    // table replaced in this map stays in FTables, so it still takes part in transactions and in
    // ViderTables.
    FTablesParClasse.insert_or_assign(TClassXiCS(typeid(*ATable)), ATable);
}

TXiClientServeur_* TBaseXi::GetTableFromIndex(int32_t AIndex) const
{
    // A negative index becomes a huge size_t, so at() raises std::out_of_range for it as for an
    // index past the end.
    return FTables.at(size_t(AIndex)).get();
}

TXiClientServeur_* TBaseXi::GetTableFromType(TClassXiCS AClasse) const
{
    const auto table = FTablesParClasse.find(AClasse);
    return table == FTablesParClasse.end() ? nullptr : table->second;
}

TParametresBase* TBaseXi::GetParametresBaseFromIndex(int32_t AIndex) const
{
    return FParametresBase.at(size_t(AIndex)).get();
}

void TBaseXi::AjouterRequetes(TRequetesXi* ARequetes)
{
    FRequetes.emplace_back(ARequetes);
}

void TBaseXi::AjouterGestionnaireArticlesInitiaux(TClassXiCS AClasse,
                                                  const Ref<IGestionnaireArticlesInitiaux>& AGestionnaire)
{
    FGestionnairesArticlesInitiaux.insert_or_assign(AClasse, AGestionnaire);
}

void TBaseXi::TraiterArticlesInitiaux(TClassXiCS AClasse, bool ALectureStream)
{
    const auto gestionnaire = FGestionnairesArticlesInitiaux.find(AClasse);
    TXiClientServeur_* table = GetTableFromType(AClasse);
    if (gestionnaire == FGestionnairesArticlesInitiaux.end() || !table)
        return;
    // This copy of the reference keeps the manager alive even if one of its steps registers
    // another for the same class.
    const Ref<IGestionnaireArticlesInitiaux> etapes = gestionnaire->second;
    SansInterruption(QStringLiteral("TraiterArticlesInitiaux ") + table->ClassName(), [&] {
        // Read before the steps so that the third can tell what they added: with 3 articles at
        // first and 2 created, it receives 3 while the table holds 5.
        const int32_t nombre = table->NombreArticles();
        etapes->PreparerArticlesInitiaux(ALectureStream);
        etapes->CreerArticlesInitiaux(ALectureStream);
        if (!ALectureStream)
            etapes->CompleterArticlesInitiaux(nombre);
    });
}

void TBaseXi::TraiterArticlesInitiaux(bool ALectureStream)
{
    // Indexing, with the size read again at each turn, stays valid if a step adds a table; an
    // iterator would be invalidated when the vector grows.
    for (size_t i = 0; i < FTables.size(); ++i) {
        const TXiClientServeur_& table = *FTables[i];
        TraiterArticlesInitiaux(TClassXiCS(typeid(table)), ALectureStream);
    }
}

void TBaseXi::DeclarerReferencementsTables()
{
    // Every destination exists before any reference is declared.
    for (const auto& table : FTables)
        table->AffecterAssociation(FAssociation.get());
    for (size_t i = 0; i < FTables.size(); ++i)
        FTables[i]->DeclarerReferencements();
}

void TBaseXi::ApresLectureTables()
{
    for (size_t i = 0; i < FTables.size(); ++i)
        FTables[i]->ApresLecture();
}

void TBaseXi::ViderTables()
{
    for (size_t i = 0; i < FTables.size(); ++i)
        FTables[i]->Vider();
    FSingletons->Initialiser();
}

void TBaseXi::PurgerArticlesNonReferences()
{
    for (TClassXiCS classe : ListeClassesTablesAPurger()) {
        TXiClientServeur_* table = GetTableFromType(classe);
        if (!table)
            continue;
        for (uint32_t numero : table->ListeNumeros()) {
            // The count is read just before each deletion, not once for the whole table. Classes
            // are handled in the order ListeClassesTablesAPurger gives them, and the pass is not
            // repeated.
            if (table->NombreReferences(numero) != 0)
                continue;
            SansInterruption(QStringLiteral("PurgerArticlesNonReferences %1 %2").arg(table->ClassName()).arg(numero),
                             [&] { table->SupprimerArticle(numero); });
        }
    }
}

Ref<ITransactionBase> TBaseXi::CreerTransaction(bool ASimulation)
{
    if (!FGestionnaireTransactions)
        throw EInvalidOperation(BaseXi_RS_SansGestionnaireTransactions());
    Ref<ITransactionBase> transaction;
    FGestionnaireTransactions->CreerTransaction(ASimulation, transaction);
    return transaction;
}

bool TBaseXi::EnSimulation() const
{
    if (!FGestionnaireTransactions)
        return false;
    // No current transaction counts as no simulation, so table operations are then published.
    const Ref<ITransactionNetBase> courante = FGestionnaireTransactions->GetTransactionCourante();
    return courante && courante->EstSimulation();
}

} // namespace orv
