#!/bin/sh
# Runs a program under a window manager (openbox) on the X server that xvfb-run gave ($DISPLAY):
# the manager first, waited for until it names itself on the root window (a window placed, framed
# and given the focus by it from the program's first window on), then the program; the manager
# stopped by its own id once the program has ended, whose exit code the script keeps.
# usage: SousGestionnaireFenetres.sh <openbox> <xprop> <program> [arguments...]
nom=SousGestionnaireFenetres
gestionnaire=$1
xprop=$2
shift 2

# No session manager to register with; the configuration is the system's (XDG_CONFIG_HOME is the
# run's own root, without one).
"$gestionnaire" --sm-disable &
pid_gestionnaire=$!

arreter_gestionnaire() {
    kill -TERM "$pid_gestionnaire" 2>/dev/null
    wait "$pid_gestionnaire" 2>/dev/null
}

tours=0
until "$xprop" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tours=$((tours + 1))
    if [ "$tours" -gt 200 ] || ! kill -0 "$pid_gestionnaire" 2>/dev/null; then
        echo "$nom: le gestionnaire de fenêtres ne s'est pas annoncé" >&2
        arreter_gestionnaire
        exit 1
    fi
    sleep 0.05
done

"$@"
code=$?
arreter_gestionnaire
exit $code
