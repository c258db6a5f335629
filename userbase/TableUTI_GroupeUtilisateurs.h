#pragma once
// The groups of users (the screens' profiles): the rights an assignment gives a user on a data
// server. A group name is unique, letter case ignored. The built-in groups are default
// articles, which may be neither deleted nor renamed; the administrators group is one of them.

#include "foundation/EnsembleCardinal.h"
#include "platform/rtti/TableauStatique.h"
#include "userbase/TableCP_Orpheal.h"
#include "userbase/Type_GenreAutorisation.h"
#include "userbase/Type_GenreClientMetier.h"

namespace orv {

// For each kind of business client, whether members may connect with it.
using TypeConnexionAutoriseeGenreClientMetier = TTableauEnum<TypeGenreClientMetier, bool>;
// For each kind of business client, the members' functional rights, encoded as bytes.
using TypeDroitsGenreClientMetier = TTableauEnum<TypeGenreClientMetier, std::vector<uint8_t>>;

struct TypeGroupeUtilisateurs
{
    uint32_t Ident = 0;
    QString Nom;
    TypeGenreAutorisation Autorisations = TypeGenreAutorisation::GA_Admin;
    TypeConnexionAutoriseeGenreClientMetier ConnexionAutorisee;
    TypeDroitsGenreClientMetier Droits;
    bool DeconnexionAuto = false;
    uint32_t DelaiDeconnexion = 0; // seconds
    bool Synchronise = false;
    uint32_t NumeroOrpheal = 0; // none allowed

    bool operator==(const TypeGroupeUtilisateurs&) const = default;
};
ORV_DECRIRE_ENREGISTREMENT(TypeGroupeUtilisateurs, (Ident, Nom, Autorisations, ConnexionAutorisee, Droits,
                                                    DeconnexionAuto, DelaiDeconnexion, Synchronise, NumeroOrpheal))

// The record of a new article: zeroed, then modification rights, a fifteen-minute
// disconnection delay (not switched on) and the synchronised mark.
void InitialiserArticle(TypeGroupeUtilisateurs& AArticle);

class TXiGroupeUtilisateurs_Base : public TXiClientServeur<TypeGroupeUtilisateurs>
{
public:
    // The online accounts the groups may be linked to; borrowed.
    explicit TXiGroupeUtilisateurs_Base(TXiOrpheal* AOrpheal);

    void DeclarerReferencements() override;

    TXiOrpheal* Orpheal() const { return FOrpheal; }
    TIndexComparaison<TypeGroupeUtilisateurs>* IndexNom() const { return FIndexNom; }
    TIndexComparaison<TypeGroupeUtilisateurs>* IndexAutorisations() const { return FIndexAutorisations; }
    TIndexComparaison<TypeGroupeUtilisateurs>* IndexNumeroOrpheal() const { return FIndexNumeroOrpheal; }

protected:
    // The constructor of the clones that hold the state at a transaction's start: no index.
    TXiGroupeUtilisateurs_Base(TypeClone, const TXiGroupeUtilisateurs_Base& AOriginal);

    TXiOrpheal* FOrpheal;
    TIndexComparaison<TypeGroupeUtilisateurs>* FIndexNom = nullptr;
    TIndexComparaison<TypeGroupeUtilisateurs>* FIndexAutorisations = nullptr;
    TIndexComparaison<TypeGroupeUtilisateurs>* FIndexNumeroOrpheal = nullptr;
};

class TXiGroupeUtilisateurs : public TXiGroupeUtilisateurs_Base
{
    ORV_XI_CLONE(TXiGroupeUtilisateurs)
public:
    using TXiGroupeUtilisateurs_Base::TXiGroupeUtilisateurs_Base;
    TXiGroupeUtilisateurs(TypeClone, const TXiGroupeUtilisateurs& AOriginal);

    // The default articles and the administrators group's number follow transactions.
    void AffecterEtat(const TCustomXi& AAutre) override;
    // Neither for a default article.
    bool ModificationAutorisee(uint32_t ANumero) override;
    bool SuppressionAutorisee(uint32_t ANumero) override;
    // Forgets the default articles too: a number kept from before would protect whatever
    // ordinary group receives it after a refill.
    void Vider() override;
    void InitialiserEnregistrement(TypeGroupeUtilisateurs& AArticle) override { InitialiserArticle(AArticle); }

    // No effect when the number is there already.
    void AjouterArticleParDefaut(uint32_t ANumero);
    const TypeEnsembleCardinal& ArticlesParDefaut() const { return FArticlesParDefaut; }
    // 0 until the built-in groups are made.
    uint32_t NumeroGroupeAdministrateurs() const { return FNumeroGroupeAdministrateurs; }
    void SetNumeroGroupeAdministrateurs(uint32_t ANumero);
    // 0 when none; letter case ignored.
    uint32_t NumeroParNom(const QString& ANom);
    // Whether the group's level is GA_Admin; EExceptionArticleInexistant for a missing group.
    bool EstGroupeAdministrateurs(uint32_t ANumero) const;

private:
    TypeEnsembleCardinal FArticlesParDefaut;
    uint32_t FNumeroGroupeAdministrateurs = 0;
};

} // namespace orv
