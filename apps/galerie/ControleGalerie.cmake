# cmake -DPROGRAMME=<orv-galerie> -DSORTIE=<folder> -DPAGES=<a,b> [-DOPTIONS=--contraste] -P ControleGalerie.cmake
# Each run writes into a fresh folder of its own, which takes the place of <folder> once checked:
# two runs of one check on the same build (two ctest runs at once) emptied each other's folder
# while the other was writing or reading it back. A file left by an earlier run proves nothing.
string(TIMESTAMP instant "%s%f" UTC)
string(RANDOM LENGTH 8 jeton)
set(travail "${SORTIE}.${instant}${jeton}")
file(REMOVE_RECURSE "${travail}")
execute_process(COMMAND "${PROGRAMME}" --sortie "${travail}" --pages "${PAGES}" --controle ${OPTIONS}
                RESULT_VARIABLE resultat OUTPUT_VARIABLE sortie ERROR_VARIABLE erreurs)
# What the program said stays beside its pictures, so that a failure seen once can be read after.
file(WRITE "${travail}/controle.log" "${sortie}${erreurs}")
message("${sortie}${erreurs}")
file(REMOVE_RECURSE "${SORTIE}")
file(RENAME "${travail}" "${SORTIE}" RESULT renomme)
if(NOT renomme EQUAL 0)
  # Another run's pictures took the place first: they are as good as these.
  file(REMOVE_RECURSE "${travail}")
endif()
if(NOT resultat EQUAL 0)
  message(FATAL_ERROR "orv-galerie --controle answered ${resultat}")
endif()
