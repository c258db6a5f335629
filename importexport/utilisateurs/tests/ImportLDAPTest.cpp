// The LDAP source over a directory made in memory: values by syntax (the large-integer and
// security-descriptor types too, which no test server has), rows, the class and attribute
// lists, what the source asks the directory; its format settings; the driver's own rules; the
// ticks of the field-selection form.

#include "foundation/ChiffrementTramontis.h"
#include "importexport/utilisateurs/PiloteImportLDAPUtilisateur.h"
#include "platform/rtl/DateTime.h"
#include "platform/text/Format.h"
#include "serialisation/Proprietes.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <map>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// LDAP attribute syntaxes are named by OID. These three serve both the made-up schema and the
// expected values, so a wrong digit here would make a value fall under an unknown syntax and read
// as empty text.
const QString KTexte = u"1.3.6.1.4.1.1466.115.121.1.15"_s;
const QString KBooleen = u"1.3.6.1.4.1.1466.115.121.1.7"_s;
const QString KEntier = u"1.3.6.1.4.1.1466.115.121.1.27"_s;

// One directory entry. Values stay raw bytes, several per attribute, as LDAP delivers them; an
// attribute the entry lacks has no key in the map.
struct TEntreeFausse
{
    QString Dn;
    std::map<QString, std::vector<QByteArray>> Valeurs;
};

// What the source did to the directory, kept after the directory is gone.
struct TAnnuaireDecrit
{
    // A running cursor keeps a reference to this vector, so change it between searches and not
    // while one is being read.
    std::vector<TEntreeFausse> Entrees;
    std::map<QString, TypeClasseLdap> Classes;
    std::map<QString, QString> Syntaxes;
    // Raised at every Connecter, so a source that binds again shows up as 2.
    int Connexions = 0;
    TypeParametresLdap Parametres;
    std::string MotDePasseRecu;
    // One size limit per search, in order of asking; 0 asks for no limit. Tests look at front()
    // for the first search and back() for the latest.
    std::vector<int> Limites;
    QStringList Filtres;
};

// The cursor starts before the first entry: Suivante must have returned true before Dn or Valeurs
// is called, because an index of -1 cast to size_t would read far outside the vector.
class TCurseurFaux : public ICurseurLdap
{
public:
    TCurseurFaux(const std::vector<TEntreeFausse>& AEntrees, int ALimite) : FEntrees(AEntrees), FLimite(ALimite) {}
    bool Suivante() override
    {
        // Refuses before moving, so FIndex stays on a real entry after the end. With a limit of
        // 10, the tenth entry has index 9, and the next call sees 9 + 1 >= 10. An empty directory
        // stops at the first call, since -1 + 1 >= 0; the size is cast to int to keep that
        // comparison signed.
        if ((FLimite > 0 && FIndex + 1 >= FLimite) || FIndex + 1 >= int(FEntrees.size()))
            return false;
        ++FIndex;
        return true;
    }
    QString Dn() const override { return FEntrees[size_t(FIndex)].Dn; }
    std::vector<QByteArray> Valeurs(const QString& AAttribut) const override
    {
        // A scan instead of find(), because LDAP attribute names ignore case and the map's keys do
        // not. An attribute the entry lacks gives an empty list, not an error.
        for (const auto& [nom, valeurs] : FEntrees[size_t(FIndex)].Valeurs)
            if (nom.compare(AAttribut, Qt::CaseInsensitive) == 0)
                return valeurs;
        return {};
    }

private:
    // Not owned: the entries belong to the test's TAnnuaireDecrit, which has to outlive the
    // cursor.
    const std::vector<TEntreeFausse>& FEntrees;
    int FLimite;
    int FIndex = -1;
};

// Stands in for the server. It keeps only its connected flag to itself and writes what it is asked
// into D, because the source under test receives it as a unique_ptr and a test could not look at
// it afterwards.
class TAnnuaireFaux : public ILdapAnnuaire
{
public:
    explicit TAnnuaireFaux(TAnnuaireDecrit& AD) : D(AD) {}
    void Connecter(const TypeParametresLdap& AParametres, TSecretLdap AMotDePasse) override
    {
        ++D.Connexions;
        D.Parametres = AParametres;
        // The bytes are copied out because the secret itself is a parameter and ends with this
        // call.
        D.MotDePasseRecu = AMotDePasse.Octets();
        FConnecte = true;
    }
    bool EstConnecte() const override { return FConnecte; }
    QString RacineParDefaut() const override { return u"dc=essai"_s; }
    // Base, filter and attribute list have no effect on the result: a search walks the same
    // entries, cut only by ALimite. Tests can therefore check the filter's text, never its effect
    // on the rows.
    std::unique_ptr<ICurseurLdap> Rechercher(const QString&, const QString& AFiltre, const QStringList&,
                                             int ALimite) override
    {
        D.Limites.push_back(ALimite);
        D.Filtres << AFiltre;
        return std::make_unique<TCurseurFaux>(D.Entrees, ALimite);
    }
    // The name must match in case here, unlike attribute names in the cursor. On false, AClasse is
    // left as the caller passed it.
    bool Classe(const QString& ANom, TypeClasseLdap& AClasse) override
    {
        const auto it = D.Classes.find(ANom);
        if (it == D.Classes.end())
            return false;
        AClasse = it->second;
        return true;
    }
    QString SyntaxeAttribut(const QString& AAttribut) override
    {
        const auto it = D.Syntaxes.find(AAttribut);
        // An attribute without a declared syntax answers with an empty string, the same answer a
        // schema gap would give the source.
        return it == D.Syntaxes.end() ? QString() : it->second;
    }

private:
    TAnnuaireDecrit& D;
    bool FConnecte = false;
};

// The lambda holds AD by reference, so the description must outlive the factory and any directory
// it makes. Several sources may share one description; each new connection then overwrites the
// recorded parameters and password.
TypeFabriqueAnnuaireLdap Fabrique(TAnnuaireDecrit& AD)
{
    return [&AD] { return std::make_unique<TAnnuaireFaux>(AD); };
}

// Two classes sharing "mail", and entries of each syntax.
TAnnuaireDecrit AnnuaireEleves(int ANombre)
{
    TAnnuaireDecrit d;
    // The order of the names matters: the field list test expects the attributes of a class in
    // this order, the first group before the second.
    d.Classes[u"person"_s] = {u"person"_s, {u"objectClass"_s, u"sn"_s, u"cn"_s}, {u"mail"_s, u"telephoneNumber"_s}};
    d.Classes[u"eleve"_s] = {u"eleve"_s, {u"numero"_s}, {u"mail"_s, u"actif"_s, u"compteur"_s, u"acces"_s}};
    // telephoneNumber is left out on purpose of the lookup: SyntaxeAttribut answers it with an
    // empty string.
    d.Syntaxes = {{u"objectClass"_s, u"1.3.6.1.4.1.1466.115.121.1.38"_s},
                  {u"sn"_s, KTexte},
                  {u"cn"_s, KTexte},
                  {u"mail"_s, u"1.3.6.1.4.1.1466.115.121.1.26"_s},
                  {u"numero"_s, KEntier},
                  {u"actif"_s, KBooleen},
                  {u"compteur"_s, KSyntaxeGrandEntier},
                  {u"acces"_s, KSyntaxeDescripteurSecurite}};
    for (int i = 0; i < ANombre; ++i) {
        TEntreeFausse e;
        e.Dn = u"uid=u%1,dc=essai"_s.arg(i);
        e.Valeurs[u"objectClass"_s] = {"person", "eleve"};
        e.Valeurs[u"sn"_s] = {QByteArray("Nom") + QByteArray::number(i)};
        // Two values, so that a row can show that the first one is taken.
        e.Valeurs[u"cn"_s] = {"premier", "second"};
        // Entries with an odd number have no mail at all, which gives the rows test its empty
        // column.
        if (i % 2 == 0)
            e.Valeurs[u"mail"_s] = {QByteArray("u") + QByteArray::number(i) + "@essai.fr"};
        e.Valeurs[u"actif"_s] = {i % 2 == 0 ? "TRUE" : "FALSE"};
        // 4294967301 is 2^32 + 5: kept to its low 32 bits it reads as 5, so the expected rows tell
        // truncation from a plain copy.
        e.Valeurs[u"compteur"_s] = {"4294967301"};
        // The length is given because the second byte is zero; without it QByteArray would stop
        // there and hold a single byte.
        e.Valeurs[u"acces"_s] = {QByteArray("\x01\x00\x04\x80", 4)};
        d.Entrees.push_back(std::move(e));
    }
    return d;
}

// The expected date goes through the short date format in force, so the cases do not tie the test
// to one regional layout.
QString Date(int AAnnee, int AMois, int AJour)
{
    return FormatDateTime(FormatSettings().ShortDateFormat, EncodeDate(AAnnee, AMois, AJour));
}

} // namespace

TEST(ValeursLdap, ChaqueSyntaxeDonneSonTexte)
{
    const QString binaire = u"1.3.6.1.4.1.1466.115.121.1.40"_s;
    // Integers come out as their low 32 bits read unsigned: -1 becomes 2^32 - 1 = 4294967295,
    // 4294967301 becomes 5, and even a 30-digit number, beyond 64 bits, wraps to 1312754386. What
    // cannot be read in full gives empty text: 12a does not become 12, and 29 February 2023 does
    // not slide to March. A two-digit year 99 means 1999. Binary syntaxes give a fixed label,
    // never their bytes.
    const struct
    {
        QByteArray Valeur;
        QString Syntaxe;
        QString Attendu;
    } cas[] = {
        {"Zo\xc3\xa9", KTexte, u"Zoé"_s},
        {"TRUE", KBooleen, u"VRAI"_s},
        {"FALSE", KBooleen, u"FAUX"_s},
        {"peut-etre", KBooleen, QString()},
        {"42", KEntier, u"42"_s},
        {"-1", KEntier, u"4294967295"_s},
        {"4294967301", KEntier, u"5"_s},
        {"12a", KEntier, QString()},
        {"4294967301", KSyntaxeGrandEntier, u"5"_s},
        {"123456789012345678901234567890", KSyntaxeGrandEntier, u"1312754386"_s},
        {"\x01\x00", KSyntaxeDescripteurSecurite, u"Security Descriptor"_s},
        {"20240229101500Z", u"1.3.6.1.4.1.1466.115.121.1.24"_s, Date(2024, 2, 29)},
        {"20230229101500Z", u"1.3.6.1.4.1.1466.115.121.1.24"_s, QString()},
        {"991231235959Z", u"1.3.6.1.4.1.1466.115.121.1.53"_s, Date(1999, 12, 31)},
        {"secret", binaire, u"Chaine d'octets."_s},
        {"\xff\xd8", u"1.3.6.1.4.1.1466.115.121.1.28"_s, u"Chaine d'octets."_s},
        {"x", u"1.2.3.4"_s, QString()},
        {"x", QString(), QString()},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(ValeurLdapEnTexte(c.Valeur, c.Syntaxe), c.Attendu)
            << c.Valeur.toStdString() << " " << c.Syntaxe.toStdString();
    }
}

TEST(ValeursLdap, LAdresseDuServeur)
{
    // A port of 0 in the expected column means that the address wrote none; written out as ":0" it
    // is refused, as is 70000, which does not fit in 16 bits. The LDAP scheme leads to StartTLS
    // and LDAPS to Ldaps. An IPv6 host loses its brackets. A search path, a missing host or
    // another scheme makes the whole address invalid.
    const struct
    {
        QString Url;
        bool Valide;
        QString Hote;
        uint16_t Port;
        TypeChiffrementLdap Chiffrement;
    } cas[] = {
        {u"LDAP://annuaire.essai.fr/"_s, true, u"annuaire.essai.fr"_s, 0, TypeChiffrementLdap::StartTLS},
        {u"LDAP://127.0.0.1:3890/"_s, true, u"127.0.0.1"_s, 3890, TypeChiffrementLdap::StartTLS},
        {u"LDAPS://annuaire/"_s, true, u"annuaire"_s, 0, TypeChiffrementLdap::Ldaps},
        {u"LDAP://[::1]:389/"_s, true, u"::1"_s, 389, TypeChiffrementLdap::StartTLS},
        {u"LDAP://annuaire:0/"_s, false, {}, 0, {}},
        {u"LDAP://annuaire:70000/"_s, false, {}, 0, {}},
        {u"LDAP://annuaire/dc=essai?cn?sub"_s, false, {}, 0, {}},
        {u"LDAP:///"_s, false, {}, 0, {}},
        {u"http://annuaire/"_s, false, {}, 0, {}},
    };
    for (const auto& c : cas) {
        // A new structure for each case, so a field the parser failed to set cannot pass on the
        // value of the case before.
        TypeParametresLdap p;
        ASSERT_EQ(AnalyserUrlLdap(c.Url, p), c.Valide) << c.Url.toStdString();
        if (!c.Valide)
            continue;
        EXPECT_EQ(p.Hote, c.Hote);
        EXPECT_EQ(p.Port, c.Port);
        EXPECT_EQ(p.Chiffrement, c.Chiffrement);
    }
}

TEST(ValeursLdap, UnSecretSEffaceEtNeSeCopiePas)
{
    TSecretLdap a(u"mot de passe"_s);
    EXPECT_EQ(a.Octets(), "mot de passe");
    TSecretLdap b(std::move(a));
    // Reading the moved-from object is the point here: a moved-from standard string has no
    // promised content, so the secret must empty its source itself, or a second copy of the
    // password would linger.
    EXPECT_TRUE(a.EstVide());
    EXPECT_EQ(b.Octets(), "mot de passe");
    b.Effacer();
    EXPECT_TRUE(b.EstVide());
}

// GoogleTest builds a new fixture for each test, so a test may alter D freely. Sources are made
// inside the test bodies and so are destroyed before D, which they reach through the factory.
class SourceLDAP : public ::testing::Test
{
protected:
    std::unique_ptr<TSourceImportLDAP> Source(bool AAnonyme = false)
    {
        auto s = std::make_unique<TSourceImportLDAP>(
            u"cn=lecteur,dc=essai"_s, TSecretLdap(u"secret"_s), u"LDAP://annuaire/"_s, u"dc=essai"_s,
            TPiloteImportLDAPUtilisateur::FiltreRecherche(QString()), Fabrique(D));
        // Set after construction and still in time, because the source connects at its first
        // request and not in its constructor.
        s->FConnexionAnonyme = AAnonyme;
        return s;
    }
    TAnnuaireDecrit D = AnnuaireEleves(25);
};

TEST_F(SourceLDAP, UneConnexionAnonymeNEnvoieNiNomNiMotDePasse)
{
    // The anonymous source is built with the same name and password as the other, so the empty
    // fields below show that the source holds them back itself.
    auto anonyme = Source(true);
    QStringList classes;
    anonyme->ListerObjectClasses(classes);
    EXPECT_TRUE(D.Parametres.Anonyme);
    EXPECT_TRUE(D.Parametres.Login.isEmpty());
    EXPECT_TRUE(D.MotDePasseRecu.empty());

    // Both sources write to the same D, so the second connection replaces what the first one
    // recorded; the anonymous checks have to come before this line.
    auto nomme = Source(false);
    nomme->ListerObjectClasses(classes);
    EXPECT_FALSE(D.Parametres.Anonyme);
    EXPECT_EQ(D.Parametres.Login, u"cn=lecteur,dc=essai"_s);
    EXPECT_EQ(D.MotDePasseRecu, "secret");
}

// The password serves one bind: later searches reuse the bound link.
TEST_F(SourceLDAP, LaSourceSeLieUneFoisPuisGardeLeLien)
{
    auto s = Source();
    QStringList classes;
    s->ListerObjectClasses(classes);
    // Classes come in the order they are met in the entries, without sorting; the driver is what
    // sorts them for display.
    EXPECT_EQ(classes, (QStringList{u"person"_s, u"eleve"_s}));
    s->InitialiserListeChamps({u"person"_s});
    s->InitialiserSource();
    s->InitialiserSource();
    // One listing, one field list and two searches went through a single bind.
    EXPECT_EQ(D.Connexions, 1);
    // The listing, being the first search, passes no size limit to the directory.
    EXPECT_EQ(D.Limites.front(), 0);
}

// However large the directory, the listing keeps a bounded number of classes and entries read.
TEST_F(SourceLDAP, LaListeDesClassesEstBornee)
{
    // The fourth entry alone carries a third class, so whether that class is listed tells whether
    // reading went past three entries.
    D.Entrees[3].Valeurs[u"objectClass"_s] = {"troisieme"};
    // An entry bound of 0 means no bound. With 3, entries 0 to 2 are read and "troisieme" at index
    // 3 is never met. With a class bound of 1, the listing stops at "person" although the first
    // entry also names "eleve".
    const struct
    {
        int32_t Entrees;
        int32_t Classes;
        QStringList Attendu;
    } cas[] = {
        {0, 10, {u"person"_s, u"eleve"_s, u"troisieme"_s}},
        {3, 10, {u"person"_s, u"eleve"_s}},
        {0, 1, {u"person"_s}},
    };
    for (const auto& c : cas) {
        auto s = Source();
        s->FMaxEntreesListeClasses = c.Entrees;
        s->FMaxClasses = c.Classes;
        QStringList classes;
        s->ListerObjectClasses(classes);
        EXPECT_EQ(classes, c.Attendu) << c.Entrees << " " << c.Classes;
    }
}

TEST_F(SourceLDAP, DeuxClassesPartagentUnAttributUneSeuleFois)
{
    auto s = Source();
    // The class named first wins a shared attribute: "mail" goes to eleve and is dropped from
    // person, which leaves 5 + 4 = 9 fields. Swapping the two names would move it.
    s->InitialiserListeChamps({u"eleve"_s, u"person"_s});
    QStringList offerts;
    for (const TypeChampSelection& c : s->FTousChampsSource)
        offerts << c.Table + u'.' + c.Champs;
    EXPECT_EQ(offerts,
              (QStringList{u"eleve.numero"_s, u"eleve.mail"_s, u"eleve.actif"_s, u"eleve.compteur"_s, u"eleve.acces"_s,
                           u"person.objectClass"_s, u"person.sn"_s, u"person.cn"_s, u"person.telephoneNumber"_s}));
    EXPECT_EQ(s->FChampSource.size(), 9);
    // A class the directory does not know raises an error; it is not silently skipped.
    EXPECT_THROW(s->InitialiserListeChamps({u"inconnue"_s}), EErreurRechercheLDAP);
}

// Each entry is a row; an entry without an attribute still is, with an empty value; the first
// of several values is taken.
TEST_F(SourceLDAP, LesEntreesDonnentLesLignes)
{
    auto s = Source();
    // The order given here is the order of the columns in each row, whatever the order in the
    // schema.
    s->SetListeChamps({u"sn"_s, u"mail"_s, u"cn"_s, u"actif"_s, u"compteur"_s, u"acces"_s});
    // Must be set before InitialiserSource, which passes it to the directory as the size limit of
    // the search.
    s->FNombreLignes = 10;
    s->InitialiserSource();
    EXPECT_EQ(D.Limites.back(), 10);
    QList<QStringList> lignes;
    while (s->ProchainTupleImport())
        lignes << s->GetEntreeCourante();
    ASSERT_EQ(lignes.size(), 10);
    EXPECT_EQ(lignes[0],
              (QStringList{u"Nom0"_s, u"u0@essai.fr"_s, u"premier"_s, u"VRAI"_s, u"5"_s, u"Security Descriptor"_s}));
    // The missing mail keeps its place as an empty text; dropping it would shift the later columns
    // to the left.
    EXPECT_EQ(lignes[1],
              (QStringList{u"Nom1"_s, QString(), u"premier"_s, u"FAUX"_s, u"5"_s, u"Security Descriptor"_s}));
    // After ten rows and the call that found no more, the number stands at 11, not at 10.
    EXPECT_EQ(s->GetNumeroEntreeCourante(), 11);
}

TEST(PiloteLDAP, LURLDuServeur)
{
    // The scheme is put in capitals, or LDAP is supplied when there is none, and a final slash is
    // added. An address already in that form comes back unchanged, so normalising twice does no
    // harm; an empty one stays empty and does not become a bare scheme.
    const QString cas[][2] = {
        {u"ldap://annuaire"_s, u"LDAP://annuaire/"_s},
        {u"annuaire:3890"_s, u"LDAP://annuaire:3890/"_s},
        {u"LDAP://annuaire/"_s, u"LDAP://annuaire/"_s},
        {u"ldaps://annuaire"_s, u"LDAPS://annuaire/"_s},
        {QString(), QString()},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(TPiloteImportLDAPUtilisateur::NormaliserUrl(c[0]), c[1]) << c[0].toStdString();
    }
}

TEST(PiloteLDAP, LeFiltreDeRecherche)
{
    // The user's filter is joined by an "and" to the one that accepts any entry. Parentheses are
    // added only when missing, since a doubled pair would not be a valid LDAP filter; a text of
    // blanks counts as no filter.
    const QString cas[][2] = {
        {QString(), u"(objectclass=*)"_s},
        {u"  "_s, u"(objectclass=*)"_s},
        {u"uid=u1"_s, u"(&(objectclass=*)(uid=u1))"_s},
        {u"(uid=u1)"_s, u"(&(objectclass=*)(uid=u1))"_s},
        {u"(|(uid=u1)(uid=u2))"_s, u"(&(objectclass=*)(|(uid=u1)(uid=u2)))"_s},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(TPiloteImportLDAPUtilisateur::FiltreRecherche(c[0]), c[1]) << c[0].toStdString();
    }
}

TEST(PiloteLDAP, LElementDesClasses)
{
    // Positions refer to the displayed list, where 0 is the multiple-selection line and the
    // classes start at 1: "person", at index 1 here, is therefore 2. Two classes, or one that is
    // not listed, fall on 0. No choice points at the first class, and an empty list gives -1.
    const QStringList listees{u"eleve"_s, u"person"_s, u"top"_s};
    EXPECT_EQ(TPiloteImportLDAPUtilisateur::ElementClasse(listees, {u"person"_s}), 2);
    EXPECT_EQ(TPiloteImportLDAPUtilisateur::ElementClasse(listees, {u"person"_s, u"eleve"_s}), 0);
    EXPECT_EQ(TPiloteImportLDAPUtilisateur::ElementClasse(listees, {}), 1);
    EXPECT_EQ(TPiloteImportLDAPUtilisateur::ElementClasse(listees, {u"absente"_s}), 0);
    EXPECT_EQ(TPiloteImportLDAPUtilisateur::ElementClasse({}, {u"person"_s}), -1);
}

// Connecting lists the classes, reads the saved ones and previews at most 10 entries; every
// entry is offered once everything is to be seen.
TEST(PiloteLDAP, LaConnexionListeLesClassesEtApercoitDixEntrees)
{
    TAnnuaireDecrit d = AnnuaireEleves(25);
    TPiloteImportLDAPUtilisateur pilote({}, Fabrique(d));
    // Put in place before connecting, as a loaded format would do, because connecting is what
    // reads the saved classes.
    pilote.VueSource().FObjet = {u"person"_s};
    TypeSaisieConnexionLDAP saisie;
    saisie.URL = u"annuaire"_s;
    ASSERT_TRUE(pilote.Connecter(saisie));
    // The directory yields person before eleve; the displayed list is sorted and the
    // multiple-selection line comes first, which puts person at 2.
    EXPECT_EQ(pilote.ElementsClasses(), (QStringList{u"-- Sélection multiple --"_s, u"eleve"_s, u"person"_s}));
    EXPECT_EQ(pilote.ElementClasseCourant(), 2);
    EXPECT_EQ(d.Parametres.Hote, u"annuaire"_s);
    EXPECT_EQ(pilote.Source()->GetNbChampsSources(), 5);
    EXPECT_EQ(pilote.VueSimulation().GetNbLignes(), 10);
    EXPECT_EQ(d.Limites.back(), 10);
    EXPECT_FALSE(pilote.ImportActif());

    // A saved format without class: nothing is offered until the user picks one.
    TPiloteImportLDAPUtilisateur sansClasse({}, Fabrique(d));
    ASSERT_TRUE(sansClasse.Connecter(saisie));
    // The list points at its first class, yet no field is offered: the position alone is not a
    // choice. ChoisirClasses is what loads the fields and fills the preview.
    EXPECT_EQ(sansClasse.ElementClasseCourant(), 1);
    EXPECT_EQ(sansClasse.Source()->GetNbChampsSources(), 0);
    EXPECT_EQ(sansClasse.VueSimulation().GetNbLignes(), 0);
    sansClasse.ChoisirClasses({u"eleve"_s});
    EXPECT_EQ(sansClasse.Source()->GetNbChampsSources(), 5);
    EXPECT_EQ(sansClasse.VueSimulation().GetNbLignes(), 10);

    // Back to the first driver. The limit turns to 0, and the preview grows from 10 rows to the 25
    // of the directory.
    pilote.ChangerToutVisualiser(true);
    EXPECT_EQ(d.Limites.back(), 0);
    EXPECT_EQ(pilote.VueSimulation().GetNbLignes(), 25);
    pilote.AppliquerFiltre(u"(sn=Nom1)"_s);
    // Only the text sent is checked, since the made-up directory does not apply filters.
    EXPECT_EQ(d.Filtres.back(), u"(&(objectclass=*)(sn=Nom1))"_s);
    EXPECT_TRUE(pilote.EstModifie());
}

// The temporary folder and its files are deleted along with the fixture at the end of each test.
class FormatLDAP : public ::testing::Test
{
protected:
    QString Chemin(const QString& ANom) const { return Dossier.filePath(ANom); }
    QTemporaryDir Dossier;
};

// A version 1 file (clear login, old password form) is read and written back as version 2.
TEST_F(FormatLDAP, UnFichierDeVersionUnEstLuPuisEcritEnVersionDeux)
{
    TProprietes general;
    general.Affecter(u"URL"_s, TypeValeurProp::De(u"LDAP://annuaire/"_s));
    general.Affecter(u"LOGIN"_s, TypeValeurProp::De(u"cn=lecteur"_s));
    general.Affecter(u"MEMORISERMDP"_s, TypeValeurProp::De(true));
    // The old form: a seed, then the UTF-16 text padded with zeros, ciphered under that seed.
    TypeMotDePasseChiffreV1 ancien;
    const uint32_t graine = 0x11223344;
    const QString clair = u"ancien-mdp"_s;
    std::memcpy(ancien.Octets.data(), &graine, 4);
    // Ten UTF-16 characters take 20 bytes, placed after the 4 of the seed.
    std::memcpy(ancien.Octets.data() + 4, clair.utf16(), size_t(clair.size()) * 2);
    // The padding is ciphered with the text, while the seed stays readable in front: the reader
    // needs it as the key. The seed must be copied in before this call.
    ChiffrerTampon(ancien.Octets.data() + 4, int(ancien.Octets.size()) - 4, ancien.Octets.data(), 4);
    general.AffecterBlob(u"PWD"_s, ancien.Octets.data(), int32_t(ancien.Octets.size()));
    TViewImportSimulationLDAP vue;
    vue.LireOptions(general);
    EXPECT_EQ(vue.VueLDAP().LoginEnClair(), u"cn=lecteur"_s);
    // Version 1 has no comparison mode for the login, which then reads as an exact one. In the
    // same way nothing in the file speaks of anonymity, and the connection reads as anonymous even
    // though a login is present.
    EXPECT_EQ(vue.VueLDAP().FLogin.FModeComparaison, ModeComparaisonExact);
    EXPECT_EQ(vue.VueLDAP().MotDePasseEnClair(), u"ancien-mdp"_s);
    EXPECT_TRUE(vue.VueLDAP().FAnonyme);
    EXPECT_EQ(vue.VueLDAP().FChiffrement, TypeChiffrementLdap::StartTLS);

    TProprietes ecrit;
    vue.EcrireOptions(ecrit);
    EXPECT_EQ(ecrit.Get(u"VERSION"_s, int32_t(0)), 2);
    // A login that was never written would pass this check too; the second reading below is what
    // shows that it is there and can be recovered.
    EXPECT_NE(ecrit.Get(u"LOGIN"_s, QString()), u"cn=lecteur"_s);
    TViewImportSimulationLDAP relue;
    relue.LireOptions(ecrit);
    EXPECT_EQ(relue.VueLDAP().LoginEnClair(), u"cn=lecteur"_s);
    EXPECT_EQ(relue.VueLDAP().MotDePasseEnClair(), u"ancien-mdp"_s);
}

TEST_F(FormatLDAP, SansMemoriserLeFichierNaPasDeMotDePasse)
{
    TViewImportSimulationLDAP vue;
    vue.VueLDAP().FMemoPwd = true;
    vue.VueLDAP().FPwd.SetEnClair(u"secret"_s);
    TProprietes general;
    vue.EcrireOptions(general);
    EXPECT_TRUE(general.ProprieteExiste(u"PWD"_s));
    // The same property set is written again, so leaving PWD out is not enough: the one from the
    // first write has to be removed.
    vue.VueLDAP().FMemoPwd = false;
    vue.EcrireOptions(general);
    EXPECT_FALSE(general.ProprieteExiste(u"PWD"_s));
    // A damaged value reads as none rather than failing the whole format.
    general.Affecter(u"MEMORISERMDP"_s, TypeValeurProp::De(true));
    general.Affecter(u"PWD"_s, TypeValeurProp::De(u"ZZ"_s));
    // The set already carries version 2 from the earlier write, so this text is taken as a
    // ciphered login; under version 1 it would be read as it stands.
    general.Affecter(u"LOGIN"_s, TypeValeurProp::De(u"0G"_s));
    TViewImportSimulationLDAP relue;
    relue.LireOptions(general);
    EXPECT_TRUE(relue.VueLDAP().MotDePasseEnClair().isEmpty());
    EXPECT_TRUE(relue.VueLDAP().LoginEnClair().isEmpty());
}

TEST_F(FormatLDAP, UneClasseRemplaceLesTroisDUnFormatPrecedent)
{
    TProprietes format;
    TViewImportSimulationLDAP vue;
    vue.VueLDAP().FObjet = {u"a"_s, u"b"_s, u"c"_s};
    vue.VueLDAP().FFiltre = u"uid=u*"_s;
    vue.EcrireOptionsTable(format, u"Users"_s);
    // The second write goes over the same format: what the three classes left there has to
    // disappear, or reading it back would return them beside "person".
    vue.VueLDAP().FObjet = {u"person"_s};
    vue.EcrireOptionsTable(format, u"Users"_s);
    // The typed null picks the overload of Get that returns nested properties, and it is what
    // comes back when REQUETES is missing, hence the check before it is used.
    const TProprietes* requetes = format.Get(u"REQUETES"_s, static_cast<TProprietes*>(nullptr));
    ASSERT_NE(requetes, nullptr);
    EXPECT_EQ(requetes->NbProprietes(), 2);
    TViewImportSimulationLDAP relue;
    relue.LireOptionsTable(format, u"Users"_s);
    EXPECT_EQ(relue.VueLDAP().FObjet, QStringList{u"person"_s});
    EXPECT_EQ(relue.VueLDAP().FFiltre, u"uid=u*"_s);
}

// A remembered password lives only in a file its owner alone may read.
TEST_F(FormatLDAP, UnMotDePasseMemoriseNeVaQueDansUnFichierPrive)
{
    TAnnuaireDecrit d = AnnuaireEleves(1);
    TPiloteImportLDAPUtilisateur pilote({}, Fabrique(d));
    pilote.FDossierStockage = Dossier.path();
    TypeSaisieConnexionLDAP saisie;
    saisie.URL = u"annuaire"_s;
    saisie.Anonyme = false;
    saisie.Login = u"cn=lecteur"_s;
    saisie.MotDePasse = u"secret-du-lecteur"_s;
    saisie.MemoriserMdp = true;
    ASSERT_TRUE(pilote.EnregistrerFormat(Chemin(u"ldap.xml"_s), saisie));
    struct stat etat
    {};
    ASSERT_EQ(::stat(QFile::encodeName(Chemin(u"ldap.xml"_s)).constData(), &etat), 0);
    // The mask leaves the permission bits without the file type. Being an exact comparison, it
    // fails on any right given to the group or to others.
    EXPECT_EQ(etat.st_mode & 0777, 0600u);
    QFile f(Chemin(u"ldap.xml"_s));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray contenu = f.readAll();
    EXPECT_FALSE(contenu.contains("secret-du-lecteur"));
    // Without this, a file that had simply dropped the password would pass the check above.
    EXPECT_TRUE(contenu.contains("\"PWD\""));

    // A new driver, so that what it shows can come only from the file. The address returns in its
    // normalised form, not as it was typed.
    TPiloteImportLDAPUtilisateur relu({}, Fabrique(d));
    ASSERT_TRUE(relu.ChargerFormat(Chemin(u"ldap.xml"_s)));
    const TypeSaisieConnexionLDAP s = relu.SaisieAffichee();
    EXPECT_EQ(s.URL, u"LDAP://annuaire/"_s);
    EXPECT_EQ(s.Login, u"cn=lecteur"_s);
    EXPECT_EQ(s.MotDePasse, u"secret-du-lecteur"_s);
    EXPECT_FALSE(s.Anonyme);
}

// The field-selection form: two classes, a field unticked unticks its heading and greys the
// title; ticking the heading ticks its fields; OK keeps the ticked fields only.
TEST(SelectionChamps, LesCochesDesGroupesEtDuTitre)
{
    TAnnuaireDecrit d = AnnuaireEleves(1);
    // Declared before the form, which works on it through a pointer and writes the result into it
    // on Valider.
    TSourceImportLDAP source(QString(), TSecretLdap(), u"LDAP://a/"_s, QString(), QString(), Fabrique(d));
    source.InitialiserListeChamps({u"eleve"_s, u"person"_s});
    TModeleSelectionChamps modele;
    modele.InitialiserSelection(tsiLDAP, &source, nullptr);
    // Nine fields and two headings: row 0 is "eleve" with its fields in rows 1 to 5, row 6 is
    // "person" with its four in rows 7 to 10. The row numbers below depend on this layout.
    ASSERT_EQ(modele.Lignes().size(), 11u);
    EXPECT_TRUE(modele.Lignes()[0].EstGroupe);
    EXPECT_EQ(modele.CocheTitre(), TModeleSelectionChamps::TypeCocheTitre::Toutes);

    modele.BasculerLigne(2); // eleve.mail
    EXPECT_FALSE(modele.Lignes()[0].Selectionne);
    // Unticking a field touches its own heading only; the other group stays whole, so the title is
    // neither full nor empty.
    EXPECT_TRUE(modele.Lignes()[6].Selectionne);
    EXPECT_EQ(modele.CocheTitre(), TModeleSelectionChamps::TypeCocheTitre::Certaines);

    // The heading was unticked by the previous step, so toggling it ticks the group again,
    // including the field in row 2.
    modele.BasculerLigne(0);
    EXPECT_TRUE(modele.Lignes()[0].Selectionne);
    EXPECT_TRUE(modele.Lignes()[2].Selectionne);
    EXPECT_EQ(modele.CocheTitre(), TModeleSelectionChamps::TypeCocheTitre::Toutes);

    modele.BasculerLigne(6); // the heading "person": its four fields go
    modele.Valider();
    // "mail" survives the removal of person because the shared attribute was listed under eleve.
    EXPECT_EQ(source.FChampSource, (QStringList{u"numero"_s, u"mail"_s, u"actif"_s, u"compteur"_s, u"acces"_s}));

    // From a partial state the first toggle ticks everything and the second clears it; one call
    // alone would leave the title full.
    modele.BasculerTout();
    modele.BasculerTout();
    EXPECT_EQ(modele.CocheTitre(), TModeleSelectionChamps::TypeCocheTitre::Aucune);
    modele.Valider();
    // Validating with nothing ticked is accepted and empties the list; it does not fall back on
    // the full set of fields.
    EXPECT_TRUE(source.FChampSource.isEmpty());
}

} // namespace orv
