/*
 * Runs nested transactions as a stack chained by FParent, whose top is the base's current
 * transaction. Demarrer pushes the new object; Valider and Annuler check that it is on top, run
 * the virtual commit or rollback step, then call TerminerTransaction, which pops it even when that
 * step throws. TNetTransaction extends these steps to carry serialised commands and to bracket a
 * simulation on the base.
 */
#include "tables/file/TransactionsBase.h"

#include "platform/text/Format.h"
#include "serialisation/InvocateurMultiple.h"

#include <exception>

namespace orv {

namespace {

// One object answers both transaction interfaces through two subobjects: identities are
// compared by object.
const TTransactionBaseMemoire* Identite(IInterface* ATransaction)
{
    return dynamic_cast<const TTransactionBaseMemoire*>(ATransaction);
}

} // namespace

// --- TTransactionBaseMemoire

TTransactionBaseMemoire::TTransactionBaseMemoire(INetBaseTrans* ABase, bool ASimulation, TBaseXi* ABaseXi)
    : TObjetInterfacable(true), FBase(ABase), FBaseXi(ABaseXi), FSimulation(ASimulation)
{}

TTransactionBaseMemoire::~TTransactionBaseMemoire()
{
    FTransactionMemoire.Reinitialiser();
}

void TTransactionBaseMemoire::AfterConstruction()
{
    // The object is not yet counted as built: the references the database takes and drops on
    // the way cannot free it.
    try {
        // The call is virtual and construction is complete here, so TNetTransaction::Demarrer
        // runs; from the constructor only the base class version would.
        Demarrer();
    } catch (...) {
        TObjetInterfacable::AfterConstruction();
        TObject::Free(this);
        throw;
    }
    TObjetInterfacable::AfterConstruction();
}

void TTransactionBaseMemoire::Demarrer()
{
    // The parent as its creator holds it: references to a transaction compare equal.
    FParent = Supports<ITransactionBase>(FBase->GetTransactionCourante());
    // The parent had to be read before this call, which replaces the current transaction.
    FBase->SetTransactionCourante(Ref<ITransactionBase>(static_cast<ITransactionBase*>(this)));
    if (FParent) {
        // The outermost transaction stays at level 0, its child gets 1, the next 2. Simulation is
        // inherited downwards: a child created as real under a simulated parent becomes simulated.
        FNiveau = FParent->GetNiveau() + 1;
        FSimulation = FSimulation || FParent->EstSimulation();
    }
    try {
        if (FBaseXi)
            TSetupBaseXi::InitialiserTransaction(FBaseXi, FTransactionMemoire);
        Signaler(TypeEvenementTransaction::evtTransactionDebut);
    } catch (...) {
        // A transaction that could not start leaves its base as it found it.
        FTransactionMemoire.Annuler();
        // Marked as ended so that a later Valider or Annuler on this object is refused.
        FTerminee = true;
        FBase->SetTransactionCourante(FParent);
        throw;
    }
}

void TTransactionBaseMemoire::Signaler(TypeEvenementTransaction AEvenement)
{
    TGestionnaireInvocateursMultiples* gestionnaire = FBase->GetGestionnaireInvocateurs();
    if (!gestionnaire)
        return;
    if (Ref<IInvocateurMultiple> invocateur = gestionnaire->GetInvocateur(TypeInfo<TEvenementTransaction>()))
        invocateur->GetInvocation<TEvenementTransaction>()(static_cast<ITransactionBase*>(this), AEvenement);
}

void TTransactionBaseMemoire::GestionOubliFinTransaction()
{
    if (FTerminee)
        throw Exception(Format(TransactionsBase_RS_TransactionDejaTerminee(), {FNiveau}));
    Ref<ITransactionNetBase> courante = FBase->GetTransactionCourante();
    if (Identite(courante.get()) == this)
        return;
    // Only the transactions above this one on its base's stack are rolled back; one that is not
    // on the stack at all changes nothing.
    bool ouverte = false;
    // Walks from the top towards the outermost transaction. With levels 0, 1 and 2 open, ending
    // level 0 visits 2, 1, then 0 and finds it; the loop below then rolls back 2 and 1, and level
    // 0 follows.
    for (Ref<ITransactionBase> t(courante.get()); t && !ouverte; t = t->GetTransactionParente())
        ouverte = Identite(t.get()) == this;
    if (!ouverte)
        throw Exception(Format(TransactionsBase_RS_TransactionHorsPile(), {FNiveau}));
    // The current transaction is read again on each round, because each Annuler puts its own
    // parent back as current.
    while ((courante = FBase->GetTransactionCourante()) && Identite(courante.get()) != this)
        courante->Annuler();
    // Annuler calls this check again, but this transaction is now on top, so the nested check
    // returns at once.
    Annuler();
    throw Exception(TransactionsBase_RS_GestionOubliFinTransaction());
}

void TTransactionBaseMemoire::Valider()
{
    // The database drops its reference when the transaction ends.
    Ref<ITransactionBase> garde(static_cast<ITransactionBase*>(this));
    // Kept outside the try: when the check throws, the transaction was either refused untouched or
    // already ended by its own Annuler, and must not be popped again.
    GestionOubliFinTransaction();
    try {
        ValiderTransaction();
    } catch (...) {
        TerminerTransaction();
        throw;
    }
    TerminerTransaction();
}

void TTransactionBaseMemoire::Annuler()
{
    Ref<ITransactionBase> garde(static_cast<ITransactionBase*>(this));
    GestionOubliFinTransaction();
    try {
        AnnulerTransaction();
    } catch (...) {
        TerminerTransaction();
        throw;
    }
    TerminerTransaction();
}

void TTransactionBaseMemoire::ValiderTransaction()
{
    FTransactionMemoire.Valider();
    Signaler(TypeEvenementTransaction::evtTransactionCommit);
    if (FParent) {
        // A nested commit is final only once its parent commits: the information goes up, to be
        // told the outcome of the outermost transaction.
        std::vector<TInfosTransactionSupplementaire*> infos;
        // Room is reserved before the first release, so push_back cannot throw while a released
        // pointer has no owner.
        infos.reserve(FInfos.size());
        for (auto& info : FInfos)
            infos.push_back(info.release());
        FInfos.clear();
        FParent->AjouterInfosSupplementaires(infos);
        return;
    }
    for (auto& info : FInfos)
        info->Commit();
}

void TTransactionBaseMemoire::AnnulerTransaction()
{
    FTransactionMemoire.Annuler();
    Signaler(TypeEvenementTransaction::evtTransactionRollback);
    // The list is moved to a local first, so a Rollback that reaches back into this transaction
    // finds no entries and cannot disturb the loop.
    std::vector<TObjetPossede<TInfosTransactionSupplementaire>> infos = std::move(FInfos);
    FInfos.clear();
    for (auto& info : infos)
        info->Rollback(FSimulation);
}

void TTransactionBaseMemoire::TerminerTransaction()
{
    FTerminee = true;
    // For the outermost transaction FParent is null, which leaves the base without a current
    // transaction.
    FBase->SetTransactionCourante(FParent);
}

void TTransactionBaseMemoire::CreerTransactionImbriquee(Ref<ITransactionBase>& ATransaction)
{
    FBase->CreerTransaction(false, ATransaction);
}

void TTransactionBaseMemoire::AjouterInfosSupplementaires(TOpenArray<TInfosTransactionSupplementaire*> AInfos)
{
    // Takes ownership of each pointer; null entries are skipped.
    for (TInfosTransactionSupplementaire* info : AInfos)
        if (info)
            FInfos.emplace_back(info);
}

TInfosTransactionSupplementaire* TTransactionBaseMemoire::ChercherInfoSupplementaire(const QString& ANom)
{
    // When several entries share a name, the one added first is returned. It stays owned by the
    // transaction.
    for (auto& info : FInfos)
        if (info->FNom == ANom)
            return info.get();
    return nullptr;
}

// --- TNetTransaction

TNetTransaction::TNetTransaction(INetBaseTrans* ABase, bool ASimulation, TBaseXi* ABaseXi)
    : TTransactionBaseMemoire(ABase, ASimulation, ABaseXi)
{}

TNetTransaction::~TNetTransaction() = default;

void TNetTransaction::Demarrer()
{
    TTransactionBaseMemoire::Demarrer();
    if (EstSimulation()) {
        Base()->DebutTransactionSimulation();
        // Set only once the simulation has begun, so TerminerTransaction never closes one that
        // failed to open.
        FSimulationOuverte = true;
    }
}

void TNetTransaction::AjouterCommandes(const std::vector<TypeCommandeSerialisee>& ACommandes)
{
    FCommandes.insert(FCommandes.end(), ACommandes.begin(), ACommandes.end());
}

void TNetTransaction::ValiderTransaction()
{
    // The in-memory commit comes first: if it or a handler throws, the commands are neither passed
    // to the parent nor committed to the base.
    TTransactionBaseMemoire::ValiderTransaction();
    if (FCommandes.empty())
        return;
    std::vector<TypeCommandeSerialisee> commandes = std::move(FCommandes);
    FCommandes.clear();
    if (Ref<ITransactionBase> parent = GetTransactionParente()) {
        if (Ref<ITransactionNetBase> netParent = Supports<ITransactionNetBase>(parent))
            netParent->AjouterCommandes(commandes);
        return;
    }
    Base()->CommitCommandes(commandes, true, false);
}

void TNetTransaction::AnnulerTransaction()
{
    FCommandes.clear();
    TTransactionBaseMemoire::AnnulerTransaction();
}

void TNetTransaction::TerminerTransaction()
{
    TTransactionBaseMemoire::TerminerTransaction();
    // The flag is cleared before the call, so the simulation is closed at most once, after the
    // parent is current again.
    if (std::exchange(FSimulationOuverte, false))
        Base()->FinTransactionSimulation();
}

} // namespace orv
