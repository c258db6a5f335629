# Runs the program as a service, beside its screens' module, and reads which shared objects its
# process maps once it serves: Qt's graphical layer (Gui, Widgets) and what it brings (fonts,
# keyboard maps, X, EGL, GL) must be absent, and Qt Core present (the reading itself is checked).
file(REMOVE_RECURSE "${DOSSIER}")
foreach(dossier donnees unites verrous tmp xdg/donnees xdg/config)
  file(MAKE_DIRECTORY "${DOSSIER}/${dossier}")
endforeach()
set(ENV{ORVENTA_COMMON_APPDATA} "${DOSSIER}/donnees")
set(ENV{ORVENTA_SYSTEMD_UNIT_DIR} "${DOSSIER}/unites")
set(ENV{ORVENTA_LOCK_DIR} "${DOSSIER}/verrous")
set(ENV{ORVENTA_REGISTRY_MACHINE} "${DOSSIER}/machine.ini")
set(ENV{ORVENTA_REGISTRY_USER} "${DOSSIER}/utilisateur.ini")
set(ENV{TEMP} "${DOSSIER}/tmp")
set(ENV{XDG_DATA_HOME} "${DOSSIER}/xdg/donnees")
set(ENV{XDG_CONFIG_HOME} "${DOSSIER}/xdg/config")
# A display in the environment must change nothing for a service.
set(ENV{QT_QPA_PLATFORM} "offscreen")
unset(ENV{NOTIFY_SOCKET})
# Ports of its own that nothing on the machine uses when it starts, below the range the system
# hands out to outgoing connections (32768 and up by default): a loaded machine's loopback
# clients take ports there faster than a look at the tables can see.
set(tables "")
foreach(table tcp tcp6 udp udp6)
  if(EXISTS /proc/net/${table})
    file(READ /proc/net/${table} contenu)
    string(APPEND tables "${contenu}")
  endif()
endforeach()
foreach(essai RANGE 50)
  string(RANDOM LENGTH 4 ALPHABET 0123456789 hasard)
  math(EXPR port_tcp "20000 + ${hasard} % 12000")
  math(EXPR port_udp "${port_tcp} + 1")
  math(EXPR hex_tcp "${port_tcp}" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR hex_udp "${port_udp}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${hex_tcp}" 2 -1 hex_tcp)
  string(SUBSTRING "${hex_udp}" 2 -1 hex_udp)
  string(TOUPPER "${hex_tcp}" hex_tcp)
  string(TOUPPER "${hex_udp}" hex_udp)
  if(NOT tables MATCHES ":${hex_tcp} " AND NOT tables MATCHES ":${hex_udp} ")
    break()
  endif()
endforeach()
file(WRITE "${DOSSIER}/machine.ini"
"[Software]
Tramontis\\Orventa\\Controleur\\Connexion\\Port%20UDP%20Serveur=${port_udp}
Tramontis\\Orventa\\Controleur\\Connexion\\Port%20TCP%20Serveur=${port_tcp}
Tramontis\\Orventa\\Controleur\\Connexion\\Adresse%20Diffusion%20UDP=127.0.0.1
")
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
