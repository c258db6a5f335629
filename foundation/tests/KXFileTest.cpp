/*
 * Checks the operations on single files against real ones in a temporary folder: existence,
 * deletion, comparison, times, sizes, names and the right to write. Most failures are expected as
 * plain values, such as false, zero, an empty string or a default date; only the comparison raises
 * an exception, when a file cannot be opened. Several tests rely on a file system that tells upper
 * from lower case and supports symbolic links.
 */
#include "foundation/KXFile.h"
#include "OutilsFichiersTest.h"
#include "platform/stream/FileStream.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

using namespace Qt::StringLiterals;

namespace {
QByteArray SysFichier(const QString& AChemin)
{
    return QFile::encodeName(AChemin);
}
} // namespace

TEST(KXFile, ExistsAndDeleteConcernFilesOnly)
{
    QTemporaryDir d;
    const QString f = d.filePath(u"f.txt"_s);
    ASSERT_TRUE(EcrireFichierTest(f, "x"));
    // The relative target is resolved from the folder of the link, so it names the file beside it.
    ASSERT_EQ(::symlink("f.txt", SysFichier(d.filePath(u"lien"_s)).constData()), 0);
    EXPECT_TRUE(TFile::Exists(f));
    EXPECT_TRUE(TFile::Exists(d.filePath(u"lien"_s)));
    EXPECT_FALSE(TFile::Exists(d.path()));
    EXPECT_FALSE(TFile::Exists(d.filePath(u"absent"_s)));
    EXPECT_FALSE(TFile::Exists(QString()));

    EXPECT_FALSE(TFile::Delete(d.path()));
    EXPECT_TRUE(TFile::Delete(d.filePath(u"lien"_s)));
    EXPECT_TRUE(TFile::Exists(f)); // the link went, not its file
    EXPECT_TRUE(TFile::Delete(f));
    EXPECT_FALSE(TFile::Delete(f));
}

TEST(KXFile, SameFileComparesBytesAndRaisesOnAnUnopenableFile)
{
    QTemporaryDir d;
    const QString a = d.filePath(u"a"_s), b = d.filePath(u"b"_s), c = d.filePath(u"c"_s), e = d.filePath(u"e"_s);
    QByteArray gros(200000, 'z');
    ASSERT_TRUE(EcrireFichierTest(a, gros));
    ASSERT_TRUE(EcrireFichierTest(b, gros));
    gros[150000] = 'y'; // past the first block read
    ASSERT_TRUE(EcrireFichierTest(c, gros));
    ASSERT_TRUE(EcrireFichierTest(e, "court"));
    EXPECT_TRUE(TFile::SameFile(a, b));
    EXPECT_FALSE(TFile::SameFile(a, c));
    EXPECT_FALSE(TFile::SameFile(a, e));
    EXPECT_THROW(TFile::SameFile(a, d.filePath(u"absent"_s)), EFOpenError);
    {
        // Another open that shares nothing keeps the comparison out.
        TFileStream exclusif(b, fmOpenReadWrite | fmShareExclusive);
        // The exclusive stream lives only in this block. It must be closed before the shared one
        // opens below, or that second open would be refused.
        EXPECT_THROW(TFile::SameFile(a, b), EFOpenError);
    }
    // Other readers and writers do not.
    TFileStream partage(b, fmOpenReadWrite | fmShareDenyNone);
    EXPECT_TRUE(TFile::SameFile(a, b));
}

TEST(KXFile, TimesAndSizeOfTheFirstMatchingEntry)
{
    QTemporaryDir d;
    const QString f = d.filePath(u"journal.bin"_s);
    ASSERT_TRUE(EcrireFichierTest(f, QByteArray(1234, 'a')));
    // Taken after the file was made, so a true birth time may be slightly earlier. The comparison
    // below allows one second, 1.0 / 86400 of a day.
    const TDateTime avant = Now();
    // 1 March 2021 12:00:00.250 UTC.
    const struct timespec heures[2] = {{1614600000, 250000000}, {1614600000, 250000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, SysFichier(f).constData(), heures, 0), 0);

    EXPECT_EQ(TFile::LastWriteTime(f), DateHeureLocaleUnix(1614600000, 250));
    EXPECT_EQ(TFile::GetSize(f), 1234);
    // Where the file system has no birth time the last write stands for it.
    const TDateTime creation = TFile::CreationTime(f);
    EXPECT_TRUE(creation.Valeur >= avant.Valeur - 1.0 / 86400 || creation == TFile::LastWriteTime(f));
    EXPECT_LE(creation.Valeur, Now().Valeur);

    // A name with wildcards takes the matching entry of its folder.
    EXPECT_EQ(TFile::GetSize(d.filePath(u"*.BIN"_s)), 1234);
    // The question mark stands for one character, the n of journal.bin.
    EXPECT_EQ(TFile::LastWriteTime(d.filePath(u"jour?al.*"_s)), DateHeureLocaleUnix(1614600000, 250));
    // Folders count as entries.
    EXPECT_GT(TFile::LastWriteTime(d.path()).Valeur, 0.0);

    // A missing file gives 0, the same size as an empty one, so GetSize alone cannot tell them
    // apart.
    EXPECT_EQ(TFile::GetSize(d.filePath(u"absent"_s)), 0);
    EXPECT_EQ(TFile::LastWriteTime(d.filePath(u"absent"_s)), TDateTime());
    EXPECT_EQ(TFile::CreationTime(d.filePath(u"*.txt"_s)), TDateTime());
}

TEST(KXFile, NameCleanUpAndExpansion)
{
    // The third argument adds characters to the nine that are replaced anyway, so é also becomes
    // an underscore.
    EXPECT_EQ(TFile::ReplaceIllegalChars(u"a\\b/c:d*e?f\"g<h>i|jé"_s, u'_', u"é"_s), u"a_b_c_d_e_f_g_h_i_j_"_s);
    EXPECT_EQ(TFile::ReplaceIllegalChars(u"propre.txt"_s, u'-', QString()), u"propre.txt"_s);
    EXPECT_EQ(TFile::ExpandName(u"f.txt"_s), QDir::currentPath() + u"/f.txt"_s);
    // A name that already has a folder part is returned as it is, even though it is relative.
    EXPECT_EQ(TFile::ExpandName(u"sous/f.txt"_s), u"sous/f.txt"_s);
    EXPECT_FALSE(TFile::EstCheminUNC(u"\\\\serveur\\partage"_s));
}

TEST(KXFile, ExactFileCasePrefersTheExactName)
{
    QTemporaryDir d;
    ASSERT_TRUE(EcrireFichierTest(d.filePath(u"Rapport.TXT"_s), "x"));
    ASSERT_TRUE(EcrireFichierTest(d.filePath(u"a.txt"_s), "x"));
    // Differs from the previous file by case alone, so an exact match must win over a search that
    // ignores case.
    ASSERT_TRUE(EcrireFichierTest(d.filePath(u"A.txt"_s), "x"));
    EXPECT_EQ(TFile::ExactFileCase(d.filePath(u"rapport.txt"_s)), d.filePath(u"Rapport.TXT"_s));
    // The part x/.. is resolved in the text: no folder x exists here, and the system would refuse
    // such a path.
    EXPECT_EQ(TFile::ExactFileCase(d.path() + u"/x/../RAPPORT.txt"_s), d.filePath(u"Rapport.TXT"_s));
    EXPECT_EQ(TFile::ExactFileCase(d.filePath(u"A.txt"_s)), d.filePath(u"A.txt"_s));
    EXPECT_EQ(TFile::ExactFileCase(d.filePath(u"a.txt"_s)), d.filePath(u"a.txt"_s));
    EXPECT_EQ(TFile::ExactFileCase(d.filePath(u"absent.txt"_s)), QString());
    // A path that ends with a slash has no file name to look for.
    EXPECT_EQ(TFile::ExactFileCase(d.path() + u"/"_s), QString());
}

TEST(KXFile, RealWriteRightLeavesNothingBehind)
{
    QTemporaryDir d;
    EXPECT_TRUE(TFile::DroitReelDEcrireDansRepertoire(d.path()));
    // Hidden entries are included, so a leftover probe file with a dot name would be noticed too.
    EXPECT_TRUE(QDir(d.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_FALSE(TFile::DroitReelDEcrireDansRepertoire(d.filePath(u"absent"_s)));
    EXPECT_FALSE(TFile::DroitReelDEcrireDansRepertoire(QString()));

    // Permission bits do not stop the superuser, so the refusal has to come from another source
    // when the tests run as root.
    if (::geteuid() == 0) {
        // The superuser writes in read-only folders; a file system that refuses files will do.
        EXPECT_FALSE(TFile::DroitReelDEcrireDansRepertoire(u"/proc"_s));
    } else {
        const QString lectureSeule = d.filePath(u"ro"_s);
        ASSERT_TRUE(QDir(d.path()).mkdir(u"ro"_s));
        ASSERT_EQ(::chmod(SysFichier(lectureSeule).constData(), 0555), 0);
        EXPECT_FALSE(TFile::DroitReelDEcrireDansRepertoire(lectureSeule));
        EXPECT_TRUE(QDir(lectureSeule).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        ::chmod(SysFichier(lectureSeule).constData(), 0755);
    }
}

TEST(KXFile, TemporaryFileNames)
{
    QTemporaryDir d;
    // With an extension only a name is returned and no file is made, so nothing reserves it for
    // the caller.
    const QString avecExtension = TFile::NomFichierTemporaire(d.path(), u"exp"_s, u".xml"_s);
    EXPECT_TRUE(avecExtension.startsWith(d.path() + u"/exp"_s)) << avecExtension.toStdString();
    EXPECT_TRUE(avecExtension.endsWith(u".xml"_s));
    EXPECT_TRUE(QDir(d.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    // Without an extension the file is created at once, which reserves the name and makes the next
    // call choose another.
    const QString un = TFile::NomFichierTemporaire(d.path(), u"exp"_s, QString());
    const QString deux = TFile::NomFichierTemporaire(d.path(), u"exp"_s, QString());
    EXPECT_NE(un, deux);
    EXPECT_TRUE(un.endsWith(u".tmp"_s));
    EXPECT_TRUE(TFile::Exists(un));
    EXPECT_TRUE(TFile::Exists(deux));

    // An empty folder argument falls back on the TEMP variable, while a folder that does not exist
    // gives an empty name.
    TVariableTemporaire temp("TEMP", d.path());
    EXPECT_TRUE(TFile::NomFichierTemporaire(QString(), u"t"_s, QString()).startsWith(d.path() + u"/t"_s));
    EXPECT_EQ(TFile::NomFichierTemporaire(d.filePath(u"absent"_s), u"t"_s, QString()), QString());
}

} // namespace orv
