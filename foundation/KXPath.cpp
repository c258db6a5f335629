#include "foundation/KXPath.h"

#include "platform/rtl/Chemins.h"
#include "platform/rtl/VariablesEnvironnement.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace orv {

QString TPath::Make(const QString& ADirectory, const QString& AFileName, bool AExpand)
{
    // An absolute name stands where Windows names with a drive or a share did.
    QString resultat = ADirectory.isEmpty() || AFileName.startsWith(PathDelim)
                           ? AFileName
                           : IncludeTrailingPathDelimiter(ADirectory) + AFileName;
    return AExpand ? ExpandFileName(resultat) : resultat;
}

QString TPath::AjouterExtendedPrefix(const QString& AFileName)
{
    // Windows needed a prefix past 260 characters; Linux takes any length.
    return AFileName;
}

bool TPath::Exists(const QString& APath)
{
    struct stat etat
    {};
    return !APath.isEmpty() && ::stat(CheminSysteme(APath).constData(), &etat) == 0;
}

QString TPath::Search(const QString& AFileName, const QString& APath)
{
    const QString liste = APath.trimmed() + u';';
    for (const QString& element : liste.split(u';')) {
        const QString dossier = element.trimmed();
        if (dossier.isEmpty())
            continue;
        const QString chemin = Make(dossier, AFileName, true);
        // A file, not a folder of that name (the files' unit builds on this one).
        struct stat etat
        {};
        if (::stat(CheminSysteme(chemin).constData(), &etat) == 0 && !S_ISDIR(etat.st_mode))
            return chemin;
    }
    return QString();
}

bool TPath::Correspondent(const QString& APath1, const QString& APath2)
{
    QString a, b;
    if (!ExtractFilePath(APath1).isEmpty() && !ExtractFilePath(APath2).isEmpty()) {
        a = ExpandFileName(APath1).toUpper();
        b = ExpandFileName(APath2).toUpper();
    } else {
        a = ExtractFileName(APath1).toUpper();
        b = ExtractFileName(APath2).toUpper();
    }
    auto egaux = [](QChar x, QChar y) { return x == y || x == u'?' || y == u'?'; };
    const qsizetype court = std::min(a.size(), b.size());
    qsizetype debut = 0;
    bool etoile = false;
    for (; debut < court; ++debut) {
        if (a[debut] == u'*' || b[debut] == u'*') {
            etoile = true;
            break;
        }
        if (!egaux(a[debut], b[debut]))
            return false;
    }
    if (!etoile && a.size() == b.size())
        return true;
    // From the two ends back to the first star or to where the forward walk stopped.
    for (qsizetype i = a.size() - 1, j = b.size() - 1; i >= debut && j >= debut; --i, --j) {
        if (a[i] == u'*' || b[j] == u'*')
            break;
        if (!egaux(a[i], b[j]))
            return false;
    }
    return true;
}

QString TPath::SubstituerVariablesDEnvironnement(const QString& APath)
{
    QString resultat;
    qsizetype i = 0;
    while (i < APath.size()) {
        const qsizetype debut = APath.indexOf(u'%', i);
        const qsizetype fin = debut < 0 ? -1 : APath.indexOf(u'%', debut + 1);
        if (fin < 0) {
            resultat += QStringView(APath).mid(i);
            break;
        }
        resultat += QStringView(APath).mid(i, debut - i);
        const QString nom = APath.mid(debut + 1, fin - debut - 1);
        const QByteArray cle = nom.toLocal8Bit();
        if (!nom.isEmpty() && qEnvironmentVariableIsSet(cle.constData())) {
            resultat += qEnvironmentVariable(cle.constData());
            i = fin + 1;
        } else {
            // An unknown name stays as written; its closing "%" may open the next name.
            resultat += QStringView(APath).mid(debut, fin - debut);
            i = fin;
        }
    }
    return resultat;
}

QString TPath::GetRepertoireTemporaire()
{
    QString dossier = qEnvironmentVariable(VarEnvTemporaire);
    if (dossier.isEmpty())
        dossier = QDir::tempPath();
    return IncludeTrailingPathDelimiter(dossier);
}

QString TPath::GetRepertoireProgramme()
{
    // Windows builds' "Win32"/"Win64" program sub-folders do not exist here: the program's
    // own folder is the answer.
    std::error_code erreur;
    const std::filesystem::path programme = std::filesystem::read_symlink("/proc/self/exe", erreur);
    if (erreur)
        return QString();
    return ExtractFilePath(QFile::decodeName(QByteArray::fromStdString(programme.native())));
}

} // namespace orv
