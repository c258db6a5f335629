# cmake -DSOURCE_DIR=<root> -P CheckCatchAll.cmake
# A catch-all that neither rethrows, reports nor says why it swallows hides faults for good:
# every "catch (...)" must hold a statement or a comment giving its reason. Tests are left out:
# their forked children end in catch-alls on purpose.
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
file(GLOB_RECURSE sources "${SOURCE_DIR}/platform/*.cpp" "${SOURCE_DIR}/platform/*.h"
     "${SOURCE_DIR}/foundation/*.cpp" "${SOURCE_DIR}/foundation/*.h"
     "${SOURCE_DIR}/serialisation/*.cpp" "${SOURCE_DIR}/serialisation/*.h"
     "${SOURCE_DIR}/application/*.cpp" "${SOURCE_DIR}/application/*.h"
     "${SOURCE_DIR}/tables/*.cpp" "${SOURCE_DIR}/tables/*.h"
     "${SOURCE_DIR}/network/*.cpp" "${SOURCE_DIR}/network/*.h"
     "${SOURCE_DIR}/userbase/*.cpp" "${SOURCE_DIR}/userbase/*.h"
     "${SOURCE_DIR}/controller/*.cpp" "${SOURCE_DIR}/controller/*.h"
     "${SOURCE_DIR}/skin/*.cpp" "${SOURCE_DIR}/skin/*.h"
     "${SOURCE_DIR}/lists/*.cpp" "${SOURCE_DIR}/lists/*.h"
     "${SOURCE_DIR}/http/*.cpp" "${SOURCE_DIR}/http/*.h"
     "${SOURCE_DIR}/apps/*.cpp")
set(fautes 0)
list(FILTER sources EXCLUDE REGEX "/tests/")
foreach(source IN LISTS sources)
  file(READ "${source}" texte)
  string(REGEX MATCHALL "catch[ \t]*\\([ \t]*\\.\\.\\.[ \t]*\\)[ \t\r\n]*{[ \t\r\n]*}" vides "${texte}")
  list(LENGTH vides n)
  if(n GREATER 0)
    file(RELATIVE_PATH relatif "${SOURCE_DIR}" "${source}")
    message("${relatif}: ${n} empty catch (...) without a reason")
    math(EXPR fautes "${fautes} + ${n}")
  endif()
endforeach()
if(fautes GREATER 0)
  message(FATAL_ERROR "${fautes} silent catch-all(s): rethrow, trace, or say why in a comment")
endif()
message("conventions: no silent catch-all")
