#!/usr/bin/python3
"""HTTP or HTTPS test server on 127.0.0.1 only, on a port the system gives.

Serves three things:
- the SMS gateway: POST on /requetes_entrantes/*, /4DACTION/*: the body is descrambled with
  --marker/--seed/--mult/--add, written clear to <out>/journal.txt (one line "PATH <xml>"),
  and answered by --sms-mode: "ok" (REPONSE --reponse, MESSAGE --message, --sms-count SMS
  answers, scrambled), "unscrambled" (the answer in clear), "short" (2 bytes), "huge"
  (--huge-size bytes after the marker); --sms-status N answers an error page with that status;
- the update service: POST /soapInfos.php answers a SOAP envelope whose Reponse is the file
  --maj-answer (empty answer without it); the request goes to <out>/soap.txt;
- files: GET /fichiers/NAME serves --files/NAME.
--cert/--key: HTTPS. Prints "READY <port>" once listening.
"""
import argparse, os, signal, socket, ssl, sys, threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from xml.sax.saxutils import escape

p = argparse.ArgumentParser()
p.add_argument("--cert"); p.add_argument("--key")
p.add_argument("--out", default=".")
p.add_argument("--files", default=".")
p.add_argument("--marker", default="OVSM")
p.add_argument("--seed", type=lambda x: int(x, 0), default=0x5A3C)
p.add_argument("--mult", type=lambda x: int(x, 0), default=0x6F1D)
p.add_argument("--add", type=lambda x: int(x, 0), default=0x3B27)
p.add_argument("--sms-mode", default="ok", choices=["ok", "unscrambled", "short", "huge"])
p.add_argument("--reponse", default="0")
p.add_argument("--message", default="")
p.add_argument("--version", default="3.0")
p.add_argument("--sms-count", type=int, default=0)
p.add_argument("--huge-size", type=int, default=8 << 20)
p.add_argument("--maj-answer")
p.add_argument("--sms-status", type=int, default=200)
a = p.parse_args()
verrou = threading.Lock()


def brouiller(data, crypter):
    cle = a.seed
    sortie = bytearray(len(data))
    for i, b in enumerate(data):
        r = b ^ (cle >> 8)
        sortie[i] = r
        c = r if crypter else b
        cle = ((cle + c) * a.mult + a.add) & 0xFFFF
    return bytes(sortie)


def journal(nom, ligne):
    with verrou, open(os.path.join(a.out, nom), "a", encoding="utf-8") as f:
        f.write(ligne + "\n")


class Gestion(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def repondre(self, corps, type_="application/octet-stream", statut=200):
        self.send_response(statut)
        self.send_header("Content-Type", type_)
        self.send_header("Content-Length", str(len(corps)))
        self.end_headers()
        self.wfile.write(corps)

    def do_GET(self):
        if not self.path.startswith("/fichiers/"):
            return self.repondre(b"absent", "text/plain", 404)
        nom = os.path.basename(self.path[len("/fichiers/"):])
        chemin = os.path.join(a.files, nom)
        if not os.path.isfile(chemin):
            return self.repondre(b"absent", "text/plain", 404)
        taille = os.path.getsize(chemin)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(taille))
        self.end_headers()
        with open(chemin, "rb") as f:
            while True:
                bloc = f.read(1 << 20)
                if not bloc:
                    break
                self.wfile.write(bloc)

    def do_POST(self):
        corps = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if self.path == "/soapInfos.php":
            journal("soap.txt", self.headers.get("SOAPAction", "") + " " + corps.decode("utf-8", "replace"))
            reponse = ""
            if a.maj_answer:
                with open(a.maj_answer, encoding="utf-8") as f:
                    reponse = f.read()
            env = ('<?xml version="1.0" encoding="UTF-8"?><SOAP-ENV:Envelope '
                   'xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" xmlns:ns1="urn:InfosDynamiques">'
                   '<SOAP-ENV:Body><ns1:DemanderURLMiseAJourResponse><return><Reponse>%s</Reponse></return>'
                   '</ns1:DemanderURLMiseAJourResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>' % escape(reponse))
            return self.repondre(env.encode("utf-8"), "text/xml")
        marqueur = a.marker.encode("latin-1")
        clair = brouiller(corps[4:], False) if corps[:4] == marqueur else b"?"
        journal("journal.txt", self.path + " " + clair.decode("latin-1").replace("\n", " "))
        if a.sms_status != 200:
            return self.repondre(b"<html>erreur</html>", "text/html", a.sms_status)
        if a.sms_mode == "short":
            return self.repondre(b"OV")
        if a.sms_mode == "huge":
            return self.repondre(marqueur + b"x" * a.huge_size)
        sms = "".join('<SMS VMSMID="r%d" TEL="06%08d" STATUT="%d" ERREUR="" COUT="0.05">texte %d</SMS>'
                      % (i, i, 2, i) for i in range(1, a.sms_count + 1))
        xml = ('<?xml version="1.0" encoding="ISO-8859-1"?><ISMS VERSION="%s"><MESSAGE>%s</MESSAGE>'
               '<REPONSE>%s</REPONSE>%s</ISMS>' % (a.version, escape(a.message), a.reponse, sms)).encode("latin-1")
        if a.sms_mode == "unscrambled":
            return self.repondre(xml)
        return self.repondre(marqueur + brouiller(xml, True))


serveur = ThreadingHTTPServer(("127.0.0.1", 0), Gestion)
serveur.daemon_threads = True
if a.cert:
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(a.cert, a.key)
    serveur.socket = ctx.wrap_socket(serveur.socket, server_side=True)
signal.signal(signal.SIGTERM, lambda *x: os._exit(0))
print("READY %d" % serveur.server_address[1], flush=True)
serveur.serve_forever()
