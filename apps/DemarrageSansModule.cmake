# Runs a copy of the program in a folder without "Config.lng" or module: it must stop with the
# installation message.
file(REMOVE_RECURSE "${DOSSIER}")
file(MAKE_DIRECTORY "${DOSSIER}")
file(COPY "${PROGRAMME}" DESTINATION "${DOSSIER}")
get_filename_component(nom "${PROGRAMME}" NAME)
execute_process(COMMAND "${DOSSIER}/${nom}" RESULT_VARIABLE resultat ERROR_VARIABLE erreur OUTPUT_QUIET)
file(REMOVE_RECURSE "${DOSSIER}")
if(resultat EQUAL 0)
  message(FATAL_ERROR "the program started without a language module")
endif()
if(NOT erreur MATCHES "Installation incorrecte : impossible de charger le module de ressources\\.")
  message(FATAL_ERROR "unexpected message: ${erreur}")
endif()
