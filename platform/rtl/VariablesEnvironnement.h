#pragma once

namespace orv {
// The environment variables that move the folders the program keeps its files in: a first run
// without root rights and the tests point them elsewhere. Every root of the system is named here.

// The common application-data folder, shared by the desktop run and the service: the data
// folder, the user base and the parameter files live under it.
inline constexpr char VarEnvDonneesCommunes[] = "ORVENTA_COMMON_APPDATA";
inline constexpr char DossierDonneesCommunesParDefaut[] = "/var/lib/orventa";

// The temporary folder; the system's (TMPDIR, else /tmp) when unset or empty.
inline constexpr char VarEnvTemporaire[] = "TEMP";

// The settings files standing for the machine's and the user's settings hives: the machine's under
// the common data root ("registre/machine.ini"), the user's in the user's configuration folder
// ("orventa/registre.ini"). Each variable, when set and not empty, names the file itself.
inline constexpr char VarEnvRucheMachine[] = "ORVENTA_REGISTRY_MACHINE";
inline constexpr char VarEnvRucheUtilisateur[] = "ORVENTA_REGISTRY_USER";

// A file that every UDP send appends its destination to ("a.b.c.d:port", one a line, written
// before the send, so a send that fails is there too). Unset or empty: nothing is recorded. The
// tests that start the program read it back to prove that nothing left the loopback.
inline constexpr char VarEnvDestinationsUdp[] = "ORVENTA_UDP_DESTINATIONS";

// The user's folders (application data, documents, desktop) follow the XDG variables:
// XDG_DATA_HOME, and XDG_CONFIG_HOME for the user-dirs file naming documents and desktop.

} // namespace orv
