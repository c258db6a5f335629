/*
 * Finds or creates the built-in users and groups of a user base and tells its tables their
 * numbers. Each creation helper looks through the table first and calls the service only when
 * nothing matches and creation is allowed, so running it again returns the existing article. The
 * number found or created goes back to the CreerArticlesInitiaux methods, which store it in the
 * table and add it to the default articles when it is not 0. A service Exception stops in the
 * helper that met it and is journaled, so the remaining articles are still attempted.
 */
#include "userbase/GestionnaireArticlesInitiauxUTI.h"

#include "platform/journal/JournalSysteme.h"
#include "platform/text/Format.h"
#include "tables/file/ListeProxiesServicesInvocables.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/ServiceBaseUtilisateurs.h"
#include "userbase/ServiceUTI_GroupeUtilisateurs.h"
#include "userbase/ServiceUTI_Utilisateur.h"
#include "userbase/Type_DroitsFonctionnels.h"

#include <QCoreApplication>

namespace orv {

namespace {

// Fills the two %s in order, name then reason: for the guest the text begins "L'article intégré
// Invité n'a pas pu être créé : ".
void JournaliserEchec(const QString& ANom, const QString& ARaison)
{
    TEvenementSysteme evenement;
    evenement.Identifiant = QCoreApplication::applicationName();
    evenement.Message = Format(GestionnaireArticlesInitiauxUTI_RS_EchecCreation(), {ANom, ARaison});
    evenement.Type = TypeEvenementSysteme::Erreur;
    // A journal that refuses the entry loses it; the next start tries the creation again.
    (void)EcrireJournalSysteme(evenement);
}

// Throws rather than returning an empty reference, so callers use the result without a test. Both
// calls sit inside a try block, which turns a missing list or service into a journal entry.
template <class I>
Ref<I> Service(TBaseXiUTI* ABase)
{
    TListeProxiesServicesInvocables* liste = ABase->ListeProxies();
    if (liste == nullptr)
        throw Exception(QStringLiteral("Aucune liste de services pour la base des utilisateurs"));
    Ref<I> service = liste->GetService<I>();
    if (!service)
        throw Exception(QStringLiteral("Service de la base des utilisateurs introuvable"));
    return service;
}

} // namespace

uint32_t TGestionnaireArticlesInitiauxUTI::CreerUtilisateurInitial(bool ARechercheSeule, const QString& ACivilite,
                                                                   const QString& ANom, const QString& APrenom,
                                                                   const TypeLoginChiffre& ALogin,
                                                                   TypeGenreUtilisateur AGenre,
                                                                   const QString& AMotDePasse)
{
    TXiUtilisateur* utilisateurs = FBase->XiUtilisateur();
    // Numbers start at 1, which leaves 0 free to mean none. A number without an article is
    // skipped, and the lowest matching number wins.
    for (uint32_t numero = 1; numero <= utilisateurs->NumeroMaximum(); ++numero) {
        TypeUtilisateur utilisateur;
        // Matching on the kind, not the name or login, finds a super user who has been renamed;
        // that user's login and password stay as they are.
        if (utilisateurs->TryGetArticle(numero, utilisateur) && utilisateur.GenreUtilisateur == AGenre)
            return numero;
    }
    if (ARechercheSeule)
        return 0;
    uint32_t cree = 0;
    try {
        // Lives to the end of the try block, so it covers both the service call and the direct
        // write of the password.
        TPorteeTravailSysteme systeme;
        Ref<IServiceUtilisateur> service = Service<IServiceUtilisateur>(FBase);
        service->Creer(ACivilite, ANom, APrenom, ALogin, AGenre, cree);
        if (cree != 0 && !AMotDePasse.isEmpty()) {
            // Set on the new record itself: no acting user exists yet to be allowed the
            // service's password change.
            TypeUtilisateur utilisateur;
            // The record is read back first so that the write below keeps the fields the service
            // filled in.
            utilisateurs->GetArticle(cree, utilisateur);
            utilisateur.MotDePasse.SetEnClair(AMotDePasse);
            utilisateurs->ModifierArticle(cree, utilisateur);
        }
    } catch (const Exception& e) {
        JournaliserEchec(ANom, e.Message());
    }
    return cree;
}

void TGestionnaireUtilisateursInitiaux::CreerArticlesInitiaux(bool ARechercheSeule)
{
    TXiUtilisateur* utilisateurs = FBase->XiUtilisateur();
    auto login = [](const char16_t* ATexte) {
        TypeLoginChiffre resultat;
        resultat.SetEnClair(QString::fromUtf16(ATexte));
        // Makes this login compare without regard to case, so "spr" matches "SPR".
        resultat.FModeComparaison = ModeComparaisonSansCasse;
        return resultat;
    };
    const uint32_t superviseur = CreerUtilisateurInitial(
        ARechercheSeule, QString(), Const_BaseUtilisateurs_RS_UtilisateurSuperviseur(), QString(), login(u"SPR"),
        TypeGenreUtilisateur::GU_SuperUtilisateur, FMotDePasseInitial);
    // Stored even when 0, so the table does not keep an earlier number after a search that finds
    // nobody.
    utilisateurs->SetNumeroSuperUtilisateur(superviseur);
    if (superviseur != 0)
        utilisateurs->AjouterArticleParDefaut(superviseur);
    const uint32_t invite =
        CreerUtilisateurInitial(ARechercheSeule, QString(), Const_BaseUtilisateurs_RS_UtilisateurInvite(), QString(),
                                login(u"INV"), TypeGenreUtilisateur::GU_Invite, FMotDePasseInitial);
    utilisateurs->SetNumeroInvite(invite);
    if (invite != 0)
        utilisateurs->AjouterArticleParDefaut(invite);
}

uint32_t TGestionnaireGroupesUtilisateursInitiaux::CreerGroupeInitial(
    bool ARechercheSeule, TypeGenreAutorisation AAutorisation, const QString& ANom,
    const TypeConnexionAutoriseeGenreClientMetier& AConnexionAutorisee, const TypeDroitsGenreClientMetier& ADroits)
{
    TXiGroupeUtilisateurs* groupes = FBase->XiGroupeUtilisateurs();
    // Returns the lowest-numbered group that meets the condition, or 0. The condition is a
    // parameter because the search may run twice with different tests.
    auto chercher = [&](auto&& ACondition) -> uint32_t {
        for (uint32_t numero = 1; numero <= groupes->NumeroMaximum(); ++numero) {
            TypeGroupeUtilisateurs groupe;
            if (groupes->TryGetArticle(numero, groupe) && ACondition(groupe))
                return numero;
        }
        return 0;
    };
    uint32_t numero = 0;
    // The authorisation is tried before the name: if group 3 is GA_Admin but was renamed
    // "Direction", 3 is returned and no second administrators group is made.
    if (AAutorisation == TypeGenreAutorisation::GA_Admin)
        numero = chercher(
            [](const TypeGroupeUtilisateurs& G) { return G.Autorisations == TypeGenreAutorisation::GA_Admin; });
    // For the other authorisations this is the only test. A group named "modification" matches
    // "Modification" and is returned with its own rights, AConnexionAutorisee and ADroits being
    // used only for a creation.
    if (numero == 0)
        numero =
            chercher([&](const TypeGroupeUtilisateurs& G) { return G.Nom.compare(ANom, Qt::CaseInsensitive) == 0; });
    if (numero != 0 || ARechercheSeule)
        return numero;
    try {
        TPorteeTravailSysteme systeme;
        Service<IServiceGroupeUtilisateurs>(FBase)->Creer(AAutorisation, ANom, AConnexionAutorisee, ADroits, numero);
    } catch (const Exception& e) {
        JournaliserEchec(ANom, e.Message());
        // The service receives numero as its output, so it is reset in case it was written before
        // the exception.
        numero = 0;
    }
    return numero;
}

void TGestionnaireGroupesUtilisateursInitiaux::CreerArticlesInitiaux(bool ARechercheSeule)
{
    TypeDroitsGenreClientMetier droits;
    // Virtual: the derived class decides which rights the administrators receive.
    GetDroits(TypeGenreAutorisation::GA_Admin, droits);
    TypeConnexionAutoriseeGenreClientMetier connexion;
    connexion[TypeGenreClientMetier::GCM_ZUB] = true;
    connexion[TypeGenreClientMetier::GCM_VIESCOLAIRE] = true;
    const uint32_t administrateurs =
        CreerGroupeInitial(ARechercheSeule, TypeGenreAutorisation::GA_Admin,
                           Const_BaseUtilisateurs_RS_NomGroupeAdministration(), connexion, droits);
    TXiGroupeUtilisateurs* groupes = FBase->XiGroupeUtilisateurs();
    groupes->SetNumeroGroupeAdministrateurs(administrateurs);
    if (administrateurs != 0)
        groupes->AjouterArticleParDefaut(administrateurs);
}

void TGestionnaireGroupesUtilisateursInitiauxOV::CompleterArticlesInitiaux(int32_t ANombreArticles)
{
    TGestionnaireGroupesUtilisateursInitiaux::CompleterArticlesInitiaux(ANombreArticles);
    // Only a count of 0 goes further, so a base that already has groups does not get back a
    // "Modification" or "Consultation" group someone deleted.
    if (ANombreArticles != 0)
        return;
    TypeConnexionAutoriseeGenreClientMetier connexion;
    connexion[TypeGenreClientMetier::GCM_ZUB] = true;
    connexion[TypeGenreClientMetier::GCM_VIESCOLAIRE] = false;
    TypeDroitsGenreClientMetier droits;
    GetDroits(TypeGenreAutorisation::GA_Modif, droits);
    // The returned number is not needed: a failure is already journaled, and the next group is
    // attempted regardless.
    CreerGroupeInitial(false, TypeGenreAutorisation::GA_Modif, Const_BaseUtilisateurs_RS_NomGroupeModification(),
                       connexion, droits);
    // The same table can be reused because GetDroits clears it before filling it.
    GetDroits(TypeGenreAutorisation::GA_Consult, droits);
    CreerGroupeInitial(false, TypeGenreAutorisation::GA_Consult, Const_BaseUtilisateurs_RS_NomGroupeConsultation(),
                       connexion, droits);
}

void TGestionnaireGroupesUtilisateursInitiauxOV::GetDroits(TypeGenreAutorisation AAutorisation,
                                                           TypeDroitsGenreClientMetier& ADroits)
{
    TypeEnsembleDroits ensemble;
    // The interval starts at 1, so right 0 is not added for administrators.
    if (AAutorisation == TypeGenreAutorisation::GA_Admin)
        ensemble.InclureIntervalle(1, 255);
    else
        ensemble = MasqueDroitsAutorisation(AAutorisation);
    // Empties whatever the caller passed in; clients other than GCM_ZUB are left with default
    // rights, even where a group may connect through them.
    ADroits = TypeDroitsGenreClientMetier();
    ADroits[TypeGenreClientMetier::GCM_ZUB] = DroitsVersTableau(ensemble);
}

} // namespace orv
