#include "platform/stream/FileStream.h"

#include "platform/rtl/Chemins.h"
#include "platform/text/Format.h"
#include "platform/text/MessageSysteme.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

// Lock bytes far past any data the files hold.
constexpr off_t OctetBase = off_t(1) << 62;
constexpr off_t OctetLecture = OctetBase + 0;
constexpr off_t OctetEcriture = OctetBase + 1;
constexpr off_t OctetRefusLecture = OctetBase + 2;
constexpr off_t OctetRefusEcriture = OctetBase + 3;

bool PoserVerrouPartage(int AHandle, off_t AOctet)
{
    struct flock verrou
    {};
    verrou.l_type = F_RDLCK;
    verrou.l_whence = SEEK_SET;
    verrou.l_start = AOctet;
    verrou.l_len = 1;
    return fcntl(AHandle, F_OFD_SETLK, &verrou) == 0;
}

// True when another open holds a lock on the byte.
bool AutreVerrou(int AHandle, off_t AOctet)
{
    struct flock verrou
    {};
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

// The fault a test set. The flag spares the writes of a normal run the lock.
std::atomic<bool> GPanneDefinie{false};
std::mutex GVerrouPanne;
std::optional<TypePanneDisque> GPanne;

// How many of ACount bytes the fault lets a write move; ACode receives its code when it stops
// some.
int32_t OctetsPermis(int32_t ACount, int& ACode)
{
    if (ACount <= 0 || !GPanneDefinie.load(std::memory_order_acquire))
        return ACount;
    std::lock_guard verrou(GVerrouPanne);
    if (!GPanne || GPanne->OctetsAvantEchec < 0)
        return ACount;
    int64_t& reste = GPanne->OctetsAvantEchec;
    if (ACount <= reste) {
        reste -= ACount;
        return ACount;
    }
    const auto permis = int32_t(reste);
    reste = 0;
    ACode = GPanne->Code;
    return permis;
}

bool FinProcessusSurPanne()
{
    std::lock_guard verrou(GVerrouPanne);
    return GPanne && GPanne->FinProcessus;
}

// The fault's code when it makes AEchec fail, 0 otherwise.
int CodePanne(bool TypePanneDisque::*AEchec)
{
    if (!GPanneDefinie.load(std::memory_order_acquire))
        return 0;
    std::lock_guard verrou(GVerrouPanne);
    return GPanne && (*GPanne).*AEchec ? GPanne->Code : 0;
}

// The observer of the fault a test set; nil otherwise. A copy, so that it runs outside the lock.
std::function<void(const TypeOperationDisque&)> ObservateurPanne()
{
    if (!GPanneDefinie.load(std::memory_order_acquire))
        return {};
    std::lock_guard verrou(GVerrouPanne);
    return GPanne ? GPanne->Observateur : nullptr;
}

// fsync (fdatasync with ADonnees), or the fault's failure: 0, or the system's code.
int Synchroniser(int AHandle, bool ADonnees = false)
{
    if (const auto observateur = ObservateurPanne())
        observateur({TypeOperationDisque::TypeGenre::Synchronisation, AHandle, 0, QByteArray()});
    if (const int panne = CodePanne(&TypePanneDisque::EchecSynchronisation))
        return panne;
    for (;;) {
        if ((ADonnees ? ::fdatasync(AHandle) : ::fsync(AHandle)) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

} // namespace

int SynchroniserDonneesDescripteur(int AHandle)
{
    return Synchroniser(AHandle, true);
}

int SynchroniserDescripteur(int AHandle)
{
    return Synchroniser(AHandle);
}

void DefinirPanneDisque(const std::optional<TypePanneDisque>& APanne)
{
    std::lock_guard verrou(GVerrouPanne);
    GPanne = APanne;
    GPanneDefinie.store(APanne.has_value(), std::memory_order_release);
}

namespace {
// Moves ACount bytes at APosition with pread or pwrite, resuming after interruptions and short
// transfers; answers the bytes moved. ACode receives the system's code of what stopped a short
// transfer (0 when it just ran out of bytes).
template <class TOctet, class TAppel>
int32_t Transferer(TOctet* AOctets, int32_t ACount, int64_t& APosition, int& ACode, TAppel AAppel)
{
    int32_t total = 0;
    ACode = 0;
    while (total < ACount) {
        ssize_t n = AAppel(AOctets + total, size_t(ACount - total), off_t(APosition));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ACode = errno;
        if (n <= 0)
            break;
        total += int32_t(n);
        APosition += n;
    }
    return total;
}

// The failure of a write to AFileName, with the system's reason when there is one.
QString MessageEcriture(const QString& AFileName, int ACode)
{
    if (ACode == 0)
        return SysUtils_RS_ErreurEcritureFlux() + QStringLiteral(" : ") + AFileName;
    return Format(Classes_RS_FWriteErrorEx(), {AFileName, SysErrorMessage(ACode)});
}
} // namespace

int32_t THandleStream::Read(void* ABuffer, int32_t ACount)
{
    int code = 0;
    return Transferer(static_cast<uint8_t*>(ABuffer), ACount, FPosition, code,
                      [this](uint8_t* p, size_t n, off_t pos) { return ::pread(FHandle, p, n, pos); });
}

int32_t THandleStream::Write(const void* ABuffer, int32_t ACount)
{
    ++FModifications;
    int codePanne = 0;
    const int32_t permis = OctetsPermis(ACount, codePanne);
    const int64_t position = FPosition;
    const int32_t ecrits =
        Transferer(static_cast<const uint8_t*>(ABuffer), permis, FPosition, FCodeErreurEcriture,
                   [this](const uint8_t* p, size_t n, off_t pos) { return ::pwrite(FHandle, p, n, pos); });
    if (const auto observateur = ObservateurPanne(); observateur && ecrits > 0)
        observateur({TypeOperationDisque::TypeGenre::Ecriture, FHandle, position,
                     QByteArray(static_cast<const char*>(ABuffer), ecrits)});
    if (ecrits == permis && permis < ACount) {
        if (codePanne != 0 && FinProcessusSurPanne())
            ::_exit(EXIT_FAILURE);
        FCodeErreurEcriture = codePanne;
    }
    return ecrits;
}

int64_t THandleStream::Seek(int64_t AOffset, TSeekOrigin AOrigin)
{
    FPosition = PositionApresSeek(FPosition, AOrigin == TSeekOrigin::soEnd ? GetSize() : 0, AOffset, AOrigin);
    return FPosition;
}

int64_t THandleStream::GetSize()
{
    struct stat etat
    {};
    if (::fstat(FHandle, &etat) != 0)
        return 0;
    return int64_t(etat.st_size);
}

void THandleStream::SetSize(int64_t ATaille)
{
    ++FModifications;
    if (ATaille < 0)
        LeverEchecEcriture(EINVAL);
    if (const int panne = CodePanne(&TypePanneDisque::EchecTaille))
        LeverEchecEcriture(panne);
    if (::ftruncate(FHandle, off_t(ATaille)) != 0)
        LeverEchecEcriture(errno);
    if (FPosition > ATaille)
        FPosition = ATaille;
}

void THandleStream::Flush()
{
    if (const int code = Synchroniser(FHandle))
        LeverEchecEcriture(code);
}

void THandleStream::FlushDonnees()
{
    if (const int code = Synchroniser(FHandle, true))
        LeverEchecEcriture(code);
}

int64_t THandleStream::TailleSiAccessible() const
{
    struct stat etat
    {};
    if (FHandle < 0 || ::fstat(FHandle, &etat) != 0)
        return -1;
    return int64_t(etat.st_size);
}

void THandleStream::LeverEchecEcriture(int ACode)
{
    FCodeErreurEcriture = ACode;
    throw EWriteError(MessageEchecEcriture());
}

namespace {
[[noreturn]] void LeverErreurOuverture(bool ACreation, const QString& AFileName, const QString& ARaison)
{
    const QString chemin = QFileInfo(AFileName).absoluteFilePath();
    if (ACreation)
        throw EFCreateError(Format(Classes_RS_FCreateErrorEx(), {chemin, ARaison}));
    throw EFOpenError(Format(Classes_RS_FOpenErrorEx(), {chemin, ARaison}));
}

// Whether AChemin still names the file open on AHandle.
bool NommeLeFichierOuvert(const QByteArray& AChemin, int AHandle)
{
    struct stat nomme
    {};
    struct stat ouvert
    {};
    return ::stat(AChemin.constData(), &nomme) == 0 && ::fstat(AHandle, &ouvert) == 0 &&
           nomme.st_dev == ouvert.st_dev && nomme.st_ino == ouvert.st_ino;
}

// How many times a name that moved to another file between the open and the locks is opened
// again before giving up.
constexpr int NombreOuverturesNomDeplace = 8;

// Opens AChemin with the system flags and holds the locks that APartage describes. Failures
// raise naming ANomAffiche, the file the caller works on.
int OuvrirAvecPartage(const QString& AChemin, const QString& ANomAffiche, int ADrapeaux, const TypePartage& APartage,
                      bool ACreation)
{
    const QByteArray chemin = CheminSysteme(AChemin);
    for (int essai = 1;; ++essai) {
        int handle = ::open(chemin.constData(), ADrapeaux | O_CLOEXEC, 0666);
        if (handle < 0)
            LeverErreurOuverture(ACreation, ANomAffiche, SysErrorMessage(errno));
        if (!AppliquerPartage(handle, APartage)) {
            // A file this open made exclusively is not left behind.
            if (ADrapeaux & O_EXCL)
                ::unlink(chemin.constData());
            ::close(handle);
            LeverErreurOuverture(ACreation, ANomAffiche, Classes_RS_ViolationPartage());
        }
        // A safe rewrite puts a new file, already held, under the name and then lets the old one
        // go: an open that reached the old file just before finds it free, but it is no longer
        // the file of that name. The name is opened again, and its holder's locks then count.
        if ((ADrapeaux & O_EXCL) || NommeLeFichierOuvert(chemin, handle))
            return handle;
        ::close(handle);
        if (essai >= NombreOuverturesNomDeplace)
            LeverErreurOuverture(ACreation, ANomAffiche, Classes_RS_ViolationPartage());
    }
}
} // namespace

TFileStream::TFileStream(const QString& AFileName, uint16_t AMode) : THandleStream(-1), FFileName(AFileName)
{
    bool creation = (AMode & 0xFF00) == fmCreate;
    uint16_t acces = AMode & 0x0003;
    // Locks need a descriptor open for reading; a write-only open also reads.
    int drapeaux = creation || acces != fmOpenRead ? O_RDWR : O_RDONLY;
    if (creation)
        drapeaux |= O_CREAT;
    int handle = OuvrirAvecPartage(AFileName, AFileName, drapeaux, Decoder(AMode), creation);
    // The file is emptied only once the sharing allowed the open.
    if (creation && ::ftruncate(handle, 0) != 0) {
        int code = errno;
        ::close(handle);
        LeverErreurOuverture(true, AFileName, SysErrorMessage(code));
    }
    FHandle = handle;
}

TFileStream::TFileStream(TNouveauFichier, const QString& AFileName, uint16_t AMode)
    : TFileStream(OuvrirAvecPartage(AFileName, AFileName, O_RDWR | O_CREAT | O_EXCL, Decoder(AMode & 0x00FF), true),
                  AFileName)
{}

namespace {
// Raises the open failure of the private file AFileName with the system's reason for ACode.
[[noreturn]] void LeverEchecFichierPrive(const QString& AFileName, int ACode)
{
    LeverErreurOuverture(false, AFileName, SysErrorMessage(ACode));
}

// A descriptor closed when the scope ends.
struct THandleDossier
{
    int Handle = -1;
    ~THandleDossier()
    {
        if (Handle >= 0)
            ::close(Handle);
    }
    void Remplacer(int AHandle)
    {
        if (Handle >= 0)
            ::close(Handle);
        Handle = AHandle;
    }
};

// The folder ANom under ADossier, without following a link, made owner-only when missing.
int OuvrirDossierPrive(int ADossier, const QByteArray& ANom, const QString& AFileName)
{
    for (int essai = 0; essai < 2; ++essai) {
        const int handle = ::openat(ADossier, ANom.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (handle >= 0)
            return handle;
        const int code = errno;
        if (code != ENOENT || essai > 0)
            LeverEchecFichierPrive(AFileName, code);
        // Made by someone else in between: opened like any existing folder.
        if (::mkdirat(ADossier, ANom.constData(), 0700) != 0 && errno != EEXIST)
            LeverEchecFichierPrive(AFileName, errno);
    }
    LeverEchecFichierPrive(AFileName, ENOENT);
}
} // namespace

TFileStream::TFileStream(TFichierPrive, const QString& ARacine, const QString& AChemin, uint16_t AMode)
    : THandleStream(-1), FFileName(QDir(ARacine).filePath(AChemin))
{
    const QStringList parties = AChemin.split(u'/', Qt::SkipEmptyParts);
    if (parties.isEmpty() || AChemin.startsWith(u'/') || parties.contains(QStringLiteral("..")))
        LeverEchecFichierPrive(FFileName, EINVAL);
    THandleDossier dossier;
    dossier.Handle = ::open(CheminSysteme(ARacine).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dossier.Handle < 0)
        LeverEchecFichierPrive(FFileName, errno);
    for (qsizetype i = 0; i + 1 < parties.size(); ++i) {
        if (parties[i] != u'.')
            dossier.Remplacer(OuvrirDossierPrive(dossier.Handle, CheminSysteme(parties[i]), FFileName));
    }
    const QByteArray nom = CheminSysteme(parties.last());
    const TypePartage partage = Decoder(uint16_t((AMode & 0x00F0) | fmOpenReadWrite));
    for (int essai = 1;; ++essai) {
        // Not blocking: a pipe put in the file's place must not hold the open.
        const int handle =
            ::openat(dossier.Handle, nom.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (handle < 0)
            LeverEchecFichierPrive(FFileName, errno);
        struct stat ouvert
        {};
        int code = 0;
        if (::fstat(handle, &ouvert) != 0)
            code = errno;
        else if (!S_ISREG(ouvert.st_mode))
            code = EINVAL;
        else if (ouvert.st_nlink != 1)
            code = EMLINK;
        else if ((ouvert.st_mode & 07777) != 0600 && ::fchmod(handle, 0600) != 0)
            code = errno;
        else if (::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK) != 0)
            code = errno;
        if (code != 0) {
            ::close(handle);
            LeverEchecFichierPrive(FFileName, code);
        }
        if (!AppliquerPartage(handle, partage)) {
            ::close(handle);
            LeverErreurOuverture(false, FFileName, Classes_RS_ViolationPartage());
        }
        // As for other opens: a safe rewrite may have put another file under the name.
        struct stat nomme
        {};
        if (::fstatat(dossier.Handle, nom.constData(), &nomme, AT_SYMLINK_NOFOLLOW) == 0 &&
            nomme.st_dev == ouvert.st_dev && nomme.st_ino == ouvert.st_ino) {
            FHandle = handle;
            return;
        }
        ::close(handle);
        if (essai >= NombreOuverturesNomDeplace)
            LeverErreurOuverture(false, FFileName, Classes_RS_ViolationPartage());
    }
}

TFileStream::~TFileStream()
{
    if (FHandle >= 0)
        ::close(FHandle);
}

bool TFileStream::EstAccessible() const
{
    struct stat etat
    {};
    return FHandle >= 0 && ::fstat(FHandle, &etat) == 0;
}

QString TFileStream::MessageEchecEcriture() const
{
    return MessageEcriture(QFileInfo(FFileName).absoluteFilePath(), FCodeErreurEcriture);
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
QString PrefixeTemporaire(const QFileInfo& AInfo)
{
    return QStringLiteral(".") + AInfo.fileName() + u'.';
}

const QString SuffixeTemporaire = QStringLiteral(".tmp");

// Whether ANom is the name CreerTemporaire gives for a file whose prefix is APrefixe.
bool EstNomTemporaire(const QString& ANom, const QString& APrefixe)
{
    if (!ANom.startsWith(APrefixe) || !ANom.endsWith(SuffixeTemporaire))
        return false;
    const QString milieu = ANom.mid(APrefixe.size(), ANom.size() - APrefixe.size() - SuffixeTemporaire.size());
    return milieu.size() == 36 && !QUuid::fromString(milieu).isNull();
}
} // namespace

int SupprimerTemporairesOrphelins(const QString& AFileName)
{
    const QFileInfo info(AFileName);
    const QString prefixe = PrefixeTemporaire(info);
    const QDir dossier(info.absolutePath());
    int supprimes = 0;
    const QStringList noms = dossier.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& nom : noms) {
        if (!EstNomTemporaire(nom, prefixe))
            continue;
        const QByteArray chemin = CheminSysteme(dossier.absoluteFilePath(nom));
        const int handle = ::open(chemin.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (handle < 0)
            continue;
        struct stat etat
        {};
        // A live replacement holds its sharing locks from its creation to its end: a file whose
        // whole range takes a write lock has no writer left. Holding that lock through the
        // removal keeps a writer that created the file an instant ago from taking it.
        struct flock verrou
        {};
        verrou.l_type = F_WRLCK;
        verrou.l_whence = SEEK_SET;
        verrou.l_start = 0;
        verrou.l_len = 0;
        if (::fstat(handle, &etat) == 0 && S_ISREG(etat.st_mode) && ::fcntl(handle, F_OFD_SETLK, &verrou) == 0 &&
            NommeLeFichierOuvert(chemin, handle) && ::unlink(chemin.constData()) == 0)
            ++supprimes;
        ::close(handle);
    }
    if (supprimes > 0)
        SynchroniserDossier(info.absolutePath());
    return supprimes;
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
} // namespace

TFluxRemplacement::TypeTemporaire TFluxRemplacement::CreerTemporaire(const QString& AFileName, uint16_t AMode)
{
    QFileInfo info(AFileName);
    TypeTemporaire temporaire;
    temporaire.Cible = info.absoluteFilePath();
    // Hidden, and named after the file, so that a crash leaves an obvious orphan.
    temporaire.Nom = info.absolutePath() + u'/' + PrefixeTemporaire(info) +
                     QUuid::createUuid().toString(QUuid::WithoutBraces) + SuffixeTemporaire;
    temporaire.Handle =
        OuvrirAvecPartage(temporaire.Nom, temporaire.Cible, O_RDWR | O_CREAT | O_EXCL, Decoder(AMode & 0x00FF), true);
    return temporaire;
}

TFluxRemplacement::TFluxRemplacement(const QString& AFileName, uint16_t AMode)
    : TFluxRemplacement(CreerTemporaire(AFileName, AMode))
{}

TFluxRemplacement::TFluxRemplacement(const TypeTemporaire& ATemporaire)
    : TFileStream(ATemporaire.Handle, ATemporaire.Nom), FCible(ATemporaire.Cible)
{}

TFluxRemplacement::~TFluxRemplacement()
{
    if (!FValide)
        ::unlink(CheminSysteme(FileName()).constData());
}

int32_t TFluxRemplacement::Write(const void* ABuffer, int32_t ACount)
{
    int32_t ecrits = TFileStream::Write(ABuffer, ACount);
    if (ecrits < ACount && !FEchecEcriture) {
        FEchecEcriture = true;
        FCodeEchec = FCodeErreurEcriture;
    }
    return ecrits;
}

void TFluxRemplacement::SetSize(int64_t ATaille)
{
    try {
        TFileStream::SetSize(ATaille);
    } catch (...) {
        if (!FEchecEcriture) {
            FEchecEcriture = true;
            FCodeEchec = FCodeErreurEcriture;
        }
        throw;
    }
}

QString TFluxRemplacement::MessageEchecEcriture() const
{
    return MessageEcriture(FCible, FCodeErreurEcriture);
}

void TFluxRemplacement::Valider(bool ARemplacer)
{
    ValiderEtapes(ARemplacer, true);
}

void TFluxRemplacement::Renommer()
{
    ValiderEtapes(true, false);
}

void TFluxRemplacement::ValiderEtapes(bool ARemplacer, bool APousser)
{
    if (FValide)
        return;
    auto lever = [this](const QString& ARaison) {
        throw EFCreateError(Format(Classes_RS_FCreateErrorEx(), {FCible, ARaison}));
    };
    if (FEchecEcriture)
        lever(FCodeEchec != 0 ? SysErrorMessage(FCodeEchec) : SysUtils_RS_ErreurEcritureFlux());
    // The new file's bytes and size: its name is made durable by the folder's flush below.
    if (const int code = APousser ? Synchroniser(FHandle, true) : 0)
        lever(SysErrorMessage(code));
    const QByteArray source = CheminSysteme(FileName());
    const QByteArray cible = CheminSysteme(FCible);
    int code = 0;
    if (ARemplacer)
        code = ::rename(source.constData(), cible.constData()) == 0 ? 0 : errno;
    else
        code = RenommerSansRemplacer(source, cible);
    if (code != 0)
        lever(SysErrorMessage(code));
    FValide = true;
    SetFileName(FCible);
    if (APousser)
        SynchroniserDossier(QFileInfo(FCible).absolutePath());
}

namespace {
void EcrireFichierSurement(const QString& AFileName, const std::function<void(TStream&)>& AEcrire, bool ARemplacer)
{
    TFluxRemplacement flux(AFileName, fmOpenReadWrite | fmShareExclusive);
    AEcrire(flux);
    flux.Valider(ARemplacer);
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

} // namespace orv
