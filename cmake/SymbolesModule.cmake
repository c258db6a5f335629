# cmake -DNM=<nm> -DMODULE=<module.so> -DSORTIE=<list> -P SymbolesModule.cmake
#   Writes the dynamic list the program is linked with: every name of the module's dynamic symbol
#   table, those it needs and those it defines too (an inline function's static object, a
#   template's member), so that the program's own copy is the one both use.
execute_process(COMMAND "${NM}" -D --format=posix "${MODULE}" OUTPUT_VARIABLE table RESULT_VARIABLE resultat)
if(NOT resultat EQUAL 0)
  message(FATAL_ERROR "nm could not read ${MODULE}")
endif()
string(REPLACE "\n" ";" lignes "${table}")
set(noms "")
foreach(ligne IN LISTS lignes)
  string(REGEX MATCH "^[^ ]+" nom "${ligne}")
  if(nom)
    # Versioned names (from outside libraries) are not the program's.
    string(FIND "${nom}" "@" arobase)
    if(arobase EQUAL -1)
      list(APPEND noms "${nom}")
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES noms)
list(JOIN noms ";\n  " corps)
file(WRITE "${SORTIE}.tmp" "{\n  ${corps};\n};\n")
file(COPY_FILE "${SORTIE}.tmp" "${SORTIE}" ONLY_IF_DIFFERENT)
file(REMOVE "${SORTIE}.tmp")
