/*
 * Keeps the groups with their indexes, and protects the built-in ones through a set of default
 * article numbers. The base table decides first whether a change or deletion is allowed, and the
 * set can only add a refusal. That set and the administrators group's number live outside the
 * records, so they must be copied with the state and reset on emptying.
 */
#include "userbase/TableUTI_GroupeUtilisateurs.h"

namespace orv {

void InitialiserArticle(TypeGroupeUtilisateurs& AArticle)
{
    AArticle = TypeGroupeUtilisateurs{};
    // Replaces the GA_Admin that the struct starts with; without this line a new group would have
    // administrator level.
    AArticle.Autorisations = TypeGenreAutorisation::GA_Modif;
    AArticle.DelaiDeconnexion = 900;
    AArticle.Synchronise = true;
}

// ---- TXiGroupeUtilisateurs_Base ----------------------------------------------------------

TXiGroupeUtilisateurs_Base::TXiGroupeUtilisateurs_Base(TXiOrpheal* AOrpheal) : FOrpheal(AOrpheal)
{
    FIndexNom = CreerIndex(true, {QStringLiteral("Nom")});
    FIndexAutorisations = CreerIndex(false, {QStringLiteral("Autorisations")});
    FIndexNumeroOrpheal = CreerIndex(false, {QStringLiteral("NumeroOrpheal")});
}

// The clone shares the borrowed accounts table and leaves its index pointers null, so searches
// such as NumeroParNom cannot be made on it.
TXiGroupeUtilisateurs_Base::TXiGroupeUtilisateurs_Base(TypeClone, const TXiGroupeUtilisateurs_Base& AOriginal)
    : TXiClientServeur<TypeGroupeUtilisateurs>(TypeClone{}, AOriginal), FOrpheal(AOriginal.FOrpheal)
{}

void TXiGroupeUtilisateurs_Base::DeclarerReferencements()
{
    TXiClientServeur<TypeGroupeUtilisateurs>::DeclarerReferencements();
    // The true makes the link optional: 0 means no account.
    DeclarerReferencement(QStringLiteral("NumeroOrpheal"), FOrpheal, true);
}

// ---- TXiGroupeUtilisateurs ---------------------------------------------------------------

TXiGroupeUtilisateurs::TXiGroupeUtilisateurs(TypeClone, const TXiGroupeUtilisateurs& AOriginal)
    : TXiGroupeUtilisateurs_Base(TypeClone{}, AOriginal)
{}

void TXiGroupeUtilisateurs::AffecterEtat(const TCustomXi& AAutre)
{
    TXiGroupeUtilisateurs_Base::AffecterEtat(AAutre);
    // The cast is unchecked: AAutre must really be a TXiGroupeUtilisateurs.
    const auto& autre = static_cast<const TXiGroupeUtilisateurs&>(AAutre);
    // Both fields must be copied here, as the base knows neither; a field added to this class
    // needs the same, or a rollback would leave it unrestored.
    FArticlesParDefaut = autre.FArticlesParDefaut;
    FNumeroGroupeAdministrateurs = autre.FNumeroGroupeAdministrateurs;
}

bool TXiGroupeUtilisateurs::ModificationAutorisee(uint32_t ANumero)
{
    return TXiGroupeUtilisateurs_Base::ModificationAutorisee(ANumero) && !FArticlesParDefaut.Contains(ANumero);
}

bool TXiGroupeUtilisateurs::SuppressionAutorisee(uint32_t ANumero)
{
    return TXiGroupeUtilisateurs_Base::SuppressionAutorisee(ANumero) && !FArticlesParDefaut.Contains(ANumero);
}

void TXiGroupeUtilisateurs::Vider()
{
    TXiGroupeUtilisateurs_Base::Vider();
    FNumeroGroupeAdministrateurs = 0;
    FArticlesParDefaut.Clear();
}

void TXiGroupeUtilisateurs::AjouterArticleParDefaut(uint32_t ANumero)
{
    // A level still pending saves the state before it changes, so that its rollback restores it.
    ConcretiserSiNecessaire();
    FArticlesParDefaut.Add(ANumero);
}

void TXiGroupeUtilisateurs::SetNumeroGroupeAdministrateurs(uint32_t ANumero)
{
    // Must precede the assignment, for the reason given in AjouterArticleParDefaut: otherwise the
    // saved state would already hold the new number.
    ConcretiserSiNecessaire();
    FNumeroGroupeAdministrateurs = ANumero;
}

uint32_t TXiGroupeUtilisateurs::NumeroParNom(const QString& ANom)
{
    TypeGroupeUtilisateurs cle;
    cle.Nom = ANom;
    return FIndexNom->Chercher(cle);
}

bool TXiGroupeUtilisateurs::EstGroupeAdministrateurs(uint32_t ANumero) const
{
    TypeGroupeUtilisateurs groupe;
    // Raises for a missing group, so the level below is read only from a record that was found.
    // The answer depends on the level, not on FNumeroGroupeAdministrateurs: several groups may
    // qualify.
    GetArticle(ANumero, groupe);
    return groupe.Autorisations == TypeGenreAutorisation::GA_Admin;
}

} // namespace orv
