# A run's root made afresh: the folders the environment names, a base whose super user has
# MOT_DE_PASSE, free loopback ports in the machine hive.
foreach(v RACINE OUTIL MOT_DE_PASSE)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "${v} manque")
  endif()
endforeach()
file(REMOVE_RECURSE ${RACINE})
foreach(d donnees verrous tmp unites xdg/donnees xdg/config)
  file(MAKE_DIRECTORY ${RACINE}/${d})
endforeach()
foreach(commande "creer;${MOT_DE_PASSE}" "ports-boucle")
  execute_process(COMMAND ${OUTIL} ${commande} RESULT_VARIABLE code OUTPUT_VARIABLE sortie ERROR_VARIABLE sortie)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "orventa-base-essai ${commande}: ${code}\n${sortie}")
  endif()
endforeach()
# The run's pkexec, first on its PATH: it records what it is handed, one argument a line, and
# changes nothing on the machine.
file(MAKE_DIRECTORY ${RACINE}/bin)
file(WRITE ${RACINE}/bin/pkexec
  "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '${RACINE}/pkexec.txt'\nexit 0\n")
file(CHMOD ${RACINE}/bin/pkexec PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
