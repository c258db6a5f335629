/*
 * Checks the context of the connected user against a small user base built afresh for each test.
 * The context stores idents, a status and a kind of user, while number, login and super user
 * status are looked up in the base through an access object whose table a test can take away. From
 * there the tests cover setting, reading and resetting the context, checking a login with its
 * password, restoring the context when a scope ends, and finding the manager through the process's
 * register of extensions.
 */
#include "controller/GestionUtilisateurConnecte.h"
#include "userbase/tests/TablesEssaiUTI.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_uti;

namespace {

// The user base as the context sees it: a table that a test may take away or replace.
class TAccesEssai : public TObjetInterfacable, public IAccesTableUtilisateurs
{
    ORV_CLASSE(TAccesEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IAccesTableUtilisateurs)
public:
    // A plain pointer, not owned here. Null plays the part of a base that is not there.
    TXiUtilisateur* GetXiUtilisateur() override { return Table; }
    TXiUtilisateur* Table = nullptr;
};

// The comparison mode travels with the password. Exact is the default, and a base user created
// with the other mode has a password that ignores case.
TypeMotDePasseChiffre MotDePasse(const QString& ATexte, uint32_t AMode = ModeComparaisonExact)
{
    TypeMotDePasseChiffre m;
    m.SetEnClair(ATexte);
    m.FModeComparaison = AMode;
    return m;
}

// A base with its super user "SPR", the guest "INV" and two users, one of whom comes from an
// old base whose passwords ignore case.
class ContexteUtilisateur : public ::testing::Test
{
protected:
    // The users come first because their numbers are known only once their records are created.
    // The access object is then pointed at the filled table, and the manager is made last, on top
    // of that access object.
    ContexteUtilisateur()
    {
        Super =
            Ajouter(u"SPR"_s, u"Superviseur"_s, TypeGenreUtilisateur::GU_SuperUtilisateur, MotDePasse(u"Racine1"_s));
        // Creating a user of the super user kind is not enough: the base also holds the number of
        // its super user, and with 0 there DefinirSuperUtilisateur finds nobody.
        T.Utilisateurs->SetNumeroSuperUtilisateur(Super.Numero);
        Invite = Ajouter(u"INV"_s, u"Invité"_s, TypeGenreUtilisateur::GU_Invite, MotDePasse(u""_s));
        T.Utilisateurs->SetNumeroInvite(Invite.Numero);
        Alice = Ajouter(u"alice"_s, u"Martin"_s, TypeGenreUtilisateur::GU_Standard, MotDePasse(u"Mot2Passe"_s));
        Ancien = Ajouter(u"ancien"_s, u"Durand"_s, TypeGenreUtilisateur::GU_Standard,
                         MotDePasse(u"Vieux"_s, ModeComparaisonSansCasse));
        Acces = CreerRef<TAccesEssai>();
        Acces->Table = T.Utilisateurs;
        Gestion = CreerRef<TGestionUtilisateurConnecte>(Acces);
    }

    // The two keys of a user. The context is set by Ident, while the password check and
    // GetNumeroUtilisateur answer with Numero, so the tests need both.
    struct TypeUtilisateurEssai
    {
        uint32_t Numero = 0;
        uint32_t Ident = 0;
    };

    // Fills a record, creates it in the table and returns both keys. The number is the result of
    // the creation, and the ident is read from the local record afterwards.
    TypeUtilisateurEssai Ajouter(const QString& ALogin, const QString& ANom, TypeGenreUtilisateur AGenre,
                                 const TypeMotDePasseChiffre& AMotDePasse)
    {
        TypeUtilisateur u;
        InitialiserArticle(u);
        u.LoginUtilisateur = Login(ALogin);
        u.Nom = ANom;
        u.GenreUtilisateur = AGenre;
        u.MotDePasse = AMotDePasse;
        const uint32_t numero = T.Utilisateurs->CreerArticle(&u);
        return {numero, u.Ident};
    }

    QString LoginCourant() { return Gestion->GetLogin().GetEnClair(); }

    // Declared first and so destroyed last: the access object points into these tables, and the
    // manager works through the access object.
    TTablesUTI T;
    TypeUtilisateurEssai Super, Invite, Alice, Ancien;
    Ref<TAccesEssai> Acces;
    Ref<TGestionUtilisateurConnecte> Gestion;
};

} // namespace

TEST_F(ContexteUtilisateur, AFreshContextIsNobodyNotAllowed)
{
    // Run with and without a base, to show that a new context needs none. EstAutorise is true here
    // although the status is NonAutorise, so the one cannot be read as the other.
    for (bool avecBase : {true, false}) {
        Acces->Table = avecBase ? T.Utilisateurs : nullptr;
        Ref<TGestionUtilisateurConnecte> g = CreerRef<TGestionUtilisateurConnecte>(Acces);
        EXPECT_EQ(g->GetStatut(), TypeStatutConnection::NonAutorise);
        EXPECT_EQ(g->LireContexte(), TypeContexteUtilisateurConnecte());
        EXPECT_EQ(g->GetIdentUtilisateur(), 0u);
        EXPECT_EQ(g->GetNumeroUtilisateur(), 0u);
        EXPECT_EQ(g->GetLogin().GetEnClair(), u""_s);
        EXPECT_FALSE(g->EstSuperUtilisateur());
        EXPECT_TRUE(g->EstAutorise());
    }
}

TEST_F(ContexteUtilisateur, DefiningAContextFindsTheUserByIdent)
{
    // An ident that matches nobody, 0 or 999, is still stored as given. Only the number and the
    // login come back as 0 and empty.
    const struct
    {
        uint32_t Ident;
        QString Login; // empty: nobody has the ident
        uint32_t Numero;
        bool Super;
    } cas[] = {
        {Alice.Ident, u"alice"_s, Alice.Numero, false},
        {Super.Ident, u"SPR"_s, Super.Numero, true},
        {Invite.Ident, u"INV"_s, Invite.Numero, false},
        {0, u""_s, 0, false},
        {999, u""_s, 0, false},
    };
    for (const auto& c : cas) {
        // Whatever was there before is replaced, the login included.
        Gestion->DefinirContexte(7, 8, 9, TypeStatutConnection::AutoriseConsult, 0, Alice.Ident, 11);
        Gestion->DefinirContexte(1, 2, 3, TypeStatutConnection::AutoriseModif, 0, c.Ident, 4);
        EXPECT_EQ(LoginCourant(), c.Login) << c.Ident;
        EXPECT_EQ(Gestion->GetNumeroUtilisateur(), c.Numero) << c.Ident;
        EXPECT_EQ(Gestion->EstSuperUtilisateur(), c.Super) << c.Ident;
        EXPECT_EQ(Gestion->GetIdentUtilisateur(), c.Ident);
    }
    // These are the values of the last round, whose ident 999 has no user: the rest of the context
    // is kept even then.
    EXPECT_EQ(Gestion->GetIdentConnexion(), 1);
    EXPECT_EQ(Gestion->GetIdentConnexionServeur(), 2);
    EXPECT_EQ(Gestion->GetIdentComplementaire(), 3);
    EXPECT_EQ(Gestion->GetStatut(), TypeStatutConnection::AutoriseModif);
    EXPECT_EQ(Gestion->GetIdentEtendu(), 4u);
}

TEST_F(ContexteUtilisateur, ReadingTheContextGivesTheValuesInTheOrderTheyAreSet)
{
    // Negative, largest and all-bits-set values, each different from the others, so that a swapped
    // or narrowed field shows up in the comparison.
    Gestion->DefinirContexte(-5, 6, 2147483647, TypeStatutConnection::DemandeAdmin, 3, Alice.Ident, 0xFFFFFFFFu);
    const TypeContexteUtilisateurConnecte attendu{-5, 6,           2147483647, TypeStatutConnection::DemandeAdmin,
                                                  3,  Alice.Ident, 0xFFFFFFFFu};
    EXPECT_EQ(Gestion->LireContexte(), attendu);
    // Cleared in between, or the second reading could succeed on what the first call left behind.
    Gestion->Reinitialiser();
    Gestion->DefinirContexte(attendu);
    EXPECT_EQ(Gestion->LireContexte(), attendu);
    EXPECT_EQ(LoginCourant(), u"alice"_s);
}

TEST_F(ContexteUtilisateur, TheEffectiveIdentIsTheExtendedOneForAnotherKindOfUser)
{
    // Kind 0 keeps the user's own ident, and the other kinds tried, up to 255, give the extended
    // ident 77.
    const struct
    {
        uint8_t Genre;
        uint32_t Attendu;
    } cas[] = {{0, Alice.Ident}, {1, 77}, {2, 77}, {255, 77}};
    for (const auto& c : cas) {
        Gestion->DefinirContexte(0, 0, 0, TypeStatutConnection::AutoriseModif, c.Genre, Alice.Ident, 77);
        EXPECT_EQ(Gestion->GetIdentUtilisateurEffectif(), c.Attendu) << int(c.Genre);
    }
}

TEST_F(ContexteUtilisateur, TheSuperUserReplacesTheWholeContext)
{
    Gestion->DefinirContexte(1, 2, 3, TypeStatutConnection::AutoriseConsult, 4, Alice.Ident, 5);
    Gestion->DefinirSuperUtilisateur();
    // Nothing of the earlier context survives: the connection idents 1, 2, 3, the kind 4 and the
    // extended ident 5 all become 0.
    const TypeContexteUtilisateurConnecte attendu{0, 0, 0, TypeStatutConnection::AutoriseModif, 0, Super.Ident, 0};
    EXPECT_EQ(Gestion->LireContexte(), attendu);
    EXPECT_EQ(LoginCourant(), u"SPR"_s);
    EXPECT_EQ(Gestion->GetNumeroUtilisateur(), Super.Numero);
    EXPECT_TRUE(Gestion->EstSuperUtilisateur());

    // A base that does not know its super user, or no base: allowed, but nobody.
    for (bool avecBase : {true, false}) {
        T.Utilisateurs->SetNumeroSuperUtilisateur(0);
        Acces->Table = avecBase ? T.Utilisateurs : nullptr;
        // Set again in each round, so that there is an ordinary user to be replaced. The status
        // must become AutoriseModif even though the ident found is 0.
        Gestion->DefinirContexte(1, 2, 3, TypeStatutConnection::AutoriseConsult, 4, Alice.Ident, 5);
        Gestion->DefinirSuperUtilisateur();
        const TypeContexteUtilisateurConnecte personne{0, 0, 0, TypeStatutConnection::AutoriseModif, 0, 0, 0};
        EXPECT_EQ(Gestion->LireContexte(), personne);
        EXPECT_EQ(LoginCourant(), u""_s);
        EXPECT_FALSE(Gestion->EstSuperUtilisateur());
    }
}

TEST_F(ContexteUtilisateur, ResettingGoesBackToNobody)
{
    Gestion->DefinirSuperUtilisateur();
    Gestion->Reinitialiser();
    EXPECT_EQ(Gestion->LireContexte(), TypeContexteUtilisateurConnecte());
    EXPECT_EQ(LoginCourant(), u""_s);
    EXPECT_FALSE(Gestion->EstSuperUtilisateur());
}

TEST_F(ContexteUtilisateur, TheBaseIsAskedAtEachUse)
{
    Gestion->DefinirContexte(0, 0, 0, TypeStatutConnection::AutoriseModif, 0, Super.Ident, 0);
    EXPECT_TRUE(Gestion->EstSuperUtilisateur());
    // The base is being replaced: the context keeps its ident, but finds nobody meanwhile.
    Acces->Table = nullptr;
    // The ident is read from the context itself, while the number, the login and the super user
    // answer need the base.
    EXPECT_EQ(Gestion->GetIdentUtilisateur(), Super.Ident);
    EXPECT_EQ(Gestion->GetNumeroUtilisateur(), 0u);
    EXPECT_FALSE(Gestion->EstSuperUtilisateur());
    EXPECT_EQ(LoginCourant(), u""_s);
    // Giving the table back is enough. The context is not set again, since its ident was kept.
    Acces->Table = T.Utilisateurs;
    EXPECT_EQ(Gestion->GetNumeroUtilisateur(), Super.Numero);
    EXPECT_EQ(LoginCourant(), u"SPR"_s);
}

TEST_F(ContexteUtilisateur, LoginAndPasswordCheck)
{
    // The login is matched without regard to case or surrounding spaces. A wrong password still
    // gives the number of the user found, and only an unknown login gives 0. An empty password is
    // accepted for the guest, whose own is empty, but not for "alice".
    const struct
    {
        QString Login;
        TypeMotDePasseChiffre MotDePasse;
        TypeResultatReponseLogin Resultat;
        uint32_t Numero;
    } cas[] = {
        {u"alice"_s, MotDePasse(u"Mot2Passe"_s), TypeResultatReponseLogin::LoginOk, Alice.Numero},
        {u"ALICE"_s, MotDePasse(u"Mot2Passe"_s), TypeResultatReponseLogin::LoginOk, Alice.Numero},
        {u"  alice "_s, MotDePasse(u"Mot2Passe"_s), TypeResultatReponseLogin::LoginOk, Alice.Numero},
        {u"alice"_s, MotDePasse(u"mot2passe"_s), TypeResultatReponseLogin::MotDePasseIncorrect, Alice.Numero},
        {u"alice"_s, MotDePasse(u""_s), TypeResultatReponseLogin::MotDePasseIncorrect, Alice.Numero},
        // The caller cannot make the comparison ignore case.
        {u"alice"_s, MotDePasse(u"MOT2PASSE"_s, ModeComparaisonSansCasse),
         TypeResultatReponseLogin::MotDePasseIncorrect, Alice.Numero},
        // An old base's password ignores case, whatever the caller asks.
        {u"ancien"_s, MotDePasse(u"VIEUX"_s), TypeResultatReponseLogin::LoginOk, Ancien.Numero},
        {u"ancien"_s, MotDePasse(u"Vieil"_s), TypeResultatReponseLogin::MotDePasseIncorrect, Ancien.Numero},
        {u"INV"_s, MotDePasse(u""_s), TypeResultatReponseLogin::LoginOk, Invite.Numero},
        {u"SPR"_s, MotDePasse(u"Racine1"_s), TypeResultatReponseLogin::LoginOk, Super.Numero},
        {u"bob"_s, MotDePasse(u"Mot2Passe"_s), TypeResultatReponseLogin::LoginInconnu, 0},
        {u""_s, MotDePasse(u""_s), TypeResultatReponseLogin::LoginInconnu, 0},
    };
    for (const auto& c : cas) {
        // Both outputs start with values that no case expects, so a result left unwritten makes
        // the comparison fail.
        TypeResultatReponseLogin resultat = TypeResultatReponseLogin::ConnexionRefusee;
        uint32_t numero = 12345;
        const bool ok = Gestion->VerifierLoginMotDePasse(Login(c.Login), c.MotDePasse, resultat, numero);
        EXPECT_EQ(resultat, c.Resultat) << c.Login.toStdString();
        EXPECT_EQ(ok, c.Resultat == TypeResultatReponseLogin::LoginOk) << c.Login.toStdString();
        EXPECT_EQ(numero, c.Numero) << c.Login.toStdString();
    }
    // A check changes nothing of the context.
    EXPECT_EQ(Gestion->LireContexte(), TypeContexteUtilisateurConnecte());

    Acces->Table = nullptr;
    // Starts as a success on purpose: without a base the check must overwrite it with
    // LoginInconnu, and the number with 0.
    TypeResultatReponseLogin resultat = TypeResultatReponseLogin::LoginOk;
    uint32_t numero = 12345;
    EXPECT_FALSE(Gestion->VerifierLoginMotDePasse(Login(u"alice"_s), MotDePasse(u"Mot2Passe"_s), resultat, numero));
    EXPECT_EQ(resultat, TypeResultatReponseLogin::LoginInconnu);
    EXPECT_EQ(numero, 0u);
}

TEST_F(ContexteUtilisateur, TheContextIsRestoredAfterACallThatReturnsOrRaises)
{
    const TypeContexteUtilisateurConnecte exterieur{3, 0, 0, TypeStatutConnection::AutoriseConsult, 0, Alice.Ident, 0};
    Gestion->DefinirContexte(exterieur);
    // The scope object remembers the context when it is made and puts it back when it is
    // destroyed, so an exception restores it as well. With both flags set, the throw leaves the
    // inner scope first, which brings back the super user, then the outer one, which brings back
    // the caller's context.
    const auto appel = [&](bool ALever, bool AImbrique) {
        TPorteeContexteUtilisateurConnecte portee(*Gestion);
        Gestion->DefinirSuperUtilisateur();
        if (AImbrique) {
            TPorteeContexteUtilisateurConnecte interieure(*Gestion);
            // The guest is not the super user, so the check after this block fails if the inner
            // scope does not restore.
            Gestion->DefinirContexte(9, 0, 0, TypeStatutConnection::AutoriseModif, 0, Invite.Ident, 0);
            if (ALever)
                throw std::runtime_error("échec de l'ordre");
        }
        // An inner order puts back its caller's user.
        EXPECT_TRUE(Gestion->EstSuperUtilisateur());
        if (ALever)
            throw std::runtime_error("échec de l'ordre");
    };
    const struct
    {
        bool Lever;
        bool Imbrique;
    } cas[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    // The outer context is set only once, before the loop, so a round that failed to restore it
    // would also disturb the rounds after it.
    for (const auto& c : cas) {
        if (c.Lever) {
            EXPECT_THROW(appel(c.Lever, c.Imbrique), std::runtime_error);
        } else
            appel(c.Lever, c.Imbrique);
        EXPECT_EQ(Gestion->LireContexte(), exterieur) << c.Lever << c.Imbrique;
        EXPECT_EQ(LoginCourant(), u"alice"_s) << c.Lever << c.Imbrique;
    }
}

TEST_F(ContexteUtilisateur, TheRegisteredManagerIsFoundByItsInterface)
{
    // The register is shared by the process. This holds only if the earlier tests removed what
    // they added, as this one does at its end.
    EXPECT_FALSE(GetGestionUtilisateurConnecte());
    // The cast picks the interface part of the object, the same pointer that the search is
    // compared with below.
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionUtilisateurConnecte::IID,
                                                       static_cast<IGestionUtilisateurConnecte*>(Gestion.get()));
    Ref<IGestionUtilisateurConnecte> trouve = GetGestionUtilisateurConnecte();
    EXPECT_EQ(trouve.get(), static_cast<IGestionUtilisateurConnecte*>(Gestion.get()));
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionUtilisateurConnecte::IID);
    EXPECT_FALSE(GetGestionUtilisateurConnecte());
}

} // namespace orv
