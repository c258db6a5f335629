/*
 * Checks the table that assigns users to groups on data servers: who administers what, which lists
 * its indexes give, which records it refuses and how a new record starts. Most tests build a
 * TBaseAcces, add the assignments they need through its tables and query the assignment table by
 * article number. Every test, and every row of the table-driven ones, starts from a fresh base, so
 * none depends on what another left behind. Numbers such as 77 and 999 stand for records that do
 * not exist.
 */
#include "userbase/tests/TablesEssaiUTI.h"

#include <gtest/gtest.h>

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_uti;

namespace {

// Copies the array into a standard vector so that a whole list, order included, is compared in one
// expectation.
std::vector<uint32_t> Vecteur(const TCardinalDynArray& ANumeros)
{
    return std::vector<uint32_t>(ANumeros.data(), ANumeros.data() + ANumeros.Length());
}

// Two data servers, the three usual groups and the two built-in users registered as such, plus
// an ordinary user.
struct TBaseAcces
{
    // Order matters here: a group or built-in user must be created before its number can be
    // registered with its table. No assignment is made, so each test starts with users who belong
    // to no group on either server.
    TBaseAcces()
    {
        S1 = t.ServeurDonnees(u"{S1}"_s, u"serveur1"_s);
        S2 = t.ServeurDonnees(u"{S2}"_s, u"serveur2"_s);
        Admin = t.Groupe(u"Administration"_s, TypeGenreAutorisation::GA_Admin);
        Modif = t.Groupe(u"Modification"_s, TypeGenreAutorisation::GA_Modif);
        Restreinte = t.Groupe(u"Restreinte"_s, TypeGenreAutorisation::GA_ModifRestreinte);
        Consult = t.Groupe(u"Consultation"_s, TypeGenreAutorisation::GA_Consult);
        t.Groupes->SetNumeroGroupeAdministrateurs(Admin);
        Spr = Integre(u"SPR"_s, u"Superviseur"_s, TypeGenreUtilisateur::GU_SuperUtilisateur);
        Inv = Integre(u"INV"_s, u"Invité"_s, TypeGenreUtilisateur::GU_Invite);
        t.Utilisateurs->SetNumeroSuperUtilisateur(Spr);
        t.Utilisateurs->SetNumeroInvite(Inv);
        U = t.Utilisateur(u"dupont"_s, u"Dupont"_s);
    }

    // The record gets its defaults first and the three chosen fields after, since initialising it
    // later could overwrite them. Creating a user this way does not register it as the table's
    // supervisor or guest; the caller does that separately.
    uint32_t Integre(const QString& ALogin, const QString& ANom, TypeGenreUtilisateur AGenre)
    {
        TypeUtilisateur u;
        InitialiserArticle(u);
        u.LoginUtilisateur = Login(ALogin);
        u.Nom = ANom;
        u.GenreUtilisateur = AGenre;
        return t.Utilisateurs->CreerArticle(u);
    }

    TTablesUTI t;
    uint32_t S1 = 0, S2 = 0, Admin = 0, Modif = 0, Restreinte = 0, Consult = 0, Spr = 0, Inv = 0, U = 0;
};

// Failure messages print the values of these three enumerations as integers, so reordering them
// changes how a message reads. "user kind 1, group 1, server 0" is the guest, in the
// administrators group, asked about the assigned server.
enum class Qui : uint8_t {
    Superviseur,
    Invite,
    Ordinaire,
    Inexistant,
};
enum class Groupe : uint8_t {
    Aucun,
    Admin,
    Modif,
    Restreinte,
    Consult,
};
enum class Serveur : uint8_t {
    Affecte,    // the server of the assignment
    Autre,      // another existing server
    Inexistant, // a number that names no server
};

} // namespace

// ---- predicates --------------------------------------------------------------------------

TEST(TableAffectationUtilisateur, AccessPredicatesFollowTheUserKindTheAssignmentAndTheServer)
{
    using GA = TypeGenreAutorisation;
    // Each row gives a user, its group on the first server and the server asked about, then the
    // expected answers. For the ordinary user with Admin and Autre, the assignment is on S1 and
    // the question on S2: no group, consultation level, not administrator of that server, yet
    // administrator of some server.
    const struct
    {
        Qui Utilisateur;
        Groupe Affecte; // the user's group on the first server
        Serveur Demande;
        Groupe GroupeAttendu;
        GA Autorisation;
        bool AdministreServeur;
        bool AdministreUnServeur;
    } cas[] = {
        // The supervisor has the administrators group everywhere, whatever its assignments.
        {Qui::Superviseur, Groupe::Aucun, Serveur::Affecte, Groupe::Admin, GA::GA_Admin, true, true},
        {Qui::Superviseur, Groupe::Consult, Serveur::Affecte, Groupe::Admin, GA::GA_Admin, true, true},
        {Qui::Superviseur, Groupe::Aucun, Serveur::Inexistant, Groupe::Admin, GA::GA_Admin, true, true},
        // The guest never administers a server, though its assignment may say GA_Admin, which
        // the any-server question alone sees.
        {Qui::Invite, Groupe::Aucun, Serveur::Affecte, Groupe::Aucun, GA::GA_Consult, false, false},
        {Qui::Invite, Groupe::Admin, Serveur::Affecte, Groupe::Admin, GA::GA_Admin, false, true},
        {Qui::Invite, Groupe::Modif, Serveur::Affecte, Groupe::Modif, GA::GA_Modif, false, false},
        {Qui::Invite, Groupe::Admin, Serveur::Autre, Groupe::Aucun, GA::GA_Consult, false, true},
        // An ordinary user has what its assignment gives, on that server only.
        {Qui::Ordinaire, Groupe::Aucun, Serveur::Affecte, Groupe::Aucun, GA::GA_Consult, false, false},
        {Qui::Ordinaire, Groupe::Admin, Serveur::Affecte, Groupe::Admin, GA::GA_Admin, true, true},
        {Qui::Ordinaire, Groupe::Admin, Serveur::Autre, Groupe::Aucun, GA::GA_Consult, false, true},
        {Qui::Ordinaire, Groupe::Admin, Serveur::Inexistant, Groupe::Aucun, GA::GA_Consult, false, true},
        {Qui::Ordinaire, Groupe::Modif, Serveur::Affecte, Groupe::Modif, GA::GA_Modif, false, false},
        {Qui::Ordinaire, Groupe::Restreinte, Serveur::Affecte, Groupe::Restreinte, GA::GA_ModifRestreinte, false,
         false},
        {Qui::Ordinaire, Groupe::Consult, Serveur::Affecte, Groupe::Consult, GA::GA_Consult, false, false},
        // A missing user has nothing.
        {Qui::Inexistant, Groupe::Aucun, Serveur::Affecte, Groupe::Aucun, GA::GA_Consult, false, false},
    };
    for (const auto& c : cas) {
        // A new base for each row keeps an assignment made for one case from being seen by the
        // next.
        TBaseAcces b;
        // Rows are written before any base exists, so they name groups symbolically and this turns
        // the name into the number given in the current base. Aucun becomes 0, the value the table
        // returns for no group.
        const auto numeroGroupe = [&b](Groupe AGroupe) -> uint32_t {
            switch (AGroupe) {
            case Groupe::Aucun: return 0;
            case Groupe::Admin: return b.Admin;
            case Groupe::Modif: return b.Modif;
            case Groupe::Restreinte: return b.Restreinte;
            case Groupe::Consult: return b.Consult;
            }
            return 0;
        };
        // Stays 999 for Qui::Inexistant, a number that no user of this small base has.
        uint32_t utilisateur = 999;
        if (c.Utilisateur == Qui::Superviseur)
            utilisateur = b.Spr;
        else if (c.Utilisateur == Qui::Invite)
            utilisateur = b.Inv;
        else if (c.Utilisateur == Qui::Ordinaire)
            utilisateur = b.U;
        // The assignment is always on S1, whichever server is asked about. A zero result would
        // mean it was not made, and the checks below would then prove nothing.
        if (c.Affecte != Groupe::Aucun) {
            ASSERT_NE(b.t.Affectation(b.S1, utilisateur, numeroGroupe(c.Affecte)), 0u);
        }
        const uint32_t serveur = c.Demande == Serveur::Affecte ? b.S1 : c.Demande == Serveur::Autre ? b.S2 : 77;
        const std::string ligne = "user kind " + std::to_string(int(c.Utilisateur)) + ", group " +
                                  std::to_string(int(c.Affecte)) + ", server " + std::to_string(int(c.Demande));

        TXiAffectationUtilisateur* a = b.t.Affectations;
        EXPECT_EQ(a->NumeroGroupe(utilisateur, serveur), numeroGroupe(c.GroupeAttendu)) << ligne;
        TypeGroupeUtilisateurs groupe;
        // The record is filled beforehand so that a GetGroupe that left it untouched would be
        // caught by the comparison below.
        groupe.Nom = u"rempli par l'appelant"_s;
        EXPECT_EQ(a->GetGroupe(utilisateur, serveur, groupe), numeroGroupe(c.GroupeAttendu)) << ligne;
        TypeGroupeUtilisateurs attendu;
        // Without a group the caller must get a freshly initialised record, not its own earlier
        // content; with one, it must get the stored article.
        if (c.GroupeAttendu == Groupe::Aucun)
            InitialiserArticle(attendu);
        else
            b.t.Groupes->GetArticle(numeroGroupe(c.GroupeAttendu), attendu);
        EXPECT_EQ(groupe, attendu) << ligne;
        EXPECT_EQ(a->GenreAutorisation(utilisateur, serveur), c.Autorisation) << ligne;
        EXPECT_EQ(a->EstAdministrateurServeur(utilisateur, serveur), c.AdministreServeur) << ligne;
        EXPECT_EQ(a->EstAdministrateurSurUnServeur(utilisateur), c.AdministreUnServeur) << ligne;
    }
}

TEST(TableAffectationUtilisateur, WithoutAnAdministratorsGroupTheSupervisorStillAdministersButOnlyConsults)
{
    TBaseAcces b;
    // Setting 0 withdraws the registration while the group itself still exists. The group and
    // level answers depend on that number; the two administrator answers come from being the
    // supervisor and must not change.
    b.t.Groupes->SetNumeroGroupeAdministrateurs(0);
    TXiAffectationUtilisateur* a = b.t.Affectations;
    EXPECT_EQ(a->NumeroGroupe(b.Spr, b.S1), 0u);
    EXPECT_EQ(a->GenreAutorisation(b.Spr, b.S1), TypeGenreAutorisation::GA_Consult);
    EXPECT_TRUE(a->EstAdministrateurServeur(b.Spr, b.S1));
    EXPECT_TRUE(a->EstAdministrateurSurUnServeur(b.Spr));
}

// Before the built-in users are made their numbers are 0, which must not make "no user" the
// supervisor.
TEST(TableAffectationUtilisateur, NumberZeroIsNobodyWhileTheBuiltInUsersAreNotKnown)
{
    TTablesUTI t;
    const uint32_t s = t.ServeurDonnees(u"{S1}"_s, u"serveur1"_s);
    const uint32_t admin = t.Groupe(u"Administration"_s, TypeGenreAutorisation::GA_Admin);
    // With this group registered, mistaking user 0 for the supervisor would give it the
    // administrators group and fail the checks below.
    t.Groupes->SetNumeroGroupeAdministrateurs(admin);
    TXiAffectationUtilisateur* a = t.Affectations;
    EXPECT_EQ(a->NumeroGroupe(0, s), 0u);
    EXPECT_EQ(a->GenreAutorisation(0, s), TypeGenreAutorisation::GA_Consult);
    EXPECT_FALSE(a->EstAdministrateurServeur(0, s));
    EXPECT_FALSE(a->EstAdministrateurSurUnServeur(0));
    EXPECT_FALSE(a->EstAffecte(0));
}

// An assignment copied without reference checks may name a group that does not exist: its
// user must not get the level of a new group's record (GA_Modif).
TEST(TableAffectationUtilisateur, AGroupNumberThatNamesNoGroupGivesConsultationOnly)
{
    TBaseAcces b;
    TypeAffectationUtilisateur orpheline;
    InitialiserArticle(orpheline);
    orpheline.NumeroServeurDonnees = b.S1;
    orpheline.NumeroUtilisateur = b.U;
    orpheline.NumeroGroupeUtilisateurs = 55;
    // Creer accepts the dangling group number, whereas the Affectation helper throws on a missing
    // group, as a later test shows.
    ASSERT_NE(b.t.Affectations->Creer(orpheline), 0u);
    TXiAffectationUtilisateur* a = b.t.Affectations;
    // The number comes back as stored, without checking that the group exists; only the level and
    // the administrator answers take the missing group into account.
    EXPECT_EQ(a->NumeroGroupe(b.U, b.S1), 55u);
    EXPECT_EQ(a->GenreAutorisation(b.U, b.S1), TypeGenreAutorisation::GA_Consult);
    EXPECT_FALSE(a->EstAdministrateurServeur(b.U, b.S1));
    EXPECT_FALSE(a->EstAdministrateurSurUnServeur(b.U));
}

TEST(TableAffectationUtilisateur, AUserIsAssignedWhenItExistsAndIsTheSupervisorOrHasAnAssignment)
{
    TBaseAcces b;
    const uint32_t autre = b.t.Utilisateur(u"martin"_s, u"Martin"_s);
    b.t.Affectation(b.S2, autre, b.Consult);
    TXiAffectationUtilisateur* a = b.t.Affectations;
    EXPECT_TRUE(a->EstAffecte(b.Spr)); // no assignment
    // Being built-in is not enough: without an assignment the guest counts as unassigned, unlike
    // the supervisor.
    EXPECT_FALSE(a->EstAffecte(b.Inv));
    EXPECT_FALSE(a->EstAffecte(b.U));
    EXPECT_TRUE(a->EstAffecte(autre));
    EXPECT_FALSE(a->EstAffecte(999));
    // A second supervisor record is known by its kind, not by the table's number.
    const uint32_t second = b.Integre(u"SPR2"_s, u"Second"_s, TypeGenreUtilisateur::GU_SuperUtilisateur);
    EXPECT_TRUE(a->EstAffecte(second));
}

// ---- look-ups and lists ------------------------------------------------------------------

TEST(TableAffectationUtilisateur, LookUpsAndListsFollowTheirIndexes)
{
    TBaseAcces b;
    const uint32_t v = b.t.Utilisateur(u"martin"_s, u"Martin"_s);
    const uint32_t w = b.t.Utilisateur(u"petit"_s, u"Petit"_s);
    TXiAffectationUtilisateur* a = b.t.Affectations;
    // Made out of user order, so that number order and user order differ.
    const uint32_t a1 = b.t.Affectation(b.S1, w, b.Modif);
    // The first assignment on S1 went to w, a user created after U. Number order there is a1, a2,
    // while user order is a2, a1, so each list below shows which order it follows.
    const uint32_t a2 = b.t.Affectation(b.S1, b.U, b.Modif);
    const uint32_t a3 = b.t.Affectation(b.S2, b.U, b.Consult);
    const uint32_t a4 = b.t.Affectation(b.S2, v, b.Modif);

    EXPECT_EQ(a->NumeroParServeurEtUtilisateur(b.S1, b.U), a2);
    // The user v is assigned on S2 only, so the pair with S1 finds nothing and gives 0.
    EXPECT_EQ(a->NumeroParServeurEtUtilisateur(b.S1, v), 0u);

    TCardinalDynArray numeros;
    a->ListeParServeur(b.S1, numeros);
    EXPECT_EQ(Vecteur(numeros), (std::vector<uint32_t>{a2, a1})); // by user number
    // The array still holds the two numbers of the previous call, so this also checks that an
    // empty result clears it.
    a->ListeParServeur(77, numeros);
    EXPECT_TRUE(Vecteur(numeros).empty());
    a->ListeParGroupe(b.Modif, numeros);
    EXPECT_EQ(Vecteur(numeros), (std::vector<uint32_t>{a1, a2, a4}));
    a->ListeParUtilisateur(b.U, numeros);
    EXPECT_EQ(Vecteur(numeros), (std::vector<uint32_t>{a2, a3}));

    // This list returns users rather than assignments: a1 gives w, then a2 gives U. The assignment
    // a4 has the same group but is on S2, so v is left out.
    a->ListeUtilisateursGroupeServeur(b.Modif, b.S1, numeros);
    EXPECT_EQ(Vecteur(numeros), (std::vector<uint32_t>{w, b.U})); // by assignment number
    a->ListeUtilisateursGroupeServeur(b.Consult, b.S1, numeros);  // only on the other server
    EXPECT_TRUE(Vecteur(numeros).empty());

    EXPECT_FALSE(a->GroupeSansAffectation(b.Modif));
    // The administrators group counts as unassigned even though it is registered: the supervisor
    // holds it without any assignment.
    EXPECT_TRUE(a->GroupeSansAffectation(b.Admin));
}

TEST(TableAffectationUtilisateur, NumeroAffectationCopiesTheRecordOrSetsOnlyTheTwoNumbers)
{
    TBaseAcces b;
    const uint32_t numero = b.t.Affectation(b.S1, b.U, b.Modif);
    TypeAffectationUtilisateur trouvee;
    // The arguments here are the user and then the server, the reverse of the Affectation helper.
    // Both are plain uint32_t, so swapping them would compile.
    EXPECT_EQ(b.t.Affectations->NumeroAffectation(b.U, b.S1, trouvee), numero);
    TypeAffectationUtilisateur attendue;
    b.t.Affectations->GetArticle(numero, attendue);
    EXPECT_EQ(trouvee, attendue);

    TypeAffectationUtilisateur absente;
    // The values 42 and 7 are markers: when nothing is found, they must survive while the server
    // and user asked for are written into the record. The caller is left with a record already
    // naming the pair it looked for.
    absente.Ident = 42;
    absente.NumeroGroupeUtilisateurs = 7;
    EXPECT_EQ(b.t.Affectations->NumeroAffectation(b.U, b.S2, absente), 0u);
    EXPECT_EQ(absente.Ident, 42u);
    EXPECT_EQ(absente.NumeroGroupeUtilisateurs, 7u);
    EXPECT_EQ(absente.NumeroServeurDonnees, b.S2);
    EXPECT_EQ(absente.NumeroUtilisateur, b.U);
}

// ---- uniqueness and references -----------------------------------------------------------

TEST(TableAffectationUtilisateur, OneGroupPerUserAndServerAndEveryReferenceRequired)
{
    // Each reference of the new assignment: a valid number, none, or one that names nothing.
    enum Valeur : uint8_t { Valide, Zero, Absente };
    // Each row after the first spoils a single reference, so the exception can be traced to it.
    // The first row is valid in every reference and fails only because the user already has a
    // group on that server.
    const struct
    {
        const char* Cas;
        Valeur Serveur, Utilisateur, Groupe;
    } cas[] = {
        {"second assignment of the user on the server", Valide, Valide, Valide},
        {"no server", Zero, Valide, Valide},
        {"no user", Valide, Zero, Valide},
        {"no group", Valide, Valide, Zero},
        {"missing server", Absente, Valide, Valide},
        {"missing user", Valide, Absente, Valide},
        {"missing group", Valide, Valide, Absente},
    };
    for (const auto& c : cas) {
        TBaseAcces b;
        // The existing assignment uses Modif while the attempts use Consult, so the first row
        // shows that a different group does not make a second assignment acceptable.
        b.t.Affectation(b.S1, b.U, b.Modif);
        const auto numero = [](Valeur AValeur, uint32_t AValide) {
            return AValeur == Valide ? AValide : AValeur == Zero ? 0u : 77u;
        };
        EXPECT_THROW(b.t.Affectation(numero(c.Serveur, b.S1), numero(c.Utilisateur, b.U), numero(c.Groupe, b.Consult)),
                     EOperationImpossibleCS)
            << c.Cas;
        // Only the assignment made beforehand may remain: a refused creation must leave no record
        // behind.
        EXPECT_EQ(b.t.Affectations->NombreArticles(), 1) << c.Cas;
    }
}

TEST(TableAffectationUtilisateur, AnAssignedUserGroupOrServerCannotBeDeletedWithChecks)
{
    TBaseAcces b;
    const uint32_t numero = b.t.Affectation(b.S1, b.U, b.Modif);
    // One assignment protects all three records it names, so each deletion must be refused while
    // it exists.
    EXPECT_THROW(b.t.Utilisateurs->SupprimerArticle(b.U), EExceptionReferencementArticleSurSuppression);
    EXPECT_THROW(b.t.Groupes->SupprimerArticle(b.Modif), EExceptionReferencementArticleSurSuppression);
    EXPECT_THROW(b.t.ServeursDonnees->SupprimerArticle(b.S1), EExceptionReferencementArticleSurSuppression);
    // Removing the assignment lifts the protection. The user can then be deleted, which also shows
    // that the refused attempt had left it in place.
    b.t.Affectations->SupprimerArticle(numero);
    EXPECT_NO_THROW(b.t.Utilisateurs->SupprimerArticle(b.U));
}

TEST(TableAffectationUtilisateur, ANewAssignmentIsZeroedAndSynchronised)
{
    TTablesUTI t;
    TypeAffectationUtilisateur a;
    // Non-zero values are set first so that the test fails if initialisation leaves either field
    // as it was.
    a.Ident = 5;
    a.NumeroUtilisateur = 3;
    t.Affectations->InitialiserEnregistrement(a);
    // The expected record has its four numbers at 0 and its last field true, so a new record is
    // not simply all zeros.
    EXPECT_EQ(a, (TypeAffectationUtilisateur{0, 0, 0, 0, true}));
}

} // namespace orv
