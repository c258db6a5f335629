/*
 * Checks the online account, group and user tables: index order, unique names and logins,
 * look-ups, references, and the default articles and built-in numbers kept beside the articles.
 * The first tests use TTablesUTI directly and compare returned numbers. The last two run one
 * shared template, VerifierDefauts, through small adapter types that give users and groups the
 * same interface. That template depends on its order of steps, as each stage starts from the
 * default state that the previous one left or restored.
 */
#include "userbase/tests/TablesEssaiUTI.h"

#include <gtest/gtest.h>

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_uti;

namespace {

// TTablesUTI has no short way to create an online account, so this one sets the two fields these
// tests need and returns the new number.
uint32_t Compte(TTablesUTI& t, const QString& AEmail, TypeEtatOrpheal AEtat)
{
    TypeOrpheal o;
    InitialiserArticle(o);
    o.Email = AEmail;
    o.Etat = AEtat;
    return t.Orpheal->CreerArticle(o);
}

// Copies the table's array into a vector so that EXPECT_EQ can compare and print it.
std::vector<uint32_t> VecteurTablesUtilisateurs(const TCardinalDynArray& ANumeros)
{
    return std::vector<uint32_t>(ANumeros.data(), ANumeros.data() + ANumeros.Length());
}

} // namespace

// ---- online accounts ---------------------------------------------------------------------

TEST(TableOrpheal, AccountsAreHeldByStateThenNumber)
{
    TTablesUTI t;
    const uint32_t a = Compte(t, u"a@x.fr"_s, TypeEtatOrpheal::ELE_Normal);
    const uint32_t b = Compte(t, u"b@x.fr"_s, TypeEtatOrpheal::ELE_DemandeCreation);
    const uint32_t c = Compte(t, u"c@x.fr"_s, TypeEtatOrpheal::ELE_Normal);
    // b was created second but comes first, as its state sorts before ELE_Normal. a and c share a
    // state and stay in number order, giving 2, 1, 3.
    EXPECT_EQ(VecteurTablesUtilisateurs(t.Orpheal->IndexEtat()->ListeNumeros()), (std::vector<uint32_t>{b, a, c}));
}

// ---- groups ------------------------------------------------------------------------------

TEST(TableGroupeUtilisateurs, NamesAreUniqueIgnoringCaseOnly)
{
    // Each row is tried against a table holding only "Administration". The accent in
    // "Administratión" is enough to make a different name. The empty row shows that an empty name
    // is accepted when no other group has one.
    const struct
    {
        QString Nom;
        bool Accepte;
    } cas[] = {
        {u"ADMINISTRATION"_s, false},
        {u"administration"_s, false},
        {u"Administratión"_s, true},
        {u"Administration 2"_s, true},
        {u""_s, true},
    };
    for (const auto& c : cas) {
        TTablesUTI t;
        t.Groupe(u"Administration"_s, TypeGenreAutorisation::GA_Admin);
        if (c.Accepte) {
            // The existing group has number 1, so an accepted one gets 2.
            EXPECT_EQ(t.Groupe(c.Nom), 2u) << c.Nom.toStdString();
        } else {
            EXPECT_THROW(t.Groupe(c.Nom), EOperationImpossibleCS) << c.Nom.toStdString();
        }
    }
}

TEST(TableGroupeUtilisateurs, LookUpsAndTheAdministratorsLevel)
{
    TTablesUTI t;
    const uint32_t admin = t.Groupe(u"Administration"_s, TypeGenreAutorisation::GA_Admin);
    const uint32_t modif = t.Groupe(u"Modification"_s);
    EXPECT_EQ(t.Groupes->NumeroParNom(u"modification"_s), modif);
    // A name that is not found gives 0, not an exception.
    EXPECT_EQ(t.Groupes->NumeroParNom(u"Consultation"_s), 0u);
    EXPECT_TRUE(t.Groupes->EstGroupeAdministrateurs(admin));
    EXPECT_FALSE(t.Groupes->EstGroupeAdministrateurs(modif));
    // Here an absent group is an error: both 0 and a number that no group has throw, where a false
    // answer would hide the mistake. Callers need an existing number.
    EXPECT_THROW(t.Groupes->EstGroupeAdministrateurs(0), EExceptionArticleInexistant);
    EXPECT_THROW(t.Groupes->EstGroupeAdministrateurs(9), EExceptionArticleInexistant);
}

TEST(TableGroupeUtilisateurs, AnOnlineAccountReferenceMayBeNoneButNotMissing)
{
    TTablesUTI t;
    const uint32_t compte = Compte(t, u"a@x.fr"_s, TypeEtatOrpheal::ELE_Normal);
    TypeGroupeUtilisateurs g;
    InitialiserArticle(g);
    g.Nom = u"G"_s;
    // Only one account exists, so the next number is sure to be missing.
    g.NumeroOrpheal = compte + 1;
    EXPECT_THROW(t.Groupes->CreerArticle(g), EOperationImpossibleCS);
    g.NumeroOrpheal = compte;
    const uint32_t groupe = t.Groupes->CreerArticle(g);
    // The group now refers to the account, which blocks its deletion.
    EXPECT_THROW(t.Orpheal->SupprimerArticle(compte), EExceptionReferencementArticleSurSuppression);
    // Zero means no account and is valid for a group, unlike the data server of a secondary
    // server. Writing it releases the account, so the deletion below succeeds.
    g.NumeroOrpheal = 0;
    t.Groupes->ModifierArticle(groupe, g);
    t.Orpheal->SupprimerArticle(compte);
}

// ---- users -------------------------------------------------------------------------------

// Against "jdupont", Dupont Jean: a login is unique with case and accents ignored, a name with
// its first name with case ignored.
TEST(TableUtilisateur, UniquenessOfLoginsAndNames)
{
    // Rows that test the login use the name "Autre", and rows that test the name use the login
    // "autre", so a refusal can come from one rule only. The name key is the pair: "Dupont" with
    // "Paul" or with no first name is accepted beside "Dupont Jean". Accents count in names, so
    // "Dupônt Jean" is accepted, while "jdùpont" is refused as a login.
    const struct
    {
        QString Login, Nom, Prenom;
        bool Accepte;
    } cas[] = {
        {u"JDUPONT"_s, u"Autre"_s, u""_s, false},   {u"jdùpont"_s, u"Autre"_s, u""_s, false},
        {u"JDÙPÔNT"_s, u"Autre"_s, u""_s, false},   {u"  jdupont "_s, u"Autre"_s, u""_s, false}, // logins are trimmed
        {u"jdupont2"_s, u"Autre"_s, u""_s, true},   {u"autre"_s, u"DUPONT"_s, u"jean"_s, false},
        {u"autre"_s, u"Dupont"_s, u"Paul"_s, true}, {u"autre"_s, u"Dupont"_s, u""_s, true},
        {u"autre"_s, u"Dupônt"_s, u"Jean"_s, true},
    };
    for (const auto& c : cas) {
        TTablesUTI t;
        t.Utilisateur(u"jdupont"_s, u"Dupont"_s, u"Jean"_s);
        const std::string trace = c.Login.toStdString() + " " + c.Nom.toStdString() + " " + c.Prenom.toStdString();
        if (c.Accepte) {
            EXPECT_EQ(t.Utilisateur(c.Login, c.Nom, c.Prenom), 2u) << trace;
        } else {
            EXPECT_THROW(t.Utilisateur(c.Login, c.Nom, c.Prenom), EOperationImpossibleCS) << trace;
            // A refused user must not remain in the table, even in part.
            EXPECT_EQ(t.Utilisateurs->NombreArticles(), 1) << trace;
        }
    }
}

// An ordinary login finds the stored one that differs by case only; one that ignores accents
// finds it through accents too.
TEST(TableUtilisateur, NumeroParLoginFindsCaseVariantsAndAccentVariantsOnlyInMode3)
{
    TTablesUTI t;
    const uint32_t jdupont = t.Utilisateur(u"jdupont"_s, u"Dupont"_s);
    const uint32_t elodie = t.Utilisateur(u"Élodie"_s, u"Martin"_s);
    // Spaces around the given login are ignored, so " JDUPONT  " is found. "jdupon" is found in
    // neither mode, since a beginning of a login is not a match, and an empty login gives 0.
    const struct
    {
        QString Login;
        uint32_t Mode;
        uint32_t Attendu;
    } cas[] = {
        {u"jdupont"_s, 1, jdupont}, {u"JDupont"_s, 1, jdupont}, {u" JDUPONT  "_s, 1, jdupont},
        {u"jdùpont"_s, 1, 0},       {u"jdùpont"_s, 3, jdupont}, {u"JDÙPONT"_s, 3, jdupont},
        {u"JDupont"_s, 0, jdupont}, // the stored login's mode joins the given one's
        {u"jdupon"_s, 1, 0},        {u"jdupon"_s, 3, 0},        {u""_s, 1, 0},
        {u"élodie"_s, 1, elodie},   {u"elodie"_s, 1, 0},        {u"ELODIE"_s, 3, elodie},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(t.Utilisateurs->NumeroParLogin(Login(c.Login, c.Mode)), c.Attendu)
            << c.Login.toStdString() << " mode " << c.Mode;
    }

    // A stored login that ignores accents itself is found through them by an ordinary login.
    TypeUtilisateur u;
    t.Utilisateurs->GetArticle(elodie, u);
    // Only the comparison mode changes, the text stays the same. The article does not collide with
    // its own login when it is modified.
    u.LoginUtilisateur = Login(u"Élodie"_s, ModeComparaisonSansCasseNiAccents);
    t.Utilisateurs->ModifierArticle(elodie, u);
    // The same text gave 0 in the table above with an ordinary login. The stored login's mode now
    // makes the difference.
    EXPECT_EQ(t.Utilisateurs->NumeroParLogin(Login(u"elodie"_s)), elodie);
}

TEST(TableUtilisateur, LoginsDisplayTextsAndAdministratorCandidates)
{
    TTablesUTI t;
    const uint32_t jd = t.Utilisateur(u"jdupont"_s, u"Dupont"_s, u"Jean"_s);
    // Created without the helper because it needs a kind and a flag that the helper does not set.
    // It has no name or first name, which matters for the display text below.
    TypeUtilisateur u;
    InitialiserArticle(u);
    u.LoginUtilisateur = Login(u"spr"_s);
    u.GenreUtilisateur = TypeGenreUtilisateur::GU_SuperUtilisateur;
    u.AdminPotentiel = false;
    const uint32_t spr = t.Utilisateurs->CreerArticle(u);

    // Filled beforehand, so the checks prove that the call replaces the old content.
    TypeLoginChiffre login = Login(u"garbage"_s);
    t.Utilisateurs->GetLogin(jd, login);
    EXPECT_EQ(login.GetEnClair(), u"jdupont"_s);
    // GetLogin takes an article number, GetLoginParIdent an ident, hence the conversion through
    // IdentParNumero.
    t.Utilisateurs->GetLoginParIdent(t.Utilisateurs->IdentParNumero(spr), login);
    EXPECT_EQ(login.GetEnClair(), u"spr"_s);
    for (uint32_t absent : {0u, 9u}) {
        // Both the text and the mode differ from what is expected afterwards, so an absent user
        // must reset the login completely and not just leave it as it was.
        login = Login(u"garbage"_s, ModeComparaisonSansCasseNiAccents);
        t.Utilisateurs->GetLogin(absent, login);
        EXPECT_EQ(login.GetEnClair(), QString());
        EXPECT_EQ(login.FModeComparaison, ModeComparaisonSansCasse);
    }
    login = Login(u"garbage"_s);
    t.Utilisateurs->GetLoginParIdent(99, login);
    EXPECT_EQ(login.GetEnClair(), QString());

    // The text is the name followed by the first name. With neither, it falls back to the login,
    // as for "spr", and an absent user gives empty text.
    EXPECT_EQ(t.Utilisateurs->LibelleUtilisateur(jd), u"Dupont Jean"_s);
    EXPECT_EQ(t.Utilisateurs->LibelleUtilisateur(spr), u"spr"_s);
    EXPECT_EQ(t.Utilisateurs->LibelleUtilisateur(9), QString());

    // The helper does not set AdminPotentiel, so true is the value that the article started with.
    // Absent users answer false here, where the group table's similar question throws.
    EXPECT_TRUE(t.Utilisateurs->EstAdminPotentiel(jd));
    EXPECT_FALSE(t.Utilisateurs->EstAdminPotentiel(spr));
    EXPECT_FALSE(t.Utilisateurs->EstAdminPotentiel(0));
    EXPECT_FALSE(t.Utilisateurs->EstAdminPotentiel(9));

    TypeUtilisateur lu;
    t.Utilisateurs->GetArticle(spr, lu);
    EXPECT_TRUE(TXiUtilisateur::EstSuperUtilisateur(lu));
    t.Utilisateurs->GetArticle(jd, lu);
    EXPECT_FALSE(TXiUtilisateur::EstSuperUtilisateur(lu));
}

// ---- default articles and the state that follows transactions ----------------------------

namespace {

// What the user and group tables keep besides their articles, read alike.
struct TEtatDefauts
{
    // The list comes first, then two built-in numbers. For users these are the super user and the
    // guest, while for groups the first is the administrators' group and the second stays 0.
    std::vector<uint32_t> Defauts;
    uint32_t Numero1 = 0;
    uint32_t Numero2 = 0;
    // Compares all three members, so one EXPECT_EQ checks the whole state.
    bool operator==(const TEtatDefauts&) const = default;
    // GoogleTest finds this function by argument type and uses it to print readable values when a
    // comparison fails.
    friend void PrintTo(const TEtatDefauts& AEtat, std::ostream* AFlux)
    {
        *AFlux << "defaults {";
        for (uint32_t numero : AEtat.Defauts)
            *AFlux << ' ' << numero;
        *AFlux << " }, numbers " << AEtat.Numero1 << ", " << AEtat.Numero2;
    }
};

TEtatDefauts Etat(TXiUtilisateur& AXi)
{
    return {VecteurTablesUtilisateurs(AXi.ArticlesParDefaut().GetItems()), AXi.NumeroSuperUtilisateur(),
            AXi.NumeroInvite()};
}
// Overloads the version for users, so the template can call Etat without knowing which table it
// has.
TEtatDefauts Etat(TXiGroupeUtilisateurs& AXi)
{
    return {VecteurTablesUtilisateurs(AXi.ArticlesParDefaut().GetItems()), AXi.NumeroGroupeAdministrateurs(), 0};
}

// Two articles, the first of which the test then makes a built-in one.
struct TUtilisateursEssai
{
    // Both pointers are borrowed: the tables belong to the TTablesUTI of the running check.
    TXiUtilisateur* Xi;
    TTablesUTI* T;
    // Returns the first article's number. The caller takes the second as that number plus one, so
    // the two have to be created one after the other.
    uint32_t CreerDeux()
    {
        const uint32_t spr = T->Utilisateur(u"SPR"_s, u"Superviseur"_s);
        T->Utilisateur(u"jdupont"_s, u"Dupont"_s);
        return spr;
    }
    void MarquerDefaut(uint32_t ANumero)
    {
        Xi->AjouterArticleParDefaut(ANumero);
        Xi->SetNumeroSuperUtilisateur(ANumero);
        // The guest gets a different number from the super user, so mixing up the two would show.
        // No user needs to bear it: marking number 2 sets the guest to 3 while only two users
        // exist.
        Xi->SetNumeroInvite(ANumero + 1);
    }
};
// Offers the same members as TUtilisateursEssai, which is all the template relies on. Groups have
// a single built-in number to set.
struct TGroupesEssai
{
    TXiGroupeUtilisateurs* Xi;
    TTablesUTI* T;
    uint32_t CreerDeux()
    {
        const uint32_t admin = T->Groupe(u"Administration"_s, TypeGenreAutorisation::GA_Admin);
        T->Groupe(u"Modification"_s);
        return admin;
    }
    void MarquerDefaut(uint32_t ANumero)
    {
        Xi->AjouterArticleParDefaut(ANumero);
        Xi->SetNumeroGroupeAdministrateurs(ANumero);
    }
};

template <class TEssai>
void VerifierDefauts()
{
    TTablesUTI t;
    TEssai essai{nullptr, &t};
    // The type is tested at compile time because the two table pointers have different types, and
    // the branch not taken would not compile.
    if constexpr (std::is_same_v<TEssai, TUtilisateursEssai>)
        essai.Xi = t.Utilisateurs;
    else
        essai.Xi = t.Groupes;
    auto& xi = *essai.Xi;

    // Only the default article is protected; adding it twice keeps it once.
    const uint32_t defaut = essai.CreerDeux();
    const uint32_t ordinaire = defaut + 1;
    essai.MarquerDefaut(defaut);
    xi.AjouterArticleParDefaut(defaut);
    EXPECT_EQ(Etat(xi).Defauts, std::vector<uint32_t>{defaut});
    EXPECT_FALSE(xi.ModificationAutorisee(defaut));
    EXPECT_FALSE(xi.SuppressionAutorisee(defaut));
    EXPECT_TRUE(xi.ModificationAutorisee(ordinaire));
    EXPECT_TRUE(xi.SuppressionAutorisee(ordinaire));
    // The reference state for the rollbacks below. With first number 1 it is {1}, 1, 2 for users
    // and {1}, 1, 0 for groups.
    const TEtatDefauts marque = Etat(xi);

    // A rollback brings back the state the level began with, whether the level changed it
    // itself or emptied the table.
    xi.InitTransaction();
    xi.AjouterArticleParDefaut(ordinaire);
    // Moves the built-in numbers as well as the list, so the rollback has both to restore.
    essai.MarquerDefaut(ordinaire);
    EXPECT_FALSE(xi.SuppressionAutorisee(ordinaire));
    xi.Rollback();
    EXPECT_EQ(Etat(xi), marque);
    // Protection is lifted along with the list: the ordinary article was protected inside the
    // level and is free again after it.
    EXPECT_TRUE(xi.SuppressionAutorisee(ordinaire));

    xi.InitTransaction();
    // Emptying removes the protected article too, so the protection of default articles does not
    // stop Vider. The defaults and built-in numbers go with the articles, and the rollback has to
    // bring back all of them.
    xi.Vider();
    EXPECT_EQ(Etat(xi), TEtatDefauts{});
    EXPECT_EQ(xi.NombreArticles(), 0);
    xi.Rollback();
    EXPECT_EQ(Etat(xi), marque);
    EXPECT_EQ(xi.NombreArticles(), 2);
    EXPECT_FALSE(xi.SuppressionAutorisee(defaut));

    // Nested levels: the inner rollback keeps the outer level's changes; committing keeps them.
    xi.InitTransaction();
    xi.AjouterArticleParDefaut(ordinaire);
    xi.InitTransaction();
    // Inside the inner level the list already holds this article, so what really changes is the
    // built-in numbers. After the inner rollback the list still has both entries, which the outer
    // level added, and Numero1 is the first article's number again.
    essai.MarquerDefaut(ordinaire);
    xi.Rollback();
    EXPECT_EQ(Etat(xi).Defauts, (std::vector<uint32_t>{defaut, ordinaire}));
    EXPECT_EQ(Etat(xi).Numero1, defaut);
    xi.Commit();
    EXPECT_EQ(Etat(xi).Defauts, (std::vector<uint32_t>{defaut, ordinaire}));

    // Emptied and filled again, the table protects no stale number: the ordinary article that
    // now bears the old default number may be changed and deleted.
    xi.Vider();
    EXPECT_EQ(Etat(xi), TEtatDefauts{});
    // Numbering starts again after Vider, so the new article gets the old default's number.
    // Without that, the checks below would not reach the stale number they are about.
    EXPECT_EQ(essai.CreerDeux(), defaut);
    for (uint32_t numero : {defaut, ordinaire}) {
        EXPECT_TRUE(xi.ModificationAutorisee(numero));
        EXPECT_TRUE(xi.SuppressionAutorisee(numero));
    }
}

} // namespace

TEST(TableUtilisateur, DefaultArticlesAndBuiltInNumbersFollowTransactionsAndEmptying)
{
    VerifierDefauts<TUtilisateursEssai>();
}

TEST(TableGroupeUtilisateurs, DefaultArticlesAndTheAdministratorsGroupFollowTransactionsAndEmptying)
{
    VerifierDefauts<TGroupesEssai>();
}

} // namespace orv
