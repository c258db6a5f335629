#pragma once
// Two client/server tables for tests: groups, which may have a parent group, and members, who
// belong to a group (by number), may have a sponsor (a member, by ident) and invitations to two
// groups (by number, none allowed).

#include "tables/memory/Xi.h"

#include <array>

namespace orv {

namespace essai_cs {

struct TypeGroupe
{
    uint32_t Ident = 0;
    QString Nom;
    uint32_t Parent = 0; // a group of this table, by number, none allowed
    bool operator==(const TypeGroupe&) const = default;
};
BOOST_DESCRIBE_STRUCT(TypeGroupe, (), (Ident, Nom, Parent))

struct TypeMembre
{
    uint32_t ident = 0;
    QString Login;
    uint32_t Groupe = 0;               // a group by number, required
    uint32_t Parrain = 0;              // a member by ident, none allowed
    std::array<uint32_t, 2> Invites{}; // groups by number, none allowed
    bool operator==(const TypeMembre&) const = default;
};
BOOST_DESCRIBE_STRUCT(TypeMembre, (), (ident, Login, Groupe, Parrain, Invites))

// Names are unique.
class TXiGroupes : public TXiClientServeur<TypeGroupe>
{
public:
    TXiGroupes() { ParNom = CreerIndex(true, {QStringLiteral("Nom")}); }
    void DeclarerReferencements() override { DeclarerReferencement(QStringLiteral("Parent"), this, true); }
    TIndexComparaison<TypeGroupe>* ParNom;
};

class TXiMembres : public TXiClientServeur<TypeMembre>
{
public:
    explicit TXiMembres(TXiGroupes* AGroupes) : Groupes(AGroupes) {}
    void DeclarerReferencements() override
    {
        DeclarerReferencement(QStringLiteral("Groupe"), Groupes, false);
        DeclarerReferencement(QStringLiteral("Parrain"), this, true, true);
        DeclarerReferencement(QStringLiteral("Invites[*]"), Groupes, true);
    }
    TXiGroupes* Groupes;
};

// Checked creations and reads on the two tables.
struct TAccesEssai
{
    TXiGroupes* Groupes = nullptr;
    TXiMembres* Membres = nullptr;

    uint32_t Groupe(const char* ANom, uint32_t AParent = 0) const
    {
        TypeGroupe g;
        g.Nom = QString::fromLatin1(ANom);
        g.Parent = AParent;
        return Groupes->CreerArticle(g);
    }
    uint32_t Membre(const char* ALogin, uint32_t AGroupe, uint32_t AParrain = 0,
                    std::array<uint32_t, 2> AInvites = {}) const
    {
        TypeMembre m;
        m.Login = QString::fromLatin1(ALogin);
        m.Groupe = AGroupe;
        m.Parrain = AParrain;
        m.Invites = AInvites;
        return Membres->CreerArticle(m);
    }
    TypeMembre LireMembre(uint32_t ANumero) const
    {
        TypeMembre m;
        Membres->GetArticle(ANumero, m);
        return m;
    }
    TypeGroupe LireGroupe(uint32_t ANumero) const
    {
        TypeGroupe g;
        Groupes->GetArticle(ANumero, g);
        return g;
    }
};

} // namespace essai_cs

} // namespace orv
