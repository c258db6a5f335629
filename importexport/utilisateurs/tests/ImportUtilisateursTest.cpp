// The user import against a user base as the controller runs it: which user a row names, what
// it writes and counts, the identifier rules, the refusals, and how the writes are grouped.

#include "importexport/utilisateurs/tests/BaseImportEssai.h"
#include "platform/stream/FileStream.h"
#include "userbase/ServiceBaseUtilisateurs.h"

#include <QFile>
#include <QRegularExpression>

namespace orv::essai_import {

using namespace Qt::StringLiterals;

namespace {

const QStringList KColonnesRecherche{u"Nom"_s, u"Prenom"_s, u"Login"_s, u"CAS"_s, u"Mail"_s};

int NombreModifications(const QStringList& AChangements)
{
    return int(AChangements.filter(QRegularExpression(u"^U M "_s)).size());
}

// A row and the user whose e-mail it must reach ("+login": created with that login; empty:
// refused, nobody written).
struct TypeCasRecherche
{
    const char* Nom;
    const char16_t* Ligne;
    const char16_t* Attendu;
    bool Homonymes = false;
};

void PrintTo(const TypeCasRecherche& ACas, std::ostream* AFlux)
{
    *AFlux << ACas.Nom;
}

class RechercheUtilisateur : public TBaseImportEssai, public ::testing::WithParamInterface<TypeCasRecherche>
{};

TEST_P(RechercheUtilisateur, LaLigneAtteintLUtilisateurAttendu)
{
    const TypeCasRecherche& cas = GetParam();
    Utilisateur(u"Durand"_s, u"Paul"_s, u"pdurand"_s, u"cas-a"_s);
    Utilisateur(u"Martin"_s, u"Léa"_s, u"lmartin"_s);
    Utilisateur(u"Martin"_s, u"Hugo"_s, u"hmartin"_s);
    Utilisateur(u"Petit"_s, u"Zoé"_s, u"zpetit"_s);
    const int32_t avant = NombreUtilisateurs();
    const QString ligne = QString::fromUtf16(cas.Ligne);
    const QString mail = ligne.section(u';', 4, 4);

    const TypeLancementEssai l = Importer(KColonnesRecherche, ligne);
    ASSERT_EQ(l.Erreur, QString());

    const QString attendu = QString::fromUtf16(cas.Attendu);
    if (attendu.isEmpty()) {
        EXPECT_EQ(l.Acceptees, 0);
        EXPECT_EQ(NombreUtilisateurs(), avant);
        // Refused by the import (32) or, without a name, for a missing value (31).
        EXPECT_EQ(l.Import->FNbLignesErreurs + l.Import->FNbLigneIgnoree, 1);
    } else {
        EXPECT_EQ(l.Acceptees, 1);
        const bool cree = attendu.startsWith(u'+');
        EXPECT_EQ(NombreUtilisateurs(), avant + (cree ? 1 : 0));
        const uint32_t numero = ParLogin(cree ? attendu.mid(1) : attendu);
        ASSERT_NE(numero, 0u);
        EXPECT_EQ(Lire(numero).Email, mail);
    }
    // Nobody else got the e-mail.
    int porteurs = 0;
    for (const uint32_t n : Base->XiUtilisateur()->ListeNumeros())
        porteurs += Lire(n).Email == mail ? 1 : 0;
    EXPECT_EQ(porteurs, attendu.isEmpty() ? 0 : 1);
    EXPECT_EQ(l.Import->FLignesHomonymes.empty(), !cas.Homonymes);
    EXPECT_EQ(l.Rapport.contains(u"plusieurs utilisateurs portent ce nom : ligne 1"_s), cas.Homonymes);
}

INSTANTIATE_TEST_SUITE_P(
    ImportUtilisateurs, RechercheUtilisateur,
    ::testing::Values(TypeCasRecherche{"NomEtPrenomDUnAutreCompteRefuse", u"Durand;Paul;autre;;m1@x.fr", u""},
                      TypeCasRecherche{"PrenomInconnuPuisLogin", u"Durand;Pierre;PDURAND;;m2@x.fr", u"pdurand"},
                      TypeCasRecherche{"LoginInconnuCreeMalgreUnNom", u"Petit;;inconnu;;m3@x.fr", u"+inconnu"},
                      TypeCasRecherche{"NomSeulUniqueSansLogin", u"Petit;;;cas-z;m3b@x.fr", u"zpetit"},
                      TypeCasRecherche{"CasDUnAutreNomIgnore", u"Petit;;zpetit;cas-a;m4@x.fr", u"zpetit"},
                      TypeCasRecherche{"CasEtNomEnMajuscules", u"DURAND;paul;x;cas-a;m5@x.fr", u"pdurand"},
                      TypeCasRecherche{"CasSeulInconnuRefuse", u";;;cas-z;m6@x.fr", u""},
                      TypeCasRecherche{"CasSeulConnu", u";;;cas-a;m7@x.fr", u"pdurand"},
                      TypeCasRecherche{"HomonymesSansLoginRefuse", u"Martin;;;cas-z;m8@x.fr", u"", true},
                      TypeCasRecherche{"HomonymesEtLoginInconnuCree", u"Martin;;jmartin;;m8b@x.fr", u"+jmartin"},
                      TypeCasRecherche{"HomonymesEtLoginConnu", u"Martin;;hmartin;;m9@x.fr", u"hmartin"},
                      TypeCasRecherche{"NouveauCree", u"Nouveau;Jean;jnouveau;;m10@x.fr", u"+jnouveau"},
                      TypeCasRecherche{"SansNomNiCasRefuse", u";Jean;jnouveau;;m11@x.fr", u""}),
    [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

// Two people of one name, one account reached by two rows, one row reaching two accounts: each
// is refused with its reason instead of merging people into one account, and the same source
// imported again changes nothing.
TEST_F(TBaseImportEssai, DesComptesDistinctsNeSontJamaisFondus)
{
    const QStringList colonnes{u"Nom"_s, u"Prenom"_s, u"Login"_s, u"IDLDAP"_s, u"Mail"_s, u"Fixe"_s};
    const QString annuaire = u"Martin;Pierre;pmartin1;id-1;p1@x.fr;0101\n"
                             u"Martin;Pierre;pmartin2;id-2;p2@x.fr;0202\n"
                             u"Dupont;Jean;jdupont;id-3;j1@x.fr;0303\n"
                             u"Dupont;Jean;jdupont;id-4;j2@x.fr;0404"_s;
    const TypeLancementEssai l = Importer(colonnes, annuaire);
    ASSERT_EQ(l.Erreur, QString());
    EXPECT_EQ(l.Acceptees, 2);
    const TypeUtilisateur martin = Lire(ParLogin(u"pmartin1"_s));
    EXPECT_EQ(martin.Email, u"p1@x.fr"_s);
    EXPECT_EQ(martin.IdentifiantLDAP, u"id-1"_s);
    EXPECT_EQ(martin.NumTelephoneFixe, u"0101"_s);
    EXPECT_EQ(ParLogin(u"pmartin2"_s), 0u);
    const TypeUtilisateur dupont = Lire(ParLogin(u"jdupont"_s));
    EXPECT_EQ(dupont.Email, u"j1@x.fr"_s);
    EXPECT_EQ(dupont.IdentifiantLDAP, u"id-3"_s);
    EXPECT_EQ(l.Rapport, u"\r\n- 2 utilisateurs ont été ajoutés"
                         u"\r\n\r\n2 lignes n'ont pas été traitées correctement"
                         u"\r\nLignes non traitées :"
                         u"\r\n- ligne 2 : un autre compte porte déjà ce nom et ce prénom"
                         u"\r\n- ligne 4 : le compte a déjà été importé par une autre ligne (ligne 3)"_s);

    Changements();
    const TypeLancementEssai encore = Importer(colonnes, annuaire);
    EXPECT_EQ(encore.Acceptees, 2);
    EXPECT_EQ(NombreModifications(Changements()), 0);
    EXPECT_TRUE(encore.Rapport.startsWith(u"Aucune nouvelle donnée n'a été importée"_s)) << encore.Rapport.toStdString();

    // The login names one account, the stored directory identifier another.
    const TypeLancementEssai deux = Importer(colonnes, u"Martin;Pierre;pmartin1;id-3;autre@x.fr;"_s);
    EXPECT_EQ(deux.Acceptees, 0);
    EXPECT_TRUE(deux.Rapport.contains(SupImportUtilisateurs_RS_RefusDeuxComptes())) << deux.Rapport.toStdString();
    EXPECT_EQ(Lire(ParLogin(u"pmartin1"_s)).Email, u"p1@x.fr"_s);
    EXPECT_EQ(Lire(ParLogin(u"jdupont"_s)).Email, u"j1@x.fr"_s);

    // A directory entry whose login changed is still found by its identifier.
    const TypeLancementEssai renomme = Importer(colonnes, u"Dupont;Jean;jdupont2;id-3;neuf@x.fr;"_s);
    EXPECT_EQ(renomme.Acceptees, 1);
    EXPECT_EQ(Lire(ParLogin(u"jdupont"_s)).Email, u"neuf@x.fr"_s);
}

// Rows that name users by the directory's identifier stored in the base: present, absent, held
// by two users (names nobody), given to an account by an earlier row of the same run. Each row
// says whose e-mail it must reach, as in RechercheUtilisateur.
struct TypeCasIdentLDAP
{
    const char* Nom;
    const char16_t* Lignes;
    std::vector<const char16_t*> Attendus;
};

void PrintTo(const TypeCasIdentLDAP& ACas, std::ostream* AFlux)
{
    *AFlux << ACas.Nom;
}

// Five users with stored identifiers: two distinct, one held by two users, one that differs
// from it only in case.
class TBaseIdentsLDAPEssai : public TBaseImportEssai
{
protected:
    void Peupler()
    {
        const std::pair<uint32_t, QString> idents[] = {
            {Utilisateur(u"Alpha"_s, u"Ana"_s, u"ua"_s), u"id-a"_s},
            {Utilisateur(u"Beta"_s, u"Bob"_s, u"ub"_s), u"id-b"_s},
            {Utilisateur(u"Gamma"_s, u"Cy"_s, u"uc"_s), u"id-double"_s},
            {Utilisateur(u"Delta"_s, u"Di"_s, u"ud"_s), u"ID-DOUBLE"_s},
            {Utilisateur(u"Epsilon"_s, u"Eve"_s, u"ue"_s), u"id-double"_s},
        };
        TPorteeTravailSysteme systeme;
        const Ref<IServiceUtilisateur> service = GetServiceUtilisateurDeBase(Base);
        for (const auto& [numero, ident] : idents)
            service->ModifierIdentifiantLDAP(numero, ident);
    }
    // Imports the rows (Nom;Prenom;Login;IDLDAP;Mail), then checks whose e-mail each reached:
    // the login given ("+": an account the run created), or nobody's when empty.
    void ImporterEtVerifier(const char16_t* ALignes, const std::vector<const char16_t*>& AAttendus,
                            const TypeReglageTranches& ATranches = {})
    {
        const QStringList colonnes{u"Nom"_s, u"Prenom"_s, u"Login"_s, u"IDLDAP"_s, u"Mail"_s};
        const TypeLancementEssai l = Importer(colonnes, QString::fromUtf16(ALignes), false, 1000, ATranches);
        ASSERT_EQ(l.Erreur, QString());
        const QStringList lignes = QString::fromUtf16(ALignes).split(u'\n');
        ASSERT_EQ(size_t(lignes.size()), AAttendus.size());
        int32_t acceptees = 0;
        for (qsizetype i = 0; i < lignes.size(); ++i) {
            const QString mail = lignes[i].section(u';', 4, 4);
            const QString attendu = QString::fromUtf16(AAttendus[size_t(i)]);
            uint32_t porteur = 0;
            int porteurs = 0;
            for (const uint32_t n : Base->XiUtilisateur()->ListeNumeros())
                if (Lire(n).Email == mail) {
                    porteur = n;
                    ++porteurs;
                }
            if (attendu.isEmpty()) {
                EXPECT_EQ(porteurs, 0) << "ligne " << i + 1;
                continue;
            }
            ++acceptees;
            EXPECT_EQ(porteurs, 1) << "ligne " << i + 1;
            EXPECT_EQ(porteur, ParLogin(attendu.startsWith(u'+') ? attendu.mid(1) : attendu)) << "ligne " << i + 1;
        }
        EXPECT_EQ(l.Acceptees, acceptees);
    }
};

// Every turn of the reading ends after one step of the index, a user long, and the loop runs
// AEntreTours between two turns.
TypeReglageTranches UnUtilisateurParTour(std::function<void(TImportUtilisateurs&)> AEntreTours = {})
{
    return [AEntreTours](TSourceImportParTranches& ATranches, TImportUtilisateurs& AImport) {
        AImport.FIndexLDAPParPas = 1;
        auto t = std::make_shared<std::chrono::steady_clock::time_point>();
        ATranches.FHorloge = [t] { return *t += std::chrono::milliseconds(30); };
        ATranches.FPause = [AEntreTours, &AImport] {
            if (AEntreTours)
                AEntreTours(AImport);
        };
    };
}

class RechercheParIdentLDAP : public TBaseIdentsLDAPEssai, public ::testing::WithParamInterface<TypeCasIdentLDAP>
{};

TEST_P(RechercheParIdentLDAP, LaLigneAtteintLUtilisateurAttendu)
{
    Peupler();
    ImporterEtVerifier(GetParam().Lignes, GetParam().Attendus);
}

// The same rows, the index built a user per turn before the first row: the same accounts.
TEST_P(RechercheParIdentLDAP, MemesComptesAvecLIndexConstruitEnPlusieursTours)
{
    Peupler();
    int toursEnConstruction = 0;
    ImporterEtVerifier(GetParam().Lignes, GetParam().Attendus,
                       UnUtilisateurParTour([&](TImportUtilisateurs& AImport) {
                           const TIndexIdentifiantsLDAP* index = AImport.IndexIdentifiantsLDAP();
                           if (index != nullptr && !index->Complet())
                               ++toursEnConstruction;
                       }));
    EXPECT_GE(toursEnConstruction, 5);
}

INSTANTIATE_TEST_SUITE_P(
    ImportUtilisateurs, RechercheParIdentLDAP,
    ::testing::Values(
        TypeCasIdentLDAP{"IdentConnuLoginChange", u"Alpha;Ana;ua2;id-a;m1@x.fr", {u"ua"}},
        TypeCasIdentLDAP{"IdentEtLoginDuMemeCompte", u"Beta;Bob;ub;id-b;m2@x.fr", {u"ub"}},
        TypeCasIdentLDAP{"IdentEtLoginDeDeuxComptesRefuse", u"Beta;Bob;ub;id-a;m3@x.fr", {u""}},
        TypeCasIdentLDAP{"IdentInconnuCree", u"Neuf;Nina;un;id-z;m4@x.fr", {u"+un"}},
        TypeCasIdentLDAP{"IdentInconnuEtLoginConnu", u"Beta;Bob;ub;id-z;m5@x.fr", {u"ub"}},
        // Held by two users: it names neither, the login decides.
        TypeCasIdentLDAP{"IdentEnDoubleEtLogin", u"Gamma;Cy;uc;id-double;m6@x.fr", {u"uc"}},
        TypeCasIdentLDAP{"IdentEnDoubleSansCompteCree", u"Neuf;Nina;un;id-double;m7@x.fr", {u"+un"}},
        // Identifiers compare as stored: another case is another identifier.
        TypeCasIdentLDAP{"IdentDUneAutreCasse", u"Neuf;Nina;un;id-DOUBLE;m8@x.fr", {u"+un"}},
        // An earlier row gives an account a new identifier: a later row naming it reaches that
        // account, already imported, and is refused; so is one naming its old identifier.
        TypeCasIdentLDAP{"IdentDonneParUneLigneDuLot",
                         u"Alpha;Ana;ua;id-n;m9@x.fr\nNeuf;Nina;un;id-n;m10@x.fr\nAutre;Al;uo;id-a;m11@x.fr",
                         {u"ua", u"", u""}},
        // A row that creates an account with a new identifier: a later row naming it is refused.
        TypeCasIdentLDAP{"IdentDUnCompteCreeDansLeLot",
                         u"Neuf;Nina;un;id-n;m12@x.fr\nAutre;Al;uo;id-n;m13@x.fr\nBeta;Bob;ub;id-b;m14@x.fr",
                         {u"+un", u"", u"ub"}}),
    [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

// The base changes between two turns while the index is partly built (by another connection):
// the rows reach the accounts an index built in one go after the change would name, not those
// of the identifiers read before it.
enum class TypeChangementBase
{
    Identifiant, // the user of the login gets the identifier
    Suppression, // the user of the login is deleted
    Creation,    // a user of the login is created with the identifier
};

struct TypeCasIndexChange
{
    const char* Nom;
    const char16_t* LuAvant; // the change waits until the index has read this login's user
    TypeChangementBase Changement;
    const char16_t* Login;
    const char16_t* Identifiant;
    const char16_t* Lignes;
    std::vector<const char16_t*> Attendus;
};

void PrintTo(const TypeCasIndexChange& ACas, std::ostream* AFlux)
{
    *AFlux << ACas.Nom;
}

class IndexIdentLDAPChangeEnCours : public TBaseIdentsLDAPEssai,
                                    public ::testing::WithParamInterface<TypeCasIndexChange>
{};

TEST_P(IndexIdentLDAPChangeEnCours, LesLignesAtteignentLesComptesDApresLeChangement)
{
    const TypeCasIndexChange& cas = GetParam();
    Peupler();
    // Users after the others, so that the index is still being built once it has read them.
    for (const char16_t* login : {u"z1", u"z2", u"z3"})
        Utilisateur(u"Zeta"_s, QString::fromUtf16(login), QString::fromUtf16(login));
    const uint32_t luAvant = ParLogin(QString::fromUtf16(cas.LuAvant));
    ASSERT_NE(luAvant, 0u);
    bool change = false;
    ImporterEtVerifier(cas.Lignes, cas.Attendus, UnUtilisateurParTour([&](TImportUtilisateurs& AImport) {
                           const TIndexIdentifiantsLDAP* index = AImport.IndexIdentifiantsLDAP();
                           if (change || index == nullptr || index->NumerosLus() < luAvant)
                               return;
                           change = true;
                           EXPECT_FALSE(index->Complet());
                           TPorteeTravailSysteme systeme;
                           const Ref<IServiceUtilisateur> service = GetServiceUtilisateurDeBase(Base);
                           const QString login = QString::fromUtf16(cas.Login);
                           switch (cas.Changement) {
                           case TypeChangementBase::Identifiant:
                               service->ModifierIdentifiantLDAP(ParLogin(login),
                                                                QString::fromUtf16(cas.Identifiant));
                               break;
                           case TypeChangementBase::Suppression:
                               service->Supprimer(ParLogin(login));
                               break;
                           case TypeChangementBase::Creation: {
                               const uint32_t numero = Utilisateur(u"Nouveau"_s, u"Nu"_s, login);
                               service->ModifierIdentifiantLDAP(numero, QString::fromUtf16(cas.Identifiant));
                               break;
                           }
                           }
                       }));
    EXPECT_TRUE(change);
}

INSTANTIATE_TEST_SUITE_P(
    ImportUtilisateurs, IndexIdentLDAPChangeEnCours,
    ::testing::Values(
        // ua's identifier, already read, becomes id-a2: id-a names nobody, id-a2 names ua.
        TypeCasIndexChange{"IdentChangeDUnUtilisateurLu", u"ua", TypeChangementBase::Identifiant, u"ua", u"id-a2",
                           u"Neuf;Nina;un;id-a;m1@x.fr\nAutre;Al;uo;id-a2;m2@x.fr", {u"+un", u"ua"}},
        // ua, already read, takes ub's: id-b names neither, and id-a nobody any more.
        TypeCasIndexChange{"IdentChangeEnDouble", u"ub", TypeChangementBase::Identifiant, u"ua", u"id-b",
                           u"Beta;Bob;ub;id-a;m3@x.fr\nNeuf;Nina;un;id-b;m4@x.fr", {u"ub", u"+un"}},
        // uc, one of the two holders of id-double, both read, is deleted: it names ue alone.
        TypeCasIndexChange{"DetenteurDUnDoubleSupprime", u"ue", TypeChangementBase::Suppression, u"uc", u"",
                           u"Neuf;Nina;un;id-double;m5@x.fr", {u"ue"}},
        // ua, already read, is deleted: id-a names nobody.
        TypeCasIndexChange{"UtilisateurLuSupprime", u"ua", TypeChangementBase::Suppression, u"ua", u"",
                           u"Neuf;Nina;un;id-a;m6@x.fr", {u"+un"}},
        // A new user takes id-b, already read: it names neither.
        TypeCasIndexChange{"NouvelUtilisateurEnDouble", u"ub", TypeChangementBase::Creation, u"unv", u"id-b",
                           u"Neuf;Nina;un;id-b;m7@x.fr", {u"+un"}},
        // A new user with an identifier nobody holds: it names them.
        TypeCasIndexChange{"NouvelUtilisateurSeul", u"ua", TypeChangementBase::Creation, u"unv", u"id-nv",
                           u"Neuf;Nina;un;id-nv;m8@x.fr", {u"unv"}}),
    [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

// The import's widths sit within the bounds of the user base's services, which it calls for each
// row: a value the import takes is never refused by the service, and one past a width is refused
// by the import first, with its own message naming the column.
static_assert(TImportUtilisateurs::KLargeurTexte <= LongueurMaxTexteCourt);
static_assert(TImportUtilisateurs::KLargeurCAS <= LongueurMaxTexteLong);
static_assert(TImportUtilisateurs::KLargeurTelephone <= LongueurMaxTexteCourt);

// The record's widths bound what a row may bring, and no control character is stored: such a
// row is refused with its reason, never cut or stored as it came.
TEST_F(TBaseImportEssai, LesLargeursEtLesCaracteresDeControleSontAppliques)
{
    struct TypeCas
    {
        const char* Nom;
        QString Ligne;
        bool Acceptee;
        QString Raison;
    };
    const QString long255(255, u'n');
    const TypeCas cas[] = {
        {"nom de 255 caractères", u"%1;Jean;j255;;j@x.fr"_s.arg(long255), true, {}},
        {"nom d'un mébioctet", u"%1;Jean;jmio;;01"_s.arg(QString(1 << 20, u'n')), false,
         u"Nom : La valeur \"nnnn"_s},
        {"prénom de 300 caractères", u"Long;%1;j300;;01"_s.arg(QString(300, u'p')), false,
         u"Prenom : La valeur"_s},
        {"octet nul dans un nom", u"Nu%1l;Jean;jnul;;01"_s.arg(QChar(0)), false,
         u"Nom : La valeur contient un caractère de contrôle (code 0)"_s},
        {"échappement dans une adresse", u"Esc;Jean;jesc;;a%1@x.fr"_s.arg(QChar(27)), false,
         u"Mail : La valeur contient un caractère de contrôle (code 27)"_s},
        {"téléphone de 25 chiffres", u"Tel;Jean;jtel;;;%1"_s.arg(QString(25, u'1')), false,
         u"Fixe : La valeur"_s},
    };
    for (const TypeCas& c : cas) {
        const TypeLancementEssai l =
            Importer({u"Nom"_s, u"Prenom"_s, u"Login"_s, u"CAS"_s, u"Mail"_s, u"Fixe"_s}, c.Ligne);
        ASSERT_EQ(l.Erreur, QString()) << c.Nom;
        EXPECT_EQ(l.Acceptees, c.Acceptee ? 1 : 0) << c.Nom;
        const QString login = c.Ligne.section(u';', 2, 2);
        EXPECT_EQ(ParLogin(login) != 0, c.Acceptee) << c.Nom;
        if (!c.Acceptee) {
            EXPECT_TRUE(l.Rapport.contains(u"- ligne 1 : "_s + c.Raison)) << c.Nom << " " << l.Rapport.left(300).toStdString();
            // The report quotes no more of the value than a line holds.
            EXPECT_LT(l.Rapport.size(), 400) << c.Nom;
        }
    }
    for (const uint32_t n : Base->XiUtilisateur()->ListeNumeros()) {
        const TypeUtilisateur u = Lire(n);
        const QString nom = u.Nom;
        EXPECT_LE(nom.size(), 255);
        EXPECT_FALSE(nom.contains(QChar(0)));
    }
}

TEST_F(TBaseImportEssai, UneSimulationAccepteToutEtNEcritRien)
{
    Utilisateur(u"Durand"_s, u"Paul"_s, u"pdurand"_s);
    const int32_t avant = NombreUtilisateurs();
    Changements();
    const TypeLancementEssai l =
        Importer(KColonnesRecherche, u"Durand;Paul;pdurand;;a@b.fr\n;;;cas-z;\nNeuf;Jean;jneuf;;c@d.fr"_s, true);
    EXPECT_EQ(l.Erreur, QString());
    EXPECT_EQ(l.Acceptees, 3);
    EXPECT_EQ(NombreUtilisateurs(), avant);
    EXPECT_EQ(Lire(ParLogin(u"pdurand"_s)).Email, QString());
    EXPECT_TRUE(Changements().isEmpty());
}

TEST_F(TBaseImportEssai, UnNouvelUtilisateurRecoitSesValeursSansCompterDeModification)
{
    const TypeLancementEssai l = Importer(
        {u"Nom"_s, u"Prenom"_s, u"Login"_s, u"Civ"_s, u"CAS"_s, u"Pwd"_s, u"Mail"_s, u"Fixe"_s, u"Port"_s, u"IDLDAP"_s},
        u"Neuf;Jean;jneuf;M.;cas-n;s3cret;j@n.fr;01 02 03;+33 6;uid=jneuf"_s);
    ASSERT_EQ(l.Erreur, QString());
    const uint32_t numero = ParLogin(u"jneuf"_s);
    ASSERT_NE(numero, 0u);
    const TypeUtilisateur u = Lire(numero);
    EXPECT_EQ(u.GenreUtilisateur, TypeGenreUtilisateur::GU_Standard);
    EXPECT_FALSE(u.AdminPotentiel);
    EXPECT_EQ(u.Nom, u"Neuf"_s);
    EXPECT_EQ(u.Prenom, u"Jean"_s);
    EXPECT_EQ(u.Civilite, u"M."_s);
    EXPECT_EQ(u.IdentifiantCAS, u"cas-n"_s);
    EXPECT_EQ(u.MotDePasse.GetEnClair(), u"s3cret"_s);
    EXPECT_EQ(u.Email, u"j@n.fr"_s);
    EXPECT_EQ(u.NumTelephoneFixe, u"010203"_s);
    EXPECT_EQ(u.NumTelephonePortable, u"+336"_s);
    EXPECT_EQ(u.IdentifiantLDAP, u"uid=jneuf"_s);
    EXPECT_EQ(l.Rapport, u"\r\n- Un utilisateur a été ajouté"_s);
}

// The CAS identifier's rules, each on a user who has "ancien" while another has "pris".
struct TypeCasIdentifiant
{
    const char* Nom;
    const char16_t* Cas;
    const char16_t* NewCas;
    const char16_t* Attendu; // the user's identifier afterwards
    bool ErreurCAS;
    bool BloquerNeuf = false; // setting "neuf" fails once "ancien" is emptied
};

void PrintTo(const TypeCasIdentifiant& ACas, std::ostream* AFlux)
{
    *AFlux << ACas.Nom;
}

class IdentifiantCAS : public TBaseImportEssai, public ::testing::WithParamInterface<TypeCasIdentifiant>
{};

TEST_P(IdentifiantCAS, LIdentifiantSuitSesReglesEtLeResteDeLaLignePasse)
{
    const TypeCasIdentifiant& cas = GetParam();
    const uint32_t numero = Utilisateur(u"Durand"_s, u"Paul"_s, u"pdurand"_s, u"ancien"_s);
    Utilisateur(u"Autre"_s, u"Zoé"_s, u"zautre"_s, u"pris"_s);
    if (cas.BloquerNeuf)
        Refuser([](const TypeUtilisateur& U) { return U.IdentifiantCAS == u"neuf"_s; });

    const TypeLancementEssai l = Importer(
        {u"Nom"_s, u"Prenom"_s, u"Login"_s, u"CAS"_s, u"NewCAS"_s, u"Mail"_s},
        u"Durand;Paul;pdurand;%1;%2;nouveau@x.fr"_s.arg(QString::fromUtf16(cas.Cas), QString::fromUtf16(cas.NewCas)));
    ASSERT_EQ(l.Erreur, QString());
    EXPECT_EQ(l.Acceptees, 1);
    const TypeUtilisateur u = Lire(numero);
    EXPECT_EQ(u.IdentifiantCAS, QString::fromUtf16(cas.Attendu));
    EXPECT_EQ(u.Email, u"nouveau@x.fr"_s);
    EXPECT_EQ(l.Rapport.contains(u"Une erreur en modification : Id CAS existe déjà"_s), cas.ErreurCAS);
    EXPECT_TRUE(l.Rapport.contains(u"Un utilisateur a été modifié"_s));
}

INSTANTIATE_TEST_SUITE_P(ImportUtilisateurs, IdentifiantCAS,
                         ::testing::Values(TypeCasIdentifiant{"NouveauRemplaceLAncien", u"", u"neuf", u"neuf", false},
                                           TypeCasIdentifiant{"NouveauDejaPris", u"", u"pris", u"ancien", true},
                                           TypeCasIdentifiant{"CasNeRemplacePas", u"autre", u"", u"ancien", false},
                                           TypeCasIdentifiant{"EchecApresEffacementAnnule", u"", u"neuf", u"ancien",
                                                              true, true}),
                         [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

TEST_F(TBaseImportEssai, UnMotDePasseInchangeNeFaitAucunAppel)
{
    const uint32_t numero = Utilisateur(u"Durand"_s, u"Paul"_s, u"pdurand"_s);
    const QStringList colonnes{u"Nom"_s, u"Prenom"_s, u"Login"_s, u"Pwd"_s};
    ASSERT_EQ(Importer(colonnes, u"Durand;Paul;pdurand;premier"_s).Erreur, QString());
    EXPECT_EQ(Lire(numero).MotDePasse.GetEnClair(), u"premier"_s);
    Changements();

    const TypeLancementEssai pareil = Importer(colonnes, u"Durand;Paul;pdurand;premier"_s);
    EXPECT_EQ(NombreModifications(Changements()), 0);
    EXPECT_EQ(pareil.Rapport, u"Aucune nouvelle donnée n'a été importée"_s);

    Importer(colonnes, u"Durand;Paul;pdurand;second"_s);
    EXPECT_EQ(NombreModifications(Changements()), 1);
    EXPECT_EQ(Lire(numero).MotDePasse.GetEnClair(), u"second"_s);
}

TEST_F(TBaseImportEssai, UnUtilisateurSansDroitEstRefuseParLesServices)
{
    const uint32_t ordinaire = Utilisateur(u"Ordinaire"_s, u"Oscar"_s, u"ordinaire"_s);
    Connecte->Agir(ordinaire);
    const int32_t avant = NombreUtilisateurs();
    const TypeLancementEssai l =
        Importer(KColonnesRecherche, u"Neuf;Jean;jneuf;;j@n.fr\nOrdinaire;Oscar;ordinaire;;o@x.fr"_s);
    EXPECT_EQ(l.Erreur, ServiceBaseUtilisateurs_RS_DroitEcritureRefuse());
    EXPECT_EQ(NombreUtilisateurs(), avant);
    EXPECT_EQ(Lire(ordinaire).Email, QString());
    EXPECT_EQ(l.Rapport, u"Aucune nouvelle donnée n'a été importée"_s);
}

// A row that fails half-way is cancelled whole; the rows before it are committed and stay in
// the file.
TEST_F(TBaseImportEssai, UnEchecAnnuleSaLigneEtGardeLesPrecedentes)
{
    Refuser([](const TypeUtilisateur& U) { return U.Email == u"panne@x.fr"_s; });
    const TypeLancementEssai l =
        Importer(KColonnesRecherche,
                 u"Un;A;un;;un@x.fr\nDeux;B;deux;;deux@x.fr\nTrois;C;trois;;panne@x.fr\nQuatre;D;quatre;;"_s, false, 2);
    EXPECT_NE(l.Erreur, QString());
    EXPECT_NE(ParLogin(u"un"_s), 0u);
    EXPECT_NE(ParLogin(u"deux"_s), 0u);
    EXPECT_EQ(ParLogin(u"trois"_s), 0u);
    EXPECT_EQ(ParLogin(u"quatre"_s), 0u);
    EXPECT_EQ(l.Rapport, u"\r\n- 2 utilisateurs ont été ajoutés"_s);
    EXPECT_EQ(Gestion->GetNetBase()->GetTransactionCourante(), nullptr);

    // What the file holds, read by another manager.
    Base->XiUtilisateur()->RetirerHook(Hook.get());
    Hook.reset();
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionBaseUtilisateurs::IID);
    Gestion->LibererBases();
    Gestion = nullptr;
    Ref<TGestionBaseUtilisateurs> relue =
        CreerRef<TGestionBaseUtilisateurs>(Instanciateur.get(), nullptr, nullptr, NomFichierBase());
    relue->CreerBases();
    ASSERT_TRUE(relue->Charger(false));
    TXiUtilisateur* utilisateurs = relue->GetBaseXiUTI()->XiUtilisateur();
    EXPECT_NE(utilisateurs->NumeroParLogin(Login(u"deux"_s)), 0u);
    EXPECT_EQ(utilisateurs->NumeroParLogin(Login(u"trois"_s)), 0u);
    relue->LibererBases();
}

// The disk is synced once a batch, not once a value.
TEST_F(TBaseImportEssai, LesLignesSontValideesParLots)
{
    QString texte;
    for (int i = 0; i < 20; ++i)
        texte += u"Nom%1;Prenom%1;login%1;;u%1@x.fr\n"_s.arg(i);
    const int32_t avant = NombreUtilisateurs();
    int synchronisations = 0;
    TypePanneDisque observation;
    observation.Observateur = [&](const TypeOperationDisque& AOperation) {
        synchronisations += AOperation.Genre == TypeOperationDisque::TypeGenre::Synchronisation ? 1 : 0;
    };
    {
        TPanneDisque panne(observation);
        ASSERT_EQ(Importer(KColonnesRecherche, texte, false, 5).Erreur, QString());
    }
    EXPECT_GE(synchronisations, 4);
    EXPECT_LE(synchronisations, 8);
    EXPECT_EQ(NombreUtilisateurs(), avant + 20);
}

} // namespace

} // namespace orv::essai_import
