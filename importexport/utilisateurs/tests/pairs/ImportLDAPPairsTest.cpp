// The LDAP import against Debian's slapd, one server per test in its own folder on loopback
// ports (tests/peers/ldap_peer.sh): TLS with the test authority, binds, paging past the server's
// size limit, filters, the schema's classes and syntaxes, and the window's import into a user
// base. A missing slapd fails these tests.

#include "foundation/AdresseEMail.h"
#include "importexport/utilisateurs/PiloteImportLDAPUtilisateur.h"
#include "importexport/utilisateurs/tests/BaseImportEssai.h"
#include "platform/rtl/DateTime.h"
#include "platform/text/Format.h"
#include "tests/support/PairExterne.h"
#include "tests/support/PortsEssai.h"

#include <QFile>
#include <QProcess>

namespace orv::essai_import {

using namespace Qt::StringLiterals;
using essai::DossierPairs;
using essai::TPairExterne;

namespace {

// "uid=uN" under "ou=people,dc=essai"; u1 alone has a password ("secret-u1", kept in clear by
// the test server, which compares it as such). Odd users have no mail.
QByteArray Annuaire(int AUtilisateurs)
{
    QByteArray l = "dn: dc=essai\nobjectClass: dcObject\nobjectClass: organization\ndc: essai\no: essai\n\n"
                   "dn: ou=people,dc=essai\nobjectClass: organizationalUnit\nou: people\n\n";
    for (int u = 0; u < AUtilisateurs; ++u) {
        const QByteArray n = QByteArray::number(u);
        l += "dn: uid=u" + n + ",ou=people,dc=essai\nobjectClass: inetOrgPerson\nobjectClass: orvEleve\nuid: u" + n +
             "\ncn: Eleve " + n + "\nsn: Nom" + n + "\ngivenName: Prenom" + n +
             "\norvNumero: " + QByteArray::number(4294967296LL + u) + "\norvActif: " + (u % 2 == 0 ? "TRUE" : "FALSE") +
             "\norvNaissance: 20010203040506Z\n";
        if (u % 2 == 0)
            l += "mail: u" + n + "@essai.fr\n";
        if (u == 1)
            l += "userPassword: secret-u1\n";
        l += "\n";
    }
    return l;
}

class TAnnuaireEssai
{
public:
    // AArguments: the server's options (--sizelimit N, --tls FOLDER NAME). ASuite: more entries.
    bool Demarrer(int AUtilisateurs, const QStringList& AArguments = {}, const QByteArray& ASuite = {})
    {
        QFile f(FPair.Chemin(u"donnees.ldif"_s));
        if (!f.open(QIODevice::WriteOnly) || f.write(Annuaire(AUtilisateurs) + ASuite) < 0)
            return false;
        f.close();
        return FPair.Demarrer(u"/bin/bash"_s,
                              QStringList{DossierPairs() + u"/ldap_peer.sh"_s, u"donnees.ldif"_s} + AArguments);
    }
    QString Url() const { return u"LDAP://127.0.0.1:%1/"_s.arg(FPair.Port()); }
    QString UrlLdaps() const
    {
        QFile f(FPair.Chemin(u"ldaps.port"_s));
        return f.open(QIODevice::ReadOnly) ? u"LDAPS://127.0.0.1:%1/"_s.arg(QString::fromUtf8(f.readAll().trimmed()))
                                           : QString();
    }
    uint16_t Port() const { return FPair.Port(); }

private:
    TPairExterne FPair;
};

class Certificats
{
public:
    Certificats() { EXPECT_TRUE(essai::CopierCertificatsPairs(FDossier.path())); }
    QString Dossier() const { return FDossier.path(); }
    QString Autorite(const QString& ANom = u"ca"_s) const { return FDossier.filePath(ANom + u".pem"_s); }

private:
    QTemporaryDir FDossier;
};

TypeParametresLdap Parametres(uint16_t APort, TypeChiffrementLdap AChiffrement, const QString& AAutorites = {})
{
    TypeParametresLdap p;
    p.Hote = u"127.0.0.1"_s;
    p.Port = APort;
    p.Chiffrement = AChiffrement;
    p.FichierAutorites = AAutorites;
    p.DelaiSecondes = 10;
    return p;
}

QString MessageConnexion(TypeParametresLdap AParametres, const QString& ALogin = {}, const QString& AMotDePasse = {})
{
    AParametres.Anonyme = ALogin.isEmpty();
    AParametres.Login = ALogin;
    auto annuaire = CreerAnnuaireLdap();
    try {
        annuaire->Connecter(AParametres, TSecretLdap(AMotDePasse));
    } catch (const EErreurLdap& AErreur) {
        return AErreur.Message();
    }
    return QString();
}

} // namespace

// StartTLS and ldaps pass with the test authority and the loopback's certificate; another
// authority, or a certificate for another name, fails in French; nothing falls back to clear.
TEST(AnnuaireLdapTls, LaChaineEtLeNomSontVerifies)
{
    Certificats certificats;
    TAnnuaireEssai bon;
    ASSERT_TRUE(bon.Demarrer(3, {u"--tls"_s, certificats.Dossier(), u"serveur"_s}));
    TAnnuaireEssai autreNom;
    ASSERT_TRUE(autreNom.Demarrer(3, {u"--tls"_s, certificats.Dossier(), u"autrenom"_s}));
    TAnnuaireEssai sansTls;
    ASSERT_TRUE(sansTls.Demarrer(3));
    const QString refus = u"Connexion chiffrée impossible, vérifier le certificat du serveur et son nom"_s;
    TypeParametresLdap ldaps;
    ASSERT_TRUE(AnalyserUrlLdap(bon.UrlLdaps(), ldaps));
    const struct
    {
        const char* Cas;
        TypeParametresLdap Parametres;
        QString Debut;
    } cas[] = {
        {"StartTLS", Parametres(bon.Port(), TypeChiffrementLdap::StartTLS, certificats.Autorite()), QString()},
        {"ldaps", Parametres(ldaps.Port, TypeChiffrementLdap::Ldaps, certificats.Autorite()), QString()},
        {"autre autorite", Parametres(bon.Port(), TypeChiffrementLdap::StartTLS, certificats.Autorite(u"autreca"_s)),
         refus},
        {"ldaps, autre autorite",
         Parametres(ldaps.Port, TypeChiffrementLdap::Ldaps, certificats.Autorite(u"autreca"_s)), refus},
        {"autre nom", Parametres(autreNom.Port(), TypeChiffrementLdap::StartTLS, certificats.Autorite()), refus},
        {"serveur sans TLS", Parametres(sansTls.Port(), TypeChiffrementLdap::StartTLS, certificats.Autorite()), refus},
    };
    for (const auto& c : cas) {
        const QString message = MessageConnexion(c.Parametres);
        if (c.Debut.isEmpty()) {
            EXPECT_TRUE(message.isEmpty()) << c.Cas << ": " << message.toStdString();
        } else {
            EXPECT_TRUE(message.startsWith(c.Debut)) << c.Cas << ": " << message.toStdString();
        }
    }
}

TEST(AnnuaireLdapBind, UnMauvaisMotDePasseEstRefuseEnFrancais)
{
    Certificats certificats;
    TAnnuaireEssai annuaire;
    ASSERT_TRUE(annuaire.Demarrer(3, {u"--tls"_s, certificats.Dossier(), u"serveur"_s}));
    const TypeParametresLdap tls = Parametres(annuaire.Port(), TypeChiffrementLdap::StartTLS, certificats.Autorite());
    const QString u1 = u"uid=u1,ou=people,dc=essai"_s;
    const QString refus = u"Connexion impossible, vérifier les informations saisies."_s;
    EXPECT_EQ(MessageConnexion(tls, u1, u"secret-u1"_s), QString());
    EXPECT_EQ(MessageConnexion(tls, u1, u"faux"_s), refus);
    // A name without a password would be granted as anonymous by the directory.
    EXPECT_EQ(MessageConnexion(tls, u1, QString()), refus);
    // Nothing listening: the connection's message, not the certificate's.
    const uint16_t ferme = essai::PortLibreBoucleLocale(SOCK_STREAM);
    EXPECT_EQ(MessageConnexion(Parametres(ferme, TypeChiffrementLdap::StartTLS, certificats.Autorite())), refus);
    EXPECT_EQ(MessageConnexion(Parametres(ferme, TypeChiffrementLdap::Aucun), u1, u"secret-u1"_s), refus);
    // The clear link, when chosen, binds too.
    EXPECT_EQ(MessageConnexion(Parametres(annuaire.Port(), TypeChiffrementLdap::Aucun), u1, u"secret-u1"_s), QString());
}

// The schema's classes give their attributes, "mail" once for both classes; values by syntax.
TEST(AnnuaireLdapSource, LeSchemaEtLesSyntaxesDuServeur)
{
    TAnnuaireEssai annuaire;
    ASSERT_TRUE(annuaire.Demarrer(12));
    TSourceImportLDAP source(QString(), TSecretLdap(), annuaire.Url(), u"dc=essai"_s,
                             TPiloteImportLDAPUtilisateur::FiltreRecherche(u"(uid=u1*)"_s));
    source.FConnexionAnonyme = true;
    source.FChiffrement = TypeChiffrementLdap::Aucun;
    QStringList classes;
    source.ListerObjectClasses(classes);
    classes.sort();
    EXPECT_EQ(classes, (QStringList{u"dcObject"_s, u"inetOrgPerson"_s, u"organization"_s, u"organizationalUnit"_s,
                                    u"orvEleve"_s}));
    source.InitialiserListeChamps({u"orvEleve"_s, u"inetOrgPerson"_s});
    EXPECT_EQ(source.FChampSource.mid(0, 6), (QStringList{u"objectClass"_s, u"orvNumero"_s, u"orvActif"_s,
                                                          u"orvNaissance"_s, u"orvBadge"_s, u"mail"_s}));
    EXPECT_EQ(source.FChampSource.count(u"mail"_s), 1);
    EXPECT_TRUE(source.FChampSource.contains(u"sn"_s));
    source.SetListeChamps({u"uid"_s, u"orvNumero"_s, u"orvActif"_s, u"orvNaissance"_s, u"mail"_s, u"userPassword"_s});
    source.InitialiserSource();
    QMap<QString, QStringList> lignes;
    while (source.ProchainTupleImport()) {
        const QStringList l = source.GetEntreeCourante();
        lignes[l[0]] = l;
    }
    // u1, u10, u11: the typed filter with its own parentheses works.
    ASSERT_EQ(lignes.size(), 3);
    const QString date = FormatDateTime(FormatSettings().ShortDateFormat, EncodeDate(2001, 2, 3));
    EXPECT_EQ(lignes[u"u1"_s], (QStringList{u"u1"_s, u"1"_s, u"FAUX"_s, date, QString(), u"Chaine d'octets."_s}));
    EXPECT_EQ(lignes[u"u10"_s], (QStringList{u"u10"_s, u"10"_s, u"VRAI"_s, date, u"u10@essai.fr"_s, QString()}));

    source.SetFiltre(TPiloteImportLDAPUtilisateur::FiltreRecherche(u"(uid=u1"_s));
    try {
        source.InitialiserSource();
        ADD_FAILURE() << "a broken filter was taken";
    } catch (const EErreurLdap& AErreur) {
        EXPECT_TRUE(AErreur.Message().startsWith(u"Le filtre de recherche est incorrect"_s))
            << AErreur.Message().toStdString();
    }
}

// A directory that caps even paged searches stops before the end: the rows read are given, then
// the search fails rather than look complete.
TEST(AnnuaireLdapSource, UneRechercheTronqueeParLeServeurEstUneErreur)
{
    TAnnuaireEssai annuaire;
    ASSERT_TRUE(annuaire.Demarrer(1500, {u"--sizelimit"_s, u"1000"_s, u"--prtotal"_s, u"1000"_s}));
    TSourceImportLDAP source(QString(), TSecretLdap(), annuaire.Url(), u"ou=people,dc=essai"_s,
                             TPiloteImportLDAPUtilisateur::FiltreRecherche(u"uid=*"_s));
    source.FConnexionAnonyme = true;
    source.FChiffrement = TypeChiffrementLdap::Aucun;
    source.SetListeChamps({u"uid"_s});
    source.InitialiserSource();
    int lignes = 0;
    try {
        while (source.ProchainTupleImport())
            ++lignes;
        ADD_FAILURE() << "the search ended as if complete";
    } catch (const EErreurLdap& AErreur) {
        EXPECT_EQ(AErreur.Message(),
                  u"Le serveur LDAP a limité le nombre d'entrées renvoyées : la recherche est incomplète."_s);
    }
    EXPECT_EQ(lignes, 1000);
    // A limit of the source's own is no error.
    source.FNombreLignes = 10;
    source.InitialiserSource();
    lignes = 0;
    while (source.ProchainTupleImport())
        ++lignes;
    EXPECT_EQ(lignes, 10);
}

class ImportLDAPServeur : public TBaseImportEssai
{
protected:
    // The window's driver connected to the directory in clear under ARacine, the persons' class
    // chosen.
    bool Connecter(TPiloteImportLDAPUtilisateur& APilote, const TAnnuaireEssai& AAnnuaire, const QString& ARacine)
    {
        APilote.FDossierStockage = Dossier.path();
        APilote.VueSource().FObjet = {u"inetOrgPerson"_s};
        TypeSaisieConnexionLDAP saisie;
        saisie.URL = AAnnuaire.Url();
        saisie.Racine = ARacine;
        saisie.Chiffrement = TypeChiffrementLdap::Aucun;
        return APilote.Connecter(saisie);
    }
    // Names, login and mail linked to the user's fields.
    static void Associer(TPiloteImportLDAPUtilisateur& APilote)
    {
        TCorrespondanceImport& c = *APilote.CorrespondanceTravail();
        for (const auto& [attribut, champ] : {std::pair{u"sn"_s, u"Nom"_s},
                                              {u"givenName"_s, u"Prenom"_s},
                                              {u"uid"_s, u"Login"_s},
                                              {u"mail"_s, u"Mail"_s}})
            c.Associer(attribut, dynamic_cast<TChampImport*>(APilote.Import()->ChercherChampParNom(champ)));
        APilote.AssociationModifiee();
    }
};

// 2,500 users behind a server that returns at most 1,000 entries a search: the preview reads
// 10, the import all of them, page after page (five of the client's pages, the last two past the
// server's limit), into the user base.
TEST_F(ImportLDAPServeur, LImportLitToutAuDelaDeLaLimiteDuServeur)
{
    TAnnuaireEssai annuaire;
    ASSERT_TRUE(annuaire.Demarrer(2500, {u"--sizelimit"_s, u"1000"_s}));
    int actualisations = 0;
    TPiloteImportLDAPUtilisateur pilote([&] { ++actualisations; });
    ASSERT_TRUE(Connecter(pilote, annuaire, u"ou=people,dc=essai"_s));
    EXPECT_EQ(pilote.VueSimulation().GetNbLignes(), 10);
    pilote.AppliquerFiltre(u"uid=u*"_s);
    Associer(pilote);
    ASSERT_TRUE(pilote.ImportActif());
    const int32_t avant = NombreUtilisateurs();

    const TypeResultatImportTexte r = pilote.Importer();
    ASSERT_TRUE(r.Reussi) << r.Erreur.toStdString();
    EXPECT_EQ(NombreUtilisateurs(), avant + 2500);
    EXPECT_EQ(actualisations, 1);
    EXPECT_EQ(Lire(ParLogin(u"u2499"_s)).Prenom, u"Prenom2499"_s);
    EXPECT_EQ(Lire(ParLogin(u"u2498"_s)).Email, u"u2498@essai.fr"_s);
}

// A mail value is stored only when mail would go to it as it stands: the address between angle
// brackets is read as such, any other shape refused by its DN with why.
TEST_F(ImportLDAPServeur, UnMailQuiNeSeraitPasEnvoyeTelQuelEstRefuseParSonDN)
{
    const QByteArray suite = "dn: uid=m0,ou=people,dc=essai\nobjectClass: inetOrgPerson\nuid: m0\n"
                             "cn: M\nsn: Zero\ngivenName: Max\nmail: <m0@essai.fr>\n\n"
                             "dn: uid=m1,ou=people,dc=essai\nobjectClass: inetOrgPerson\nuid: m1\n"
                             "cn: M\nsn: Un\ngivenName: Max\nmail: m1@essai.fr BODY=8BITMIME\n\n"
                             "dn: uid=m2,ou=people,dc=essai\nobjectClass: inetOrgPerson\nuid: m2\n"
                             "cn: M\nsn: Deux\ngivenName: Max\nmail: undisclosed-recipients:;\n\n";
    TAnnuaireEssai annuaire;
    ASSERT_TRUE(annuaire.Demarrer(0, {}, suite));
    TPiloteImportLDAPUtilisateur pilote;
    ASSERT_TRUE(Connecter(pilote, annuaire, u"dc=essai"_s));
    Associer(pilote);
    const TypeResultatImportTexte r = pilote.Importer();
    ASSERT_TRUE(r.Reussi) << r.Erreur.toStdString();
    EXPECT_EQ(Lire(ParLogin(u"m0"_s)).Email, u"<m0@essai.fr>"_s);
    EXPECT_EQ(ParLogin(u"m1"_s), 0u);
    EXPECT_EQ(ParLogin(u"m2"_s), 0u);
    for (const QString& attendu :
         {u"- uid=m1,ou=people,dc=essai : Mail : "_s +
              QString(AdresseEMail_RS_Blanc_SD()).replace(u"%s"_s, u"m1@essai.fr BODY=8BITMIME"_s).replace(u"%d"_s, u"12"_s),
          u"- uid=m2,ou=people,dc=essai : Mail : "_s +
              QString(AdresseEMail_RS_Groupe_S()).replace(u"%s"_s, u"undisclosed-recipients:;"_s)}) {
        EXPECT_TRUE(r.Rapport.contains(attendu)) << attendu.toStdString() << "\n" << r.Rapport.toStdString();
    }
}

// Two people of one name, one uid in two branches, a value with blanks (or no-break spaces, or
// zero-width ones, or marks of writing direction, or invisible characters beyond the basic plane)
// around it, a value past its width: no account merges two entries, each refused entry is told by
// its DN and reason, the blanks go as in the text import, and the unchanged directory imported
// again changes nothing.
TEST_F(ImportLDAPServeur, ChaqueEntreeGardeSonCompteEtSesRefusSontNommes)
{
    const QByteArray suite = "dn: ou=autres,dc=essai\nobjectClass: organizationalUnit\nou: autres\n\n"
                             "dn: uid=pmartin1,ou=people,dc=essai\nobjectClass: inetOrgPerson\nuid: pmartin1\n"
                             "cn: P M\nsn: Martin\ngivenName: Pierre\nmail: p1@essai.fr\n\n"
                             "dn: uid=pmartin2,ou=people,dc=essai\nobjectClass: inetOrgPerson\nuid: pmartin2\n"
                             "cn: P M\nsn: Martin\ngivenName: Pierre\nmail: p2@essai.fr\n\n"
                             "dn: uid=jdupont,ou=people,dc=essai\nobjectClass: inetOrgPerson\nuid: jdupont\n"
                             "cn: J D\nsn: Dupont\ngivenName: Jean\nmail: j1@essai.fr\n\n"
                             "dn: uid=jdupont,ou=autres,dc=essai\nobjectClass: inetOrgPerson\nuid: jdupont\n"
                             "cn: J D\nsn: Dupont\ngivenName: Jean\nmail: j2@essai.fr\n\n"
                             "dn: uid=espace,ou=people,dc=essai\nobjectClass: inetOrgPerson\nuid: espace\n"
                             "cn: E\nsn:: IEVzcGFjw6kg\ngivenName: Eve\n\n"
                             // No-break spaces around the name, which the directory's matching
                             // takes for spaces.
                             "dn: uid=insecable,ou=people,dc=essai\nobjectClass: inetOrgPerson\nuid: insecable\n"
                             "cn: I\nsn:: wqBJbnPDqWNhYmxlwqA=\ngivenName: Ivo\n\n"
                             // A zero-width space before the name and a zero-width no-break space
                             // after it, which the directory's matching maps to nothing.
                             "dn: uid=invisible,ou=people,dc=essai\nobjectClass: inetOrgPerson\nuid: invisible\n"
                             "cn: Z\nsn:: 4oCLWsOpcm/vu78=\ngivenName: Zo\n\n"
                             // The marks of writing direction a name copied beside right-to-left
                             // text brings, which the same matching maps to nothing too.
                             "dn: uid=bidi,ou=people,dc=essai\nobjectClass: inetOrgPerson\nuid: bidi\n"
                             "cn: B\nsn:: 4oCPQmlkaeKBqeKAjg==\ngivenName: Bea\n\n"
                             // Beyond the basic plane: a variation selector before the name, tag
                             // characters after it.
                             "dn: uid=horsplan,ou=people,dc=essai\nobjectClass: inetOrgPerson\nuid: horsplan\n"
                             "cn: H\nsn:: 86CEgUhvcnPzoIGB86CBvw==\ngivenName: Hugo\n\n"
                             "dn: uid=long,ou=people,dc=essai\nobjectClass: inetOrgPerson\nuid: long\n"
                             "cn: L\nsn: " +
                             QByteArray(300, 'l') + "\ngivenName: Luc\n\n";
    TAnnuaireEssai annuaire;
    ASSERT_TRUE(annuaire.Demarrer(0, {}, suite));
    auto importer = [&] {
        TPiloteImportLDAPUtilisateur pilote;
        EXPECT_TRUE(Connecter(pilote, annuaire, u"dc=essai"_s));
        Associer(pilote);
        return pilote.Importer();
    };
    const TypeResultatImportTexte r = importer();
    ASSERT_TRUE(r.Reussi) << r.Erreur.toStdString();
    EXPECT_EQ(Lire(ParLogin(u"pmartin1"_s)).Email, u"p1@essai.fr"_s);
    EXPECT_EQ(ParLogin(u"pmartin2"_s), 0u);
    EXPECT_EQ(Lire(ParLogin(u"jdupont"_s)).Email, u"j1@essai.fr"_s);
    EXPECT_EQ(QString(Lire(ParLogin(u"espace"_s)).Nom), u"Espacé"_s);
    EXPECT_EQ(QString(Lire(ParLogin(u"insecable"_s)).Nom), u"Insécable"_s);
    EXPECT_EQ(QString(Lire(ParLogin(u"invisible"_s)).Nom), u"Zéro"_s);
    EXPECT_EQ(QString(Lire(ParLogin(u"bidi"_s)).Nom), u"Bidi"_s);
    EXPECT_EQ(QString(Lire(ParLogin(u"horsplan"_s)).Nom), u"Hors"_s);
    EXPECT_EQ(ParLogin(u"long"_s), 0u);
    for (const QString& attendu :
         {u"- uid=pmartin2,ou=people,dc=essai : un autre compte porte déjà ce nom et ce prénom"_s,
          u"- uid=jdupont,ou=autres,dc=essai : le compte a déjà été importé par une autre ligne "
          u"(uid=jdupont,ou=people,dc=essai)"_s,
          u"- uid=long,ou=people,dc=essai : Nom : La valeur"_s,
          // A value too long to quote whole still leaves why it was refused.
          u"est trop longue (255 caractères maximum)"_s}) {
        EXPECT_TRUE(r.Rapport.contains(attendu)) << attendu.toStdString() << "\n" << r.Rapport.toStdString();
    }

    const TypeResultatImportTexte encore = importer();
    ASSERT_TRUE(encore.Reussi) << encore.Erreur.toStdString();
    EXPECT_TRUE(encore.Rapport.startsWith(u"Aucune nouvelle donnée n'a été importée"_s)) << encore.Rapport.toStdString();
}

// A root the directory does not hold, or cannot read as a DN, is told in the directory's words.
TEST(AnnuaireLdapSource, UneRacineRefuseeDitPourquoi)
{
    TAnnuaireEssai annuaire;
    ASSERT_TRUE(annuaire.Demarrer(2));
    for (const auto& [racine, cause] : {std::pair{u"ou=absente,dc=essai"_s, u"No such object (code 32)"_s},
                                        {u"ou=,,=x"_s, u"Invalid DN syntax"_s}}) {
        TSourceImportLDAP source(QString(), TSecretLdap(), annuaire.Url(), racine,
                                 TPiloteImportLDAPUtilisateur::FiltreRecherche(u"uid=*"_s));
        source.FConnexionAnonyme = true;
        source.FChiffrement = TypeChiffrementLdap::Aucun;
        source.SetListeChamps({u"uid"_s});
        try {
            source.InitialiserSource();
            while (source.ProchainTupleImport()) {
            }
            ADD_FAILURE() << racine.toStdString();
        } catch (const EErreurLdap& AErreur) {
            EXPECT_TRUE(AErreur.Message().startsWith(u"Execution de la recherche interrompue : "_s))
                << AErreur.Message().toStdString();
            EXPECT_TRUE(AErreur.Message().contains(cause)) << AErreur.Message().toStdString();
        }
    }
}

TEST_F(ImportLDAPServeur, UneConnexionRefuseeNeLaissePasDeSource)
{
    TAnnuaireEssai annuaire;
    ASSERT_TRUE(annuaire.Demarrer(3));
    TPiloteImportLDAPUtilisateur pilote;
    TypeSaisieConnexionLDAP saisie;
    saisie.URL = annuaire.Url();
    saisie.Anonyme = false;
    saisie.Login = u"uid=u1,ou=people,dc=essai"_s;
    saisie.MotDePasse = u"faux"_s;
    saisie.Chiffrement = TypeChiffrementLdap::Aucun;
    EXPECT_FALSE(pilote.Connecter(saisie));
    EXPECT_FALSE(pilote.ApercuActif());
    EXPECT_FALSE(pilote.ImportActif());
    saisie.MotDePasse = u"secret-u1"_s;
    EXPECT_TRUE(pilote.Connecter(saisie));
    EXPECT_TRUE(pilote.ApercuActif());
}

} // namespace orv::essai_import
