/*
 * Turns calls on the running user base's services, which raise on failure, into functions that
 * answer a Boolean. Envelopper runs a lambda, traces what it raised and gives False;
 * ServiceCourant finds the running base, then the service in that base's list of proxies, afresh
 * for each call. Plain operations go through the ORV_ENVELOPPE macro, while those that must read a
 * record first write their own lambda under the same Envelopper. The GetService functions and
 * LireDroitsProfil stand outside it, so their exceptions reach the caller.
 */
#include "userbase/EnveloppesServicesUTI.h"

#include "foundation/TraceSimple.h"
#include "platform/text/Format.h"
#include "tables/file/ListeProxiesServicesInvocables.h"
#include "userbase/I_GestionBaseUtilisateurs.h"

#include <algorithm>
#include <vector>

namespace orv {

namespace {

template <class I>
Ref<I> ServiceDeListe(TListeProxiesServicesInvocables* AListe)
{
    // A null list raises the same error as an unregistered interface, which lets the DeBase
    // functions pass a null list for a null base.
    if (!AListe)
        throw Exception(Format(ListeProxiesServicesInvocables_RS_ServiceNonRecense_S(), {GUIDToString(I::IID)}));
    const Ref<I> service = AListe->GetService<I>();
    if (!service)
        throw Exception(Format(ListeProxiesServicesInvocables_RS_ServiceNonRecense_S(), {GUIDToString(I::IID)}));
    return service;
}

// The pointer is borrowed: the reference to the manager is dropped on return, so use it within the
// operation and do not keep it. It is never null, since a missing manager or base raises.
TBaseXiUTI* BaseCourante()
{
    const Ref<IGestionBaseUtilisateurs> gestion = GetGestionBaseUtilisateurs();
    TBaseXiUTI* base = gestion ? gestion->GetBaseXiUTI() : nullptr;
    if (!base)
        throw Exception(EnveloppesServicesUTI_RS_BaseNonChargee());
    return base;
}

// Nothing is kept between calls, so a base replaced between two operations is picked up by the
// next one.
template <class I>
Ref<I> ServiceCourant()
{
    return ServiceDeListe<I>(BaseCourante()->ListeProxies());
}

// The caller hears False; the reason is traced.
template <class F>
bool Envelopper(const char* AOperation, F AAppel)
{
    // Only exceptions derived from std::exception become False; anything else passes through. A
    // False returned by the lambda itself is handed on without a trace, so the log holds raised
    // failures but not plain refusals.
    try {
        return AAppel();
    } catch (const std::exception& AException) {
        TTraceSimple::TracerExceptionIgnoree(
            NomTraceBaseXi, QStringLiteral("%1 : %2").arg(QLatin1StringView(AOperation), MessageException(AException)));
        return false;
    }
}

} // namespace

Ref<IServiceUtilisateur> GetServiceUtilisateur(TListeProxiesServicesInvocables* AListe)
{
    return ServiceDeListe<IServiceUtilisateur>(AListe);
}
Ref<IServiceUtilisateur> GetServiceUtilisateurDeBase(TBaseXiUTI* ABase)
{
    return ServiceDeListe<IServiceUtilisateur>(ABase ? ABase->ListeProxies() : nullptr);
}
Ref<IServiceAffectationUtilisateur> GetServiceAffectationUtilisateur(TListeProxiesServicesInvocables* AListe)
{
    return ServiceDeListe<IServiceAffectationUtilisateur>(AListe);
}
Ref<IServiceAffectationUtilisateur> GetServiceAffectationUtilisateurDeBase(TBaseXiUTI* ABase)
{
    return ServiceDeListe<IServiceAffectationUtilisateur>(ABase ? ABase->ListeProxies() : nullptr);
}
Ref<IServiceGroupeUtilisateurs> GetServiceGroupeUtilisateurs(TListeProxiesServicesInvocables* AListe)
{
    return ServiceDeListe<IServiceGroupeUtilisateurs>(AListe);
}
Ref<IServiceGroupeUtilisateurs> GetServiceGroupeUtilisateursDeBase(TBaseXiUTI* ABase)
{
    return ServiceDeListe<IServiceGroupeUtilisateurs>(ABase ? ABase->ListeProxies() : nullptr);
}
Ref<IServiceServeurDonnees> GetServiceServeurDonnees(TListeProxiesServicesInvocables* AListe)
{
    return ServiceDeListe<IServiceServeurDonnees>(AListe);
}
Ref<IServiceServeurDonnees> GetServiceServeurDonneesDeBase(TBaseXiUTI* ABase)
{
    return ServiceDeListe<IServiceServeurDonnees>(ABase ? ABase->ListeProxies() : nullptr);
}
Ref<IServiceServeurSecondaire> GetServiceServeurSecondaire(TListeProxiesServicesInvocables* AListe)
{
    return ServiceDeListe<IServiceServeurSecondaire>(AListe);
}
Ref<IServiceServeurSecondaire> GetServiceServeurSecondaireDeBase(TBaseXiUTI* ABase)
{
    return ServiceDeListe<IServiceServeurSecondaire>(ABase ? ABase->ListeProxies() : nullptr);
}
Ref<IServiceEtatServeurSecondaire> GetServiceEtatServeurSecondaire(TListeProxiesServicesInvocables* AListe)
{
    return ServiceDeListe<IServiceEtatServeurSecondaire>(AListe);
}
Ref<IServiceEtatServeurSecondaire> GetServiceEtatServeurSecondaireDeBase(TBaseXiUTI* ABase)
{
    return ServiceDeListe<IServiceEtatServeurSecondaire>(ABase ? ABase->ListeProxies() : nullptr);
}

// __func__ is expanded outside the lambda, so the trace gets the wrapper's name; inside, it would
// be the lambda's operator(). Captures by reference work because Envelopper runs the lambda before
// returning, and they let a Creer call fill the wrapper's ANumeroCree. True means only that
// nothing was raised: whatever the call returns is dropped.
#define ORV_ENVELOPPE(Service, Appel)                                                                                  \
    Envelopper(__func__, [&] {                                                                                         \
        ServiceCourant<Service>()->Appel;                                                                              \
        return true;                                                                                                   \
    })

// The values are passed on unchecked, here and in the other macro wrappers: a missing ident or a
// bad value gives False only if the service raises for it.
bool ModifierLoginUtilisateur(uint32_t N, const TypeLoginChiffre& A)
{
    return ORV_ENVELOPPE(IServiceUtilisateur, ModifierLogin(N, A));
}
bool ModifierNomUtilisateur(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceUtilisateur, ModifierNom(N, A));
}
bool ModifierPrenomUtilisateur(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceUtilisateur, ModifierPrenom(N, A));
}
bool ModifierCiviliteUtilisateur(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceUtilisateur, ModifierCivilite(N, A));
}
bool ModifierTelephoneFixeUtilisateur(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceUtilisateur, ModifierTelephoneFixe(N, A));
}
bool ModifierTelephonePortableUtilisateur(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceUtilisateur, ModifierTelephonePortable(N, A));
}
bool ModifierMDPModifiableUtilisateur(uint32_t N, bool A)
{
    return ORV_ENVELOPPE(IServiceUtilisateur, ModifierMDPModifiable(N, A));
}
bool ModifierAdminPotentielUtilisateur(uint32_t N, bool A)
{
    return ORV_ENVELOPPE(IServiceUtilisateur, ModifierAdminPotentiel(N, A));
}
// SupprimerGroupe does not use this wrapper but calls the service directly, so that a failed user
// deletion raises and ends the whole operation.
bool SupprimerUtilisateur(uint32_t N)
{
    return ORV_ENVELOPPE(IServiceUtilisateur, Supprimer(N));
}

bool CreerGroupe(const QString& ANom, TypeGenreAutorisation AAutorisation,
                 const TypeConnexionAutoriseeGenreClientMetier& AConnexionAutorisee,
                 const TypeDroitsGenreClientMetier& ADroits, uint32_t& ANumeroCree)
{
    // Cleared before anything can raise: with no base loaded, the caller gets False and 0, not the
    // number an earlier creation left in its variable.
    ANumeroCree = 0;
    return ORV_ENVELOPPE(IServiceGroupeUtilisateurs,
                         Creer(AAutorisation, ANom, AConnexionAutorisee, ADroits, ANumeroCree));
}
bool ModifierNomGroupe(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceGroupeUtilisateurs, ModifierNom(N, A));
}
bool ModifierDeconnexionAutomatiqueGroupe(uint32_t N, bool A, int32_t D)
{
    return ORV_ENVELOPPE(IServiceGroupeUtilisateurs, ModifierOptionsDeconnexionAutomatique(N, A, D));
}

bool CreerAffectation(const TypeAffectationUtilisateur& A, uint32_t& ANumeroCree)
{
    ANumeroCree = 0;
    // Only these three fields of the record are read; anything else it holds has no effect on the
    // creation.
    return ORV_ENVELOPPE(IServiceAffectationUtilisateur,
                         Creer(A.NumeroServeurDonnees, A.NumeroUtilisateur, A.NumeroGroupeUtilisateurs, ANumeroCree));
}
bool SupprimerAffectation(uint32_t N)
{
    return ORV_ENVELOPPE(IServiceAffectationUtilisateur, Supprimer(N));
}

bool CreerServeurDonnees(const QString& ANomSysteme, uint32_t& ANumeroCree)
{
    ANumeroCree = 0;
    return ORV_ENVELOPPE(IServiceServeurDonnees, Creer(ANomSysteme, ANumeroCree));
}
bool ModifierNomSystemeServeurDonnees(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceServeurDonnees, ModifierNomSysteme(N, A));
}
bool ModifierNomPublieServeurDonnees(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceServeurDonnees, ModifierNomPublie(N, A));
}
bool ModifierNomBaseAssocieeServeurDonnees(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceServeurDonnees, ModifierNomBaseAssociee(N, A));
}
bool ModifierAdresseIpEcouteServeurDonnees(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceServeurDonnees, ModifierAdresseIpEcoute(N, A));
}
// Ports travel as text, here and in the other port wrappers, so no conversion or range check
// happens before the service.
bool ModifierPortTcpEcouteServeurDonnees(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceServeurDonnees, ModifierPortTcpEcoute(N, A));
}
bool ModifierAdresseIpEcouteAdminServeurDonnees(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceServeurDonnees, ModifierAdresseIpEcouteAdmin(N, A));
}
bool ModifierPortTcpEcouteAdminServeurDonnees(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceServeurDonnees, ModifierPortTcpEcouteAdmin(N, A));
}
bool ModifierAdressesIpLocalesServeurDonnees(uint32_t N, TOpenArray<QString> A)
{
    return ORV_ENVELOPPE(IServiceServeurDonnees, ModifierAdressesIpLocales(N, A));
}
bool ModifierNomMachineLocaleServeurDonnees(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceServeurDonnees, ModifierNomMachineLocale(N, A));
}
bool ModifierAdressePubliqueServeurDonnees(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceServeurDonnees, ModifierAdressePublique(N, A));
}
bool ModifierPortTcpPublicServeurDonnees(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceServeurDonnees, ModifierPortTcpPublic(N, A));
}
bool SupprimerServeurDonnees(uint32_t N)
{
    return ORV_ENVELOPPE(IServiceServeurDonnees, Supprimer(N));
}

// Secondary servers can only be changed through these wrappers: unlike data servers, they have
// none for creation or deletion.
bool ModifierNomPublieServeurSecondaire(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceServeurSecondaire, ModifierNomPublie(N, A));
}
bool ModifierAdresseIpEcouteDonneesServeurSecondaire(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceServeurSecondaire, ModifierAdresseIpEcouteDonnees(N, A));
}
bool ModifierPortTcpEcouteDonneesServeurSecondaire(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceServeurSecondaire, ModifierPortTcpEcouteDonnees(N, A));
}
bool ModifierAdresseIpEcouteAdminDonneesServeurSecondaire(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceServeurSecondaire, ModifierAdresseIpEcouteAdminDonnees(N, A));
}
bool ModifierPortTcpEcouteAdminDonneesServeurSecondaire(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceServeurSecondaire, ModifierPortTcpEcouteAdminDonnees(N, A));
}
bool ModifierChiffreServeurSecondaire(uint32_t N, bool A)
{
    return ORV_ENVELOPPE(IServiceServeurSecondaire, ModifierChiffre(N, A));
}
bool ModifierRacineServeurSecondaire(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceServeurSecondaire, ModifierRacine(N, A));
}
bool ModifierAdressesIpLocalesDonneesServeurSecondaire(uint32_t N, TOpenArray<QString> A)
{
    return ORV_ENVELOPPE(IServiceServeurSecondaire, ModifierAdressesIpLocalesDonnees(N, A));
}
bool ModifierNomMachineLocaleDonneesServeurSecondaire(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceServeurSecondaire, ModifierNomMachineLocaleDonnees(N, A));
}
bool ModifierUrlPubliqueDonneesServeurSecondaire(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceServeurSecondaire, ModifierUrlPubliqueDonnees(N, A));
}
bool ModifierPortTcpPublicDonneesServeurSecondaire(uint32_t N, const QString& A)
{
    return ORV_ENVELOPPE(IServiceServeurSecondaire, ModifierPortTcpPublicDonnees(N, A));
}

// State reports go to IServiceEtatServeurSecondaire, not to the service used by the wrappers
// above, and carry the ident of a connection besides the server's.
bool SignalerServeurSecondaireLance(uint32_t N, int32_t AIdentConnexion, const QString& ANomPosteHote)
{
    return ORV_ENVELOPPE(IServiceEtatServeurSecondaire, ServeurSecondaireLance(N, AIdentConnexion, ANomPosteHote));
}
bool SignalerServeurSecondaireEnService(uint32_t N, int32_t AIdentConnexion)
{
    return ORV_ENVELOPPE(IServiceEtatServeurSecondaire, ServeurSecondaireEnService(N, AIdentConnexion));
}

#undef ORV_ENVELOPPE

bool ModifierMotDePasseUtilisateur(uint32_t ANumeroUtilisateur, const TypeMotDePasseChiffre& AMotDePasse, bool AForcer)
{
    return Envelopper(__func__, [&] {
        TBaseXiUTI* base = BaseCourante();
        TypeUtilisateur utilisateur;
        if (!base->XiUtilisateur()->TryGetArticle(ANumeroUtilisateur, utilisateur))
            return false;
        // AForcer lifts only this test: the user must still exist, and the service can still
        // raise. With MDPModifiable false, the call stops here unless AForcer is true.
        if (!AForcer && !utilisateur.MDPModifiable)
            return false;
        ServiceCourant<IServiceUtilisateur>()->ModifierMotDePasse(ANumeroUtilisateur, AMotDePasse);
        return true;
    });
}

bool ModifierAutorisationGroupe(uint32_t ANumeroGroupe, TypeGenreAutorisation AAutorisation)
{
    return Envelopper(__func__, [&] {
        TBaseXiUTI* base = BaseCourante();
        TypeGroupeUtilisateurs groupe;
        if (!base->XiGroupeUtilisateurs()->TryGetArticle(ANumeroGroupe, groupe))
            return false;
        // False covers both nothing to write and a refusal, and neither is traced. Only the
        // current level is tested: a GA_Admin group cannot be lowered here, but raising another
        // group to GA_Admin goes on to the service.
        if (groupe.Autorisations == AAutorisation || groupe.Autorisations == TypeGenreAutorisation::GA_Admin)
            return false;
        ServiceCourant<IServiceGroupeUtilisateurs>()->ModifierAutorisation(ANumeroGroupe, AAutorisation);
        return true;
    });
}

bool ModifierDroitsGroupe(uint32_t ANumeroGroupe, TypeGenreClientMetier AGenreClientMetier,
                          const std::vector<uint8_t>& ADroits)
{
    return Envelopper(__func__, [&] {
        TBaseXiUTI* base = BaseCourante();
        TypeGroupeUtilisateurs groupe;
        if (!base->XiGroupeUtilisateurs()->TryGetArticle(ANumeroGroupe, groupe))
            return false;
        // The arrays are compared whole, length included: {6} against {6, 0} counts as a change
        // and is sent. Only the entry of the given kind of client is compared.
        if (groupe.Droits[AGenreClientMetier] == ADroits || groupe.Autorisations == TypeGenreAutorisation::GA_Admin)
            return false;
        ServiceCourant<IServiceGroupeUtilisateurs>()->ModifierDroits(ANumeroGroupe, AGenreClientMetier, ADroits);
        return true;
    });
}

bool SupprimerGroupe(uint32_t ANumeroGroupe, bool AAvecUtilisateurs)
{
    return Envelopper(__func__, [&] {
        TBaseXiUTI* base = BaseCourante();
        // Collected before the group goes, since its assignments go with it. A member assigned
        // to the group on several data servers is deleted once: a second deletion of the same
        // user would fail and turn a done deletion into False.
        std::vector<uint32_t> utilisateurs;
        if (AAvecUtilisateurs) {
            TXiAffectationUtilisateur* affectations = base->XiAffectationUtilisateur();
            TCardinalDynArray numeros;
            affectations->ListeParGroupe(ANumeroGroupe, numeros);
            for (int32_t i = 0; i < numeros.Length(); ++i) {
                TypeAffectationUtilisateur affectation;
                affectations->GetArticle(numeros[i], affectation);
                const uint32_t utilisateur = affectation.NumeroUtilisateur;
                // Assignments of users 7, 9 and 7, with 9 refused by SuppressionAutorisee, give
                // the list {7}: the refused user is skipped without failing the call. The
                // duplicate test comes first, so the table is not asked again about a user already
                // kept.
                if (std::find(utilisateurs.begin(), utilisateurs.end(), utilisateur) == utilisateurs.end() &&
                    base->XiUtilisateur()->SuppressionAutorisee(utilisateur))
                    utilisateurs.push_back(utilisateur);
            }
        }
        // If this raises, no user has been deleted yet. Once it has succeeded, nothing here
        // restores the group: a user deletion that raises gives False with the group gone and the
        // users further down the list untouched.
        ServiceCourant<IServiceGroupeUtilisateurs>()->Supprimer(ANumeroGroupe);
        if (!utilisateurs.empty()) {
            const Ref<IServiceUtilisateur> service = ServiceCourant<IServiceUtilisateur>();
            for (uint32_t utilisateur : utilisateurs)
                service->Supprimer(utilisateur);
        }
        return true;
    });
}

bool AffecterUtilisateurGroupe(uint32_t ANumeroUtilisateur, uint32_t ANumeroGroupe, uint32_t ANumeroServeurDonnees)
{
    return Envelopper(__func__, [&] {
        TBaseXiUTI* base = BaseCourante();
        TypeAffectationUtilisateur affectation;
        const uint32_t numero =
            base->XiAffectationUtilisateur()->NumeroAffectation(ANumeroUtilisateur, ANumeroServeurDonnees, affectation);
        // 0 stands for no assignment of this user on this server. Only the group is set here, so
        // the creation relies on the search having left the user's and the server's numbers in the
        // record.
        if (numero == 0) {
            affectation.NumeroGroupeUtilisateurs = ANumeroGroupe;
            uint32_t cree = 0;
            // CreerAffectation is itself wrapped: its failure is traced under its own name and
            // arrives here as False, not as an exception.
            return CreerAffectation(affectation, cree);
        }
        // Already in place counts as success, whereas ModifierAutorisationGroupe answers False
        // when nothing changes. For a user in group 3, asking for 3 gives True with no write, and
        // asking for 4 calls ModifierGroupe.
        if (affectation.NumeroGroupeUtilisateurs == ANumeroGroupe)
            return true;
        ServiceCourant<IServiceAffectationUtilisateur>()->ModifierGroupe(numero, ANumeroGroupe);
        return true;
    });
}

bool EnregistrerDroitsProfil(uint32_t ANumeroGroupe, const TypeDroitsProfil& ADroitsProfil)
{
    // The profile becomes a set, then the byte array kept in the group's record; LireDroitsProfil
    // goes the other way. The reading mask is not applied when writing.
    return ModifierDroitsGroupe(ANumeroGroupe, TypeGenreClientMetier::GCM_ZUB,
                                DroitsVersTableau(DroitsProfilVersEnsemble(ADroitsProfil)));
}

TypeDroitsProfil LireDroitsProfil(uint32_t ANumeroGroupe)
{
    // These starting values serve when there is no groups table: the numbers 1 to 255, cut down
    // below to what GA_Admin may show. Both are replaced once a group is read.
    TypeEnsembleDroits droits = TypeEnsembleDroits::Intervalles({{1, 255}});
    TypeGenreAutorisation niveau = TypeGenreAutorisation::GA_Admin;
    if (TXiGroupeUtilisateurs* groupes = GetXiGroupeUtilisateurs()) {
        TypeGroupeUtilisateurs groupe;
        // A missing group must raise here: carrying on with the starting values would show it with
        // an administrator's rights.
        groupes->GetArticle(ANumeroGroupe, groupe);
        droits = TableauVersDroits(groupe.Droits[TypeGenreClientMetier::GCM_ZUB]);
        niveau = groupe.Autorisations;
    }
    // A stored right outside the level's mask is not shown: rights {3, 8} under a mask holding 3
    // but not 8 give a profile built from {3}.
    return EnsembleVersDroitsProfil(droits & MasqueLectureDroits(niveau));
}

} // namespace orv
