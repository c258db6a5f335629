#!/usr/bin/env bash
# Writes into the folder given a test authority, a server certificate for localhost and
# 127.0.0.1, and a client certificate (clientAuth) with its key in clients/client.pem; another
# authority's client certificate goes to autres/client.pem, both readable by their owner only, as
# the TLS session demands of a key. Loopback tests only.
set -euo pipefail
d="$1"
mkdir -p "$d/clients" "$d/autres"
cd "$d"
cle() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:prime256v1 -out "$1" 2>/dev/null; }
autorite() { cle "$1.key"; openssl req -x509 -new -key "$1.key" -out "$1.pem" -days 2 -subj "/CN=$2" 2>/dev/null; }
signe() { # name, CN, authority, extensions
  cle "$1.key"
  openssl req -new -key "$1.key" -out "$1.csr" -subj "/CN=$2" 2>/dev/null
  printf '%b' "$4" > "$1.ext"
  openssl x509 -req -in "$1.csr" -CA "$3.pem" -CAkey "$3.key" -CAcreateserial -out "$1.pem" -days 2 -extfile "$1.ext" 2>/dev/null
}
autorite ca "Autorite Essai"
autorite autreca "Autre Autorite"
signe serveur localhost ca "subjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\n"
signe autrenom ailleurs.invalid ca "subjectAltName=DNS:ailleurs.invalid\nextendedKeyUsage=serverAuth\n"
signe client "Client Essai" ca "extendedKeyUsage=clientAuth\n"
signe autreclient "Autre Client" autreca "extendedKeyUsage=clientAuth\n"
cat client.pem client.key > clients/client.pem
cat autreclient.pem autreclient.key > autres/client.pem
chmod 600 clients/client.pem autres/client.pem
echo "certificates in $d"
