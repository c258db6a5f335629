// The SOAP invoker on the Echo port type: canned SOAP 1.1 and 1.2 envelopes, with and without
// xsi:type and arrayType, with references, come back with every value as sent; malformed
// envelopes become faults and the invoker goes on serving. The body the traces write of a read
// holds a bounded size of secret values.

#include "soap/InvocateurSoap.h"
#include "soap/EnveloppeSoap.h"
#include "soap/TraceEnveloppeSoap.h"
#include "soap/tests/EssaiSoap.h"

#include "platform/xml/DomXml.h"

#include <gtest/gtest.h>

#include <optional>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

// One call's outcome, returned by value so that a test can hold several answers at once and
// compare them.
struct TypeAppel
{
    QByteArray Reponse;
    // What Invoquer returned: true when Reponse is a fault, false when it is an ordinary answer.
    // Reponse is filled in both cases.
    bool Faute = false;
};

// GoogleTest builds a new fixture for each test, so a check, a bound or a limit that one test sets
// on Registre or Invocateur is gone in the next.
class InvocateurSoapTest : public ::testing::Test
{
protected:
    // For well-formed calls: ACorps is only what stands inside the Body, and may use the prefixes
    // Enveloppe declares. An empty AAction stands for a request that named no action.
    TypeAppel Appeler(const QString& ACorps, bool ASoap12 = false, const QString& AAction = QString())
    {
        return AppelerOctets(Enveloppe(ACorps, ASoap12), AAction);
    }
    // Hands the bytes over untouched, for envelopes that Enveloppe could not write: truncated, in
    // another encoding, or with a DTD.
    TypeAppel AppelerOctets(const QByteArray& AEnveloppe, const QString& AAction = QString())
    {
        TypeAppel a;
        a.Faute = Invocateur.Invoquer(AAction, AEnveloppe, a.Reponse);
        return a;
    }

    // Declared before Invocateur, which is built from *Registre: members are initialised in the
    // order of their declaration and destroyed in reverse, so the registry is there for the
    // invoker's whole life.
    std::unique_ptr<TRegistreSoap> Registre = RegistreEcho();
    TInvocateurSoap Invocateur{*Registre};
};

// Table of bodies and of what their answers must hold. Several rows show leniency on input with
// one form on output: blanks around an integer are dropped, "1" comes back as "true", a GUID
// without braces or in lower case comes back braced in upper case, and a date without milliseconds
// gains ".000".
TEST_F(InvocateurSoapTest, EveryTypeFormComesBackAsSent)
{
    struct Cas
    {
        const char* Corps;
        // A fragment looked for anywhere in the answer, not the whole of it, so a row can stop at
        // the part it is about. The record by reference, for example, is compared up to Booleen
        // only.
        const char* Attendu;
    };
    // A few rows fix less obvious rules. The carriage return must leave as "&#13;", since a parser
    // would turn a raw one into a line feed. A nil text becomes an empty text. When a parameter is
    // given twice, the first counts: 1 then 2 answers 1. An empty inner array still gets its own
    // item, with arrayType "xsd:string[0]".
    const Cas cas[] = {
        {R"(<e:EchoTexte><ATexte xsi:type="xsd:string">h&#233;llo &amp; &lt;b&gt; "q"</ATexte></e:EchoTexte>)",
         R"(<return xsi:type="xsd:string">héllo &amp; &lt;b&gt; "q"</return>)"},
        {R"(<e:EchoTexte><ATexte>a&#13;b</ATexte></e:EchoTexte>)", R"(<return xsi:type="xsd:string">a&#13;b</return>)"},
        {R"(<e:EchoTexte><ATexte xsi:nil="true"/></e:EchoTexte>)", R"(<return xsi:type="xsd:string"></return>)"},
        {R"(<e:EchoEntier><AEntier> -2147483648 </AEntier></e:EchoEntier>)",
         R"(<return xsi:type="xsd:int">-2147483648</return>)"},
        {R"(<e:EchoEntierLong><AEntier xsi:type="xsd:long">9000000000</AEntier></e:EchoEntierLong>)",
         R"(<return xsi:type="xsd:long">9000000000</return>)"},
        {R"(<e:EchoCardinal><ACardinal>4294967295</ACardinal></e:EchoCardinal>)",
         R"(<return xsi:type="xsd:unsignedInt">4294967295</return>)"},
        {R"(<e:EchoBooleen><ABooleen>1</ABooleen></e:EchoBooleen>)", R"(<return xsi:type="xsd:boolean">true</return>)"},
        {R"(<e:EchoBooleen><ABooleen xsi:type="xsd:boolean">false</ABooleen></e:EchoBooleen>)",
         R"(<return xsi:type="xsd:boolean">false</return>)"},
        {R"(<e:EchoReel><AReel>2.5</AReel></e:EchoReel>)", R"(<return xsi:type="xsd:double">2.5</return>)"},
        {R"(<e:EchoDateHeure><ADateHeure>2030-06-30T18:00:00</ADateHeure></e:EchoDateHeure>)",
         R"(<return xsi:type="xsd:dateTime">2030-06-30T18:00:00.000</return>)"},
        {R"(<e:EchoDateHeure><ADateHeure>2030-06-30T18:00:00.250</ADateHeure></e:EchoDateHeure>)",
         R"(<return xsi:type="xsd:dateTime">2030-06-30T18:00:00.250</return>)"},
        {R"(<e:EchoGuid><AGuid>{3b0f8e2a-6c41-4d9b-a1e7-5f2c8d904b16}</AGuid></e:EchoGuid>)",
         R"(<return xsi:type="xsd:string">{3B0F8E2A-6C41-4D9B-A1E7-5F2C8D904B16}</return>)"},
        {R"(<e:EchoGuid><AGuid>3B0F8E2A-6C41-4D9B-A1E7-5F2C8D904B16</AGuid></e:EchoGuid>)",
         R"(<return xsi:type="xsd:string">{3B0F8E2A-6C41-4D9B-A1E7-5F2C8D904B16}</return>)"},
        {R"(<e:EchoGenre><AGenre>GEE_Relais</AGenre></e:EchoGenre>)",
         R"(<return xsi:type="NS2:TypeGenreEcho">GEE_Relais</return>)"},
        {R"(<e:EchoTextes><ATextes xsi:type="enc:Array" enc:arrayType="xsd:string[2]"><item>a</item><item>b</item></ATextes></e:EchoTextes>)",
         R"(<return xsi:type="NS2:ArrayOfstring" SOAP-ENC:arrayType="xsd:string[2]"><item xsi:type="xsd:string">a</item><item xsi:type="xsd:string">b</item></return>)"},
        {R"(<e:EchoEntiers><AEntiers><i>1</i><i>-2</i><i>3</i></AEntiers></e:EchoEntiers>)",
         R"(<return xsi:type="NS2:ArrayOfint" SOAP-ENC:arrayType="xsd:int[3]"><item xsi:type="xsd:int">1</item><item xsi:type="xsd:int">-2</item><item xsi:type="xsd:int">3</item></return>)"},
        {R"(<e:EchoEntiers><AEntiers xsi:type="enc:Array" enc:arrayType="xsd:int[0]"/></e:EchoEntiers>)",
         R"(<return xsi:type="NS2:ArrayOfint" SOAP-ENC:arrayType="xsd:int[0]"></return>)"},
        {R"(<e:EchoDates><ADates><d>2024-02-29T23:59:59</d></ADates></e:EchoDates>)",
         R"(<item xsi:type="xsd:dateTime">2024-02-29T23:59:59.000</item>)"},
        {R"(<e:EchoGuids><AGuids><g>{00000000-0000-0000-0000-000000000001}</g></AGuids></e:EchoGuids>)",
         R"(<return xsi:type="NS2:ArrayOfstring" SOAP-ENC:arrayType="xsd:string[1]"><item xsi:type="xsd:string">{00000000-0000-0000-0000-000000000001}</item></return>)"},
        {R"(<e:EchoGenres><AGenres><g>GEE_ServiceWeb</g><g>GEE_Http</g></AGenres></e:EchoGenres>)",
         R"(<item xsi:type="NS2:TypeGenreEcho">GEE_ServiceWeb</item><item xsi:type="NS2:TypeGenreEcho">GEE_Http</item>)"},
        {R"(<e:EchoGrille><AGrille enc:arrayType="enc:Array[2]"><r><c>a</c></r><r/></AGrille></e:EchoGrille>)",
         R"(<return xsi:type="NS2:ArrayOfArrayOfstring" SOAP-ENC:arrayType="NS2:ArrayOfstring[2]"><item xsi:type="NS2:ArrayOfstring" SOAP-ENC:arrayType="xsd:string[1]"><item xsi:type="xsd:string">a</item></item><item xsi:type="NS2:ArrayOfstring" SOAP-ENC:arrayType="xsd:string[0]"></item></return>)"},
        // A record by reference, its fields in any order, one missing (left at its default).
        {R"(<e:EchoFiche><AFiche href="#f"/></e:EchoFiche><multiRef id="f" enc:root="0"><Entier>7</Entier><Texte>t</Texte><Genre>GEE_ServiceWeb</Genre><Textes><s>x</s></Textes></multiRef>)",
         R"(<return xsi:type="NS2:TypeFicheEcho"><Texte xsi:type="xsd:string">t</Texte><Entier xsi:type="xsd:int">7</Entier><EntierLong xsi:type="xsd:long">0</EntierLong><Booleen xsi:type="xsd:boolean">false</Booleen>)"},
        // The same record twice by reference, in an array of a record.
        {R"(<e:EchoDossier><ADossier><Titre>T</Titre><Fiches><f href="#1"/><f href="#1"/></Fiches><Grille><r><i>1</i><i>2</i></r></Grille></ADossier></e:EchoDossier><multiRef id="1"><Texte>partagé</Texte></multiRef>)",
         R"(<Fiches xsi:type="NS2:ArrayOfTypeFicheEcho" SOAP-ENC:arrayType="NS2:TypeFicheEcho[2]"><item xsi:type="NS2:TypeFicheEcho"><Texte xsi:type="xsd:string">partagé</Texte>)"},
        // Parameters by name, in any order.
        {R"(<e:Joindre><AFois>3</AFois><ATexte>ab</ATexte></e:Joindre>)",
         R"(<return xsi:type="xsd:string">ababab</return>)"},
        {R"(<e:EchoEntier><AEntier>1</AEntier><AEntier>2</AEntier></e:EchoEntier>)",
         R"(<return xsi:type="xsd:int">1</return>)"},
        {R"(<e:EchoReel><AReel>0.1</AReel></e:EchoReel>)", R"(<return xsi:type="xsd:double">0.1</return>)"},
        {R"(<e:Doubler><AValeur>21</AValeur></e:Doubler>)",
         R"(<NS1:DoublerResponse xmlns:NS1="urn:OVSvcAdminControleur-PortEcho" SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"><AValeur xsi:type="xsd:int">42</AValeur><ATexte xsi:type="xsd:string">42</ATexte></NS1:DoublerResponse>)"},
        {R"(<e:Rien/>)",
         R"(<NS1:RienResponse xmlns:NS1="urn:OVSvcAdminControleur-PortEcho" SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"></NS1:RienResponse>)"},
    };
    for (const Cas& c : cas) {
        // Adds the body to any failure message below, without which a failure in the loop would
        // not tell its row.
        SCOPED_TRACE(c.Corps);
        // The literals hold accented letters in UTF-8, so they are converted as such, not as
        // Latin-1.
        const TypeAppel a = Appeler(QString::fromUtf8(c.Corps));
        EXPECT_FALSE(a.Faute) << a.Reponse.toStdString();
        EXPECT_TRUE(a.Reponse.contains(c.Attendu)) << a.Reponse.toStdString();
        // Pins the start of the document to the byte, including the CR LF between the XML
        // declaration and the envelope. These calls are all SOAP 1.1, hence the 1.1 namespace.
        EXPECT_TRUE(a.Reponse.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SOAP-ENV:Envelope "
                                         "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""));
        // Every answer is a document that a parser reads back.
        TDocumentXml relu;
        EXPECT_NO_THROW(relu.ChargerOctets(a.Reponse));
    }
}

// The version is taken from the envelope's namespace, and both ordinary answers and faults must
// follow it.
TEST_F(InvocateurSoapTest, ASoap12CallIsAnsweredInSoap12WithItsOwnArrayAndReferenceForms)
{
    // The 1.2 forms differ from the 1.1 ones in the table above: enc:ref="s" names the identifier
    // without "#", enc:id replaces id, and the array gives itemType and arraySize apart where 1.1
    // writes "xsd:string[2]". The second item is inline, so both kinds are mixed in one array.
    const TypeAppel a = Appeler(
        QStringLiteral(
            R"(<e:EchoTextes><ATextes enc:itemType="xsd:string" enc:arraySize="2"><item enc:ref="s"/><item>b</item></ATextes></e:EchoTextes><e:s enc:id="s">partagé</e:s>)"),
        true);
    EXPECT_FALSE(a.Faute) << a.Reponse.toStdString();
    EXPECT_TRUE(a.Reponse.contains("xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\""));
    // The shared text is written in place: the answer holds the value itself and no reference to
    // it.
    EXPECT_TRUE(a.Reponse.contains(
        R"(<return xsi:type="NS2:ArrayOfstring" SOAP-ENC:itemType="xsd:string" SOAP-ENC:arraySize="2"><item xsi:type="xsd:string">partagé</item><item xsi:type="xsd:string">b</item></return>)"))
        << a.Reponse.toStdString();
    // An unknown operation is the caller's fault, which SOAP 1.2 codes as Sender where the 1.1
    // answers say Client.
    const TypeAppel faute = Appeler(QStringLiteral("<e:Inconnue/>"), true);
    EXPECT_TRUE(faute.Faute);
    EXPECT_TRUE(
        faute.Reponse.contains("<SOAP-ENV:Code><SOAP-ENV:Value>SOAP-ENV:Sender</SOAP-ENV:Value></SOAP-ENV:Code>"))
        << faute.Reponse.toStdString();
}

// The action is compared with the call found in the body, so the same body is sent under four
// actions and only the last one disagrees.
TEST_F(InvocateurSoapTest, TheActionMustNameTheCallWhenItIsGiven)
{
    const QString corps = QStringLiteral("<e:EchoEntier><AEntier>5</AEntier></e:EchoEntier>");
    // HTTP clients send the SOAPAction header's value between double quotes; the quoted and bare
    // forms must both match.
    EXPECT_FALSE(Appeler(corps, false, QStringLiteral("\"urn:OVSvcAdminControleur-PortEcho#EchoEntier\"")).Faute);
    EXPECT_FALSE(Appeler(corps, false, QStringLiteral("urn:OVSvcAdminControleur-PortEcho#EchoEntier")).Faute);
    // Two quotes around nothing count as no action given, and the body alone decides.
    EXPECT_FALSE(Appeler(corps, false, QStringLiteral("\"\"")).Faute);
    // Echouer exists on this port, so the refusal comes from the mismatch with EchoEntier and not
    // from an unknown name.
    const TypeAppel a = Appeler(corps, false, QStringLiteral("urn:OVSvcAdminControleur-PortEcho#Echouer"));
    EXPECT_TRUE(a.Faute);
    EXPECT_TRUE(a.Reponse.contains("ne correspond pas")) << a.Reponse.toStdString();
}

// The exception thrown in the service must not leave Invoquer: it becomes a fault whose text is
// the message and whose detail is an element named after the class.
TEST_F(InvocateurSoapTest, AServiceExceptionBecomesAServerFaultNamingItsClass)
{
    // The message crosses two codings: the entities are decoded on the way in, giving 1 < 2 & "x",
    // then "<" and "&" are escaped again on the way out, while the quotes stay raw as element text
    // allows.
    const TypeAppel a = Appeler(QStringLiteral("<e:Echouer><AMessage>1 &lt; 2 &amp; \"x\"</AMessage></e:Echouer>"));
    EXPECT_TRUE(a.Faute);
    EXPECT_TRUE(
        a.Reponse.contains("<faultcode>SOAP-ENV:Server</faultcode><faultstring>1 &lt; 2 &amp; \"x\"</faultstring>"
                           "<detail><NS2:Exception/></detail>"))
        << a.Reponse.toStdString();
    TDocumentXml relu;
    EXPECT_NO_THROW(relu.ChargerOctets(a.Reponse));
}

// A check declared on a port's operations runs once the call is known to be one of them, before a
// value is decoded: what it raises is the fault, whatever the values; the operations left out and
// the calls refused before (an unknown operation, an action that names another) never run it.
TEST_F(InvocateurSoapTest, ACheckBeforeDecodingRefusesTheCallBeforeItsValues)
{
    // Captured by reference and counted before the throw, so a check that ran is seen even though
    // it ends in an exception.
    int controles = 0;
    const auto refuser = [&controles] {
        ++controles;
        throw Exception(u"Refusé avant lecture"_s);
    };
    // The last argument lists the operations the check leaves out, not those it covers: all of
    // Echo's operations but EchoTexte are refused.
    Registre->DeclarerControleAvantLecture(u"Echo"_s, refuser, {"EchoTexte"});
    // Lowered so that the row of five integers goes past the limit. Were the values counted first,
    // its answer would be the fault about too many values instead of the check's.
    Invocateur.Limites().NombreValeursMax = 4;
    // The first four rows each carry a fault of their own in the values, which would give another
    // message if decoding began before the check. The last two are refused earlier still, so the
    // count stays at 0.
    const struct
    {
        const char* Nom;
        QString Corps;
        QString Action;
        const char* Reponse; // what the answer holds
        int Controles;       // checks run
    } cas[] = {
        {"a value of another type",
         u"<e:EchoEntier><AEntier>cinq</AEntier></e:EchoEntier>"_s,
         {},
         "<faultstring>Refusé avant lecture</faultstring><detail><NS2:Exception/></detail>",
         1},
        {"more values than the decoder counts",
         u"<e:EchoEntiers><AEntiers><i>1</i><i>2</i><i>3</i><i>4</i><i>5</i></AEntiers></e:EchoEntiers>"_s,
         {},
         "Refusé avant lecture",
         1},
        {"a reference to nothing",
         u"<e:EchoFiche><AFiche href=\"#nulle\"/></e:EchoFiche>"_s,
         {},
         "Refusé avant lecture",
         1},
        {"a parameter missing", u"<e:Joindre/>"_s, {}, "Refusé avant lecture", 1},
        {"an operation left out",
         u"<e:EchoTexte><ATexte>libre</ATexte></e:EchoTexte>"_s,
         {},
         R"(<return xsi:type="xsd:string">libre</return>)",
         0},
        {"an unknown operation", u"<e:Inexistante/>"_s, {}, "n'existe pas", 0},
        {"an action naming another call", u"<e:Rien/>"_s, u"urn:OVSvcAdminControleur-PortEcho#EchoTexte"_s,
         "ne correspond pas", 0},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The counter is shared by all the rows, so it starts again from zero to compare with this
        // row's count alone.
        controles = 0;
        const TypeAppel a = Appeler(c.Corps, false, c.Action);
        // Faute is not tested here because the row of the operation left out succeeds; the text of
        // the answer tells the outcomes apart.
        EXPECT_TRUE(a.Reponse.contains(c.Reponse)) << a.Reponse.toStdString();
        EXPECT_EQ(controles, c.Controles);
    }
    // A declaration that names a port or an operation the registry does not hold throws at once,
    // so a misspelt exemption cannot pass unnoticed.
    EXPECT_THROW(Registre->DeclarerControleAvantLecture(u"Inconnu"_s, [] {}, {}), EFauteSoap);
    EXPECT_THROW(Registre->DeclarerControleAvantLecture(u"Echo"_s, [] {}, {"Inexistante"}), EFauteSoap);
}

// A text declared bounded is decoded only when its bytes may hold no more characters than the
// bound (UTF-8 takes at most 3 a UTF-16 code unit); a longer one reaches the body as a text of the
// bound plus one character, which the body refuses as it would the text. An array of texts
// declared checked is counted before any item is read, then checked item by item, its items read
// under the element's bound: what follows the item that makes it refused is never read.
TEST_F(InvocateurSoapTest, BoundedTextsAndCheckedArraysAreReadNoFurtherThanTheirBounds)
{
    // With a bound of 8, a text is decoded while it takes at most 3 x 8 = 24 bytes. Twenty-four
    // letters thus come back whole although they exceed 8 characters, and 25 letters come back as
    // 9 "x".
    Registre->DeclarerBornesTextes(u"Echo"_s, {{"EchoTexte", "ATexte", 8}});
    // Two functions and a number: the first judges the count of items, the second judges each item
    // and carries a running total through its reference parameter, and the 4 is the element's
    // bound, which lets at most 12 bytes of an item be decoded. The declaration is given this
    // object's address, so it stays in scope for all the calls below.
    const TypeControleTableauTextes controle{
        [](int64_t ANombre) {
            if (ANombre > 3)
                throw Exception(u"%1 textes"_s.arg(ANombre));
        },
        [](const QString& ATexte, int64_t& ATotal) {
            // The length is judged before the total grows, so an item too long by itself is
            // reported as such and not as a total.
            if (ATexte.size() > 4)
                throw Exception(u"texte de %1"_s.arg(ATexte.size()));
            // The sum is kept by the caller between items: "abcd" then "abc" gives 4, then 7, and
            // 7 is past 6.
            ATotal += ATexte.size();
            if (ATotal > 6)
                throw Exception(u"total de %1"_s.arg(ATotal));
        },
        4,
    };
    Registre->DeclarerControlesTableauxTextes(u"Echo"_s, {{"EchoTextes", "ATextes", &controle}});
    // The euro sign takes three bytes in UTF-8 and one UTF-16 code unit, so eight of them make
    // exactly the 24 bytes the bound allows.
    const QString euros8 = QString(8, QChar(0x20AC));
    // An item holding an element, which a text may not. Reading it would raise a different fault,
    // so the expected message proves that decoding stopped before it.
    const QString illisible = u"<i><pas/></i>"_s;
    // Two rows turn on the order of the steps. The array of four has its unreadable item first,
    // yet must answer "4 textes", so the count comes before any item. The item of 13 letters is
    // past 12 bytes and reaches the check as 5 characters, hence "texte de 5" and not "texte de
    // 13".
    const struct
    {
        const char* Nom;
        QString Corps;
        QString Reponse; // what the answer holds
    } cas[] = {
        {"a text within its bound", u"<e:EchoTexte><ATexte>abc</ATexte></e:EchoTexte>"_s, u">abc</return>"_s},
        {"a text whose bytes may still hold the bound",
         u"<e:EchoTexte><ATexte>"_s + QString(24, u'a') + u"</ATexte></e:EchoTexte>"_s,
         u">"_s + QString(24, u'a') + u"</return>"_s},
        {"characters of three bytes at the bound", u"<e:EchoTexte><ATexte>"_s + euros8 + u"</ATexte></e:EchoTexte>"_s,
         u">"_s + euros8 + u"</return>"_s},
        {"a text longer than its bound whatever its characters",
         u"<e:EchoTexte><ATexte>"_s + QString(25, u'a') + u"</ATexte></e:EchoTexte>"_s,
         u">"_s + QString(9, u'x') + u"</return>"_s},
        {"an array within its checks", u"<e:EchoTextes><ATextes><i>ab</i><i>cd</i></ATextes></e:EchoTextes>"_s,
         u"<item xsi:type=\"xsd:string\">cd</item>"_s},
        {"an array counted before its items",
         u"<e:EchoTextes><ATextes>"_s + illisible + u"<i>a</i><i>b</i><i>c</i></ATextes></e:EchoTextes>"_s,
         u"4 textes"_s},
        {"an item too long",
         u"<e:EchoTextes><ATextes><i>ab</i><i>abcde</i>"_s + illisible + u"</ATextes></e:EchoTextes>"_s,
         u"texte de 5"_s},
        {"an item read under the element's bound",
         u"<e:EchoTextes><ATextes><i>"_s + QString(13, u'a') + u"</i>"_s + illisible + u"</ATextes></e:EchoTextes>"_s,
         u"texte de 5"_s},
        {"items too long together",
         u"<e:EchoTextes><ATextes><i>abcd</i><i>abc</i>"_s + illisible + u"</ATextes></e:EchoTextes>"_s,
         u"total de 7"_s},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const TypeAppel a = Appeler(c.Corps);
        EXPECT_TRUE(QString::fromUtf8(a.Reponse).contains(c.Reponse)) << a.Reponse.toStdString();
    }
    // The declarations check the parameter's type too: a bound is refused on an integer and on an
    // unknown name, and the array check is refused on an array of integers.
    EXPECT_THROW(Registre->DeclarerBornesTextes(u"Echo"_s, {{"EchoEntier", "AEntier", 8}}), EFauteSoap);
    EXPECT_THROW(Registre->DeclarerBornesTextes(u"Echo"_s, {{"EchoTexte", "AInconnu", 8}}), EFauteSoap);
    EXPECT_THROW(Registre->DeclarerControlesTableauxTextes(u"Echo"_s, {{"EchoEntiers", "AEntiers", &controle}}),
                 EFauteSoap);
}

// The call is known from the envelope's start: a call its check refuses is refused from there,
// the rest of the envelope never parsed (a text that is no longer XML after the call's start tag
// gets the check's fault, where a call without a check gets the parser's); what the start says
// first (a header that must be understood) comes first, and a start that does not show its call
// plainly is left to the whole parse.
TEST_F(InvocateurSoapTest, ACallItsCheckRefusesIsRefusedFromTheEnvelopesStart)
{
    // Raised each time the check runs, it tells a refusal made by the check from a fault found by
    // the parser.
    int controles = 0;
    Registre->DeclarerControleAvantLecture(u"Echo"_s,
                                           [&controles] {
                                               ++controles;
                                               throw Exception(u"Refusé avant lecture"_s);
                                           },
                                           {"EchoTexte"});
    // Kept apart from the XML declaration so that the last row can put a DOCTYPE between the two,
    // the only place where XML allows it.
    const QByteArray racine = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
                              " xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:e=\"" +
                              QByteArray(EspaceEcho) + "\">";
    const QByteArray ouverture = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + racine;
    // Past the call's start tag, values a parse would read whole before it found the text is no
    // XML; or, right after it, more elements open at once than the parser may take.
    const QByteArray casse =
        "<AEntier>5</AEntier>" + QByteArray("<i>1</i>").repeated(20000) + "<x></y></soap:Body></soap:Envelope>";
    // Three hundred levels, well past the 72 that the parser's message names. They come straight
    // after the call's start tag, so the parser meets its bound right away unless the check has
    // already refused the call.
    const QByteArray debordee = QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300) +
                                "<AEntier>5</AEntier></e:EchoEntier></soap:Body></soap:Envelope>";
    // The same text in UTF-16, as its declaration says.
    const auto utf16 = [](const QByteArray& AUtf8) {
        // The declaration must agree with the bytes, so it is rewritten before the text is
        // converted.
        QByteArray texte = AUtf8;
        texte.replace("encoding=\"UTF-8\"", "encoding=\"UTF-16\"");
        const QString s = QString::fromUtf8(texte);
        // FF FE is the little-endian byte order mark. The code units are copied as they lie in
        // memory, so the mark matches them on a little-endian machine; the length is doubled
        // because size() counts units of two bytes.
        return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    };
    // The rows go in pairs. The same broken rest gives the check's message after EchoEntier and
    // the parser's after EchoTexte, which is exempt. A mandatory header, broken XML before the
    // call and a DTD must each win over the check, with a count of 0.
    const struct
    {
        const char* Nom;
        QByteArray Enveloppe;
        const char* Reponse;
        int Controles;
    } cas[] = {
        {"a checked call", ouverture + "<soap:Body><e:EchoEntier>" + casse, "Refusé avant lecture", 1},
        {"a checked call past the parser's bounds", ouverture + "<soap:Body><e:EchoEntier>" + debordee,
         "Refusé avant lecture", 1},
        {"a call without a check past the parser's bounds", ouverture + "<soap:Body><e:EchoTexte>" + debordee,
         "imbriqués sur plus de 72 niveaux", 0},
        {"after headers and independent elements",
         ouverture +
             "<soap:Header><h:Jeton xmlns:h=\"urn:h\" soap:mustUnderstand=\"0\">a</h:Jeton></soap:Header>"
             "<autre/><soap:Body><v enc:root=\"0\"><w/></v><e:EchoEntier>" +
             casse,
         "Refusé avant lecture", 1},
        {"in SOAP 1.2",
         "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body><e:EchoEntier xmlns:e=\"" +
             QByteArray(EspaceEcho) + "\">" + casse,
         "<SOAP-ENV:Value>SOAP-ENV:Receiver</SOAP-ENV:Value></SOAP-ENV:Code><SOAP-ENV:Reason><SOAP-ENV:Text "
         "xml:lang=\"fr\">Refusé avant lecture",
         1},
        {"in UTF-16", utf16(ouverture + "<soap:Body><e:EchoEntier>" + casse), "Refusé avant lecture", 1},
        {"a call without a check", ouverture + "<soap:Body><e:EchoTexte>" + casse, "Enveloppe SOAP incorrecte", 0},
        {"a header that must be understood first",
         ouverture +
             "<soap:Header><h:Jeton xmlns:h=\"urn:h\" soap:mustUnderstand=\"1\"/></soap:Header>"
             "<soap:Body><e:EchoEntier>" +
             casse,
         "MustUnderstand", 0},
        {"a start that is no XML", ouverture + "<soap:Header><x></y></soap:Header><soap:Body><e:EchoEntier>" + casse,
         "Enveloppe SOAP incorrecte", 0},
        {"a DTD first",
         "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"b\">]>" + racine + "<soap:Body><e:EchoEntier>" + casse,
         "DTD", 0},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        controles = 0;
        const TypeAppel a = AppelerOctets(c.Enveloppe);
        // Holds for every row, since the text past the start is broken or too deep: what varies is
        // which fault is answered.
        EXPECT_TRUE(a.Faute);
        // The expected messages are looked for as bytes, and the failure text is cut at 600 so
        // that a long answer does not flood the output.
        EXPECT_TRUE(a.Reponse.contains(c.Reponse)) << a.Reponse.left(600).toStdString();
        EXPECT_EQ(controles, c.Controles);
    }
}

// A read off the loop takes with it the answers of the checks made on the loop, and nothing of the
// registry they came from: its worker may still be parsing when the administration that holds the
// registry is stopped.
TEST(InvocateurSoapHorsBoucle, AReadOffTheLoopOutlivesTheRegistryItsChecksCameFrom)
{
    // Optional so that it can be declared here, filled inside the block and still be there after
    // it, when the registry and the invoker are destroyed.
    std::optional<TControleAvantLectureSoap> controle;
    {
        const std::unique_ptr<TRegistreSoap> registre = RegistreEcho();
        registre->DeclarerControleAvantLecture(u"Echo"_s, [] { throw Exception(u"Refusé avant lecture"_s); },
                                               {"EchoTexte"});
        const TInvocateurSoap invocateur(*registre);
        // Asks for the checks' answers ahead of any envelope. The check runs and throws here, and
        // its exception is kept in the result instead of leaving the call, to be given later by
        // Lire.
        controle.emplace(invocateur.ControlePrealable(QString()));
    }
    const TypeLimitesSoap limites;
    // Lire is static and is given only bytes, limits and the prepared answers, so it needs neither
    // invoker nor registry.
    const std::unique_ptr<TLectureSoap> refusee =
        TInvocateurSoap::Lire(Enveloppe(u"<e:EchoEntier><AEntier>5</AEntier></e:EchoEntier>"_s), limites, &*controle);
    // An assertion that stops the test, because rethrowing an empty exception pointer below would
    // be undefined.
    ASSERT_TRUE(refusee->Echec);
    EXPECT_TRUE(refusee->RefuseeDesLaTete);
    try {
        // Rethrown to look at its type and message: it must still be an Exception with the check's
        // own text. An exception of another type would leave the test body and fail it.
        std::rethrow_exception(refusee->Echec);
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), u"Refusé avant lecture"_s);
    }
    // A call without a check, or one of no port, is parsed whole, for the loop to answer.
    for (const QString& corps :
         {u"<e:EchoTexte><ATexte>a</ATexte></e:EchoTexte>"_s, u"<x:Rien xmlns:x=\"urn:x\"/>"_s}) {
        // EchoTexte is on the list of exemptions and "urn:x" is no registered port. Neither is a
        // failure of the read: an unknown port is only answered when the call is invoked.
        const std::unique_ptr<TLectureSoap> lue = TInvocateurSoap::Lire(Enveloppe(corps), limites, &*controle);
        EXPECT_FALSE(lue->Echec);
        EXPECT_FALSE(lue->RefuseeDesLaTete);
    }
    // A caller every check lets through has nothing to be refused from the start: his envelope
    // is parsed once, whole.
    const std::unique_ptr<TRegistreSoap> registre = RegistreEcho();
    // A check that returns without throwing, with no operation left out: it accepts the whole
    // port.
    registre->DeclarerControleAvantLecture(u"Echo"_s, [] {}, {});
    const TInvocateurSoap invocateur(*registre);
    const TControleAvantLectureSoap accepte = invocateur.ControlePrealable(QString());
    // False when no check refused, which is what lets Lire skip the look at the envelope's start.
    EXPECT_FALSE(accepte.Refus);
    EXPECT_FALSE(
        TInvocateurSoap::Lire(Enveloppe(u"<e:EchoEntier><AEntier>5</AEntier></e:EchoEntier>"_s), limites, &accepte)
            ->Echec);
}

// Builds well-formed XML whose only excess is its depth. A level costs 7 bytes, so the 1'250'000
// levels asked for below make 8'750'000 bytes, fewer than the 10'485'760 characters of the row
// about size: the two rows meet different limits.
QByteArray Imbrication(int ANiveaux)
{
    QByteArray r = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>";
    r += QByteArray("<a>").repeated(ANiveaux);
    r += QByteArray("</a>").repeated(ANiveaux);
    r += "</soap:Body></soap:Envelope>";
    return r;
}

// Makes ANombre items that all point at one shared text, so the number of references grows while
// the document holds a single target.
QString RenvoisEnNombre(int ANombre)
{
    QString items;
    for (int i = 0; i < ANombre; ++i)
        items += QStringLiteral("<i href=\"#s\"/>");
    return QStringLiteral("<e:EchoTextes><ATextes>%1</ATextes></e:EchoTextes><multiRef id=\"s\">x</multiRef>")
        .arg(items);
}

// Each row is sent to the same invoker and followed by a plain call, so a state left behind by a
// malformed envelope would show in the next answer.
TEST_F(InvocateurSoapTest, MalformedEnvelopesAreAnsweredWithFaultsAndTheInvokerGoesOnServing)
{
    // Each entity repeats the one before ten times, so lol3 would expand to 1000 "lol", or 3000
    // characters. The expected fault names the DTD: the document is refused for declaring one,
    // before any expansion matters.
    const QByteArray rires =
        R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol"><!ENTITY lol1 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;"><!ENTITY lol2 "&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;"><!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">]><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body><e:EchoTexte xmlns:e="urn:OVSvcAdminControleur-PortEcho"><ATexte>&lol3;</ATexte></e:EchoTexte></soap:Body></soap:Envelope>)";
    // An external entity that would bring a local file into the echoed text. Like the row on
    // expansion, it must stop at the DTD.
    const QByteArray entite =
        R"(<?xml version="1.0"?><!DOCTYPE x [<!ENTITY f SYSTEM "file:///etc/passwd">]><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body><e:EchoTexte xmlns:e="urn:OVSvcAdminControleur-PortEcho"><ATexte>&f;</ATexte></e:EchoTexte></soap:Body></soap:Envelope>)";
    struct Cas
    {
        const char* Nom;
        QByteArray Enveloppe;
        // The local part of the fault code. Code and Message are both compared, so a row fails
        // when the envelope is refused for another reason than the one it is about.
        const char* Code;
        const char* Message;
    };
    // Counts sit one past round numbers: 10'001 references, 100'001 values. Children with no
    // matching field or parameter count as values too, as the rows filled with <x/> show. The
    // truncated envelope stops at 120 bytes, inside the root's start tag. The loops go through
    // href alone, through a record's array and through nested arrays, and each must be found out
    // instead of being followed without end.
    const Cas cas[] = {
        {"pas du XML", "ceci n'est pas du XML", "Client", "Enveloppe SOAP incorrecte"},
        {"vide", "", "Client", "Enveloppe SOAP incorrecte"},
        {"tronqué", Enveloppe(QStringLiteral("<e:EchoTexte><ATexte>a</ATexte></e:EchoTexte>")).left(120), "Client",
         "Enveloppe SOAP incorrecte"},
        {"déclaration d'entité", entite, "Client", "DTD"},
        {"milliard de rires", rires, "Client", "DTD"},
        {"pas une enveloppe", "<Envelope/>", "VersionMismatch", "pas une enveloppe"},
        {"autre version", "<s:Envelope xmlns:s=\"urn:autre\"><s:Body/></s:Envelope>", "VersionMismatch",
         "pas une enveloppe"},
        {"sans corps", "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"/>", "Client", "pas de corps"},
        {"corps vide", Enveloppe(QString()), "Client", "aucun appel"},
        {"en-tête à comprendre",
         "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Header><h:Jeton xmlns:h=\"urn:h\" "
         "s:mustUnderstand=\"1\"/></s:Header><s:Body/></s:Envelope>",
         "MustUnderstand", "Jeton"},
        {"port inconnu", Enveloppe(QStringLiteral("<x:EchoTexte xmlns:x=\"urn:inconnu\"/>")), "Client",
         "Aucun service SOAP"},
        {"opération inconnue", Enveloppe(QStringLiteral("<e:Formater/>")), "Client", "« Formater » n'existe pas"},
        {"méthode d'IInterface", Enveloppe(QStringLiteral("<e:_Release/>")), "Client", "n'existe pas"},
        {"paramètre manquant", Enveloppe(QStringLiteral("<e:Joindre><ATexte>a</ATexte></e:Joindre>")), "Client",
         "« AFois »"},
        {"entier en lettres", Enveloppe(QStringLiteral("<e:EchoEntier><AEntier>abc</AEntier></e:EchoEntier>")),
         "Client", "n'est pas du type int"},
        {"entier trop grand", Enveloppe(QStringLiteral("<e:EchoEntier><AEntier>3000000000</AEntier></e:EchoEntier>")),
         "Client", "type int"},
        {"cardinal négatif", Enveloppe(QStringLiteral("<e:EchoCardinal><ACardinal>-1</ACardinal></e:EchoCardinal>")),
         "Client", "unsignedInt"},
        {"booléen douteux", Enveloppe(QStringLiteral("<e:EchoBooleen><ABooleen>peut-être</ABooleen></e:EchoBooleen>")),
         "Client", "boolean"},
        {"date impossible",
         Enveloppe(QStringLiteral("<e:EchoDateHeure><ADateHeure>2030-13-45T00:00:00</ADateHeure></e:EchoDateHeure>")),
         "Client", "dateTime"},
        {"réel infini écrit en chiffres", Enveloppe(QStringLiteral("<e:EchoReel><AReel>1e999</AReel></e:EchoReel>")),
         "Client", "double"},
        {"GUID tronqué", Enveloppe(QStringLiteral("<e:EchoGuid><AGuid>{3B0F8E2A-6C41}</AGuid></e:EchoGuid>")), "Client",
         "string"},
        {"valeur d'énumération inconnue",
         Enveloppe(QStringLiteral("<e:EchoGenre><AGenre>GEE_Autre</AGenre></e:EchoGenre>")), "Client", "TypeGenreEcho"},
        {"tableau pour un texte",
         Enveloppe(QStringLiteral("<e:EchoTexte><ATexte><item>a</item></ATexte></e:EchoTexte>")), "Client",
         "ne peut pas contenir d'éléments"},
        {"texte pour une structure", Enveloppe(QStringLiteral("<e:EchoFiche><AFiche>texte</AFiche></e:EchoFiche>")),
         "Client", "ne peut pas être un texte"},
        {"texte pour un tableau", Enveloppe(QStringLiteral("<e:EchoEntiers><AEntiers>1,2</AEntiers></e:EchoEntiers>")),
         "Client", "ne peut pas être un texte"},
        {"référence inconnue", Enveloppe(QStringLiteral("<e:EchoFiche><AFiche href=\"#absent\"/></e:EchoFiche>")),
         "Client", "« absent »"},
        {"référence hors document",
         Enveloppe(QStringLiteral("<e:EchoFiche><AFiche href=\"http://ailleurs/f\"/></e:EchoFiche>")), "Client",
         "ne désigne aucun"},
        {"identifiant double",
         Enveloppe(QStringLiteral("<e:EchoFiche><AFiche href=\"#a\"/></e:EchoFiche><m id=\"a\"/><m id=\"a\"/>")),
         "Client", "plusieurs"},
        {"boucle de références",
         Enveloppe(QStringLiteral(
             "<e:EchoFiche><AFiche href=\"#a\"/></e:EchoFiche><m id=\"a\" href=\"#b\"/><m id=\"b\" href=\"#a\"/>")),
         "Client", "mène à elle-même"},
        {"boucle à travers une valeur",
         Enveloppe(QStringLiteral("<e:EchoDossier><ADossier href=\"#d\"/></e:EchoDossier><m id=\"d\"><Fiches><f "
                                  "href=\"#f\"/></Fiches></m><m id=\"f\"><Textes href=\"#d\"/></m>")),
         "Client", "mène à elle-même"},
        {"boucle dans une grille",
         Enveloppe(
             QStringLiteral("<e:EchoGrille><AGrille href=\"#g\"/></e:EchoGrille><m id=\"g\"><r href=\"#g\"/></m>")),
         "Client", "mène à elle-même"},
        {"trop de références", Enveloppe(RenvoisEnNombre(10'001)), "Client", "trop de références"},
        {"trop de valeurs",
         Enveloppe(QStringLiteral("<e:EchoEntiers><AEntiers>%1</AEntiers></e:EchoEntiers>")
                       .arg(QStringLiteral("<i>1</i>").repeated(100'001))),
         "Client", "trop de valeurs"},
        {"structure aux enfants sans fin",
         Enveloppe(QStringLiteral("<e:EchoFiche><AFiche>%1</AFiche></e:EchoFiche>")
                       .arg(QStringLiteral("<x/>").repeated(100'001))),
         "Client", "trop de valeurs"},
        {"appel aux enfants sans fin",
         Enveloppe(QStringLiteral("<e:EchoEntier>%1<AEntier>1</AEntier></e:EchoEntier>")
                       .arg(QStringLiteral("<x/>").repeated(100'001))),
         "Client", "trop de valeurs"},
        {"10 Mo d'imbrication", Imbrication(1'250'000), "Client", "Enveloppe SOAP incorrecte"},
        {"au-delà de la taille",
         Enveloppe(QStringLiteral("<e:EchoTexte><ATexte>%1</ATexte></e:EchoTexte>").arg(QString(10'485'760, u'x'))),
         "Client", "au-delà de la limite"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const TypeAppel a = AppelerOctets(c.Enveloppe);
        EXPECT_TRUE(a.Faute);
        EXPECT_TRUE(a.Reponse.contains(QByteArray("<faultcode>SOAP-ENV:") + c.Code + "</faultcode>"))
            << a.Reponse.left(600).toStdString();
        // The messages hold French accents and quotation marks, so both sides are decoded from
        // UTF-8 before they are compared.
        EXPECT_TRUE(QString::fromUtf8(a.Reponse).contains(QString::fromUtf8(c.Message)))
            << a.Reponse.left(600).toStdString();
        // A fault must stay small whatever came in: the largest rows send megabytes, and none of
        // it may be copied back at length.
        EXPECT_LT(a.Reponse.size(), 2000);
        TDocumentXml relu;
        // Names and values from the request are quoted in some messages, so the fault is parsed
        // again to show they were escaped.
        EXPECT_NO_THROW(relu.ChargerOctets(a.Reponse));
        // Still serving.
        const TypeAppel suite = Appeler(QStringLiteral("<e:EchoEntier><AEntier>8</AEntier></e:EchoEntier>"));
        // The registry and the invoker are those that just refused the row's envelope, and must
        // answer as usual.
        EXPECT_FALSE(suite.Faute);
    }
}

// An envelope is read for its values: what a value may hold besides its text (comments,
// instructions, CDATA sections, character and entity references) is read as the text it makes,
// in one node, so that a document's nodes grow with its elements and attributes alone, whatever
// else a client fills it with.
TEST_F(InvocateurSoapTest, WhatAValueHoldsBesidesItsTextCostsNoNode)
{
    struct Cas
    {
        const char* Nom;
        QString Valeur;
        QString Attendu;
    };
    // In the row of references, &#98; is "b", &amp; is "&" and &#x63; is "c", giving "ab&c". The
    // last row cuts its text with a hundred thousand comments, and the letters must still end up
    // in one node of a hundred thousand characters.
    const Cas cas[] = {
        {"comments", u"a<!--1-->b<!---->c"_s, u"abc"_s},
        {"instructions", u"a<?i 1?>b<?j?>c"_s, u"abc"_s},
        {"split CDATA", u"<![CDATA[a]]><![CDATA[]]>b<![CDATA[c]]>"_s, u"abc"_s},
        {"references", u"a&#98;&amp;&#x63;"_s, u"ab&c"_s},
        {"all of them", u"<!--x-->a<?i?><![CDATA[b]]>&#99;<!---->"_s, u"abc"_s},
        {"a hundred thousand comments", u"a<!---->"_s.repeated(100'000), u"a"_s.repeated(100'000)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Reading is done apart from invoking so that the parsed nodes can be looked at in
        // between.
        const auto lecture = TInvocateurSoap::Lire(
            Enveloppe(u"<e:EchoTexte><ATexte>"_s + c.Valeur + u"</ATexte></e:EchoTexte>"_s), Invocateur.Limites());
        // Stops here on a failed read, since the envelope is dereferenced on the next line.
        ASSERT_FALSE(lecture->Echec);
        const TNoeudXml valeur = lecture->Enveloppe->Appel().PremierEnfant();
        ASSERT_EQ(valeur.NomLocal(), u"ATexte"_s);
        int noeuds = 0;
        // Walks the value's children through their siblings. A comment or a CDATA section kept as
        // a node of its own would make the count exceed 1.
        for (TNoeudXml n = valeur.PremierEnfant(); n; n = n.Suivant())
            ++noeuds;
        EXPECT_EQ(noeuds, 1);
        EXPECT_EQ(valeur.PremierEnfant().Valeur(), c.Attendu);
        QByteArray reponse;
        // This form of Invoquer takes the envelope already read, so the answer comes from the very
        // nodes counted above.
        EXPECT_FALSE(Invocateur.Invoquer(QString(), *lecture, reponse));
        // The expected text is escaped as the answer is, "ab&c" becoming "ab&amp;c". toHtmlEscaped
        // also escapes double quotes, which the answers leave raw, so a row with a quote in it
        // would not match.
        EXPECT_TRUE(QString::fromUtf8(reponse).contains(u">"_s + c.Attendu.toHtmlEscaped() + u"</return>"_s))
            << reponse.left(400).toStdString();
    }
}

} // namespace

// The traces hold the secret values they mask while they write the body: a few passwords' worth,
// whatever the client nests. Past that the body is known by its size, so that secret elements
// nested around a large text are not each kept whole.
TEST(TraceEnveloppeSoap, TheSecretValuesHeldAreBoundedInSize)
{
    struct TypeCas
    {
        const char* Nom;
        int Niveaux;
        qsizetype Taille; // of the text inside them all
        // Whether the trace holds the body itself. When it does not, the trace is a note that
        // begins with "[" and gives the size.
        bool Ecrit;
    };
    // The first two rows stand on either side of 64 x 1024 = 65536 characters. In the last one,
    // each of the eight levels contains the megabyte, so keeping every value whole would take over
    // 8 million characters.
    const TypeCas cas[] = {
        {"a password at the bound", 1, 64 * 1024, true},
        {"one character past it", 1, 64 * 1024 + 1, false},
        {"eight small secrets nested", 8, 16, true},
        {"eight secrets nested around a megabyte", 8, 1024 * 1024, false},
    };
    for (const TypeCas& c : cas) {
        QString parametres;
        // Nested, each level begins its own value (a word, and a blank that trimming takes off).
        for (int i = 0; i < c.Niveaux; ++i)
            parametres += c.Niveaux > 1 ? u"<AMotDePasse> n"_s + QString::number(i) + u' ' : u"<AMotDePasse>"_s;
        // The text is put inside the innermost element, and so belongs to the value of each
        // element around it.
        parametres += QString(c.Taille, u'x');
        for (int i = 0; i < c.Niveaux; ++i)
            parametres += u"</AMotDePasse>"_s;
        const QByteArray octets = Enveloppe(u"<e:EchoTexte>"_s + parametres + u"</e:EchoTexte>"_s);
        const auto lecture = TInvocateurSoap::Lire(octets, TypeLimitesSoap{});
        // Takes the parsed envelope with the size in bytes of what was received, which the parsed
        // form alone does not tell.
        const QString trace = TraceEnveloppeSoap(*lecture, octets.size());
        // A written body begins with markup, so a first character other than "[" means that it was
        // written; the comparison covers both outcomes.
        EXPECT_EQ(!trace.startsWith(u'['), c.Ecrit) << c.Nom << ": " << trace.left(200).toStdString();
        // Sixteen "x" is the shortest secret of the table, so a leak of the text shows in every
        // row, whether the body was written or not.
        EXPECT_FALSE(trace.contains(u"xxxxxxxxxxxxxxxx"_s)) << c.Nom;
        if (c.Ecrit) {
            // For nested secrets too, one element must stand with nothing but the mask between its
            // tags.
            EXPECT_TRUE(trace.contains(u"<AMotDePasse>***</AMotDePasse>"_s)) << c.Nom;
        }
    }
}

// The traces write the body received, escaped: one that would take over three times its size so
// (raw quotes and ">" each become an entity) is known by its size rather than held several times
// over, while a code page's characters of three bytes each in UTF-8 are still written.
TEST(TraceEnveloppeSoap, TheBodyWrittenIsBoundedByTheBodyReceived)
{
    // Works on bytes so that a parameter can be in another encoding than UTF-8: "@" holds its
    // place and is swapped after the conversion. The encoding's name is replaced first, so that
    // the parameter's own bytes are not searched for it.
    const auto enveloppe = [](const char* ACodage, const QByteArray& AParametre) {
        QByteArray octets = Enveloppe(u"<e:EchoTexte>@</e:EchoTexte>"_s);
        octets.replace("UTF-8", ACodage);
        octets.replace("@", AParametre);
        return octets;
    };
    struct TypeCas
    {
        const char* Nom;
        QByteArray Octets;
        bool Ecrit;
    };
    // For 100'000 characters the limit is a little over 300'000. Written as "&gt;", the first row
    // takes 400'000, and as "&quot;" the second takes 600'000: both are too much. Letters stay at
    // 100'000. Byte 80 is the euro sign in windows-1252, three bytes in UTF-8, so that row comes
    // to 300'000 and still fits, the envelope's own markup being counted in the size received.
    const TypeCas cas[] = {
        {"a text of \">\"", enveloppe("UTF-8", "<ATexte>" + QByteArray(100'000, '>') + "</ATexte>"), false},
        {"an attribute of quotes", enveloppe("UTF-8", "<ATexte b='" + QByteArray(100'000, '"') + "'/>"), false},
        {"the same length of letters", enveloppe("UTF-8", "<ATexte>" + QByteArray(100'000, 'a') + "</ATexte>"), true},
        {"a code page's euro signs", enveloppe("windows-1252", "<ATexte>" + QByteArray(100'000, '\x80') + "</ATexte>"),
         true},
    };
    for (const TypeCas& c : cas) {
        const auto lecture = TInvocateurSoap::Lire(c.Octets, TypeLimitesSoap{});
        const QString trace = TraceEnveloppeSoap(*lecture, c.Octets.size());
        EXPECT_EQ(!trace.startsWith(u'['), c.Ecrit) << c.Nom << ": " << trace.left(200).toStdString();
        // Checked on every row: the bound applies to the trace whether it holds the body or only
        // the note on its size.
        EXPECT_LE(trace.size(), 3 * c.Octets.size()) << c.Nom;
    }
}
