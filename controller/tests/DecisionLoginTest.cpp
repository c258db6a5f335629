// The login decision on its own, for the combinations a peer on the wire reaches only with a
// whole user base behind it (kinds of program, groups, the guest's login, each state asked).

#include "controller/DecisionLogin.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>

namespace orv::essai_decision_login {

using S = TypeStatutConnection;
using R = TypeResultatReponseLogin;
using G = TypeGenreAutorisation;
using P = TypeGenreProcess;
using X = TypeSuiteLogin;

// Each row gives a request and the facts known about its user, then the whole decision expected:
// what follows, the state, the result, the intermediate state and the guest signal. The rows also
// show which rule wins. A missing group is refused only when there is a data server; without one,
// a consultation request ends in AutoriseModif.
TEST(DecisionLogin, EveryRowAsTheTableOfRequestsSays)
{
    struct Cas
    {
        const char* Nom;
        S Demande;
        P Genre;
        // In row order: authenticated, guest, user found, possible administrator, no data server.
        // Being plain booleans, two swapped values would still compile.
        bool Authentifiee, Invite, Trouve, Admin, SansServeur;
        // Empty for a user without a group. With a data server this gives GroupeInconnu, while the
        // rows with no data server leave it empty without that refusal.
        std::optional<G> Groupe;
        X Suite;
        S Etat;
        R Resultat;
        // A state gone through before the final one, empty when there is none. A modification
        // asked by a member of a restricted group becomes DemandeModifRestreinte here and ends as
        // AutoriseModifRestreinte.
        std::optional<S> Intermediaire;
        // Expected only when the guest asks for a modification, directly or through the automatic
        // request; a refusal for another reason leaves it false.
        bool SignalerInvite;
    };
    const auto N = std::nullopt;
    // The request and the group limit each other. A consultation asked by an administration group
    // stays a consultation, a restricted modification asked by a modification group stays
    // restricted, and an automatic request takes what the group allows: AutoriseConsult for
    // GA_Consult, AutoriseModif for GA_Modif.
    const Cas cas[] = {
        {"granted state asked", S::AutoriseConsult, P::GP_Client, true, false, true, false, true, N, X::SL_Decide,
         S::NonAutorise, R::UtilisateurDejaLogue, N, false},
        {"not authenticated", S::DemandeModif, P::GP_Client, false, false, true, false, true, N, X::SL_Decide,
         S::NonAutorise, R::MotDePasseIncorrect, N, false},
        {"guest asking to modify", S::DemandeModif, P::GP_Client, true, true, true, false, true, N, X::SL_Decide,
         S::NonAutorise, R::MotDePasseIncorrect, N, true},
        {"automatic is a modification", S::DemandeAutomatique, P::GP_Client, true, true, true, false, true, N,
         X::SL_Decide, S::NonAutorise, R::MotDePasseIncorrect, N, true},
        {"user not found", S::DemandeModif, P::GP_Client, true, false, false, false, true, N, X::SL_Decide,
         S::NonAutorise, R::LoginInconnu, N, false},
        {"server as guest, not an administrator", S::DemandeInvite, P::GP_Serveur, true, true, true, false, true, N,
         X::SL_Decide, S::NonAutorise, R::GroupeInconnu, N, false},
        {"web service as guest, not an administrator", S::DemandeInvite, P::GP_ServiceWeb, true, false, true, false,
         true, N, X::SL_Decide, S::NonAutorise, R::GroupeInconnu, N, false},
        {"client as guest: its hook decides", S::DemandeInvite, P::GP_Client, true, true, true, false, true, N,
         X::SL_CrochetInvite, S::AutoriseModif, R::LoginOk, N, false},
        {"another login as guest keeps its state", S::DemandeInvite, P::GP_Serveur, true, false, true, true, true, N,
         X::SL_Decide, S::DemandeInvite, R::LoginOk, N, false},
        {"no data server", S::DemandeConsult, P::GP_Client, true, false, true, false, true, N, X::SL_Ecrit,
         S::AutoriseModif, R::LoginOk, N, false},
        {"no group", S::DemandeModif, P::GP_Client, true, false, true, false, false, N, X::SL_Ecrit, S::NonAutorise,
         R::GroupeInconnu, N, false},
        {"restricted group", S::DemandeModif, P::GP_Client, true, false, true, false, false, G::GA_ModifRestreinte,
         X::SL_CrochetModifRestreinte, S::AutoriseModifRestreinte, R::LoginOk, S::DemandeModifRestreinte, false},
        {"restricted asked of a modification group", S::DemandeModifRestreinte, P::GP_Client, true, false, true, false,
         false, G::GA_Modif, X::SL_CrochetModifRestreinte, S::AutoriseModifRestreinte, R::LoginOk,
         S::DemandeModifRestreinte, false},
        {"consultation group, automatic", S::DemandeAutomatique, P::GP_Client, true, false, true, false, false,
         G::GA_Consult, X::SL_Ecrit, S::AutoriseConsult, R::LoginOk, S::DemandeConsult, false},
        {"consultation asked of an administration group", S::DemandeConsult, P::GP_Client, true, false, true, false,
         false, G::GA_Admin, X::SL_Ecrit, S::AutoriseConsult, R::LoginOk, S::DemandeConsult, false},
        {"consultation group, modification", S::DemandeModif, P::GP_Client, true, false, true, false, false,
         G::GA_Consult, X::SL_Ecrit, S::NonAutorise, R::MotDePasseIncorrect, N, false},
        {"consultation group, modification by a web service", S::DemandeModif, P::GP_ServiceWeb, true, false, true,
         false, false, G::GA_Consult, X::SL_Ecrit, S::AutoriseModif, R::MotDePasseIncorrect, N, false},
        {"modification group", S::DemandeAutomatique, P::GP_Client, true, false, true, false, false, G::GA_Modif,
         X::SL_Ecrit, S::AutoriseModif, R::LoginOk, N, false},
        {"administration asked", S::DemandeAdmin, P::GP_Client, true, false, true, false, false, G::GA_Admin,
         X::SL_Ecrit, S::DemandeAdmin, R::LoginOk, N, false},
    };
    for (const Cas& c : cas) {
        // All rows fail on the same lines, so the trace is what tells which one did.
        SCOPED_TRACE(c.Nom);
        TypeDemandeLogin demande;
        // The request is held as a raw byte and not as the enumeration, so a value outside the
        // known states can be given too, as the next test does with 200.
        demande.Demande = uint8_t(c.Demande);
        demande.Authentifiee = c.Authentifiee;
        // Set for every row; a request without a login is covered by the next test.
        demande.AvecLogin = true;
        demande.Invite = c.Invite;
        demande.Genre = c.Genre;
        TypeFaitsUtilisateurLogin faits;
        faits.UtilisateurTrouve = c.Trouve;
        faits.AdminPotentiel = c.Admin;
        faits.SansServeurDonnees = c.SansServeur;
        faits.Groupe = c.Groupe;
        const TypeDecisionLogin decision = DeciderLogin(demande, faits);
        EXPECT_EQ(decision.Suite, c.Suite);
        EXPECT_EQ(decision.Etat, c.Etat);
        EXPECT_EQ(decision.Resultat, c.Resultat);
        // Two empty values compare equal, so a row with N also checks that no intermediate state
        // is produced.
        EXPECT_EQ(decision.EtatIntermediaire, c.Intermediaire);
        EXPECT_EQ(decision.SignalerInvite, c.SignalerInvite);
    }
}

// One request is changed step by step, so the order matters: each step repairs the previous fault
// before adding its own, and the refusal seen can only come from the new one.
TEST(DecisionLogin, TheFirstRulesNeedNoUserBase)
{
    TypeDemandeLogin demande;
    demande.Authentifiee = true;
    demande.AvecLogin = true;
    // A value that is refused as a request before any user is searched for, even though the
    // request is authenticated and has a login.
    demande.Demande = 200;
    EXPECT_EQ(RefusAvantRecherche(demande)->Resultat, R::ConnexionRefusee);
    demande.Demande = uint8_t(S::DemandeModif);
    // The request itself is now acceptable, so this refusal comes from the missing base alone.
    demande.BasePresente = false;
    EXPECT_EQ(RefusAvantRecherche(demande)->Resultat, R::ConnexionRefusee);
    demande.BasePresente = true;
    // No value means no early refusal: the decision is left to the search and to DeciderLogin.
    EXPECT_FALSE(RefusAvantRecherche(demande).has_value());
    // Without an identification there is no login, and the answer is the one for a login
    // nobody has.
    demande.Authentifiee = false;
    // The answer depends on this flag: in the table above, an unauthenticated request that does
    // have a login gets MotDePasseIncorrect.
    demande.AvecLogin = false;
    EXPECT_EQ(RefusAvantRecherche(demande)->Resultat, R::LoginInconnu);
}

// Both conditions are needed, a server as the program and a guest request. Each of the two refused
// cases breaks just one of them.
TEST(DecisionLogin, OnlyAServersGuestIsLookedUpByTheExtendedLogin)
{
    TypeDemandeLogin demande;
    demande.Demande = uint8_t(S::DemandeInvite);
    demande.Genre = P::GP_Serveur;
    EXPECT_TRUE(ParLoginEtendu(demande));
    demande.Genre = P::GP_Client;
    EXPECT_FALSE(ParLoginEtendu(demande));
    // Put back to a server so that the request is the only difference from the accepted case.
    demande.Genre = P::GP_Serveur;
    demande.Demande = uint8_t(S::DemandeModif);
    EXPECT_FALSE(ParLoginEtendu(demande));
}

// The scan is deferred when the users reach the minimum and at least one other connection is
// waiting. The minimum is inclusive: 4096 users against 4096 are deferred, 4095 are not. A lone
// connection is never deferred, even with 100000 users, since it would make nobody wait.
TEST(DecisionLogin, TheScanLeavesTheLoopThreadOverALargeBaseWhileOthersAreMidHandshake)
{
    struct Cas
    {
        const char* Raison;
        size_t Utilisateurs, Minimum, Autres;
        bool Differe;
    };
    // The extreme minimums act as switches. SIZE_MAX is out of reach of the 100000 users, so the
    // scan stays inline whatever the others do. Zero is reached by an empty base, yet the scan
    // still needs another connection waiting to be deferred.
    const Cas cas[] = {
        {"large base, others waiting", 100000, 4096, 3, true},
        {"at the threshold, one other", 4096, 4096, 1, true},
        {"a lone connection stays inline", 100000, 4096, 0, false},
        {"below the threshold", 4095, 4096, 7, false},
        {"never by default", 100000, SIZE_MAX, 7, false},
        {"always from zero users, with another waiting", 0, 0, 1, true},
        {"always from zero users, alone", 0, 0, 0, false},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(DifererBalayageIdentification(c.Utilisateurs, c.Minimum, c.Autres), c.Differe) << c.Raison;
    }
}

} // namespace orv::essai_decision_login
