// The question to the support service: its checks, its body and its private temporary folder.

#include "messaging/CourrierAssistance.h"
#include "messaging/DemandeParametresInternet.h"
#include "platform/rtl/VariablesEnvironnement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// Fills in a request that passes the conformity check, so each case has only to change what it
// tests. The contact and the establishment are left unset because they are optional.
void Remplir(TCourrierAssistance& ACourrier)
{
    ACourrier.InformationClient.NumeroClient = u"4242"_s;
    ACourrier.VersionLogiciel = TypeVersion({3, 1, 0, 7}, u"Orventa"_s);
    ACourrier.NomExpediteur = u"Jean"_s;
    ACourrier.SetTelephone(u"01 23 45 67 89"_s);
    ACourrier.EMailContact = u"assistance@exemple.org"_s;
    ACourrier.Description = {u"a"_s, u"b"_s};
}

} // namespace

TEST(CourrierAssistance, BuildsTheBodyAsTheSupportServiceReadsIt)
{
    const QString ligneLongue = QString(1200, u'x');
    // Each row changes the filled request and then checks the body built from it.
    const struct
    {
        const char* Cas;
        std::function<void(TCourrierAssistance&)> Changer;
        std::function<void(const QString&)> Verifier;
    } cas[] = {
        {"no contact: the body begins with the customer table", [](auto&) {},
         [](const QString& c) {
             // Looks at the first table of the body, whatever markup comes before it.
             const qsizetype debut = c.indexOf(u"<Table>"_s);
             EXPECT_TRUE(c.mid(debut).startsWith(u"<Table>\r\n   <TR>\r\n      <TD>Référence client :</TD>"_s));
             EXPECT_FALSE(c.contains(u"Contact :"_s));
         }},
        {"a contact comes first, in a table of its own", [](auto& m) { m.NomContact = u"Paul"_s; },
         [](const QString& c) {
             // indexOf gives -1 for a label that is absent, which would satisfy this comparison
             // too; the next line makes sure the contact is there.
             EXPECT_LT(c.indexOf(u"Contact :"_s), c.indexOf(u"Référence client :"_s));
             EXPECT_TRUE(c.contains(u"<TD><B>Paul</B></TD>"_s));
         }},
        {"an establishment of blanks is left out", [](auto& m) { m.NomEtablissement = u"   "_s; },
         [](const QString& c) { EXPECT_FALSE(c.contains(u"Établissement :"_s)); }},
        {"two lines of description", [](auto&) {},
         [](const QString& c) { EXPECT_TRUE(c.contains(u"<br><B>a<br>\r\nb<br>\r\n</B>\r\n\r\n"_s)); }},
        {"a line of 1200 characters without blank is cut after the 998th",
         [&](auto& m) { m.Description = {ligneLongue}; },
         [&](const QString& c) {
             // The opening tag counts towards the line: 3 characters of <B> and 995 x make 998,
             // and the other 205 x follow on the next line.
             EXPECT_TRUE(c.contains(u"<B>"_s + QString(995, u'x') + u"\r\n"_s + QString(205, u'x') + u"<br>"_s));
         }},
        {"an accented letter travels as its entity", [](auto& m) { m.Description = {u"été"_s}; },
         [](const QString& c) { EXPECT_TRUE(c.contains(u"<B>&eacute;t&eacute;<br>"_s)); }},
        {"markup typed in the description is escaped",
         [](auto& m) {
             m.Description = {u"<script>"_s};
             m.NomExpediteur = u"A&B"_s;
         },
         [](const QString& c) {
             EXPECT_TRUE(c.contains(u"&lt;script&gt;"_s));
             EXPECT_TRUE(c.contains(u"<B>A&amp;B</B>"_s));
         }},
        {"a switchboard line", [](auto& m) { m.TelephoneDirect = false; },
         [](const QString& c) {
             // The blank after the last digit comes from the grouping in pairs, which ends a
             // complete number with one.
             EXPECT_TRUE(c.contains(u"<TD>Ligne standard :</TD>\r\n      <TD><B>01 23 45 67 89 </B>"_s));
         }},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cas);
        // A new object for each case keeps one row's changes out of the next.
        TCourrierAssistance courrier;
        Remplir(courrier);
        c.Changer(courrier);
        c.Verifier(courrier.CorpsHtml());
    }
    TCourrierAssistance courrier;
    Remplir(courrier);
    EXPECT_EQ(courrier.Sujet(), u"Orventa - Client : 4242 - SAV"_s);
}

TEST(CourrierAssistance, TelephoneChecksAndOrderOfTheMissingFields)
{
    TCourrierAssistance courrier;
    // Blanks are removed when the number is stored, then put back after each complete pair: nine
    // digits end on a lone 8 without a blank, ten end with one.
    courrier.SetTelephone(u" 01 23 45 67 8"_s);
    EXPECT_EQ(courrier.Telephone(), u"012345678"_s);
    EXPECT_EQ(courrier.TelephoneParPaires(), u"01 23 45 67 8"_s);
    courrier.SetTelephone(u"0123456789"_s);
    EXPECT_EQ(courrier.TelephoneParPaires(), u"01 23 45 67 89 "_s);
    // A short number is padded with blanks on the right, while an empty one stays empty.
    EXPECT_EQ(TCourrierAssistance::FormatageTelephonePourAffichage(u"0123"_s), u"0123        "_s);
    EXPECT_EQ(TCourrierAssistance::FormatageTelephonePourAffichage(QString()), QString());

    using E = TCourrierAssistance::TypeErreurConformiteInfos;
    // One error is reported at a time, in the order description, sender, telephone, address. The
    // rows that clear two neighbouring fields prove it: without description and sender, the
    // description is named.
    const struct
    {
        std::function<void(TCourrierAssistance&)> Changer;
        E Attendu;
    } cas[] = {
        {[](auto&) {}, E::TECIAucun},
        {[](auto& m) { m.Description.clear(), m.NomExpediteur.clear(); }, E::TECIDescription},
        {[](auto& m) { m.NomExpediteur.clear(), m.SetTelephone(QString()); }, E::TECINomExpediteur},
        {[](auto& m) { m.SetTelephone(u"  "_s), m.EMailContact.clear(); }, E::TECITelephone},
        {[](auto& m) { m.EMailContact.clear(); }, E::TECIEmail},
        // An address that mail would not go to as typed counts as none.
        {[](auto& m) { m.EMailContact = u"support@exemple.org BODY=8BITMIME"_s; }, E::TECIEmail},
        {[](auto& m) { m.EMailContact = u"Assistance <support@exemple.org>"_s; }, E::TECIAucun},
        {[](auto& m) { m.EMailContact = u" ; "_s; }, E::TECIEmail},
        // The contact and the establishment are optional.
        {[](auto& m) { m.NomContact.clear(), m.NomEtablissement.clear(); }, E::TECIAucun},
    };
    for (const auto& c : cas) {
        TCourrierAssistance m;
        Remplir(m);
        c.Changer(m);
        EXPECT_EQ(m.VerificationConformiteInfos(), c.Attendu);
    }
    // The check says only that the address is wrong; this text gives the reason.
    TCourrierAssistance m;
    Remplir(m);
    m.EMailContact = u"support@exemple.org BODY=8BITMIME"_s;
    EXPECT_TRUE(m.ErreurEMailContact().contains(u"contient un blanc"_s)) << m.ErreurEMailContact().toStdString();
}

TEST(CourrierAssistance, ItsTemporaryFolderIsFreshPrivateAndGoneAfterwards)
{
    QTemporaryDir temporaire;
    // The variable belongs to the whole process, so its value is kept here and put back at the
    // end.
    const QByteArray ancien = qgetenv("TEMP");
    qputenv("TEMP", QFile::encodeName(temporaire.path()));
    // A link planted under the old fixed name is neither followed nor removed.
    const QString piege = temporaire.filePath(u"SAV"_s);
    ASSERT_TRUE(QFile::link(temporaire.path(), piege));
    // Declared outside the block because the path is needed after both objects are destroyed, when
    // the folder must be gone.
    QString dossier;
    {
        TCourrierAssistance a;
        TCourrierAssistance b;
        dossier = a.RepertoireTemp();
        // Both objects are alive at once, so they cannot share a folder.
        EXPECT_NE(a.RepertoireTemp(), b.RepertoireTemp());
        struct stat etat
        {};
        // lstat does not follow links, so a link to a folder would not pass for a real one.
        ASSERT_EQ(::lstat(QFile::encodeName(dossier).constData(), &etat), 0);
        EXPECT_TRUE(S_ISDIR(etat.st_mode));
        EXPECT_EQ(etat.st_mode & 0777, 0700u);
    }
    EXPECT_FALSE(QFileInfo::exists(dossier));
    EXPECT_TRUE(QFileInfo(piege).isSymLink());
    // qgetenv gives an empty value for a variable that was not set, which is why that case removes
    // it.
    if (ancien.isEmpty())
        qunsetenv("TEMP");
    else
        qputenv("TEMP", ancien);
}

TEST(CourrierAssistance, CancellingTheSettingsDialogEndsTheCommandWithoutTheForm)
{
    QTemporaryDir dossier;
    const QByteArray ancienneRuche = qgetenv(VarEnvRucheUtilisateur);
    // Points the user's settings at a file in an empty temporary folder, so the run finds none and
    // leaves the real ones alone.
    qputenv(VarEnvRucheUtilisateur, QFile::encodeName(dossier.filePath(u"registre.ini"_s)));
    int dialogues = 0;
    // Answers the dialogue with a cancel and counts the calls. It refers to a local variable, so
    // the previous editor must be put back before the test ends.
    const auto ancien = TDemandeParametresInternet::InstallerEditeur([&](TypeParametresSmtp&, TCustomTraceur*, bool) {
        ++dialogues;
        return false;
    });
    bool formulaire = false;
    // The form would set the flag and return true, so a false result with the flag still down
    // shows that it was not opened.
    EXPECT_FALSE(TCourrierAssistanceOV::Lancer([&](TCourrierAssistance&) { return formulaire = true; }));
    EXPECT_FALSE(formulaire);
    EXPECT_EQ(dialogues, 1);
    TDemandeParametresInternet::InstallerEditeur(ancien);
    if (ancienneRuche.isEmpty())
        qunsetenv(VarEnvRucheUtilisateur);
    else
        qputenv(VarEnvRucheUtilisateur, ancienneRuche);
}
