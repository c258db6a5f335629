#!/bin/sh
# The real controller on the X server xvfb-run gave: its login typed by xdotool as a person
# would (ASCII only: xdotool remaps keys for other characters, and does not type them reliably),
# then the window whose name ends with "connecté", SIGTERM, and exit code 0.
#   FumeeXdotool.sh <orventa-controleur> <xdotool>, the password in ORV_E2E_MOT_DE_PASSE_SPR.
# Every wait is bounded; the controller is stopped by its own id whatever happens.
set -u
programme=$1
xdotool=$2
borne=120

"$programme" &
pid=$!
nom=e2e_bureau_xdotool
. "$(dirname "$0")/ProgrammeEssai.sh"

# The login shows over the window; without a window manager it is given the focus by hand.
fenetre=$(timeout "$borne" "$xdotool" search --sync --onlyvisible --name '^Identification$' | head -n 1)
[ -n "$fenetre" ] || echec "pas de fenêtre « Identification »"
"$xdotool" windowfocus --sync "$fenetre" || echec "focus refusé"
# The focus is in the password (the login is fixed on SPR); Enter moves it to "Valider", Enter
# again validates.
"$xdotool" type --delay 30 "$ORV_E2E_MOT_DE_PASSE_SPR" || echec "saisie refusée"
"$xdotool" key Return
"$xdotool" key Return

principale=$(timeout "$borne" "$xdotool" search --sync --onlyvisible --name 'connecté$' | head -n 1)
[ -n "$principale" ] || echec "pas de fenêtre dont le nom finit par « connecté »"
echo "e2e_bureau_xdotool: $("$xdotool" getwindowname "$principale")"

arreter_programme
