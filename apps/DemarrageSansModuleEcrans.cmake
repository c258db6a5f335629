# Runs a copy of the program beside its language module but without the screens' module: a start
# with windows stops at once with the installation message; the modes without windows never open
# it: the hosted installation ends as it does beside it, and the service serves until it is
# stopped (the time-out ends it) without a word of the module.
file(REMOVE_RECURSE "${DOSSIER}")
file(MAKE_DIRECTORY "${DOSSIER}/programme")
get_filename_component(dossier_programme "${PROGRAMME}" DIRECTORY)
get_filename_component(nom "${PROGRAMME}" NAME)
file(COPY "${PROGRAMME}" "${dossier_programme}/Francais.lng" "${dossier_programme}/Config.lng"
     DESTINATION "${DOSSIER}/programme")
set(copie "${DOSSIER}/programme/${nom}")
foreach(dossier donnees unites verrous tmp xdg/donnees xdg/config)
  file(MAKE_DIRECTORY "${DOSSIER}/${dossier}")
endforeach()
set(ENV{ORVENTA_COMMON_APPDATA} "${DOSSIER}/donnees")
set(ENV{ORVENTA_SYSTEMD_UNIT_DIR} "${DOSSIER}/unites")
set(ENV{ORVENTA_LOCK_DIR} "${DOSSIER}/verrous")
set(ENV{ORVENTA_REGISTRY_MACHINE} "${DOSSIER}/machine.ini")
set(ENV{ORVENTA_REGISTRY_USER} "${DOSSIER}/utilisateur.ini")
set(ENV{TEMP} "${DOSSIER}/tmp")
set(ENV{XDG_DATA_HOME} "${DOSSIER}/xdg/donnees")
set(ENV{XDG_CONFIG_HOME} "${DOSSIER}/xdg/config")
set(ENV{QT_QPA_PLATFORM} "offscreen")
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{NOTIFY_SOCKET})
# Ports of its own, far from the default one and below the system's range for outgoing
# connections (other loopback clients take ports there), and its presence request kept on the
# loopback.
string(RANDOM LENGTH 4 ALPHABET 0123456789 hasard)
math(EXPR port_tcp "20000 + ${hasard} % 12000")
math(EXPR port_udp "${port_tcp} + 1")
file(WRITE "${DOSSIER}/machine.ini"
"[Software]
Tramontis\\Orventa\\Controleur\\Connexion\\Port%20UDP%20Serveur=${port_udp}
Tramontis\\Orventa\\Controleur\\Connexion\\Port%20TCP%20Serveur=${port_tcp}
Tramontis\\Orventa\\Controleur\\Connexion\\Adresse%20Diffusion%20UDP=127.0.0.1
")

execute_process(COMMAND "${copie}" -autologin 1 TIMEOUT 120
                RESULT_VARIABLE resultat ERROR_VARIABLE erreur OUTPUT_VARIABLE sortie)
if(resultat EQUAL 0 OR NOT resultat MATCHES "^[0-9]+$")
  message(FATAL_ERROR "the start with windows did not stop without its module (${resultat}): ${sortie}${erreur}")
endif()
if(NOT erreur MATCHES "orventa-controleur: Installation incorrecte : impossible de charger le module des écrans \\(.*orventa-ecrans\\.so")
  message(FATAL_ERROR "unexpected message: ${erreur}")
endif()

execute_process(COMMAND "${copie}" INSTALLATION_HB "CIHB1;GAIH_Aucune;;;;" TIMEOUT 120
                RESULT_VARIABLE resultat ERROR_VARIABLE erreur OUTPUT_QUIET)
if(NOT (resultat EQUAL 0 OR resultat EQUAL 77) OR erreur MATCHES "module des écrans")
  message(FATAL_ERROR "the hosted installation without the screens' module (${resultat}): ${erreur}")
endif()

execute_process(COMMAND "${copie}" -svc TIMEOUT 8
                RESULT_VARIABLE resultat ERROR_VARIABLE erreur OUTPUT_VARIABLE sortie)
file(REMOVE_RECURSE "${DOSSIER}")
if(resultat MATCHES "^[0-9]+$" OR erreur MATCHES "module des écrans")
  message(FATAL_ERROR "the service without the screens' module ended (${resultat}): ${sortie}${erreur}")
endif()
# The service's journals are made before the toolkit's application object: the system journal's
# source, the program's name, must not be asked of it (it answers nothing, with a warning).
if(erreur MATCHES "instantiate the QApplication")
  message(FATAL_ERROR "the service asked the toolkit for its file before its application object: ${erreur}")
endif()
