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
include("${CMAKE_CURRENT_LIST_DIR}/RacineProgrammeEssai.cmake")
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})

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
