#include "userbase/ImplServiceUTI_ImportBaseUtilisateurs.h"

#include "foundation/ObjetInterfacable.h"
#include "foundation/TraceSimple.h"
#include "network/SuiteAppelService.h"
#include "serialisation/AppelServiceInvocable.h"
#include "serialisation/BinaryFormatter.h"
#include "tables/file/NetBase.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/ImplServiceUTI_GroupeUtilisateurs.h"
#include "userbase/ServiceUTI_Utilisateur.h"

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace orv {

namespace {

void TracerElementIgnore(const QString& AElement, const std::exception& AException)
{
    TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi,
                                         QStringLiteral("Import %1 : %2").arg(AElement, MessageException(AException)));
}

// A received name as the trace shows it: a record left out for a text past its bound may carry
// megabytes there.
QString NomTrace(const QString& ANom)
{
    constexpr qsizetype Montre = 64;
    return ANom.size() <= Montre ? ANom : ANom.left(Montre) + u'…';
}

// The received group as it may be written over the local one: its privileges stay local.
TypeGroupeUtilisateurs GroupeAEcrire(const TypeGroupeUtilisateurs& ARecu, const TypeGroupeUtilisateurs& ALocal)
{
    TypeGroupeUtilisateurs groupe = ARecu;
    groupe.Ident = ALocal.Ident;
    groupe.NumeroOrpheal = ALocal.NumeroOrpheal;
    if (groupe.Autorisations == TypeGenreAutorisation::GA_Admin)
        groupe.Autorisations = ALocal.Autorisations;
    return groupe;
}

TypeUtilisateur UtilisateurAEcrire(const TypeUtilisateur& ARecu, const TypeUtilisateur& ALocal)
{
    TypeUtilisateur utilisateur = ARecu;
    utilisateur.Ident = ALocal.Ident;
    utilisateur.NumeroOrpheal = ALocal.NumeroOrpheal;
    utilisateur.GenreUtilisateur = ALocal.GenreUtilisateur;
    return utilisateur;
}

// Whether one member of the received group already has his login here.
bool UnMembreExiste(TBaseXiUTI* ABase, TBaseXiUTI* ARecue, uint32_t AGroupeRecu)
{
    TCardinalDynArray affectations;
    ARecue->XiAffectationUtilisateur()->ListeParGroupe(AGroupeRecu, affectations);
    for (const uint32_t numero : affectations) {
        TypeAffectationUtilisateur affectation;
        TypeUtilisateur membre;
        if (ARecue->XiAffectationUtilisateur()->TryGetArticle(numero, affectation) &&
            ARecue->XiUtilisateur()->TryGetArticle(affectation.NumeroUtilisateur, membre) &&
            ABase->XiUtilisateur()->NumeroParLogin(membre.LoginUtilisateur) != 0)
            return true;
    }
    return false;
}

} // namespace

namespace {

// The merge of a received base a record at a time: groups first, which users' records name, then
// users. Each record is written whole, with its notice, by the step that reaches it.
class TFusionBaseUtilisateurs
{
public:
    TFusionBaseUtilisateurs(TListeProxiesServicesInvocables* AListe, TBaseXiUTI* ABase, TBaseXiUTI* ARecue,
                            bool ACreer, bool AMettreAJour, TTranslateurCle& ATranslateur,
                            TypeCompteursImport& ACompteurs)
        : FListe(AListe), FBase(ABase), FRecue(ARecue), FCreer(ACreer), FMettreAJour(AMettreAJour),
          FTranslateur(ATranslateur), FCompteurs(ACompteurs),
          FGroupesRecus(ARecue->XiGroupeUtilisateurs()->ListeNumeros()),
          FUtilisateursRecus(ARecue->XiUtilisateur()->ListeNumeros())
    {}

    // Merges records until ADuree has passed (one at least), every one left without it: true
    // once none is left.
    bool Avancer(std::optional<std::chrono::nanoseconds> ADuree)
    {
        const auto debut = std::chrono::steady_clock::now();
        const auto groupes = size_t(FGroupesRecus.Length());
        const size_t total = groupes + size_t(FUtilisateursRecus.Length());
        while (FPosition < total) {
            if (FPosition < groupes)
                FusionnerGroupe(FGroupesRecus[int32_t(FPosition)]);
            else
                FusionnerUtilisateur(FUtilisateursRecus[int32_t(FPosition - groupes)]);
            ++FPosition;
            // A turn also stops for the others waiting for the loop (TPorteeArretTour).
            if (ADuree && (std::chrono::steady_clock::now() - debut >= *ADuree || TPorteeArretTour::Demande()))
                break;
        }
        return FPosition == total;
    }

private:
    void FusionnerGroupe(uint32_t ARecu);
    void FusionnerUtilisateur(uint32_t ARecu);

    TListeProxiesServicesInvocables* FListe;
    TBaseXiUTI* FBase;
    TBaseXiUTI* FRecue;
    bool FCreer;
    bool FMettreAJour;
    TTranslateurCle& FTranslateur;
    TypeCompteursImport& FCompteurs;
    const TCardinalDynArray FGroupesRecus;
    const TCardinalDynArray FUtilisateursRecus;
    size_t FPosition = 0;
};

void TFusionBaseUtilisateurs::FusionnerGroupe(uint32_t ARecu)
{
    TXiGroupeUtilisateurs* groupes = FBase->XiGroupeUtilisateurs();
    TypeGroupeUtilisateurs groupe;
    if (!FRecue->XiGroupeUtilisateurs()->TryGetArticle(ARecu, groupe))
        return;
    try {
        const uint32_t trouve = groupes->IndexNom()->Chercher(groupe);
        if (trouve != 0) {
            if (!FMettreAJour)
                return;
            FTranslateur.AjouterTraductionClasse(*groupes, ARecu, trouve);
            TypeGroupeUtilisateurs local;
            groupes->GetArticle(trouve, local);
            if (local.Autorisations == TypeGenreAutorisation::GA_Admin)
                return;
            const TypeGroupeUtilisateurs ecrit = GroupeAEcrire(groupe, local);
            VerifierTextes(ecrit);
            VerifierNombresOctetsDroits(ecrit.Droits);
            VerifierDelaiDeconnexion(int32_t(ecrit.DelaiDeconnexion));
            groupes->ModifierArticle(trouve, ecrit);
            NotifierChangementGroupesUtilisateurs(TypeGenreModifBU::GM_Modification, ecrit.Ident, groupes);
            ++FCompteurs.GroupesModifies;
        } else if (FCreer || UnMembreExiste(FBase, FRecue, ARecu)) {
            // Never a new administrators group.
            const TypeGenreAutorisation niveau = groupe.Autorisations == TypeGenreAutorisation::GA_Admin
                                                     ? TypeGenreAutorisation::GA_Modif
                                                     : groupe.Autorisations;
            // The service that creates it takes no delay: the one written after it is checked first.
            VerifierDelaiDeconnexion(int32_t(groupe.DelaiDeconnexion));
            uint32_t cree = 0;
            FListe->GetService<IServiceGroupeUtilisateurs>()->Creer(niveau, groupe.Nom, groupe.ConnexionAutorisee,
                                                                    groupe.Droits, cree);
            ++FCompteurs.GroupesCrees;
            FTranslateur.AjouterTraductionClasse(*groupes, ARecu, cree);
            TypeGroupeUtilisateurs local;
            groupes->GetArticle(cree, local);
            groupes->ModifierArticle(cree, GroupeAEcrire(groupe, local));
        }
    } catch (const std::exception& AException) {
        TracerElementIgnore(QStringLiteral("groupe \"%1\"").arg(NomTrace(groupe.Nom)), AException);
    }
}

void TFusionBaseUtilisateurs::FusionnerUtilisateur(uint32_t ARecu)
{
    TXiUtilisateur* utilisateurs = FBase->XiUtilisateur();
    TypeUtilisateur utilisateur;
    if (!FRecue->XiUtilisateur()->TryGetArticle(ARecu, utilisateur))
        return;
    try {
        const uint32_t trouve = utilisateurs->NumeroParLogin(utilisateur.LoginUtilisateur);
        if (trouve != 0) {
            if (!FMettreAJour || trouve == utilisateurs->NumeroSuperUtilisateur() ||
                trouve == utilisateurs->NumeroInvite())
                return;
            FTranslateur.AjouterTraductionClasse(*utilisateurs, ARecu, trouve);
            TypeUtilisateur local;
            utilisateurs->GetArticle(trouve, local);
            const TypeUtilisateur ecrit = UtilisateurAEcrire(utilisateur, local);
            VerifierTextes(ecrit);
            utilisateurs->ModifierArticle(trouve, ecrit);
            NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Modification, ecrit.Ident, utilisateurs);
            ++FCompteurs.UtilisateursModifies;
        } else if (FCreer) {
            // Written whole once created: checked whole before, so that nothing is created.
            VerifierTextes(utilisateur);
            uint32_t cree = 0;
            // The service refuses a second super user or guest.
            FListe->GetService<IServiceUtilisateur>()->Creer(utilisateur.Civilite, utilisateur.Nom, utilisateur.Prenom,
                                                             utilisateur.LoginUtilisateur,
                                                             utilisateur.GenreUtilisateur, cree);
            ++FCompteurs.UtilisateursCrees;
            FTranslateur.AjouterTraductionClasse(*utilisateurs, ARecu, cree);
            TypeUtilisateur local;
            utilisateurs->GetArticle(cree, local);
            const TypeUtilisateur ecrit = UtilisateurAEcrire(utilisateur, local);
            utilisateurs->ModifierArticle(cree, ecrit);
            NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Modification, ecrit.Ident, utilisateurs);
        }
    } catch (const std::exception& AException) {
        TracerElementIgnore(QStringLiteral("utilisateur \"%1\"").arg(NomTrace(utilisateur.Nom)), AException);
    }
    // Assignments name data servers, which are never merged: none is taken.
}

} // namespace

void FusionnerBaseUtilisateurs(TListeProxiesServicesInvocables* AListe, TBaseXiUTI* ABase, TBaseXiUTI* ARecue,
                               bool ACreer, bool AMettreAJour, TTranslateurCle& ATranslateur,
                               TypeCompteursImport& ACompteurs)
{
    ACompteurs = TypeCompteursImport();
    // The updates write the tables themselves: the services' rules (the write right, the texts'
    // bounds, a group's rights bytes and disconnection delay) are checked here for them; a record
    // refused is left out, as a service's refusal.
    VerifierDroitEcritureBaseUtilisateurs(ABase->XiUtilisateur(), ABase->XiAffectationUtilisateur());
    TFusionBaseUtilisateurs(AListe, ABase, ARecue, ACreer, AMettreAJour, ATranslateur, ACompteurs)
        .Avancer(std::nullopt);
}

TServiceImportBaseUtilisateurs::TServiceImportBaseUtilisateurs(TListeProxiesServicesInvocables* AListeProxies,
                                                               TBaseXiUTI* ABase, TFabriqueBasesTemporaires AFabrique)
    : TServiceBaseUtilisateurs(AListeProxies, ABase), FFabrique(std::move(AFabrique))
{}

void TServiceImportBaseUtilisateurs::DeclarerProxies()
{
    DeclarerProxyService(TypeInfo<Ref<IServiceImportBaseUtilisateurs>>(), {});
    // Its counts are known once the merge's last turn is done.
    DeclarerSortiesALaFin(InfoService().get(), {"RecupererDonnees"});
}

Ref<IResultat> TServiceImportBaseUtilisateurs::RecupererDonnees(
    TFluxSerialisable* AFluxBaseUtilisateurs, bool ACreer, bool AMettreAJour, uint32_t& ANbGroupesUtilisateursCrees,
    uint32_t& ANbGroupesUtilisateursModifies, uint32_t& ANbUtilisateursCrees, uint32_t& ANbUtilisateursModifies)
{
    ANbGroupesUtilisateursCrees = 0;
    ANbGroupesUtilisateursModifies = 0;
    ANbUtilisateursCrees = 0;
    ANbUtilisateursModifies = 0;
    VerifierDroitEcriture();
    if (!AFluxBaseUtilisateurs || !FFabrique)
        throw Exception(ImplServiceUTI_ImportBaseUtilisateurs_RS_BaseTemporaireImpossible());
    // What the merge holds from one turn to the next, the received bases freed last (the
    // database first, declared last).
    struct TImport
    {
        TObjetPossede<TBaseXi> BaseXi;
        TObjetPossede<TNetBase> NetBase;
        TTranslateurCle Translateur;
        TypeCompteursImport Compteurs;
        std::optional<TFusionBaseUtilisateurs> Fusion;
        // The received stream, when the read is left for later; what failed the read.
        TObjetPossede<TFluxSerialisable> Flux;
        std::exception_ptr Echec;
        QString ErreursLecture;
    };
    auto import = std::make_shared<TImport>();
    {
        TBaseXi* baseXi = nullptr;
        TNetBase* netBase = nullptr;
        FFabrique(baseXi, netBase);
        import->BaseXi.reset(baseXi);
        import->NetBase.reset(netBase);
    }
    auto* recue = dynamic_cast<TBaseXiUTI*>(import->BaseXi.get());
    if (!recue || !import->NetBase)
        throw Exception(ImplServiceUTI_ImportBaseUtilisateurs_RS_BaseTemporaireImpossible());
    // The read touches only the received bases, the stream and what it makes, so a worker may
    // do it: a temporary base tells nobody of the application of its reading
    // (TNetBase::NotifierBaseXi), is never published and has no verifier; its events go to its
    // own invokers and its tables, made again by the read, to its own session; the login keys
    // its users table makes come from the factory the load's own threads call already.
    const auto lire = [recue, liste = ListeProxies(), base = BaseUTI(), ACreer,
                       AMettreAJour](TImport* AImport, TFluxSerialisable* AFlux) {
        AFlux->SetPosition(0);
        TObjetPossede<TBinaryFormatterWithSize> formateur(
            Creer<TBinaryFormatterWithSize>(TEncoding::UTF8(), AFlux, false));
        Ref<IErreur> erreur;
        AImport->NetBase->LireBaseDepuisStream(formateur.get(), nullptr, erreur, nullptr);
        // Items that failed to be read are simply absent from what is merged; traced by the
        // loop, whose trace it is.
        if (erreur)
            AImport->ErreursLecture = erreur->GetMessage();
        // Its lists of numbers are the received base's alone.
        AImport->Fusion.emplace(liste, base, recue, ACreer, AMettreAJour, AImport->Translateur, AImport->Compteurs);
    };
    // Served on the loop, a piece at a time: each record costs a write and its notice, and a
    // base of thousands merged in one piece held every other connection's frames and logins
    // seconds. The counts are known only once every turn is done: the answer waits for the last.
    const std::optional<std::chrono::nanoseconds> duree = TPorteeSuiteAppel::DureeTour(true);
    const auto tracerErreursLecture = [import] {
        if (!import->ErreursLecture.isEmpty())
            TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi,
                                                 QStringLiteral("Import : %1").arg(std::exchange(import->ErreursLecture, {})));
    };
    if (!duree) {
        lire(import.get(), AFluxBaseUtilisateurs);
        tracerErreursLecture();
        VerifierDroitEcritureBaseUtilisateurs(XiUtilisateur(), XiAffectationUtilisateur());
        import->Fusion->Avancer(std::nullopt);
        ANbGroupesUtilisateursCrees = import->Compteurs.GroupesCrees;
        ANbGroupesUtilisateursModifies = import->Compteurs.GroupesModifies;
        ANbUtilisateursCrees = import->Compteurs.UtilisateursCrees;
        ANbUtilisateursModifies = import->Compteurs.UtilisateursModifies;
        return nullptr;
    }
    // The stream is the call's, gone once its first piece has run: the rest reads a share of its
    // bytes. The call's keeps them, answered in place as it was sent: its answer is written when
    // the body returns, emptied it would carry no stream.
    import->Flux.reset(Creer<TFluxSerialisable>());
    import->Flux->Adopter(AFluxBaseUtilisateurs->Octets());
    struct TSorties
    {
        uint32_t* GroupesCrees;
        uint32_t* GroupesModifies;
        uint32_t* UtilisateursCrees;
        uint32_t* UtilisateursModifies;
        void Ecrire(const TypeCompteursImport& ACompteurs) const
        {
            *GroupesCrees = ACompteurs.GroupesCrees;
            *GroupesModifies = ACompteurs.GroupesModifies;
            *UtilisateursCrees = ACompteurs.UtilisateursCrees;
            *UtilisateursModifies = ACompteurs.UtilisateursModifies;
        }
    };
    const TSorties sorties{&ANbGroupesUtilisateursCrees, &ANbGroupesUtilisateursModifies, &ANbUtilisateursCrees,
                           &ANbUtilisateursModifies};
    // The received base is read before the first turn, by a worker where the server has them: a
    // stream as large as a frame read on the loop held it seconds. A read that raises ends the
    // call at its first turn, before anything is merged.
    TPorteeSuiteAppel::Ceder(
        [this, import, sorties, tracerErreursLecture](std::chrono::nanoseconds ADuree) {
            if (import->Echec)
                std::rethrow_exception(std::exchange(import->Echec, nullptr));
            tracerErreursLecture();
            // Each turn is the caller's as his next frame would be: one whose right went
            // meanwhile has the rest refused as a whole.
            VerifierDroitEcriture();
            const bool fin = import->Fusion->Avancer(ADuree);
            sorties.Ecrire(import->Compteurs);
            return fin;
        },
        true,
        [import, lire]() mutable {
            // What the read counts is the received pair's (made for this import, reached by
            // nobody else until the first turn) and what the read makes: nothing the loop holds.
            const TPorteeComptageHorsThreadPrincipal comptage;
            try {
                lire(import.get(), import->Flux.get());
            } catch (...) {
                import->Echec = std::current_exception();
            }
            // The bytes read are no longer needed: let go with the read.
            import->Flux.reset();
            // Let go here, while the rest still holds it: a worker that let go of the work
            // after the rest ended would free the received pair, whose freeing is the loop's.
            import.reset();
        });
    return nullptr;
}

} // namespace orv
