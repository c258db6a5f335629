// The mail settings in the user's hive, the entry point that completes them through the dialog,
// the dialog's validation order and the wording of a batch's result.

#include "messaging/DemandeParametresInternet.h"
#include "messaging/EnvoiCourriersHtml.h"
#include "messaging/StockageParametresSmtp.h"
#include "platform/registry/RucheRegistre.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/VariablesEnvironnement.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <thread>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// Runs each test against a private user hive: SetUp points the environment variable at a file
// inside the test's own temporary directory, and TearDown puts back what was there. The dialog's
// editor is process-wide too, so it is taken out and restored in the same way. No test here
// touches the real settings of the person running it.
class StockageParametresSmtp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept before it is overwritten. An unset variable and an empty one both come back as an
        // empty array, and TearDown treats both as unset.
        FAncienneRuche = qgetenv(VarEnvRucheUtilisateur);
        qputenv(VarEnvRucheUtilisateur, QFile::encodeName(Ruche()));
        // Installing an editor returns the one it replaces. An empty one leaves no dialog, so a
        // test that needs the user's answer has to install its own.
        FAncienEditeur = TDemandeParametresInternet::InstallerEditeur({});
    }
    void TearDown() override
    {
        // An editor installed by a test may capture that test's local variables by reference, so
        // it must not stay installed once the test is over.
        TDemandeParametresInternet::InstallerEditeur(FAncienEditeur);
        if (FAncienneRuche.isEmpty())
            qunsetenv(VarEnvRucheUtilisateur);
        else
            qputenv(VarEnvRucheUtilisateur, FAncienneRuche);
    }
    // Only the path is given: the file does not exist until something is stored, which lets a test
    // check that nothing was written.
    QString Ruche() const { return FDossier.filePath(QStringLiteral("registre.ini")); }
    // Writes one value as text into the user hive. A failed ASSERT leaves this helper only: the
    // failure is recorded, but the calling test goes on.
    static void Valeur(const char16_t* ACle, const char* ANom, const QString& AValeur)
    {
        ASSERT_TRUE(TRucheRegistre::Ecrire(TypeRuche::rUtilisateur, QString::fromUtf16(ACle), QString::fromUtf8(ANom),
                                           AValeur));
    }
    // Looks in the mail key only. The optional tells a value that is absent from one that is
    // present but empty.
    static std::optional<QString> Lue(const char* ANom)
    {
        return TRucheRegistre::Lire(TypeRuche::rUtilisateur, QString::fromUtf16(CleParametresSmtp),
                                    QString::fromUtf8(ANom));
    }

    // A new fixture object is built for each test, so each one starts with an empty directory,
    // removed with its content when the fixture is destroyed.
    QTemporaryDir FDossier;
    QByteArray FAncienneRuche;
    TDemandeParametresInternet::TypeEditeur FAncienEditeur;
};

// Settings with nothing missing, chosen away from the defaults where it matters: port 465 and not
// 25, a time-out of 30000 and not 10000, TousEnCopieCachee false and not true. A field the reader
// forgets, or fails to reset, therefore shows.
TypeParametresSmtp Complets()
{
    TypeParametresSmtp p;
    p.Confirmes = true;
    p.NomServeur = QStringLiteral("smtp.exemple.org");
    p.PortTcpServeur = 465;
    p.NomExpediteur = QString::fromUtf8("Secrétariat");
    p.AdresseExpediteur = QStringLiteral("secretariat@exemple.org");
    p.AdresseReponse = QStringLiteral("reponse@exemple.org");
    p.ConserverUneCopie = true;
    p.AdresseDesCopies = QStringLiteral("archives@exemple.org");
    p.TousEnCopieCachee = false;
    p.AvecAuthentification = true;
    p.Identifiant.SetEnClair(QStringLiteral("compte"));
    p.Identifiant.FModeComparaison = ModeComparaisonExact;
    p.MotDePasse.SetEnClair(QStringLiteral("Zorglub"));
    p.TLSImplicite = true;
    p.IgnorerStartTls = false;
    p.TimeOut = 30000;
    return p;
}

} // namespace

TEST_F(StockageParametresSmtp, WrittenSettingsReadBackWholeFromAPrivateHiveWithoutAClearSecret)
{
    const TypeParametresSmtp ecrits = Complets();
    EcrireParametresSmtp(ecrits);
    struct stat etat
    {};
    ASSERT_EQ(::stat(QFile::encodeName(Ruche()).constData(), &etat), 0);
    // The mask drops the file type bits that st_mode also holds. 0600 leaves reading and writing
    // to the owner and nothing to the group or others.
    EXPECT_EQ(etat.st_mode & 0777, 0600u);
    // The hive is read here as raw bytes, not through the registry class, so that the search sees
    // what is really on disk.
    QFile f(Ruche());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("Zorglub"));

    // A fresh object, so the values compared below can only have come from the hive or from the
    // defaults.
    TypeParametresSmtp lus;
    LireParametresSmtp(lus);
    EXPECT_TRUE(lus.Confirmes);
    EXPECT_EQ(lus.NomServeur, ecrits.NomServeur);
    EXPECT_EQ(lus.PortTcpServeur, 465);
    EXPECT_EQ(lus.NomExpediteur, ecrits.NomExpediteur);
    EXPECT_EQ(lus.AdresseExpediteur, ecrits.AdresseExpediteur);
    EXPECT_EQ(lus.AdresseReponse, ecrits.AdresseReponse);
    EXPECT_TRUE(lus.ConserverUneCopie);
    EXPECT_EQ(lus.AdresseDesCopies, ecrits.AdresseDesCopies);
    EXPECT_FALSE(lus.TousEnCopieCachee);
    EXPECT_TRUE(lus.AvecAuthentification);
    EXPECT_EQ(lus.Identifiant.GetEnClair(), QStringLiteral("compte"));
    EXPECT_EQ(lus.MotDePasse.GetEnClair(), QStringLiteral("Zorglub"));
    EXPECT_TRUE(lus.TLSImplicite);
    EXPECT_FALSE(lus.IgnorerStartTls);
    EXPECT_EQ(lus.TimeOut, 30000u);
    EXPECT_FALSE(lus.SontIncomplets());
}

// PortIpServeur and AvecAuthentification must both be there, and the port must be a number within
// 16 bits. Otherwise the reader gives up the whole key and returns the defaults, marked as not
// confirmed.
TEST_F(StockageParametresSmtp, SourcesThatDoNotYieldGiveTheDefaultsUnconfirmed)
{
    // Each case prepares the hive; the mail programs' accounts have no source on this system.
    const struct
    {
        const char* Cas;
        std::function<void()> Preparer;
    } cas[] = {
        {"no key at all", [] {}},
        {"a key without PortIpServeur", [] { Valeur(CleParametresSmtp, "AvecAuthentification", u"0"_s); }},
        {"a key without AvecAuthentification", [] { Valeur(CleParametresSmtp, "PortIpServeur", u"25"_s); }},
        {"a port that is not a number",
         [] {
             Valeur(CleParametresSmtp, "PortIpServeur", u"vingt"_s);
             Valeur(CleParametresSmtp, "AvecAuthentification", u"0"_s);
         }},
        {"a port beyond 16 bits",
         [] {
             // 65561 is 65536 + 25: cut to 16 bits it would pass for port 25, so the range has to
             // be checked before the value is narrowed.
             Valeur(CleParametresSmtp, "PortIpServeur", u"65561"_s);
             Valeur(CleParametresSmtp, "AvecAuthentification", u"0"_s);
         }},
        {"an account an older mail program would have given",
         [] { Valeur(u"\\Software\\Microsoft\\Internet Account Manager", "Default Mail Account", u"00000001"_s); }},
    };
    for (const auto& c : cas) {
        // Without this the cases would add up: the second leaves AvecAuthentification and the
        // third adds PortIpServeur, which together make a key that can be read.
        QFile::remove(Ruche());
        c.Preparer();
        // Starts from full settings, not empty ones, so that the checks below prove the reader
        // overwrites what the caller had, login and password included.
        TypeParametresSmtp p = Complets();
        LireParametresSmtp(p);
        EXPECT_FALSE(p.Confirmes) << c.Cas;
        EXPECT_EQ(p.PortTcpServeur, 25) << c.Cas;
        EXPECT_TRUE(p.TousEnCopieCachee) << c.Cas;
        EXPECT_EQ(p.TimeOut, 10000u) << c.Cas;
        EXPECT_TRUE(p.NomServeur.isEmpty() && p.NomExpediteur.isEmpty() && !p.AvecAuthentification) << c.Cas;
        // The ciphered bytes themselves must be empty, which says more than a clear text that
        // reads as empty.
        EXPECT_TRUE(p.Identifiant.FValeurChiffree.isEmpty() && p.MotDePasse.FValeurChiffree.isEmpty()) << c.Cas;
        EXPECT_TRUE(p.SontIncomplets()) << c.Cas;
    }
}

// Follows an older key through its migration: read with its clear login, completed once by the
// dialog, stored with the login ciphered, then loaded again without asking.
TEST_F(StockageParametresSmtp, AnOlderKeyComesBackUnconfirmedAndTheDialogIsAskedOnceThenTheClearLoginIsGone)
{
    // This key has the two values the reader requires, so it is accepted, but its login is in
    // clear under "Identifiant" and it has no password although authentication is on.
    Valeur(CleParametresSmtp, "NomServeur", u"smtp.exemple.org"_s);
    Valeur(CleParametresSmtp, "PortIpServeur", u"25"_s);
    Valeur(CleParametresSmtp, "NomExpediteur", u"Accueil"_s);
    Valeur(CleParametresSmtp, "AdresseExpediteur", u"accueil@exemple.org"_s);
    Valeur(CleParametresSmtp, "AvecAuthentification", u"1"_s);
    Valeur(CleParametresSmtp, "Identifiant", u"ancien.compte"_s);

    TypeParametresSmtp lus;
    LireParametresSmtp(lus);
    // The values are used, yet they stay unconfirmed, which is what makes the loading below go
    // through the dialog.
    EXPECT_FALSE(lus.Confirmes);
    EXPECT_EQ(lus.Identifiant.GetEnClair(), QStringLiteral("ancien.compte"));
    EXPECT_EQ(lus.Identifiant.FModeComparaison, ModeComparaisonExact);

    int appels = 0;
    // Stands in for the user. It receives what was read from the hive, changes it in place, and
    // returns true to accept; false would mean a cancelled dialog.
    TDemandeParametresInternet::InstallerEditeur([&](TypeParametresSmtp& AParametres, TCustomTraceur*, bool AComplet) {
        ++appels;
        EXPECT_TRUE(AComplet);
        EXPECT_EQ(AParametres.Identifiant.GetEnClair(), QStringLiteral("ancien.compte"));
        // The password is all this editor adds. The other values come from the older key and must
        // survive the round trip.
        AParametres.MotDePasse.SetEnClair(QStringLiteral("nouveau"));
        return true;
    });
    TypeParametresSmtp complets;
    ChargerParametresSmtpComplets(complets);
    // The editor never set this flag: accepting the dialog is enough for the settings to come back
    // confirmed.
    EXPECT_TRUE(complets.Confirmes);
    EXPECT_EQ(appels, 1);
    // Storing writes the login under a new name and must also delete the old value, or the clear
    // text would remain in the hive beside the ciphered one.
    EXPECT_TRUE(Lue("IdentifiantChiffre").has_value());
    EXPECT_FALSE(Lue("Identifiant").has_value());

    // Once stored in the current form the settings are complete: no dialog any more.
    TypeParametresSmtp encore;
    // A second object, so the password checked below is read back from the hive. The counter
    // staying at 1 shows that the editor was not called again.
    ChargerParametresSmtpComplets(encore);
    EXPECT_EQ(appels, 1);
    EXPECT_EQ(encore.MotDePasse.GetEnClair(), QStringLiteral("nouveau"));
}

TEST_F(StockageParametresSmtp, ACancelledOrMissingDialogAbandonsAndStoresNothing)
{
    // The order matters: SetUp leaves no editor, so the pass without a dialog has to come first.
    // Once the second pass has installed one, it stays until TearDown.
    for (const bool avecDialogue : {false, true}) {
        QFile::remove(Ruche());
        if (avecDialogue)
            TDemandeParametresInternet::InstallerEditeur(
                [](TypeParametresSmtp&, TCustomTraceur*, bool) { return false; });
        TypeParametresSmtp p;
        try {
            ChargerParametresSmtpComplets(p);
            // Reached only when no exception was thrown, which would mean that incomplete settings
            // were handed to the caller as usable.
            ADD_FAILURE() << "incomplete settings accepted";
        } catch (const EAbort& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8("Les paramètres d'envoi des e-mails sont incomplets."));
        }
        // The hive was removed at the start of the pass, so a file here could only come from a
        // partial store before the abandonment.
        EXPECT_FALSE(QFile::exists(Ruche()));
    }
}

// Takes the proxy reader through its two sources in turn, with one hive that fills up as the test
// goes on, so the order of the blocks counts.
TEST_F(StockageParametresSmtp, ProxySettingsOfTheOlderProducts)
{
    const TypeParametresProxy defaut;
    TypeParametresProxy p;
    LireParametresProxy(p);
    EXPECT_EQ(p, defaut);
    EXPECT_EQ(p.PortTcpProxy, 8080);

    Valeur(CleParametresInternet, "UtiliserProxy", u"1"_s);
    Valeur(CleParametresInternet, "ServeurProxy", u"proxy.exemple.org"_s);
    Valeur(CleParametresInternet, "PortProxy", u"3128"_s);
    // The same object is read into each time, so what an earlier read left in it must be replaced
    // and not merged.
    LireParametresProxy(p);
    EXPECT_EQ(p, (TypeParametresProxy{true, u"proxy.exemple.org"_s, 3128}));

    // A port that is not a number costs the whole value, "UtiliserProxy" included.
    Valeur(CleParametresInternet, "PortProxy", u"trois"_s);
    // Before this read the object holds true, the proxy's name and 3128, and the hive still has
    // valid values for the first two. Getting the defaults back shows that one bad port discards
    // them all.
    LireParametresProxy(p);
    EXPECT_EQ(p, defaut);

    // The mail key comes first when it holds "UtiliserProxy".
    Valeur(CleParametresSmtp, "UtiliserProxy", u"0"_s);
    // The mail key names its values differently: NomProxy and PortIpProxy, against ServeurProxy
    // and PortProxy in the other key.
    Valeur(CleParametresSmtp, "NomProxy", u"ancien"_s);
    Valeur(CleParametresSmtp, "PortIpProxy", u"8000"_s);
    // What decides is that "UtiliserProxy" is present, not what it says: at "0" the mail key still
    // wins, and the unreadable port left in the other key does no harm.
    LireParametresProxy(p);
    EXPECT_EQ(p, (TypeParametresProxy{false, u"ancien"_s, 8000}));
}

// Several cases break two fields at once, so that the answer reveals the order: name before
// address, address before server, copies' address before server. The field returned is presumably
// where the user has to be sent back, so this order is part of the contract.
TEST(ValidationParametresInternet, StopsAtTheFirstFaultyFieldInTheDialogsOrder)
{
    using C = TypeChampParametresInternet;
    // An entry that passes as it stands. Each case spoils a copy of it, so a refusal can only come
    // from what that case changed.
    const TypeSaisieParametresInternet bonne{u"Nom"_s, u"a@b.org"_s, false, {}, u"smtp"_s, u"25"_s, true, u"c"_s};
    const struct
    {
        std::function<void(TypeSaisieParametresInternet&)> Changer;
        C Champ;
    } cas[] = {
        {[](auto&) {}, C::cpiAucun},
        {[](auto& s) { s.NomExpediteur.clear(), s.AdresseExpediteur.clear(); }, C::cpiNomExpediteur},
        {[](auto& s) { s.AdresseExpediteur.clear(), s.NomServeur.clear(); }, C::cpiAdresseExpediteur},
        // Hidden options still block: a copy asked for without its address.
        {[](auto& s) { s.ConserverUneCopie = true, s.NomServeur.clear(); }, C::cpiAdresseDesCopies},
        {[](auto& s) { s.Port = u"70000"_s; }, C::cpiPort},
        {[](auto& s) { s.Port = u"vingt"_s; }, C::cpiPort},
        {[](auto& s) { s.NomServeur = u" \t"_s; }, C::cpiNomServeur},
        {[](auto& s) { s.NomCompte.clear(); }, C::cpiNomCompte},
        {[](auto& s) { s.NomCompte.clear(), s.AvecAuthentification = false; }, C::cpiAucun},
        // An address typed is one the client would send as typed: read by the mailbox grammar,
        // refused with its reason otherwise, never mended.
        {[](auto& s) { s.AdresseExpediteur = u"Secrétariat <sec@exemple.org>"_s; }, C::cpiAucun},
        {[](auto& s) { s.AdresseExpediteur = u"<sec@exemple.org>"_s; }, C::cpiAucun},
        {[](auto& s) { s.AdresseExpediteur = u"sec@exemple.org BODY=8BITMIME"_s; }, C::cpiAdresseExpediteur},
        {[](auto& s) { s.AdresseExpediteur = u"sec@exemple.org; autre@exemple.org"_s; }, C::cpiAdresseExpediteur},
        {[](auto& s) { s.AdresseExpediteur = u"undisclosed-recipients:;"_s; }, C::cpiAdresseExpediteur},
        {[](auto& s) { s.AdresseExpediteur = u"<sec@exemple.org"_s; }, C::cpiAdresseExpediteur},
        {[](auto& s) { s.AdresseReponse = u"r1@exemple.org; Rémi <r2@exemple.org>"_s; }, C::cpiAucun},
        {[](auto& s) { s.AdresseReponse = u"r1@exemple.org (pirate@x.org"_s; }, C::cpiAdresseReponse},
        {[](auto& s) { s.ConserverUneCopie = true, s.AdresseDesCopies = u"\"abc; c7@exemple.org"_s; },
         C::cpiAdresseDesCopies},
        {[](auto& s) { s.ConserverUneCopie = true, s.AdresseDesCopies = u"c1@exemple.org; <c2@exemple.org>"_s; },
         C::cpiAucun},
        // A field of separators and blanks holds no address: it is as empty as an empty one.
        {[](auto& s) { s.AdresseExpediteur = u" ; ;"_s; }, C::cpiAdresseExpediteur},
        {[](auto& s) { s.ConserverUneCopie = true, s.AdresseDesCopies = u";"_s; }, C::cpiAdresseDesCopies},
    };
    int i = 0;
    for (const auto& c : cas) {
        TypeSaisieParametresInternet saisie = bonne;
        c.Changer(saisie);
        const TypeValidationParametresInternet v = ValiderParametresInternet(saisie);
        EXPECT_EQ(v.Champ, c.Champ) << "case " << i;
        // A message goes with a faulty field and with nothing else: both are set or neither is.
        EXPECT_EQ(v.Message.isEmpty(), c.Champ == C::cpiAucun) << "case " << i;
        ++i;
    }
    // An empty port is not a fault. The validator changes the entry it is given and writes 25
    // there, so the caller must read the port after validating, not before.
    TypeSaisieParametresInternet sansPort = bonne;
    sansPort.Port.clear();
    EXPECT_TRUE(ValiderParametresInternet(sansPort).Valide());
    EXPECT_EQ(sansPort.Port, u"25"_s);
}

// The total in the wording is the sent plus the failed, so two sent and one refused read as "2 sur
// 3". Singular and plural are chosen separately for each count and for the recipients.
TEST(ResultatEnvoiCourriersHtml, WordsTheCountsAndTheRecipientsConcerned)
{
    const auto resultat = [](int AEnvoyes, const QStringList& AEchecs) {
        auto r = CreerRef<TResultatEnvoiCourriersHtml>();
        for (int i = 0; i < AEnvoyes; ++i)
            r->AjouterSucces();
        // Each failure is recorded with a list of one recipient, so the number of entries here is
        // also the number of failed messages.
        for (const QString& d : AEchecs)
            r->AjouterEchec(u"refus"_s, {d});
        return r;
    };
    const struct
    {
        int Envoyes;
        QStringList Echecs;
        // UTF-8 text compared whole, line ends and tabs included. In the case given as c then b,
        // the recipients are expected as b then c: they are sorted, not kept in order of failure.
        const char* Attendu;
    } cas[] = {
        {0, {}, "Aucun courrier électronique n'a été envoyé"},
        {1, {}, "Le courrier électronique a été envoyé avec succès."},
        {3, {}, "Les 3 courriers électroniques ont été envoyés avec succès."},
        {2,
         {u"b@x.org"_s},
         "2 courriers électroniques sur 3 ont été envoyés avec succès.\r\nUn courrier électronique sur 3 n'a pas pu "
         "être envoyé.\r\nLe destinataire concerné est b@x.org."},
        {1,
         {u"c@x.org"_s, u"b@x.org"_s},
         "Un courrier électronique sur 3 a été envoyé avec succès.\r\n2 courriers électroniques sur 3 n'ont pas pu "
         "être envoyés.\r\nLes destinataires concernés sont :\r\n\tb@x.org\r\n\tc@x.org"},
        // The same recipient failing twice is named once.
        {0,
         {u"b@x.org"_s, u"b@x.org"_s},
         "Aucun courrier électronique sur 2 n'a pu être envoyé.\r\nLe destinataire concerné est b@x.org."},
        {0,
         {u"b@x.org"_s},
         "Le courrier électronique n'a pas pu être envoyé.\r\nLe destinataire concerné est b@x.org."},
    };
    for (const auto& c : cas) {
        auto r = resultat(c.Envoyes, c.Echecs);
        EXPECT_EQ(r->GetMessage(), QString::fromUtf8(c.Attendu));
        // One failure is enough to make the result an error, even when other messages went out.
        // Nothing sent and nothing failed is not an error at this level; it is EnvoyerTout that
        // refuses an empty batch.
        EXPECT_EQ(r->EstErreur(), !c.Echecs.isEmpty());
    }
}

TEST(EnvoiCourriersHtml, AnEmptyBatchIsAnErrorAndOpensNoConnection)
{
    TEnvoiCourriersHtml envoi(u"Mon Produit"_s, u"Mon Produit 1.2.3.4"_s);
    TypeParametresSmtp p = Complets();
    p.NomServeur = u"256.0.0.1"_s; // a connection would fail with another message
    const Ref<IResultat> r = envoi.EnvoyerTout(p, nullptr, nullptr);
    EXPECT_TRUE(r->EstErreur());
    EXPECT_EQ(r->GetMessage(), QString::fromUtf8("Il n'y a aucun courrier électronique à envoyer."));

    // The rank follows the order of these calls, starting at 0. The first pointer is still read
    // after the second call, so adding a message must not move the earlier ones.
    TCourrierHtml* premier = envoi.NouveauCourrier();
    TCourrierHtml* second = envoi.NouveauCourrier();
    const QString date = envoi.PartieVariable();
    EXPECT_EQ(date.size(), 14);
    // The batch's time, a random part, the message's rank.
    const QRegularExpression forme(u"^"_s + date + u"\\.[A-Za-z0-9]{16}\\.(\\d+)"_s +
                                   QRegularExpression::escape(envoi.SuffixeMessageId()) + u"$"_s);
    // When the pattern does not match, the capture is empty, so this one comparison checks the
    // whole shape as well as the rank.
    EXPECT_EQ(forme.match(premier->Identifiant).captured(1), u"0"_s) << premier->Identifiant.toStdString();
    EXPECT_EQ(forme.match(second->Identifiant).captured(1), u"1"_s) << second->Identifiant.toStdString();
    // The space of the product's name becomes an underscore in the identifier, while the mailer's
    // name checked next keeps it.
    EXPECT_TRUE(envoi.SuffixeMessageId().startsWith(u".Mon_Produit@"_s));
    EXPECT_EQ(premier->NomMailer, u"Mon Produit 1.2.3.4"_s);
}

// Two batches made within one second give their messages different identifiers.
TEST(EnvoiCourriersHtml, DesIdentifiantsDeMessageUniques)
{
    // Both batches have the same product name and version, so neither can be what tells their
    // identifiers apart.
    TEnvoiCourriersHtml premier(QStringLiteral("Orventa"), QStringLiteral("Orventa 3"));
    TEnvoiCourriersHtml second(QStringLiteral("Orventa"), QStringLiteral("Orventa 3"));
    const QString a = premier.NouveauCourrier()->Identifiant;
    const QString b = premier.NouveauCourrier()->Identifiant;
    const QString c = second.NouveauCourrier()->Identifiant;
    EXPECT_NE(a, b);
    // Both messages have rank 0 in their own batch. With the same time and suffix, the random part
    // alone separates them, whereas a and b already differ by their rank.
    EXPECT_NE(a, c);
    EXPECT_NE(b, c);
    for (const QString& id : {a, b, c}) {
        EXPECT_TRUE(id.startsWith(premier.PartieVariable())) << id.toStdString();
        EXPECT_TRUE(id.endsWith(premier.SuffixeMessageId())) << id.toStdString();
    }
}

namespace {

// A socket bound to a free loopback port (listening when AEcoute), and that port; -1 on failure.
int SocketBouclage(bool AEcoute, int& APort)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    // The port is left at zero, which asks the system to choose a free one. Tests running side by
    // side therefore do not compete for a fixed number.
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t taille = sizeof(adresse);
    // The order is required: the port is known only once the socket is bound, and getsockname then
    // overwrites the address with the one really given. A failed step skips those after it.
    if (::bind(s, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse)) != 0 || (AEcoute && ::listen(s, 4) != 0) ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0) {
        ::close(s);
        return -1;
    }
    // The structure keeps the port in network byte order, while callers want a plain number for
    // the settings and the messages.
    APort = ntohs(adresse.sin_port);
    // The descriptor now belongs to the caller, who must close it; until then the port stays
    // reserved.
    return s;
}

} // namespace

// A mail test whose connection fails names the server and its port and says in words what failed:
// a port where nothing listens is refused; a name that does not resolve is said unknown, not taken
// for an unreachable host. Loopback only: the name is one the resolver refuses without asking a
// name server (a label of 64 characters).
TEST(TesterParametresSmtp, UneConnexionQuiEchoueNommeLeServeurEtSonPortEtDitPourquoi)
{
    // Bound but not listening: the port stays ours, and a connection to it is refused.
    int port = 0;
    const int s = SocketBouclage(false, port);
    ASSERT_GE(s, 0);

    const QString inconnu = QString(64, u'n') + u".invalid"_s;
    const struct
    {
        QString Serveur;
        int Port;
        QString Raison;
    } cas[] = {
        {u"127.0.0.1"_s, port, u"la connexion a été refusée"_s},
        {inconnu, 25, u"ce nom de serveur est inconnu"_s},
    };
    for (const auto& c : cas) {
        TypeParametresSmtp p = Complets();
        p.NomServeur = c.Serveur;
        p.PortTcpServeur = uint16_t(c.Port);
        // An upper limit for the wait: both cases are expected to fail well before it, and with
        // another reason than a time-out.
        p.TimeOut = 5000;
        const TypeResultatTestSmtp r = TesterParametresSmtp(p, nullptr, false, {});
        EXPECT_FALSE(r.Reussi);
        // Only the beginning is compared, so the message may go on after the reason.
        EXPECT_TRUE(r.Message.startsWith(u"Connexion impossible au serveur SMTP « "_s + c.Serveur + u" », port "_s +
                                         QString::number(c.Port) + u" : "_s + c.Raison))
            << r.Message.toStdString();
        // The technical word belongs to the network library's own texts; finding it would mean
        // that such a text had reached the user.
        EXPECT_FALSE(r.Message.contains(u"socket"_s)) << r.Message.toStdString();
    }
    ::close(s);
}

// A server that takes the connection and never greets (a listening socket no one accepts from,
// on the loopback) is a time-out said in words that name the server and its port.
TEST(TesterParametresSmtp, UnServeurMuetNommeLeServeurEtSonPortDansLeDelaiDepasse)
{
    int port = 0;
    // The system itself completes connections to a listening socket and queues them, so the client
    // connects although nothing here accepts. It then waits for bytes that never come.
    const int s = SocketBouclage(true, port);
    ASSERT_GE(s, 0);

    TypeParametresSmtp p = Complets();
    p.NomServeur = u"127.0.0.1"_s;
    p.PortTcpServeur = uint16_t(port);
    // Short, because the test really waits this long, and repeated in the expected message, which
    // must state the configured delay.
    p.TimeOut = 300;
    const TypeResultatTestSmtp r = TesterParametresSmtp(p, nullptr, false, {});
    EXPECT_FALSE(r.Reussi);
    EXPECT_EQ(r.Message, u"Délai d'attente dépassé : le serveur SMTP « 127.0.0.1 », port "_s + QString::number(port) +
                             u", n'a pas répondu dans le délai de 300 ms."_s);
    ::close(s);
}

// A port that takes the connection and closes it at once, greeting nothing (no SMTP server
// behind it) names the server and its port too.
TEST(TesterParametresSmtp, UnPortQuiFermeSansAccueilNommeLeServeurEtSonPort)
{
    int port = 0;
    const int s = SocketBouclage(true, port);
    ASSERT_GE(s, 0);
    // In clear, and where a TLS handshake comes before the greeting.
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls);
        // Takes exactly one connection per pass and closes it without writing a byte. The
        // listening socket is shared by both passes, so the port stays the same.
        std::thread serveur([s] {
            const int c = ::accept(s, nullptr, nullptr);
            if (c >= 0)
                ::close(c);
        });
        TypeParametresSmtp p = Complets();
        p.NomServeur = u"127.0.0.1"_s;
        p.PortTcpServeur = uint16_t(port);
        // Complets turns implicit TLS on, so the pass in clear has to turn it off explicitly.
        p.TLSImplicite = tls;
        p.TimeOut = 5000;
        const TypeResultatTestSmtp r = TesterParametresSmtp(p, nullptr, false, {});
        // The thread must be joined before it goes out of scope, or the program is terminated. It
        // also ensures that the socket is no longer in use when the next pass starts or the test
        // closes it.
        serveur.join();
        EXPECT_FALSE(r.Reussi);
        // The wording is the same in both passes: a connection closed during the TLS handshake
        // must not surface as a TLS error.
        EXPECT_EQ(r.Message, u"Connexion impossible au serveur SMTP « 127.0.0.1 », port "_s + QString::number(port) +
                                 u" : il a fermé la connexion sans envoyer son accueil."_s)
            << r.Message.toStdString();
    }
    ::close(s);
}
