# Runs the program with a word it does not know, then with "--help": the first ends at once with
# the fault and the usage on the standard error and status 2, the second prints the same usage on
# the standard output with status 0. Neither may start a controller: the time-out would end it.
file(REMOVE_RECURSE "${DOSSIER}")
file(MAKE_DIRECTORY "${DOSSIER}")
set(ENV{ORVENTA_COMMON_APPDATA} "${DOSSIER}")
execute_process(COMMAND "${PROGRAMME}" --version TIMEOUT 60
  RESULT_VARIABLE resultat OUTPUT_VARIABLE sortie ERROR_VARIABLE erreur)
if(NOT resultat EQUAL 2)
  message(FATAL_ERROR "--version: status ${resultat} instead of 2\n${sortie}${erreur}")
endif()
if(NOT erreur MATCHES "^orventa-controleur: argument inconnu : \"--version\"\nUsage : orventa-controleur" OR NOT sortie STREQUAL "")
  message(FATAL_ERROR "--version: unexpected output\nout: ${sortie}\nerr: ${erreur}")
endif()
file(GLOB_RECURSE crees "${DOSSIER}/*")
if(crees)
  message(FATAL_ERROR "--version made files: ${crees}")
endif()
# The usage is what follows the line of the fault.
string(FIND "${erreur}" "\n" fin_ligne)
math(EXPR debut_usage "${fin_ligne} + 1")
string(SUBSTRING "${erreur}" ${debut_usage} -1 usage)
execute_process(COMMAND "${PROGRAMME}" --help TIMEOUT 60
  RESULT_VARIABLE resultat OUTPUT_VARIABLE sortie ERROR_VARIABLE erreur)
file(REMOVE_RECURSE "${DOSSIER}")
if(NOT resultat EQUAL 0 OR NOT sortie STREQUAL usage OR NOT erreur STREQUAL "")
  message(FATAL_ERROR "--help: status ${resultat}\nout: ${sortie}\nerr: ${erreur}")
endif()
