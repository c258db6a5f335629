/*
 * Reads a name=value file into a hash after checking the opened descriptor, so the checks and the
 * reading concern the same file.
 */
#include "messaging/ReglagesSysteme.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

bool LireReglagesSysteme(const QString& AFichier, uid_t AProprietaire, QHash<QString, QString>& AValeurs)
{
    const int fd = ::open(QFile::encodeName(AFichier).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat s
    {};
    // 022 is the write bit of group and others: 0644 passes, 0664 does not. 65536 bytes still
    // pass.
    if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode) || s.st_uid != AProprietaire || (s.st_mode & 022) != 0 ||
        s.st_size > 65536) {
        ::close(fd);
        return false;
    }
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    QHash<QString, QString> valeurs;
    for (const QByteArray& brute : f.readAll().split('\n')) {
        const QString ligne = QString::fromUtf8(brute).trimmed();
        const qsizetype egal = ligne.indexOf(u'=');
        if (ligne.startsWith(u'#') || egal <= 0)
            continue;
        // A repeated name keeps its last value; "A = b=c" gives "a" and "b=c".
        valeurs.insert(ligne.left(egal).trimmed().toLower(), ligne.mid(egal + 1).trimmed());
    }
    AValeurs = std::move(valeurs);
    return true;
}

} // namespace orv
