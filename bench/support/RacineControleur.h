#pragma once
// A controller's temporary root for the benchmarks that start one: its folders, its machine hive
// with free loopback ports, and the variables that point the program at them. The folders,
// settings and display are the root's, never the machine's.

#include "tests/support/PortsEssai.h"

#include <QDir>
#include <QSettings>
#include <QString>

#include <sys/socket.h>

#include <cstdlib>
#include <utility>

namespace orv::banc {

// Points this process's environment at a root (a child started afterwards inherits it): a
// benchmark with several roots applies a root again before it starts that root's controller.
inline void AppliquerEnvironnementRacine(const QString& ARacine)
{
    for (const char* nom : {"NOTIFY_SOCKET", "DISPLAY", "WAYLAND_DISPLAY"})
        ::unsetenv(nom);
    const std::pair<const char*, const char*> variables[] = {{"ORVENTA_COMMON_APPDATA", "donnees"},
                                                             {"ORVENTA_LOCK_DIR", "verrous"},
                                                             {"ORVENTA_REGISTRY_MACHINE", "machine.ini"},
                                                             {"ORVENTA_REGISTRY_USER", "utilisateur.ini"},
                                                             {"ORVENTA_SYSTEMD_UNIT_DIR", "unites"},
                                                             {"TEMP", "tmp"},
                                                             {"XDG_DATA_HOME", "xdg/donnees"},
                                                             {"XDG_CONFIG_HOME", "xdg/config"}};
    for (const auto& [nom, relatif] : variables)
        ::setenv(nom, QDir(ARacine).filePath(QString::fromLatin1(relatif)).toLocal8Bit().constData(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// Prepares the root and sets this process's environment for it; answers the TCP port the
// controller will listen on.
inline uint16_t PreparerRacineControleur(const QString& ARacine)
{
    const auto chemin = [&ARacine](const char* ANom) { return QDir(ARacine).filePath(QString::fromLatin1(ANom)); };
    for (const char* dossier : {"donnees", "verrous", "tmp", "xdg/donnees", "xdg/config"})
        QDir(ARacine).mkpath(QString::fromLatin1(dossier));
    const uint16_t portTcp = essai::PortLibreBoucleLocale(SOCK_STREAM);
    const uint16_t portUdp = essai::PortLibreBoucleLocale(SOCK_DGRAM);
    {
        QSettings ruche(chemin("machine.ini"), QSettings::IniFormat);
        const QString cle = QStringLiteral("Software/Tramontis/Orventa/Controleur/Connexion/");
        ruche.setValue(cle + QStringLiteral("Port UDP Serveur"), QString::number(portUdp));
        ruche.setValue(cle + QStringLiteral("Port TCP Serveur"), QString::number(portTcp));
        // Its presence request at activation stays on the loopback.
        ruche.setValue(cle + QStringLiteral("Adresse Diffusion UDP"), QStringLiteral("127.0.0.1"));
    }
    AppliquerEnvironnementRacine(ARacine);
    return portTcp;
}

} // namespace orv::banc
