#pragma once
// The service manager of Linux as the service runner and the service control need it: the
// readiness protocol (READY=1, STOPPING=1, the watchdog), SIGTERM as the stop request, unit
// files, and the manager's D-Bus interface to start, stop and query units.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

namespace orv {

// The environment variable that moves the folder of unit files (tests, a first run without
// root rights); "/etc/systemd/system" otherwise.
inline constexpr char VarEnvDossierUnites[] = "ORVENTA_SYSTEMD_UNIT_DIR";

struct TypeDescriptionUnite
{
    QString Description;
    // The program and its arguments: each is quoted in the unit, never split by a shell.
    QStringList LigneCommande;
    QStringList Dependances; // unit names, ".service" added when without a suffix
    QString Utilisateur;     // the dedicated system account the service runs as
    // Capabilities the service keeps (bounding and ambient sets), e.g. "CAP_NET_BIND_SERVICE".
    QStringList Capacites;
    bool ChienDeGarde = false;
    int SecondesChienDeGarde = 60;
    // "NAME=value" pairs the service runs with, each quoted whole in the unit.
    QStringList Environnement;
    // The service's data folder under /var/lib that the manager makes and gives to its account
    // (a path relative to /var/lib); empty: none.
    QString DossierEtat;
};

// What a unit file in the folder says of itself.
struct TypeUniteInstallee
{
    QString Service; // the file name without ".service"
    QString Description;
    QString ExecStart; // the command line as written in the file
};

class TSystemd
{
public:
    // Sends one notification to the service manager; false when the program was not started
    // by it (no notification socket) or the message could not be sent.
    static bool Notifier(const QString& AEtat);
    // The interval at which the manager expects a WATCHDOG=1, in microseconds; 0 when it does
    // not ask for one.
    static uint64_t IntervalleChienDeGarde();
    // One entry of the system journal: APriorite in the syslog scale (3 error, 4 warning,
    // 6 information). False when the journal cannot be reached.
    static bool Journaliser(int APriorite, const QString& ATitre, const QString& ATexte);

    // The unit's file name: AService with ".service".
    static QString NomUnite(const QString& AService);
    static QString DossierUnites();
    static QString FichierUnite(const QString& AService);
    // One word of a command line in the unit's quoting: between double quotes, backslashes and
    // double quotes escaped, "%" and "$" doubled so the manager expands nothing.
    static QString CiterArgument(const QString& AArgument);
    static QString TexteUnite(const TypeDescriptionUnite& AUnite);
    // Writes the unit file (temporary file, flush, rename). False when it exists already or
    // cannot be written (AErreur tells why).
    static bool InstallerUnite(const QString& AService, const TypeDescriptionUnite& AUnite, QString* AErreur = nullptr);
    static bool SupprimerUnite(const QString& AService);
    static bool UniteInstallee(const QString& AService);
    // The service units of the folder, by name; a file too large for a unit is passed over.
    static QList<TypeUniteInstallee> UnitesInstallees();
    // Asks the manager to reload its units and enable or disable this one; false when it cannot
    // be reached (no system bus, no rights).
    static bool RechargerEtActiver(const QString& AService, bool AActiver);

    static bool DemarrerUnite(const QString& AService);
    static bool ArreterUnite(const QString& AService);
    // The unit's state in the service-control numbering: 0 unknown or unreachable, 1 stopped,
    // 2 starting, 3 stopping, 4 running.
    static uint32_t EtatUnite(const QString& AService);
};

// SIGTERM as a stop request: the handler only writes to a pipe; the main loop reads it and calls
// the function given, on the main thread. One at a time.
class TSignalArret
{
public:
    explicit TSignalArret(std::function<void()> AArret);
    ~TSignalArret();
    TSignalArret(const TSignalArret&) = delete;
    TSignalArret& operator=(const TSignalArret&) = delete;

private:
    struct TDonnees;
    std::unique_ptr<TDonnees> FDonnees;
};

} // namespace orv
