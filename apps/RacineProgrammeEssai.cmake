# Included by the scripts that run the program in a root of their own (DOSSIER): its folders, the
# variables that point the program at them, no display, and in its machine hive ports of its own
# with its presence request kept on the loopback. The ports are ones nothing on the machine uses
# when it starts, below the range the system hands out to outgoing connections (32768 and up by
# default): a loaded machine's loopback clients take ports there faster than a look at the
# tables can see. Sets port_tcp and port_udp.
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
set(ENV{QT_QPA_PLATFORM} "offscreen")
unset(ENV{NOTIFY_SOCKET})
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
