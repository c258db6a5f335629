#!/usr/bin/python3
"""SMTP test server over aiosmtpd, on 127.0.0.1 only, on a port the system gives.

--mode starttls|implicit|plain, one account (--user/--password), --refuse ADDR (refused at
RCPT, repeatable), --auth-in-clear (offer AUTH without TLS: lets a test see a client that
would authenticate in clear), --ident TEXT (the greeting's words; aiosmtpd's own default names
no ESMTP), --require-starttls (refuses mail before STARTTLS). Each message is written to <out>/N.json, parsed back with the
email package; the commands seen go to <out>/journal.txt. Prints "READY <port>" once listening.
"""
import argparse, asyncio, email, email.header, email.policy, json, os, signal, socket, ssl, sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

p = argparse.ArgumentParser()
p.add_argument("--mode", choices=["starttls", "implicit", "plain"], default="starttls")
p.add_argument("--cert"); p.add_argument("--key")
p.add_argument("--user", default="compte"); p.add_argument("--password", default="secret")
p.add_argument("--refuse", action="append", default=[])
p.add_argument("--auth-in-clear", action="store_true")
p.add_argument("--out", default=".")
p.add_argument("--ident", default="ESMTP essai")
p.add_argument("--require-starttls", action="store_true")
a = p.parse_args()
journal = open(os.path.join(a.out, "journal.txt"), "a", buffering=1)
compteur = [0]


def arbre(partie):
    if partie.is_multipart():
        return {"type": partie.get_content_type(), "parties": [arbre(x) for x in partie.iter_parts()]}
    d = {"type": partie.get_content_type(), "nom": partie.get_filename()}
    charge = partie.get_payload(decode=True) or b""
    d["contenu"] = charge.decode("latin-1")
    return d


class Gestion:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in a.refuse:
            return "550 5.1.1 Destinataire refuse"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        compteur[0] += 1
        brut = envelope.original_content or envelope.content
        m = email.message_from_bytes(brut, policy=email.policy.default)
        # The sender's display name as a reader shows it, and what the parser found wrong.
        de = m["from"]
        nom = de.addresses[0].display_name if de is not None and len(de.addresses) == 1 else ""
        defauts = [type(d).__name__ for d in de.defects] if de is not None else []
        # Each address header as a reader takes it apart: (display name, address) pairs.
        adresses = {h: [[x.display_name, x.addr_spec] for x in m[h].addresses] if m[h] is not None else []
                    for h in ("to", "cc", "reply-to")}
        # The From header as RFC 2047 reads it (the blanks between two encoded words dropped,
        # which the parser above keeps inside a display name).
        brut_from = email.message_from_bytes(brut)["from"]
        from_rfc2047 = str(email.header.make_header(email.header.decode_header(brut_from))) if brut_from else ""
        defauts_reponse = [type(d).__name__ for d in m["reply-to"].defects] if m["reply-to"] is not None else []
        r = {"nom_from": nom, "adresses": adresses, "defauts_from": defauts, "defauts_reponse": defauts_reponse, "from_rfc2047": from_rfc2047, "de": envelope.mail_from, "a": envelope.rcpt_tos, "sujet": str(m["subject"]),
             "to": str(m["to"]) if m["to"] else "", "from": str(m["from"]) if m["from"] else "", "arbre": arbre(m), "brut": brut.decode("latin-1"),
             "tls": server.transport.get_extra_info("ssl_object") is not None}
        with open(os.path.join(a.out, "%d.json.tmp" % compteur[0]), "w") as f:
            json.dump(r, f)
        os.rename(os.path.join(a.out, "%d.json.tmp" % compteur[0]), os.path.join(a.out, "%d.json" % compteur[0]))
        return "250 Message accepted"


class Serveur(SMTP):
    async def smtp_RSET(self, arg):
        journal.write("RSET\n")
        await super().smtp_RSET(arg)

    async def smtp_AUTH(self, arg):
        journal.write("AUTH %s tls=%s\n" % (arg, "oui" if self.session.ssl is not None else "non"))
        await super().smtp_AUTH(arg)

    async def smtp_HELO(self, arg):
        journal.write("HELO\n")
        await super().smtp_HELO(arg)

    async def smtp_EHLO(self, arg):
        journal.write("EHLO %s\n" % arg)
        await super().smtp_EHLO(arg)


def authentifier(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login == a.user.encode() and \
        auth_data.password == a.password.encode()
    return AuthResult(success=ok)


def contexte():
    c = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    c.load_cert_chain(a.cert, a.key)
    return c


async def principal():
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", 0))
    tls = contexte() if a.mode != "plain" else None
    fabrique = lambda: Serveur(Gestion(), hostname="essai.local", ident=a.ident,
                               require_starttls=a.require_starttls,
                               tls_context=tls if a.mode == "starttls" else None,
                               authenticator=authentifier,
                               auth_require_tls=not a.auth_in_clear and a.mode != "implicit",
                               auth_exclude_mechanism=["PLAIN"])
    serveur = await asyncio.get_running_loop().create_server(
        fabrique, sock=s, ssl=tls if a.mode == "implicit" else None)
    print("READY %d" % s.getsockname()[1], flush=True)
    arret = asyncio.Event()
    asyncio.get_running_loop().add_signal_handler(signal.SIGTERM, arret.set)
    await arret.wait()
    serveur.close()

asyncio.run(principal())
