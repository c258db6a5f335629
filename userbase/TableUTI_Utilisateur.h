#pragma once
// The users. A login is unique with letter case and accents ignored, and the pair of name and
// first name is unique with letter case ignored. The supervisor and the guest are default
// articles, which cannot be deleted.
//
// Logins are kept ciphered. The login index compares them under mode 3 through the collation
// key each stored login keeps of its clear text (foundation/MotDePasseChiffre.h): the key is
// made at the first comparison of the article's login and made again only when the article's
// login or the mode changes, so searching the index deciphers each stored login once rather
// than at every comparison. A table read as a batch sorts by keys it does not keep.

#include "foundation/EnsembleCardinal.h"
#include "foundation/MotDePasseChiffre.h"
#include "foundation/TexteCompact.h"
#include "userbase/TableCP_Orpheal.h"
#include "userbase/Type_GenreUtilisateur.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <memory>
#include <string>

namespace orv {

// The texts are kept as stored (foundation/TexteCompact.h): a loaded base holds many users
// whose texts are seldom read; reading one decodes it. The Booleans sit beside the kind, in
// what was padding after it (120 bytes a user where it took 128); the description below keeps
// the fields' order, which the orders and the stored forms follow.
struct TypeUtilisateur
{
    uint32_t Ident = 0;
    TypeGenreUtilisateur GenreUtilisateur = TypeGenreUtilisateur::GU_SuperUtilisateur;
    bool MDPModifiable = false;
    bool AdminPotentiel = false;
    bool Synchronise = false;
    TTexteCompact Civilite;
    TTexteCompact Nom; // for the built-in users, their display name
    TTexteCompact Prenom;
    TypeLoginChiffre LoginUtilisateur;
    TypeMotDePasseChiffre MotDePasse;
    TTexteCompact Email;
    TTexteCompact NumTelephoneFixe;
    TTexteCompact NumTelephonePortable;
    TTexteCompact IdentifiantLDAP;
    TTexteCompact IdentifiantCAS;
    uint32_t NumeroOrpheal = 0; // none allowed

    // Ciphered values as stored; see TComparaisonStockee.
    bool operator==(const TypeUtilisateur& A) const;
};
ORV_DECRIRE_ENREGISTREMENT(TypeUtilisateur,
                           (Ident, GenreUtilisateur, Civilite, Nom, Prenom, LoginUtilisateur, MotDePasse, MDPModifiable,
                            AdminPotentiel, Email, NumTelephoneFixe, NumTelephonePortable, IdentifiantLDAP,
                            IdentifiantCAS, NumeroOrpheal, Synchronise))

static_assert(sizeof(TypeUtilisateur) == 120);

inline bool TypeUtilisateur::operator==(const TypeUtilisateur& A) const
{
    return MemesChamps(*this, A, TComparaisonStockee());
}

// The record of a new article: zeroed, then an ordinary user who may become an administrator,
// with a login and a password set from the empty text, marked synchronised.
void InitialiserArticle(TypeUtilisateur& AArticle);
// The same with the login and the password left empty, unciphered: for a record whose stored
// form gives both.
void InitialiserArticleSansValeursChiffrees(TypeUtilisateur& AArticle);
// How a user is named on screen: civility, name and first name, trimmed; the login in clear
// when the name is empty.
QString LibelleUtilisateur(const TypeUtilisateur& AUtilisateur);
// The order of the login index: the clear texts under mode 3 (case and accents ignored).
int ComparerLoginsPourIndex(const TypeLoginChiffre& AGauche, const TypeLoginChiffre& ADroite);

// A load checks that each stored login deciphers, then files the article in the login index,
// which needs the login's clear text for its sort key: the check hands the clear bytes over
// here (the key is made from them at once and they are not kept), and the index takes the key
// when it files the article whose login has those ciphered bytes, so that the login is
// deciphered once. Only the last login checked on the thread is held.
void RetenirCleTriLoginLu(const TOctetsCompacts& AChiffre, const char* AOctets, qsizetype ATaille);
// The key held for that ciphered login, appended to AClef and forgotten; False, AClef as it was,
// when none is held for it. AAvecCle: whether the key could be made (a text without a key).
bool PrendreCleTriLoginLu(const TOctetsCompacts& AChiffre, std::string& AClef, bool& AAvecCle);

// The identification keys of a loaded base's users are made from their logins in clear. A load
// of a large batch deciphers every login once more at its end, on several threads, for the
// login index's sort keys: the keys are made there too, from the same clear text, so that the
// server neither deciphers every login again after the load nor makes its first identification
// wait for 100,000 keys. How a key is made belongs to the server: it says so here once, before
// any load (DefinirFabriqueClesLogins), and no load makes keys before.
struct TFabriqueClesLogins
{
    // What the keys are for (the server's AES engine): whoever takes them checks it.
    uint32_t Marque = 0;
    // The bytes of one form's key; the two forms are kept apart, each at that alignment.
    size_t TailleEntree = 0;
    size_t Alignement = 16;
    // Writes both forms' keys of the login whose clear UTF-8 bytes are given; called on any
    // thread, several at once. It may raise: that user's keys are then left to the server.
    void (*Faire)(const char* AOctets, qsizetype ATaille, uint8_t* AForme0, uint8_t* AForme1) = nullptr;
};
// Nil (the default) makes none.
void DefinirFabriqueClesLogins(const TFabriqueClesLogins* AFabrique);
const TFabriqueClesLogins* FabriqueClesLogins();

// The keys a load made, by article number, each with a print of the ciphered login it was
// made from: a key is given only for the same stored bytes, so that a login changed since the
// load (by whatever path) is never looked for under its old key. Wiped when freed.
class TClesLoginsLot
{
public:
    TClesLoginsLot(const TFabriqueClesLogins& AFabrique, size_t ACapacite);
    ~TClesLoginsLot();
    TClesLoginsLot(const TClesLoginsLot&) = delete;
    TClesLoginsLot& operator=(const TClesLoginsLot&) = delete;

    const TFabriqueClesLogins& Fabrique() const { return FFabrique; }
    size_t Capacite() const { return FCapacite; }
    // Makes the keys of article ANumero (nothing beyond the capacity, or when the maker
    // raises); distinct numbers may be made on distinct threads at once.
    void Faire(uint32_t ANumero, QByteArrayView AChiffre, const char* AClair, qsizetype ATaille) noexcept;
    // The key of that form made for ANumero from these very ciphered bytes; nil otherwise.
    const uint8_t* Cle(uint32_t ANumero, size_t AForme, QByteArrayView AChiffre) const noexcept;
    // How many numbers hold keys.
    size_t NombreFaites() const noexcept;

private:
    static uint64_t Empreinte(QByteArrayView AChiffre) noexcept;
    TFabriqueClesLogins FFabrique;
    size_t FCapacite = 0;
    size_t FPas = 0;
    size_t FTailleBloc = 0;
    uint8_t* FCles[2] = {nullptr, nullptr};
    // 0: no key made for that number.
    std::unique_ptr<uint64_t[]> FEmpreintes;
};

class THookClesLoginsLot;

class TXiUtilisateur_Base : public TXiClientServeur<TypeUtilisateur>
{
public:
    // The online accounts the users may be linked to; borrowed.
    explicit TXiUtilisateur_Base(TXiOrpheal* AOrpheal);

    void DeclarerReferencements() override;

    // A unique index of AXi, whose records are TypeUtilisateur, in the login index's order; the
    // table owns it.
    static TIndexComparaison<TypeUtilisateur>* CreerIndexLogin(TCustomXi* AXi);

    TXiOrpheal* Orpheal() const { return FOrpheal; }
    TIndexComparaison<TypeUtilisateur>* IndexLogin() const { return FIndexLogin; }
    TIndexComparaison<TypeUtilisateur>* IndexNom() const { return FIndexNom; }
    TIndexComparaison<TypeUtilisateur>* IndexGenreUtilisateur() const { return FIndexGenreUtilisateur; }
    TIndexComparaison<TypeUtilisateur>* IndexNumeroOrpheal() const { return FIndexNumeroOrpheal; }
    TIndexComparaison<TypeUtilisateur>* IndexIdentifiantCAS() const { return FIndexIdentifiantCAS; }
    // The identification keys the last load of this table made (see TFabriqueClesLogins),
    // handed over once; nil when it made none.
    std::unique_ptr<TClesLoginsLot> PrendreClesLoginsLot();

protected:
    // The constructor of the clones that hold the state at a transaction's start: no index.
    TXiUtilisateur_Base(TypeClone, const TXiUtilisateur_Base& AOriginal);

    TXiOrpheal* FOrpheal;
    TIndexComparaison<TypeUtilisateur>* FIndexLogin = nullptr;
    TIndexComparaison<TypeUtilisateur>* FIndexNom = nullptr;
    TIndexComparaison<TypeUtilisateur>* FIndexGenreUtilisateur = nullptr;
    TIndexComparaison<TypeUtilisateur>* FIndexNumeroOrpheal = nullptr;
    TIndexComparaison<TypeUtilisateur>* FIndexIdentifiantCAS = nullptr;
    // Owned by the table as its hooks are; nil in the clones.
    THookClesLoginsLot* FHookClesLogins = nullptr;
};

class TXiUtilisateur : public TXiUtilisateur_Base
{
    ORV_XI_CLONE(TXiUtilisateur)
public:
    using TXiUtilisateur_Base::TXiUtilisateur_Base;
    TXiUtilisateur(TypeClone, const TXiUtilisateur& AOriginal);

    // The default articles and the built-in users' numbers follow transactions.
    void AffecterEtat(const TCustomXi& AAutre) override;
    // Neither for a default article.
    bool ModificationAutorisee(uint32_t ANumero) override;
    bool SuppressionAutorisee(uint32_t ANumero) override;
    // Forgets the built-in users' numbers and the default articles too.
    void Vider() override;
    void InitialiserEnregistrement(TypeUtilisateur& AArticle) override { InitialiserArticle(AArticle); }

    // No effect when the number is there already.
    void AjouterArticleParDefaut(uint32_t ANumero);
    const TypeEnsembleCardinal& ArticlesParDefaut() const { return FArticlesParDefaut; }
    // 0 until the built-in users are made.
    uint32_t NumeroSuperUtilisateur() const { return FNumeroSuperUtilisateur; }
    void SetNumeroSuperUtilisateur(uint32_t ANumero);
    uint32_t NumeroInvite() const { return FNumeroInvite; }
    void SetNumeroInvite(uint32_t ANumero);

    static bool EstSuperUtilisateur(const TypeUtilisateur& AUtilisateur);
    // False for a missing user.
    bool EstAdminPotentiel(uint32_t ANumero) const;
    // The user whose login equals ALogin, 0 when none. The index finds the login equal with
    // case and accents ignored; unless ALogin itself compares in that mode, the stored login
    // must then also equal it under the union of both logins' modes: an ordinary login finds
    // one that differs only by case, not one that differs by an accent.
    uint32_t NumeroParLogin(const TypeLoginChiffre& ALogin);
    // For a missing user, a login set from the empty text.
    void GetLogin(uint32_t ANumero, TypeLoginChiffre& ALogin) const;
    void GetLoginParIdent(uint32_t AIdent, TypeLoginChiffre& ALogin);
    // Empty for a missing user.
    QString LibelleUtilisateur(uint32_t ANumero) const;

private:
    TypeEnsembleCardinal FArticlesParDefaut;
    uint32_t FNumeroSuperUtilisateur = 0;
    uint32_t FNumeroInvite = 0;
};

} // namespace orv
