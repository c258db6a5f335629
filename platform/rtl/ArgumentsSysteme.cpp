#include "platform/rtl/ArgumentsSysteme.h"

#include <QFile>

namespace orv {

namespace {
// The system caps a command line well below this.
constexpr qint64 TailleMaximale = 8 * 1024 * 1024;

std::optional<QStringList> GRemplacement;

QStringList LireArguments()
{
    QFile f(QStringLiteral("/proc/self/cmdline"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    QByteArray octets;
    // The file tells a size of 0: read until the reads come back empty.
    while (octets.size() < TailleMaximale) {
        const QByteArray morceau = f.read(65536);
        if (morceau.isEmpty())
            break;
        octets += morceau;
    }
    if (octets.endsWith('\0'))
        octets.chop(1);
    QStringList arguments;
    for (const QByteArray& a : octets.split('\0'))
        arguments << QString::fromLocal8Bit(a);
    return arguments;
}
} // namespace

QStringList ArgumentsSysteme()
{
    if (GRemplacement)
        return *GRemplacement;
    static const QStringList arguments = LireArguments();
    return arguments;
}

void DefinirArgumentsSysteme(const std::optional<QStringList>& AArguments)
{
    GRemplacement = AArguments;
}

} // namespace orv
