#pragma once
// The user base's database: the ".profils" file of the controller. It declares the items of the
// six tables in the order references need (a referenced table is read before those that refer
// to it), chooses each item's stored form from the file's version, and writes the whole file
// after each change made outside a transaction and at each outermost commit, through its write
// policy. A change that touched nothing the file stores writes nothing; a write that fails
// leaves the base marked as changed, is reported to the caller and the system journal, and is
// tried again at the next change or when the application is idle.

#include "foundation/Version.h"
#include "platform/rtl/ResourceString.h"
#include "tables/file/NetBaseTrans.h"
#include "tables/file/TransactionsBase.h"
#include "userbase/I_InterventionsBaseUtilisateurs.h"
#include "userbase/NetXiBaseUtilisateurs.h"

#include <QSet>
#include <QStringList>

namespace orv {

ORV_RESOURCESTRING(NetBaseUTI_RS_EchecEcriture, u"La base des utilisateurs n'a pas pu être écrite dans %s : %s")
ORV_RESOURCESTRING(NetBaseUTI_RS_EchecDroits, u"Les droits de %s n'ont pas pu être restreints : %s")

// Logins and passwords are in the ".profils" file: it is readable by the service's user and
// group only (0640), in a folder that only they may enter (2770, new files taking the folder's
// group). The folder is made or narrowed before the file is created; the file's mode is set
// after each write, the folder keeping everyone else out meanwhile. Both raise
// EExceptionEcritureFichier with the system's reason.
inline constexpr uint32_t ModeFichierProfils = 0640;
inline constexpr uint32_t ModeDossierProfils = 02770;
void PreparerDossierProfils(const QString& ADossier);
void ProtegerFichierProfils(const QString& AFichier);

class TBaseXiUTI;
class TNetBaseUTI;
class TNetServeurDonnees;
class TNetServeurSecondaire;
class TNetProfilServeurAvant_4_0_0;

// How the user base reaches its file after a change. The full write replaces the whole file
// (temporary file, fsync, rename) and narrows its mode; a journal mode may take its place.
struct IPolitiqueEcritureBaseUTI : IInterface
{
    // Raises the write's failure.
    virtual void Ecrire(TNetBaseUTI& ABase) = 0;

protected:
    ~IPolitiqueEcritureBaseUTI() = default;
};

class TPolitiqueEcritureComplete : public TObjetInterfacable, public IPolitiqueEcritureBaseUTI
{
    ORV_IINTERFACE(TObjetInterfacable)
public:
    TPolitiqueEcritureComplete() : TObjetInterfacable(true) {}
    void Ecrire(TNetBaseUTI& ABase) override;
};

class TServiceReessaiEcritureBaseUTI;

class TNetBaseUTI : public TNetBaseTrans, public IEcritureBaseUtilisateurs
{
    ORV_CLASSE(TNetBaseUTI, TNetBaseTrans)
public:
    TNetBaseUTI(uint32_t ATemporaire = 0, TGestionnaireInvocateursMultiples* AGestionnaireApplication = nullptr,
                IPersonnalisationNetBase* APersonnalisation = nullptr, uint32_t AOptions = 0, TBaseXi* ABaseXi = nullptr);
    ~TNetBaseUTI() override;
    // The idle retry leaves the application's services.
    void BeforeDestruction() override;

    void SetBaseXi(TBaseXi* ABase) override;
    // The interventions told the version of the file just read.
    void ApresLectureDonnees(IProgression* AProgression, Ref<IErreur>& AErreur) override;
    void CreerNetDonnees() override;
    void CopierParametresDe(TNetBase* ASource) override;
    // Refuses a file later than the application (three numbers) and accepts every other file
    // it identifies, without the standard header messages.
    int32_t VerifierVersionFichier(IListeNetFormatterClass* AListe, int32_t ACode, Ref<IErreur>& AErreur, uint8_t AGenre,
                                   const TypeVersion& AVersion, TClass AClasse) override;
    TypeVersion GetVersionApplication() override { return FVersionApplication; }
    void CreerTransaction(bool ASimulation, Ref<ITransactionBase>& ATransaction) override;

    // 4.0.0.ANumero of ANomProduit; AProduitsAcceptes join the names accepted.
    void DefinirVersionApplication(const QString& ANomProduit, uint8_t ANumero, const QStringList& AProduitsAcceptes);
    bool EstNomProduitAccepte(const QString& ANomProduit) override;

    // The state blocks of the data servers, then of the secondary servers.
    void EcrireEtatsServeurs(IFormatter* AFormateur);
    void LireEtatsServeurs(IFormatter* AFormateur);

    TBaseXiUTI* GetBaseXiUTI() const { return FBaseXiUTI; }
    void SetInterventions(IInterventionsBaseUtilisateurs* AInterventions);
    IInterventionsBaseUtilisateurs* GetInterventions() override;
    void ConvertirProfilsServeurs() override;
    // The built-in article managers, registered with the in-memory base when the items are
    // declared.
    void SetGestionnairesArticlesInitiaux(const Ref<IGestionnaireArticlesInitiaux>& AUtilisateurs,
                                          const Ref<IGestionnaireArticlesInitiaux>& AGroupes);
    // Takes the policy (the full write when nil).
    void SetPolitiqueEcriture(IPolitiqueEcritureBaseUTI* APolitique);

    // --- IEcritureBaseUtilisateurs.
    void MarquerModifiee() override { FModifiee = true; }
    void EcrireApresOperation() override;
    // Writes the base when it changed and no transaction runs. A failure is journaled and
    // raised, the base still marked as changed, and one retry waits for the application's next
    // idle time (a service of kind S_OnIdle, invoked once).
    void EcrireSiModifiee();
    bool EstModifiee() const { return FModifiee; }


private:
    bool PeutEcrireAutomatiquement();

    TBaseXiUTI* FBaseXiUTI = nullptr;
    TypeVersion FVersionApplication;
    QSet<QString> FProduitsAcceptes;
    Ref<IInterventionsBaseUtilisateurs> FInterventions;
    Ref<IGestionnaireArticlesInitiaux> FInitiauxUtilisateurs;
    Ref<IGestionnaireArticlesInitiaux> FInitiauxGroupes;
    Ref<IPolitiqueEcritureBaseUTI> FPolitique;
    TNetServeurDonnees* FNetServeursDonnees = nullptr;
    TNetServeurSecondaire* FNetServeursSecondaires = nullptr;
    TNetProfilServeurAvant_4_0_0* FNetProfils = nullptr;
    bool FModifiee = false;
    TObjetPossede<TServiceReessaiEcritureBaseUTI> FReessai;
};

class TNetTransactionBaseUTI : public TNetTransaction
{
    ORV_CLASSE(TNetTransactionBaseUTI, TNetTransaction)
public:
    TNetTransactionBaseUTI(TNetBaseUTI* ABase, bool ASimulation, TBaseXi* ABaseXi);
    // The inherited commit, then, for an outermost transaction that is not a simulation, the
    // base written when it changed.
    void Valider() override;

private:
    TNetBaseUTI* FBaseUTI;
};

} // namespace orv
