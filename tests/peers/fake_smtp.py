#!/usr/bin/python3
"""A scripted SMTP server for the client's edge cases, on 127.0.0.1 only, on a port the system
gives. --scenario: normal, proxy (a first greeting naming a proxy, then the server's), proxy_name
(one greeting, from a server whose name holds "proxy"), proxy_late (a proxy's greeting, then the
server's 0.8 s later, after the client's EHLO), helo (a
greeting without ESMTP that refuses EHLO), ehlo_split (the EHLO answer over three writes),
silence (never answers), injection (bytes after the 220 answer to STARTTLS), huge (1 MiB without
a line end), trickle (a byte every 50 ms, never a line end), trickle_tls (the start of a TLS
record, then a byte every 50 ms), mute_after_data (the first connection falls silent after its
first message's end, the others are normal), mute_always (the same, and the later connections
never greet), bytes (every reply sent a byte at a time), multiline (every reply in two lines,
"NNN-" then "NNN ", the second 0.1 s later), greeting_cr (the greeting's "\r" and "\n" in two
writes 0.2 s apart), refuse_colon (RCPT of an address holding "refuse" refused with a reply
that holds " : "), proxy_refuse (a proxy's greeting, then 0.8 s later the server's refusal, 554,
after which every command but QUIT gets 503), proxy_refuse_close (the same refusal, then the
connection closed), refuse_close (the greeting itself a refusal, 554, 0.3 s late, and the
connection closed at once), proxy_refuse_close_now (a proxy's greeting, then 0.8 s later the
server's refusal, and 0.1 s later the close, the session ended first under TLS).
--cert and --key: implicit TLS with that certificate (each write then its own record).
The commands received go to journal.txt. Prints "READY <port>" once listening.
"""
import argparse, socket, ssl, sys, threading, time

p = argparse.ArgumentParser()
p.add_argument("--scenario", default="normal")
p.add_argument("--cert")
p.add_argument("--key")
a = p.parse_args()
contexte = None
if a.cert:
    contexte = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    contexte.load_cert_chain(a.cert, a.key)
journal = open("journal.txt", "a", buffering=1)


def lignes(c):
    tampon = b""
    while True:
        while b"\r\n" not in tampon:
            d = c.recv(65536)
            if not d:
                return
            tampon += d
        ligne, tampon = tampon.split(b"\r\n", 1)
        yield ligne.decode("latin-1")


connexions = [0]
verrou = threading.Lock()


def repondre(c, reponse):
    """Sends a reply of one line as the scenario splits it."""
    sc = a.scenario
    if sc == "bytes":
        for i in range(len(reponse)):
            c.sendall(reponse[i:i + 1])
            time.sleep(0.003)
    elif sc == "multiline":
        c.sendall(reponse[:3] + b"-" + reponse[4:])
        time.sleep(0.1)
        c.sendall(reponse)
    else:
        c.sendall(reponse)


def fermer_tls(c):
    """Under TLS, the session's close_notify before the connection's close, as a server that
    ends its session properly sends it."""
    if contexte is not None:
        try:
            c.unwrap()
        except (OSError, ssl.SSLError):
            pass


def servir(c):
    sc = a.scenario
    if contexte is not None:
        try:
            c = contexte.wrap_socket(c, server_side=True)
        except (OSError, ssl.SSLError):
            c.close()
            return
    with verrou:
        connexions[0] += 1
        rang = connexions[0]
    try:
        if sc == "silence" or (sc == "mute_always" and rang > 1):
            time.sleep(30)
            return
        if sc in ("trickle", "trickle_tls"):
            if sc == "trickle_tls":
                c.sendall(b"\x16\x03\x03\x40\x00")
            for _ in range(20 * 60):
                c.sendall(b"2" if sc == "trickle" else b"\x00")
                time.sleep(0.05)
            return
            time.sleep(30)
            return
        if sc == "huge":
            c.sendall(b"220 " + b"a" * (1024 * 1024))
            time.sleep(5)
            return
        if sc in ("proxy", "proxy_late"):
            c.sendall(b"220 proxy filtrant pret\r\n")
            time.sleep(0.1 if sc == "proxy" else 0.8)
            c.sendall(b"220 essai ESMTP\r\n")
        elif sc in ("proxy_refuse", "proxy_refuse_close", "proxy_refuse_close_now"):
            c.sendall(b"220 proxy filtrant pret\r\n")
            time.sleep(0.8)
            c.sendall(b"554 5.3.2 service indisponible\r\n")
            if sc == "proxy_refuse_close":
                time.sleep(0.2)
                return
            if sc == "proxy_refuse_close_now":
                # The session's end read apart from the refusal, in the client's next read.
                time.sleep(0.1)
                fermer_tls(c)
                return
        elif sc == "refuse_close":
            time.sleep(0.3)
            c.sendall(b"554 5.3.2 service indisponible\r\n")
            fermer_tls(c)
            return
        elif sc == "proxy_name":
            c.sendall(b"220 smtp-proxy.exemple.org ESMTP\r\n")
        elif sc == "helo":
            c.sendall(b"220 essai pret\r\n")
        elif sc == "greeting_cr":
            c.sendall(b"220 essai ESMTP\r")
            time.sleep(0.2)
            c.sendall(b"\n")
        else:
            repondre(c, b"220 essai ESMTP\r\n")
        donnees = False
        for l in lignes(c):
            if donnees:
                if l == ".":
                    donnees = False
                    if sc in ("mute_after_data", "mute_always") and rang == 1:
                        time.sleep(30)
                        return
                    repondre(c, b"250 OK\r\n")
                continue
            journal.write(l + "\n")
            cmd = l.split(" ")[0].upper()
            if sc == "proxy_refuse" and cmd != "QUIT":
                c.sendall(b"503 5.5.1 Bad sequence of commands\r\n")
                continue
            if cmd == "EHLO" and sc == "helo":
                c.sendall(b"502 5.5.1 Command not implemented\r\n")
            elif cmd == "EHLO":
                if sc == "ehlo_split":
                    for morceau in (b"250-essai\r\n", b"250-SIZE 1000\r\n", b"250 HELP\r\n"):
                        c.sendall(morceau)
                        time.sleep(0.1)
                elif sc == "injection":
                    c.sendall(b"250-essai\r\n250 STARTTLS\r\n")
                else:
                    repondre(c, b"250-essai\r\n")
                    repondre(c, b"250 HELP\r\n")
            elif cmd == "RCPT" and sc == "refuse_colon" and "refuse" in l:
                c.sendall(b"550 5.1.1 Adresse : inconnue : essai\r\n")
            elif cmd == "STARTTLS":
                c.sendall(b"220 go ahead\r\n250-essai\r\n250 AUTH LOGIN\r\n")
            elif cmd == "DATA":
                donnees = True
                repondre(c, b"354 go\r\n")
            elif cmd == "QUIT":
                repondre(c, b"221 bye\r\n")
                return
            else:
                repondre(c, b"250 OK\r\n")
    except OSError:
        pass
    finally:
        c.close()


s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 0))
s.listen(8)
print("READY %d" % s.getsockname()[1], flush=True)
while True:
    c, _ = s.accept()
    threading.Thread(target=servir, args=(c,), daemon=True).start()
