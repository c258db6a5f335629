/*
 * Writes, lists and removes systemd unit files, drives the manager over D-Bus, and turns SIGTERM
 * into a call on the main loop. Installing a unit only puts its file in the folder; the manager
 * learns of it through RechargerEtActiver, after which it can be started, stopped and queried.
 * Operations that take a service name to a file or to the bus check it first, then derive the unit
 * name from it. Each bus operation opens its own connection and drops it on return. The SIGTERM
 * part shares one global descriptor between the signal handler and the single TSignalArret alive.
 */
#include "platform/service/Systemd.h"

#include "platform/journal/JournalSysteme.h"
#include "platform/rtl/Exceptions.h"
#include "platform/stream/FileStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

namespace orv {

namespace {

constexpr char Destination[] = "org.freedesktop.systemd1";
constexpr char CheminGestionnaire[] = "/org/freedesktop/systemd1";
constexpr char InterfaceGestionnaire[] = "org.freedesktop.systemd1.Manager";

// The system bus, closed at the end of the scope.
struct TBus
{
    // Stays null when the system bus cannot be opened; users test it before any call, and the
    // destructor accepts null.
    sd_bus* Bus = nullptr;
    TBus()
    {
        if (sd_bus_open_system(&Bus) < 0)
            Bus = nullptr;
    }
    ~TBus() { sd_bus_flush_close_unref(Bus); }
    TBus(const TBus&) = delete;
    TBus& operator=(const TBus&) = delete;
};

struct TErreurBus
{
    // Zeroed as SD_BUS_ERROR_NULL would, without its C compound literal.
    sd_bus_error Erreur = {nullptr, nullptr, 0};
    ~TErreurBus() { sd_bus_error_free(&Erreur); }
};

// Does not check the name itself: DemarrerUnite and ArreterUnite do so before calling. Success
// means that the manager accepted the job, not that the unit has finished starting or stopping;
// EtatUnite tells how far it is.
bool AppelerUnite(const char* AMethode, const QString& AService)
{
    TBus bus;
    if (!bus.Bus)
        return false;
    TErreurBus erreur;
    sd_bus_message* reponse = nullptr;
    const QByteArray nom = TSystemd::NomUnite(AService).toUtf8();
    // "ss" announces two strings, the unit name and the job mode; "replace" lets this job take the
    // place of a conflicting one already queued.
    const int r = sd_bus_call_method(bus.Bus, Destination, CheminGestionnaire, InterfaceGestionnaire, AMethode,
                                     &erreur.Erreur, &reponse, "ss", nom.constData(), "replace");
    sd_bus_message_unref(reponse);
    return r >= 0;
}

// A unit name the manager would read as something else is refused before it reaches a file name
// or the bus.
bool NomServiceValide(const QString& AService)
{
    // 200 characters plus the 8 of ".service" stay below the usual 255-byte limit of a file name,
    // as the permitted characters take one byte each.
    if (AService.isEmpty() || AService.size() > 200)
        return false;
    for (QChar c : AService) {
        const char16_t u = c.unicode();
        // "/" is not in the set, so a name cannot lead out of the unit folder.
        const bool permis = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                            u == '_' || u == '.' || u == '@';
        if (!permis)
            return false;
    }
    return true;
}

} // namespace

bool TSystemd::Notifier(const QString& AEtat)
{
    // The 0 keeps the notification variable in the environment, so later calls still find the
    // socket. sd_notify gives 0 without a socket and a negative value on error, hence the strict
    // comparison.
    return sd_notify(0, AEtat.toUtf8().constData()) > 0;
}

uint64_t TSystemd::IntervalleChienDeGarde()
{
    uint64_t usec = 0;
    return sd_watchdog_enabled(0, &usec) > 0 ? usec : 0;
}

bool TSystemd::Journaliser(int APriorite, const QString& ATitre, const QString& ATexte)
{
    // A title "Stop" with the text "done" gives "Stop : done"; without a title the text stands
    // alone.
    const QString message = ATitre.isEmpty() ? ATexte : ATitre + QStringLiteral(" : ") + ATexte;
    return EnvoyerJournalSysteme(
        {"MESSAGE=" + message.toUtf8(), "PRIORITY=" + QByteArray::number(APriorite), "SYSLOG_IDENTIFIER=orventa"});
}

QString TSystemd::NomUnite(const QString& AService)
{
    // "caisse" becomes "caisse.service", and "a.b" becomes "a.b.service": only the exact suffix
    // ".service" is left alone.
    return AService.endsWith(QLatin1String(".service")) ? AService : AService + QStringLiteral(".service");
}

QString TSystemd::DossierUnites()
{
    // A variable set to nothing counts as unset.
    const QString valeur = qEnvironmentVariable(VarEnvDossierUnites);
    return valeur.isEmpty() ? QStringLiteral("/etc/systemd/system") : valeur;
}

// Joins the name as it is; callers that touch the disk run NomServiceValide first.
QString TSystemd::FichierUnite(const QString& AService)
{
    return DossierUnites() + QLatin1Char('/') + NomUnite(AService);
}

QString TSystemd::CiterArgument(const QString& AArgument)
{
    // One pass over the source characters, so an added escape is never escaped again: 5% "x" comes
    // out as "5%% \"x\"". A line break becomes a backslash and an n, which keeps the command on
    // one line of the unit.
    QString resultat = QStringLiteral("\"");
    for (QChar c : AArgument) {
        switch (c.unicode()) {
        case '\\': resultat += QStringLiteral("\\\\"); break;
        case '"': resultat += QStringLiteral("\\\""); break;
        case '%': resultat += QStringLiteral("%%"); break;
        case '$': resultat += QStringLiteral("$$"); break;
        case '\n': resultat += QStringLiteral("\\n"); break;
        default: resultat += c;
        }
    }
    return resultat + QLatin1Char('"');
}

QString TSystemd::TexteUnite(const TypeDescriptionUnite& AUnite)
{
    // A line break in a value would start a directive of its own.
    auto ligne = [](QString AValeur) { return AValeur.replace(QLatin1Char('\n'), QLatin1Char(' ')); };
    QStringList dependances;
    // Any dot counts as a suffix here, unlike in NomUnite: "network.target" stays as it is, and so
    // does "a.b".
    for (const QString& d : AUnite.Dependances)
        dependances << (d.contains(QLatin1Char('.')) ? d : d + QStringLiteral(".service"));
    QStringList commande;
    for (const QString& a : AUnite.LigneCommande)
        commande << CiterArgument(a);

    QString t;
    t += QStringLiteral("[Unit]\n");
    t += QStringLiteral("Description=%1\n").arg(ligne(AUnite.Description));
    // The dependencies are named both here and in Requires, because Requires pulls a unit in
    // without ordering the start after it.
    t += QStringLiteral("After=network.target");
    for (const QString& d : dependances)
        t += QLatin1Char(' ') + d;
    t += QLatin1Char('\n');
    if (!dependances.isEmpty())
        t += QStringLiteral("Requires=%1\n").arg(dependances.join(QLatin1Char(' ')));
    // With the two restart settings below, a failing service is started again after 60 seconds,
    // but at most 3 starts are allowed within 1800 seconds; then the manager gives up.
    t += QStringLiteral("StartLimitIntervalSec=1800\n");
    t += QStringLiteral("StartLimitBurst=3\n\n");
    t += QStringLiteral("[Service]\n");
    // The unit counts as started only once the program sends READY=1 through Notifier, and
    // NotifyAccess=main accepts that from the main process alone.
    t += QStringLiteral("Type=notify\n");
    t += QStringLiteral("NotifyAccess=main\n");
    t += QStringLiteral("ExecStart=%1\n").arg(commande.join(QLatin1Char(' ')));
    t += QStringLiteral("Restart=on-failure\n");
    t += QStringLiteral("RestartSec=60\n");
    if (AUnite.ChienDeGarde)
        t += QStringLiteral("WatchdogSec=%1\n").arg(AUnite.SecondesChienDeGarde);
    if (!AUnite.Environnement.isEmpty()) {
        // Each pair between double quotes; the manager expands "%" there, never "$".
        QStringList paires;
        for (QString paire : AUnite.Environnement) {
            paire = ligne(paire);
            // Backslashes go first: done after the quotes, this step would double the backslash
            // just added before a quote and so end the quoting early.
            paire.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
            paire.replace(QLatin1Char('"'), QStringLiteral("\\\""));
            paire.replace(QLatin1Char('%'), QStringLiteral("%%"));
            paires << QLatin1Char('"') + paire + QLatin1Char('"');
        }
        t += QStringLiteral("Environment=") + paires.join(QLatin1Char(' ')) + QLatin1Char('\n');
    }
    if (!AUnite.DossierEtat.isEmpty())
        t += QStringLiteral("StateDirectory=") + ligne(AUnite.DossierEtat) +
             QStringLiteral("\nStateDirectoryMode=0750\n");
    if (!AUnite.Utilisateur.isEmpty()) {
        t += QStringLiteral("User=%1\n").arg(ligne(AUnite.Utilisateur));
        t += QStringLiteral("Group=%1\n").arg(ligne(AUnite.Utilisateur));
    }
    const QString capacites = AUnite.Capacites.join(QLatin1Char(' '));
    // Written even when the list is empty: an empty value clears the bounding set, whereas leaving
    // the line out would keep the manager's default set.
    t += QStringLiteral("CapabilityBoundingSet=%1\n").arg(capacites);
    if (!capacites.isEmpty())
        t += QStringLiteral("AmbientCapabilities=%1\n").arg(capacites);
    t += QStringLiteral("NoNewPrivileges=yes\n");
    t += QStringLiteral("UMask=0027\n\n");
    t += QStringLiteral("[Install]\n");
    t += QStringLiteral("WantedBy=multi-user.target\n");
    return t;
}

bool TSystemd::InstallerUnite(const QString& AService, const TypeDescriptionUnite& AUnite, QString* AErreur)
{
    if (!NomServiceValide(AService)) {
        if (AErreur)
            *AErreur = QStringLiteral("invalid service name \"%1\"").arg(AService);
        return false;
    }
    try {
        QDir().mkpath(DossierUnites());
        // The text is complete before the file is created, so the callback only has bytes to
        // write.
        const QByteArray texte = TexteUnite(AUnite).toUtf8();
        CreerFichierSurement(FichierUnite(AService), [&](TStream& AFlux) { AFlux.WriteBuffer(texte); });
        return true;
    } catch (const Exception& E) {
        if (AErreur)
            *AErreur = E.Message();
        return false;
    }
}

bool TSystemd::SupprimerUnite(const QString& AService)
{
    if (!NomServiceValide(AService))
        return false;
    const QString fichier = FichierUnite(AService);
    // Also false when there is no such file, as removing a missing file fails.
    if (!QFile::remove(fichier))
        return false;
    SynchroniserDossier(QFileInfo(fichier).absolutePath());
    return true;
}

bool TSystemd::UniteInstallee(const QString& AService)
{
    return NomServiceValide(AService) && QFileInfo(FichierUnite(AService)).isFile();
}

QList<TypeUniteInstallee> TSystemd::UnitesInstallees()
{
    // Far more than any unit file needs.
    constexpr qint64 TailleMaximale = 64 * 1024;
    QList<TypeUniteInstallee> unites;
    const QFileInfoList fichiers =
        QDir(DossierUnites()).entryInfoList({QStringLiteral("*.service")}, QDir::Files, QDir::Name);
    for (const QFileInfo& info : fichiers) {
        // A file of exactly 64 KiB is still read; the bounded read below holds even if the file
        // grows after this test.
        if (info.size() > TailleMaximale)
            continue;
        QFile f(info.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        TypeUniteInstallee unite;
        // Drops only the last suffix: "a.b.service" gives "a.b".
        unite.Service = info.completeBaseName();
        for (const QByteArray& ligne : f.read(TailleMaximale).split('\n')) {
            // Sections are not looked at, and the last matching line wins. The 12 and 10 skipped
            // are the lengths of the two prefixes; "ExecStartPre=" does not match because of the
            // "=".
            if (ligne.startsWith("Description="))
                unite.Description = QString::fromUtf8(ligne.mid(12)).trimmed();
            else if (ligne.startsWith("ExecStart="))
                unite.ExecStart = QString::fromUtf8(ligne.mid(10)).trimmed();
        }
        unites.append(unite);
    }
    return unites;
}

bool TSystemd::RechargerEtActiver(const QString& AService, bool AActiver)
{
    if (!NomServiceValide(AService))
        return false;
    TBus bus;
    if (!bus.Bus)
        return false;
    TErreurBus erreur;
    sd_bus_message* reponse = nullptr;
    const QByteArray nom = NomUnite(AService).toUtf8();
    // "as" takes a count, here 1, before its strings. The flags that follow are runtime, 0 so that
    // the change outlives a reboot, and for enabling also force, 1 so that conflicting links are
    // replaced.
    int r = AActiver ? sd_bus_call_method(bus.Bus, Destination, CheminGestionnaire, InterfaceGestionnaire,
                                          "EnableUnitFiles", &erreur.Erreur, &reponse, "asbb", 1, nom.constData(), 0, 1)
                     : sd_bus_call_method(bus.Bus, Destination, CheminGestionnaire, InterfaceGestionnaire,
                                          "DisableUnitFiles", &erreur.Erreur, &reponse, "asb", 1, nom.constData(), 0);
    // The unref returns null, which readies the pointer for the second call.
    reponse = sd_bus_message_unref(reponse);
    if (r < 0)
        return false;
    // Comes after the links have changed, so that the manager reads the new state; skipped when
    // the first call failed.
    r = sd_bus_call_method(bus.Bus, Destination, CheminGestionnaire, InterfaceGestionnaire, "Reload", &erreur.Erreur,
                           &reponse, "");
    sd_bus_message_unref(reponse);
    return r >= 0;
}

bool TSystemd::DemarrerUnite(const QString& AService)
{
    return NomServiceValide(AService) && AppelerUnite("StartUnit", AService);
}

bool TSystemd::ArreterUnite(const QString& AService)
{
    return NomServiceValide(AService) && AppelerUnite("StopUnit", AService);
}

uint32_t TSystemd::EtatUnite(const QString& AService)
{
    if (!NomServiceValide(AService))
        return 0;
    TBus bus;
    if (!bus.Bus)
        return 0;
    TErreurBus erreur;
    sd_bus_message* reponse = nullptr;
    const QByteArray nom = NomUnite(AService).toUtf8();
    // LoadUnit, unlike GetUnit, also answers for a unit the manager does not have in memory, so a
    // stopped service still gets a path.
    if (sd_bus_call_method(bus.Bus, Destination, CheminGestionnaire, InterfaceGestionnaire, "LoadUnit", &erreur.Erreur,
                           &reponse, "s", nom.constData()) < 0)
        return 0;
    const char* chemin = nullptr;
    QByteArray cheminUnite;
    // The path read points into the message, so it is copied before the message is released.
    if (sd_bus_message_read(reponse, "o", &chemin) >= 0 && chemin)
        cheminUnite = chemin;
    sd_bus_message_unref(reponse);
    if (cheminUnite.isEmpty())
        return 0;
    // Gives an empty text when the property cannot be read; that matches none of the states below,
    // and the result is then 0. The string received belongs to the caller, hence the free.
    auto propriete = [&](const char* ANom) {
        char* valeur = nullptr;
        TErreurBus e;
        QByteArray texte;
        if (sd_bus_get_property_string(bus.Bus, Destination, cheminUnite.constData(), "org.freedesktop.systemd1.Unit",
                                       ANom, &e.Erreur, &valeur) >= 0 &&
            valeur)
            texte = valeur;
        free(valeur);
        return texte;
    };
    // A unit without a file still gets an object path, with LoadState "not-found"; this test turns
    // it into 0 rather than stopped.
    if (propriete("LoadState") != "loaded")
        return 0;
    const QByteArray etat = propriete("ActiveState");
    if (etat == "active" || etat == "reloading")
        return 4;
    if (etat == "activating")
        return 2;
    if (etat == "deactivating")
        return 3;
    // A failed unit is reported as stopped, without a code of its own.
    if (etat == "inactive" || etat == "failed")
        return 1;
    return 0;
}

// --- SIGTERM ---

namespace {
// Write end of the pipe of the live TSignalArret, or -1 when there is none; global because a
// signal handler receives no context.
int GTubeEcriture = -1;

// May interrupt the program at any point, so it uses only write, which is async-signal-safe, and
// puts errno back for the interrupted code.
void SurSigterm(int)
{
    const int sauve = errno;
    const char octet = 1;
    // A full pipe already holds a stop request.
    [[maybe_unused]] const ssize_t n = ::write(GTubeEcriture, &octet, 1);
    errno = sauve;
}
} // namespace

struct TSignalArret::TDonnees
{
    int Tube[2] = {-1, -1};
    struct sigaction Precedente = {};
    std::unique_ptr<QSocketNotifier> Notificateur;
};

TSignalArret::TSignalArret(std::function<void()> AArret) : FDonnees(std::make_unique<TDonnees>())
{
    // A second object would take over the global descriptor and the handler from the first.
    if (GTubeEcriture >= 0)
        throw EInvalidOperation(QStringLiteral("SIGTERM is already handled"));
    // Non-blocking on both ends: the handler must not hang on a full pipe, and the draining loop
    // must stop once the pipe is empty.
    if (::pipe2(FDonnees->Tube, O_NONBLOCK | O_CLOEXEC) != 0)
        throw EOSError(QStringLiteral("pipe2"), errno);
    GTubeEcriture = FDonnees->Tube[1];
    FDonnees->Notificateur = std::make_unique<QSocketNotifier>(FDonnees->Tube[0], QSocketNotifier::Read);
    const int lecture = FDonnees->Tube[0];
    QObject::connect(FDonnees->Notificateur.get(), &QSocketNotifier::activated, [lecture, AArret] {
        char tampon[16];
        // Drained before the call, so several signals waiting together lead to one AArret, and the
        // notifier does not fire again for old bytes.
        while (::read(lecture, tampon, sizeof tampon) > 0) {
        }
        AArret();
    });
    struct sigaction action = {};
    action.sa_handler = &SurSigterm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Installed last, when the pipe and its notifier are ready for the first signal.
    sigaction(SIGTERM, &action, &FDonnees->Precedente);
}

TSignalArret::~TSignalArret()
{
    // The former handler returns first, so that no new signal writes to a closed descriptor; the
    // notifier then goes before the pipe it watches.
    sigaction(SIGTERM, &FDonnees->Precedente, nullptr);
    GTubeEcriture = -1;
    FDonnees->Notificateur.reset();
    ::close(FDonnees->Tube[0]);
    ::close(FDonnees->Tube[1]);
}

} // namespace orv
