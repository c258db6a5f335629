#pragma once
// The assignment of a user to a group on one data server: a user has at most one group on a
// data server. Every reference is required, so a group, data server or user that still has
// assignments cannot be deleted with the checks of the client/server table.
//
// The table also answers who may do what where. The supervisor and the guest are known by
// rule, not by their assignments: the supervisor has the administrators group on every data
// server; the guest never administers a data server, whatever its assignments say. The
// predicates never raise for missing users, groups or servers.

#include "platform/rtti/ChampsDecrits.h"
#include "platform/rtti/TypeInfo.h"
#include "userbase/TableUTI_GroupeUtilisateurs.h"
#include "userbase/TableUTI_ServeurDonnees.h"
#include "userbase/TableUTI_Utilisateur.h"

#include <cstdint>

namespace orv {

struct TypeAffectationUtilisateur
{
    uint32_t Ident = 0;
    uint32_t NumeroServeurDonnees = 0;
    uint32_t NumeroGroupeUtilisateurs = 0;
    uint32_t NumeroUtilisateur = 0;
    bool Synchronise = false;

    bool operator==(const TypeAffectationUtilisateur&) const = default;
};
ORV_DECRIRE_ENREGISTREMENT(TypeAffectationUtilisateur,
                           (Ident, NumeroServeurDonnees, NumeroGroupeUtilisateurs, NumeroUtilisateur, Synchronise))

// The record of a new article: every field zeroed, then marked synchronised.
void InitialiserArticle(TypeAffectationUtilisateur& AArticle);

class TXiAffectationUtilisateur_Base : public TXiClientServeur<TypeAffectationUtilisateur>
{
public:
    // The three tables the assignments refer to; borrowed.
    TXiAffectationUtilisateur_Base(TXiGroupeUtilisateurs* AGroupes, TXiServeurDonnees* AServeursDonnees,
                                   TXiUtilisateur* AUtilisateurs);

    void DeclarerReferencements() override;

    TXiGroupeUtilisateurs* Groupes() const { return FGroupes; }
    TXiServeurDonnees* ServeursDonnees() const { return FServeursDonnees; }
    TXiUtilisateur* Utilisateurs() const { return FUtilisateurs; }
    TIndexComparaison<TypeAffectationUtilisateur>* IndexServeurUtilisateur() const { return FIndexServeurUtilisateur; }
    TIndexComparaison<TypeAffectationUtilisateur>* IndexGroupe() const { return FIndexGroupe; }
    TIndexComparaison<TypeAffectationUtilisateur>* IndexUtilisateur() const { return FIndexUtilisateur; }

protected:
    TXiGroupeUtilisateurs* FGroupes;
    TXiServeurDonnees* FServeursDonnees;
    TXiUtilisateur* FUtilisateurs;
    TIndexComparaison<TypeAffectationUtilisateur>* FIndexServeurUtilisateur = nullptr;
    TIndexComparaison<TypeAffectationUtilisateur>* FIndexGroupe = nullptr;
    TIndexComparaison<TypeAffectationUtilisateur>* FIndexUtilisateur = nullptr;
};

class TXiAffectationUtilisateur : public TXiAffectationUtilisateur_Base
{
public:
    using TXiAffectationUtilisateur_Base::TXiAffectationUtilisateur_Base;

    void InitialiserEnregistrement(TypeAffectationUtilisateur& AArticle) override { InitialiserArticle(AArticle); }

    // Every list answers article numbers in index order, empty when nothing matches.

    // The assignment of the user on the server; 0 when none.
    uint32_t NumeroParServeurEtUtilisateur(uint32_t ANumeroServeurDonnees, uint32_t ANumeroUtilisateur);
    // The same search, the record found copied into AAffectation. When there is none, 0, and
    // AAffectation keeps what the caller gave, with its server and user set to the two numbers.
    uint32_t NumeroAffectation(uint32_t ANumeroUtilisateur, uint32_t ANumeroServeurDonnees,
                               TypeAffectationUtilisateur& AAffectation);
    void ListeParGroupe(uint32_t ANumeroGroupe, TCardinalDynArray& ANumeros);
    // Ordered by user number.
    void ListeParServeur(uint32_t ANumeroServeurDonnees, TCardinalDynArray& ANumeros);
    void ListeParUtilisateur(uint32_t ANumeroUtilisateur, TCardinalDynArray& ANumeros);
    // The users (not the assignments) that have the group on the server, in the order of their
    // assignments' numbers.
    void ListeUtilisateursGroupeServeur(uint32_t ANumeroGroupe, uint32_t ANumeroServeurDonnees,
                                        TCardinalDynArray& ANumeros);
    bool GroupeSansAffectation(uint32_t ANumeroGroupe);

    // The user's group on the server: the administrators group for the supervisor (even on a
    // number that names no server), else the group of its assignment there; 0 when none.
    uint32_t NumeroGroupe(uint32_t ANumeroUtilisateur, uint32_t ANumeroServeurDonnees);
    // NumeroGroupe, with the group's record copied into AGroupe (a new group's record when the
    // number is 0 or names no group).
    uint32_t GetGroupe(uint32_t ANumeroUtilisateur, uint32_t ANumeroServeurDonnees, TypeGroupeUtilisateurs& AGroupe);
    // The level of the user's group on the server; GA_Consult when the user, the group or the
    // assignment is missing.
    TypeGenreAutorisation GenreAutorisation(uint32_t ANumeroUtilisateur, uint32_t ANumeroServeurDonnees);
    // Never the guest; always the supervisor; otherwise the user's group there must be GA_Admin.
    bool EstAdministrateurServeur(uint32_t ANumeroUtilisateur, uint32_t ANumeroServeurDonnees);
    // The supervisor, or a user whose group is GA_Admin on at least one existing data server;
    // this looks at assignments only, so it may answer True for the guest.
    bool EstAdministrateurSurUnServeur(uint32_t ANumeroUtilisateur);
    // The user exists, and is a supervisor or has at least one assignment.
    bool EstAffecte(uint32_t ANumeroUtilisateur);

private:
    // Number 0 names no user, even while the built-in users' numbers are still 0.
    bool EstSuperUtilisateur(uint32_t ANumeroUtilisateur) const;
    bool EstInvite(uint32_t ANumeroUtilisateur) const;
};

} // namespace orv
