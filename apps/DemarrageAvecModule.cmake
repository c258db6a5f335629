# Runs the program beside its language module in the mode that only starts and ends (hosted
# installation with nothing to do), its data in a folder of the build: it must pass the module's
# check and end as that mode does (0 as root, 77 for want of the rights otherwise).
file(REMOVE_RECURSE "${DOSSIER}")
file(MAKE_DIRECTORY "${DOSSIER}")
set(ENV{ORVENTA_COMMON_APPDATA} "${DOSSIER}/donnees")
set(ENV{ORVENTA_SYSTEMD_UNIT_DIR} "${DOSSIER}/unites")
set(ENV{ORVENTA_LOCK_DIR} "${DOSSIER}/verrous")
set(ENV{ORVENTA_REGISTRY_MACHINE} "${DOSSIER}/machine.ini")
set(ENV{ORVENTA_REGISTRY_USER} "${DOSSIER}/utilisateur.ini")
execute_process(COMMAND "${PROGRAMME}" INSTALLATION_HB "CIHB1;GAIH_Aucune;;;;"
                RESULT_VARIABLE resultat ERROR_VARIABLE erreur OUTPUT_QUIET)
file(REMOVE_RECURSE "${DOSSIER}")
if(erreur MATCHES "Installation incorrecte")
  message(FATAL_ERROR "the program did not find its language module: ${erreur}")
endif()
if(NOT (resultat EQUAL 0 OR resultat EQUAL 77))
  message(FATAL_ERROR "unexpected end (${resultat}): ${erreur}")
endif()
