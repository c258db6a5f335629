#include "userbase/ImplServiceUTI_ImportBaseUtilisateurs.h"

#include "foundation/TraceSimple.h"
#include "serialisation/BinaryFormatter.h"
#include "tables/file/NetBase.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/ImplServiceUTI_GroupeUtilisateurs.h"
#include "userbase/ServiceUTI_Utilisateur.h"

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

void FusionnerBaseUtilisateurs(TListeProxiesServicesInvocables* AListe, TBaseXiUTI* ABase, TBaseXiUTI* ARecue,
                               bool ACreer, bool AMettreAJour, TTranslateurCle& ATranslateur,
                               TypeCompteursImport& ACompteurs)
{
    ACompteurs = TypeCompteursImport();
    // The updates write the tables themselves: the services' rules (the write right, the texts'
    // bounds, a group's rights bytes and disconnection delay) are checked here for them; a record
    // refused is left out, as a service's refusal.
    VerifierDroitEcritureBaseUtilisateurs(ABase->XiUtilisateur(), ABase->XiAffectationUtilisateur());
    TXiGroupeUtilisateurs* groupes = ABase->XiGroupeUtilisateurs();
    TXiUtilisateur* utilisateurs = ABase->XiUtilisateur();

    for (const uint32_t recu : ARecue->XiGroupeUtilisateurs()->ListeNumeros()) {
        TypeGroupeUtilisateurs groupe;
        if (!ARecue->XiGroupeUtilisateurs()->TryGetArticle(recu, groupe))
            continue;
        try {
            const uint32_t trouve = groupes->IndexNom()->Chercher(groupe);
            if (trouve != 0) {
                if (!AMettreAJour)
                    continue;
                ATranslateur.AjouterTraductionClasse(*groupes, recu, trouve);
                TypeGroupeUtilisateurs local;
                groupes->GetArticle(trouve, local);
                if (local.Autorisations == TypeGenreAutorisation::GA_Admin)
                    continue;
                const TypeGroupeUtilisateurs ecrit = GroupeAEcrire(groupe, local);
                VerifierTextes(ecrit);
                VerifierNombresOctetsDroits(ecrit.Droits);
                VerifierDelaiDeconnexion(int32_t(ecrit.DelaiDeconnexion));
                groupes->ModifierArticle(trouve, ecrit);
                NotifierChangementGroupesUtilisateurs(TypeGenreModifBU::GM_Modification, ecrit.Ident, groupes);
                ++ACompteurs.GroupesModifies;
            } else if (ACreer || UnMembreExiste(ABase, ARecue, recu)) {
                // Never a new administrators group.
                const TypeGenreAutorisation niveau = groupe.Autorisations == TypeGenreAutorisation::GA_Admin
                                                         ? TypeGenreAutorisation::GA_Modif
                                                         : groupe.Autorisations;
                // The service that creates it takes no delay: the one written after it is checked first.
                VerifierDelaiDeconnexion(int32_t(groupe.DelaiDeconnexion));
                uint32_t cree = 0;
                AListe->GetService<IServiceGroupeUtilisateurs>()->Creer(niveau, groupe.Nom, groupe.ConnexionAutorisee,
                                                                        groupe.Droits, cree);
                ++ACompteurs.GroupesCrees;
                ATranslateur.AjouterTraductionClasse(*groupes, recu, cree);
                TypeGroupeUtilisateurs local;
                groupes->GetArticle(cree, local);
                groupes->ModifierArticle(cree, GroupeAEcrire(groupe, local));
            }
        } catch (const std::exception& AException) {
            TracerElementIgnore(QStringLiteral("groupe \"%1\"").arg(NomTrace(groupe.Nom)), AException);
        }
    }

    for (const uint32_t recu : ARecue->XiUtilisateur()->ListeNumeros()) {
        TypeUtilisateur utilisateur;
        if (!ARecue->XiUtilisateur()->TryGetArticle(recu, utilisateur))
            continue;
        try {
            const uint32_t trouve = utilisateurs->NumeroParLogin(utilisateur.LoginUtilisateur);
            if (trouve != 0) {
                if (!AMettreAJour || trouve == utilisateurs->NumeroSuperUtilisateur() ||
                    trouve == utilisateurs->NumeroInvite())
                    continue;
                ATranslateur.AjouterTraductionClasse(*utilisateurs, recu, trouve);
                TypeUtilisateur local;
                utilisateurs->GetArticle(trouve, local);
                const TypeUtilisateur ecrit = UtilisateurAEcrire(utilisateur, local);
                VerifierTextes(ecrit);
                utilisateurs->ModifierArticle(trouve, ecrit);
                NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Modification, ecrit.Ident, utilisateurs);
                ++ACompteurs.UtilisateursModifies;
            } else if (ACreer) {
                // Written whole once created: checked whole before, so that nothing is created.
                VerifierTextes(utilisateur);
                uint32_t cree = 0;
                // The service refuses a second super user or guest.
                AListe->GetService<IServiceUtilisateur>()->Creer(utilisateur.Civilite, utilisateur.Nom,
                                                                 utilisateur.Prenom, utilisateur.LoginUtilisateur,
                                                                 utilisateur.GenreUtilisateur, cree);
                ++ACompteurs.UtilisateursCrees;
                ATranslateur.AjouterTraductionClasse(*utilisateurs, recu, cree);
                TypeUtilisateur local;
                utilisateurs->GetArticle(cree, local);
                const TypeUtilisateur ecrit = UtilisateurAEcrire(utilisateur, local);
                utilisateurs->ModifierArticle(cree, ecrit);
                NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Modification, ecrit.Ident, utilisateurs);
            }
        } catch (const std::exception& AException) {
            TracerElementIgnore(QStringLiteral("utilisateur \"%1\"").arg(NomTrace(utilisateur.Nom)), AException);
        }
    }
    // Assignments name data servers, which are never merged: none is taken.
}

TServiceImportBaseUtilisateurs::TServiceImportBaseUtilisateurs(TListeProxiesServicesInvocables* AListeProxies,
                                                               TBaseXiUTI* ABase, TFabriqueBasesTemporaires AFabrique)
    : TServiceBaseUtilisateurs(AListeProxies, ABase), FFabrique(std::move(AFabrique))
{}

void TServiceImportBaseUtilisateurs::DeclarerProxies()
{
    DeclarerProxyService(TypeInfo<Ref<IServiceImportBaseUtilisateurs>>(), {});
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
    TBaseXi* baseXi = nullptr;
    TNetBase* netBase = nullptr;
    FFabrique(baseXi, netBase);
    // Freed whatever happens, the database first (declared last).
    TObjetPossede<TBaseXi> possedeeXi(baseXi);
    TObjetPossede<TNetBase> possedee(netBase);
    auto* recue = dynamic_cast<TBaseXiUTI*>(baseXi);
    if (!recue || !netBase)
        throw Exception(ImplServiceUTI_ImportBaseUtilisateurs_RS_BaseTemporaireImpossible());
    {
        AFluxBaseUtilisateurs->SetPosition(0);
        TObjetPossede<TBinaryFormatterWithSize> formateur(
            Creer<TBinaryFormatterWithSize>(TEncoding::UTF8(), AFluxBaseUtilisateurs, false));
        Ref<IErreur> erreur;
        netBase->LireBaseDepuisStream(formateur.get(), nullptr, erreur, nullptr);
        // Items that failed to be read are simply absent from what is merged.
        if (erreur)
            TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi,
                                                 QStringLiteral("Import : %1").arg(erreur->GetMessage()));
    }
    TTranslateurCle translateur;
    TypeCompteursImport compteurs;
    FusionnerBaseUtilisateurs(ListeProxies(), BaseUTI(), recue, ACreer, AMettreAJour, translateur, compteurs);
    ANbGroupesUtilisateursCrees = compteurs.GroupesCrees;
    ANbGroupesUtilisateursModifies = compteurs.GroupesModifies;
    ANbUtilisateursCrees = compteurs.UtilisateursCrees;
    ANbUtilisateursModifies = compteurs.UtilisateursModifies;
    return nullptr;
}

} // namespace orv
