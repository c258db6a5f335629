#pragma once
// Transactions over a whole database: one level opened on every table and singleton of its
// in-memory base, nested under the transaction current when it starts, told to the database's
// transaction handlers, and (for the database transaction) gathering the serialised commands the
// tables journal, which move to the parent on commit and reach the database's file at the
// outermost commit. A rollback at any level drops that level's commands.
//
// A transaction is ended once. Ending one that nested transactions still hide rolls them back
// innermost first, then itself, and raises "GestionOubliFinTransaction"; ending one that is
// already ended is refused and touches nothing.

#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"
#include "tables/file/I_NetBaseTrans.h"
#include "tables/memory/BaseXi.h"

#include <vector>

namespace orv {

ORV_RESOURCESTRING(TransactionsBase_RS_GestionOubliFinTransaction, u"GestionOubliFinTransaction")
ORV_RESOURCESTRING(TransactionsBase_RS_TransactionDejaTerminee, u"La transaction de niveau %d est déjà terminée")
ORV_RESOURCESTRING(TransactionsBase_RS_TransactionHorsPile,
                   u"La transaction de niveau %d n'est pas ouverte sur sa base")

class TTransactionBaseMemoire : public TObjetInterfacable, public ITransactionBase
{
    ORV_CLASSE(TTransactionBaseMemoire, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, ITransactionBase)
public:
    // Freed with its last reference. Made through Creer: the steps that hand the transaction to
    // its database run after construction.
    TTransactionBaseMemoire(INetBaseTrans* ABase, bool ASimulation, TBaseXi* ABaseXi);
    ~TTransactionBaseMemoire() override;
    // Becomes the database's current transaction, opens the in-memory level, and tells the
    // handlers evtTransactionDebut.
    void AfterConstruction() override;

    int32_t GetNiveau() override { return FNiveau; }
    // The forgotten-end check, then the commit; the transaction is ended however the commit goes.
    void Valider() override;
    void Annuler() override;
    void CreerTransactionImbriquee(Ref<ITransactionBase>& ATransaction) override;
    void AjouterInfosSupplementaires(TOpenArray<TInfosTransactionSupplementaire*> AInfos) override;
    TInfosTransactionSupplementaire* ChercherInfoSupplementaire(const QString& ANom) override;
    Ref<ITransactionBase> GetTransactionParente() override { return FParent; }
    bool EstSimulation() override { return FSimulation; }

    bool EstTerminee() const { return FTerminee; }

protected:
    // The steps of AfterConstruction, before the object counts itself built.
    virtual void Demarrer();
    virtual void AnnulerTransaction();
    virtual void ValiderTransaction();
    virtual void TerminerTransaction();

    INetBaseTrans* Base() const { return FBase.get(); }
    bool AParent() const { return bool(FParent); }

private:
    void GestionOubliFinTransaction();
    void Signaler(TypeEvenementTransaction AEvenement);

    int32_t FNiveau = 0;
    Ref<INetBaseTrans> FBase;
    Ref<ITransactionBase> FParent;
    TBaseXi* FBaseXi;
    TypeTransactionBaseXi FTransactionMemoire;
    std::vector<TObjetPossede<TInfosTransactionSupplementaire>> FInfos;
    bool FSimulation;
    bool FTerminee = false;
};

class TNetTransaction : public TTransactionBaseMemoire, public ITransactionNetBase
{
    ORV_CLASSE(TNetTransaction, TTransactionBaseMemoire)
    // ITransactionBase is answered by the parent's table: one identity for both interfaces.
    ORV_INTERFACES(TTransactionBaseMemoire, ITransactionNetBase)
public:
    TNetTransaction(INetBaseTrans* ABase, bool ASimulation, TBaseXi* ABaseXi);
    ~TNetTransaction() override;

    int32_t GetNiveau() override { return TTransactionBaseMemoire::GetNiveau(); }
    void Valider() override { TTransactionBaseMemoire::Valider(); }
    void Annuler() override { TTransactionBaseMemoire::Annuler(); }
    void CreerTransactionImbriquee(Ref<ITransactionBase>& ATransaction) override
    {
        TTransactionBaseMemoire::CreerTransactionImbriquee(ATransaction);
    }
    void AjouterInfosSupplementaires(TOpenArray<TInfosTransactionSupplementaire*> AInfos) override
    {
        TTransactionBaseMemoire::AjouterInfosSupplementaires(AInfos);
    }
    TInfosTransactionSupplementaire* ChercherInfoSupplementaire(const QString& ANom) override
    {
        return TTransactionBaseMemoire::ChercherInfoSupplementaire(ANom);
    }
    Ref<ITransactionBase> GetTransactionParente() override { return TTransactionBaseMemoire::GetTransactionParente(); }
    bool EstSimulation() override { return TTransactionBaseMemoire::EstSimulation(); }

    void AjouterCommandes(const std::vector<TypeCommandeSerialisee>& ACommandes) override;
    const std::vector<TypeCommandeSerialisee>& Commandes() const { return FCommandes; }

protected:
    void Demarrer() override;
    // The commands go to the parent, or, at the outermost level, to the database's file.
    void ValiderTransaction() override;
    void AnnulerTransaction() override;
    void TerminerTransaction() override;

private:
    std::vector<TypeCommandeSerialisee> FCommandes;
    bool FSimulationOuverte = false;
};

} // namespace orv
