#pragma once
// What the server answers a login request (CM_DEMANDER_LOGIN), decided from what is known of
// the connection, its user and the user's group on the data server asked for. The rules are
// tables read from the top, the first row that applies deciding, so that each answer reads as
// one row; the handler only gathers the facts, runs the owner's hooks where a row says so and
// writes the record.

#include "network/Autorisation.h"
#include "network/Type_CommIp.h"
#include "network/Type_ResultatReponseLogin.h"
#include "userbase/Type_GenreAutorisation.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace orv {

// What the first rules need: the request and the connection.
struct TypeDemandeLogin
{
    // The state asked for, as the peer sent it.
    uint8_t Demande = 0;
    // A user base is running to find the user in.
    bool BasePresente = true;
    // The password was proved on this connection.
    bool Authentifiee = false;
    // The connection identified with a login (the guest's included).
    bool AvecLogin = false;
    // That login is the guest's.
    bool Invite = false;
    TypeGenreProcess Genre = TypeGenreProcess::GP_Inconnu;
};

// What the later rules need, looked up in the user base once the first ones let it through.
struct TypeFaitsUtilisateurLogin
{
    bool UtilisateurTrouve = false;
    // The user may administer (asked of a server that logs in as a guest).
    bool AdminPotentiel = false;
    // The request named no data server: no group to look at.
    bool SansServeurDonnees = true;
    // The user's group on the data server asked for, when it has one.
    std::optional<TypeGenreAutorisation> Groupe;
};

// How the handler goes on once a row decided.
enum class TypeSuiteLogin : uint8_t {
    // The answer is decided; the record is written at the end only.
    SL_Decide,
    // The state is written at once (after EtatIntermediaire when there is one), then the
    // answer is decided.
    SL_Ecrit,
    // The guest's login asked as a guest: the owner's hook for the program's kind decides
    // (granted AutoriseModif, or refused with the reason the hook gives).
    SL_CrochetInvite,
    // A restricted modification: written, then granted only to a guest user the owner's hook
    // accepts (AutoriseModifRestreinte), refused ConnexionRefusee otherwise.
    SL_CrochetModifRestreinte,
};

struct TypeDecisionLogin
{
    TypeSuiteLogin Suite = TypeSuiteLogin::SL_Decide;
    TypeStatutConnection Etat = TypeStatutConnection::NonAutorise;
    TypeResultatReponseLogin Resultat = TypeResultatReponseLogin::LoginOk;
    // The request's state, written on the way to the state granted.
    std::optional<TypeStatutConnection> EtatIntermediaire;
    // A guest's login asked for more than a guest gets: told to the black list.
    bool SignalerInvite = false;
};

// The state a request starts from: an automatic request is a modification request.
TypeStatutConnection EtatDemande(uint8_t ADemande);
// Whether the request may go on to the user base: nil when it may, the refusal otherwise.
std::optional<TypeDecisionLogin> RefusAvantRecherche(const TypeDemandeLogin& ADemande);
// The decision once the user base was asked.
TypeDecisionLogin DeciderLogin(const TypeDemandeLogin& ADemande, const TypeFaitsUtilisateurLogin& AFaits);
// Whether the login asked as a guest is looked up by the extended login (every kind of program
// but the clients).
bool ParLoginEtendu(const TypeDemandeLogin& ADemande);

// Whether an identification's scan over AUtilisateurs keys leaves the loop thread: from
// AUtilisateursMin users on (SIZE_MAX: never), and only while AAutresEnPoignee other
// connections, accepted and not yet logged in, may want the loop thread meanwhile. A lone
// connection would only wait for the hand-off's two wake-ups.
bool DifererBalayageIdentification(size_t AUtilisateurs, size_t AUtilisateursMin, size_t AAutresEnPoignee);

} // namespace orv
