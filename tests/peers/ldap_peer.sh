#!/usr/bin/env bash
# A directory server for one test, in the current folder (the test's temporary one):
#   ldap_peer.sh DATA.ldif [--sizelimit N [--prtotal M]] [--tls CERTDIR NAME]
# loads DATA.ldif offline under "dc=essai" (core, cosine, inetOrgPerson and the test schema),
# starts Debian's slapd on free loopback ports (ldap://, and ldaps:// with --tls, whose port goes
# to the file "ldaps.port"; StartTLS with CERTDIR/ca.pem, NAME.pem and NAME.key), prints
# "READY <port>" and stops slapd when it is told to stop. Run as root, slapd runs as nobody.
# No administrator and no password of its own: the data is loaded offline.
set -euo pipefail
ici=$(cd "$(dirname "$0")" && pwd)
donnees=$1; shift
limite=""
total=unlimited
tls_dossier=""
tls_nom=""
while [ $# -gt 0 ]; do
  case "$1" in
    --sizelimit) limite=$2; shift 2 ;;
    --prtotal) total=$2; shift 2 ;;
    --tls) tls_dossier=$2; tls_nom=$3; shift 3 ;;
    *) echo "ldap_peer.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
for p in /usr/sbin/slapd /usr/sbin/slapadd /usr/bin/ldapsearch; do
  [ -x "$p" ] || { echo "ldap_peer.sh: $p is missing (scripts/install-deps installs slapd and ldap-utils)" >&2; exit 1; }
done
d=$(pwd)
mkdir -p "$d/db"
# Copied beside the data: slapd may run as a user that cannot reach the source tree.
cp "$ici/orventa-essai.schema" "$d/orventa-essai.schema"
{
  echo "include /etc/ldap/schema/core.schema"
  echo "include /etc/ldap/schema/cosine.schema"
  echo "include /etc/ldap/schema/inetorgperson.schema"
  echo "include $d/orventa-essai.schema"
  echo "modulepath /usr/lib/ldap"
  echo "moduleload back_mdb"
  echo "pidfile $d/slapd.pid"
  echo "argsfile $d/slapd.args"
  echo "loglevel 0"
  if [ -n "$limite" ]; then
    echo "sizelimit size.soft=$limite size.hard=$limite size.prtotal=$total"
  fi
  if [ -n "$tls_dossier" ]; then
    cp "$tls_dossier/ca.pem" "$d/ca.pem"
    cp "$tls_dossier/$tls_nom.pem" "$d/serveur.pem"
    cp "$tls_dossier/$tls_nom.key" "$d/serveur.key"
    chmod 600 "$d/serveur.key"
    echo "TLSCACertificateFile $d/ca.pem"
    echo "TLSCertificateFile $d/serveur.pem"
    echo "TLSCertificateKeyFile $d/serveur.key"
  fi
  echo "database mdb"
  echo "maxsize 1073741824"
  echo "dbnosync"
  echo 'suffix "dc=essai"'
  echo "directory $d/db"
} > "$d/slapd.conf"
/usr/sbin/slapadd -q -f "$d/slapd.conf" -l "$donnees" > "$d/slapadd.txt" 2>&1 || { cat "$d/slapadd.txt" >&2; exit 1; }

lancer=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody:nogroup "$d"
  nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  # A temporary folder under a private home stays out of nobody's reach: root runs it then.
  if "${nobody[@]}" test -r "$d/slapd.conf" -a -w "$d/db"; then
    lancer=("${nobody[@]}")
  fi
fi
pid=""
arreter() { [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; exit 0; }
trap arreter TERM INT
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null || true' EXIT
for essai in $(seq 1 30); do
  port=$((20000 + RANDOM % 30000))
  urls="ldap://127.0.0.1:$port/"
  if [ -n "$tls_dossier" ]; then
    port_tls=$((port + 1))
    urls="$urls ldaps://127.0.0.1:$port_tls/"
  fi
  "${lancer[@]}" /usr/sbin/slapd -d 0 -h "$urls" -f "$d/slapd.conf" > "$d/slapd.txt" 2>&1 &
  pid=$!
  for _ in $(seq 1 200); do
    if ! kill -0 "$pid" 2>/dev/null; then pid=""; break; fi
    if ldapsearch -x -LLL -H "ldap://127.0.0.1:$port/" -b "" -s base "(objectClass=*)" 1.1 >/dev/null 2>&1; then
      [ -n "$tls_dossier" ] && echo "$port_tls" > "$d/ldaps.port"
      echo "READY $port"
      wait "$pid" || true
      exit 0
    fi
    sleep 0.05
  done
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  pid=""
done
echo "ldap_peer.sh: slapd did not start" >&2
cat "$d/slapd.txt" >&2
exit 1
