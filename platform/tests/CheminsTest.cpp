/*
 * Checks path helpers on three levels: cutting and rebuilding paths, matching names against masks,
 * and listing a real folder. The string tests need no files of their own, though relative paths
 * are expected to expand from the process's current directory. The listing test builds a temporary
 * folder first, because its link and folder flags depend on what is on the disk.
 */
#include "platform/rtl/Chemins.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

namespace orv {

using namespace Qt::StringLiterals;

TEST(Chemins, CuttingAndJoining)
{
    EXPECT_EQ(IncludeTrailingPathDelimiter(u"/a/b"_s), u"/a/b/"_s);
    EXPECT_EQ(IncludeTrailingPathDelimiter(u"/a/b/"_s), u"/a/b/"_s);
    // An empty path stays empty: adding a delimiter would turn "nothing" into the root folder.
    EXPECT_EQ(IncludeTrailingPathDelimiter(QString()), QString());
    EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/a/"_s), u"/a"_s);
    // The root keeps its delimiter, since without it the path would be empty.
    EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/"_s), u"/"_s);
    EXPECT_EQ(ExtractFilePath(u"/a/b.c/d.txt"_s), u"/a/b.c/"_s);
    EXPECT_EQ(ExtractFilePath(u"d.txt"_s), QString());
    EXPECT_EQ(ExtractFileName(u"/a/d.txt"_s), u"d.txt"_s);
    EXPECT_EQ(ExtractFileExt(u"/a/b.c/d.tar.gz"_s), u".gz"_s);
    // The dot belongs to the folder b.c, so the name d has no extension, and ChangeFileExt below
    // appends one instead of cutting the folder's name.
    EXPECT_EQ(ExtractFileExt(u"/a/b.c/d"_s), QString());
    EXPECT_EQ(ChangeFileExt(u"/a/b.c/d"_s, u".xml"_s), u"/a/b.c/d.xml"_s);
    EXPECT_EQ(ChangeFileExt(u"/a/d.tmp"_s, u".xml"_s), u"/a/d.xml"_s);
}

TEST(Chemins, ExpansionIsLexicalAndKeepsTheFinalDelimiter)
{
    const QString courant = QDir::currentPath();
    const struct
    {
        QString Chemin, Attendu;
    } cas[] = {
        {u"/a/./b/../c"_s, u"/a/c"_s},   {u"/a//b/"_s, u"/a/b/"_s},   {u"/../.."_s, u"/"_s},
        {u"x/y"_s, courant + u"/x/y"_s}, {u"./"_s, courant + u"/"_s}, {QString(), QString()},
    };
    // Going above the root stays at the root, repeated delimiters collapse, and a delimiter at the
    // end survives: "/a//b/" gives "/a/b/".
    for (const auto& c : cas) {
        EXPECT_EQ(ExpandFileName(c.Chemin), c.Attendu) << c.Chemin.toStdString();
    }
}

TEST(Chemins, MasksMatchAsFolderSearchesDo)
{
    const struct
    {
        const char16_t* Nom;
        const char16_t* Masque;
        bool Attendu;
    } cas[] = {
        {u"abc", u"*.*", true},          {u"abc", u"*", true},         {u"a.LOG", u"*.log", true},
        {u"a.log.bak", u"*.log", false}, {u"abc.txt", u"a?c.*", true}, {u"abc", u"abc.*", true},
        {u"abcd", u"abc.*", false},      {u"abc.d", u"abc.*", true},   {u"Été.txt", u"été*", true},
        {u"ab", u"a?c", false},          {u"aXbYc", u"a*b*c", true},   {u"aXbY", u"a*b*c", false},
    };
    // "*.*" and "abc.*" also accept a name without a dot, but "abc.*" still refuses "abcd". Case
    // is ignored beyond ASCII too, as "Été.txt" against "été*" shows.
    for (const auto& c : cas) {
        EXPECT_EQ(CorrespondAuMasque(QStringView(c.Nom), QStringView(c.Masque)), c.Attendu)
            << QString::fromUtf16(c.Nom).toStdString() << " / " << QString::fromUtf16(c.Masque).toStdString();
    }
}

TEST(Chemins, ListingTellsFoldersAndLinks)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(QDir(dossier.path()).mkdir(u"sous"_s));
    QFile f(dossier.filePath(u"f.txt"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The target is relative, so it resolves from the folder that holds the link.
    ASSERT_EQ(::symlink("sous", QFile::encodeName(dossier.filePath(u"lien"_s)).constData()), 0);
    ASSERT_EQ(::symlink("absent", QFile::encodeName(dossier.filePath(u"casse"_s)).constData()), 0);

    std::vector<TypeEntreeDossier> entrees;
    ASSERT_TRUE(ListerDossier(dossier.path(), u"*", entrees));
    // Sorting by name fixes the indexes used below, whatever order the folder gives.
    std::sort(entrees.begin(), entrees.end(), [](const auto& a, const auto& b) { return a.Nom < b.Nom; });
    ASSERT_EQ(entrees.size(), 4u);
    EXPECT_EQ(entrees[0].Nom, u"casse"_s);
    // A link whose target is missing is still listed, but not as a folder; "lien", which leads to
    // "sous", has both flags.
    EXPECT_TRUE(entrees[0].EstLien && !entrees[0].EstDossier);
    EXPECT_EQ(entrees[1].Nom, u"f.txt"_s);
    EXPECT_TRUE(!entrees[1].EstLien && !entrees[1].EstDossier);
    EXPECT_EQ(entrees[2].Nom, u"lien"_s);
    EXPECT_TRUE(entrees[2].EstLien && entrees[2].EstDossier);
    EXPECT_EQ(entrees[3].Nom, u"sous"_s);
    EXPECT_TRUE(!entrees[3].EstLien && entrees[3].EstDossier);

    // The vector still holds four entries here; a size of one afterwards shows that the call
    // replaces its contents.
    ASSERT_TRUE(ListerDossier(dossier.path(), u"*.TXT", entrees));
    ASSERT_EQ(entrees.size(), 1u);
    EXPECT_FALSE(ListerDossier(dossier.filePath(u"absent"_s), u"*", entrees));
    EXPECT_FALSE(ListerDossier(QString(), u"*", entrees));
}

} // namespace orv
