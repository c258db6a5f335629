#include "controller/DecisionLogin.h"

#include <array>

namespace orv {

namespace {

using S = TypeStatutConnection;
using R = TypeResultatReponseLogin;
using A = TypeGenreAutorisation;

bool EstGenreServeur(TypeGenreProcess AGenre)
{
    return AGenre == TypeGenreProcess::GP_Serveur || AGenre == TypeGenreProcess::GP_ServeurHttp ||
           AGenre == TypeGenreProcess::GP_Relais;
}

bool Automatique(const TypeDemandeLogin& ADemande)
{
    return ADemande.Demande == uint8_t(S::DemandeAutomatique);
}

// What a row looks at: the request, what the user base said, and the state asked for.
struct TypeCasLogin
{
    const TypeDemandeLogin& Demande;
    const TypeFaitsUtilisateurLogin& Faits;
    S Etat;
};

struct TypeRegleAvantRecherche
{
    bool (*Si)(const TypeDemandeLogin&);
    R Resultat;
};

// Before the user base is asked: what the protocol does not know, what was already granted,
// and a connection that has not proved its password (knowing a login is not enough; without
// an identification there is no login, and the answer is the one for a login nobody has).
constexpr std::array<TypeRegleAvantRecherche, 4> ReglesAvantRecherche{{
    {[](const TypeDemandeLogin& d) { return d.Demande > uint8_t(S::DemandeAutomatique) || !d.BasePresente; },
     R::ConnexionRefusee},
    {[](const TypeDemandeLogin& d) { return d.Demande < uint8_t(S::DemandeModif); }, R::UtilisateurDejaLogue},
    {[](const TypeDemandeLogin& d) { return !d.Authentifiee && !d.AvecLogin; }, R::LoginInconnu},
    {[](const TypeDemandeLogin& d) { return !d.Authentifiee; }, R::MotDePasseIncorrect},
}};

// Marks the row whose state is the one asked for.
constexpr S CommeDemande = S::DemandeAutomatique;

struct TypeRegleLogin
{
    bool (*Si)(const TypeCasLogin&);
    TypeSuiteLogin Suite;
    S Etat;
    R Resultat;
    bool SignalerInvite = false;
    std::optional<S> EtatIntermediaire = std::nullopt;
};

constexpr auto D = TypeSuiteLogin::SL_Decide;
constexpr auto E = TypeSuiteLogin::SL_Ecrit;

// Once the request may go on, in this order.
constexpr std::array<TypeRegleLogin, 13> ReglesLogin{{
    // The guest's login asks only for a restricted modification or as a guest.
    {[](const TypeCasLogin& c) {
         return c.Demande.Invite && c.Etat != S::DemandeModifRestreinte && c.Etat != S::DemandeInvite;
     },
     D, S::NonAutorise, R::MotDePasseIncorrect, true, std::nullopt},
    {[](const TypeCasLogin& c) { return !c.Faits.UtilisateurTrouve; }, D, S::NonAutorise, R::LoginInconnu},
    // As a guest: a server's user must be one who may administer.
    {[](const TypeCasLogin& c) {
         return c.Etat == S::DemandeInvite &&
                (EstGenreServeur(c.Demande.Genre) || c.Demande.Genre == TypeGenreProcess::GP_ServiceWeb) &&
                !c.Faits.AdminPotentiel;
     },
     D, S::NonAutorise, R::GroupeInconnu},
    {[](const TypeCasLogin& c) { return c.Etat == S::DemandeInvite && c.Demande.Invite; },
     TypeSuiteLogin::SL_CrochetInvite, S::AutoriseModif, R::LoginOk},
    // Another login asking as a guest is granted nothing: it keeps the state it asked for.
    {[](const TypeCasLogin& c) { return c.Etat == S::DemandeInvite; }, D, S::DemandeInvite, R::LoginOk},
    {[](const TypeCasLogin& c) { return c.Faits.SansServeurDonnees; }, E, S::AutoriseModif, R::LoginOk},
    {[](const TypeCasLogin& c) { return !c.Faits.Groupe; }, E, S::NonAutorise, R::GroupeInconnu},
    // A restricted group gets a restricted modification, whatever was asked; so does whoever
    // asks for one.
    {[](const TypeCasLogin& c) {
         return *c.Faits.Groupe == A::GA_ModifRestreinte || c.Etat == S::DemandeModifRestreinte;
     },
     TypeSuiteLogin::SL_CrochetModifRestreinte, S::AutoriseModifRestreinte, R::LoginOk, false,
     S::DemandeModifRestreinte},
    {[](const TypeCasLogin& c) {
         return (*c.Faits.Groupe == A::GA_Consult && Automatique(c.Demande)) || c.Etat == S::DemandeConsult;
     },
     E, S::AutoriseConsult, R::LoginOk, false, S::DemandeConsult},
    // A web service is given the modification whatever its group says; the result still says
    // what the group would have answered.
    {[](const TypeCasLogin& c) {
         return c.Etat == S::DemandeModif && c.Demande.Genre == TypeGenreProcess::GP_ServiceWeb &&
                *c.Faits.Groupe == A::GA_Consult;
     },
     E, S::AutoriseModif, R::MotDePasseIncorrect},
    {[](const TypeCasLogin& c) { return c.Etat == S::DemandeModif && *c.Faits.Groupe == A::GA_Consult; }, E,
     S::NonAutorise, R::MotDePasseIncorrect},
    {[](const TypeCasLogin& c) { return c.Etat == S::DemandeModif; }, E, S::AutoriseModif, R::LoginOk},
    // Administration, or a state that is no request: written as asked.
    {[](const TypeCasLogin&) { return true; }, E, CommeDemande, R::LoginOk},
}};

} // namespace

TypeStatutConnection EtatDemande(uint8_t ADemande)
{
    return ADemande == uint8_t(S::DemandeAutomatique) ? S::DemandeModif : TypeStatutConnection(ADemande);
}

bool ParLoginEtendu(const TypeDemandeLogin& ADemande)
{
    return EtatDemande(ADemande.Demande) == S::DemandeInvite && ADemande.Genre != TypeGenreProcess::GP_Client;
}

std::optional<TypeDecisionLogin> RefusAvantRecherche(const TypeDemandeLogin& ADemande)
{
    for (const TypeRegleAvantRecherche& regle : ReglesAvantRecherche)
        if (regle.Si(ADemande))
            return TypeDecisionLogin{TypeSuiteLogin::SL_Decide, S::NonAutorise, regle.Resultat, std::nullopt, false};
    return std::nullopt;
}

TypeDecisionLogin DeciderLogin(const TypeDemandeLogin& ADemande, const TypeFaitsUtilisateurLogin& AFaits)
{
    if (const auto refus = RefusAvantRecherche(ADemande))
        return *refus;
    const TypeCasLogin cas{ADemande, AFaits, EtatDemande(ADemande.Demande)};
    for (const TypeRegleLogin& regle : ReglesLogin)
        if (regle.Si(cas))
            return {regle.Suite, regle.Etat == CommeDemande ? cas.Etat : regle.Etat, regle.Resultat,
                    regle.EtatIntermediaire, regle.SignalerInvite};
    return {};
}

bool DifererBalayageIdentification(size_t AUtilisateurs, size_t AUtilisateursMin, size_t AAutresEnPoignee)
{
    return AUtilisateurs >= AUtilisateursMin && AAutresEnPoignee > 0;
}

} // namespace orv
