#!/bin/sh
# Runs a program under a window manager (openbox) on an X server of its own: Xvfb first, on the
# first free display it finds itself (-displayfd: two runs started at once never share one, as
# they may with xvfb-run -a), then the manager, waited for until it names itself on the root window
# (a window placed, framed and given the focus by it from the program's first window on), then the
# program; the manager and the server stopped by their own ids once the program has ended, whose
# exit code the script keeps.
# usage: SousGestionnaireFenetres.sh <Xvfb> <openbox> <xprop> <width>x<height> <program> [arguments...]
nom=SousGestionnaireFenetres
serveur=$1
gestionnaire=$2
xprop=$3
taille=$4
shift 4

ecran=$(mktemp)
configuration=$(mktemp)
pid_gestionnaire=
"$serveur" -displayfd 3 -screen 0 "${taille}x24" -nolisten tcp -r 3>"$ecran" &
pid_serveur=$!

arreter() {
    [ -z "$pid_gestionnaire" ] || kill -TERM "$pid_gestionnaire" 2>/dev/null
    [ -z "$pid_gestionnaire" ] || wait "$pid_gestionnaire" 2>/dev/null
    kill -TERM "$pid_serveur" 2>/dev/null
    wait "$pid_serveur" 2>/dev/null
    rm -f "$ecran" "$configuration"
}

echec() {
    echo "$nom: $*" >&2
    arreter
    exit 1
}

# The display's number, once the server listens on it.
tours=0
until grep -q '^[0-9][0-9]*$' "$ecran" 2>/dev/null; do
    tours=$((tours + 1))
    if [ "$tours" -gt 200 ] || ! kill -0 "$pid_serveur" 2>/dev/null; then
        echec "le serveur X n'a pas démarré"
    fi
    sleep 0.05
done
DISPLAY=:$(cat "$ecran")
export DISPLAY

# No session manager to register with; the configuration is the system's with one key more, as a
# person's own may have it: Super+F11 makes the window that has the focus full screen and back (the
# system's binds no key to it).
sed 's|<keyboard>|<keyboard><keybind key="W-F11"><action name="ToggleFullscreen"/></keybind>|' \
    /etc/xdg/openbox/rc.xml >"$configuration" 2>/dev/null
grep -q ToggleFullscreen "$configuration" || echec "pas de configuration du gestionnaire de fenêtres"
"$gestionnaire" --sm-disable --config-file "$configuration" &
pid_gestionnaire=$!

tours=0
until "$xprop" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tours=$((tours + 1))
    if [ "$tours" -gt 200 ] || ! kill -0 "$pid_gestionnaire" 2>/dev/null; then
        echec "le gestionnaire de fenêtres ne s'est pas annoncé"
    fi
    sleep 0.05
done

"$@"
code=$?
arreter
exit $code
