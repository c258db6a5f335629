/*
 * Holds a Python script, as one string constant, that runs tables of setters against servers in
 * three states. Each row gives the operation, a function making the value for server n, a function
 * reading the field back, and the refusal expected from a server in service. The function essayer
 * takes a row through its outcomes, once over the data servers and once over the secondary ones.
 * The closing checks on names already taken rely on values written by those two runs, so they must
 * stay last. All calls share one client, whose session carries the user.
 */
#pragma once
// The zeep client that calls every setter of the servers' port type, one by one, with each of
// its outcomes: refused to a user without the administration right, refused for an unknown
// GUID, refused for the server's state, written on a stopped server and on a launched one (each
// value read back through the port's own readers), and refused by the user base.

namespace orv::essai {

// The number given to valeur tells the servers apart: SetPortTcpEcouteServeurDonnees writes "8101"
// on the stopped server, is refused "8102" on the one in service and writes "8103" on the launched
// one. Rows marked ARRETE must be refused on the launched server too. The session is set to
// "alice" for the refused call and reset to None before the others, or they would fail for lack of
// the right. In essayer the server in service comes before the launched one, hence GRELAIS before
// GWEB. Lists go out through envoye as ArrayOfstring and are compared as plain lists.
inline constexpr char ScriptReglagesZeep[] = R"PY("""Calls every setter of PortInfosServeurs through python3-zeep.

Usage: reglages_zeep.py <WSDL URL> <soap-encoding schema> <GUID 1> <GUID 2> <GUID 3> <GUID http>
       <GUID web> <GUID relay>
Data servers: 1 stopped, 2 in service, 3 launched. Secondary servers of data server 1: the HTTP
server stopped, the web service launched, the relay in service, and a second HTTP server
published as "Web 2". Only the loopback and the schema file are read. Exits 0 when every answer
is the expected one.
"""

import sys

from zeep_essai import client_local, erreurs, faute, liste, terminer, verifier

ADRESSE_WSDL, SCHEMA_ENCODAGE, G1, G2, G3, GHTTP, GWEB, GRELAIS = sys.argv[1:9]
INCONNU = "{00000000-0000-0000-0000-0000000000AB}"

ACTIF = "Modification impossible : le serveur est actif."
ARRETE = "Modification impossible : le serveur doit être arreté pour réaliser cette modification."
INEXISTANT = "Aucun serveur n'est associé à ce GUID"
# The user base's own refusal of a name already taken, as the screens show it.
REFUSEE = "Modification impossible"
DROIT = "REDroitAdministrationRequis"

client = client_local(ADRESSE_WSDL, SCHEMA_ENCODAGE)
infos = client.bind("OVAdminControleur", "PortInfosServeurs")
ADRESSES = client.get_type("{urn:OVSvcAdminControleur-Types}ArrayOfstring")


def publication(champ):
    return lambda i: getattr(i.ParametresPublication, champ)


# (setter, the value written on server n, how to read the field back, the state refusal of a
# server in service); the local machine name changes only on a stopped server.
DONNEES = [
    ("SetNomSystemeServeurDonnees", lambda n: "Annexe-%d" % n, lambda i: i.NomSysteme, ACTIF),
    ("SetNomPublieServeurDonnees", lambda n: "Lycée %d" % n, lambda i: i.NomPublie, ACTIF),
    ("SetFichierBaseServeurDonnees", lambda n: "/srv/edt/base-%d.base" % n, lambda i: i.FichierBase, ACTIF),
    ("SetAdresseIPEcouteServeurDonnees", lambda n: "10.2.0.%d" % n, publication("AdresseIPEcoute"), ACTIF),
    ("SetPortTcpEcouteServeurDonnees", lambda n: "810%d" % n, publication("PortTcpEcoute"), ACTIF),
    ("SetAdresseIPEcouteAdminServeurDonnees", lambda n: "10.3.0.%d" % n, publication("AdresseIPEcouteAdmin"), ACTIF),
    ("SetPortTcpAdminServeurDonnees", lambda n: "820%d" % n, publication("PortTcpAdmin"), ACTIF),
    ("SetAdressesIPLocaleServeurDonnees", lambda n: ["10.4.0.%d" % n, "10.4.1.%d" % n],
     lambda i: liste(i.ParametresPublication.AdressesIPLocale), ACTIF),
    ("SetNomMachineLocalServeurDonnees", lambda n: "poste-%d" % n, publication("NomMachineLocal"), ARRETE),
    ("SetAdressePubliqueServeurDonnees", lambda n: "edt%d.lycee.test" % n, publication("AdressePublique"), ACTIF),
    ("SetPortTcpPublicServeurDonnees", lambda n: "44%d" % n, publication("PortTcpPublic"), ACTIF),
]
SECONDAIRES = [
    ("SetNomPublieServeurSecondaire", lambda n: "Publié %d" % n, lambda i: i.NomPublie, ACTIF),
    ("SetAdresseIPEcouteServeurSecondaire", lambda n: "10.5.0.%d" % n, publication("AdresseIPEcoute"), ACTIF),
    ("SetPortTcpEcouteServeurSecondaire", lambda n: "830%d" % n, publication("PortTcpEcoute"), ACTIF),
    ("SetAdresseIPEcouteAdminServeurSecondaire", lambda n: "10.6.0.%d" % n, publication("AdresseIPEcouteAdmin"),
     ACTIF),
    ("SetPortTcpAdminServeurSecondaire", lambda n: "840%d" % n, publication("PortTcpAdmin"), ACTIF),
    ("SetChiffreServeurSecondaire", lambda n: True, publication("Chiffre"), ACTIF),
    ("SetRacineServeurSecondaire", lambda n: "racine%d" % n, publication("Racine"), ACTIF),
    ("SetAdressesIPLocaleServeurSecondaire", lambda n: ["10.7.0.%d" % n],
     lambda i: liste(i.ParametresPublication.AdressesIPLocale), ACTIF),
    ("SetNomMachineLocalServeurSecondaire", lambda n: "poste-s%d" % n, publication("NomMachineLocal"), ARRETE),
    ("SetAdressePubliqueServeurSecondaire", lambda n: "https://edt%d.lycee.test/" % n, publication("AdressePublique"),
     ACTIF),
    ("SetPortTcpPublicServeurSecondaire", lambda n: "45%d" % n, publication("PortTcpPublic"), ACTIF),
]


def envoye(valeur):
    return ADRESSES(valeur) if isinstance(valeur, list) else valeur


def essayer(table, lire, arrete, actif, lance):
    """arrete, actif, lance: the GUIDs of a stopped server, one in service and a launched one."""
    for operation, valeur, champ, refus_actif in table:
        appel = getattr(infos, operation)
        client.transport.session.auth = ("alice", "Mot2Passe")
        avant = champ(lire(arrete))
        faute(operation + " sans droit", lambda: appel(arrete, envoye(valeur(1))), DROIT)
        verifier(operation + " sans droit, inchangé", champ(lire(arrete)), avant)
        client.transport.session.auth = None
        faute(operation + " inconnu", lambda: appel(INCONNU, envoye(valeur(9))), INEXISTANT)
        faute(operation + " en service", lambda: appel(actif, envoye(valeur(2))), refus_actif)
        appel(arrete, envoye(valeur(1)))
        verifier(operation + " arrêté", champ(lire(arrete)), valeur(1))
        if refus_actif == ARRETE:
            faute(operation + " lancé", lambda: appel(lance, envoye(valeur(3))), ARRETE)
        else:
            appel(lance, envoye(valeur(3)))
            verifier(operation + " lancé", champ(lire(lance)), valeur(3))


essayer(DONNEES, infos.GetInfosServeurDonnees, G1, G2, G3)
essayer(SECONDAIRES, infos.GetInfosServeurSecondaire, GHTTP, GRELAIS, GWEB)

# Names the user base keeps unique: the refusal is told, and nothing is written.
faute("SetNomSystemeServeurDonnees pris", lambda: infos.SetNomSystemeServeurDonnees(G1, "College"), REFUSEE)
verifier("SetNomSystemeServeurDonnees pris, inchangé", infos.GetInfosServeurDonnees(G1).NomSysteme, "Annexe-1")
faute("SetNomPublieServeurDonnees pris", lambda: infos.SetNomPublieServeurDonnees(G1, "Collège"), REFUSEE)
verifier("SetNomPublieServeurDonnees pris, inchangé", infos.GetInfosServeurDonnees(G1).NomPublie, "Lycée 1")
faute("SetNomPublieServeurSecondaire pris", lambda: infos.SetNomPublieServeurSecondaire(GHTTP, "Web 2"), REFUSEE)
verifier("SetNomPublieServeurSecondaire pris, inchangé", infos.GetInfosServeurSecondaire(GHTTP).NomPublie, "Publié 1")

terminer("zeep: every setter answered as expected")
)PY";

} // namespace orv::essai
