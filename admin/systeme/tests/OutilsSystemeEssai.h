#pragma once
// What the tests of the helper's side make on the machine: a program of their own (a fake
// pkexec or helper), and a small Debian package of their own, made with dpkg-deb, which holds one
// file under /usr/share/<name>/ and runs no script, so that installing and removing it changes
// nothing else.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

namespace orv::essai {

// AChemin holds ATexte and only its owner may read, write and run it.
inline bool EcrireProgrammeEssai(const QString& AChemin, const QByteArray& ATexte)
{
    QFile f(AChemin);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(ATexte) != ATexte.size())
        return false;
    f.close();
    return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The package's path (AFichier, in ADossier), or an empty text when dpkg-deb failed.
inline QString FabriquerPaquetDebianEssai(const QString& ADossier, const QString& ANom,
                                          const QString& AFichier = QString())
{
    const QDir dossier(ADossier);
    const QString arbre = dossier.filePath(ANom + QStringLiteral("-arbre"));
    if (!QDir().mkpath(arbre + QStringLiteral("/DEBIAN")) || !QDir().mkpath(arbre + QStringLiteral("/usr/share/") + ANom))
        return {};
    QFile controle(arbre + QStringLiteral("/DEBIAN/control"));
    if (!controle.open(QIODevice::WriteOnly))
        return {};
    controle.write(QStringLiteral("Package: %1\nVersion: 1.0-1\nArchitecture: all\nMaintainer: Essai <essai@localhost>\n"
                                  "Priority: optional\nSection: misc\nDescription: paquet d'essai\n sans effet.\n")
                       .arg(ANom)
                       .toUtf8());
    controle.close();
    QFile temoin(arbre + QStringLiteral("/usr/share/") + ANom + QStringLiteral("/temoin"));
    if (!temoin.open(QIODevice::WriteOnly))
        return {};
    temoin.write("essai\n");
    temoin.close();
    const QString paquet = dossier.filePath(AFichier.isEmpty() ? ANom + QStringLiteral(".deb") : AFichier);
    QProcess p;
    p.start(QStringLiteral("dpkg-deb"), {QStringLiteral("--root-owner-group"), QStringLiteral("--build"), arbre, paquet});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return paquet;
}

} // namespace orv::essai
