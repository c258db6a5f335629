/*
 * Cuts, joins and normalises paths as text, matches names against wildcard masks, and lists
 * folders through such a mask. The text functions never look at the path on disk; ExpandFileName
 * only asks for the current directory when given a relative path. Listing by path opens the folder
 * and passes the descriptor to the other overload, which does the reading and queries the system
 * only about names the mask accepts.
 */
#include "platform/rtl/Chemins.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

QString IncludeTrailingPathDelimiter(const QString& APath)
{
    if (APath.isEmpty() || APath.endsWith(PathDelim))
        return APath;
    return APath + PathDelim;
}

QString ExcludeTrailingPathDelimiter(const QString& APath)
{
    // Only one delimiter is removed, so "a//" becomes "a/".
    if (APath.size() > 1 && APath.endsWith(PathDelim))
        return APath.chopped(1);
    return APath;
}

QString ExtractFilePath(const QString& APath)
{
    // Without a delimiter lastIndexOf gives -1, so the count is 0 and the result empty;
    // ExtractFileName relies on the same sum to return the whole path.
    return APath.left(APath.lastIndexOf(PathDelim) + 1);
}

QString ExtractFileName(const QString& APath)
{
    return APath.mid(APath.lastIndexOf(PathDelim) + 1);
}

namespace {
// Position of the extension's full stop, -1 without one.
qsizetype PositionExtension(const QString& APath)
{
    // A full stop counts only after the last delimiter: in "/a.b/c" it is at 2 and the delimiter
    // at 4, so there is no extension. A name such as ".profile" is all extension.
    qsizetype point = APath.lastIndexOf(u'.');
    return point > APath.lastIndexOf(PathDelim) ? point : -1;
}
} // namespace

QString ExtractFileExt(const QString& APath)
{
    qsizetype point = PositionExtension(APath);
    return point < 0 ? QString() : APath.mid(point);
}

QString ChangeFileExt(const QString& APath, const QString& AExtension)
{
    qsizetype point = PositionExtension(APath);
    // AExtension is appended as given, so it must bring its own full stop: "a.txt" with "log"
    // gives "alog".
    return (point < 0 ? APath : APath.left(point)) + AExtension;
}

QString ExpandFileName(const QString& APath)
{
    if (APath.isEmpty())
        return APath;
    QString complet = APath.startsWith(PathDelim) ? APath : QDir::currentPath() + PathDelim + APath;
    QStringList pile;
    for (const QString& element : complet.split(PathDelim, Qt::SkipEmptyParts)) {
        if (element == u".")
            continue;
        // At the root there is nothing left to remove and ".." is ignored: "/../a" gives "/a".
        if (element == u"..") {
            if (!pile.isEmpty())
                pile.removeLast();
            continue;
        }
        pile.append(element);
    }
    QString resultat = PathDelim + pile.join(PathDelim);
    // The root already ends with the delimiter; adding another would give "//".
    if (!pile.isEmpty() && APath.endsWith(PathDelim))
        resultat += PathDelim;
    return resultat;
}

namespace {
// Matches without recursion by remembering the last "*" and where its run ends. On a mismatch that
// run takes one more character and matching resumes just after the star. With "abcb" and "*b", the
// "b" at 1 matches but leaves text over, so the run grows until the "b" at 3 ends both. Only the
// latest star needs retrying, as lengthening an earlier one could not help.
bool Joker(QStringView ANom, QStringView AMasque)
{
    qsizetype n = 0, m = 0;
    qsizetype etoile = -1, reprise = 0;
    while (n < ANom.size()) {
        if (m < AMasque.size() && AMasque[m] == u'*') {
            etoile = m++;
            reprise = n;
        } else if (m < AMasque.size() && (AMasque[m] == u'?' || AMasque[m] == ANom[n])) {
            ++m;
            ++n;
        } else if (etoile >= 0) {
            m = etoile + 1;
            n = ++reprise;
        } else {
            return false;
        }
    }
    // The name is used up, and any stars left in the mask match an empty run.
    while (m < AMasque.size() && AMasque[m] == u'*')
        ++m;
    return m == AMasque.size();
}
} // namespace

bool CorrespondAuMasque(QStringView ANom, QStringView AMasque)
{
    // Joker alone would require a full stop for "*.*", which must also accept names without one.
    if (AMasque == u"*" || AMasque == u"*.*")
        return true;
    const QString nom = ANom.toString().toCaseFolded();
    const QString masque = AMasque.toString().toCaseFolded();
    if (Joker(nom, masque))
        return true;
    // "name.*" also names a file without extension.
    return masque.endsWith(u".*") && !nom.contains(u'.') && Joker(nom, QStringView(masque).chopped(2));
}

QByteArray CheminSysteme(const QString& APath)
{
    return QFile::encodeName(APath);
}

bool ListerDossier(const QString& ADossier, QStringView AMasque, std::vector<TypeEntreeDossier>& AEntrees)
{
    // Cleared before anything can fail, so a false result never leaves entries from an earlier
    // call.
    AEntrees.clear();
    if (ADossier.isEmpty())
        return false;
    const int handle = ::open(CheminSysteme(ADossier).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return false;
    const bool lu = ListerDossier(handle, AMasque, AEntrees);
    ::close(handle);
    return lu;
}

bool ListerDossier(int AHandleDossier, QStringView AMasque, std::vector<TypeEntreeDossier>& AEntrees)
{
    AEntrees.clear();
    // A description of its own, so that reading it moves nothing the caller holds.
    const int copie = ::openat(AHandleDossier, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* flux = copie < 0 ? nullptr : ::fdopendir(copie);
    // fdopendir takes over the descriptor only when it succeeds, and closedir then closes it. On
    // failure it must be closed here.
    if (flux == nullptr) {
        if (copie >= 0)
            ::close(copie);
        return false;
    }
    while (dirent* entree = ::readdir(flux)) {
        const char* brut = entree->d_name;
        if (std::strcmp(brut, ".") == 0 || std::strcmp(brut, "..") == 0)
            continue;
        TypeEntreeDossier e;
        // The raw bytes are kept because decoding a name and encoding it again may not give the
        // same bytes.
        e.NomSysteme = QByteArray(brut);
        e.Nom = QFile::decodeName(e.NomSysteme);
        if (!CorrespondAuMasque(e.Nom, AMasque))
            continue;
        struct stat etat
        {};
        // The first query does not follow links, so it can tell that the entry is one; the second
        // follows it to learn whether the target is a folder.
        if (::fstatat(AHandleDossier, brut, &etat, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone since it was listed
        e.EstLien = S_ISLNK(etat.st_mode);
        if (e.EstLien && ::fstatat(AHandleDossier, brut, &etat, 0) != 0)
            etat.st_mode = 0; // a dangling link counts as a file
        e.EstDossier = S_ISDIR(etat.st_mode);
        AEntrees.push_back(std::move(e));
    }
    ::closedir(flux);
    return true;
}

} // namespace orv
