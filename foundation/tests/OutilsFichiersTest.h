#pragma once
// Small fixtures of the file tests: whole files, and environment variables set for one test.

#include "platform/rtl/VariablesEnvironnement.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <optional>

namespace orv {

inline bool EcrireFichierTest(const QString& AChemin, const QByteArray& AOctets)
{
    QFile f(AChemin);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(AOctets) == AOctets.size();
}

inline QByteArray LireFichierTest(const QString& AChemin)
{
    QFile f(AChemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets (or, with no value, removes) a variable and puts the old state back at the end.
class TVariableTemporaire
{
public:
    TVariableTemporaire(const char* ANom, const std::optional<QString>& AValeur) : FNom(ANom)
    {
        if (qEnvironmentVariableIsSet(ANom))
            FAncienne = qEnvironmentVariable(ANom);
        if (AValeur)
            qputenv(ANom, AValeur->toLocal8Bit());
        else
            qunsetenv(ANom);
    }
    ~TVariableTemporaire()
    {
        if (FAncienne)
            qputenv(FNom, FAncienne->toLocal8Bit());
        else
            qunsetenv(FNom);
    }
    TVariableTemporaire(const TVariableTemporaire&) = delete;
    TVariableTemporaire& operator=(const TVariableTemporaire&) = delete;

private:
    const char* FNom;
    std::optional<QString> FAncienne;
};

// Both registry hives in files of their own under ADossier ("m/machine.ini", "u/user.ini"),
// the variables' old values back at the end.
class TRuchesTemporaires
{
public:
    explicit TRuchesTemporaires(const QDir& ADossier)
        : FMachine(VarEnvRucheMachine, ADossier.filePath(QStringLiteral("m/machine.ini"))),
          FUtilisateur(VarEnvRucheUtilisateur, ADossier.filePath(QStringLiteral("u/user.ini")))
    {}

private:
    TVariableTemporaire FMachine;
    TVariableTemporaire FUtilisateur;
};

} // namespace orv
