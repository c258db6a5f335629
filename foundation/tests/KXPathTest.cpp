/*
 * Checks the path helpers of TPath on joined names, folder lists, wildcards, percent-sign
 * variables and the temporary and program folders. Rules that depend on text alone are tables of
 * cases walked by one loop, which prints the inputs on failure, so a new rule is a new row. The
 * folder search works on real files in a temporary folder, and the environment cases pin their
 * variables for the length of a block.
 */
#include "foundation/KXPath.h"
#include "OutilsFichiersTest.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv {

using namespace Qt::StringLiterals;

TEST(KXPath, MakeJoinsWithOneDelimiterAndKeepsAbsoluteNames)
{
    const QString courant = QDir::currentPath();
    const struct
    {
        QString Dossier, Nom;
        // True resolves "." and ".." and gives an absolute path: "/a/b" with "../c/./d" becomes
        // "/a/c/d". False joins the text as it stands, and an empty name still gets the delimiter,
        // hence "/a/".
        bool Expansion;
        QString Attendu;
    } cas[] = {
        {u"/a/b"_s, u"c.txt"_s, false, u"/a/b/c.txt"_s}, {u"/a/b/"_s, u"c.txt"_s, false, u"/a/b/c.txt"_s},
        {QString(), u"c.txt"_s, false, u"c.txt"_s},      {u"/a/b"_s, u"/x/y.txt"_s, false, u"/x/y.txt"_s},
        {u"/a/b"_s, u"../c/./d"_s, true, u"/a/c/d"_s},   {u"rel"_s, u"f"_s, true, courant + u"/rel/f"_s},
        {u"/a"_s, QString(), false, u"/a/"_s},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(TPath::Make(c.Dossier, c.Nom, c.Expansion), c.Attendu)
            << c.Dossier.toStdString() << " + " << c.Nom.toStdString();
    }
    // Long paths need no prefix here.
    const QString long300 = u"/"_s + QString(299, u'x');
    // One slash and 299 letters make 300 characters, beyond the classic 260 of Windows, and must
    // come back unchanged.
    EXPECT_EQ(TPath::AjouterExtendedPrefix(long300), long300);
}

TEST(KXPath, SearchFindsTheFirstFolderHoldingTheFile)
{
    QTemporaryDir racine;
    QDir d(racine.path());
    ASSERT_TRUE(d.mkpath(u"un/outil.cfg"_s)); // a folder of that name is not the file
    ASSERT_TRUE(d.mkpath(u"deux"_s));
    ASSERT_TRUE(d.mkpath(u"trois"_s));
    ASSERT_TRUE(EcrireFichierTest(d.filePath(u"deux/outil.cfg"_s), "x"));
    ASSERT_TRUE(EcrireFichierTest(d.filePath(u"trois/outil.cfg"_s), "y"));
    // The blank and empty entries and the spaces around "un" must not stop the search. It passes
    // over "un", where the name is a folder, and ends at "deux" although "trois" holds the file
    // too.
    const QString liste =
        u" ; "_s + d.filePath(u"un"_s) + u" ;;"_s + d.filePath(u"deux"_s) + u";"_s + d.filePath(u"trois"_s);
    EXPECT_EQ(TPath::Search(u"outil.cfg"_s, liste), d.filePath(u"deux/outil.cfg"_s));
    EXPECT_EQ(TPath::Search(u"absent.cfg"_s, liste), QString());
    EXPECT_EQ(TPath::Search(u"outil.cfg"_s, QString()), QString());
    EXPECT_TRUE(TPath::Exists(d.filePath(u"un"_s)));
    EXPECT_TRUE(TPath::Exists(d.filePath(u"deux/outil.cfg"_s)));
    EXPECT_FALSE(TPath::Exists(d.filePath(u"quatre"_s)));
}

TEST(KXPath, CorrespondentComparesWithWildcardsIgnoringCase)
{
    const struct
    {
        // Wildcards count on either side, as the two "f?chier.txt" rows show. "abd" fails against
        // "abcd" because the third letters differ.
        QString A, B;
        bool Attendu;
    } cas[] = {
        {u"fichier.txt"_s, u"FICHIER.TXT"_s, true},
        {u"f?chier.txt"_s, u"fichier.txt"_s, true},
        {u"fichier.txt"_s, u"f?chier.txt"_s, true},
        {u"*.txt"_s, u"notes.TXT"_s, true},
        {u"*.txt"_s, u"notes.doc"_s, false},
        {u"a*c"_s, u"abbbc"_s, true},
        {u"a*c"_s, u"abbbd"_s, false},
        {u"abd"_s, u"abcd"_s, false},
        // Without a star, a name matches any longer name it begins (see the header).
        {u"abc"_s, u"abcd"_s, true},
        {u"/x/a*.log"_s, u"/x/abc.log"_s, true},
        {u"/x/../y/F.txt"_s, u"/y/f.txt"_s, true},
        {u"/x/f.txt"_s, u"/y/f.txt"_s, false},
        // One side without a folder: the file names alone.
        {u"/x/f.txt"_s, u"F.TXT"_s, true},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(TPath::Correspondent(c.A, c.B), c.Attendu) << c.A.toStdString() << " / " << c.B.toStdString();
    }
}

TEST(KXPath, EnvironmentVariablesBetweenPercentSigns)
{
    TVariableTemporaire connue("ORV_TEST_DOSSIER", u"/srv/données"_s);
    TVariableTemporaire absente("ORV_TEST_ABSENTE", std::nullopt);
    const struct
    {
        // An unknown name keeps its percent signs, and its closing sign can open the next name: in
        // "%ORV_TEST_ABSENTE%ORV_TEST_DOSSIER%" the middle sign is used up by ORV_TEST_DOSSIER.
        QString Texte, Attendu;
    } cas[] = {
        {u"%ORV_TEST_DOSSIER%/x"_s, u"/srv/données/x"_s},
        {u"a%ORV_TEST_DOSSIER%b%ORV_TEST_DOSSIER%"_s, u"a/srv/donnéesb/srv/données"_s},
        {u"%ORV_TEST_ABSENTE%/x"_s, u"%ORV_TEST_ABSENTE%/x"_s},
        {u"%ORV_TEST_ABSENTE%ORV_TEST_DOSSIER%"_s, u"%ORV_TEST_ABSENTE/srv/données"_s},
        {u"100%"_s, u"100%"_s},
        {u"%%"_s, u"%%"_s},
        {QString(), QString()},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(TPath::SubstituerVariablesDEnvironnement(c.Texte), c.Attendu) << c.Texte.toStdString();
    }
}

TEST(KXPath, TemporaryAndProgramFolders)
{
    {
        TVariableTemporaire temp("TEMP", u"/var/tmp/essai"_s);
        EXPECT_EQ(TPath::GetRepertoireTemporaire(), u"/var/tmp/essai/"_s);
    }
    {
        TVariableTemporaire temp("TEMP", std::nullopt);
        EXPECT_EQ(TPath::GetRepertoireTemporaire(), QDir::tempPath() + u"/"_s);
    }
    const QString programme = TPath::GetRepertoireProgramme();
    // The binary's name is appended directly below, so the trailing slash has to be there first.
    ASSERT_TRUE(programme.endsWith(u'/'));
    EXPECT_TRUE(QFileInfo::exists(programme + u"orv_foundation_tests"_s)) << programme.toStdString();
}

} // namespace orv
