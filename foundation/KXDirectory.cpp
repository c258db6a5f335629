/*
 * Folder work in two styles. Deletion and read-only marking open the starting folder once, then
 * reach each entry by its name relative to an open handle: SurDossier opens, Parcourir walks, and
 * Vider or MarquerLectureSeule supplies the action for files and calls itself for sub-folders.
 * Copies, listings and counts work on full paths through ListerDossier and filter its entries by
 * their folder, link and leading-dot marks. Failures come back as false, an empty text or a
 * skipped entry. No state is kept between calls.
 */
#include "foundation/KXDirectory.h"

#include "foundation/KXFile.h"
#include "foundation/KXPath.h"
#include "platform/rtl/Chemins.h"
#include "platform/rtl/VariablesEnvironnement.h"
#include "platform/stream/FileStream.h"

#include <QFile>
#include <QStandardPaths>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orv {

namespace {
// Passed when a walk goes down a level, so that a caller's mask selects only among the entries of
// the first folder.
const QString TousLesFichiers = QStringLiteral("*.*");

// The folder's path for the system calls, without final delimiters: "a/link/" would make the
// system follow the link.
QByteArray CheminDossier(const QString& APath)
{
    // "a/link//" becomes "a/link", while "/" alone keeps its only character and still names the
    // root.
    QString chemin = APath;
    while (chemin.size() > 1 && chemin.endsWith(PathDelim))
        chemin.chop(1);
    return CheminSysteme(chemin);
}

// Fails on a link or on anything but a folder, so an entry swapped for a link after it was
// examined is refused rather than entered. O_NOFOLLOW covers the last component only; links
// earlier in a path are still resolved. The caller closes the handle.
int OuvrirDossier(int AParent, const char* ANom)
{
    return ::openat(AParent, ANom, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Visits the matching entries of an open folder: AFichier for anything but a real folder
// (links included, never followed), ADossier for a real folder, opened. The first failure
// stops the walk.
template <class FFichier, class FDossier>
bool Parcourir(int AHandle, QStringView AMasque, FFichier AFichier, FDossier ADossier)
{
    // Every name is read before anything changes in the folder.
    std::vector<TypeEntreeDossier> entrees;
    if (!ListerDossier(AHandle, AMasque, entrees))
        return false;
    for (const TypeEntreeDossier& entree : entrees) {
        const QByteArray& nom = entree.NomSysteme;
        struct stat etat
        {};
        // The entry itself is examined, not its target, so a link to a folder fails S_ISDIR and is
        // handed to AFichier.
        if (::fstatat(AHandle, nom.constData(), &etat, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (!S_ISDIR(etat.st_mode)) {
            if (!AFichier(AHandle, nom, etat))
                return false;
            continue;
        }
        const int sous = OuvrirDossier(AHandle, nom.constData());
        if (sous < 0)
            return false;
        // The sub-folder's handle belongs to this loop: ADossier must not close it. One handle
        // stays open per level of depth during a recursive walk.
        const bool reussi = ADossier(AHandle, nom, sous);
        ::close(sous);
        if (!reussi)
            return false;
    }
    return true;
}

bool Vider(int AHandle, QStringView AMasque)
{
    return Parcourir(
        AHandle, AMasque,
        [](int AParent, const QByteArray& ANom, const struct stat&) {
            return ::unlinkat(AParent, ANom.constData(), 0) == 0;
        },
        [](int AParent, const QByteArray& ANom, int ASous) {
            // The order matters: unlinkat with AT_REMOVEDIR only removes an empty folder, so the
            // content has to go first, and a failure inside leaves the folder in place.
            return Vider(ASous, TousLesFichiers) && ::unlinkat(AParent, ANom.constData(), AT_REMOVEDIR) == 0;
        });
}

// Only files change mode; the folders keep theirs, so entries can still be added to or removed
// from them.
bool MarquerLectureSeule(int AHandle, bool ALectureSeule, QStringView AMasque)
{
    return Parcourir(
        AHandle, AMasque,
        [ALectureSeule](int AParent, const QByteArray& ANom, const struct stat& AEtat) {
            // A link carries no mark of its own; the file it points to is not ours to change.
            if (S_ISLNK(AEtat.st_mode))
                return true;
            // Marking clears the write bit of owner, group and others; unmarking gives it back to
            // the owner alone. A file at 0664 becomes 0444, then 0644, so the round trip does not
            // restore the group's right.
            const mode_t mode = ALectureSeule ? (AEtat.st_mode & ~mode_t(0222)) : (AEtat.st_mode | S_IWUSR);
            return ::fchmodat(AParent, ANom.constData(), mode & 07777, AT_SYMLINK_NOFOLLOW) == 0;
        },
        [ALectureSeule](int, const QByteArray&, int ASous) {
            return MarquerLectureSeule(ASous, ALectureSeule, TousLesFichiers);
        });
}

// Applies AAction to the open folder APath (its last component not followed when a link).
template <class F>
bool SurDossier(const QString& APath, F AAction)
{
    if (APath.isEmpty())
        return false;
    // A path that is itself a link to a folder is refused here, although Exists answers true for
    // it.
    const int handle = OuvrirDossier(AT_FDCWD, CheminDossier(APath).constData());
    if (handle < 0)
        return false;
    const bool reussi = AAction(handle);
    ::close(handle);
    return reussi;
}

// Copies one regular file to a name that does not exist yet, with its permissions and times;
// the copy appears whole or not at all.
void CopierFichier(const QString& ASource, const QString& ACible)
{
    struct stat cible
    {};
    // lstat also finds a link whose target is missing, so such a name counts as taken and is left
    // alone.
    if (::lstat(CheminSysteme(ACible).constData(), &cible) == 0)
        return;
    try {
        TFileStream entree(ASource, fmOpenRead | fmShareDenyNone);
        struct stat etat
        {};
        // The test is made on the opened handle, so the type, mode and times used below belong to
        // the very file being read.
        if (::fstat(entree.Handle(), &etat) != 0 || !S_ISREG(etat.st_mode))
            return;
        CreerFichierSurement(ACible, [&](TStream& ASortie) {
            std::vector<char> tampon(256 * 1024);
            for (;;) {
                const int32_t lus = entree.Read(tampon.data(), int32_t(tampon.size()));
                if (lus <= 0)
                    break;
                ASortie.WriteBuffer(tampon.data(), lus);
            }
            // The cast relies on CreerFichierSurement handing over a stream built on a handle.
            // Times are set after the last write, since writing would move the modification time
            // again; the 0777 mask drops the set-user, set-group and sticky bits.
            const int sortie = static_cast<THandleStream&>(ASortie).Handle();
            const struct timespec heures[2] = {etat.st_atim, etat.st_mtim};
            ::fchmod(sortie, etat.st_mode & 0777);
            ::futimens(sortie, heures);
        });
    } catch (const Exception&) {
        // Errors of a folder copy are ignored, file by file.
    }
}

void Copier(const QString& ASource, const QString& ACible, const Ref<IProgression>& AProgression, bool AAvecVides)
{
    std::vector<TypeEntreeDossier> entrees;
    if (!ListerDossier(ASource, TousLesFichiers, entrees))
        return;
    for (const TypeEntreeDossier& e : entrees) {
        const QString source = TPath::Make(ASource, e.Nom, false);
        const QString cible = TPath::Make(ACible, e.Nom, false);
        if (e.EstDossier) {
            // A link to a folder could lead out of the tree or back into it: not followed.
            if (e.EstLien || e.Nom.startsWith(u'.'))
                continue;
            if (AAvecVides)
                TDirectory::CreateDirectory(ACible);
            Copier(source, cible, AProgression, AAvecVides);
            continue;
        }
        // The target folder is made only once a file needs it. When it cannot be made the file is
        // skipped, but progress still advances, as it does for a file that already exists: the
        // steps match AllFilesCount with the same mask and sub-folders included.
        if (TDirectory::CreateDirectory(ACible))
            CopierFichier(source, cible);
        if (AProgression)
            AProgression->Avancer(1);
    }
}

// The folder a variable names, else the default.
QString DossierVariable(const char* AVariable, const QString& ADefaut)
{
    // An unset variable and an empty one both give the default.
    const QString valeur = qEnvironmentVariable(AVariable);
    return valeur.isEmpty() ? ADefaut : ExpandFileName(valeur);
}
} // namespace

bool TDirectory::CreateDirectory(const QString& APath)
{
    if (APath.isEmpty())
        return false;
    std::error_code erreur;
    // The error_code form reports failure without raising. Its bool result is ignored because it
    // is false when the folder was already there; Exists settles the answer.
    std::filesystem::create_directories(std::filesystem::path(CheminDossier(APath).toStdString()), erreur);
    return !erreur && Exists(APath);
}

bool TDirectory::Exists(const QString& APath)
{
    struct stat etat
    {};
    // stat follows links, so a link to a folder counts as an existing folder.
    return !APath.isEmpty() && ::stat(CheminSysteme(APath).constData(), &etat) == 0 && S_ISDIR(etat.st_mode);
}

bool TDirectory::Delete(const QString& APath, bool ARecursive)
{
    if (APath.isEmpty())
        return false;
    const QByteArray chemin = CheminDossier(APath);
    struct stat etat
    {};
    // Links are handled first because rmdir refuses them and DeleteContent would not open them.
    if (::lstat(chemin.constData(), &etat) == 0 && S_ISLNK(etat.st_mode))
        return ::unlink(chemin.constData()) == 0;
    const bool contenu = !ARecursive || DeleteContent(APath, TousLesFichiers);
    // rmdir is tried even after a partial failure of the content, and without ARecursive it
    // succeeds only on an empty folder.
    return ::rmdir(chemin.constData()) == 0 && contenu;
}

bool TDirectory::DeleteContent(const QString& APath, const QString& AFiltre)
{
    return SurDossier(APath, [&](int AHandle) { return Vider(AHandle, AFiltre); });
}

bool TDirectory::SetReadOnly(const QString& APath, bool AReadOnly, const QString& AFiltre)
{
    return SurDossier(APath, [&](int AHandle) { return MarquerLectureSeule(AHandle, AReadOnly, AFiltre); });
}

void TDirectory::CopyDirectory(const QString& ADirectory, const QString& APath, const Ref<IProgression>& AProgression,
                               bool AAvecRecopieDesRepertoireVide)
{
    if (ADirectory.isEmpty() || APath.isEmpty())
        return;
    Copier(ADirectory, APath, AProgression, AAvecRecopieDesRepertoireVide);
}

QStringList TDirectory::GetDirectories(const QString& APath)
{
    std::vector<TypeEntreeDossier> entrees;
    ListerDossier(APath, TousLesFichiers, entrees);
    QStringList noms;
    // Unlike in GetFiles, folders whose names start with "." and links to folders are kept.
    for (const TypeEntreeDossier& e : entrees)
        if (e.EstDossier)
            noms.append(e.Nom);
    return noms;
}

QStringList TDirectory::GetFiles(const QString& APath, const QString& AMasque, bool UniquementLesFichiers)
{
    std::vector<TypeEntreeDossier> entrees;
    ListerDossier(APath, AMasque, entrees);
    QStringList noms;
    // The dot rule concerns folders only: ".profile" as a file is listed, ".cache" as a folder is
    // not.
    for (const TypeEntreeDossier& e : entrees)
        if (!e.EstDossier || (!UniquementLesFichiers && !e.Nom.startsWith(u'.')))
            noms.append(e.Nom);
    return noms;
}

int TDirectory::FilesCount(const QString& APath)
{
    return AllFilesCount(APath, TousLesFichiers, false);
}

int TDirectory::AllFilesCount(const QString& ADirectory, const QString& AFiltre, bool AvecSousRepertoire)
{
    std::vector<TypeEntreeDossier> entrees;
    ListerDossier(ADirectory, AFiltre, entrees);
    int nombre = 0;
    // The filter applies to folder names too: with "*.txt", a sub-folder "notes" is not listed, so
    // the files in it are not counted. Links to folders are neither counted nor entered, which
    // also prevents endless loops.
    for (const TypeEntreeDossier& e : entrees) {
        if (!e.EstDossier)
            ++nombre;
        else if (AvecSousRepertoire && !e.EstLien && !e.Nom.startsWith(u'.'))
            nombre += AllFilesCount(TPath::Make(ADirectory, e.Nom, false), AFiltre, true);
    }
    return nombre;
}

QString TDirectory::SpecialFolder(int ACSIDL_Folder, void* AHandle)
{
    (void)AHandle;
    QString dossier;
    switch (ACSIDL_Folder) {
    case CSIDL_COMMON_APPDATA:
        dossier = DossierVariable(VarEnvDonneesCommunes, QString::fromLatin1(DossierDonneesCommunesParDefaut));
        break;
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
        // Windows tells roaming from local data; both are the user's data folder on Linux.
        dossier = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        break;
    case CSIDL_PERSONAL: dossier = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); break;
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: dossier = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); break;
    default: return QString();
    }
    return ExcludeTrailingPathDelimiter(dossier);
}

QString TDirectory::DeleteDirectoryUnauthorizedChar(const QString& ADirectoryName)
{
    return TFile::ReplaceIllegalChars(ADirectoryName, u'_', QString());
}

} // namespace orv
