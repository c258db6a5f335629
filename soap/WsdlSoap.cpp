/*
 * Turns the registry of SOAP ports into a WSDL text for rpc/encoded calls. A first walk over the
 * operations gathers the types they use, and a type writer turns these into schema text,
 * dependencies first. Further walks over the same ports then append messages, port types, bindings
 * and the service to one string. These sections refer to each other by name only, so a name built
 * in one must be built the same way in the next. The host is left as a placeholder for whoever
 * serves the document.
 */
#include "soap/WsdlSoap.h"

#include "soap/CodecSoap.h"

#include <QByteArray>
#include <QSet>

#include <functional>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// The codec's escaping appends to UTF-8 bytes, hence the detour through a byte array and back.
QString Echapper(const QString& ATexte)
{
    QByteArray octets;
    AjouterTexteXml(octets, ATexte, true);
    return QString::fromUtf8(octets);
}

// The prefixes are those bound on the root element by GenererWsdl: xs for the schema's built-in
// types, ns1 for the registry's types namespace.
QString NomQualifie(const TTypeInfo* AType)
{
    const TypeNomSoap nom = NomTypeSoap(AType);
    return (nom.Xsd ? u"xs:"_s : u"ns1:"_s) + nom.Nom;
}

// Our types, each written once, those a type uses before it.
class TEcrivainTypes
{
public:
    // Walks depth first and appends a type's text after its dependencies'. Types are told apart by
    // their SOAP name alone: a second one with a name already seen writes nothing.
    void Ajouter(const TTypeInfo* AType)
    {
        if (NomTypeSoap(AType).Xsd)
            return;
        const QString nom = NomTypeSoap(AType).Nom;
        if (FVus.contains(nom))
            return;
        // Marked before the descent, not after, so that a type reaching itself ends: for a
        // structure holding an array of itself, the inner visit returns here, the array is
        // written, then the structure.
        FVus.insert(nom);
        if (EstTableauSoap(AType)) {
            Ajouter(AType->TypeElement);
            // No content of its own: a client takes the item type from wsdl:arrayType only while
            // the restriction keeps the content the encoding schema gives soapenc:Array.
            FTexte += u"      <xs:complexType name=\"%1\">\r\n"
                      u"        <xs:complexContent>\r\n"
                      u"          <xs:restriction base=\"soapenc:Array\">\r\n"
                      u"            <xs:attribute ref=\"soapenc:arrayType\" wsdl:arrayType=\"%2[]\"/>\r\n"
                      u"          </xs:restriction>\r\n"
                      u"        </xs:complexContent>\r\n"
                      u"      </xs:complexType>\r\n"_s.arg(Echapper(nom), NomQualifie(AType->TypeElement));
        } else if (EstStructureSoap(AType)) {
            // All fields are visited before this type's first line is appended: a nested call
            // writes to the same FTexte and would otherwise land inside the open sequence.
            for (const auto& champ : AType->Champs)
                Ajouter(champ.Type);
            FTexte += u"      <xs:complexType name=\"%1\">\r\n        <xs:sequence>\r\n"_s.arg(Echapper(nom));
            for (const auto& champ : AType->Champs)
                FTexte += u"          <xs:element name=\"%1\" type=\"%2\"/>\r\n"_s.arg(Echapper(champ.Nom),
                                                                                       NomQualifie(champ.Type));
            FTexte += u"        </xs:sequence>\r\n      </xs:complexType>\r\n"_s;
        } else if (EstEnumerationSoap(AType)) {
            FTexte += u"      <xs:simpleType name=\"%1\">\r\n        <xs:restriction base=\"xs:string\">\r\n"_s.arg(
                Echapper(nom));
            // Values are published by name, not by ordinal, so renaming one changes the contract
            // clients see.
            for (const QString& valeur : AType->NomsEnum)
                FTexte += u"          <xs:enumeration value=\"%1\"/>\r\n"_s.arg(Echapper(valeur));
            FTexte += u"        </xs:restriction>\r\n      </xs:simpleType>\r\n"_s;
        }
    }
    QString FTexte;

private:
    QSet<QString> FVus;
};

} // namespace

QString GenererWsdl(const TRegistreSoap& ARegistre, const QString& ARacine)
{
    // The types are gathered ahead of any output because the schema precedes the messages that
    // refer to it.
    TEcrivainTypes types;
    for (const auto& port : ARegistre.Ports()) {
        for (const auto& operation : port->Operations) {
            if (operation.Methode->TypeResultat)
                types.Ajouter(operation.Methode->TypeResultat);
            // Parameters of every direction count here, since output ones appear in the response
            // message.
            for (const auto& parametre : operation.Methode->Parametres)
                types.Ajouter(parametre.Type);
        }
    }
    const QString espaceTypes = Echapper(ARegistre.EspaceTypes());
    const QString service = Echapper(ARegistre.NomService());
    QString w;
    w += u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"_s;
    // The WSDL namespace is bound twice: as the default for the elements, and as wsdl for the
    // arrayType attribute, because an attribute without prefix belongs to no namespace. The two
    // values go in with a single arg call, so a percent sequence inside the first is not taken for
    // a marker.
    w += u"<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\""
         u" xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\""
         u" xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:ns1=\"%1\""
         u" xmlns:tns=\"urn:%2\" name=\"%2\" targetNamespace=\"urn:%2\">\r\n"_s.arg(espaceTypes, service);
    // Inside the schema the default namespace becomes that of the types, which is why its own
    // elements all carry xs.
    w += u"  <types>\r\n    <xs:schema targetNamespace=\"%1\" xmlns=\"%1\">\r\n"_s.arg(espaceTypes);
    // The encoding schema is named by its usual location; a client resolves it as it sees fit.
    w += u"      <xs:import namespace=\"http://schemas.xmlsoap.org/soap/encoding/\""
         u" schemaLocation=\"http://schemas.xmlsoap.org/soap/encoding/\"/>\r\n"_s;
    w += types.FTexte;
    w += u"    </xs:schema>\r\n  </types>\r\n"_s;

    // Shared by the messages and the port types, whose references must match. Interface ICalcul
    // and method Ajouter give ICalcul_AjouterRequest; the interface part keeps apart methods of
    // the same name on two interfaces.
    auto nomMessage = [](const TPortSoap& APort, const TInfoMethodeInterface& AMethode, const QString& ASuffixe) {
        return APort.Interface->Nom + u'_' + AMethode.Nom + ASuffixe;
    };
    // A var parameter travels both ways, in the request and in the response; an out one is in the
    // response only, and one with neither flag in the request only.
    auto estSortie = [](const TInfoParametreMethode& AParametre) {
        return AParametre.Drapeaux.Contient(TParamFlag::pfOut) || AParametre.Drapeaux.Contient(TParamFlag::pfVar);
    };
    for (const auto& port : ARegistre.Ports()) {
        for (const auto& operation : port->Operations) {
            const auto& m = *operation.Methode;
            w += u"  <message name=\"%1\">\r\n"_s.arg(nomMessage(*port, m, u"Request"_s));
            for (const auto& p : m.Parametres)
                if (!p.Drapeaux.Contient(TParamFlag::pfOut))
                    w += u"    <part name=\"%1\" type=\"%2\"/>\r\n"_s.arg(p.Nom, NomQualifie(p.Type));
            w += u"  </message>\r\n  <message name=\"%1\">\r\n"_s.arg(nomMessage(*port, m, u"Response"_s));
            // The result comes first, ahead of the output parameters; a method without one has a
            // null type and gets no return part.
            if (m.TypeResultat)
                w += u"    <part name=\"return\" type=\"%1\"/>\r\n"_s.arg(NomQualifie(m.TypeResultat));
            for (const auto& p : m.Parametres)
                if (estSortie(p))
                    w += u"    <part name=\"%1\" type=\"%2\"/>\r\n"_s.arg(p.Nom, NomQualifie(p.Type));
            w += u"  </message>\r\n"_s;
        }
    }
    for (const auto& port : ARegistre.Ports()) {
        w += u"  <portType name=\"%1\">\r\n"_s.arg(port->Interface->Nom);
        for (const auto& operation : port->Operations) {
            const auto& m = *operation.Methode;
            w += u"    <operation name=\"%1\">\r\n      <input message=\"tns:%2\"/>\r\n      <output "
                 u"message=\"tns:%3\"/>\r\n"
                 u"    </operation>\r\n"_s.arg(m.Nom, nomMessage(*port, m, u"Request"_s),
                                               nomMessage(*port, m, u"Response"_s));
        }
        w += u"  </portType>\r\n"_s;
    }
    for (const auto& port : ARegistre.Ports()) {
        const QString espace = Echapper(port->EspaceNoms);
        // The binding is named after the port but points to the port type, which is named after
        // the interface.
        w += u"  <binding name=\"Binding%1\" type=\"tns:%2\">\r\n"
             u"    <soap:binding style=\"rpc\" transport=\"http://schemas.xmlsoap.org/soap/http\"/>\r\n"_s.arg(
                 Echapper(port->Nom), port->Interface->Nom);
        for (const auto& operation : port->Operations) {
            const QString corps =
                u"<soap:body use=\"encoded\" encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\""
                u" namespace=\"%1\"/>"_s.arg(espace);
            // The action is the port's namespace, a hash sign and the method: urn:Calcul and
            // Ajouter give urn:Calcul#Ajouter.
            w += u"    <operation name=\"%1\">\r\n      <soap:operation soapAction=\"%2#%1\" style=\"rpc\"/>\r\n"
                 u"      <input>%3</input>\r\n      <output>%3</output>\r\n    </operation>\r\n"_s.arg(
                     operation.Methode->Nom, espace, corps);
        }
        w += u"  </binding>\r\n"_s;
    }
    w += u"  <service name=\"%1\">\r\n"_s.arg(service);
    for (const auto& port : ARegistre.Ports()) {
        w += u"    <port name=\"Port%1\" binding=\"tns:Binding%1\">\r\n"
             u"      <soap:address location=\"http://{RequestHost}%2/Port%1\"/>\r\n    </port>\r\n"_s.arg(
                 Echapper(port->Nom), Echapper(ARacine));
    }
    w += u"  </service>\r\n</definitions>\r\n"_s;
    return w;
}

} // namespace orv
