# Compiler launcher, warnings and sanitizers shared by every target.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # ccache caches a compilation that uses a precompiled header only when told to overlook what it
  # cannot see through one (defines and time macros) and the header's fresh timestamps.
  set(ORV_CCACHE env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ORV_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${ORV_CCACHE})
endif()

# Our static libraries are only ever linked inside their build tree: a thin archive names its
# objects instead of copying them, and a sanitised object weighs tens of megabytes.
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

add_library(orv_options INTERFACE)
# lld links a sanitised test program in a third of the CPU time of the default linker, and a
# build links some fifty of them.
find_program(ORV_LLD ld.lld)
if(ORV_LLD)
  target_link_options(orv_options INTERFACE -fuse-ld=lld)
endif()
target_compile_options(orv_options INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(NOT ORV_SANITIZE AND NOT ORV_FUZZ)
  # Each function in a section of its own, so that the program's link can gather the functions
  # the service runs (apps/controleur/fonctions-service.txt) rather than keep the order of the
  # objects, where they lay among the others and every 64 KiB of code the system maps around
  # a page touched stayed resident.
  target_compile_options(orv_options INTERFACE -ffunction-sections)
endif()
if(ORV_WERROR)
  target_compile_options(orv_options INTERFACE -Werror)
endif()
if(ORV_SANITIZE)
  set(ORV_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_compile_options(orv_options INTERFACE ${ORV_SAN_FLAGS})
  target_link_options(orv_options INTERFACE ${ORV_SAN_FLAGS})
  # A test's own objects (ORV_ESSAI) leave out the null and alignment checks, two thirds of what
  # the undefined-behaviour checks add to their compilation (a fifth of it): the address
  # sanitizer reports a null access as it happens, and the libraries, whose code reads the
  # frames and files, keep both.
  target_compile_options(orv_options INTERFACE
    $<$<BOOL:$<TARGET_PROPERTY:ORV_ESSAI>>:-fno-sanitize=alignment,null>)
  # Every check of the sanitizers keeps a record that points at its file's name: a position-
  # independent test program carried two million relocations that the loader applied at each of
  # its starts, most of a test's cost when ctest starts one process per test. The shipped program
  # is not built here and stays position-independent.
  target_link_options(orv_options INTERFACE $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
  # A sanitizer's report names functions, files and lines, inlined frames included: line tables
  # hold all of it, for an eighth less compile time than full debug information. A debugger's
  # view of the variables comes back with -DORV_SAN_FULL_DEBUG=ON.
  option(ORV_SAN_FULL_DEBUG "Full debug information in the sanitizer build" OFF)
  if(NOT ORV_SAN_FULL_DEBUG AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(orv_options INTERFACE -gline-tables-only)
  endif()
endif()
# The sanitizer build makes its project libraries shared: each of its some fifty programs then
# links only its own objects, where with static libraries every one of them copied the sanitised
# objects of all the libraries it reaches (a third of a build's links' CPU time went to writing
# programs of a hundred megabytes and more). Every object is position-independent there, so that
# a precompiled header serves libraries, test helpers and programs alike. The release stays
# static: the program shipped is one file, with its screens' module beside it.
option(ORV_SHARED_LIBS "Build the project's libraries as shared libraries (the sanitizer build)" OFF)
if(ORV_SHARED_LIBS)
  target_compile_options(orv_options INTERFACE -fPIC)
endif()
target_include_directories(orv_options INTERFACE ${PROJECT_SOURCE_DIR})
if(ORV_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # A batch includes its sources: gcc would take a test's fixture in an unnamed namespace, with
  # its tests outside it, for a type of a header shared between sources.
  target_compile_options(orv_options INTERFACE -Wno-subobject-linkage)
endif()
if(ORV_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Without its build time inside, clang's precompiled header hashes the same from one build to
  # the next, and ccache can reuse what was compiled with it.
  target_compile_options(orv_options INTERFACE "SHELL:-Xclang -fno-pch-timestamp")
endif()
if(ORV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ORV_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # Coverage for libFuzzer in every object, so that the fuzz targets link the very library
  # objects the tests run: the test build is the fuzz build, and nothing is compiled twice.
  # libFuzzer itself is linked into the fuzz targets alone.
  # A test program's own objects (ORV_SANS_COUVERTURE) are linked into no fuzz target: their
  # coverage cost about 30 % of their compilation and told libFuzzer nothing.
  target_compile_options(orv_options INTERFACE
    $<$<NOT:$<BOOL:$<TARGET_PROPERTY:ORV_SANS_COUVERTURE>>>:-fsanitize=fuzzer-no-link>)
  if(NOT ORV_SANITIZE)
    # A fuzz build of its own (optimised, for long runs). Line tables are all that a crash report
    # needs (functions, files, lines, inlined frames); full debug information would cost a third
    # of the build.
    set(ORV_FUZZ_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
      -gline-tables-only)
    target_compile_options(orv_options INTERFACE ${ORV_FUZZ_FLAGS})
    target_link_options(orv_options INTERFACE -fsanitize=address,undefined)
  endif()
endif()
