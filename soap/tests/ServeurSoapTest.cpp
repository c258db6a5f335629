// The SOAP service behind the program's HTTP server, reached by real clients on the loopback:
// curl posts raw SOAP 1.1 and 1.2 envelopes and malformed ones, python3-zeep reads the WSDL and
// calls every operation of the Echo port type. A missing client fails the test.

#include "soap/TraitementRequeteSoap.h"
#include "soap/tests/EchoZeep.h"
#include "soap/tests/EssaiSoap.h"
#include "soap/tests/ServeurSoapEssai.h"

#include "platform/http/tests/ClientsHttpEssai.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace orv;
using namespace orv::essai;

namespace {

// Each test gets a fixture of its own, so a server, its registry and its port are never shared
// between tests. A request goes from the client through Aiguilleur to the SOAP handler, which
// calls the Echo service by way of Invocateur.
class ServeurSoapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationGuiEssai();
        Serveur = ServeurAdministrationEssai(*Registre, Aiguilleur, Compresseurs,
                                             std::make_unique<TTraitementRequeteSoapAdmin>(&Invocateur));
        // The server's address asks for port 0, so the real port is known only once it is active.
        // Url needs it, hence the fatal assertion: with 0 no request could reach the server.
        Port = ActiverServeurEssai(*Serveur, DelaiServiceSoap);
        ASSERT_NE(Port, 0);
    }

    // The server and its handler hold plain pointers to Aiguilleur, Compresseurs and Invocateur,
    // so it has to go while these are still alive.
    void TearDown() override { Serveur.reset(); }

    // This member hides the namespace function of the same name, so the call inside must be
    // qualified. It adds the 150-second limit to every client run.
    static TypeSortieCurl PendantService(std::function<TypeSortieCurl()> AExecuter)
    {
        return essai::PendantService(std::move(AExecuter), DelaiServiceSoap);
    }

    // The envelope travels through a file because one of several megabytes would not fit on a
    // command line. Each call overwrites that file, so calls must follow one another.
    TypeSortieCurl Poster(const QByteArray& AEnveloppe, std::vector<std::string> AEntetes)
    {
        const std::string fichier = Dossier.filePath(QStringLiteral("enveloppe.xml")).toStdString();
        {
            // The inner block closes the stream, and so flushes it, before curl opens the file;
            // otherwise curl could send a truncated envelope.
            std::ofstream f(fichier, std::ios::binary);
            f.write(AEnveloppe.constData(), AEnveloppe.size());
        }
        // Without Expect, so that the answer starts with its own status.
        std::vector<std::string> arguments{"-i", "-H", "Expect:", "--data-binary", "@" + fichier};
        // Each header becomes two arguments, "-H" and its text: two headers add four arguments.
        for (const auto& e : AEntetes)
            arguments.insert(arguments.end(), {"-H", e});
        arguments.push_back(Url("/ov/administration/controleur/PortEcho"));
        return PendantService([arguments] { return ExecuterCurl(arguments); });
    }

    std::string Url(const std::string& AChemin) const { return UrlLocale(Port, AChemin); }

    QTemporaryDir Dossier;
    // Declared before Invocateur, which is initialised from *Registre: members are built in the
    // order of their declaration.
    std::unique_ptr<TRegistreSoap> Registre = RegistreEcho();
    TInvocateurSoap Invocateur{*Registre};
    TAiguilleurHttp Aiguilleur;
    TGestionnaireCompresseursHttp Compresseurs;
    std::unique_ptr<TServeurConnexionHttp> Serveur;
    uint16_t Port = 0;
};

TEST_F(ServeurSoapTest, CurlPostsSoap11And12EnvelopesAndGetsTheMatchingContentTypes)
{
    // The text is "é<" once unescaped; repeated twice it gives "é<é<", which must come back
    // escaped as "é&lt;é&lt;".
    const QString corps = QStringLiteral("<e:Joindre><ATexte>é&lt;</ATexte><AFois>2</AFois></e:Joindre>");
    const auto v11 = Poster(Enveloppe(corps), {"Content-Type: text/xml; charset=utf-8",
                                               "SOAPAction: \"urn:OVSvcAdminControleur-PortEcho#Joindre\""});
    EXPECT_EQ(v11.Code, 0) << v11.Erreurs;
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // status line and not a later occurrence.
    EXPECT_EQ(v11.Sortie.rfind("HTTP/1.1 200", 0), 0u) << v11.Sortie;
    EXPECT_NE(v11.Sortie.find("Content-Type: text/xml; charset=utf-8"), std::string::npos) << v11.Sortie;
    EXPECT_NE(v11.Sortie.find("Connection: close"), std::string::npos) << v11.Sortie;
    EXPECT_NE(v11.Sortie.find("<return xsi:type=\"xsd:string\">é&lt;é&lt;</return>"), std::string::npos) << v11.Sortie;

    // SOAP 1.2 has no SOAPAction header: the action is a parameter of the content type.
    const auto v12 = Poster(
        Enveloppe(corps, true),
        {"Content-Type: application/soap+xml; charset=utf-8; action=\"urn:OVSvcAdminControleur-PortEcho#Joindre\""});
    EXPECT_EQ(v12.Sortie.rfind("HTTP/1.1 200", 0), 0u) << v12.Sortie;
    EXPECT_NE(v12.Sortie.find("Content-Type: application/soap+xml; charset=utf-8"), std::string::npos) << v12.Sortie;
    EXPECT_NE(v12.Sortie.find("xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\""), std::string::npos)
        << v12.Sortie;
    EXPECT_NE(v12.Sortie.find("é&lt;é&lt;"), std::string::npos) << v12.Sortie;

    // The Host header names another machine and port than those really contacted, to show that the
    // published location follows what the client asked for.
    const auto wsdl = PendantService([this] {
        return ExecuterCurl(
            {"-i", "-H", "Host: admin.exemple:8080", Url("/ov/administration/controleur/AdminControleurOV.wsdl")});
    });
    EXPECT_EQ(wsdl.Sortie.rfind("HTTP/1.1 200", 0), 0u) << wsdl.Sortie.substr(0, 300);
    EXPECT_NE(wsdl.Sortie.find("location=\"http://admin.exemple:8080/ov/administration/controleur/PortEcho\""),
              std::string::npos);
}

TEST_F(ServeurSoapTest, MalformedEnvelopesGetFaultsOverHttpAndTheServerGoesOnServing)
{
    // Expanded, b would be ten times the ten letters of a, 100 characters: harmless in itself. The
    // expected message names the DTD, so the refusal concerns the declaration and not the size.
    const QByteArray rires =
        R"(<?xml version="1.0"?><!DOCTYPE l [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]><s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>&b;</s:Body></s:Envelope>)";
    QByteArray imbrication = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>";
    // A million opening tags of 3 bytes and as many closing tags of 4 make 7 MB, nested a million
    // deep; a parser that recursed once per level would exhaust its stack.
    imbrication +=
        QByteArray("<a>").repeated(1'000'000) + QByteArray("</a>").repeated(1'000'000) + "</s:Body></s:Envelope>";
    struct Cas
    {
        const char* Nom;
        QByteArray Enveloppe;
        const char* Message;
    };
    // In "boucle" the parameter refers to the element with id "a", whose own href is "#a" again:
    // following the references blindly would never end.
    const Cas cas[] = {
        {"pas du XML", "bonjour", "Enveloppe SOAP incorrecte"},
        {"milliard de rires", rires, "DTD"},
        {"opération inconnue", Enveloppe(QStringLiteral("<e:Formater/>")), "n'existe pas"},
        {"paramètre manquant", Enveloppe(QStringLiteral("<e:EchoEntier/>")), "AEntier"},
        {"mauvais type", Enveloppe(QStringLiteral("<e:EchoEntier><AEntier>douze</AEntier></e:EchoEntier>")),
         "type int"},
        {"boucle",
         Enveloppe(QStringLiteral("<e:EchoFiche><AFiche href=\"#a\"/></e:EchoFiche><m id=\"a\" href=\"#a\"/>")),
         "elle-même"},
        {"7 Mo d'imbrication", imbrication, "Enveloppe SOAP incorrecte"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const auto r = Poster(c.Enveloppe, {"SOAPAction: \"\"", "Content-Type: text/xml"});
        // A SOAP 1.1 fault, whoever is at fault, is no success.
        EXPECT_EQ(r.Sortie.rfind("HTTP/1.1 500", 0), 0u) << r.Sortie.substr(0, 300);
        // The code is checked only up to its prefix, so the case does not fix which side the fault
        // blames.
        EXPECT_NE(r.Sortie.find("<faultcode>SOAP-ENV:"), std::string::npos) << r.Sortie.substr(0, 600);
        EXPECT_NE(r.Sortie.find(c.Message), std::string::npos) << r.Sortie.substr(0, 600);
        // A good call after each bad one shows that the server survived it. No Content-Type is
        // given here, so curl sends its form default, and the call must still be answered with 8.
        const auto suite = Poster(Enveloppe(QStringLiteral("<e:EchoEntier><AEntier>8</AEntier></e:EchoEntier>")),
                                  {"SOAPAction: \"\""});
        EXPECT_NE(suite.Sortie.find("<return xsi:type=\"xsd:int\">8</return>"), std::string::npos) << suite.Sortie;
    }
}

TEST_F(ServeurSoapTest, ZeepReadsTheWsdlAndRoundTripsEveryOperation)
{
    const std::string wsdl = Url("/ov/administration/controleur/AdminControleurOV.wsdl");
    // zeep takes the service address from the WSDL, so this run also depends on the location
    // written there.
    const auto r =
        PendantService([&] { return ExecuterScriptZeep(Dossier.path(), "echo_zeep.py", ScriptEchoZeep, wsdl); });
    EXPECT_EQ(r.Code, 0) << r.Sortie;
    EXPECT_NE(r.Sortie.find("zeep: every operation came back as sent"), std::string::npos) << r.Sortie;
}

} // namespace
