/*
 * Turns parameter changes into serialised commands and gets them into the database's file, either
 * through the current transaction or by an immediate commit. SerialiserEtTransmettre makes that
 * choice, and CommitCommandes hands its work to Ajouter, which appends, pushes to the disk and
 * retries once when allowed. Two pieces of state steer the rest: the current transaction, which
 * also decides whether anything may be journaled, and the counter of open simulations, consulted
 * before the proxies are chosen again. SetBaseXi registers this object with the in-memory base and
 * BeforeDestruction withdraws it, so the two must stay in step.
 */
#include "tables/file/NetBaseTrans.h"

#include "foundation/DictionnaireExtensions.h"
#include "foundation/GestionMessageSimple.h"
#include "foundation/I_JournalEvenements.h"
#include "foundation/I_ModeCommit.h"
#include "foundation/JournalEvenements.h"
#include "foundation/OptionsLibrairies.h"
#include "foundation/TraceSimple.h"
#include "platform/text/Format.h"
#include "tables/file/CommandeModificationParametreBase.h"
#include "tables/file/I_FichierNetBase.h"
#include "tables/file/LectureEcritureCommandesModifications.h"
#include "tables/file/NetException.h"
#include "tables/file/TransactionsBase.h"

#include <exception>

namespace orv {

void TNetBaseTrans::BeforeDestruction()
{
    // The rollback runs first, while the in-memory base is still attached. Its failure is traced
    // and goes no further, so the detaching and the inherited teardown below still take place.
    try {
        AnnulerTransactionsOuvertes();
    } catch (...) {
        TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi, QStringLiteral("TNetBaseTrans::BeforeDestruction"));
    }
    // The in-memory base holds this database as its transaction manager: without it, the
    // database would outlive its release.
    if (TBaseXi* baseXi = GetBaseXi(); baseXi && !ContientEtat(OptionNetBase_Copie))
        TSetupBaseXi::SetGestionnaireTransactions(baseXi, nullptr);
    FDiffusionClients = nullptr;
    TNetBase::BeforeDestruction();
}

void TNetBaseTrans::CreerTransaction(bool ASimulation, Ref<ITransactionBase>& ATransaction)
{
    TBaseXi* baseXi = GetBaseXi();
    // With no in-memory base the requested mode is kept as it is. The message depends on an
    // option, but the switch to a simulation does not, so a caller must not assume that it
    // received a real transaction.
    if (!ASimulation && baseXi && baseXi->ListeProxies() != GetProxiesLocaux()) {
        if (OptionsLibrairies.netbase.boitechecktransactionclient)
            AfficherMessageSimple(true, NetBaseTrans_RS_TransactionsClientEnSimulation(), QString(), true, false,
                                  nullptr, TypeBoutonsMessage{TypeBoutonMessage::BMS_OK}, GMS_NoticeErreur);
        ASimulation = true;
    }
    TTransactionBaseMemoire* transaction =
        ::orv::Creer<TNetTransaction>(static_cast<INetBaseTrans*>(this), ASimulation, baseXi);
    ATransaction = Ref<ITransactionBase>(static_cast<ITransactionBase*>(transaction));
}

void TNetBaseTrans::SetTransactionCourante(const Ref<ITransactionBase>& ATransaction)
{
    // When this gives nil, SerialiserEtTransmettre finds no current transaction and commits its
    // commands at once.
    FTransactionCourante = Supports<ITransactionNetBase>(ATransaction);
}

bool TNetBaseTrans::EstTemporaire()
{
    return TNetBase::EstTemporaire() || (FTransactionCourante && FTransactionCourante->EstSimulation());
}

void TNetBaseTrans::DebutTransactionSimulation()
{
    // A counter and not a flag, because simulations can nest: with two open, ending one leaves 1,
    // and the proxies are chosen again from that value.
    ++FCompteurProxiesLocaux;
    ChoisirProxies();
}

void TNetBaseTrans::FinTransactionSimulation()
{
    // An end without a matching start leaves the counter at 0. At -1, the next start would only
    // bring it back to 0 and would go unnoticed.
    if (FCompteurProxiesLocaux > 0)
        --FCompteurProxiesLocaux;
    ChoisirProxies();
}

void TNetBaseTrans::CommitCommandes(const std::vector<TypeCommandeSerialisee>& ACommandes, bool AReessayer,
                                    bool AForcer)
{
    // Passed by reference down to the retry inside Ajouter, which learns from it whether the
    // append had already succeeded.
    bool ajoutees = false;
    Ajouter(ACommandes, AReessayer, AForcer, ajoutees);
}

void TNetBaseTrans::Ajouter(const std::vector<TypeCommandeSerialisee>& ACommandes, bool AReessayer, bool AForcer,
                            bool& AAjoutees)
{
    if (ACommandes.empty())
        return;
    const bool ecriture = GetEcritureCommandes();
    // A forced commit reaches the file even when the writing of commands is switched off.
    if (ecriture || AForcer) {
        try {
            if (!GetFichier())
                throw EExceptionEcritureFichier(ResultatErreur(NetBaseTrans_RS_EvtEcritureArticle()));
            // Commands appended whole whose push to the disk failed are not appended again: the
            // retry pushes them only, or the file would hold them twice.
            if (!AAjoutees) {
                Ref<IErreur> erreur;
                GetFichier()->EcrireCommandes(ACommandes, erreur);
                AAjoutees = true;
            }
            // A committed transaction survives a crash of the machine, not only of the program.
            GetFichier()->Flush();
        } catch (const EExceptionEcritureCommande&) {
            // A command that could not be written is not retried, whatever AReessayer says.
            throw EExceptionArretServeurNecessaire(ResultatErreur(QStringLiteral("EExceptionEcritureCommande")));
        } catch (const EExceptionEcritureFichier& e) {
            const QString message = e.Resultat() ? e.Resultat()->GetMessage() : NetBaseTrans_RS_EvtEcritureArticle();
            if (Ref<IJournauxEvenements> journaux = GetJournauxEvenements())
                journaux->EcrireEvenement(NetBaseTrans_RS_CategorieBase(), I_JournalEvenements_RS_PrioriteErreur(),
                                          NetBaseTrans_RS_EvtEcritureArticle(), message, 1);
            // The retry calls Ajouter with AReessayer false, so there are at most two attempts. If
            // the second one fails too, its exception comes back through here and is turned into
            // the server stop below.
            if (!AReessayer)
                throw;
            // A failed append was cut back to its last whole section (or will be, before the
            // next one): the retry never leaves the same commands twice in the file. A forced
            // commit stays forced, or the retry would drop its commands.
            try {
                GetFichier()->Reouvrir(true);
                Ajouter(ACommandes, false, AForcer, AAjoutees);
            } catch (const std::exception&) {
                throw EExceptionArretServeurNecessaire(ResultatErreur(QStringLiteral("TentativeReconnexion en échec")));
            }
        } catch (const EExceptionArretServeurNecessaire&) {
            // Placed before the general handler, which would replace its message with the one for
            // unexpected exceptions.
            throw;
        } catch (const std::exception&) {
            throw EExceptionArretServeurNecessaire(
                ResultatErreur(QStringLiteral("Exception inattendue sur CommitCommandes")));
        }
    }
    if (ecriture && FDiffusionClients)
        FDiffusionClients->Diffuser(ACommandes);
}

void TNetBaseTrans::EcrireBase()
{
    Ref<IErreur> erreur;
    try {
        // Ecrire can fail by raising or by filling erreur. Both ways signal the failure event, and
        // the second is turned into an exception, so callers have one kind of failure to handle.
        Ecrire(nullptr, nullptr, erreur);
    } catch (...) {
        Signaler(TypeEvenementNetBase::evt_EchecEcritureBase);
        throw;
    }
    if (erreur) {
        Signaler(TypeEvenementNetBase::evt_EchecEcritureBase);
        throw EExceptionEcritureFichier(Ref<IResultat>(erreur));
    }
    Signaler(TypeEvenementNetBase::evt_ReussiteEcritureBase);
}

void TNetBaseTrans::EnregistrerModificationParametresBase(const QString& ANomJeu, int32_t AValeur,
                                                          TOpenArray<Ref<ICustomParametre>> AParametres, bool AForcer)
{
    if (!GetJournalisation())
        return;
    TCustomNetDonnee* donnee = GetNetDonneeParNom(TNetDonneeParametresBase::NomDonnee());
    // A change that cannot be journaled is dropped without an error. With writing switched off,
    // only a forced one goes on.
    if (!donnee || !PeutJournaliser() || !(GetEcritureCommandes() || AForcer))
        return;
    TObjetPossede<TCommandeModificationParametreBase> commande(
        ::orv::Creer<TCommandeModificationParametreBase>(donnee, ANomJeu, AValeur, AParametres));
    SerialiserEtTransmettre(commande.get(), AForcer);
}

void TNetBaseTrans::SetBaseXi(TBaseXi* ABase)
{
    const bool copie = ContientEtat(OptionNetBase_Copie);
    // The former base is released before the inherited call, since GetBaseXi answers with the new
    // one afterwards. A copy never registers itself, so it must not withdraw the registration of
    // another database.
    if (!copie && GetBaseXi())
        TSetupBaseXi::SetGestionnaireTransactions(GetBaseXi(), nullptr);
    TNetBase::SetBaseXi(ABase);
    if (!copie && ABase)
        TSetupBaseXi::SetGestionnaireTransactions(ABase, Ref<IBaseTrans>(static_cast<IBaseTrans*>(this)));
}

bool TNetBaseTrans::PeutJournaliser()
{
    if (EstTemporaire())
        return false;
    // The extension is optional: without it, commits count as enabled.
    if (Ref<IModeCommit> mode = GetExtensionInterface<IModeCommit>(); mode && mode->CommitDesactive())
        return false;
    if (ContientEtat(EtatNetBase_Lecture))
        return false;
    return EstChargee();
}

void TNetBaseTrans::SerialiserEtTransmettre(TCommandeModification* ACommande, bool AForcer)
{
    TLectureEcritureCommandesModifications* lecture = GetLectureEcritureCommandes();
    if (!lecture)
        throw EExceptionEcritureCommande(
            ResultatErreur(Format(NetBaseTrans_RS_SansLectureEcritureCommandes(), {GetNomFichier()})));
    std::vector<TypeCommandeSerialisee> commandes(1);
    lecture->SerialiserCommande(ACommande, commandes.front());
    // The immediate commit allows a retry and carries AForcer, whereas a transaction receives the
    // commands alone.
    if (FTransactionCourante)
        FTransactionCourante->AjouterCommandes(commandes);
    else
        CommitCommandes(commandes, true, AForcer);
}

void TNetBaseTrans::AnnulerTransactionsOuvertes()
{
    std::exception_ptr premiere;
    // The local reference keeps the transaction alive while it is being ended. With B opened
    // inside A, the first pass ends B, the second ends A and the third finds nothing.
    while (Ref<ITransactionNetBase> courante = FTransactionCourante) {
        try {
            courante->Annuler();
        } catch (...) {
            if (!premiere)
                premiere = std::current_exception();
        }
        // A rollback always ends its transaction; should one not, the stack is dropped rather
        // than rolled back forever.
        if (FTransactionCourante == courante)
            FTransactionCourante = nullptr;
    }
    if (premiere)
        std::rethrow_exception(premiere);
}

} // namespace orv
