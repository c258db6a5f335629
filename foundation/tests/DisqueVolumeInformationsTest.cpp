#include "foundation/DisqueVolumeInformations.h"
#include "platform/text/MessageSysteme.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

namespace orv {

using namespace Qt::StringLiterals;

TEST(DisqueVolumeInformations, TheDrivePartIsTheMountPointOfTheNearestExistingFolder)
{
    // /proc is a file system of its own.
    EXPECT_EQ(TDisqueInfos::PartieLecteur(u"/proc/self/status"_s), u"/proc"_s);
    EXPECT_EQ(TDisqueInfos::PartieLecteur(u"/proc/absent/plus/loin.txt"_s), u"/proc"_s);
    EXPECT_EQ(TDisqueInfos::PartieLecteur(u"/"_s), u"/"_s);
    const QString temporaire = TDisqueInfos::PartieLecteur(QDir::tempPath() + u"/absent/x.profils"_s);
    EXPECT_TRUE((QDir::tempPath() + u"/"_s).startsWith(temporaire == u"/"_s ? temporaire : temporaire + u"/"_s))
        << temporaire.toStdString();
    TDisqueInfos infos(u"/proc/self/status"_s);
    EXPECT_EQ(infos.FStrLecteur, u"/proc"_s);
}

TEST(DisqueVolumeInformations, StatusOfAFolderAndItsMessage)
{
    QTemporaryDir d;
    QString message = u"inchangé"_s;
    // An empty folder taken as a drive: empty, and ready.
    EXPECT_EQ(TDisqueInfos::GetStatutDisque(d.path(), &message, true), EDiskStatus::DS_DiskIsEmpty);
    EXPECT_EQ(message, SysErrorMessage(ENOENT) + u" ("_s + d.path() + u"/)"_s);
    EXPECT_TRUE(TDisqueInfos::LeDisqueEstPret(d.path(), nullptr, true));

    QDir(d.path()).mkdir(u"x"_s);
    message = u"inchangé"_s;
    EXPECT_EQ(TDisqueInfos::GetStatutDisque(d.path(), &message, true), EDiskStatus::DS_DiskHasFiles);
    EXPECT_EQ(message, u"inchangé"_s);

    // A missing folder taken as a drive.
    EXPECT_EQ(TDisqueInfos::GetStatutDisque(d.filePath(u"absent"_s), &message, true), EDiskStatus::DS_PathNotFound);
    EXPECT_FALSE(TDisqueInfos::LeDisqueEstPret(d.filePath(u"absent"_s), nullptr, true));
    EXPECT_EQ(message, SysErrorMessage(ENOENT) + u" ("_s + d.filePath(u"absent"_s) + u"/)"_s);

    // A path is taken to its drive first: the root of the file system holding it has files.
    EXPECT_TRUE(TDisqueInfos::LeDisqueEstPret(d.filePath(u"absent/base.profils"_s), nullptr, false));
    EXPECT_TRUE(TDisqueInfos(d.filePath(u"absent/base.profils"_s)).LeDisqueEstPret(nullptr));
}

TEST(DisqueVolumeInformations, UnknownErrorsUseTheTableText)
{
    // A link that leads to itself cannot be read, whoever asks.
    QTemporaryDir d;
    const QString boucle = d.filePath(u"boucle"_s);
    ASSERT_EQ(::symlink("boucle", QFile::encodeName(boucle).constData()), 0);
    QString message;
    EXPECT_EQ(TDisqueInfos::GetStatutDisque(boucle, &message, true), EDiskStatus::DS_UnKnown);
    EXPECT_EQ(message, u"Le disque est inaccessible. ("_s + boucle + u"/)"_s);
    EXPECT_FALSE(TDisqueInfos::LeDisqueEstPret(boucle, nullptr, true));
    // Taken from a path, the loop is its own drive too.
    EXPECT_EQ(TDisqueInfos::PartieLecteur(boucle + u"/x"_s), boucle + u"/x"_s);
    EXPECT_EQ(TDisqueInfos::GetStatutDisque(boucle + u"/x"_s, nullptr, false), EDiskStatus::DS_UnKnown);
}

TEST(DisqueVolumeInformations, DriveTypes)
{
    EXPECT_EQ(TDisqueInfos::GetTypeDisque(u"/dev/shm/x"_s, false), DRIVE_RAMDISK);
    EXPECT_EQ(TDisqueInfos::GetTypeDisque(u"/nulle/part"_s, true), DRIVE_NO_ROOT_DIR);
    EXPECT_NE(TDisqueInfos(u"/"_s).GetTypeDisque(), DRIVE_NO_ROOT_DIR);
}

} // namespace orv
