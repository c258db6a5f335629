#include "userbase/EnveloppesServicesUTI.h"

#include "foundation/TraceSimple.h"
#include "platform/text/Format.h"
#include "tables/file/ListeProxiesServicesInvocables.h"
#include "userbase/I_GestionBaseUtilisateurs.h"

namespace orv {

namespace {

template <class I>
Ref<I> ServiceDeListe(TListeProxiesServicesInvocables* AListe)
{
    if (!AListe)
        throw Exception(Format(ListeProxiesServicesInvocables_RS_ServiceNonRecense_S(), {GUIDToString(I::IID)}));
    const Ref<I> service = AListe->GetService<I>();
    if (!service)
        throw Exception(Format(ListeProxiesServicesInvocables_RS_ServiceNonRecense_S(), {GUIDToString(I::IID)}));
    return service;
}

TBaseXiUTI* BaseCourante()
{
    const Ref<IGestionBaseUtilisateurs> gestion = GetGestionBaseUtilisateurs();
    TBaseXiUTI* base = gestion ? gestion->GetBaseXiUTI() : nullptr;
    if (!base)
        throw Exception(EnveloppesServicesUTI_RS_BaseNonChargee());
    return base;
}

template <class I>
Ref<I> ServiceCourant()
{
    return ServiceDeListe<I>(BaseCourante()->ListeProxies());
}

// The caller hears False; the reason is traced.
template <class F>
bool Envelopper(const char* AOperation, F AAppel)
{
    try {
        return AAppel();
    } catch (const std::exception& AException) {
        TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi, QStringLiteral("%1 : %2")
                                                                 .arg(QLatin1StringView(AOperation), MessageException(AException)));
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

#define ORV_ENVELOPPE(Service, Appel)                                                                        \
    Envelopper(__func__, [&] {                                                                             \
        ServiceCourant<Service>()->Appel;                                                                  \
        return true;                                                                                       \
    })

bool ModifierLoginUtilisateur(uint32_t N, const TypeLoginChiffre& A) { return ORV_ENVELOPPE(IServiceUtilisateur, ModifierLogin(N, A)); }
bool ModifierNomUtilisateur(uint32_t N, const QString& A) { return ORV_ENVELOPPE(IServiceUtilisateur, ModifierNom(N, A)); }
bool ModifierPrenomUtilisateur(uint32_t N, const QString& A) { return ORV_ENVELOPPE(IServiceUtilisateur, ModifierPrenom(N, A)); }
bool ModifierCiviliteUtilisateur(uint32_t N, const QString& A) { return ORV_ENVELOPPE(IServiceUtilisateur, ModifierCivilite(N, A)); }
bool ModifierTelephoneFixeUtilisateur(uint32_t N, const QString& A) { return ORV_ENVELOPPE(IServiceUtilisateur, ModifierTelephoneFixe(N, A)); }
bool ModifierTelephonePortableUtilisateur(uint32_t N, const QString& A) { return ORV_ENVELOPPE(IServiceUtilisateur, ModifierTelephonePortable(N, A)); }
bool ModifierMDPModifiableUtilisateur(uint32_t N, bool A) { return ORV_ENVELOPPE(IServiceUtilisateur, ModifierMDPModifiable(N, A)); }
bool ModifierAdminPotentielUtilisateur(uint32_t N, bool A) { return ORV_ENVELOPPE(IServiceUtilisateur, ModifierAdminPotentiel(N, A)); }
bool SupprimerUtilisateur(uint32_t N) { return ORV_ENVELOPPE(IServiceUtilisateur, Supprimer(N)); }

bool CreerGroupe(const QString& ANom, TypeGenreAutorisation AAutorisation,
                 const TypeConnexionAutoriseeGenreClientMetier& AConnexionAutorisee,
                 const TypeDroitsGenreClientMetier& ADroits, uint32_t& ANumeroCree)
{
    ANumeroCree = 0;
    return ORV_ENVELOPPE(IServiceGroupeUtilisateurs, Creer(AAutorisation, ANom, AConnexionAutorisee, ADroits, ANumeroCree));
}
bool ModifierNomGroupe(uint32_t N, const QString& A) { return ORV_ENVELOPPE(IServiceGroupeUtilisateurs, ModifierNom(N, A)); }
bool ModifierDeconnexionAutomatiqueGroupe(uint32_t N, bool A, int32_t D)
{
    return ORV_ENVELOPPE(IServiceGroupeUtilisateurs, ModifierOptionsDeconnexionAutomatique(N, A, D));
}

bool CreerAffectation(const TypeAffectationUtilisateur& A, uint32_t& ANumeroCree)
{
    ANumeroCree = 0;
    return ORV_ENVELOPPE(IServiceAffectationUtilisateur,
                         Creer(A.NumeroServeurDonnees, A.NumeroUtilisateur, A.NumeroGroupeUtilisateurs, ANumeroCree));
}
bool SupprimerAffectation(uint32_t N) { return ORV_ENVELOPPE(IServiceAffectationUtilisateur, Supprimer(N)); }

#undef ORV_ENVELOPPE

bool ModifierMotDePasseUtilisateur(uint32_t ANumeroUtilisateur, const TypeMotDePasseChiffre& AMotDePasse, bool AForcer)
{
    return Envelopper(__func__, [&] {
        TBaseXiUTI* base = BaseCourante();
        TypeUtilisateur utilisateur;
        if (!base->XiUtilisateur()->TryGetArticle(ANumeroUtilisateur, utilisateur))
            return false;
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
        if (groupe.Autorisations == AAutorisation || groupe.Autorisations == TypeGenreAutorisation::GA_Admin)
            return false;
        ServiceCourant<IServiceGroupeUtilisateurs>()->ModifierAutorisation(ANumeroGroupe, AAutorisation);
        return true;
    });
}

} // namespace orv
