/*
 * Finds the mount point that holds a path, then judges the disk by reading the first entry of that
 * folder or by asking for its file system type. PartieLecteur does the climbing: the constructor
 * runs it once and the object's methods pass the stored result on with AEstUnLecteur true, while
 * the static calls run it when that flag is false. System errors become an EDiskStatus, which
 * LeDisqueEstPret reduces to yes or no. The unit's initialisation must fill the message table
 * before messages are asked for.
 */
#include "foundation/DisqueVolumeInformations.h"

#include "platform/rtl/Chemins.h"
#include "platform/text/Format.h"
#include "platform/text/MessageSysteme.h"

#include <array>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statfs.h>

namespace orv {

namespace {
// Indexed by EDiskStatus, one slot per value; an empty slot means that the system's own error text
// is used.
std::array<QString, 14> GMessages;

QString Parent(const QString& AChemin)
{
    return ExcludeTrailingPathDelimiter(ExtractFilePath(AChemin));
}

EDiskStatus StatutErreur(int ACode)
{
    switch (ACode) {
    case ENOENT:
    case ENOTDIR: return EDiskStatus::DS_PathNotFound;
    case ENOMEDIUM: return EDiskStatus::DS_NoDiskInDrive;
    case ENOSPC:
    case EDQUOT: return EDiskStatus::DS_DiskIsFull;
    case ENETUNREACH:
    case ENETDOWN:
    case EHOSTUNREACH:
    case EHOSTDOWN:
    case ECONNABORTED:
    case ENOTCONN:
    case ESTALE: return EDiskStatus::DS_NetworkUnReachable;
    case EUCLEAN: return EDiskStatus::DS_DiskIsCorrupted;
    case EMEDIUMTYPE: return EDiskStatus::DS_DiskIsUnFormatted;
    case EROFS: return EDiskStatus::DS_DiskIsWriteProtected;
    // A refused permission (EACCES), for one, ends here and so gets the table's text for
    // DS_UnKnown.
    default: return EDiskStatus::DS_UnKnown;
    }
}
} // namespace

void InitialiserUniteDisqueVolumeInformations()
{
    GMessages.fill(QString());
    GMessages[size_t(EDiskStatus::DS_UnKnown)] = DisqueVolumeInformations_RS_Inconnu();
}

void FinaliserUniteDisqueVolumeInformations()
{
    GMessages.fill(QString());
}

TDisqueInfos::TDisqueInfos(const QString& AStrLecteurOrPath) : FStrLecteur(PartieLecteur(AStrLecteurOrPath)) {}

QString TDisqueInfos::PartieLecteur(const QString& APath)
{
    QString chemin = ExcludeTrailingPathDelimiter(ExpandFileName(APath));
    if (chemin.isEmpty())
        return chemin;
    struct stat etat
    {};
    // Up to the nearest entry that exists; another error makes the path its own drive.
    while (::stat(CheminSysteme(chemin).constData(), &etat) != 0) {
        // The root ends the climb, as it has no parent left to try.
        if ((errno != ENOENT && errno != ENOTDIR) || chemin == PathDelim)
            return chemin;
        chemin = Parent(chemin);
    }
    if (!S_ISDIR(etat.st_mode))
        chemin = Parent(chemin);
    // Up to the root of its file system.
    while (chemin != PathDelim) {
        const QString parent = Parent(chemin);
        struct stat etatParent
        {};
        // A change of device number marks the mount point. With a file system mounted on /mnt/usb,
        // the file /mnt/usb/docs/a.txt starts from /mnt/usb/docs, climbs to /mnt/usb on the same
        // device, and stops there because /mnt is on another one.
        if (::stat(CheminSysteme(parent).constData(), &etatParent) != 0 || etatParent.st_dev != etat.st_dev)
            break;
        chemin = parent;
    }
    return chemin;
}

EDiskStatus TDisqueInfos::GetStatutDisque(const QString& AStrLecteur, QString* APtrMessage, bool AEstUnLecteur)
{
    const QString racine = IncludeTrailingPathDelimiter(AEstUnLecteur ? AStrLecteur : PartieLecteur(AStrLecteur));
    // Linux shows no critical-error boxes: nothing to turn off.
    int code = 0;
    bool trouve = false;
    errno = 0;
    DIR* flux = racine.isEmpty() ? nullptr : ::opendir(CheminSysteme(racine).constData());
    if (flux == nullptr) {
        code = racine.isEmpty() ? ENOENT : errno;
    } else {
        // readdir answers null both at the end and on failure, and only errno tells them apart, so
        // it is cleared first.
        errno = 0;
        while (dirent* entree = ::readdir(flux)) {
            const QByteArray nom(entree->d_name);
            if (nom != "." && nom != "..") {
                trouve = true;
                break;
            }
        }
        // Saved before closedir, which may change errno.
        code = errno;
        ::closedir(flux);
    }
    EDiskStatus statut;
    if (trouve)
        statut = EDiskStatus::DS_DiskHasFiles;
    else if (code == 0)
        statut = EDiskStatus::DS_DiskIsEmpty;
    else
        statut = StatutErreur(code);
    if (APtrMessage != nullptr && !trouve) {
        // An empty folder reads as "no such file", as the search that found nothing says.
        const QString& texte = GMessages[size_t(statut)];
        const QString motif =
            (texte.isEmpty() ? SysErrorMessage(code == 0 ? ENOENT : code) : texte) + QStringLiteral(" (%s)");
        *APtrMessage = Format(motif, {racine});
    }
    return statut;
}

EDiskStatus TDisqueInfos::GetStatutDisque(QString* APtrMessage) const
{
    return GetStatutDisque(FStrLecteur, APtrMessage, true);
}

uint32_t TDisqueInfos::GetTypeDisque(const QString& AStrLecteur, bool AEstUnLecteur)
{
    const QString racine = IncludeTrailingPathDelimiter(AEstUnLecteur ? AStrLecteur : PartieLecteur(AStrLecteur));
    struct statfs etat
    {};
    if (racine.isEmpty() || ::statfs(CheminSysteme(racine).constData(), &etat) != 0)
        return DRIVE_NO_ROOT_DIR;
    switch (uint64_t(etat.f_type)) {
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x5346414F: // AFS
    case 0x00C36400: // Ceph
    case 0x01021997: // 9P
        return DRIVE_REMOTE;
    case 0x9660:     // ISO 9660
    case 0x15013346: // UDF
        return DRIVE_CDROM;
    case 0x01021994: // tmpfs
    case 0x858458F6: // ramfs
        return DRIVE_RAMDISK;
    // A type not listed above counts as fixed, even on a USB stick, so DRIVE_REMOVABLE is never
    // answered here.
    default: return DRIVE_FIXED;
    }
}

uint32_t TDisqueInfos::GetTypeDisque() const
{
    return GetTypeDisque(FStrLecteur, true);
}

bool TDisqueInfos::LeDisqueEstPret(const QString& AStrLecteur, QString* APtrMessage, bool AEstUnLecteur)
{
    // An empty disk counts as ready yet still fills the message, so callers must go by the answer
    // and not by the presence of a message.
    switch (GetStatutDisque(AStrLecteur, APtrMessage, AEstUnLecteur)) {
    case EDiskStatus::DS_Success:
    case EDiskStatus::DS_FileNotFound:
    case EDiskStatus::DS_DiskHasFiles:
    case EDiskStatus::DS_DiskIsEmpty:
    case EDiskStatus::DS_DiskIsFull: return true;
    default: return false;
    }
}

bool TDisqueInfos::LeDisqueEstPret(QString* APtrMessage) const
{
    return LeDisqueEstPret(FStrLecteur, APtrMessage, true);
}

} // namespace orv
