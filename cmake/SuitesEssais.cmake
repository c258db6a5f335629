# Loaded by ctest (through orv_discover_tests' include file): lists a test program's suites and
# writes one ctest test per suite.

# orv_ecrire_suites(<program> <output> <labels> <environment> <working directory>)
function(orv_ecrire_suites programme sortie labels environnement dossier)
  execute_process(COMMAND "${programme}" --gtest_list_tests
    WORKING_DIRECTORY "${dossier}"
    TIMEOUT 120
    RESULT_VARIABLE statut
    OUTPUT_VARIABLE liste
    ERROR_VARIABLE erreurs)
  if(NOT statut EQUAL 0)
    # A test that always fails says why, rather than tests that silently vanish.
    file(WRITE "${sortie}.tmp" "add_test([==[${programme}_LIST_FAILED]==] [==[${programme}]==] --gtest_list_tests)\n")
    file(RENAME "${sortie}.tmp" "${sortie}")
    message(WARNING "${programme} --gtest_list_tests: ${statut}\n${erreurs}")
    return()
  endif()
  string(REPLACE ";" "\\;" liste "${liste}")
  string(REPLACE "\n" ";" lignes "${liste}")
  set(contenu "")
  foreach(ligne IN LISTS lignes)
    # A suite starts a line ("Suite.", "Prefix/Suite/0.  # TypeParam = int"); its tests are indented.
    if(ligne MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( +#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      string(APPEND contenu
        "add_test([==[${suite}]==] [==[${programme}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${dossier}]==]"
        " LABELS [==[${labels}]==] ENVIRONMENT [==[${environnement}]==])\n")
    endif()
  endforeach()
  # Written whole, then renamed: two ctest runs at once never read half a list.
  file(WRITE "${sortie}.tmp" "${contenu}")
  file(RENAME "${sortie}.tmp" "${sortie}")
endfunction()
