#pragma once
// An outside test peer (a script of tests/peers/) run as a child process in a temporary folder:
// started with its arguments, ready once it prints "READY <port>" (within 10 s), stopped by its
// own PID in the destructor (SIGTERM, then SIGKILL after 5 s). A peer that cannot start fails
// the test that needs it: a skip would let a machine without the package pass.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>

namespace orv::essai {

inline QString DossierPairs()
{
    return QStringLiteral(ORV_DOSSIER_PAIRS);
}

// The authorities, certificates and keys of mkcerts.sh, copied into AVers with their permissions
// (a key readable by its owner only stays so). They are made once per test program, about twenty
// runs of openssl, and each test has a copy of its own that it may change.
inline bool CopierCertificatsPairs(const QString& AVers)
{
    static QTemporaryDir modele;
    static const bool faits =
        modele.isValid() && QProcess::execute(QStringLiteral("/bin/bash"),
                                              {DossierPairs() + QStringLiteral("/mkcerts.sh"), modele.path()}) == 0;
    if (!faits)
        return false;
    const QDir source(modele.path());
    QDirIterator fichiers(source.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (fichiers.hasNext()) {
        const QString origine = fichiers.next();
        const QString copie = QDir(AVers).filePath(source.relativeFilePath(origine));
        if (!QDir().mkpath(QFileInfo(copie).path()) || !QFile::copy(origine, copie) ||
            !QFile::setPermissions(copie, QFile::permissions(origine)))
            return false;
    }
    return true;
}

class TPairExterne
{
public:
    TPairExterne() = default;
    TPairExterne(const TPairExterne&) = delete;
    TPairExterne& operator=(const TPairExterne&) = delete;
    ~TPairExterne() { Arreter(); }

    // False (with a test failure saying why) when the peer did not become ready.
    bool Demarrer(const QString& AProgramme, const QStringList& AArguments)
    {
        return Demarrer(AProgramme, AArguments, 0, QByteArrayLiteral("READY"));
    }

    // A program of its own (openssl s_server) that listens on the port it is given and tells it
    // is ready by a line beginning with AMotPret.
    bool Demarrer(const QString& AProgramme, const QStringList& AArguments, uint16_t APort, const QByteArray& AMotPret)
    {
        if (!FDossier.isValid()) {
            ADD_FAILURE() << "dossier temporaire impossible";
            return false;
        }
        FProcessus.setWorkingDirectory(FDossier.path());
        FProcessus.setProcessChannelMode(QProcess::SeparateChannels);
        FProcessus.start(AProgramme, AArguments);
        if (!FProcessus.waitForStarted(10000)) {
            ADD_FAILURE() << "pair introuvable : " << AProgramme.toStdString();
            return false;
        }
        QByteArray sortie;
        for (;;) {
            const qsizetype debut = sortie.indexOf(AMotPret);
            if (debut >= 0 && sortie.indexOf('\n', debut) > debut) {
                sortie = sortie.mid(debut);
                break;
            }
            if (!FProcessus.waitForReadyRead(10000)) {
                ADD_FAILURE() << "le pair " << AProgramme.toStdString()
                              << " n'est pas prêt : " << FProcessus.readAllStandardError().toStdString();
                return false;
            }
            sortie += FProcessus.readAllStandardOutput();
        }
        const QByteArray ligne = sortie.left(sortie.indexOf('\n')).trimmed();
        FPort = APort != 0 ? APort : uint16_t(ligne.mid(AMotPret.size() + 1).toUInt());
        return FPort != 0;
    }

    void Arreter()
    {
        if (FProcessus.state() == QProcess::NotRunning)
            return;
        const qint64 pid = FProcessus.processId();
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
        if (!FProcessus.waitForFinished(5000) && pid > 0) {
            ::kill(pid_t(pid), SIGKILL);
            FProcessus.waitForFinished(5000);
        }
    }

    uint16_t Port() const { return FPort; }
    QString Dossier() const { return FDossier.path(); }
    QString Chemin(const QString& ANom) const { return FDossier.filePath(ANom); }

private:
    QTemporaryDir FDossier;
    QProcess FProcessus;
    uint16_t FPort = 0;
};

} // namespace orv::essai
