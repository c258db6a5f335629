/*
 * Holds, as one string constant, a Python script that checks the administration service end to
 * end. The script binds two ports of the same service, one for the servers and one for the
 * publication of the controller. It first compares the readers' answers with fixed values, then
 * calls setters, and last drives publication through a start, a refused stop and a forced stop.
 * That order matters: the readers expect the names and addresses the servers had before the
 * setters change them. The servers and their GUIDs must therefore be prepared before the script
 * runs.
 */
#pragma once
// The zeep client of the administration tests: reads our WSDL, calls every reader of the
// servers' port and a setter of each outcome, and prints what it got for the test to check.

namespace orv::essai {

inline constexpr char ScriptAdminZeep[] = R"PY("""Calls the controller's administration through python3-zeep.

Usage: admin_zeep.py <WSDL URL> <soap-encoding schema> <GUID 1> <GUID 2> <GUID http> <GUID web> <GUID relay>
Only the loopback and the schema file are read. Exits 0 when every answer is the expected one.
"""

import datetime
import sys

from zeep_essai import client_local, erreurs, faute, liste, terminer, verifier

ADRESSE_WSDL, SCHEMA_ENCODAGE, G1, G2, GHTTP, GWEB, GRELAIS = sys.argv[1:8]
INCONNU = "{00000000-0000-0000-0000-0000000000AB}"

client = client_local(ADRESSE_WSDL, SCHEMA_ENCODAGE)
infos = client.bind("OVAdminControleur", "PortInfosServeurs")
publication = client.bind("OVAdminControleur", "PortPublicationControleur")
TYPES = "{urn:OVSvcAdminControleur-Types}"


def texte(v):
    return v or ""


verifier("GetListeServeurDonnees", liste(infos.GetListeServeurDonnees()), [G1, G2])
i = infos.GetInfosServeurDonnees(G1)
verifier("GetInfosServeurDonnees", (i.GUID, i.NomSysteme, i.NomPublie, i.FichierBase, i.ParametresPublication.PortTcpEcoute),
         (G1, "Lycee", "Lycée Nord", "/srv/edt/nord.base", "8001"))
vide = infos.GetInfosServeurDonnees(INCONNU)
verifier("GetInfosServeurDonnees inconnu", (texte(vide.GUID), texte(vide.NomSysteme)), ("", ""))
p = infos.GetParametresPublicationServeurDonnees(G1)
verifier("GetParametresPublicationServeurDonnees",
         (p.PortTcpEcoute, liste(p.AdressesIPLocale), p.DateDerniereUtilisation),
         ("8001", ["10.0.0.1", "10.0.0.2"], datetime.datetime(2026, 3, 1, 8, 30, 15)))
verifier("GetParametresPublicationServeurDonnees inconnu",
         texte(infos.GetParametresPublicationServeurDonnees(INCONNU).PortTcpEcoute), "")
verifier("GetListeServeursSecondaires http", liste(infos.GetListeServeursSecondaires(G1, "GS_ServeurHTTP")), [GHTTP])
verifier("GetListeServeursSecondaires web", liste(infos.GetListeServeursSecondaires(G1, "GS_ServiceWeb")), [GWEB])
verifier("GetListeServeursSecondaires inconnu", liste(infos.GetListeServeursSecondaires(INCONNU, "GS_ServeurHTTP")), [])
s = infos.GetInfosServeurSecondaire(GHTTP)
verifier("GetInfosServeurSecondaire", (s.GUID, s.NomPublie, s.Genre, s.GUIDServeurDonnees, s.ParametresPublication.Racine),
         (GHTTP, "Web", "GS_ServeurHTTP", G1, "ov"))
verifier("GetInfosServeurSecondaire relais", infos.GetInfosServeurSecondaire(GRELAIS).Genre, "GS_ServiceWeb")
verifier("GetInfosServeurSecondaire inconnu", texte(infos.GetInfosServeurSecondaire(INCONNU).GUID), "")
verifier("GetParametresPublicationServeurSecondaire", infos.GetParametresPublicationServeurSecondaire(GWEB).Racine, "ws")
verifier("GetPrefixeURLServeurSecondaire", infos.GetPrefixeURLServeurSecondaire(GHTTP), "http://+:8080/ov/")
verifier("GetPrefixeURLServeurSecondaire inconnu", texte(infos.GetPrefixeURLServeurSecondaire(INCONNU)), "")
verifier("GetURLPubliqueParDefautServeurSecondaire", infos.GetURLPubliqueParDefautServeurSecondaire(GHTTP),
         "http://poste-web:8080/ov/")

infos.SetNomPublieServeurDonnees(G1, "Lycée Sud")
infos.SetAdressesIPLocaleServeurDonnees(G1, client.get_type(TYPES + "ArrayOfstring")(["10.1.1.1"]))
infos.SetChiffreServeurSecondaire(GHTTP, True)
faute("SetNomPublieServeurDonnees actif", lambda: infos.SetNomPublieServeurDonnees(G2, "X"),
      "Modification impossible : le serveur est actif.")
faute("SetNomPublieServeurDonnees inconnu", lambda: infos.SetNomPublieServeurDonnees(INCONNU, "X"),
      "Aucun serveur n'est associé à ce GUID")
faute("SetNomMachineLocalServeurSecondaire lancé", lambda: infos.SetNomMachineLocalServeurSecondaire(GWEB, "x"),
      "doit être arreté")
faute("SetNomSystemeServeurDonnees refusé", lambda: infos.SetNomSystemeServeurDonnees(G1, "College"),
      "Modification impossible")

pub = publication.GetParametresPublication()
verifier("GetParametresPublication", (pub.ActiverUdp, pub.PortUdp, pub.PortTcp), (True, "49300", "49300"))
publication.SetParametresPublication({"ActiverUdp": False, "PortUdp": "49300", "PortTcp": "49301"})
publication.MettreEnService()
faute("ArreterMiseEnService clients", lambda: publication.ArreterMiseEnService({"ForcerArret": False}),
      "REDesactivationImpossibleClientsConnectes")
publication.ArreterMiseEnService({"ForcerArret": True})

terminer("zeep: administration answered as expected")
)PY";

} // namespace orv::essai
