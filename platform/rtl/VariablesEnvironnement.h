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

// The user's folders (application data, documents, desktop) follow the XDG variables:
// XDG_DATA_HOME, and XDG_CONFIG_HOME for the user-dirs file naming documents and desktop.

} // namespace orv
