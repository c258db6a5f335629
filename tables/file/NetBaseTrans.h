#pragma once
// The transactional database: a database whose in-memory base runs its transactions through it.
// It keeps the current transaction (transactions stack up through their parents), tells the
// in-memory base to use the local services while a simulation is open, and commits the
// commands of each outermost transaction by appending them to its file, pushed to the disk
// before the commit returns. A command made outside any transaction is committed at once.

#include "platform/rtl/ResourceString.h"
#include "tables/file/I_NetBaseTrans.h"
#include "tables/file/NetBase.h"
#include "tables/file/NetParametresBase.h"

namespace orv {

ORV_RESOURCESTRING(NetBaseTrans_RS_EvtEcritureArticle, u"Erreur écriture article mode client/serveur")
ORV_RESOURCESTRING(NetBaseTrans_RS_TransactionsClientEnSimulation,
                   u"Il faut toujours créer des transactions en simulation côté client")
ORV_RESOURCESTRING(NetBaseTrans_RS_CategorieBase, u"Base")
ORV_RESOURCESTRING(NetBaseTrans_RS_SansLectureEcritureCommandes,
                   u"La base %s ne sait pas écrire ses commandes de modification")

class TCommandeModification;

// Receives the committed commands meant for the clients (the network layer's sender).
struct IDiffusionCommandesClients : IInterface
{
    static constexpr TGUID IID = "{6B0D6C55-3C0F-4B8E-9E53-0E7A9F1C2D41}"_guid;
    virtual void Diffuser(const std::vector<TypeCommandeSerialisee>& ACommandes) = 0;

protected:
    ~IDiffusionCommandesClients() = default;
};

class TNetBaseTrans : public TNetBase, public INetBaseTrans, public IGestionNetModifParametreBase
{
    ORV_CLASSE(TNetBaseTrans, TNetBase)
    ORV_INTERFACES(TNetBase, INetBaseTrans, IBaseTrans, IGestionNetModifParametreBase)
public:
    using TNetBase::TNetBase;
    // Open transactions are rolled back; the in-memory base forgets this transaction manager.
    void BeforeDestruction() override;

    // --- IBaseTrans and INetBaseTrans.
    // A transaction asked for real while the in-memory base works through other services than
    // the local ones (a client) is made a simulation.
    void CreerTransaction(bool ASimulation, Ref<ITransactionBase>& ATransaction) override;
    Ref<ITransactionNetBase> GetTransactionCourante() override { return FTransactionCourante; }
    // Nil for a transaction that does not gather commands.
    void SetTransactionCourante(const Ref<ITransactionBase>& ATransaction) override;
    // Inside a simulation nothing is journaled either.
    bool EstTemporaire() override;
    TGestionnaireInvocateursMultiples* GetGestionnaireInvocateurs() override { return GetGestionnaireEvenements(); }
    void DebutTransactionSimulation() override;
    void FinTransactionSimulation() override;
    void CommitCommandes(const std::vector<TypeCommandeSerialisee>& ACommandes, bool AReessayer, bool AForcer) override;
    // A full write now, told as a success or a failure to the database's handlers; raises the
    // write's failure.
    void EcrireBase() override;

    // --- IGestionNetModifParametreBase.
    void EnregistrerModificationParametresBase(const QString& ANomJeu, int32_t AValeur,
                                               TOpenArray<Ref<ICustomParametre>> AParametres, bool AForcer) override;

    void SetBaseXi(TBaseXi* ABase) override;
    // True while a transaction is current.
    bool EstClient() override { return bool(FTransactionCourante); }
    int32_t NombreSimulationsOuvertes() const { return FCompteurProxiesLocaux; }
    // Not temporary, commits not switched off, not being read, and loaded.
    bool PeutJournaliser();
    // The command's serialised form joins the current transaction, or is committed at once.
    void SerialiserEtTransmettre(TCommandeModification* ACommande, bool AForcer);
    // Every open transaction rolled back, innermost first; the closing of the base runs it. All
    // are ended even when one fails: the first failure is raised afterwards.
    void AnnulerTransactionsOuvertes() override;

    void SetDiffusionClients(IDiffusionCommandesClients* ADiffusion) { FDiffusionClients = ADiffusion; }

private:
    // AAjoutees: the commands are already in the file, only their push to the disk is left.
    void Ajouter(const std::vector<TypeCommandeSerialisee>& ACommandes, bool AReessayer, bool AForcer, bool& AAjoutees);

    Ref<IDiffusionCommandesClients> FDiffusionClients;
    Ref<ITransactionNetBase> FTransactionCourante;
};

} // namespace orv
