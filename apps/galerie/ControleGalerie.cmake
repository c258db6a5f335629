# cmake -DPROGRAMME=<orv-galerie> -DSORTIE=<folder> -DPAGES=<a,b> -P ControleGalerie.cmake
# The folder is emptied first: a file left by an earlier run would prove nothing.
file(REMOVE_RECURSE "${SORTIE}")
execute_process(COMMAND "${PROGRAMME}" --sortie "${SORTIE}" --pages "${PAGES}" --controle
                RESULT_VARIABLE resultat)
if(NOT resultat EQUAL 0)
  message(FATAL_ERROR "orv-galerie --controle answered ${resultat}")
endif()
