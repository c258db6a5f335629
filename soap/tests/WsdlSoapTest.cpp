// The WSDL document comes from the port types' declarations alone: every operation, part and type
// it describes is read back and compared with the interface's own description.

#include "soap/WsdlSoap.h"
#include "soap/CodecSoap.h"
#include "soap/tests/EssaiSoap.h"

#include "platform/xml/DomXml.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::essai;

namespace {

// Gives the qualified name a part or field of this type must carry in the document: a schema type
// named int becomes xs:int, one of the program's own types becomes ns1:TypeFicheEcho. The result
// is compared as plain text with attribute values, so both prefixes must be spelled exactly as the
// generator writes them.
QString NomQualifieAttendu(const TTypeInfo* AType)
{
    const TypeNomSoap nom = NomTypeSoap(AType);
    return (nom.Xsd ? QStringLiteral("xs:") : QStringLiteral("ns1:")) + nom.Nom;
}

TEST(WsdlSoap, TheDocumentDescribesEachDeclaredOperationWithItsPartsAndTypes)
{
    const auto registre = RegistreEcho();
    TDocumentXml wsdl;
    wsdl.ChargerTexte(GenererWsdl(*registre, QStringLiteral("/ov/administration/controleur")));
    // These prefixes belong to the queries below and are matched by namespace, so w and s need not
    // appear in the document. They must be declared before the first selection that uses them.
    wsdl.DeclarerEspaceNoms(QStringLiteral("w"), QStringLiteral("http://schemas.xmlsoap.org/wsdl/"));
    wsdl.DeclarerEspaceNoms(QStringLiteral("s"), QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/"));
    wsdl.DeclarerEspaceNoms(QStringLiteral("xs"), QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    // Reads a node that must exist exactly once. A missing one is reported with its path and
    // replaced by an empty node, so front() is never called on an empty result and the remaining
    // checks still run.
    auto un = [&](const QString& AChemin) {
        const auto noeuds = wsdl.Selectionner({}, AChemin);
        EXPECT_EQ(noeuds.size(), 1u) << AChemin.toStdString();
        return noeuds.empty() ? TNoeudXml() : noeuds.front();
    };

    EXPECT_EQ(un(QStringLiteral("/w:definitions/w:service/@name")).Valeur(), QStringLiteral("OVAdminControleur"));
    // The host is still the {RequestHost} marker here: generation knows no request, and the WSDL
    // handler puts the host in at each answer.
    EXPECT_EQ(un(QStringLiteral("/w:definitions/w:service/w:port[@name='PortEcho']/s:address/@location")).Valeur(),
              QStringLiteral("http://{RequestHost}/ov/administration/controleur/PortEcho"));
    EXPECT_EQ(un(QStringLiteral("/w:definitions/w:service/w:port[@name='PortEcho']/@binding")).Valeur(),
              QStringLiteral("tns:BindingEcho"));
    EXPECT_EQ(un(QStringLiteral("/w:definitions/w:binding[@name='BindingEcho']/s:binding/@style")).Valeur(),
              QStringLiteral("rpc"));

    const TInfoInterfaceInvocable* info = IServiceEchoSoap::InfoInvocable();
    const auto operations =
        wsdl.Selectionner({}, QStringLiteral("/w:definitions/w:portType[@name='IServiceEchoSoap']/w:operation"));
    // Fatal on purpose: the loop indexes operations with the positions of info->Methodes, and a
    // shorter list would be read past its end.
    ASSERT_EQ(operations.size(), info->Methodes.size());
    for (size_t i = 0; i < info->Methodes.size(); ++i) {
        const TInfoMethodeInterface& m = info->Methodes[i];
        SCOPED_TRACE(m.Nom.toStdString());
        // Compared position by position, so the document must also keep the order of declaration.
        EXPECT_EQ(operations[i].Attribut(QStringLiteral("name")), m.Nom);
        const QString op =
            QStringLiteral("/w:definitions/w:binding[@name='BindingEcho']/w:operation[@name='%1']").arg(m.Nom);
        EXPECT_EQ(un(op + QStringLiteral("/s:operation/@soapAction")).Valeur(),
                  QString::fromLatin1(EspaceEcho) + u'#' + m.Nom);
        for (const char* sens : {"input", "output"}) {
            const QString corps = op + QStringLiteral("/w:%1/s:body").arg(QString::fromLatin1(sens));
            EXPECT_EQ(un(corps + QStringLiteral("/@use")).Valeur(), QStringLiteral("encoded"));
            EXPECT_EQ(un(corps + QStringLiteral("/@namespace")).Valeur(), QString::fromLatin1(EspaceEcho));
        }
        // The parts: the in-parameters of the request, the result and the var and out parameters
        // of the answer, named and typed as declared.
        QStringList entree;
        QStringList sortie;
        // A method without a result has a null type and gets no return part. When there is one it
        // comes first, ahead of the parameters, and the list comparison below is sensitive to
        // order.
        if (m.TypeResultat)
            sortie << QStringLiteral("return ") + NomQualifieAttendu(m.TypeResultat);
        for (const auto& p : m.Parametres) {
            const QString part = p.Nom + u' ' + NomQualifieAttendu(p.Type);
            // The two tests are not exclusive: a plain parameter goes only into the request, an
            // out one only into the answer, and a var one into both, since its value travels each
            // way.
            if (!p.Drapeaux.Contient(TParamFlag::pfOut))
                entree << part;
            if (p.Drapeaux.Contient(TParamFlag::pfOut) || p.Drapeaux.Contient(TParamFlag::pfVar))
                sortie << part;
        }
        // Reads a message's parts back in the same "name type" form as the expected lists, so that
        // one comparison covers names, types, order and count.
        auto parts = [&](const QString& AMessage) {
            QStringList r;
            for (TNoeudXml n :
                 wsdl.Selectionner({}, QStringLiteral("/w:definitions/w:message[@name='%1']/w:part").arg(AMessage)))
                r << n.Attribut(QStringLiteral("name")) + u' ' + n.Attribut(QStringLiteral("type"));
            return r;
        };
        EXPECT_EQ(parts(QStringLiteral("IServiceEchoSoap_%1Request").arg(m.Nom)), entree);
        EXPECT_EQ(parts(QStringLiteral("IServiceEchoSoap_%1Response").arg(m.Nom)), sortie);
    }

    // Our types: the record's fields in their order, the enumeration's values, arrays of arrays.
    const QString schema = QStringLiteral("/w:definitions/w:types/xs:schema[@targetNamespace='%1']")
                               .arg(QString::fromLatin1(EspaceTypesEcho));
    QStringList champs;
    for (TNoeudXml n : wsdl.Selectionner(
             {}, schema + QStringLiteral("/xs:complexType[@name='TypeFicheEcho']/xs:sequence/xs:element")))
        champs << n.Attribut(QStringLiteral("name")) + u' ' + n.Attribut(QStringLiteral("type"));
    QStringList champsAttendus;
    // The expected fields come from the record's type description, so a field added to
    // TypeFicheEcho is checked without touching this test.
    for (const auto& c : TypeInfo<TypeFicheEcho>()->Champs)
        champsAttendus << c.Nom + u' ' + NomQualifieAttendu(c.Type);
    EXPECT_EQ(champs, champsAttendus);
    EXPECT_EQ(wsdl.Selectionner({}, schema + QStringLiteral(
                                                 "/xs:simpleType[@name='TypeGenreEcho']/xs:restriction/xs:enumeration"))
                  .size(),
              3u);
    // arrayType is an attribute of the WSDL namespace placed on a schema element, hence the w
    // prefix. Its value is the element type followed by []: an array of string arrays therefore
    // refers to ns1:ArrayOfstring, which must be described as well.
    EXPECT_EQ(un(schema + QStringLiteral("/xs:complexType[@name='ArrayOfArrayOfstring']//xs:attribute/@w:arrayType"))
                  .Valeur(),
              QStringLiteral("ns1:ArrayOfstring[]"));
    // Each type once, however many operations use it.
    EXPECT_EQ(wsdl.Selectionner({}, schema + QStringLiteral("/xs:complexType[@name='ArrayOfstring']")).size(), 1u);
}

#define ORV_METHODES_IServiceTableauOuvertSoap(METHODE)                                                                \
    METHODE(ccStdCall, void, Sommer, (const_tableau, int32_t, AValeurs))
// Declared only to be refused: its single method takes an open array parameter.
struct IServiceTableauOuvertSoap : IInvokable
{
    ORV_INTERFACE_INVOCABLE(IServiceTableauOuvertSoap, IInvokable, "{9D6A1C30-2E7B-4F85-B0C4-1A2B3C4D5E6F}")
};

#define ORV_METHODES_IServiceCaractereSoap(METHODE) METHODE(ccStdCall, char16_t, Lettre)
// Refused for its result this time: the method has no parameter and returns a lone char16_t.
struct IServiceCaractereSoap : IInvokable
{
    ORV_INTERFACE_INVOCABLE(IServiceCaractereSoap, IInvokable, "{9D6A1C30-2E7B-4F85-B0C4-1A2B3C4D5E70}")
};

TEST(RegistreSoap, ADeclarationThatCannotTravelIsRefusedAtRegistration)
{
    auto registre = RegistreEcho();
    EXPECT_THROW(registre->Recenser<IServiceTableauOuvertSoap>(QStringLiteral("Tableau"), {}), EFauteSoap);
    EXPECT_THROW(registre->Recenser<IServiceCaractereSoap>(QStringLiteral("Caractere"), {}), EFauteSoap);
    // The echo interface itself is acceptable, as RegistreEcho has already registered it; what is
    // refused here is registering it a second time.
    EXPECT_THROW(registre->Recenser<IServiceEchoSoap>(QStringLiteral("Echo"), {}), EFauteSoap);
    // The three refusals leave nothing behind: the registry still holds just the port it started
    // with.
    EXPECT_EQ(registre->Ports().size(), 1u);
}

} // namespace
