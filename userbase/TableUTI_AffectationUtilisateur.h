#pragma once
// The assignment of a user to a group on one data server: a user has at most one group on a
// data server. Every reference is required.

#include "platform/rtti/TypeInfo.h"

#include <boost/describe/class.hpp>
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
BOOST_DESCRIBE_STRUCT(TypeAffectationUtilisateur, (),
                      (Ident, NumeroServeurDonnees, NumeroGroupeUtilisateurs, NumeroUtilisateur, Synchronise))

// The record of a new article: every field zeroed, then marked synchronised.
void InitialiserArticle(TypeAffectationUtilisateur& AArticle);

} // namespace orv
