#!/bin/sh
# The real controller on the X server xvfb-run gave: its login typed by xdotool as a person
# would (ASCII only: xdotool remaps keys for other characters, and does not type them reliably),
# then the window whose name ends with "connecté", the site's first mail profile made in its
# window, SIGTERM, and exit code 0.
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

# "Internet" > "Gérer les profils de messagerie" on a site without a mail profile: the window
# opens, empty (it once showed nothing, the grid's error on the standard error alone); a first
# profile typed on its creation row through the X server, then "Valider".
"$xdotool" windowfocus --sync "$principale" || echec "focus refusé"
"$xdotool" mousemove --window "$principale" 78 9 click 1
sleep 0.5
"$xdotool" key --delay 100 Down Down Return
profils=$(timeout 30 "$xdotool" search --sync --onlyvisible --name '^Gestion des profils de messagerie$' | head -n 1)
[ -n "$profils" ] || echec "pas de fenêtre « Gestion des profils de messagerie »"
"$xdotool" windowfocus --sync "$profils" || echec "focus refusé"
# The creation row, first below the list's title row.
"$xdotool" mousemove --window "$profils" 90 65 click 1
sleep 0.5
"$xdotool" type --delay 30 "Bureau"
"$xdotool" key Return
sleep 0.5
# "Valider", at the right of the row of buttons.
"$xdotool" mousemove --window "$profils" 580 347 click 1
tours=0
while "$xdotool" search --onlyvisible --name '^Gestion des profils de messagerie$' >/dev/null 2>&1; do
    tours=$((tours + 1))
    [ "$tours" -le $((borne * 10)) ] || echec "la fenêtre des profils reste ouverte"
    sleep 0.1
done
grep -rqs "<NOM>Bureau</NOM>" "$ORVENTA_COMMON_APPDATA" || echec "le profil « Bureau » n'est pas gardé"
echo "e2e_bureau_xdotool: profil de messagerie « Bureau » créé"

arreter_programme
