/*
 * Answers each question about the running process afresh from Linux's /proc and POSIX calls,
 * keeping no state between calls.
 */
#include "platform/rtl/Debogueur.h"

#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace orv {

bool DebogueurPresent()
{
    QFile statut(QStringLiteral("/proc/self/status"));
    if (!statut.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QByteArray cle("TracerPid:");
    while (!statut.atEnd()) {
        QByteArray ligne = statut.readLine();
        // The kernel gives the tracer's process identifier here, 0 when there is none:
        // "TracerPid:", a tab and "0" trim to "0", hence false.
        if (ligne.startsWith(cle))
            return ligne.mid(cle.size()).trimmed().toLongLong() != 0;
    }
    return false;
}

void PointDArretDebogueur()
{
    std::raise(SIGTRAP);
}

void EcrireSortieDebogueur(const QString& ATexte)
{
    QByteArray octets = ATexte.toUtf8();
    octets.append('\n');
    // Written by length, so a null character inside the text does not cut the line.
    std::fwrite(octets.constData(), 1, size_t(octets.size()), stderr);
    std::fflush(stderr);
}

QString NomFichierProgramme()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

int64_t IdentifiantProcessus()
{
    return int64_t(::getpid());
}

} // namespace orv
