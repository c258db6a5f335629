#pragma once
// The user base's database: the ".profils" file of the controller. It declares the items of the
// six tables in the order references need (a referenced table is read before those that refer
// to it), chooses each item's stored form from the file's version, and writes the whole file
// after each change made outside a transaction and at each outermost commit, through its write
// policy. A change that touched nothing the file stores writes nothing; a write that fails
// leaves the base marked as changed, is reported to the caller and the system journal, and is
// tried again at the next change or when the application is idle.
//
// By default a change reaches the file as its appended commands, pushed to the disk before the
// change returns, the file holding its last full image and the changes made since; the image is
// rewritten whole (compacted) at the idle time after the tail grows past its thresholds (at once
// past twice them), when the base has been idle for a while, after an opening that replayed a
// tail, before a copy and at a clean close.
// A setting keeps the full write after every change instead.

#include "foundation/Version.h"
#include "platform/rtl/ResourceString.h"
#include "tables/file/NetBaseTrans.h"
#include "tables/file/TransactionsBase.h"
#include "userbase/I_InterventionsBaseUtilisateurs.h"
#include "userbase/NetXiBaseUtilisateurs.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

namespace orv {

ORV_RESOURCESTRING(NetBaseUTI_RS_EchecEcriture, u"La base des utilisateurs n'a pas pu être écrite dans %s : %s")
ORV_RESOURCESTRING(NetBaseUTI_RS_EchecDroits, u"Les droits de %s n'ont pas pu être restreints : %s")
ORV_RESOURCESTRING(
    NetBaseUTI_RS_PlaceInsuffisante,
    u"Place insuffisante dans %s pour réécrire la base des utilisateurs : %d octets nécessaires, %d libres ; "
    u"les modifications restent ajoutées à la fin du fichier")
ORV_RESOURCESTRING(NetBaseUTI_RS_EchecCompactage, u"La base des utilisateurs n'a pas pu être réécrite dans %s : %s")

// How the user base's file is written; read from the controller's settings.
struct TypeReglagesEcritureBaseUTI
{
    // The whole file rewritten after every change, for sites whose tools read the file without
    // replaying its appended changes. Off: each change is appended.
    bool EcritureLitterale = false;
    // The tail of appended changes is compacted past this many bytes or past this share of
    // the image (a quarter) ...
    int64_t SeuilQueueOctets = int64_t(4) << 20;
    int32_t DiviseurImage = 4;
    // ... the share counting only past this many bytes, so that a small base is not rewritten
    // every few dozen changes.
    int64_t PlancherQueueOctets = int64_t(64) << 10;
    // From a file of this many bytes on, a compaction that a change or the idle time brings
    // writes and pushes its image on another thread (the image is made on the calling thread,
    // the new file put in place there once written): a rewrite of a large base never holds the
    // loop that serves every connection for its write to the disk. Below, and for the
    // compactions asked for by name (a copy, a close), everything runs where it is asked.
    // -1: never on another thread.
    int64_t SeuilCompactageEnFond = int64_t(1) << 20;
    // ... and once the base has had no change for this long.
    int64_t DelaiInactiviteMs = 30000;
};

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
    // True when each change is appended to the file as its commands before this is called.
    virtual bool AjouteCommandes() { return false; }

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

// The appended commands are already on the disk: only a compaction may be due.
class TPolitiqueEcritureJournal : public TObjetInterfacable, public IPolitiqueEcritureBaseUTI
{
    ORV_IINTERFACE(TObjetInterfacable)
public:
    TPolitiqueEcritureJournal() : TObjetInterfacable(true) {}
    void Ecrire(TNetBaseUTI& ABase) override;
    bool AjouteCommandes() override { return true; }
};

class TServiceReessaiEcritureBaseUTI;
class TServiceInactiviteBaseUTI;

class TNetBaseUTI : public TNetBaseTrans, public IEcritureBaseUtilisateurs
{
    ORV_CLASSE(TNetBaseUTI, TNetBaseTrans)
public:
    TNetBaseUTI(uint32_t ATemporaire = 0, TGestionnaireInvocateursMultiples* AGestionnaireApplication = nullptr,
                IPersonnalisationNetBase* APersonnalisation = nullptr, uint32_t AOptions = 0,
                TBaseXi* ABaseXi = nullptr);
    ~TNetBaseUTI() override;
    // The idle retry leaves the application's services.
    void BeforeDestruction() override;

    void SetBaseXi(TBaseXi* ABase) override;
    // The interventions told the version of the file just read.
    void ApresLectureDonnees(IProgression* AProgression, Ref<IErreur>& AErreur) override;
    void CreerNetDonnees() override;
    // A full write to the base's own file makes its content the new image, with no tail.
    void Ecrire(IFormatter* ADestination, IProgression* AProgression, Ref<IErreur>& AErreur) override;
    void CopierParametresDe(TNetBase* ASource) override;
    // Refuses a file later than the application (three numbers) and accepts every other file
    // it identifies, without the standard header messages.
    int32_t VerifierVersionFichier(IListeNetFormatterClass* AListe, int32_t ACode, Ref<IErreur>& AErreur,
                                   uint8_t AGenre, const TypeVersion& AVersion, TClass AClasse) override;
    TypeVersion GetVersionApplication() override { return FVersionApplication; }
    // The older items read the commands their version appended: a tail is replayed before the
    // conversion rather than refused.
    bool RejoueCommandesAvantConversion() const override { return true; }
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
    // Takes the policy (the one the settings choose when nil); a policy that appends commands
    // switches the base's journaling on, any other switches it off.
    void SetPolitiqueEcriture(IPolitiqueEcritureBaseUTI* APolitique);
    void SetReglagesEcriture(const TypeReglagesEcritureBaseUTI& AReglages);
    const TypeReglagesEcritureBaseUTI& GetReglagesEcriture() const { return FReglages; }
    bool AjouteCommandes() const;
    // The clock of the idle compaction (milliseconds) and the free room of a folder (bytes, -1
    // when unknown); the system's by default.
    void SetHorloge(std::function<int64_t()> AHorloge);
    void SetPlaceLibre(std::function<int64_t(const QString&)> APlaceLibre);

    // The bytes of the open file, and those appended after its last full image.
    int64_t TailleFichierOuvert() const;
    int64_t TailleQueue() const;
    // Whether the tail has passed its thresholds.
    bool QueueTropLongue() const;
    bool QueueTropLongue(int64_t AQueue) const;
    // The full image written in place of the image and its tail, when there is a tail (or a
    // change not yet written) and the folder has room for the new image beside the old file.
    // Without the room, nothing is written, a warning naming the folder and the room needed is
    // journaled once, and False is answered: appends go on and a later idle time tries again.
    // A file open for reading only answers False. A failed write raises.
    bool Compacter();
    // A compaction as a change or the idle time brings it: on another thread for a file past
    // SeuilCompactageEnFond, in place otherwise; nothing while one runs on another thread.
    // Failures are journaled, never raised.
    void CompacterSansBloquer();
    // Whether a compaction runs on another thread.
    bool CompactageEnFondEnCours() const { return FEnFond != nullptr; }
    // Whether that compaction's image is still being made on the loop, a slice of its records
    // at each turn (TerminerCompactageEnFond), before its write on the other thread: the file's
    // image is then the base as it stood when the compaction began.
    bool ImageEnTranches() const;
    // Puts the new file of a compaction run on another thread in place once its image is on
    // the disk (with AAttendre, waiting for it): the changes appended meanwhile are added after
    // the image, pushed, and the new file renamed over the old one. Without AAttendre, a call
    // takes one step of that switch and never waits on the disk: the pushes and the folder's
    // flush go to the commit writer's thread, and the rename comes at a later call, once the
    // new file holds on the disk all the old one does (TFichierNetBase::BasculerVersImageDifferee).
    // Answers whether a new file took the old one's place; a failure is journaled, the old file
    // kept whole with its tail, and the compaction due again.
    bool TerminerCompactageEnFond(bool AAttendre);
    // What the idle time does: a compaction when one is due (after an opening that replayed a
    // tail, a failed attempt, a tail past its thresholds) or when no change came for the idle
    // delay. Failures are journaled, never raised.
    void TraiterInactivite();

    // Copies of the base are complete images; the base's own file is compacted first, so that
    // no tail outlives the hand-out.
    void EnregistrerSous(const QString& ANouveauNom, const QStringList& AExtensions, Ref<IErreur>& AErreur,
                         bool ASupprimerMemeNom, bool AAvecFichiersUtilisateurs, bool AInclure,
                         int32_t AHautExtensions);
    void CopierSous(const QString& ANouveauNom, bool ASupprimerMemeNom, Ref<IErreur>& AErreur);
    // A clean close leaves the full image alone in the file.
    void Fermer(bool AEcrireParametres, uint8_t AK1, int32_t AK2, uint8_t AK3, IProgression* AProgression) override;
    // Whether the file still holds the image of an older version, read and converted: nothing
    // is appended to it (a later reader would take the appended records for the older forms);
    // the first write after a change is the full image of the current version, and appends
    // follow it.
    bool ImageAConvertir() const { return FImageAConvertir; }
    // Whether the open file is already, whole, what a full write would make of the base: read
    // in the application's version (to three numbers), with no tail, unchanged since. Writing it
    // again after a load would cost a rewrite of every byte for nothing.
    bool ImageAJour();
    // What follows each appended change: a compaction that is due waits for the idle time,
    // unless the tail ran past twice its thresholds.
    void EntretenirApresAjout();
    // An article command replayed from the file's tail.
    void SignalerRejeu() override { FRejeu = true; }
    // The file's mode narrowed once after each opening.
    void ProtegerUneFois();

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
    bool PeutCompacter();
    void AppliquerJournalisation();
    void JournaliserCompactage(const QString& AMessage, bool AAvertissement);
    // Whether the folder has room for a second copy of the file; journaled once when not.
    bool PlacePourImage();
    bool DemarrerCompactageEnFond();
    // One slice of the image's records (all of them with AJusquAuBout); once the image is whole,
    // its write started on the other thread. Answers whether it was; a failure drops the
    // compaction, journaled, and makes it due again.
    bool AvancerImageEnTranches(bool AJusquAuBout);
    void LancerEcritureImage();
    // The compaction under way on another thread waited for and dropped, the old file kept.
    void AbandonnerCompactageEnFond();
    // The full write, through the literal policy's steps.
    void EcrireImage();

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
    TObjetPossede<TServiceInactiviteBaseUTI> FInactivite;
    TypeReglagesEcritureBaseUTI FReglages;
    std::function<int64_t()> FHorloge;
    std::function<int64_t(const QString&)> FPlaceLibre;
    // The size of the file's last full image; the rest is the tail.
    int64_t FTailleImage = 0;
    int64_t FDerniereModification = 0;
    bool FRejeu = false;
    bool FCompactageDu = false;
    bool FPlaceManquanteSignalee = false;
    bool FModeProtege = false;
    bool FImageAConvertir = false;
    // The tail as the idle time last measured it, with the file's stream and its count of
    // changes then: the idle time follows every event, and the file is looked at again only
    // once it was written to (or the image or the stream changed). -1: to measure.
    int64_t QueueAuRepos();
    int64_t FQueueMesuree = -1;
    const void* FFluxMesure = nullptr;
    uint64_t FModificationsMesurees = 0;
    struct TCompactageEnFond;
    std::unique_ptr<TCompactageEnFond> FEnFond;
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
