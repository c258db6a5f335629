/*
 * Answers questions about files and performs small operations on them, largely through direct
 * system calls on paths converted by CheminSysteme. The time and size queries share
 * PremiereEntree, which falls back from the literal path to a wildcard search of the folder. A
 * failed system call comes back as false, zero or an empty string, while the streams of SameFile
 * and the GUID drawn for the write test can raise. That test and the temporary names really create
 * a file on disk.
 */
#include "foundation/KXFile.h"

#include "foundation/KXFactoryGUID.h"
#include "foundation/KXPath.h"
#include "platform/rtl/Chemins.h"
#include "platform/stream/FileStream.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orv {

namespace {
bool AJoker(const QString& ANom)
{
    return ANom.contains(u'*') || ANom.contains(u'?');
}

// The entry the path names: the path itself, or, for a name with wildcards that names no
// entry, the first entry of its folder matching it.
bool PremiereEntree(const QString& APath, struct statx& AEtat)
{
    if (APath.isEmpty())
        return false;
    const unsigned masque = STATX_BTIME | STATX_MTIME | STATX_SIZE | STATX_TYPE;
    // The literal path is tried first because "*" and "?" are legal in Linux names: a file really
    // called "a*.txt" is found as itself, not as a pattern.
    if (::statx(AT_FDCWD, CheminSysteme(APath).constData(), 0, masque, &AEtat) == 0)
        return true;
    const QString nom = ExtractFileName(APath);
    if (!AJoker(nom))
        return false;
    const QString dossier = ExtractFilePath(APath);
    std::vector<TypeEntreeDossier> entrees;
    // A bare pattern has an empty folder part. It is listed as ".", but the entry found is then
    // queried by its name alone, which resolves against the same current folder.
    if (!ListerDossier(dossier.isEmpty() ? QStringLiteral(".") : dossier, nom, entrees) || entrees.empty())
        return false;
    return ::statx(AT_FDCWD, CheminSysteme(dossier + entrees.front().Nom).constData(), 0, masque, &AEtat) == 0;
}

TDateTime DateFichier(const struct statx_timestamp& AHeure)
{
    // Nanoseconds are cut down to whole milliseconds, not rounded: 1,999,999 ns gives 1 ms.
    return DateHeureLocaleUnix(AHeure.tv_sec, int(AHeure.tv_nsec / 1000000));
}
} // namespace

bool TFile::Delete(const QString& APath)
{
    // unlink removes a symbolic link itself and leaves its target, whereas Exists follows the
    // link. A folder is refused and gives false.
    return !APath.isEmpty() && ::unlink(CheminSysteme(APath).constData()) == 0;
}

bool TFile::Exists(const QString& APath)
{
    struct stat etat
    {};
    return !APath.isEmpty() && ::stat(CheminSysteme(APath).constData(), &etat) == 0 && !S_ISDIR(etat.st_mode);
}

bool TFile::SameFile(const QString& APath1, const QString& APath2)
{
    TFileStream premier(APath1, fmOpenRead | fmShareDenyNone);
    TFileStream second(APath2, fmOpenRead | fmShareDenyNone);
    // Differing sizes settle the answer without reading any content.
    if (premier.GetSize() != second.GetSize())
        return false;
    std::vector<char> a(64 * 1024), b(64 * 1024);
    for (;;) {
        const int32_t lus = premier.Read(a.data(), int32_t(a.size()));
        // Both reads must give the same count before memcmp, so that only bytes filled in this
        // turn are compared. When both streams give zero, everything before was equal and the
        // files match.
        if (second.Read(b.data(), int32_t(b.size())) != lus)
            return false;
        if (lus <= 0)
            return true;
        if (std::memcmp(a.data(), b.data(), size_t(lus)) != 0)
            return false;
    }
}

TDateTime TFile::CreationTime(const QString& APath)
{
    struct statx etat
    {};
    if (!PremiereEntree(APath, etat))
        return TDateTime();
    // statx can succeed without filling in a creation time, as not every file system records one.
    // stx_mask tells whether the field is valid.
    return DateFichier((etat.stx_mask & STATX_BTIME) ? etat.stx_btime : etat.stx_mtime);
}

TDateTime TFile::LastWriteTime(const QString& APath)
{
    struct statx etat
    {};
    return PremiereEntree(APath, etat) ? DateFichier(etat.stx_mtime) : TDateTime();
}

int64_t TFile::GetSize(const QString& APath)
{
    struct statx etat
    {};
    return PremiereEntree(APath, etat) ? int64_t(etat.stx_size) : 0;
}

QString TFile::ReplaceIllegalChars(const QString& APath, QChar AReplaceTo, const QString& AExtraIllegal)
{
    static const QString interdits = QStringLiteral("\\/:*?\"<>|");
    QString resultat = APath;
    // Characters are exchanged one for one, so the length stays the same: "a:b?" with "_" becomes
    // "a_b_".
    for (QChar& c : resultat)
        if (interdits.contains(c) || AExtraIllegal.contains(c))
            c = AReplaceTo;
    return resultat;
}

QString TFile::ExactFileCase(const QString& APath)
{
    const QString nom = ExtractFileName(APath);
    if (nom.isEmpty())
        return QString();
    // Only the file name is looked up on disk; the folder part keeps the case the caller gave it.
    const QString dossier = ExtractFilePath(ExpandFileName(APath));
    std::vector<TypeEntreeDossier> entrees;
    if (!ListerDossier(dossier, u"*", entrees))
        return QString();
    // Names differing only by case may stand side by side here: the exact one wins.
    const TypeEntreeDossier* trouvee = nullptr;
    for (const TypeEntreeDossier& e : entrees) {
        if (e.Nom == nom)
            return dossier + e.Nom;
        // The first match ignoring case is only remembered, and the walk goes on: when "A.TXT" is
        // listed before "a.txt", a search for "a.txt" still reaches the exact name. The pointer
        // stays valid because entrees is not changed afterwards.
        if (trouvee == nullptr && e.Nom.compare(nom, Qt::CaseInsensitive) == 0)
            trouvee = &e;
    }
    return trouvee ? dossier + trouvee->Nom : QString();
}

QString TFile::ExpandName(const QString& APath)
{
    return ExtractFilePath(APath).isEmpty() ? ExpandFileName(APath) : APath;
}

void TFile::ModifierDateDeCreationDuFichier(const QString& ANomFichier, TDateTime ADateCreation)
{
    // This system sets a file's creation time itself and offers no way to change it.
    (void)ANomFichier;
    (void)ADateCreation;
}

bool TFile::DroitReelDEcrireDansRepertoire(const QString& APathRep)
{
    if (APathRep.isEmpty())
        return false;
    const QByteArray chemin = CheminSysteme(TPath::Make(APathRep, TKXFactoryGUID::CreateGUID(), false));
    // O_EXCL makes the open fail if the name already exists, so the unlink below can only concern
    // a file created here.
    const int handle = ::open(chemin.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (handle < 0)
        return false;
    // Both results are computed before they are combined. Writing the two calls in a single &&
    // would skip the unlink after a failed close and leave the test file behind.
    const bool ferme = ::close(handle) == 0;
    const bool supprime = ::unlink(chemin.constData()) == 0;
    return ferme && supprime;
}

bool TFile::EstCheminUNC(const QString& APathRep)
{
    // Shares are mounted into the one tree here; no path names a share itself.
    (void)APathRep;
    return false;
}

QString TFile::NomFichierTemporaire(const QString& APathRep, const QString& APrefixe, const QString& AExtension)
{
    const QString dossier = APathRep.isEmpty() ? TPath::GetRepertoireTemporaire() : APathRep;
    const QString suffixe = QStringLiteral(".tmp");
    QByteArray modele = CheminSysteme(TPath::Make(dossier, APrefixe + QStringLiteral("XXXXXX") + suffixe, false));
    // mkstemps replaces the six X in modele itself, so the final name is read back from that
    // buffer afterwards. It needs the suffix length in bytes, which equals the character count
    // because ".tmp" is plain ASCII.
    const int handle = ::mkstemps(modele.data(), int(suffixe.size()));
    if (handle < 0)
        return QString();
    ::close(handle);
    const QString nom = QFile::decodeName(modele);
    if (AExtension.isEmpty())
        return nom;
    ::unlink(modele.constData());
    return ChangeFileExt(nom, AExtension);
}

} // namespace orv
