/*
 * Carries a Python module, a Python client script and an XML schema as raw string constants, and
 * runs such a script as a separate process against a SOAP server. ExecuterScriptZeep writes the
 * script, the module and the schema side by side into one folder, then starts the interpreter with
 * the WSDL address and the schema's path. In the Python code, the client reads the encoding schema
 * through the module's transport, the checks gather their failures in one shared list, and a last
 * call to terminer turns that list into the exit status. What the process gave goes back to the
 * C++ caller.
 */
#pragma once
// What the zeep tests write to their temporary folder and run: the module their scripts share,
// the Echo client script, run by Debian's /usr/bin/python3, and the encoding schema they read
// instead of the network.

#include "platform/http/tests/ClientsHttpEssai.h"

#include <QString>

#include <fstream>
#include <string>
#include <vector>

namespace orv::essai {

inline constexpr char ModuleZeepEssai[] = R"PY("""What the zeep scripts of the tests share.

zeep reads the WSDL from our server and the encoding schema from a file; any other address is
refused, so a test never reaches the network. The checks print what passed and keep what failed.
"""

import sys

from lxml import etree
import zeep
import zeep.exceptions

ENCODAGE = "http://schemas.xmlsoap.org/soap/encoding/"


class TransportLocal(zeep.Transport):
    def __init__(self, schema_encodage):
        super().__init__()
        self.schema_encodage = schema_encodage

    def load(self, url):
        if url == ENCODAGE:
            with open(self.schema_encodage, "rb") as f:
                return f.read()
        if url.startswith("http://127.0.0.1:"):
            return super().load(url)
        raise RuntimeError("adresse refusée : " + url)


def client_local(adresse_wsdl, schema_encodage):
    return zeep.Client(adresse_wsdl, transport=TransportLocal(schema_encodage))


erreurs = []


def verifier(nom, obtenu, attendu):
    if obtenu != attendu:
        erreurs.append("%s : %r au lieu de %r" % (nom, obtenu, attendu))
    else:
        print("ok", nom)


def faute(nom, appel, attendu):
    try:
        appel()
        erreurs.append(nom + " : pas de faute")
    except zeep.exceptions.Fault as f:
        # The detail names the exception's class, the message its text (a fault may carry none).
        detail = "" if f.detail is None else etree.tostring(f.detail).decode()
        verifier(nom, attendu in (f.message or "") or attendu in detail, True)


def liste(v):
    """A repeated element zeep reads as None when the array is empty."""
    return list(v or [])


def terminer(message):
    """Exits 1 with every failed check, or prints message."""
    if erreurs:
        print("\n".join(erreurs))
        sys.exit(1)
    print(message)
)PY";

// Values sit where a wrong type would show: -2147483648 and 4294967295 are the ends of the signed
// and unsigned 32-bit ranges, 9000000000 fits neither, and the date's 250000 microseconds need the
// milliseconds kept. EchoGuid is sent in lower case and expected back in upper case. The helper
// fiche fills each field with a default, so a call names only the fields it changes. Echouer
// appends to erreurs itself, because the call returning at all is the failure.
inline constexpr char ScriptEchoZeep[] = R"PY("""Round-trips every operation of the Echo port type through python3-zeep.

Usage: echo_zeep.py <WSDL URL> <soap-encoding schema file>

Exits 0 when every value came back as sent.
"""

import datetime
import sys

import zeep.exceptions

from zeep_essai import client_local, erreurs, terminer, verifier

client = client_local(sys.argv[1], sys.argv[2])
service = client.service
TYPES = "{urn:OVSvcAdminControleur-Types}"


def tableau(nom, valeurs):
    return client.get_type(TYPES + nom)(valeurs)


def tableau_imbrique(nom, valeurs):
    # An array inside an array is rendered from zeep's value class, not its list class.
    return client.get_type(TYPES + nom)._value_class(valeurs)


def fiche(**champs):
    valeurs = dict(Texte="", Entier=0, EntierLong=0, Booleen=False, Reel=0.0,
                   DateHeure=datetime.datetime(2000, 1, 1), Guid="{00000000-0000-0000-0000-000000000000}",
                   Genre="GEE_Http", Textes=tableau("ArrayOfstring", ["-"]))
    valeurs.update(champs)
    return client.get_type(TYPES + "TypeFicheEcho")(**valeurs)


GUID = "{3B0F8E2A-6C41-4D9B-A1E7-5F2C8D904B16}"
DATE = datetime.datetime(2030, 6, 30, 18, 0, 0, 250000)
verifier("EchoTexte", service.EchoTexte("héllo <&> \"q\" €"), "héllo <&> \"q\" €")
verifier("EchoEntier", service.EchoEntier(-2147483648), -2147483648)
verifier("EchoEntierLong", service.EchoEntierLong(9000000000), 9000000000)
verifier("EchoCardinal", service.EchoCardinal(4294967295), 4294967295)
verifier("EchoBooleen", service.EchoBooleen(True), True)
verifier("EchoReel", service.EchoReel(-2.5e-3), -2.5e-3)
verifier("EchoDateHeure", service.EchoDateHeure(DATE), DATE)
verifier("EchoGuid", service.EchoGuid(GUID.lower()), GUID)
verifier("EchoGenre", service.EchoGenre("GEE_Relais"), "GEE_Relais")
verifier("EchoTextes", list(service.EchoTextes(tableau("ArrayOfstring", ["a", "é"]))), ["a", "é"])
verifier("EchoEntiers", list(service.EchoEntiers(tableau("ArrayOfint", [1, -2, 3]))), [1, -2, 3])
verifier("EchoDates", list(service.EchoDates(tableau("ArrayOfdateTime", [DATE]))), [DATE])
verifier("EchoGuids", list(service.EchoGuids(tableau("ArrayOfstring", [GUID]))), [GUID])
verifier("EchoGenres", list(service.EchoGenres(tableau("ArrayOfTypeGenreEcho", ["GEE_ServiceWeb", "GEE_Http"]))),
         ["GEE_ServiceWeb", "GEE_Http"])
grille = service.EchoGrille(tableau("ArrayOfArrayOfstring", [tableau_imbrique("ArrayOfstring", ["a"]),
                                                             tableau_imbrique("ArrayOfstring", ["b", "c"])]))
verifier("EchoGrille", [list(ligne) for ligne in grille], [["a"], ["b", "c"]])

envoyee = fiche(Texte="t", Entier=7, EntierLong=-9000000000, Booleen=True, Reel=0.5, DateHeure=DATE, Guid=GUID,
                Genre="GEE_Relais", Textes=tableau("ArrayOfstring", ["x", "y"]))
recue = service.EchoFiche(envoyee)
verifier("EchoFiche", (recue.Texte, recue.Entier, recue.EntierLong, recue.Booleen, recue.Reel, recue.DateHeure,
                       recue.Guid, recue.Genre, list(recue.Textes)),
         ("t", 7, -9000000000, True, 0.5, DATE, GUID, "GEE_Relais", ["x", "y"]))

dossier = service.EchoDossier({"Titre": "T", "Fiches": tableau("ArrayOfTypeFicheEcho", [fiche(Texte="a"), fiche(Texte="b")]),
                               "Grille": tableau("ArrayOfArrayOfint", [tableau_imbrique("ArrayOfint", [1, 2])])})
verifier("EchoDossier", (dossier.Titre, [f.Texte for f in dossier.Fiches], [list(l) for l in dossier.Grille]),
         ("T", ["a", "b"], [[1, 2]]))

verifier("Joindre", service.Joindre("ab", 3), "ababab")
double = service.Doubler(21)
verifier("Doubler", (double.AValeur, double.ATexte), (42, "42"))
verifier("Rien", service.Rien(), None)
try:
    service.Echouer("1 < 2 & fin")
    erreurs.append("Echouer : pas de faute")
except zeep.exceptions.Fault as faute:
    verifier("Echouer", faute.message, "1 < 2 & fin")

terminer("zeep: every operation came back as sent")
)PY";

// Written as soap-encoding.xsd and handed to zeep by TransportLocal.load when the WSDL's import
// asks for the encoding address. Its targetNamespace has to stay equal to ENCODAGE in the Python
// module, or references to the encoding's types would not resolve.
inline constexpr char SchemaEncodageSoap[] = R"XSD(<?xml version="1.0" encoding="UTF-8"?>
<!-- The part of the SOAP 1.1 encoding schema that our WSDL documents refer to (arrays, their
     attributes, references), kept beside the tests so that a client reads it from the disk and
     never from the network. -->
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:tns="http://schemas.xmlsoap.org/soap/encoding/"
           targetNamespace="http://schemas.xmlsoap.org/soap/encoding/">
  <xs:attribute name="root">
    <xs:simpleType>
      <xs:restriction base="xs:boolean">
        <xs:pattern value="0|1"/>
      </xs:restriction>
    </xs:simpleType>
  </xs:attribute>
  <xs:attributeGroup name="commonAttributes">
    <xs:attribute name="id" type="xs:ID"/>
    <xs:attribute name="href" type="xs:anyURI"/>
    <xs:anyAttribute namespace="##other" processContents="lax"/>
  </xs:attributeGroup>
  <xs:simpleType name="arrayCoordinate">
    <xs:restriction base="xs:string"/>
  </xs:simpleType>
  <xs:attribute name="arrayType" type="xs:string"/>
  <xs:attribute name="offset" type="tns:arrayCoordinate"/>
  <xs:attributeGroup name="arrayAttributes">
    <xs:attribute ref="tns:arrayType"/>
    <xs:attribute ref="tns:offset"/>
  </xs:attributeGroup>
  <xs:group name="Array">
    <xs:sequence>
      <xs:any namespace="##any" minOccurs="0" maxOccurs="unbounded" processContents="lax"/>
    </xs:sequence>
  </xs:group>
  <xs:complexType name="Array">
    <xs:group ref="tns:Array" minOccurs="0"/>
    <xs:attributeGroup ref="tns:arrayAttributes"/>
    <xs:attributeGroup ref="tns:commonAttributes"/>
  </xs:complexType>
</xs:schema>
)XSD";

// Writes AScript as ANom into ADossier beside the shared module and the encoding schema, and runs
// it with python3 (120 s at most): its arguments are AWsdl, the schema's file, then AAutres.
inline TypeSortieCurl ExecuterScriptZeep(const QString& ADossier, const char* ANom, const char* AScript,
                                         const std::string& AWsdl, const std::vector<std::string>& AAutres = {})
{
    // Builds a path inside ADossier as a std::string in UTF-8, which both the streams and the
    // argument list take. AFichier is read as Latin-1, so plain ASCII names are expected.
    const auto chemin = [&ADossier](const char* AFichier) {
        return (ADossier + u'/' + QString::fromLatin1(AFichier)).toStdString();
    };
    // This name is fixed by the scripts' "from zeep_essai import": Python looks for modules in the
    // folder of the script it runs, hence the same folder. Each stream is a temporary destroyed at
    // its semicolon, so the three files are flushed and closed before the interpreter starts.
    std::ofstream(chemin("zeep_essai.py")) << ModuleZeepEssai;
    std::ofstream(chemin(ANom)) << AScript;
    std::ofstream(chemin("soap-encoding.xsd")) << SchemaEncodageSoap;
    // The order is the one the scripts read: their own path as sys.argv[0], the WSDL address as
    // sys.argv[1], the schema's path as sys.argv[2].
    std::vector<std::string> arguments{chemin(ANom), AWsdl, chemin("soap-encoding.xsd")};
    // Appended last, so the first of AAutres is sys.argv[3] whatever their number; with none, the
    // script gets just the two fixed arguments.
    arguments.insert(arguments.end(), AAutres.begin(), AAutres.end());
    return ExecuterClientSousDelai("/usr/bin/python3", std::move(arguments));
}

} // namespace orv::essai
