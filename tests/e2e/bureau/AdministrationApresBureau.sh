#!/bin/sh
# After the desktop run, the same root served as a service with its remote administration
# switched on at a free port of the loopback (the hosted installation's own way, root only):
# a SOAP call of the super user lists the data servers, the planning the path added among them.
# SIGTERM then stops the service with exit code 0.
#   AdministrationApresBureau.sh <orventa-controleur>, the password in ORV_E2E_MOT_DE_PASSE_SPR.
# Every wait is bounded; the service is stopped by its own id whatever happens. Exit 77: skipped.
set -u
programme=$1
borne=120

if [ "$(id -u)" -ne 0 ]; then
    echo "e2e_bureau_administration: the hosted installation is run by root only" >&2
    exit 77
fi
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
[ -n "$port" ] || { echo "e2e_bureau_administration: pas de port libre" >&2; exit 1; }
"$programme" INSTALLATION_HB "CIHB1;GAIH_Aucune;;127.0.0.1;$port;" ||
    { echo "e2e_bureau_administration: installation hébergée refusée" >&2; exit 1; }

"$programme" -svc &
pid=$!
nom=e2e_bureau_administration
. "$(dirname "$0")/ProgrammeEssai.sh"

url="http://127.0.0.1:$port/ov/administration/controleur/PortInfosServeurs"
espace="urn:OVSvcAdminControleur-PortInfosServeurs"
# soap OPERATION [ARGUMENTS]: the answer, status line and headers first; curl's code in $?.
soap() {
    curl -s -i -H 'Expect:' -H 'Content-Type: text/xml; charset=utf-8' \
        -H "SOAPAction: \"$espace#$1\"" -u "SPR:$ORV_E2E_MOT_DE_PASSE_SPR" \
        --data-binary "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body><p:$1 xmlns:p=\"$espace\">${2:-}</p:$1></soap:Body></soap:Envelope>" \
        "$url"
}
# The service answers once it listens: until then curl cannot connect (code 7).
tours=0
while :; do
    vivant || echec "le service a pris fin avant de répondre"
    reponse=$(soap GetListeServeurDonnees)
    [ $? -eq 7 ] || break
    tours=$((tours + 1))
    [ "$tours" -le $((borne * 10)) ] || echec "pas de réponse sur le port $port"
    sleep 0.1
done
echo "$reponse" | head -n 1 | grep -q '^HTTP/1.1 200' || echec "réponse : $reponse"
# The data servers by GUID: the base's own and the planning the path added.
guids=$(echo "$reponse" | grep -o '{[0-9A-F-]*}')
[ "$(echo "$guids" | grep -c .)" -eq 2 ] || echec "deux serveurs de données attendus : $reponse"
trouve=""
for guid in $guids; do
    infos=$(soap GetInfosServeurDonnees "<AGUID xsi:type=\"xsd:string\">$guid</AGUID>")
    echo "$infos" | head -n 1 | grep -q '^HTTP/1.1 200' || echec "réponse pour $guid : $infos"
    echo "$infos" | grep -q '>Planning B<' && trouve=$guid
done
[ -n "$trouve" ] || echec "« Planning B » parmi aucun des serveurs de données"
echo "e2e_bureau_administration: GetListeServeurDonnees liste « Planning B » ($trouve)"

arreter_programme
