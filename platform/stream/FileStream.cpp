#include "platform/stream/FileStream.h"

#include "platform/Chemins.h"
#include "platform/text/Format.h"
#include "platform/text/MessageSysteme.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lock bytes far past any data the files hold.
constexpr off_t OctetBase = off_t(1) << 62;
constexpr off_t OctetLecture = OctetBase + 0;
constexpr off_t OctetEcriture = OctetBase + 1;
constexpr off_t OctetRefusLecture = OctetBase + 2;
constexpr off_t OctetRefusEcriture = OctetBase + 3;

bool PoserVerrouPartage(int AHandle, off_t AOctet)
{
    struct flock verrou{};
    verrou.l_type = F_RDLCK;
    verrou.l_whence = SEEK_SET;
    verrou.l_start = AOctet;
    verrou.l_len = 1;
    return fcntl(AHandle, F_OFD_SETLK, &verrou) == 0;
}

// True when another open holds a lock on the byte.
bool AutreVerrou(int AHandle, off_t AOctet)
{
    struct flock verrou{};
    verrou.l_type = F_WRLCK;
    verrou.l_whence = SEEK_SET;
    verrou.l_start = AOctet;
    verrou.l_len = 1;
    if (fcntl(AHandle, F_OFD_GETLK, &verrou) != 0)
        return true;
    return verrou.l_type != F_UNLCK;
}

struct TypePartage
{
    bool Lecture;
    bool Ecriture;
    bool RefusLecture;
    bool RefusEcriture;
};

TypePartage Decoder(uint16_t AMode)
{
    bool creation = (AMode & 0xFF00) == fmCreate;
    uint16_t acces = creation ? fmOpenReadWrite : uint16_t(AMode & 0x0003);
    uint16_t partage = AMode & 0x00F0;
    TypePartage p{};
    p.Lecture = acces == fmOpenRead || acces == fmOpenReadWrite;
    p.Ecriture = acces == fmOpenWrite || acces == fmOpenReadWrite;
    // Compatibility and exclusive modes share nothing.
    bool exclusif = partage == fmShareCompat || partage == fmShareExclusive;
    p.RefusLecture = exclusif || partage == fmShareDenyRead;
    p.RefusEcriture = exclusif || partage == fmShareDenyWrite;
    return p;
}

// Holds the locks that describe this open, then checks the other opens. Two opens racing
// both see each other and both fail, which the callers' retry handles; none wrongly succeeds.
bool AppliquerPartage(int AHandle, const TypePartage& p)
{
    if (p.Lecture && !PoserVerrouPartage(AHandle, OctetLecture))
        return false;
    if (p.Ecriture && !PoserVerrouPartage(AHandle, OctetEcriture))
        return false;
    if (p.RefusLecture && !PoserVerrouPartage(AHandle, OctetRefusLecture))
        return false;
    if (p.RefusEcriture && !PoserVerrouPartage(AHandle, OctetRefusEcriture))
        return false;
    if (p.Lecture && AutreVerrou(AHandle, OctetRefusLecture))
        return false;
    if (p.Ecriture && AutreVerrou(AHandle, OctetRefusEcriture))
        return false;
    if (p.RefusLecture && AutreVerrou(AHandle, OctetLecture))
        return false;
    if (p.RefusEcriture && AutreVerrou(AHandle, OctetEcriture))
        return false;
    return true;
}

} // namespace


namespace {
// Moves ACount bytes at APosition with pread or pwrite, resuming after interruptions and short
// transfers; answers the bytes moved.
template <class TOctet, class TAppel>
int32_t Transferer(TOctet* AOctets, int32_t ACount, int64_t& APosition, TAppel AAppel)
{
    int32_t total = 0;
    while (total < ACount) {
        ssize_t n = AAppel(AOctets + total, size_t(ACount - total), off_t(APosition));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += int32_t(n);
        APosition += n;
    }
    return total;
}
}

int32_t THandleStream::Read(void* ABuffer, int32_t ACount)
{
    return Transferer(static_cast<uint8_t*>(ABuffer), ACount, FPosition,
                      [this](uint8_t* p, size_t n, off_t pos) { return ::pread(FHandle, p, n, pos); });
}

int32_t THandleStream::Write(const void* ABuffer, int32_t ACount)
{
    return Transferer(static_cast<const uint8_t*>(ABuffer), ACount, FPosition,
                      [this](const uint8_t* p, size_t n, off_t pos) { return ::pwrite(FHandle, p, n, pos); });
}

int64_t THandleStream::Seek(int64_t AOffset, TSeekOrigin AOrigin)
{
    FPosition = PositionApresSeek(FPosition, AOrigin == TSeekOrigin::soEnd ? GetSize() : 0, AOffset, AOrigin);
    return FPosition;
}

int64_t THandleStream::GetSize()
{
    struct stat etat{};
    if (::fstat(FHandle, &etat) != 0)
        return 0;
    return int64_t(etat.st_size);
}

void THandleStream::SetSize(int64_t ATaille)
{
    if (ATaille < 0 || ::ftruncate(FHandle, off_t(ATaille)) != 0)
        throw EWriteError(SysUtils_RS_ErreurEcritureFlux() + QStringLiteral(" : ") + SysErrorMessage(errno));
    if (FPosition > ATaille)
        FPosition = ATaille;
}

void THandleStream::Flush()
{
    if (::fsync(FHandle) != 0)
        throw EWriteError(SysUtils_RS_ErreurEcritureFlux() + QStringLiteral(" : ") + SysErrorMessage(errno));
}

TFileStream::TFileStream(const QString& AFileName, uint16_t AMode) : THandleStream(-1), FFileName(AFileName)
{
    bool creation = (AMode & 0xFF00) == fmCreate;
    uint16_t acces = AMode & 0x0003;
    int drapeaux = O_CLOEXEC;
    // Locks need a descriptor open for reading; a write-only open also reads.
    drapeaux |= creation || acces != fmOpenRead ? O_RDWR : O_RDONLY;
    if (creation)
        drapeaux |= O_CREAT;
    int handle = ::open(CheminSysteme(AFileName).constData(), drapeaux, 0666);
    if (handle < 0) {
        int code = errno;
        if (creation)
            throw EFCreateError(Format(Classes_RS_FCreateErrorEx(), {QFileInfo(AFileName).absoluteFilePath(), SysErrorMessage(code)}));
        throw EFOpenError(Format(Classes_RS_FOpenErrorEx(), {QFileInfo(AFileName).absoluteFilePath(), SysErrorMessage(code)}));
    }
    if (!AppliquerPartage(handle, Decoder(AMode))) {
        ::close(handle);
        const QString texte = Classes_RS_ViolationPartage();
        if (creation)
            throw EFCreateError(Format(Classes_RS_FCreateErrorEx(), {QFileInfo(AFileName).absoluteFilePath(), texte}));
        throw EFOpenError(Format(Classes_RS_FOpenErrorEx(), {QFileInfo(AFileName).absoluteFilePath(), texte}));
    }
    // The file is emptied only once the sharing allowed the open.
    if (creation && ::ftruncate(handle, 0) != 0) {
        int code = errno;
        ::close(handle);
        throw EFCreateError(Format(Classes_RS_FCreateErrorEx(), {QFileInfo(AFileName).absoluteFilePath(), SysErrorMessage(code)}));
    }
    FHandle = handle;
}

TFileStream::~TFileStream()
{
    if (FHandle >= 0)
        ::close(FHandle);
}

bool TFileStream::EstAccessible() const
{
    struct stat etat{};
    return FHandle >= 0 && ::fstat(FHandle, &etat) == 0;
}

void SynchroniserDossier(const QString& ADossier)
{
    int handle = ::open(CheminSysteme(ADossier).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return;
    ::fsync(handle);
    ::close(handle);
}

namespace {
// Renames without replacing an existing file. File systems without that rename get a link
// (which fails on an existing name too) and the removal of the old name.
int RenommerSansRemplacer(const QByteArray& ASource, const QByteArray& ACible)
{
    if (::renameat2(AT_FDCWD, ASource.constData(), AT_FDCWD, ACible.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(ASource.constData(), ACible.constData()) != 0)
        return errno;
    ::unlink(ASource.constData());
    return 0;
}

void EcrireFichierSurement(const QString& AFileName, const std::function<void(TStream&)>& AEcrire, bool ARemplacer)
{
    QFileInfo info(AFileName);
    QString dossier = info.absolutePath();
    QString temporaire = dossier + u'/' + u'.' + info.fileName() + u'.' +
                         QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tmp");
    try {
        {
            TFileStream flux(temporaire, fmCreate | fmShareExclusive);
            AEcrire(flux);
            flux.Flush();
        }
        const QByteArray source = CheminSysteme(temporaire);
        const QByteArray cible = CheminSysteme(info.absoluteFilePath());
        int code = 0;
        if (ARemplacer)
            code = ::rename(source.constData(), cible.constData()) == 0 ? 0 : errno;
        else
            code = RenommerSansRemplacer(source, cible);
        if (code != 0)
            throw EFCreateError(Format(Classes_RS_FCreateErrorEx(), {info.absoluteFilePath(), SysErrorMessage(code)}));
    } catch (...) {
        ::unlink(CheminSysteme(temporaire).constData());
        throw;
    }
    SynchroniserDossier(dossier);
}
} // namespace

void RemplacerFichierSurement(const QString& AFileName, const std::function<void(TStream&)>& AEcrire)
{
    EcrireFichierSurement(AFileName, AEcrire, true);
}

void CreerFichierSurement(const QString& AFileName, const std::function<void(TStream&)>& AEcrire)
{
    EcrireFichierSurement(AFileName, AEcrire, false);
}
