/*
 * Tests how declared web files are located, checked by CRC, grouped and written into pages. Most
 * cases build a small site through the shared fixture: they register files, declare them in XML,
 * create the declaration object, then ask it for entries, streams or page text. The global
 * publication options and the debug flag are shared state; several tests change them after
 * creation to show that they are read when a file is requested. The remaining cases need no site
 * and check path lists, ordering, page parameters, generated tags and the translation cache
 * directly.
 */
#include "foundation/Mathematique.h"
#include "foundation/OptionsLibrairies.h"
#include "http/DeclarationFichiersHttp.h"
#include "http/tests/SiteWebEssai.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace orv {
namespace {

using essai::TOptionsPublicationWebSauvees;
using essai::TypeSiteWebEssai;

// A null stream becomes the text "(nil)", so a refused file shows up as a readable mismatch and
// differs from an empty stream, which gives "". The pointer is only borrowed: callers pass get()
// on a temporary, which lives until the end of the full expression.
QByteArray Lire(TStream* AFlux)
{
    if (!AFlux)
        return "(nil)";
    // The stream may have been left at any position, so it is rewound before a read of its full
    // size.
    AFlux->SetPosition(0);
    QByteArray octets(qsizetype(AFlux->GetSize()), Qt::Uninitialized);
    if (!octets.isEmpty())
        AFlux->ReadBuffer(octets.data(), octets.size());
    return octets;
}

// Creates the missing folders first, since opening a file for writing does not. ASSERT_TRUE
// returns from the function it stands in, so it requires a void function and leaves only this
// helper, not the calling test. The file is closed, and so flushed, when the local QFile goes out
// of scope.
void Ecrire(const QString& AChemin, const QByteArray& AContenu)
{
    QDir().mkpath(QFileInfo(AChemin).path());
    QFile fichier(AChemin);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write(AContenu);
}

TEST(InfosPublicationFichierServeurHttp, PathExtensionAndUrl)
{
    // The path keeps its case and gets backslashes, while the URL is lowered and gets forward
    // slashes: web/Css/Site.css is stored as web\Css\Site.css and published as web/css/site.css.
    const TInfosPublicationFichierServeurHttp info(u"web/Css/Site.css"_s, u"1"_s);
    EXPECT_EQ(info.GetChemin(), u"web\\Css\\Site.css"_s);
    EXPECT_EQ(info.GetExtension(), u".css"_s);
    EXPECT_EQ(info.GetUrlPublication(), u"web/css/site.css"_s);
    // The dot of the folder v1.2 must not count: only the last part of the path can give an
    // extension.
    EXPECT_EQ(TInfosPublicationFichierServeurHttp(u"v1.2\\LISEZMOI"_s, {}).GetExtension(), QString());
    // When a third argument is given, the URL comes from it and not from the path.
    EXPECT_EQ(TInfosPublicationFichierServeurHttp(u"a.js"_s, {}, u"X\\Y.JS"_s).GetUrlPublication(), u"x/y.js"_s);
}

TEST(ListeChemins, TextFormKeepsBlanksAndQuotesWhatNeedsIt)
{
    TListeChemins liste;
    // A blank does not separate entries, only the semicolon does, so the unquoted input gives two
    // folders. On output the entry with a blank is quoted and D:\y is left bare.
    liste.SetEnChaine(u"C:\\Program Files\\x;D:\\y"_s);
    ASSERT_EQ(liste.Count(), 2);
    EXPECT_EQ(liste.Dossiers()[0], u"C:\\Program Files\\x"_s);
    EXPECT_EQ(liste.GetEnChaine(), u"\"C:\\Program Files\\x\";D:\\y"_s);
}

// A declared name, whatever it says, is looked for under its folders only.
TEST(ListeChemins, AFileIsFoundInTheFirstFolderAndNeverOutsideIt)
{
    QTemporaryDir dossier;
    const QString a = dossier.filePath(u"A"_s), b = dossier.filePath(u"B"_s);
    Ecrire(a + u"/js/x.js"_s, "A");
    Ecrire(b + u"/js/x.js"_s, "B");
    Ecrire(b + u"/seul.js"_s, "B");
    // The file really exists beside A and B, so the refusals below come from the folder rule and
    // not from a missing file.
    Ecrire(dossier.filePath(u"secret.txt"_s), "secret");
    ASSERT_TRUE(QFile::link(dossier.filePath(u"secret.txt"_s), a + u"/lien.txt"_s));
    TListeChemins liste;
    // Starts non-empty so that the next check proves a failed search clears the output argument.
    QString trouve = u"x"_s;
    EXPECT_FALSE(liste.TrouverFichier(u"js\\x.js"_s, trouve));
    EXPECT_TRUE(trouve.isEmpty());
    liste.SetEnChaine(a + u';' + b);
    ASSERT_TRUE(liste.TrouverFichier(u"js\\x.js"_s, trouve));
    // Both sides are compared in canonical form because the temporary folder may itself be reached
    // through a symbolic link.
    EXPECT_TRUE(trouve.startsWith(QDir(a).canonicalPath()));
    ASSERT_TRUE(liste.TrouverFichier(u"seul.js"_s, trouve));
    EXPECT_TRUE(trouve.startsWith(QDir(b).canonicalPath()));
    // Covers climbing with either separator, climbing after a valid folder, absolute and rooted
    // names, a link whose target lies outside, and a folder instead of a file. The last name,
    // ./js/x.js, would resolve inside A and is refused all the same.
    for (const QString& nom :
         {u"..\\secret.txt"_s, u"js\\..\\..\\secret.txt"_s, u"../secret.txt"_s, dossier.filePath(u"secret.txt"_s),
          u"\\secret.txt"_s, u"lien.txt"_s, u"js"_s, u"./js/x.js"_s}) {
        EXPECT_FALSE(liste.TrouverFichier(nom, trouve)) << nom.toStdString();
    }
}

class DeclarationFichiers : public ::testing::Test
{
protected:
    // Members are built in order of declaration and destroyed in reverse, so the options object
    // exists before Site and outlives it.
    TOptionsPublicationWebSauvees Options;
    TypeSiteWebEssai Site;
    // The spaces: A = 1, B = 2, C = 2 (a second name), group G1 = {1, 3}.
    const QString Espaces = u"<espace valeur=\"1\" groupe=\"G1\">A</espace><espace valeur=\"2\">B</espace>"
                            u"<espace valeur=\"2\">C</espace><espace valeur=\"3\" groupe=\" G1 \">D</espace>"_s;
};

TEST_F(DeclarationFichiers, SpaceExpressionsAndProducts)
{
    const QString crc = Site.Fichier(u"a.png"_s, "png");
    Site.Fichier(u"b.png"_s, "png");
    Site.Fichier(u"c.png"_s, "png");
    Site.Fichier(u"d.png"_s, "png");
    // Expressions work on space numbers, not names. A+B-C gives {1}, since C shares number 2 with
    // B and removing it removes B as well. TOUS-C is {1,2,3} without 2, so {1,3}. For c.png only
    // the second pour names P1, once the blanks in its list are trimmed, and G1 gives {1,3}.
    Site.Declarer(Espaces, u"<fichier espace=\"A+B-C\"><nom CRC=\""_s + crc +
                               u"\">a.png</nom></fichier>"
                               u"<fichier><espace>TOUS-C</espace><nom CRC=\""_s +
                               crc +
                               u"\">b.png</nom></fichier>"
                               u"<fichier><pour produit=\"P2\" espace=\"A\"/><pour produit=\" P9 , P1\" espace=\"G1\"/>"
                               u"<nom CRC=\""_s +
                               crc + u"\">c.png</nom></fichier><fichier produit=\"P2\"><nom>d.png</nom></fichier>"_s);
    auto declaration = Site.Creer();
    EXPECT_EQ(declaration->GetIdProduit(), u"P1"_s);
    // A missing file yields the set {255}, which equals none of the expected sets, so the
    // comparison fails instead of dereferencing null.
    const auto espaces = [&](const char16_t* ANom) {
        TInfosPublicationFichierEspaces* info = declaration->GetFichier(QString::fromUtf16(ANom));
        return info ? info->FEspaces : TypeGenresEspace().set(255);
    };
    EXPECT_EQ(espaces(u"a.png"), TypeGenresEspace().set(1));
    EXPECT_EQ(espaces(u"b.png"), TypeGenresEspace().set(1).set(3));
    EXPECT_EQ(espaces(u"c.png"), TypeGenresEspace().set(1).set(3)) << "only the pour of this product";
    EXPECT_EQ(declaration->GetFichier(u"d.png"_s), nullptr) << "a file of another product";
    // An unknown name adds nothing to the result and raises no error: inconnu+D is just {3}.
    EXPECT_EQ(declaration->EvaluerEspaces(u"inconnu+D"_s), TypeGenresEspace().set(3));
}

TEST_F(DeclarationFichiers, WhatIsPublishedUnderTheDefaultSwitches)
{
    const QString crc = Site.Fichier(u"js\\m.js"_s, "var m;");
    const QString crcPng = Site.Fichier(u"img\\i.png"_s, "png");
    Site.Fichier(u"js\\n.js"_s, "var n;");
    // js\M.js names the same file as js\m.js because names ignore case, so four declared names
    // leave three entries.
    Site.Declarer(Espaces, u"<fichier espace=\"A\"><nom CRC=\""_s + crc + u"\">js\\m.js</nom><nom CRC=\""_s + crcPng +
                               u"\">img\\i.png</nom></fichier>"
                               u"<fichier espace=\"A\" commande=\"numeroter\"><nom CRC=\""_s +
                               Site.Crc("var n;") + u"\">js\\n.js</nom><nom CRC=\"autre\">js\\M.js</nom></fichier>"_s);
    auto declaration = Site.Creer();
    EXPECT_EQ(declaration->GetFichier(u"js\\m.js"_s), nullptr) << "a script of command ignorer waits for its group";
    // The image sits in the same fichier element as m.js and is available at once, so the wait for
    // a group concerns the script alone.
    ASSERT_NE(declaration->GetFichier(u"IMG\\I.PNG"_s), nullptr);
    ASSERT_NE(declaration->GetFichier(u"js\\n.js"_s), nullptr);
    // The first declaration of a name holds: the second one's CRC would not match anyway.
    EXPECT_EQ(declaration->Entrees().size(), 3u);
    // The same declaration object now answers differently: the entry was kept all along and the
    // switch is consulted at each request.
    OptionsPublicationWeb().RegrouperJs = false;
    EXPECT_NE(declaration->GetFichier(u"js\\m.js"_s), nullptr);
}

TEST_F(DeclarationFichiers, AResourceChangedByOneByteStopsTheCreationAndIsNeverServed)
{
    const QString crc = Site.Fichier(u"css\\a.css"_s, "a{}");
    Site.Declarer(Espaces, u"<fichier espace=\"A\" commande=\"numeroter\"><nom CRC=\""_s + crc +
                               u"\">css\\a.css</nom><nom CRC=\"0\">css\\absent.css</nom></fichier>"_s);
    // The change must come after the CRC has been taken and declared, otherwise the two would
    // still agree.
    Site.Alterer(u"css\\a.css"_s);
    try {
        Site.Creer();
        FAIL() << "no exception";
    } catch (const EDeclarationFichiersInternet& e) {
        // The text is compared whole: site name, then missing files, then altered ones, each name
        // on its own CRLF line. One failed creation reports both kinds together.
        EXPECT_EQ(e.Message(), u"SITE1\r\nFichiers manquants :\r\ncss\\absent.css\r\n\r\nFichiers altérés :\r\n"
                               u"css\\a.css\r\n"_s);
    }

    // In the internal debug mode the anomalies are tolerated, and the altered file is still
    // refused when asked for.
    const bool debug = OptionsLibrairies.debug;
    OptionsLibrairies.debug = true;
    std::unique_ptr<TDeclarationFichiersHttp> declaration;
    ASSERT_NO_THROW(declaration = Site.Creer());
    // The flag is put back before the stream is requested, so the refusal below is checked with
    // the flag at its earlier value.
    OptionsLibrairies.debug = debug;
    EXPECT_EQ(declaration->GetFichiersAlteres(), QStringList{u"css\\a.css"_s});
    // The entry stays known even though its content is refused, so a caller must test the stream
    // and not just the entry.
    EXPECT_NE(declaration->GetFichier(u"css\\a.css"_s), nullptr);
    EXPECT_EQ(declaration->GetStreamFichier(u"css\\a.css"_s, 1), nullptr);
}

TEST_F(DeclarationFichiers, AnAlteredSubDeclarationIsNotRead)
{
    const QString crc = Site.Fichier(u"a.png"_s, "png");
    Site.Declarer(Espaces, u"<fichier espace=\"A\"><nom CRC=\""_s + crc + u"\">a.png</nom></fichier>"_s);
    Site.Alterer(u"fichiers.xml"_s);
    try {
        Site.Creer();
        FAIL() << "no exception";
    } catch (const EDeclarationFichiersInternet& e) {
        EXPECT_TRUE(e.Message().contains(u"Fichiers altérés :\r\nfichiers.xml"_s)) << e.what();
    }
}

TEST_F(DeclarationFichiers, ResourceNames)
{
    // Names are upper-cased, with separators and dots turned into underscores. A minus becomes
    // _MOINS_ and a plus _PLUS_, so app-min.js and app+min.js keep distinct names.
    EXPECT_EQ(NomRessourceWeb(u"Site1"_s, u"js\\app-min.js"_s), u"SITE1_JS_APP_MOINS_MIN_JS"_s);
    // The leading wwwroot folder is dropped from the resource name.
    EXPECT_EQ(NomRessourceWeb(u"s"_s, u"wwwroot\\a+b.xml"_s), u"S_A_PLUS_B_XML"_s);
    const QString protege = TProtectionCRCFichierRessource::CalculerCRC32Protege(-5);
    EXPECT_EQ(protege.size(), 64);
    // The comparison ignores the case of the hexadecimal digits, and text that is not hexadecimal
    // simply compares false.
    EXPECT_TRUE(TProtectionCRCFichierRessource::ComparerCRC32Protege(protege.toLower(), -5));
    EXPECT_FALSE(TProtectionCRCFichierRessource::ComparerCRC32Protege(protege, 5));
    EXPECT_FALSE(TProtectionCRCFichierRessource::ComparerCRC32Protege(u"pas hexa"_s, -5));
}

// A site in resource mode with a script group and a style group.
class SiteGroupes : public DeclarationFichiers
{
protected:
    // un.js belongs to space 1 only and deux.js to spaces 1 and 3, so the script group differs by
    // space. The groups themselves declare no CRC, since their content is assembled from members.
    // The empty regroupement on un.js does not cancel its regroupementJS.
    void SetUp() override
    {
        const QString g1 = Site.Fichier(u"js\\un.js"_s, "var un = 1;");
        const QString g2 = Site.Fichier(u"js\\deux.js"_s, "var deux = 2;");
        const QString s1 = Site.Fichier(u"css\\s.css"_s, "s{}");
        const QString d1 = Site.Fichier(u"js\\seul.js"_s, "var seul;");
        Site.Declarer(
            Espaces,
            u"<fichier commande=\"regrouper\" regroupement=\"groupe\" espace=\"A+D\"><nom>js\\groupe.js</nom></fichier>"
            u"<fichier commande=\"regrouper\" regroupementCSS=\"S\" espace=\"A\" media=\"print\">"
            u"<nom>css\\groupe.css</nom></fichier>"
            u"<fichier regroupementJS=\"groupe\" regroupement=\"\"><espace>A</espace><nom CRC=\""_s +
                g1 +
                u"\">js\\un.js</nom></fichier>"
                u"<fichier regroupementJS=\"groupe\" espace=\"A+D\"><nom CRC=\""_s +
                g2 +
                u"\">js\\deux.js</nom></fichier>"
                u"<fichier regroupementCSS=\"S\" espace=\"A\"><nom CRC=\""_s +
                s1 +
                u"\">css\\s.css</nom></fichier>"
                u"<fichier commande=\"numeroter\" espace=\"A\" progression=\"false\"><nom CRC=\""_s +
                d1 + u"\">js\\seul.js</nom></fichier>"_s);
        Declaration = Site.Creer();
        CrcUn = g1;
        CrcDeux = g2;
    }
    std::unique_ptr<TDeclarationFichiersHttp> Declaration;
    QString CrcUn, CrcDeux;
};

TEST_F(SiteGroupes, AGroupIsItsMembersOfTheSpaceAndItsCrcFollowsThem)
{
    // Members follow in order of declaration, each ended by CRLF. Space 3 keeps only deux.js, and
    // space 2, which has no member, gives an empty stream and not null.
    EXPECT_EQ(Lire(Declaration->GetStreamFichier(u"js\\groupe.js"_s, 1).get()), "var un = 1;\r\nvar deux = 2;\r\n");
    EXPECT_EQ(Lire(Declaration->GetStreamFichier(u"js\\groupe.js"_s, 3).get()), "var deux = 2;\r\n");
    EXPECT_EQ(Lire(Declaration->GetStreamFichier(u"js\\groupe.js"_s, 2).get()), "");
    TInfosPublicationFichierEspaces* groupe = Declaration->GetFichier(u"js\\groupe.js"_s);
    ASSERT_NE(groupe, nullptr);
    // The group's CRC is computed over the members' CRC texts joined in order, not over their
    // contents, then put in protected form. Changing a member or its order therefore changes the
    // group's URL.
    EXPECT_EQ(Declaration->GetCRC32Fichier(groupe, 1), TProtectionCRCFichierRessource::CalculerCRC32Protege(
                                                           int32_t(TMethodesMathematique::Crc32(CrcUn + CrcDeux))));
    EXPECT_EQ(Declaration->GetCRC32Fichier(groupe, 2),
              TProtectionCRCFichierRessource::CalculerCRC32Protege(int32_t(TMethodesMathematique::Crc32(QString()))));
    // Members are served only inside their group, whatever the case of the request.
    EXPECT_EQ(Declaration->GetStreamFichier(u"js\\un.js"_s, 1), nullptr);
    EXPECT_EQ(Declaration->GetStreamFichier(u"CSS\\S.CSS"_s, 1), nullptr);
    EXPECT_EQ(Lire(Declaration->GetStreamFichier(u"css\\groupe.css"_s, 1).get()), "s{}\r\n");
    // The list holds base names without folder or extension; it includes the group's members but
    // not the group itself.
    EXPECT_EQ(Declaration->GetListeFichiersJs(1), (std::set<QString>{u"deux"_s, u"seul"_s, u"un"_s}));
}

TEST_F(SiteGroupes, UseStrictPrefixesScripts)
{
    // The declaration was already created in SetUp, so the prefix is added when the stream is
    // built.
    OptionsPublicationWeb().UseStrict = true;
    EXPECT_EQ(Lire(Declaration->GetStreamFichier(u"js\\seul.js"_s, 1).get()), "\"use strict\";\r\nvar seul;");
}

TEST_F(SiteGroupes, ThePageDeclaresTheSpacesFilesWithTheirCrcAndProgress)
{
    TInfosPublicationFichierEspaces* groupe = Declaration->GetFichier(u"js\\groupe.js"_s);
    const QString crcGroupe = Declaration->GetCRC32Fichier(groupe, 1);
    // The count of 3 covers the two groups and seul.js; members are not counted. Since seul.js has
    // progression set to false it gets no Progresser call, yet it still counts. Each group's URL
    // carries its CRC for space 1, while seul.js uses its declared one.
    const QString attendu =
        u"<script type=\"text/javascript\">\n"
        u"var GOptionsMsgChargement = {etat:2,nbFichiersSources:3};\n"
        u"var GTraductionsVeuillezPatienter =\"Veuillez patienter...\";\n"
        u"var GTraductionsChargementSources =\"chargement...\";\n"
        u"var GTraductionsParametres        =\"récupération des paramètres d'affichage\";\n"
        u"</script> \n"
        u"<script type=\"text/javascript\">GMessageInformatifChargement.Progresser (\"js/groupe.js\");</script>"
        u"<script type=\"text/javascript\" src=\"E_1_C_"_s +
        crcGroupe +
        u"/js/groupe.js\"></script>\r\n"
        u"<script type=\"text/javascript\">GMessageInformatifChargement.Progresser (\"css/groupe.css\");</script>"
        u"<link rel=\"stylesheet\" type=\"text/css\" href=\"E_1_C_"_s +
        Declaration->GetCRC32Fichier(Declaration->GetFichier(u"css\\groupe.css"_s), 1) +
        u"/css/groupe.css\" media=\"print\"/>\r\n"
        u"<script type=\"text/javascript\" src=\"E_1_C_"_s +
        Declaration->GetFichier(u"js\\seul.js"_s)->GetCRC() + u"/js/seul.js\"></script>\r\n"_s;
    EXPECT_EQ(Declaration->ComposeCssEtScriptDEspace(1, 2), attendu);
}

TEST(ListeFichiersEspaces, EqualOrderNumbersKeepTheirArrival)
{
    TInfosPublicationFichierEspaces a(u"a.js"_s, {}, CommandeFichierInternet_Numeroter, {}, 2, {}, {}, {}, false);
    TInfosPublicationFichierEspaces b(u"b.js"_s, {}, CommandeFichierInternet_Numeroter, {}, 1, {}, {}, {}, false);
    TInfosPublicationFichierEspaces c(u"c.js"_s, {}, CommandeFichierInternet_Numeroter, {}, 2, {}, {}, {}, false);
    TListeFichiersEspaces liste;
    // The order numbers arrive as 2, 1, 2: b moves to the front, and a stays before c because
    // equal numbers are not reordered. The list is checked by address, so it refers to these very
    // objects.
    for (auto* f : {&a, &b, &c})
        liste.Ajouter(f);
    ASSERT_EQ(liste.Count(), 3);
    EXPECT_EQ(liste[0], &b);
    EXPECT_EQ(liste[1], &a);
    EXPECT_EQ(liste[2], &c);
}

// From disk, scripts are found in the declared folders and minified when asked; a declared name
// that climbs out of its folder is missing.
TEST_F(DeclarationFichiers, DiskModeFindsMinifiesAndStaysInItsFolders)
{
    QTemporaryDir dossier;
    const QString racine = dossier.path();
    Ecrire(
        racine + u"/wwwroot/site.xml"_s,
        u"<site><chemin>web\\</chemin><espace valeur=\"1\">A</espace><declaration>fichiers.xml</declaration></site>"_s
            .toUtf8());
    // The folder for declared names is web, so ..\secret.js points at a file that does exist in
    // the root. It must be reported missing all the same. No name carries a CRC here.
    Ecrire(racine + u"/web/fichiers.xml"_s,
           "<f><fichier espace=\"A\" commande=\"numeroter\"><nom>js\\a.js</nom><nom>..\\secret.js</nom></fichier>"
           "<fichier espace=\"A\" commande=\"numeroter\" offuscation=\"ignorer\"><nom>js\\brut.js</nom></fichier></f>");
    Ecrire(racine + u"/web/js/a.js"_s, "var  a = 1 ; // note\n");
    Ecrire(racine + u"/web/js/brut.js"_s, "var  b = 1 ; // note\n");
    Ecrire(racine + u"/secret.js"_s, "secret");
    try {
        TDeclarationFichiersHttp(u"site.xml"_s, QString(), racine);
        FAIL() << "no exception";
    } catch (const EDeclarationFichiersInternet& e) {
        EXPECT_EQ(e.Message(), u"\r\nFichiers manquants :\r\n..\\secret.js\r\n"_s);
    }
    const bool debug = OptionsLibrairies.debug;
    // With debug on, the missing name no longer stops creation, which gives an object on which the
    // refusal can be tested per stream.
    OptionsLibrairies.debug = true;
    TDeclarationFichiersHttp declaration(u"site.xml"_s, QString(), racine);
    OptionsLibrairies.debug = debug;
    EXPECT_EQ(declaration.GetStreamFichier(u"..\\secret.js"_s, 1), nullptr);
    EXPECT_EQ(Lire(declaration.GetStreamFichier(u"js\\a.js"_s, 1).get()), "var  a = 1 ; // note\n");
    OptionsPublicationWeb().OffusquerJs = true;
    OptionsPublicationWeb().SupprimerCommentaires = true;
    OptionsPublicationWeb().SupprimerCaracteresInutiles = true;
    // The comment goes, the double blank shrinks to one and the blanks around the equals sign
    // disappear, while the one before the semicolon stays.
    EXPECT_EQ(Lire(declaration.GetStreamFichier(u"js\\a.js"_s, 1).get()), "var a=1 ;");
    // With offuscation set to ignorer the file comes out byte for byte, even with all three
    // switches on.
    EXPECT_EQ(Lire(declaration.GetStreamFichier(u"js\\brut.js"_s, 1).get()), "var  b = 1 ; // note\n");
}

TEST(TypeParametresStartHtml, ValuesCannotEndTheirLiteral)
{
    struct Cas
    {
        QString Valeur, Attendu;
    };
    // Each value passes through two readers, HTML and then JavaScript. The ampersand is escaped
    // too: otherwise &#39; would be decoded to a quote by the HTML reader and end the literal
    // early. A final backslash is doubled so that it cannot escape the closing quote.
    for (const Cas& c :
         {Cas{u"l'été"_s, u"p:'l\\'été'"_s}, Cas{u"a\"b"_s, u"p:'a&#34;b'"_s}, Cas{u"fin\\"_s, u"p:'fin\\\\'"_s},
          Cas{u"&#39;);x();//"_s, u"p:'&amp;#39;);x();//'"_s}, Cas{u"a\nb"_s, u"p:'a\\nb'"_s}}) {
        TypeParametresStartHtml p;
        p.Add(u"p"_s, c.Valeur, u"c"_s);
        EXPECT_EQ(p.FParametres.front(), c.Attendu) << c.Valeur.toStdString();
    }
    TypeParametresStartHtml p;
    // Booleans and numbers are written bare, unlike strings. The third argument appears only in
    // the debug comment.
    p.Add(u"b"_s, true, u"booléen"_s);
    p.Add(u"n"_s, uint32_t(7), u"nombre"_s);
    EXPECT_EQ(p.GetParametres(), u"{b:true,n:7}"_s);
    EXPECT_EQ(p.GetCommentaireParametres(),
              u"<!-- Commentaires debug : detail des parametres : \r\nb : booléen\r\nn : nombre\r\n--!>\r\n"_s);
}

TEST(GenerationPageHtml, DeclarationsCarryTheSpaceAndCrc)
{
    EXPECT_EQ(TGenerationPageHtml::GetDeclarationFichierJs(3, u"77"_s, u"js/app.js"_s),
              u"<script type=\"text/javascript\" src=\"E_3_C_77/js/app.js\"></script>\r\n"_s);
    // With an empty media the attribute is left out altogether.
    EXPECT_EQ(TGenerationPageHtml::GetDeclarationFichierCss(3, u"77"_s, u"a.css"_s, QString()),
              u"<link rel=\"stylesheet\" type=\"text/css\" href=\"E_3_C_77/a.css\"/>\r\n"_s);
    EXPECT_EQ(TGenerationPageHtml::GetDoctype(TypeDoctypeHttp::HTML_5), u"<!DOCTYPE html>\r\n"_s);
    EXPECT_TRUE(TGenerationPageHtml::GetEntete(u"T"_s, u"d"_s, u"k"_s, true).contains(u" <meta name=\"viewport\""_s));
    EXPECT_FALSE(TGenerationPageHtml::GetEntete(u"T"_s, u"d"_s, u"k"_s, false).contains(u"viewport"_s));
    const QString erreur = TGenerationPageHtml::GetPageErreur(u"Titre"_s, u"Message"_s, QString(), true);
    EXPECT_TRUE(erreur.contains(u"Cadres"_s));
    EXPECT_FALSE(erreur.contains(u"font-size: 20px"_s));
}

TEST(GestionnaireTraductionHttp, APageIsComposedOnceUntilTheCacheIsEmptied)
{
    class Traductions : public TGestionnaireTraductionHttp
    {
    public:
        Traductions() : TGestionnaireTraductionHttp(nullptr) {}
        int Compositions = 0;
        QString Texte = u"var t={a:1};"_s;

    protected:
        bool EspaceAvecTraductions(int AEspace) override { return AEspace != 9; }
        // Appends to FPage instead of assigning it, so the exact match after ViderCache also
        // proves that the old text was cleared before composing again.
        void ComposerPage(int) override
        {
            ++Compositions;
            FPage += Texte;
        }
    } traductions;
    EXPECT_EQ(traductions.GetPage(1), u"var t={a:1};"_s);
    // The CRC is the signed 32-bit value in decimal, taken over the page text.
    EXPECT_EQ(traductions.GetCRC32(1), QString::number(int32_t(TMethodesMathematique::Crc32(u"var t={a:1};"_s))));
    traductions.Texte = u"var t={a:2};"_s;
    EXPECT_EQ(traductions.GetPage(1), u"var t={a:1};"_s);
    // Two page requests and one CRC request have led to a single composition, so the CRC comes
    // from the cached page.
    EXPECT_EQ(traductions.Compositions, 1);
    traductions.ViderCache();
    EXPECT_EQ(traductions.GetPage(1), u"var t={a:2};"_s);
    // A space without translations gives an empty CRC text, not the CRC of an empty page.
    EXPECT_TRUE(traductions.GetPage(9).isEmpty());
    EXPECT_TRUE(traductions.GetCRC32(9).isEmpty());
}

} // namespace
} // namespace orv
