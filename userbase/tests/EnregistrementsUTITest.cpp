/*
 * Checks the plain records of the user base: their initial values, the display text built for a
 * user, the ordinals of their enumerations and their equality. Each test builds its records in
 * memory, and no user base is loaded. The first test passes filled records through the
 * initialisation and compares them with default-constructed ones on which just the expected
 * differences are set. Ciphered fields need care throughout, since two encodings of one text do
 * not compare equal.
 */
#include "userbase/TableUTI_AffectationUtilisateur.h"
#include "userbase/tests/TablesEssaiUTI.h"

#include <gtest/gtest.h>

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_uti;

namespace {

// A record whose every field holds something, so that an initialisation that forgets to zero
// a field shows.
TypeUtilisateur UtilisateurRempli()
{
    TypeUtilisateur u;
    u.Ident = 7;
    u.GenreUtilisateur = TypeGenreUtilisateur::GU_SSO;
    u.Civilite = u"M."_s;
    u.Nom = u"Dupont"_s;
    u.Prenom = u"Jean"_s;
    // This comparison mode differs from the ModeComparaisonSansCasse that the initialisation must
    // set, so a mode left untouched is seen as well as a text left untouched.
    u.LoginUtilisateur = Login(u"jdupont"_s, ModeComparaisonSansCasseNiAccents);
    u.MotDePasse.SetEnClair(u"secret"_s);
    // The three flags here hold the opposite of what the initialisation gives them.
    u.MDPModifiable = true;
    u.AdminPotentiel = false;
    u.Email = u"j@d.fr"_s;
    u.NumTelephoneFixe = u"01"_s;
    u.NumTelephonePortable = u"06"_s;
    u.IdentifiantLDAP = u"cn=j"_s;
    u.IdentifiantCAS = u"cas"_s;
    u.NumeroOrpheal = 3;
    u.Synchronise = false;
    return u;
}

} // namespace

// The tables prepare new records through their own initialisation: a record that held
// anything comes out as the defaults alone.
TEST(EnregistrementsUTI, ATablePreparesANewRecordWithItsDefaults)
{
    TTablesUTI t;

    TypeUtilisateur u = UtilisateurRempli();
    t.Utilisateurs->InitialiserContenu(&u);
    TypeUtilisateur attendu;
    attendu.GenreUtilisateur = TypeGenreUtilisateur::GU_Standard;
    attendu.AdminPotentiel = true;
    attendu.Synchronise = true;
    // Both ciphered fields are taken from the result, because values ciphered apart would differ
    // by their seed. The comparison of the whole record therefore says nothing about them, and
    // their text and mode are checked one by one below.
    attendu.LoginUtilisateur = u.LoginUtilisateur;
    attendu.MotDePasse = u.MotDePasse;
    EXPECT_TRUE(u == attendu);
    EXPECT_FALSE(u.MDPModifiable);
    EXPECT_EQ(u.LoginUtilisateur.GetEnClair(), QString());
    EXPECT_EQ(u.LoginUtilisateur.FModeComparaison, ModeComparaisonSansCasse);
    EXPECT_EQ(u.MotDePasse.GetEnClair(), QString());
    EXPECT_EQ(u.MotDePasse.FModeComparaison, ModeComparaisonExact);

    TypeGroupeUtilisateurs g;
    g.Nom = u"x"_s;
    g.Autorisations = TypeGenreAutorisation::GA_Consult;
    g.ConnexionAutorisee[TypeGenreClientMetier::GCM_ZUB] = true;
    g.Droits[TypeGenreClientMetier::GCM_VIESCOLAIRE] = {1, 2};
    g.DeconnexionAuto = true;
    g.DelaiDeconnexion = 5;
    g.NumeroOrpheal = 2;
    t.Groupes->InitialiserContenu(&g);
    TypeGroupeUtilisateurs groupeAttendu;
    // Fields not named here, such as Droits, ConnexionAutorisee and NumeroOrpheal, must be back to
    // the values of the constructor. DelaiDeconnexion goes from 5 to 900.
    groupeAttendu.Autorisations = TypeGenreAutorisation::GA_Modif;
    groupeAttendu.DelaiDeconnexion = 900;
    groupeAttendu.Synchronise = true;
    EXPECT_EQ(g, groupeAttendu);

    TypeServeurDonnees sd;
    sd.NomSysteme = u"s"_s;
    sd.Etat = TypeEtatServeur::ES_EnService;
    // A list inside the nested parameters shows that the initialisation reaches below the first
    // level of the record.
    sd.ParametresPublication.AdressesIPLocale = {u"10.0.0.1"_s};
    t.ServeursDonnees->InitialiserContenu(&sd);
    TypeServeurDonnees sdAttendu;
    sdAttendu.Synchronise = true;
    EXPECT_EQ(sd, sdAttendu);

    TypeServeurSecondaire ss;
    ss.NumeroServeurDonnees = 4;
    ss.Genre = TypeGenreServeurSecondaire::GSS_Relais;
    t.ServeursSecondaires->InitialiserContenu(&ss);
    TypeServeurSecondaire ssAttendu;
    ssAttendu.Synchronise = true;
    EXPECT_EQ(ss, ssAttendu);

    TypeOrpheal o;
    o.Email = u"o@o.fr"_s;
    o.Etat = TypeEtatOrpheal::ELE_Normal;
    t.Orpheal->InitialiserContenu(&o);
    EXPECT_EQ(o.Etat, TypeEtatOrpheal::ELE_DemandeCreation);
    EXPECT_EQ(o.Email, QString());
    EXPECT_TRUE(o.Synchronise);

    // The assignment goes through the free function instead of a table: the four numbers return to
    // 0 and the flag turns true.
    TypeAffectationUtilisateur a{9, 1, 2, 3, false};
    InitialiserArticle(a);
    EXPECT_EQ(a, (TypeAffectationUtilisateur{0, 0, 0, 0, true}));
}

// The parts that are not empty are joined by one space. Without a Nom the login alone is shown:
// "M.", "", "Jean", "jdupont" gives "jdupont", without title or first name.
TEST(EnregistrementsUTI, DisplayTextOfAUser)
{
    const struct
    {
        QString Civilite, Nom, Prenom, Login, Attendu;
    } cas[] = {
        {u""_s, u"Dupont"_s, u"Jean"_s, u"jd"_s, u"Dupont Jean"_s},
        {u"M."_s, u"Dupont"_s, u""_s, u"jd"_s, u"M. Dupont"_s},
        {u"M."_s, u"Dupont"_s, u"Jean"_s, u"jd"_s, u"M. Dupont Jean"_s},
        {u""_s, u"Dupont"_s, u""_s, u"jd"_s, u"Dupont"_s},
        {u"M."_s, u""_s, u"Jean"_s, u"jdupont"_s, u"jdupont"_s},
        {u""_s, u""_s, u""_s, u"Élodie"_s, u"Élodie"_s},
        // Blanks and control characters go at both ends only; those inside stay.
        {u"\t Mme"_s, u"De  La Tour"_s, u"Anne \u0001"_s, u"x"_s, u"Mme De  La Tour Anne"_s},
        {u" "_s, u"Dupont"_s, u" "_s, u"x"_s, u"Dupont"_s},
    };
    for (const auto& c : cas) {
        TypeUtilisateur u;
        InitialiserArticle(u);
        u.Civilite = c.Civilite;
        u.Nom = c.Nom;
        u.Prenom = c.Prenom;
        u.LoginUtilisateur = Login(c.Login);
        EXPECT_EQ(LibelleUtilisateur(u), c.Attendu) << c.Nom.toStdString() << "/" << c.Login.toStdString();
    }
}

// Files and frames carry the ordinals: each value keeps its place.
TEST(EnregistrementsUTI, EnumerationsKeepTheirOrder)
{
    // The position of a name in its string is its ordinal: ES_EnService comes third, so its
    // ordinal is 2.
    const struct
    {
        const TTypeInfo* Type;
        QString Valeurs;
    } cas[] = {
        {TypeInfo<TypeGenreTableBU>(),
         u"GT_ServeurDonnees GT_ServeurSecondaire GT_Utilisateur GT_GroupeUtilisateurs GT_AffectationUtilisateur"_s},
        {TypeInfo<TypeGenreModifBU>(), u"GM_Creation GM_Modification GM_Suppression"_s},
        {TypeInfo<TypeEtatServeur>(), u"ES_Arrete ES_Lance ES_EnService"_s},
        {TypeInfo<TypeGenreServeurSecondaire>(), u"GSS_ServeurHttp GSS_ServeurServiceWeb GSS_Relais"_s},
        {TypeInfo<TypeGenreUtilisateur>(), u"GU_SuperUtilisateur GU_Invite GU_ENT GU_SSO GU_Standard"_s},
        {TypeInfo<TypeGenreAutorisation>(), u"GA_Admin GA_Modif GA_ModifRestreinte GA_Consult"_s},
        {TypeInfo<TypeGenreClientMetier>(), u"GCM_ZUB GCM_VIESCOLAIRE"_s},
        {TypeInfo<TypeEtatOrpheal>(),
         u"ELE_DemandeCreation ELE_EchecCreation ELE_Normal ELE_DemandeModification ELE_EchecModification ELE_Fantome "
         u"ELE_DemandeSuppression"_s},
    };
    for (const auto& c : cas) {
        QStringList noms;
        for (const QString& nom : c.Type->NomsEnum)
            noms << nom;
        // Comparing the joined names checks spelling, order and count together, so even a value
        // added at the end requires its list to be updated.
        EXPECT_EQ(noms.join(u' '), c.Valeurs);
        // The width of the stored ordinal matters as much as its value: one byte for each of these
        // types.
        EXPECT_EQ(c.Type->Taille, 1);
    }
}

// A login or a password ciphered anew holds another seed: the record counts as changed, as
// the stored bytes are.
TEST(EnregistrementsUTI, RecordsCompareByTheirStoredValues)
{
    const TypeUtilisateur u = UtilisateurRempli();
    TypeUtilisateur copie = u;
    EXPECT_TRUE(copie == u);
    // Ciphering the same text again changes the stored bytes. The mode is then set equal, which
    // leaves those bytes as the one possible difference.
    copie.LoginUtilisateur.SetEnClair(u.LoginUtilisateur.GetEnClair());
    copie.LoginUtilisateur.FModeComparaison = u.LoginUtilisateur.FModeComparaison;
    EXPECT_FALSE(copie == u);
    // Starting again from the source leaves the password's comparison mode as the sole difference
    // in the next check.
    copie = u;
    copie.MotDePasse.FModeComparaison = 1;
    EXPECT_FALSE(copie == u);

    TypeOrpheal o;
    o.MotDePasse.SetEnClair(u"a"_s);
    TypeOrpheal autre = o;
    EXPECT_TRUE(autre == o);
    autre.MotDePasse.SetEnClair(u"a"_s);
    EXPECT_FALSE(autre == o);
}

} // namespace orv
