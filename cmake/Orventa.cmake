# orv_library(<folder> [LABEL <label>] DEPS <targets...> [PUBLIC_LIBS <libs...>] [EXCLUDE <sub-folders...>])
#   Builds every .cpp under <folder> (its tests/ folders and the EXCLUDE sub-folders, libraries
#   of their own, apart) into orv_<name>, where <name> is
#   <folder> with "/" as "_", and <folder>/tests/*.cpp into orv_<name>_tests, labelled <label>
#   (by default the folder's first part) for ctest -L.
#   Each library offers TableUnites_<name>() in its Unites*.cpp: its ordered table of unit
#   initialisations.
#   With ORV_PCH, the library and its tests precompile the heavy outside headers (cmake/pch).
#   With ORV_UNITY, the library and its tests compile their sources in batches (_orv_unity).
#   With ORV_SHARED_LIBS (the sanitizer build), a shared library: see cmake/Toolchain.cmake.
function(orv_library folder)
  cmake_parse_arguments(ARG "" "LABEL" "DEPS;PUBLIC_LIBS;EXCLUDE" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/${folder})
  string(REPLACE "/" "_" name ${folder})
  if(ARG_LABEL)
    set(label ${ARG_LABEL})
  else()
    string(REGEX REPLACE "/.*" "" label ${folder})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/tests/")
  foreach(sous IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${dir}/${sous}/")
  endforeach()
  set(target orv_${name})
  if(ORV_SHARED_LIBS)
    add_library(${target} SHARED ${srcs})
  else()
    add_library(${target} STATIC ${srcs})
  endif()
  target_link_libraries(${target} PUBLIC orv_options ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
  if(ORV_PCH)
    # Outside libraries of its own may bring definitions that the shared header was not made with;
    # one that brings only what is linked (libldap) leaves it shared.
    set(owner "")
    _orv_sans_drapeaux(neutres ${ARG_PUBLIC_LIBS})
    if(neutres)
      _orv_pch_owner(owner ${ARG_DEPS})
    endif()
    if(owner)
      if(ORV_PCH_BIBLIOTHEQUES)
        target_precompile_headers(${target} REUSE_FROM ${owner})
      endif()
    else()
      if(ORV_PCH_BIBLIOTHEQUES)
        target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/Bibliotheque.h)
      endif()
      set(owner ${target})
    endif()
    set_property(TARGET ${target} PROPERTY ORV_PCH_OWNER ${owner})
  endif()
  _orv_unity(${target})
  set_property(TARGET ${target} PROPERTY ORV_FOLDER ${folder})
  set_property(TARGET ${target} PROPERTY ORV_EXCLUDE ${ARG_EXCLUDE})
  set_property(TARGET ${target} PROPERTY ORV_NAME ${name})
  set_property(TARGET ${target} PROPERTY ORV_DEPS ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY ORV_LIBRARY_ORDER ${target})

  if(ORV_TESTS)
    file(GLOB_RECURSE tsrcs CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
    foreach(sous IN LISTS ARG_EXCLUDE)
      list(FILTER tsrcs EXCLUDE REGEX "^${dir}/${sous}/")
    endforeach()
    if(tsrcs)
      set(ttarget orv_${name}_tests)
      add_executable(${ttarget} ${tsrcs})
      target_link_libraries(${ttarget} PRIVATE ${target} orv_testmain GTest::gtest GTest::gmock)
      # No fuzz coverage in the tests' own objects (cmake/Toolchain.cmake); their precompiled
      # header is made with the same flags.
      set_property(TARGET ${ttarget} PROPERTY ORV_SANS_COUVERTURE ON)
      set_property(TARGET ${ttarget} PROPERTY ORV_ESSAI ON)
      if(ORV_PCH)
        _orv_pch_essais(towner ${owner})
        target_precompile_headers(${ttarget} REUSE_FROM ${towner})
      endif()
      _orv_unity(${ttarget})
      orv_unit_tables(${ttarget} ${target})
      orv_discover_tests(${ttarget} LABELS ${label} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
  endif()
endfunction()

# _orv_unity(<target>)
#   Compiles <target>'s sources ORV_UNITY_BATCH at a time in one translation unit: the project's
#   own headers and the templates they instantiate are then compiled once per batch instead of
#   once per source, which halves the cost of a cold build. The sources of a library therefore
#   share their internal names (unnamed namespaces, static functions, using-declarations): two
#   sources of one library or test program may not define the same internal name.
function(_orv_unity target)
  if(ORV_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
      UNITY_BUILD_BATCH_SIZE ${ORV_UNITY_BATCH})
  endif()
endfunction()

# _orv_cible_pch(<name>): an object target with no code of its own, for the precompiled header
#   that others reuse; without fuzz coverage, as the objects that reuse it.
function(_orv_cible_pch name)
  set(vide ${CMAKE_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${vide} CONTENT "// Nothing: the target exists for its precompiled header.\n")
  add_library(${name} OBJECT ${vide})
  set_property(TARGET ${name} PROPERTY ORV_SANS_COUVERTURE ON)
endfunction()

# _orv_pch_essais(<out> <owner>)
#   The tests of libraries that share a precompiled header are built with the same flags, and
#   share theirs (cmake/pch/Essais.h), made without fuzz coverage like the tests' objects. It
#   belongs to a target of its own: one test program reusing another's would wait for that whole
#   program to be built.
function(_orv_pch_essais out owner)
  set(towner ${owner}_pch_tests)
  if(NOT TARGET ${towner})
    _orv_cible_pch(${towner})
    set_property(TARGET ${towner} PROPERTY ORV_ESSAI ON)
    target_link_libraries(${towner} PRIVATE ${owner} orv_testmain GTest::gtest GTest::gmock)
    target_precompile_headers(${towner} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/Essais.h)
  endif()
  set(${out} ${towner} PARENT_SCOPE)
endfunction()

# orv_test_pch(<test program> <orv libraries...>)
#   A test program declared by hand reuses the tests' precompiled header of its libraries, when
#   they share one: a single test source otherwise parses the standard library, Qt and GoogleTest
#   again for itself. Its sources are compiled in batches, as a library's tests are.
function(orv_test_pch exe)
  # Compiled as the libraries' tests are (ORV_ESSAI, cmake/Toolchain.cmake), as their header is.
  set_property(TARGET ${exe} PROPERTY ORV_ESSAI ON)
  # In batches too: its list of unit tables (orv_unit_tables) then joins its sources instead of
  # costing a sanitised compiler's start and the standard headers of its own.
  _orv_unity(${exe})
  if(ORV_PCH)
    _orv_pch_owner(owner ${ARGN})
    if(owner)
      _orv_pch_essais(towner ${owner})
      target_precompile_headers(${exe} REUSE_FROM ${towner})
    endif()
  endif()
endfunction()

# _orv_sans_drapeaux(<out> <targets...>)
#   TRUE when none of <targets> adds to a compilation (definitions, options, include folders,
#   features): only then may a library linking them reuse a precompiled header made without them.
function(_orv_sans_drapeaux out)
  foreach(t IN LISTS ARGN)
    if(NOT TARGET ${t})
      set(${out} FALSE PARENT_SCOPE)
      return()
    endif()
    foreach(p INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS INTERFACE_INCLUDE_DIRECTORIES
              INTERFACE_SYSTEM_INCLUDE_DIRECTORIES INTERFACE_COMPILE_FEATURES INTERFACE_PRECOMPILE_HEADERS)
      get_property(v TARGET ${t} PROPERTY ${p})
      if(v)
        set(${out} FALSE PARENT_SCOPE)
        return()
      endif()
    endforeach()
    # What it links may bring flags in turn; plain files (a .so) do not.
    get_property(liens TARGET ${t} PROPERTY INTERFACE_LINK_LIBRARIES)
    foreach(l IN LISTS liens)
      if(TARGET ${l})
        set(${out} FALSE PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
  set(${out} TRUE PARENT_SCOPE)
endfunction()

# _orv_pch_owner(<out> <targets...>)
#   A target compiled with exactly the flags of <targets> (it links them and adds nothing that
#   changes a compilation) can reuse their precompiled header when they all share one: gives its
#   owner, or nothing when they do not share one. A header used with other definitions or options
#   than it was made with is refused, and -Winvalid-pch under -Werror fails the build.
function(_orv_pch_owner out)
  set(owners "")
  foreach(t IN LISTS ARGN)
    set(o "")
    if(TARGET ${t})
      get_property(o TARGET ${t} PROPERTY ORV_PCH_OWNER)
    endif()
    if(NOT o)
      set(${out} "" PARENT_SCOPE)
      return()
    endif()
    list(APPEND owners ${o})
  endforeach()
  list(REMOVE_DUPLICATES owners)
  list(LENGTH owners n)
  if(n EQUAL 1)
    set(${out} ${owners} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# orv_program_pch(<executable> <orv libraries...>): the libraries' precompiled header, when shared.
function(orv_program_pch exe)
  if(ORV_PCH AND ORV_PCH_BIBLIOTHEQUES)
    _orv_pch_owner(owner ${ARGN})
    if(owner)
      target_precompile_headers(${exe} REUSE_FROM ${owner})
    endif()
  endif()
endfunction()

# Collects the orv_ libraries that <target> reaches, in the order of building.
function(_orv_collect out)
  set(seen "")
  set(todo ${ARGN})
  while(todo)
    list(POP_FRONT todo t)
    if(TARGET ${t} AND NOT t IN_LIST seen)
      get_property(folder TARGET ${t} PROPERTY ORV_FOLDER)
      if(folder)
        list(APPEND seen ${t})
        get_property(deps TARGET ${t} PROPERTY ORV_DEPS)
        list(APPEND todo ${deps})
      endif()
    endif()
  endwhile()
  get_property(order GLOBAL PROPERTY ORV_LIBRARY_ORDER)
  set(result "")
  foreach(t IN LISTS order)
    if(t IN_LIST seen)
      list(APPEND result ${t})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# _orv_tables_unites(<target> <function> <libraries...>): generates into <target> the function
#   <function> that lists the unit tables of the libraries given, in their order, which main()
#   initialises and finalises in reverse.
function(_orv_tables_unites target fonction)
  set(decls "")
  set(calls "")
  foreach(t IN LISTS ARGN)
    get_property(name TARGET ${t} PROPERTY ORV_NAME)
    string(APPEND decls "const TableUnites& TableUnites_${name}();\n")
    string(APPEND calls "  ATables.push_back(&TableUnites_${name}());\n")
  endforeach()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_unites.cpp)
  file(GENERATE OUTPUT ${file} CONTENT
"// Generated: the unit tables of ${target}, in link order.
#include \"platform/Unites.h\"
namespace orv {
${decls}
void ${fonction}(std::vector<const TableUnites*>& ATables)
{
${calls}}
} // namespace orv
")
  # Inside the target's last batch: compiled on its own, each of some sixty programs' few lines
  # cost a sanitised compiler's start and its standard headers, nearly a CPU-second.
  target_sources(${target} PRIVATE ${file})
endfunction()

# orv_unit_tables(<executable> <orv libraries...>)
#   Generates the program's list of unit tables (ListerTablesUnites), in link order.
function(orv_unit_tables exe)
  _orv_collect(libs ${ARGN})
  _orv_tables_unites(${exe} ListerTablesUnites ${libs})
endfunction()

# orv_programme_pairs(<executable> <folder> <library> [EXTRA <libraries...>])
#   The tests of <library> that start an outside peer: every source of <folder>/tests/pairs as a
#   program of its own, given the folder of the outside peers (tests/peers) at build time. The
#   caller registers it (orv_discover_tests, orv_test_ecran) with its labels.
function(orv_programme_pairs exe folder lib)
  cmake_parse_arguments(ARG "" "" "EXTRA" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/tests/pairs/*.cpp)
  add_executable(${exe} ${srcs})
  set_property(TARGET ${exe} PROPERTY ORV_SANS_COUVERTURE ON)
  target_link_libraries(${exe} PRIVATE ${lib} ${ARG_EXTRA} orv_testmain GTest::gtest)
  target_compile_definitions(${exe} PRIVATE ORV_DOSSIER_PAIRS="${CMAKE_SOURCE_DIR}/tests/peers")
  orv_unit_tables(${exe} ${lib})
  orv_test_pch(${exe} ${lib})
endfunction()

# orv_program(<name> SOURCES <files...> LIBS <orv libraries...>)
function(orv_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  orv_program_pch(${name} ${ARG_LIBS})
  _orv_unity(${name})
  orv_unit_tables(${name} ${ARG_LIBS})
endfunction()

# orv_module_ecrans(<name> PROGRAMME <program> SOURCES <files...> LIBS <orv libraries...>)
#   The module <name>.so that <program> opens at run time: the libraries of LIBS that the program
#   does not link already, with their table of units (ListerTablesUnitesModule). What the program
#   holds is found in the program when the module is opened, never copied: with static libraries
#   only the module's own archives are linked, and their outside libraries; with shared ones
#   (the sanitizer build) the module links the libraries it needs.
function(orv_module_ecrans name)
  cmake_parse_arguments(ARG "" "PROGRAMME" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  # Beside the program, where the program looks for it.
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  get_property(libs_programme TARGET ${ARG_PROGRAMME} PROPERTY LINK_LIBRARIES)
  _orv_collect(dans_programme ${libs_programme})
  _orv_collect(tous ${ARG_LIBS})
  set(propres "")
  foreach(t IN LISTS tous)
    if(NOT t IN_LIST dans_programme)
      list(APPEND propres ${t})
    endif()
  endforeach()
  if(ORV_SHARED_LIBS)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  else()
    # The archives alone, as one group: their own dependencies on the program's libraries are
    # left to the program. Their outside libraries (Qt's graphical layers...) come with them.
    set(archives "")
    set(externes "")
    foreach(t IN LISTS propres)
      list(APPEND archives $<TARGET_FILE:${t}>)
      get_property(liens TARGET ${t} PROPERTY INTERFACE_LINK_LIBRARIES)
      foreach(l IN LISTS liens)
        if(NOT l MATCHES "^orv_" OR l STREQUAL "orv_options")
          list(APPEND externes ${l})
        endif()
      endforeach()
      add_dependencies(${name} ${t})
    endforeach()
    list(REMOVE_DUPLICATES externes)
    target_link_libraries(${name} PRIVATE "-Wl,--start-group" ${archives} "-Wl,--end-group" ${externes}
                          $<TARGET_PROPERTY:orv_platform,INTERFACE_LINK_LIBRARIES>)
    # Compiled as the program's libraries are: their headers, definitions and options.
    foreach(t IN LISTS propres)
      target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:${t},INTERFACE_INCLUDE_DIRECTORIES>)
      target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:${t},INTERFACE_COMPILE_DEFINITIONS>)
    endforeach()
    # The program exports what the module finds in it, and only that (its whole table of
    # symbols would be searched by every library the service loads): the names of the module's
    # dynamic table, listed once it is linked.
    set(liste ${CMAKE_CURRENT_BINARY_DIR}/${name}.symboles)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DMODULE=$<TARGET_FILE:${name}> -DSORTIE=${liste}
              -P ${PROJECT_SOURCE_DIR}/cmake/SymbolesModule.cmake
      BYPRODUCTS ${liste} VERBATIM)
    target_link_options(${ARG_PROGRAMME} PRIVATE -Wl,--dynamic-list=${liste})
    add_custom_command(TARGET ${ARG_PROGRAMME} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DMODULE=$<TARGET_FILE:${name}> -DPROGRAMME=$<TARGET_FILE:${ARG_PROGRAMME}>
              -P ${PROJECT_SOURCE_DIR}/cmake/SymbolesModule.cmake VERBATIM)
    set_property(TARGET ${ARG_PROGRAMME} APPEND PROPERTY LINK_DEPENDS ${liste})
    add_dependencies(${ARG_PROGRAMME} ${name})
  endif()
  _orv_tables_unites(${name} ListerTablesUnitesModule ${propres})
endfunction()

# orv_fuzz_target(<name> SOURCES <files...> LIBS <orv libraries...>)
#   A reader of outside bytes, named <name> at the end of its source (ORV_CIBLE_FUZZ, tests/fuzz/
#   CiblesFuzz.h), with its seed corpus in tests/fuzz/corpus/<name>. Every reader goes into one
#   program, made by orv_fuzz_programme once all are declared: a sanitised program links in
#   several CPU-seconds, and one per reader cost more than compiling them.
function(orv_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ORV_FUZZ_NOMS ${name})
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(source ${source} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY ORV_FUZZ_SOURCES ${source})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY ORV_FUZZ_LIBS ${ARG_LIBS})
endfunction()

# orv_fuzz_programme(<program>)
#   The program of every reader declared, running the one ORV_FUZZ_CIBLE names. With ORV_FUZZ (a
#   clang build) a libFuzzer program, listed with each reader's name and corpus in
#   <build>/fuzz-targets.txt for scripts/fuzz; without it, a program that replays a corpus. In a
#   test build either one replays each reader's corpus as a test fuzz_<name>_corpus, labelled fuzz.
function(orv_fuzz_programme exe)
  get_property(noms GLOBAL PROPERTY ORV_FUZZ_NOMS)
  get_property(sources GLOBAL PROPERTY ORV_FUZZ_SOURCES)
  get_property(libs GLOBAL PROPERTY ORV_FUZZ_LIBS)
  list(REMOVE_DUPLICATES libs)
  set(sources ${sources} ${PROJECT_SOURCE_DIR}/tests/fuzz/CiblesFuzz.cpp)
  if(ORV_FUZZ)
    add_executable(${exe} ${sources})
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
    add_dependencies(orv_fuzz ${exe})
  elseif(ORV_TESTS)
    add_executable(${exe} ${sources} ${PROJECT_SOURCE_DIR}/tests/fuzz/RejouerCorpus.cpp)
  else()
    return()
  endif()
  target_link_libraries(${exe} PRIVATE ${libs})
  orv_program_pch(${exe} ${libs})
  # One batch compiles the targets in a quarter of the CPU time of one unit each; their internal
  # names must differ.
  _orv_unity(${exe})
  orv_unit_tables(${exe} ${libs})
  # The program's list of readers, as the unit tables: no registration in static constructors.
  set(decls "")
  set(elements "")
  foreach(name IN LISTS noms)
    string(APPEND decls "orv::TypeCibleFuzz CibleFuzz_${name}();\n")
    string(APPEND elements "        CibleFuzz_${name}(),\n")
  endforeach()
  set(liste ${CMAKE_CURRENT_BINARY_DIR}/${exe}_cibles.cpp)
  file(GENERATE OUTPUT ${liste} CONTENT
"// Generated: the readers of this fuzz program, in the order of their declaration.
#include \"tests/fuzz/CiblesFuzz.h\"
${decls}
std::vector<orv::TypeCibleFuzz> orv::ListerCiblesFuzz()
{
    return {
${elements}    };
}
")
  target_sources(${exe} PRIVATE ${liste})
  set(lignes "")
  foreach(name IN LISTS noms)
    set(corpus ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
    string(APPEND lignes "${name} $<TARGET_FILE:${exe}> ${corpus}\n")
    if(ORV_TESTS)
      # No mutation: every seed is run once, and a finding fails the test.
      if(ORV_FUZZ)
        add_test(NAME fuzz_${name}_corpus COMMAND ${exe} -runs=0 ${corpus})
      else()
        add_test(NAME fuzz_${name}_corpus COMMAND ${exe} ${corpus})
      endif()
      set_tests_properties(fuzz_${name}_corpus PROPERTIES LABELS fuzz ENVIRONMENT "ORV_FUZZ_CIBLE=${name}")
    endif()
  endforeach()
  if(ORV_FUZZ)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-targets.txt CONTENT "${lignes}")
  endif()
endfunction()

# orv_couverture_fuzz(<fuzz program>)
#   Called once every target is declared. libFuzzer's coverage is worth its cost (about a tenth
#   of a sanitised compilation, twice the object's size, a call at every comparison of a test
#   run) only in the objects the fuzz program links: every other library, program and test helper
#   is compiled without it (ORV_SANS_COUVERTURE), and a precompiled header shared with covered
#   libraries has a twin without it (<owner>_sans_couverture) for them.
function(orv_couverture_fuzz fuzz)
  if(NOT ORV_FUZZ OR NOT TARGET ${fuzz})
    return()
  endif()
  get_property(libs GLOBAL PROPERTY ORV_FUZZ_LIBS)
  _orv_collect(couvertes ${libs})
  _orv_cibles(cibles ${PROJECT_SOURCE_DIR})
  foreach(t IN LISTS cibles)
    get_property(type TARGET ${t} PROPERTY TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" OR t STREQUAL fuzz OR t IN_LIST couvertes)
      continue()
    endif()
    get_property(sans TARGET ${t} PROPERTY ORV_SANS_COUVERTURE)
    if(sans)
      continue()
    endif()
    set_property(TARGET ${t} PROPERTY ORV_SANS_COUVERTURE ON)
    get_property(owner TARGET ${t} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM)
    if(owner)
      get_property(owner_sans TARGET ${owner} PROPERTY ORV_SANS_COUVERTURE)
      if(NOT owner_sans)
        _orv_pch_sans_couverture(jumeau ${owner})
        set_property(TARGET ${t} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${jumeau})
        add_dependencies(${t} ${jumeau})
      endif()
    endif()
  endforeach()
endfunction()

# _orv_pch_sans_couverture(<out> <owner>): the twin of <owner>'s precompiled header without
# fuzz coverage, made with <owner>'s flags otherwise.
function(_orv_pch_sans_couverture out owner)
  set(jumeau ${owner}_sans_couverture)
  if(NOT TARGET ${jumeau})
    _orv_cible_pch(${jumeau})
    target_link_libraries(${jumeau} PRIVATE ${owner})
    get_property(entetes TARGET ${owner} PROPERTY PRECOMPILE_HEADERS)
    target_precompile_headers(${jumeau} PRIVATE ${entetes})
  endif()
  set(${out} ${jumeau} PARENT_SCOPE)
endfunction()

# _orv_cibles(<out> <folder>): the targets declared in <folder> and below.
function(_orv_cibles out dossier)
  get_property(cibles DIRECTORY ${dossier} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(sous DIRECTORY ${dossier} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS sous)
    _orv_cibles(c ${d})
    list(APPEND cibles ${c})
  endforeach()
  set(${out} ${cibles} PARENT_SCOPE)
endfunction()

# orv_discover_tests(<executable> LABELS <labels...> [ENVIRONMENT <var=value...>]
#                    [WORKING_DIRECTORY <dir>])
#   One ctest test per test program, running all of its tests in one process. A sanitised
#   program spends more than half a CPU-second starting (the sanitizers' tables, the shared
#   libraries' relocations, the unit initialisations) and as much again in the leak check at its
#   exit, more than most of its tests: one process per suite made the starts a third of the test
#   command's cost. Every test therefore leaves no state behind for the next one of its program.
#   A suite or a test on its own: <program> --gtest_filter=<suite>.* (or <suite>.<test>).
function(orv_discover_tests exe)
  cmake_parse_arguments(ARG "" "WORKING_DIRECTORY" "LABELS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_test(NAME ${exe} COMMAND ${exe} WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY})
  set_tests_properties(${exe} PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "${ARG_ENVIRONMENT}")
endfunction()

# orv_test_ecran(<name> LABELS <labels...> [ECRAN <WxHxD>] [SANS_XCB] COMMAND <command...>)
#   A test on a real X server: Xvfb on a display of its own (ORV_XVFB_RUN), no TCP, no session
#   bus (its connection would keep its buffers to the end of the process), no accessibility
#   bridge, Qt's generic theme. No key repeat (-r): on a loaded machine the typing tool can be held
#   between a key's press and its release past the repeat delay, and a repeated Escape closed the
#   next box; every server the tests start is run so. SANS_XCB leaves the platform to the program.
function(orv_test_ecran name)
  cmake_parse_arguments(ARG "SANS_XCB" "ECRAN" "LABELS;COMMAND" ${ARGN})
  if(NOT ARG_ECRAN)
    set(ARG_ECRAN 640x480x24)
  endif()
  set(env "ORV_ESSAI_XVFB=1;QT_QPA_PLATFORMTHEME=generic;QT_ACCESSIBILITY=0;DBUS_SESSION_BUS_ADDRESS=disabled:")
  if(NOT ARG_SANS_XCB)
    set(env "QT_QPA_PLATFORM=xcb;${env}")
  endif()
  add_test(NAME ${name} COMMAND ${ORV_XVFB_RUN} -a -s "-nolisten tcp -r -screen 0 ${ARG_ECRAN} -br" ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "${env}")
  # A program left to choose its platform under the X server chooses X11 too.
  orv_test_x11_pile_lente(${name})
endfunction()

# orv_test_openbox(<name> ECRAN <w>x<h> LABELS <labels> COMMAND <program> [args...]): a desktop test
# run under a window manager (openbox) on an X server of its own, where openbox, xprop and Xvfb are
# found; the program sees ORV_ESSAI_GESTIONNAIRE=1.
function(orv_test_openbox name)
  cmake_parse_arguments(ARG "" "ECRAN" "LABELS;COMMAND" ${ARGN})
  find_program(ORV_OPENBOX openbox)
  find_program(ORV_XPROP xprop)
  find_program(ORV_XVFB Xvfb)
  if(NOT (ORV_OPENBOX AND ORV_XPROP AND ORV_XVFB))
    return()
  endif()
  add_test(NAME ${name}
    COMMAND /bin/sh ${PROJECT_SOURCE_DIR}/tests/e2e/bureau/SousGestionnaireFenetres.sh ${ORV_XVFB} ${ORV_OPENBOX}
            ${ORV_XPROP} ${ARG_ECRAN} ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}"
    ENVIRONMENT "ORV_ESSAI_XVFB=1;ORV_ESSAI_GESTIONNAIRE=1;QT_QPA_PLATFORM=xcb;QT_QPA_PLATFORMTHEME=generic;QT_ACCESSIBILITY=0;DBUS_SESSION_BUS_ADDRESS=disabled:")
  orv_test_x11_pile_lente(${name})
endfunction()

# orv_test_x11_pile_lente(<tests...>): tests whose programs run on the X11 platform. That platform
# starts the session bus's thread, whose allocations in Qt's libraries a leak report follows only
# with the slow unwinder (they have no frame pointers): with the fast one, its stack stops in Qt's
# core and the bus's suppression cannot match it.
function(orv_test_x11_pile_lente)
  foreach(essai IN LISTS ARGN)
    set_property(TEST ${essai} APPEND PROPERTY ENVIRONMENT_MODIFICATION
      "ASAN_OPTIONS=string_append::fast_unwind_on_malloc=0")
  endforeach()
endfunction()
