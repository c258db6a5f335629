/*
 * Checks that what the XML formatter writes is well formed and that the same formatter reads it
 * back with the same names. Writers are made without a stream and their bytes taken from memory;
 * readers are made over those bytes, or over documents written by hand to provoke errors. Reading
 * follows the nodes in document order, so the tests ask for elements in the order they were
 * written. The last test joins both halves: it traces an array, parses the result with the DOM
 * classes, then walks it again with the formatter.
 */
#include "serialisation/FormateurXml.h"

#include "platform/com/Guid.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/stream/Stream.h"
#include "platform/xml/DomXml.h"
#include "serialisation/ArraySerialisable.h"
#include "serialisation/Serialisation.h"

#include <gtest/gtest.h>

#include <functional>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

using FormateurXml = TObjetPossede<TFormateurXml>;

// The UTF-8 byte order mark, 3 bytes, then the declaration, 38 bytes, with no line break before
// the root element.
const QByteArray EnteteOctets = QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

FormateurXml Ecrivain()
{
    return FormateurXml(Creer<TFormateurXml>(nullptr, false, QString()));
}

// A reader over the bytes, at their start as a formatter made for reading is.
struct TLecteur
{
    // A new TMemoryStream over the bytes stands at position 0, which reading requires; a test
    // below moves it to show what happens otherwise.
    explicit TLecteur(const QByteArray& AOctets) : Flux(AOctets), F(Creer<TFormateurXml>(&Flux, false, QString())) {}
    // Must stay declared before F: members are built in this order, and F is given the address of
    // Flux. F is also destroyed first, while the stream still exists.
    TMemoryStream Flux;
    FormateurXml F;
};

QByteArray Ecrit(TFormateurXml& AFormateur)
{
    // Unchecked cast: it holds for the formatters made here, whose stream is a memory stream.
    return static_cast<TMemoryStream*>(AFormateur.GetFlux())->Octets();
}

// The document without its header.
QByteArray Corps(TFormateurXml& AFormateur)
{
    const QByteArray octets = Ecrit(AFormateur);
    // Bytes without the header are returned whole, so a missing header goes unnoticed here; the
    // test of the header compares the full bytes.
    return octets.startsWith(EnteteOctets) ? octets.mid(EnteteOctets.size()) : octets;
}

// Gives the message alone, without the class of the exception, or "(rien)" when nothing is raised.
template <class F>
QString MessageDeFormateurXml(F AAction)
{
    try {
        AAction();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(rien)");
}

} // namespace

// A string inside an element, as written and as read back; the element that follows it must still
// be found, so no text is left behind or taken from it.
TEST(FormateurXml, StringsInElementsWriteAndReadBack)
{
    // A carriage return is written as a reference because an XML parser turns a raw CR LF into a
    // single LF, and the text would not come back the same. Characters that cannot stand in a name
    // become underscores one for one: "a<b>:c" gives a_b__c. A name starting with a digit gets an
    // underscore in front, and an empty one becomes a lone underscore.
    const struct
    {
        const char* Cas;
        QString Nom;
        QString Valeur;
        // In the control character case the literal is cut after \xBD because b and c are
        // hexadecimal digits, which would otherwise extend the escape.
        QByteArray Ecrit;
        QString Relu;
    } cas[] = {
        {"markup characters", u"Nom"_s, u"a<b&c"_s, "<Nom>a&lt;b&amp;c</Nom>", u"a<b&c"_s},
        {"empty string", u"Nom"_s, QString(), "<Nom></Nom>", QString()},
        {"quotes stay as they are", u"Nom"_s, u"\"l'a\" > b"_s, "<Nom>\"l'a\" &gt; b</Nom>", u"\"l'a\" > b"_s},
        {"an entity-like text is not taken for one", u"Nom"_s, u"&amp;"_s, "<Nom>&amp;amp;</Nom>", u"&amp;"_s},
        {"end of a CDATA section", u"Nom"_s, u"]]>"_s, "<Nom>]]&gt;</Nom>", u"]]>"_s},
        {"line breaks and tabs", u"Nom"_s, u"l1\r\nl2\n\tl3\r"_s, "<Nom>l1&#13;\nl2\n\tl3&#13;</Nom>",
         u"l1\r\nl2\n\tl3\r"_s},
        {"blanks only", u"Nom"_s, u"   "_s, "<Nom>   </Nom>", u"   "_s},
        {"accents and a character beyond the BMP", u"Nom"_s, u"é€😀"_s,
         "<Nom>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80</Nom>", u"é€😀"_s},
        // XML cannot carry these even as references: the document stays well-formed instead.
        {"control characters", u"Nom"_s, u"a\u0001b\u001Fc\u0000"_s,
         "<Nom>a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"
         "c\xEF\xBF\xBD</Nom>",
         u"a\uFFFDb\uFFFDc\uFFFD"_s},
        {"lone surrogate", u"Nom"_s, QString(QChar(0xD800)) + u"x"_s, "<Nom>\xEF\xBF\xBDx</Nom>", u"\uFFFDx"_s},
        {"name with a space", u"Element 0"_s, u"v"_s, "<Element_0>v</Element_0>", u"v"_s},
        {"name starting with a digit", u"1er"_s, u"v"_s, "<_1er>v</_1er>", u"v"_s},
        {"name with markup and a prefix sign", u"a<b>:c"_s, u"v"_s, "<a_b__c>v</a_b__c>", u"v"_s},
        {"empty name", QString(), u"v"_s, "<_>v</_>", u"v"_s},
        {"accented name", u"Numéro"_s, u"v"_s, "<Num\xC3\xA9ro>v</Num\xC3\xA9ro>", u"v"_s},
    };
    for (const auto& c : cas) {
        auto f = Ecrivain();
        f->EcrireDebutElement(u"Racine"_s);
        // The name is given raw both here and when reading, so both sides must convert it alike:
        // "Element 0" has to find Element_0.
        f->EcrireDebutElement(c.Nom);
        f->WriteString(c.Valeur);
        f->EcrireFinElement();
        f->EcrireDebutElement(u"Suivant"_s);
        f->WriteString(u"s"_s);
        f->EcrireFinElement();
        f->EcrireFinElement();
        EXPECT_EQ(Corps(*f), "<Racine>" + c.Ecrit + "<Suivant>s</Suivant></Racine>") << c.Cas;

        TLecteur l(Ecrit(*f));
        // Not empty at first, so that reading an empty element must clear it rather than leave it
        // as it was.
        QString lu = u"ancien"_s;
        QString suivant;
        l.F->LireDebutElement(u"Racine"_s);
        l.F->LireDebutElement(c.Nom);
        l.F->ReadString(lu);
        l.F->LireFinElement();
        // Found only if the reading of the previous element stopped exactly at its end.
        l.F->LireDebutElement(u"Suivant"_s);
        l.F->ReadString(suivant);
        EXPECT_EQ(lu, c.Relu) << c.Cas;
        EXPECT_EQ(suivant, u"s"_s) << c.Cas;
    }
}

TEST(FormateurXml, DocumentStartsWithItsHeaderOnce)
{
    auto f = Ecrivain();
    // An empty text outside any element writes nothing, not even the header, which waits for the
    // first element.
    EXPECT_EQ(f->WriteString(QString()), 0);
    EXPECT_EQ(f->GetFlux()->GetSize(), 0);
    const int32_t premier = f->EcrireDebutElement(u"Nom"_s);
    // The count includes the header: 41 bytes, plus 5 for the start tag.
    EXPECT_EQ(premier, EnteteOctets.size() + 5);
    EXPECT_EQ(f->WriteInteger(-12), 3);
    EXPECT_EQ(f->EcrireFinElement(), 6);
    const QByteArray octets = Ecrit(*f);
    EXPECT_TRUE(octets.startsWith(QByteArray::fromHex("EFBBBF3C3F786D6C")));
    EXPECT_EQ(octets, EnteteOctets + "<Nom>-12</Nom>");
}

TEST(FormateurXml, MoreEndsThanStartsRaiseAndWriteNothing)
{
    auto f = Ecrivain();
    // The balance is checked before anything is written, header included, so the stream stays
    // empty.
    EXPECT_EQ(MessageDeFormateurXml([&] { f->EcrireFinElement(); }), FormateurXml_RS_ErreurBalancementXml());
    EXPECT_EQ(f->GetFlux()->GetSize(), 0);

    f->EcrireDebutElement(u"A"_s);
    f->EcrireDebutElement(u"B"_s);
    f->EcrireFinElement();
    f->EcrireFinElement();
    EXPECT_EQ(MessageDeFormateurXml([&] { f->EcrireFinElement(); }), FormateurXml_RS_ErreurBalancementXml());
    // The refused third end added nothing. An element without content keeps both its tags instead
    // of the short form.
    EXPECT_EQ(Corps(*f), "<A><B></B></A>");
}

// Every typed value goes through the text formatter's conventions and reads back from the tags.
TEST(FormateurXml, TypedValuesRoundTrip)
{
    const TGUID guid = TGUID::Parse("{19CEF9EA-8FAD-4D17-AABF-FB3AC0893777}");
    const TDateTime date = EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
    auto f = Ecrivain();
    f->EcrireDebutElement(u"Valeurs"_s);
    // Each value gets an element of its own, since texts written side by side in one element could
    // not be told apart on reading.
    const auto dans = [&](const QString& ANom, auto AEcrire) {
        f->EcrireDebutElement(ANom);
        AEcrire();
        f->EcrireFinElement();
    };
    dans(u"B"_s, [&] { f->WriteBoolean(true); });
    // The lowest 32-bit value is spelled as a subtraction because 2147483648 alone does not fit an
    // int.
    dans(u"I"_s, [&] { f->WriteInteger(-2147483647 - 1); });
    dans(u"D"_s, [&] { f->WriteDouble(0.5); });
    dans(u"E"_s, [&] { f->WriteDouble(1E20); });
    dans(u"T"_s, [&] { f->WriteDateTime(date); });
    dans(u"G"_s, [&] { f->WriteGUID(guid); });
    // A single character must be escaped just as a string is.
    dans(u"C"_s, [&] { f->WriteChar(u'<'); });
    dans(u"A"_s, [&] { f->WriteChar(u'&'); });
    f->EcrireFinElement();
    EXPECT_EQ(Corps(*f), "<Valeurs><B>true</B><I>-2147483648</I><D>0.5</D><E>1E20</E><T>2024-03-05T14:07:09</T>"
                         "<G>{19CEF9EA-8FAD-4D17-AABF-FB3AC0893777}</G><C>&lt;</C><A>&amp;</A></Valeurs>");

    TLecteur l(Ecrit(*f));
    // These starting values differ from those written, so a reader that left its argument
    // untouched would be caught.
    bool b = false;
    int32_t i = 0;
    double d = 0, e = 0;
    TDateTime t;
    TGUID g;
    char16_t c = 0, a = 0;
    l.F->LireDebutElement(u"Valeurs"_s);
    // Mirrors the writing helper; the calls must keep the order of writing, since asking for any
    // element but the next one raises.
    const auto depuis = [&](const QString& ANom, auto ALire) {
        l.F->LireDebutElement(ANom);
        ALire();
        l.F->LireFinElement();
    };
    depuis(u"B"_s, [&] { l.F->ReadBoolean(b); });
    depuis(u"I"_s, [&] { l.F->ReadInteger(i); });
    depuis(u"D"_s, [&] { l.F->ReadDouble(d); });
    depuis(u"E"_s, [&] { l.F->ReadDouble(e); });
    depuis(u"T"_s, [&] { l.F->ReadDateTime(t); });
    depuis(u"G"_s, [&] { l.F->ReadGUID(g); });
    depuis(u"C"_s, [&] { l.F->ReadChar(c); });
    depuis(u"A"_s, [&] { l.F->ReadChar(a); });
    EXPECT_TRUE(b);
    EXPECT_EQ(i, -2147483647 - 1);
    EXPECT_EQ(d, 0.5);
    EXPECT_EQ(e, 1E20);
    EXPECT_EQ(TexteDateHeure(t), u"2024-03-05T14:07:09"_s);
    EXPECT_EQ(g, guid);
    EXPECT_EQ(c, u'<');
    EXPECT_EQ(a, u'&');
}

// Reading refuses what it does not expect with the formatter's own messages, and never reads
// outside the nodes it has.
TEST(FormateurXml, ReadingFaultsAreClearErrors)
{
    const QString malForme = FormateurXml_RS_XmlMalForme();
    const QString inattendu = FormateurXml_RS_TypeNoeudInattendu();
    // The whole document is parsed by the first read: a second root or a missing end tag further
    // on already makes the request for A fail, although A itself is there. A document type
    // declaration is refused in the same way.
    const struct
    {
        const char* Cas;
        QByteArray Document;
        std::function<void(TFormateurXml&)> Lire;
        QString Message;
    } cas[] = {
        {"empty stream", QByteArray(), [](TFormateurXml& f) { f.LireDebutElement(u"A"_s); }, malForme},
        {"unclosed element", "<A><B></A>", [](TFormateurXml& f) { f.LireDebutElement(u"A"_s); }, malForme},
        {"two roots", "<A></A><B></B>", [](TFormateurXml& f) { f.LireDebutElement(u"A"_s); }, malForme},
        {"name with a space as written by a naive writer", "<Element 0>v</Element 0>",
         [](TFormateurXml& f) { f.LireDebutElement(u"Element 0"_s); }, malForme},
        {"a DTD with entities", "<!DOCTYPE A [<!ENTITY e \"x\">]><A>&e;</A>",
         [](TFormateurXml& f) { f.LireDebutElement(u"A"_s); }, malForme},
        {"text read first", "<A>t</A>",
         [](TFormateurXml& f) {
             // Here the next node is an element and not a text, which is no error for a string.
             QString s;
             f.ReadString(s);
         },
         QStringLiteral("(rien)")},
        {"another element", "<A><B/></A>",
         [](TFormateurXml& f) {
             f.LireDebutElement(u"A"_s);
             // The next node is B: the reader does not search further on for the name asked.
             f.LireDebutElement(u"C"_s);
         },
         inattendu},
        {"names compare with their case", "<A/>", [](TFormateurXml& f) { f.LireDebutElement(u"a"_s); }, inattendu},
        {"a text where an element is expected", "<A>t<B/></A>",
         [](TFormateurXml& f) {
             f.LireDebutElement(u"A"_s);
             // The text "t" comes first and is not skipped to get to B.
             f.LireDebutElement(u"B"_s);
         },
         inattendu},
        {"past the last node", "<A/>",
         [](TFormateurXml& f) {
             f.LireDebutElement(u"A"_s);
             QString s = u"x"_s;
             // With no node left, a string reads as empty without raising, whereas asking for an
             // element raises.
             f.ReadString(s);
             EXPECT_TRUE(s.isEmpty());
             f.LireDebutElement(u"A"_s);
         },
         inattendu},
        {"a Boolean with no text", "<A></A>",
         [](TFormateurXml& f) {
             f.LireDebutElement(u"A"_s);
             bool b = false;
             // The missing text reaches the Boolean conversion as an empty string, so the message
             // is that of the conversion and not of the XML reader.
             f.ReadBoolean(b);
         },
         u"'' n'est pas une valeur booléenne"_s},
    };
    for (const auto& c : cas) {
        // The first case must stay a stream with no bytes at all, so the header is added only to
        // the others.
        TLecteur l(c.Document.isEmpty() ? c.Document : EnteteOctets + c.Document);
        EXPECT_EQ(MessageDeFormateurXml([&] { c.Lire(*l.F); }), c.Message) << c.Cas;
    }
}

// A stream not at its start when reading begins holds no parsed document: nothing is read from it.
TEST(FormateurXml, ReadingFromTheMiddleOfAStreamFindsNothing)
{
    TLecteur l(EnteteOctets + "<A>t</A>");
    // Just past the byte order mark: the declaration and the element are still ahead, but only a
    // stream at position 0 gets parsed.
    l.Flux.SetPosition(3);
    QString s = u"x"_s;
    EXPECT_EQ(l.F->ReadString(s), 0);
    EXPECT_TRUE(s.isEmpty());
    // The failure is an unexpected node and not a malformed document, since no parsing took place.
    EXPECT_EQ(MessageDeFormateurXml([&] { l.F->LireDebutElement(u"A"_s); }), FormateurXml_RS_TypeNoeudInattendu());
}

// The trace of an array names its elements "Element 0", "Element 1"...: through the XML
// formatter it must still be a document that parses and gives its values back.
TEST(FormateurXml, ArrayTraceIsWellFormedAndReadsBack)
{
    // One value for each delicate point: markup, an empty string, a carriage return, and a control
    // character that XML cannot hold.
    const QStringList valeurs{u"<a & b>"_s, QString(), u"l1\r\nl2"_s, u"x\u0002"_s};
    TObjetPossede<TArrayOfString> tableau(Creer<TArrayOfString>(0, 100));
    for (const QString& v : valeurs)
        tableau->Ajouter(v);

    auto f = Ecrivain();
    f->EcrireObjet(tableau.get(), TFSPourTrace::Classe());
    const QByteArray octets = Ecrit(*f);

    TDocumentXml document;
    // Stops the test here if the trace does not parse, since all that follows needs the document;
    // the bytes are printed to show why.
    ASSERT_NO_THROW(document.ChargerOctets(octets)) << octets.toStdString();
    EXPECT_EQ(document.Racine().Nom(), u"Objet"_s);
    const auto elements = document.Selectionner(TNoeudXml(), u"/Objet/Elements/*"_s);
    // An ASSERT, because the loop below indexes elements by the positions of valeurs.
    ASSERT_EQ(elements.size(), size_t(valeurs.size()));
    for (qsizetype i = 0; i < valeurs.size(); ++i) {
        // The trace names it "Element 0"; the space becomes an underscore in the document.
        EXPECT_EQ(elements[size_t(i)].Nom(), u"Element_%1"_s.arg(i));
    }
    EXPECT_EQ(document.Selectionner(TNoeudXml(), u"/Objet/NombreElements"_s).at(0).Contenu(), u"4"_s);

    // The same names the trace was written with find the values again, in order.
    TLecteur l(octets);
    // No call ends an element in this walk: asking for the next start is enough, whether it lies
    // inside the current element or after it.
    l.F->LireDebutElement(u"Objet"_s);
    l.F->LireDebutElement(u"NomMetaInfo"_s);
    QString s;
    l.F->ReadString(s);
    EXPECT_FALSE(s.isEmpty());
    // The fields that precede the elements, in the order of the trace. Their values are read only
    // to move forward and are not compared, but a field added, removed or moved in the trace fails
    // here.
    for (const QString& nom :
         {u"Classe"_s, u"NombreElements"_s, u"Taille"_s, u"IncrementTaille"_s, u"LibererElements"_s, u"Trie"_s,
          u"ModeComparaison"_s, u"ToujoursTrie"_s, u"DoublonsAutorises"_s}) {
        l.F->LireDebutElement(nom);
        l.F->ReadString(s);
    }
    l.F->LireDebutElement(u"ParamComparaison"_s);
    // The comparison parameter is an object nested in the array, and a null one is traced with the
    // name NIL and no fields.
    l.F->LireDebutElement(u"Objet"_s);
    l.F->LireDebutElement(u"NomMetaInfo"_s);
    l.F->ReadString(s);
    EXPECT_EQ(s, u"NIL"_s);
    l.F->LireDebutElement(u"Elements"_s);
    // Same as the values given, except the last: the control character was replaced by U+FFFD on
    // writing and cannot be recovered.
    const QStringList attendues{u"<a & b>"_s, QString(), u"l1\r\nl2"_s, u"x\uFFFD"_s};
    for (qsizetype i = 0; i < attendues.size(); ++i) {
        // Element 1 is empty: its string must read as empty without taking the text of Element 2.
        l.F->LireDebutElement(u"Element %1"_s.arg(i));
        l.F->ReadString(s);
        EXPECT_EQ(s, attendues[i]) << i;
    }
}

} // namespace orv
