/*
 * Finds a user's group on a data server through the assignments, and derives access levels from
 * that group. Three indexes serve the searches: server with user, group alone, and user alone. The
 * single lookups fill a key record and search an index, and the level questions then read the
 * group's record from the groups table. The supervisor is recognised by number or record before
 * assignments are consulted, since it needs none.
 */
#include "userbase/TableUTI_AffectationUtilisateur.h"

namespace orv {

void InitialiserArticle(TypeAffectationUtilisateur& AArticle)
{
    AArticle = TypeAffectationUtilisateur{};
    AArticle.Synchronise = true;
}

// ---- TXiAffectationUtilisateur_Base ------------------------------------------------------

TXiAffectationUtilisateur_Base::TXiAffectationUtilisateur_Base(TXiGroupeUtilisateurs* AGroupes,
                                                               TXiServeurDonnees* AServeursDonnees,
                                                               TXiUtilisateur* AUtilisateurs)
    : FGroupes(AGroupes), FServeursDonnees(AServeursDonnees), FUtilisateurs(AUtilisateurs)
{
    // The true makes the pair unique, which is what limits a user to one group per server. The
    // server comes first so that the index can also be searched by server alone.
    FIndexServeurUtilisateur =
        CreerIndex(true, {QStringLiteral("NumeroServeurDonnees"), QStringLiteral("NumeroUtilisateur")});
    FIndexGroupe = CreerIndex(false, {QStringLiteral("NumeroGroupeUtilisateurs")});
    // Needed besides the pair index, where the user is the second field and cannot be searched
    // alone.
    FIndexUtilisateur = CreerIndex(false, {QStringLiteral("NumeroUtilisateur")});
}

void TXiAffectationUtilisateur_Base::DeclarerReferencements()
{
    TXiClientServeur<TypeAffectationUtilisateur>::DeclarerReferencements();
    // The false marks the reference as required: 0 is not accepted as "none", unlike a group's
    // link to an online account.
    DeclarerReferencement(QStringLiteral("NumeroGroupeUtilisateurs"), FGroupes, false);
    DeclarerReferencement(QStringLiteral("NumeroServeurDonnees"), FServeursDonnees, false);
    DeclarerReferencement(QStringLiteral("NumeroUtilisateur"), FUtilisateurs, false);
}

// ---- TXiAffectationUtilisateur -----------------------------------------------------------

bool TXiAffectationUtilisateur::EstSuperUtilisateur(uint32_t ANumeroUtilisateur) const
{
    // Without the test on 0, user 0 would match a supervisor number still at 0, and NumeroGroupe
    // would hand it the administrators group.
    return ANumeroUtilisateur != 0 && ANumeroUtilisateur == FUtilisateurs->NumeroSuperUtilisateur();
}

bool TXiAffectationUtilisateur::EstInvite(uint32_t ANumeroUtilisateur) const
{
    return ANumeroUtilisateur != 0 && ANumeroUtilisateur == FUtilisateurs->NumeroInvite();
}

uint32_t TXiAffectationUtilisateur::NumeroParServeurEtUtilisateur(uint32_t ANumeroServeurDonnees,
                                                                  uint32_t ANumeroUtilisateur)
{
    TypeAffectationUtilisateur cle;
    cle.NumeroServeurDonnees = ANumeroServeurDonnees;
    cle.NumeroUtilisateur = ANumeroUtilisateur;
    return FIndexServeurUtilisateur->Chercher(cle);
}

uint32_t TXiAffectationUtilisateur::NumeroAffectation(uint32_t ANumeroUtilisateur, uint32_t ANumeroServeurDonnees,
                                                      TypeAffectationUtilisateur& AAffectation)
{
    // The caller's record serves as the search key and then receives the result, so its other
    // fields need no preparation.
    AAffectation.NumeroServeurDonnees = ANumeroServeurDonnees;
    AAffectation.NumeroUtilisateur = ANumeroUtilisateur;
    return FIndexServeurUtilisateur->ChercherEtLire(AAffectation);
}

void TXiAffectationUtilisateur::ListeParGroupe(uint32_t ANumeroGroupe, TCardinalDynArray& ANumeros)
{
    TypeAffectationUtilisateur cle;
    cle.NumeroGroupeUtilisateurs = ANumeroGroupe;
    ANumeros = FIndexGroupe->ChercherNumeros(cle);
}

void TXiAffectationUtilisateur::ListeParServeur(uint32_t ANumeroServeurDonnees, TCardinalDynArray& ANumeros)
{
    TypeAffectationUtilisateur cle;
    cle.NumeroServeurDonnees = ANumeroServeurDonnees;
    // The 1 limits the comparison to the index's first field, the server; the key's user number,
    // left at 0, plays no part.
    ANumeros = FIndexServeurUtilisateur->ChercherNumeros(cle, 1);
}

void TXiAffectationUtilisateur::ListeParUtilisateur(uint32_t ANumeroUtilisateur, TCardinalDynArray& ANumeros)
{
    TypeAffectationUtilisateur cle;
    cle.NumeroUtilisateur = ANumeroUtilisateur;
    ANumeros = FIndexUtilisateur->ChercherNumeros(cle);
}

void TXiAffectationUtilisateur::ListeUtilisateursGroupeServeur(uint32_t ANumeroGroupe, uint32_t ANumeroServeurDonnees,
                                                               TCardinalDynArray& ANumeros)
{
    TypeListeCardinal utilisateurs;
    TypeAffectationUtilisateur affectation;
    TCardinalDynArray affectations;
    ListeParGroupe(ANumeroGroupe, affectations);
    // Example: the group has assignments 10 (server 1, user 7), 11 (server 2, user 7) and 12
    // (server 1, user 9); asking for server 1 gives 7 and 9. No user comes twice, because server
    // and user are unique together.
    for (const uint32_t numero : affectations)
        if (TryGetArticle(numero, affectation) && affectation.NumeroServeurDonnees == ANumeroServeurDonnees)
            utilisateurs.Append(affectation.NumeroUtilisateur);
    ANumeros = utilisateurs.Items();
}

bool TXiAffectationUtilisateur::GroupeSansAffectation(uint32_t ANumeroGroupe)
{
    TypeAffectationUtilisateur cle;
    cle.NumeroGroupeUtilisateurs = ANumeroGroupe;
    return FIndexGroupe->Chercher(cle) == 0;
}

uint32_t TXiAffectationUtilisateur::NumeroGroupe(uint32_t ANumeroUtilisateur, uint32_t ANumeroServeurDonnees)
{
    // Comes before the search because the supervisor's group is a rule: any assignment it has is
    // ignored.
    if (EstSuperUtilisateur(ANumeroUtilisateur))
        return FGroupes->NumeroGroupeAdministrateurs();
    TypeAffectationUtilisateur affectation;
    const uint32_t numero = NumeroAffectation(ANumeroUtilisateur, ANumeroServeurDonnees, affectation);
    return numero != 0 ? affectation.NumeroGroupeUtilisateurs : 0;
}

uint32_t TXiAffectationUtilisateur::GetGroupe(uint32_t ANumeroUtilisateur, uint32_t ANumeroServeurDonnees,
                                              TypeGroupeUtilisateurs& AGroupe)
{
    const uint32_t numero = NumeroGroupe(ANumeroUtilisateur, ANumeroServeurDonnees);
    // The read below does not initialise the record itself, so it is prepared here, which also
    // covers the case of number 0.
    FGroupes->InitialiserEnregistrement(AGroupe);
    // Resets the record after a failed read, but the number is still returned; a caller must check
    // for itself that the group exists.
    if (numero != 0 && !FGroupes->TryGetArticleSansInit(numero, AGroupe))
        FGroupes->InitialiserEnregistrement(AGroupe);
    return numero;
}

TypeGenreAutorisation TXiAffectationUtilisateur::GenreAutorisation(uint32_t ANumeroUtilisateur,
                                                                   uint32_t ANumeroServeurDonnees)
{
    // NumeroGroupe does not check that the user exists, so a leftover assignment could otherwise
    // give a missing user a level.
    if (!FUtilisateurs->Existe(ANumeroUtilisateur))
        return TypeGenreAutorisation::GA_Consult;
    // A group number that names no group (a copy made without reference checks) gives the
    // weakest level, not the level of a new group's record, which is GA_Modif.
    TypeGroupeUtilisateurs groupe;
    const uint32_t numero = GetGroupe(ANumeroUtilisateur, ANumeroServeurDonnees, groupe);
    // Example: an assignment naming missing group 12 makes GetGroupe return 12 with a GA_Modif
    // record; only the Existe test turns that into GA_Consult.
    if (numero == 0 || !FGroupes->Existe(numero))
        return TypeGenreAutorisation::GA_Consult;
    return groupe.Autorisations;
}

bool TXiAffectationUtilisateur::EstAdministrateurServeur(uint32_t ANumeroUtilisateur, uint32_t ANumeroServeurDonnees)
{
    if (EstInvite(ANumeroUtilisateur))
        return false;
    if (EstSuperUtilisateur(ANumeroUtilisateur))
        return true;
    TypeAffectationUtilisateur affectation;
    if (NumeroAffectation(ANumeroUtilisateur, ANumeroServeurDonnees, affectation) == 0)
        return false;
    TypeGroupeUtilisateurs groupe;
    // The order of the two tests matters: a TypeGroupeUtilisateurs starts at GA_Admin by default,
    // so its level may be read only once the group has been found.
    return FGroupes->TryGetArticle(affectation.NumeroGroupeUtilisateurs, groupe) &&
           groupe.Autorisations == TypeGenreAutorisation::GA_Admin;
}

bool TXiAffectationUtilisateur::EstAdministrateurSurUnServeur(uint32_t ANumeroUtilisateur)
{
    if (EstSuperUtilisateur(ANumeroUtilisateur))
        return true;
    // The user's own assignments rather than every data server: the same answer, without a
    // search per server.
    TCardinalDynArray affectations;
    ListeParUtilisateur(ANumeroUtilisateur, affectations);
    TypeAffectationUtilisateur affectation;
    TypeGroupeUtilisateurs groupe;
    // The two records are reused from one turn to the next, so each test relies on the one before
    // having filled them. An assignment whose server or group is missing is passed over, and the
    // first one that qualifies ends the search.
    for (const uint32_t numero : affectations)
        if (TryGetArticle(numero, affectation) && FServeursDonnees->Existe(affectation.NumeroServeurDonnees) &&
            FGroupes->TryGetArticle(affectation.NumeroGroupeUtilisateurs, groupe) &&
            groupe.Autorisations == TypeGenreAutorisation::GA_Admin)
            return true;
    return false;
}

bool TXiAffectationUtilisateur::EstAffecte(uint32_t ANumeroUtilisateur)
{
    TypeUtilisateur utilisateur;
    // The record is read, rather than just checked for existence, because the supervisor test that
    // follows takes a record and not a number.
    if (!FUtilisateurs->TryGetArticle(ANumeroUtilisateur, utilisateur))
        return false;
    if (TXiUtilisateur::EstSuperUtilisateur(utilisateur))
        return true;
    TypeAffectationUtilisateur cle;
    cle.NumeroUtilisateur = ANumeroUtilisateur;
    // One match is enough, so this asks for the first number instead of building the list. The
    // assignment's server and group are not checked.
    return FIndexUtilisateur->Chercher(cle) != 0;
}

} // namespace orv
