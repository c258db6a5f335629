# Runs the program as a service, beside its screens' module, and reads which shared objects its
# process maps once it serves: Qt's graphical layer (Gui, Widgets) and what it brings (fonts,
# keyboard maps, X, EGL, GL) must be absent, and Qt Core present (the reading itself is checked).
file(REMOVE_RECURSE "${DOSSIER}")
# A display left in the environment must change nothing for a service.
include("${CMAKE_CURRENT_LIST_DIR}/RacineProgrammeEssai.cmake")
# The maps are read once the TCP port listens (state 0A in the process's view of the TCP table),
# when the service has started everything it starts; it is stopped as its manager stops it.
set(script [=[
"$1" -svc >"$2/sortie" 2>&1 &
pid=$!
port=$(printf '%04X' "$3")
n=0
while [ $n -lt 1200 ]; do
  if ! kill -0 $pid 2>/dev/null; then echo "the service ended before serving"; cat "$2/sortie"; exit 1; fi
  if grep -q "Impossible d'activer" "$2/sortie"; then kill -TERM $pid; wait $pid; cat "$2/sortie"; exit 1; fi
  if grep -q ":$port 00000000:0000 0A" /proc/$pid/net/tcp /proc/$pid/net/tcp6 2>/dev/null; then break; fi
  n=$((n + 1))
  sleep 0.1
done
cp /proc/$pid/maps "$2/maps"
kill -TERM $pid
wait $pid
[ $n -lt 1200 ] || { echo "the service did not listen"; cat "$2/sortie"; exit 1; }
]=])
execute_process(COMMAND sh -c "${script}" orv "${PROGRAMME}" "${DOSSIER}" "${port_tcp}"
                RESULT_VARIABLE resultat OUTPUT_VARIABLE sortie ERROR_VARIABLE erreur)
if(NOT resultat EQUAL 0)
  message(FATAL_ERROR "the service could not be observed (${resultat}): ${sortie}${erreur}")
endif()
file(STRINGS "${DOSSIER}/maps" lignes)
set(objets "")
foreach(ligne IN LISTS lignes)
  if(ligne MATCHES "(/[^ ]+\\.so[.0-9]*)$")
    list(APPEND objets "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES objets)
file(REMOVE_RECURSE "${DOSSIER}")
set(interdits "")
foreach(objet IN LISTS objets)
  get_filename_component(nom "${objet}" NAME)
  if(nom MATCHES "^lib(Qt6Gui|Qt6Widgets|Qt6OpenGL|Qt6XcbQpa|fontconfig|freetype|harfbuzz|xkbcommon|X11|xcb|EGL|GL|GLX|OpenGL|png16|md4c)[.-]"
     OR nom MATCHES "^orventa-ecrans\\.so$")
    list(APPEND interdits "${objet}")
  endif()
endforeach()
if(interdits)
  list(JOIN interdits "\n  " texte)
  message(FATAL_ERROR "the service maps Qt's graphical layer or what it brings:\n  ${texte}")
endif()
if(NOT objets MATCHES "libQt6Core\\.so")
  message(FATAL_ERROR "the service's maps name no Qt Core: the reading is wrong (${objets})")
endif()
