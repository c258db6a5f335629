#pragma once
// Whether the disk that holds a path can be used, and what kind of disk it is. The "drive" of a
// path is the mount point of the file system that holds it (of its nearest existing folder).

#include "platform/rtl/Object.h"
#include "platform/rtl/ResourceString.h"

#include <QString>
#include <boost/describe/enum.hpp>
#include <cstdint>

namespace orv {

ORV_RESOURCESTRING(DisqueVolumeInformations_RS_Inconnu, u"Le disque est inaccessible.")

enum class EDiskStatus : uint8_t {
    DS_UnKnown,
    DS_Success,
    DS_FileNotFound,
    DS_PathNotFound,
    DS_DriveIsInvalid,
    DS_DiskHasFiles,
    DS_DiskIsEmpty,
    DS_NoDiskInDrive,
    DS_DiskIsUnAccessible,
    DS_DiskIsFull,
    DS_DiskIsCorrupted,
    DS_DiskIsUnFormatted,
    DS_DiskIsWriteProtected,
    DS_NetworkUnReachable
};
BOOST_DESCRIBE_ENUM(EDiskStatus, DS_UnKnown, DS_Success, DS_FileNotFound, DS_PathNotFound, DS_DriveIsInvalid,
                    DS_DiskHasFiles, DS_DiskIsEmpty, DS_NoDiskInDrive, DS_DiskIsUnAccessible, DS_DiskIsFull,
                    DS_DiskIsCorrupted, DS_DiskIsUnFormatted, DS_DiskIsWriteProtected, DS_NetworkUnReachable)

// Drive types.
inline constexpr uint32_t DRIVE_UNKNOWN = 0;
inline constexpr uint32_t DRIVE_NO_ROOT_DIR = 1;
inline constexpr uint32_t DRIVE_REMOVABLE = 2;
inline constexpr uint32_t DRIVE_FIXED = 3;
inline constexpr uint32_t DRIVE_REMOTE = 4;
inline constexpr uint32_t DRIVE_CDROM = 5;
inline constexpr uint32_t DRIVE_RAMDISK = 6;

// Unit initialisation: fills the table of status messages; finalisation clears it.
void InitialiserUniteDisqueVolumeInformations();
void FinaliserUniteDisqueVolumeInformations();

class TDisqueInfos : public TObject
{
public:
    // Keeps the drive part of the path.
    explicit TDisqueInfos(const QString& AStrLecteurOrPath);

    // The drive part of a path: the mount point holding its nearest existing folder, without
    // a final "/" (the root apart). A path that cannot be reached for another reason than a
    // missing entry is its own drive part, so that its status tells why.
    static QString PartieLecteur(const QString& APath);

    // Reads the first entry of the drive's root folder. When APtrMessage is given and the
    // read did not find an entry, it receives the status's message, or the system's text for
    // the error, followed by the drive between brackets.
    static EDiskStatus GetStatutDisque(const QString& AStrLecteur, QString* APtrMessage, bool AEstUnLecteur);
    EDiskStatus GetStatutDisque(QString* APtrMessage) const;
    static uint32_t GetTypeDisque(const QString& AStrLecteur, bool AEstUnLecteur);
    uint32_t GetTypeDisque() const;
    // True for DS_Success, DS_FileNotFound, DS_DiskHasFiles, DS_DiskIsEmpty and DS_DiskIsFull.
    static bool LeDisqueEstPret(const QString& AStrLecteur, QString* APtrMessage, bool AEstUnLecteur);
    bool LeDisqueEstPret(QString* APtrMessage) const;

    QString FStrLecteur;
};

} // namespace orv
