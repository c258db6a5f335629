#pragma once
// Files as streams, with the access and sharing modes that programs sharing one database
// file rely on: an open that the modes of the other opens forbid fails, in another process
// or in this one, as it would on the system the files come from.
//
// Sharing is emulated with open-file-description locks (fcntl F_OFD_*) on bytes far beyond
// any real data: each open holds shared locks that say what it does (read, write) and what it
// denies (read, write), then checks that no other open's locks conflict and that the name still
// names the file it opened. Every program of the system goes through this class, so the
// advisory locks are enough.

#include "platform/stream/Stream.h"

#include <QByteArray>
#include <QString>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>

namespace orv {

// Mode values of the file streams: access in the low bits, sharing in the next nibble,
// creation as its own value.
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareCompat = 0x0000;
inline constexpr uint16_t fmShareExclusive = 0x0010;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;
inline constexpr uint16_t fmShareDenyRead = 0x0030;
inline constexpr uint16_t fmShareDenyNone = 0x0040;
inline constexpr uint16_t fmCreate = 0xFF00;

ORV_RESOURCESTRING(Classes_RS_FCreateErrorEx, u"Impossible de créer le fichier \"%s\". %s")
ORV_RESOURCESTRING(Classes_RS_FCreateError, u"Impossible de créer le fichier %s")
ORV_RESOURCESTRING(Classes_RS_FOpenErrorEx, u"Impossible d'ouvrir le fichier \"%s\". %s")
ORV_RESOURCESTRING(Classes_RS_FWriteErrorEx, u"Erreur d'écriture dans le fichier \"%s\". %s")
ORV_RESOURCESTRING(Classes_RS_ViolationPartage,
                   u"Le processus ne peut pas accéder au fichier car ce fichier est utilisé par un autre processus.")

// One thing a disk file did while a fault was set, as the fault's observer is told of it.
struct TypeOperationDisque
{
    enum class TypeGenre : uint8_t { Ecriture, Synchronisation };
    TypeGenre Genre = TypeGenre::Ecriture;
    int Handle = -1;
    // A write: where it began and the bytes that reached the file.
    int64_t Position = 0;
    QByteArray Octets;
};

// A failing disk, for tests: what a full disk or a failed flush leaves behind can only be seen
// by making the disk fail. While a fault is set, the writes, size changes and flushes of every
// disk file of this process go through it; none is set otherwise, and then nothing changes.
struct TypePanneDisque
{
    // The write that crosses this many bytes, counted over all writes from the moment the fault
    // is set, writes the bytes before it and stops short with Code, as would a disk that fills;
    // later writes write nothing. -1: writes are left alone.
    int64_t OctetsAvantEchec = -1;
    // Pushing a file to the disk (fsync or fdatasync) fails with Code.
    bool EchecSynchronisation = false;
    // Changing a file's size fails with Code.
    bool EchecTaille = false;
    int Code = EIO;
    // At the write that crosses OctetsAvantEchec, the process ends at once (_exit) once the
    // bytes before the cut are written, as one killed in the middle of a write: nothing after it
    // runs, no clean-up included.
    bool FinProcessus = false;
    // Told of every write and every push to the disk (fsync) of a disk file, in the order they
    // happen, so that a test sees what reaches the disk before what; nil: nobody is told.
    std::function<void(const TypeOperationDisque&)> Observateur;
};

// Sets the fault (none: std::nullopt). Meant for tests, set and cleared on the thread that
// writes.
void DefinirPanneDisque(const std::optional<TypePanneDisque>& APanne);

// fdatasync of an open descriptor, through the fault a test set, from any thread: 0, or the
// system's code (EINTR retried). What a thread that pushes another's appends to the disk calls.
int SynchroniserDonneesDescripteur(int AHandle);
// fsync of an open descriptor (a folder's, for the names made in it), the same way.
int SynchroniserDescripteur(int AHandle);

// A fault set for the lifetime of the object.
class TPanneDisque
{
public:
    explicit TPanneDisque(const TypePanneDisque& APanne) { DefinirPanneDisque(APanne); }
    ~TPanneDisque() { DefinirPanneDisque(std::nullopt); }
    TPanneDisque(const TPanneDisque&) = delete;
    TPanneDisque& operator=(const TPanneDisque&) = delete;
};

class THandleStream : public TStream
{
public:
    int32_t Read(void* ABuffer, int32_t ACount) override;
    // A short write keeps the system's code of what stopped it.
    int32_t Write(const void* ABuffer, int32_t ACount) override;
    int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
    int64_t GetSize() override;
    // Raises EWriteError with the system's reason when the file cannot change size.
    void SetSize(int64_t ATaille) override;

    int Handle() const { return FHandle; }
    // Writes and size changes made through this stream so far, failed ones included: a
    // caller that measured the file may measure again only once this count moved.
    uint64_t NombreModifications() const { return FModifications; }
    // Pushes the file's content to the disk (fsync); raises EWriteError on failure.
    void Flush();
    // Pushes the file's bytes to the disk with what reading them back needs (its size and
    // blocks), not its times (fdatasync): what makes an append or a new file durable, without
    // the inode write that a change of times alone would cost. Raises EWriteError on failure.
    void FlushDonnees();
    // The file's size, or -1 when the system no longer reaches it (one fstat where a check of
    // access and a size would take two).
    int64_t TailleSiAccessible() const;

protected:
    explicit THandleStream(int AHandle) : FHandle(AHandle) {}
    // Keeps ACode and raises EWriteError with the stream's failure message.
    [[noreturn]] void LeverEchecEcriture(int ACode);
    int FHandle = -1;
    int64_t FPosition = 0;
    // The system's code of the last failed write, size change or flush; 0 once a write
    // succeeds.
    int FCodeErreurEcriture = 0;
    uint64_t FModifications = 0;
};

// Tag of the file-stream constructor that only makes a new file.
struct TNouveauFichier
{};
inline constexpr TNouveauFichier NouveauFichier{};

// Tag of the file-stream constructor for a file the program keeps to itself (its journals).
struct TFichierPrive
{};
inline constexpr TFichierPrive FichierPrive{};

class TFileStream : public THandleStream
{
public:
    // AMode: fmCreate (creates or empties the file; may be or'ed with a sharing mode), or an
    // access mode or'ed with a sharing mode. Raises EFCreateError / EFOpenError with the
    // system's reason, or the sharing-violation text when other opens forbid this one.
    TFileStream(const QString& AFileName, uint16_t AMode);
    // A new, empty file, held with the access and sharing of AMode (an access mode or'ed with a
    // sharing mode) and always open for writing. An existing file of that name is left alone:
    // EFCreateError.
    TFileStream(TNouveauFichier, const QString& AFileName, uint16_t AMode);
    // AChemin, a path relative to the existing folder ARacine, opened for reading and writing
    // (made when missing) with the sharing of AMode, and never reached through a link: another
    // user who can write somewhere on the way must not lead the program's writes elsewhere.
    // Missing folders of the path are made readable by the owner only, and so is the file,
    // which is put back to that when it exists. A link on the way, a ".." in the path, a file
    // that is not a plain file or that has other names raise EFOpenError naming the file.
    TFileStream(TFichierPrive, const QString& ARacine, const QString& AChemin, uint16_t AMode);
    ~TFileStream() override;

    const QString& FileName() const { return FFileName; }
    // The file can still be reached through its handle (a share may have gone away).
    bool EstAccessible() const;
    // The file's name and the system's reason ("Erreur d'écriture dans le fichier ...").
    QString MessageEchecEcriture() const override;

protected:
    // Takes over a descriptor already open with its locks.
    TFileStream(int AHandle, const QString& AFileName) : THandleStream(AHandle), FFileName(AFileName) {}
    void SetFileName(const QString& AFileName) { FFileName = AFileName; }

private:
    QString FFileName;
};

// The new content of a file, written into a temporary file beside it and put in its place by
// Valider in one step: until then the file keeps its old content, whatever happens to the
// program or to the disk. Without Valider the temporary file goes with the stream.
class TFluxRemplacement : public TFileStream
{
public:
    // AMode: the access and sharing the new content is held with, before and after Valider.
    // Failures raise EFCreateError naming AFileName.
    TFluxRemplacement(const QString& AFileName, uint16_t AMode);
    ~TFluxRemplacement() override;

    // A short write or a failed size change is remembered: such a content never replaces the
    // file.
    int32_t Write(const void* ABuffer, int32_t ACount) override;
    void SetSize(int64_t ATaille) override;
    // Failures are told under the name of the file being replaced, not the temporary one.
    QString MessageEchecEcriture() const override;

    // Pushes the content to the disk, renames it over the file (with ARemplacer False, an
    // existing file is never replaced) and flushes the folder; the stream then stands for the
    // file, still open with its locks. Raises EFCreateError with the system's reason, the file
    // left as it was, when a write failed before or a step fails. Does nothing once done.
    void Valider(bool ARemplacer = true);
    // Valider for a content whose every byte the caller already pushed to the disk: the rename
    // alone, which the caller makes durable by flushing the folder (SynchroniserDossier, or a
    // sync of the folder's descriptor) before anything depends on it.
    void Renommer();
    bool EstValide() const { return FValide; }
    // The full path of the file being replaced.
    const QString& Cible() const { return FCible; }

private:
    struct TypeTemporaire
    {
        int Handle;
        QString Nom;
        QString Cible;
    };
    static TypeTemporaire CreerTemporaire(const QString& AFileName, uint16_t AMode);
    void ValiderEtapes(bool ARemplacer, bool APousser);
    explicit TFluxRemplacement(const TypeTemporaire& ATemporaire);

    QString FCible;
    bool FEchecEcriture = false;
    // The system's code of the first failed write (0: none known).
    int FCodeEchec = 0;
    bool FValide = false;
};

// Whole-file replacement that never leaves a cut file: the content goes to a temporary
// file in the same folder, which is flushed, renamed over the target, and the folder
// flushed. On any failure the target is left as it was and the exception goes on.
void RemplacerFichierSurement(const QString& AFileName, const std::function<void(TStream&)>& AEcrire);
// The same for a new file: an existing file of that name is never replaced (EFCreateError),
// and no cut file is ever seen under the name.
void CreerFichierSurement(const QString& AFileName, const std::function<void(TStream&)>& AEcrire);

// Flushes a folder's entry table so that a rename in it survives a crash.
void SynchroniserDossier(const QString& ADossier);

// Removes the temporary files of replacements of AFileName that a crash left beside it. A
// temporary file still held by a live replacement (its locks) is left alone. Answers how many
// were removed; failures are skipped.
int SupprimerTemporairesOrphelins(const QString& AFileName);

} // namespace orv
