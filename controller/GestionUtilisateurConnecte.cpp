/*
 * Holds the identifiers of the user on whose behalf the controller acts, and resolves them against
 * the users table only when a record is needed. Setting the context replaces it whole; the login,
 * the article number and the super-user test then go from the stored ident to an article number,
 * and from there to the record if needed. The login check works apart from this: it neither reads
 * nor changes the context.
 */
#include "controller/GestionUtilisateurConnecte.h"

namespace orv {

namespace {

// A login made from the empty text, which reads back as "": a record never set has nothing to
// decipher and would raise. Made once: every order received sets the context again, and
// ciphering the empty text each time cost a random seed and a digest per call.
const TypeLoginChiffre& LoginVide()
{
    // A function-local static is built on the first call, once even if several threads arrive
    // together.
    static const TypeLoginChiffre vide = [] {
        TypeLoginChiffre login;
        login.SetEnClair(QString());
        return login;
    }();
    return vide;
}

} // namespace

TGestionUtilisateurConnecte::TGestionUtilisateurConnecte(const Ref<IAccesTableUtilisateurs>& ABaseUtilisateurs)
    : FBaseUtilisateurs(ABaseUtilisateurs)
{}

TypeLoginChiffre TGestionUtilisateurConnecte::GetLogin()
{
    TypeUtilisateur utilisateur;
    if (LireUtilisateur(utilisateur))
        return utilisateur.LoginUtilisateur;
    return LoginVide();
}

// Goes from ident to article number to record. Ident 0 means nobody and article number 0 means not
// found, so both end in false without a read.
bool TGestionUtilisateurConnecte::LireUtilisateur(TypeUtilisateur& AUtilisateur)
{
    TXiUtilisateur* utilisateurs = FBaseUtilisateurs ? FBaseUtilisateurs->GetXiUtilisateur() : nullptr;
    if (!utilisateurs || FContexte.IdentUtilisateur == 0)
        return false;
    const uint32_t numero = utilisateurs->NumeroParIdent(FContexte.IdentUtilisateur);
    return numero != 0 && utilisateurs->TryGetArticle(numero, AUtilisateur);
}

uint32_t TGestionUtilisateurConnecte::GetNumeroUtilisateur()
{
    TXiUtilisateur* utilisateurs = FBaseUtilisateurs ? FBaseUtilisateurs->GetXiUtilisateur() : nullptr;
    if (!utilisateurs || FContexte.IdentUtilisateur == 0)
        return 0;
    return utilisateurs->NumeroParIdent(FContexte.IdentUtilisateur);
}

// A non-zero kind selects the extended ident: with IdentUtilisateur 5 and IdentEtendu 12, kind 0
// gives 5 and kind 1 gives 12.
uint32_t TGestionUtilisateurConnecte::GetIdentUtilisateurEffectif()
{
    return FContexte.GenreUtilisateur != 0 ? FContexte.IdentEtendu : FContexte.IdentUtilisateur;
}

void TGestionUtilisateurConnecte::DefinirContexte(int32_t AIdentConnexion, int32_t AIdentConnexionServeur,
                                                  int32_t AIdentComplementaire, TypeStatutConnection AStatut,
                                                  uint8_t AGenreUtilisateur, uint32_t AIdentUtilisateur,
                                                  uint32_t AIdentEtendu)
{
    FContexte = {AIdentConnexion,   AIdentConnexionServeur, AIdentComplementaire, AStatut,
                 AGenreUtilisateur, AIdentUtilisateur,      AIdentEtendu};
}

void TGestionUtilisateurConnecte::DefinirSuperUtilisateur()
{
    // Starting from a fresh context keeps any identifier of the previous user from surviving. The
    // status is set before the base is asked, so it holds even when no super user is found; the
    // user ident then keeps its default.
    FContexte = TypeContexteUtilisateurConnecte();
    FContexte.Statut = TypeStatutConnection::AutoriseModif;
    TXiUtilisateur* utilisateurs = FBaseUtilisateurs ? FBaseUtilisateurs->GetXiUtilisateur() : nullptr;
    TypeUtilisateur super;
    if (utilisateurs && utilisateurs->NumeroSuperUtilisateur() != 0 &&
        utilisateurs->TryGetArticle(utilisateurs->NumeroSuperUtilisateur(), super))
        FContexte.IdentUtilisateur = super.Ident;
}

void TGestionUtilisateurConnecte::Reinitialiser()
{
    FContexte = TypeContexteUtilisateurConnecte();
}

bool TGestionUtilisateurConnecte::EstSuperUtilisateur()
{
    TypeUtilisateur utilisateur;
    return LireUtilisateur(utilisateur) && TXiUtilisateur::EstSuperUtilisateur(utilisateur);
}

bool TGestionUtilisateurConnecte::VerifierLoginMotDePasse(const TypeLoginChiffre& ALogin,
                                                          const TypeMotDePasseChiffre& AMotDePasse,
                                                          TypeResultatReponseLogin& AResultat,
                                                          uint32_t& ANumeroUtilisateur)
{
    // Both outputs get their failure values first, so each early return below already answers
    // LoginInconnu.
    AResultat = TypeResultatReponseLogin::LoginInconnu;
    ANumeroUtilisateur = 0;
    TXiUtilisateur* utilisateurs = FBaseUtilisateurs ? FBaseUtilisateurs->GetXiUtilisateur() : nullptr;
    if (!utilisateurs)
        return false;
    // The number found stays in the output even when the check fails afterwards; only the return
    // value or AResultat tells success.
    ANumeroUtilisateur = utilisateurs->NumeroParLogin(ALogin);
    TypeUtilisateur utilisateur;
    if (ANumeroUtilisateur == 0 || !utilisateurs->TryGetArticle(ANumeroUtilisateur, utilisateur))
        return false;
    const TypeMotDePasseChiffre& attendu = utilisateur.MotDePasse;
    // The comparison gives an order, as for an index, so 0 means equal.
    if (TypeMotDePasseChiffre::ComparerPourIndex(attendu, AMotDePasse, attendu.FModeComparaison) != 0) {
        AResultat = TypeResultatReponseLogin::MotDePasseIncorrect;
        return false;
    }
    AResultat = TypeResultatReponseLogin::LoginOk;
    return true;
}

} // namespace orv
