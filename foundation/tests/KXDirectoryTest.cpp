/*
 * Checks the folder operations on real trees built in temporary folders: creation, deletion,
 * read-only marking, copy, listing and the lookup of special folders. A test lays out files,
 * hidden folders and symbolic links, makes one call, then compares the sorted result of Arbre with
 * the names that should remain. Links get particular attention, since deletion and marking must
 * not reach what lies behind them. The expectations run in order on the same tree, so a later one
 * often relies on what an earlier call removed or left in place.
 */
#include "foundation/KXDirectory.h"
#include "OutilsFichiersTest.h"
#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/VariablesEnvironnement.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

using namespace Qt::StringLiterals;

namespace {
// Gives the path as file system bytes for the POSIX calls. The array is a temporary, so its
// constData() may be used only within the same full expression.
QByteArray Sys(const QString& AChemin)
{
    return QFile::encodeName(AChemin);
}

// The target is stored as given, so callers pass full paths; a relative one would be resolved from
// the link's own folder.
void Lien(const QString& ACible, const QString& ALien)
{
    ASSERT_EQ(::symlink(Sys(ACible).constData(), Sys(ALien).constData()), 0);
}

// Puts a listing in a fixed order, so that a comparison does not depend on the order the folder
// was read in.
QStringList Trie(QStringList AListe)
{
    AListe.sort();
    return AListe;
}

// Every entry under a folder, as relative paths, sorted.
QStringList Arbre(const QString& ADossier)
{
    QStringList resultat;
    QDir racine(ADossier);
    // A std::function, because the lambda calls itself by name and a plain auto variable cannot be
    // used in its own initializer.
    std::function<void(const QString&)> parcourir = [&](const QString& ARelatif) {
        QDir d(racine.filePath(ARelatif));
        for (const QFileInfo& e :
             d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString relatif = ARelatif.isEmpty() ? e.fileName() : ARelatif + u'/' + e.fileName();
            resultat.append(relatif);
            // A link is listed but not entered, so the walk stays inside the tree and cannot loop
            // through a link to a parent.
            if (e.isDir() && !e.isSymLink())
                parcourir(relatif);
        }
    };
    parcourir(QString());
    resultat.sort();
    return resultat;
}

// A progress display that only adds up the steps it is given. GetInterrompu answers false, so a
// copy is not asked to stop, and Pas tells afterwards how many steps were reported.
class TProgressionEssai : public TObjetInterfacable, public IProgression
{
    ORV_INTERFACES(TObjetInterfacable, IProgression)
public:
    int Pas = 0;
    bool GetInterrompu() override { return false; }
    void SetMessage(const QString&) override {}
    void SetTexteInfoProgression(const QString&) override {}
    uint32_t GetValeur() override { return uint32_t(Pas); }
    void SetValeur(uint32_t) override {}
    uint32_t GetValeurMin() override { return 0; }
    void SetValeurMin(uint32_t) override {}
    uint32_t GetValeurMax() override { return 0; }
    void SetValeurMax(uint32_t) override {}
    void Avancer(int32_t APas) override { Pas += APas; }
    void SetOptions(uint8_t) override {}
    uint8_t GetOptions() override { return 0; }
    void Afficher() override {}
    void Masquer() override {}
};
} // namespace

TEST(KXDirectory, CreationAndExistence)
{
    QTemporaryDir d;
    const QString profond = d.filePath(u"a/b/c"_s);
    EXPECT_TRUE(TDirectory::CreateDirectory(profond));
    EXPECT_TRUE(TDirectory::Exists(profond));
    // A folder that already exists counts as success, and a trailing slash does not matter.
    EXPECT_TRUE(TDirectory::CreateDirectory(profond + u"/"_s));
    EXPECT_FALSE(TDirectory::CreateDirectory(QString()));
    ASSERT_TRUE(EcrireFichierTest(d.filePath(u"fichier"_s), "x"));
    EXPECT_FALSE(TDirectory::CreateDirectory(d.filePath(u"fichier"_s)));
    EXPECT_FALSE(TDirectory::CreateDirectory(d.filePath(u"fichier/sous"_s)));
    EXPECT_FALSE(TDirectory::Exists(d.filePath(u"fichier"_s)));
}

TEST(KXDirectory, RecursiveDeletionNeverFollowsALinkOut)
{
    QTemporaryDir d;
    QDir r(d.path());
    ASSERT_TRUE(r.mkpath(u"dehors/garde"_s));
    ASSERT_TRUE(EcrireFichierTest(r.filePath(u"dehors/precieux.txt"_s), "x"));
    ASSERT_TRUE(r.mkpath(u"arbre/sous/plus"_s));
    ASSERT_TRUE(EcrireFichierTest(r.filePath(u"arbre/a.txt"_s), "x"));
    ASSERT_TRUE(EcrireFichierTest(r.filePath(u"arbre/sous/plus/b.txt"_s), "x"));
    ASSERT_TRUE(EcrireFichierTest(r.filePath(u"arbre/.cache"_s), "x"));
    // One link to a folder and one to a file, both leading out of the tree that is about to be
    // deleted.
    Lien(r.filePath(u"dehors"_s), r.filePath(u"arbre/sous/vers_dehors"_s));
    Lien(r.filePath(u"dehors/precieux.txt"_s), r.filePath(u"arbre/fichier_dehors"_s));
    // A read-only file goes too.
    ASSERT_EQ(::chmod(Sys(r.filePath(u"arbre/a.txt"_s)).constData(), 0444), 0);

    // Without the recursive flag a folder that has content is refused, and it must survive intact
    // for the next call.
    EXPECT_FALSE(TDirectory::Delete(r.filePath(u"arbre"_s), false));
    EXPECT_TRUE(TDirectory::Delete(r.filePath(u"arbre"_s), true));
    EXPECT_FALSE(QFileInfo::exists(r.filePath(u"arbre"_s)));
    EXPECT_EQ(Arbre(r.filePath(u"dehors"_s)), (QStringList{u"garde"_s, u"precieux.txt"_s}));

    // A path that is itself a link loses the link only.
    Lien(r.filePath(u"dehors"_s), r.filePath(u"raccourci"_s));
    // With the trailing slash the system would resolve the path to the folder behind the link. The
    // deletion has to drop the slash to act on the link itself, and dehors keeps its content.
    EXPECT_TRUE(TDirectory::Delete(r.filePath(u"raccourci/"_s), true));
    EXPECT_FALSE(QFileInfo(r.filePath(u"raccourci"_s)).isSymLink());
    EXPECT_EQ(Arbre(r.filePath(u"dehors"_s)), (QStringList{u"garde"_s, u"precieux.txt"_s}));

    EXPECT_FALSE(TDirectory::Delete(QString(), true));
    EXPECT_FALSE(TDirectory::Delete(r.filePath(u"absent"_s), true));
}

TEST(KXDirectory, DeleteContentByMask)
{
    QTemporaryDir d;
    QDir r(d.path());
    // The folder name matches *.log whatever the case, so the folder goes with all it holds, even
    // x.txt. The folder garde does not match and is not searched, which is why garde/c.log
    // survives the first call.
    ASSERT_TRUE(r.mkpath(u"vieux.LOG/sous"_s));
    ASSERT_TRUE(EcrireFichierTest(r.filePath(u"vieux.LOG/sous/x.txt"_s), "x"));
    ASSERT_TRUE(EcrireFichierTest(r.filePath(u"a.log"_s), "x"));
    ASSERT_TRUE(EcrireFichierTest(r.filePath(u"b.txt"_s), "x"));
    ASSERT_TRUE(r.mkpath(u"garde"_s));
    ASSERT_TRUE(EcrireFichierTest(r.filePath(u"garde/c.log"_s), "x"));
    EXPECT_TRUE(TDirectory::DeleteContent(d.path(), u"*.log"_s));
    EXPECT_EQ(Arbre(d.path()), (QStringList{u"b.txt"_s, u"garde"_s, u"garde/c.log"_s}));
    // A name that is not valid text is deleted by its bytes.
    const QByteArray brut = QFile::encodeName(d.path()) + "/\xff\xfe.bin";
    const int handle = ::open(brut.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(handle, 0);
    ::close(handle);
    // The mask *.* takes names without a dot too, as on Windows: the folder garde has to go as
    // well.
    EXPECT_TRUE(TDirectory::DeleteContent(d.path(), u"*.*"_s));
    EXPECT_EQ(Arbre(d.path()), QStringList());
    // Asked of the system by the raw bytes, because a name that is not valid text may not survive
    // the conversion to QString in Arbre.
    EXPECT_NE(::access(brut.constData(), F_OK), 0);
    // An empty path would name the root: refused.
    EXPECT_FALSE(TDirectory::DeleteContent(QString(), u"*.*"_s));
    EXPECT_FALSE(TDirectory::DeleteContent(r.filePath(u"absent"_s), u"*.*"_s));
}

TEST(KXDirectory, ReadOnlyMarksFilesOfTheTree)
{
    QTemporaryDir d;
    QDir r(d.path());
    ASSERT_TRUE(r.mkpath(u"sous"_s));
    ASSERT_TRUE(EcrireFichierTest(r.filePath(u"a.txt"_s), "x"));
    ASSERT_TRUE(EcrireFichierTest(r.filePath(u"sous/b.bin"_s), "x"));
    // A file in a separate folder, reached from the tree only through lien.txt. That name matches
    // both masks used below, so its mode would change if marking followed links.
    QTemporaryDir ailleurs;
    const QString dehors = ailleurs.filePath(u"dehors.txt"_s);
    ASSERT_TRUE(EcrireFichierTest(dehors, "x"));
    Lien(dehors, r.filePath(u"lien.txt"_s));
    auto mode = [](const QString& AChemin) {
        struct stat e
        {};
        ::stat(Sys(AChemin).constData(), &e);
        return e.st_mode & 0777;
    };
    const auto modeDehors = mode(dehors);

    EXPECT_TRUE(TDirectory::SetReadOnly(d.path(), true, u"*.*"_s));
    // The octal mask 0222 covers the write bits of owner, group and others: none may remain.
    EXPECT_EQ(mode(r.filePath(u"a.txt"_s)) & 0222, 0u);
    EXPECT_EQ(mode(r.filePath(u"sous/b.bin"_s)) & 0222, 0u);
    EXPECT_EQ(mode(dehors), modeDehors);
    // Only names matching *.txt become writable again, so b.bin has to stay read-only.
    EXPECT_TRUE(TDirectory::SetReadOnly(d.path(), false, u"*.txt"_s));
    EXPECT_NE(mode(r.filePath(u"a.txt"_s)) & S_IWUSR, 0u);
    EXPECT_EQ(mode(r.filePath(u"sous/b.bin"_s)) & 0222, 0u);
    EXPECT_FALSE(TDirectory::SetReadOnly(QString(), true, u"*.*"_s));
}

TEST(KXDirectory, CopyKeepsExistingFilesAndSkipsHiddenFoldersAndLinks)
{
    QTemporaryDir d;
    QDir r(d.path());
    ASSERT_TRUE(r.mkpath(u"src/sous"_s));
    ASSERT_TRUE(r.mkpath(u"src/.cache"_s));
    ASSERT_TRUE(r.mkpath(u"src/vide"_s));
    ASSERT_TRUE(r.mkpath(u"dehors"_s));
    ASSERT_TRUE(EcrireFichierTest(r.filePath(u"src/a.txt"_s), "source a"));
    ASSERT_TRUE(EcrireFichierTest(r.filePath(u"src/.cache/c"_s), "c"));
    ASSERT_TRUE(EcrireFichierTest(r.filePath(u"src/sous/b.bin"_s), QByteArray(300000, 'b')));
    ASSERT_TRUE(EcrireFichierTest(r.filePath(u"dehors/d.txt"_s), "d"));
    Lien(r.filePath(u"dehors"_s), r.filePath(u"src/lien_dossier"_s));
    Lien(r.filePath(u"dehors/d.txt"_s), r.filePath(u"src/lien_fichier.txt"_s));
    // Mode 0640 differs from the 0644 that new files commonly get, so the check on the copy shows
    // that the mode was carried over.
    ASSERT_EQ(::chmod(Sys(r.filePath(u"src/sous/b.bin"_s)).constData(), 0640), 0);
    const struct timespec heures[2] = {{1600000000, 0}, {1600000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Sys(r.filePath(u"src/sous/b.bin"_s)).constData(), heures, 0), 0);
    ASSERT_TRUE(r.mkpath(u"dst"_s));
    // Already in the target with other content, to show that the copy leaves existing files as
    // they are.
    ASSERT_TRUE(EcrireFichierTest(r.filePath(u"dst/a.txt"_s), "deja la"));

    Ref<TProgressionEssai> progression = CreerRef<TProgressionEssai>();
    TDirectory::CopyDirectory(r.filePath(u"src"_s), r.filePath(u"dst"_s), Ref<IProgression>(progression.get()), false);

    // Missing from the target are .cache because it is hidden, vide because it holds nothing, and
    // lien_dossier because it is a link to a folder.
    EXPECT_EQ(Arbre(r.filePath(u"dst"_s)),
              (QStringList{u"a.txt"_s, u"lien_fichier.txt"_s, u"sous"_s, u"sous/b.bin"_s}));
    EXPECT_EQ(LireFichierTest(r.filePath(u"dst/a.txt"_s)), QByteArray("deja la"));
    EXPECT_EQ(LireFichierTest(r.filePath(u"dst/sous/b.bin"_s)), QByteArray(300000, 'b'));
    // A link to a file is copied as what it points to: the target gets a regular file holding "d",
    // not a link.
    EXPECT_EQ(LireFichierTest(r.filePath(u"dst/lien_fichier.txt"_s)), QByteArray("d"));
    EXPECT_FALSE(QFileInfo(r.filePath(u"dst/lien_fichier.txt"_s)).isSymLink());
    const QFileInfo copie(r.filePath(u"dst/sous/b.bin"_s));
    EXPECT_EQ(copie.lastModified().toSecsSinceEpoch(), 1600000000);
    // The nine bits are reduced to owner, group and others without execution, because QFile also
    // reports separate bits for the current user, which depend on who runs the test.
    EXPECT_EQ(int(copie.permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                                         QFile::ReadOther | QFile::WriteOther)),
              int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // One step per file met: a.txt (kept), lien_fichier.txt and sous/b.bin.
    EXPECT_EQ(progression->Pas, 3);

    // Without a progress display.
    TDirectory::CopyDirectory(r.filePath(u"src/sous"_s), r.filePath(u"dst2"_s), nullptr, false);
    EXPECT_EQ(Arbre(r.filePath(u"dst2"_s)), QStringList{u"b.bin"_s});
}

TEST(KXDirectory, CopyCreatesFoldersOnlyForWhatItCopies)
{
    QTemporaryDir d;
    QDir r(d.path());
    ASSERT_TRUE(r.mkpath(u"src/niveau/feuille"_s));
    TDirectory::CopyDirectory(r.filePath(u"src"_s), r.filePath(u"sans"_s), nullptr, false);
    EXPECT_FALSE(QFileInfo::exists(r.filePath(u"sans"_s)));
    // With the option, a folder holding only folders gets its copy; an empty one still does not.
    TDirectory::CopyDirectory(r.filePath(u"src"_s), r.filePath(u"avec"_s), nullptr, true);
    EXPECT_TRUE(QFileInfo(r.filePath(u"avec"_s)).isDir());
    // The folder niveau holds only a folder, feuille, and gets its copy; feuille is empty and gets
    // none.
    EXPECT_EQ(Arbre(r.filePath(u"avec"_s)), QStringList{u"niveau"_s});
}

TEST(KXDirectory, ListingsAndCounts)
{
    QTemporaryDir d;
    QDir r(d.path());
    // Some folders are named like text files, so a mask alone cannot tell them from files. Each
    // also holds a file, which shows whether a count went inside.
    ASSERT_TRUE(r.mkpath(u"un.txt"_s));
    ASSERT_TRUE(r.mkpath(u".cache.txt"_s));
    ASSERT_TRUE(r.mkpath(u"deux/trois.txt"_s));
    ASSERT_TRUE(EcrireFichierTest(r.filePath(u"a.TXT"_s), "x"));
    ASSERT_TRUE(EcrireFichierTest(r.filePath(u"b.log"_s), "x"));
    ASSERT_TRUE(EcrireFichierTest(r.filePath(u"un.txt/c.txt"_s), "x"));
    ASSERT_TRUE(EcrireFichierTest(r.filePath(u".cache.txt/d.txt"_s), "x"));
    ASSERT_TRUE(EcrireFichierTest(r.filePath(u"deux/e.txt"_s), "x"));
    ASSERT_TRUE(EcrireFichierTest(r.filePath(u"deux/trois.txt/f.txt"_s), "x"));
    Lien(r.filePath(u"un.txt"_s), r.filePath(u"lien.txt"_s));

    // Hidden folders and links to folders are listed too, by bare name and without going deeper:
    // deux/trois.txt does not appear.
    EXPECT_EQ(Trie(TDirectory::GetDirectories(d.path())),
              (QStringList{u".cache.txt"_s, u"deux"_s, u"lien.txt"_s, u"un.txt"_s}));
    // With true only files are returned, and the mask ignores case, hence a.TXT. With false,
    // below, matching folders and the link to a folder join it, but the hidden .cache.txt does
    // not.
    EXPECT_EQ(Trie(TDirectory::GetFiles(d.path(), u"*.txt"_s, true)), QStringList{u"a.TXT"_s});
    EXPECT_EQ(Trie(TDirectory::GetFiles(d.path(), u"*.txt"_s, false)),
              (QStringList{u"a.TXT"_s, u"lien.txt"_s, u"un.txt"_s}));
    EXPECT_EQ(TDirectory::GetFiles(d.filePath(u"absent"_s), u"*.*"_s, true), QStringList());

    EXPECT_EQ(TDirectory::FilesCount(d.path()), 2);
    EXPECT_EQ(TDirectory::AllFilesCount(d.path(), u"*.*"_s, false), 2);
    // a.TXT, b.log, un.txt/c.txt, deux/e.txt, deux/trois.txt/f.txt; not through the link or
    // the hidden folder.
    EXPECT_EQ(TDirectory::AllFilesCount(d.path(), u"*.*"_s, true), 5);
    // Only matching folders are entered: "deux" does not match "*.txt".
    EXPECT_EQ(TDirectory::AllFilesCount(d.path(), u"*.txt"_s, true), 2);
}

TEST(KXDirectory, SpecialFoldersFollowTheEnvironment)
{
    {
        TVariableTemporaire commun(VarEnvDonneesCommunes, u"/srv/orventa-essai/"_s);
        // The trailing slash of the variable is removed, so callers can append "/name" to the
        // result.
        EXPECT_EQ(TDirectory::SpecialFolder(CSIDL_COMMON_APPDATA, nullptr), u"/srv/orventa-essai"_s);
    }
    {
        // With no value in the environment, the fixed system folder is the answer.
        TVariableTemporaire commun(VarEnvDonneesCommunes, std::nullopt);
        EXPECT_EQ(TDirectory::SpecialFolder(CSIDL_COMMON_APPDATA, nullptr), u"/var/lib/orventa"_s);
    }
    QTemporaryDir d;
    // One XDG variable serves both application data folders, since Linux makes no difference
    // between roaming and local data.
    TVariableTemporaire donnees("XDG_DATA_HOME", d.path());
    EXPECT_EQ(TDirectory::SpecialFolder(CSIDL_APPDATA, nullptr), d.path());
    EXPECT_EQ(TDirectory::SpecialFolder(CSIDL_LOCAL_APPDATA, nullptr), d.path());
    EXPECT_FALSE(TDirectory::SpecialFolder(CSIDL_PERSONAL, nullptr).isEmpty());
    // An unknown folder number gives an empty string and no exception, so a caller must test the
    // result before building a path on it.
    EXPECT_EQ(TDirectory::SpecialFolder(0x7777, nullptr), QString());

    // Nine forbidden characters are replaced one for one, so the length of the name does not
    // change.
    EXPECT_EQ(TDirectory::DeleteDirectoryUnauthorizedChar(u"a\\b/c:d*e?f\"g<h>i|j"_s), u"a_b_c_d_e_f_g_h_i_j"_s);
}

} // namespace orv
