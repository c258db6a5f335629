/*
 * Tests the XML document and its node handles through loading, limits, encodings, queries, editing
 * and saving. Bytes pass through size and encoding checks and the counting of markup before they
 * are parsed, and a refused load must keep the previous tree, so several tests first load a small
 * guard document. Nodes are created by a document, stay tied to it, and are attached in a separate
 * step. Saving compares the result with the file already there, so the last tests look at the file
 * itself as well as at its content.
 */
#include "platform/xml/DomXml.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace orv {

using namespace Qt::StringLiterals;

namespace {
// Runs the call and returns the message of the EXmlError it throws, or a null string if it throws
// nothing. Tests therefore read an empty result as "accepted"; an exception of another type passes
// through and fails the test.
QString ErreurDe(const auto& AAppel)
{
    try {
        AAppel();
    } catch (const EXmlError& e) {
        return e.Message();
    }
    return QString();
}
} // namespace

TEST(DomXml, ParsesAndWritesBackTheBlanksAsTheyAre)
{
    TDocumentXml doc;
    const QString texte =
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a x=\"1\">\r\n\t<b>caf&#233; &amp; th\u00e9</b><!-- c --><![CDATA[<raw>]]></a>\n"_s;
    doc.ChargerTexte(texte);
    const TNoeudXml a = doc.Racine();
    EXPECT_EQ(a.Nom(), u"a"_s);
    EXPECT_EQ(a.Attribut(u"x"_s), u"1"_s);
    // The line end and tab before <b> form a text node of their own, followed by the element, the
    // comment and the CDATA section: four children.
    EXPECT_EQ(a.NombreEnfants(), 4);
    EXPECT_EQ(a.Enfant(0).Type(), TypeNoeudXml::Texte);
    EXPECT_EQ(a.Enfant(1).Contenu(), u"café & thé"_s);
    EXPECT_EQ(a.Enfant(2).Type(), TypeNoeudXml::Commentaire);
    EXPECT_EQ(a.Enfant(3).Valeur(), u"<raw>"_s);
    EXPECT_EQ(a.Enfant(3).Nom(), u"#cdata-section"_s);
    EXPECT_EQ(a.Parent().Type(), TypeNoeudXml::Document);

    // Writing, parsing and writing again must give the same bytes, so a save loses nothing that a
    // later load would need.
    TDocumentXml relu;
    relu.ChargerOctets(doc.VersOctets());
    EXPECT_EQ(relu.VersOctets(), doc.VersOctets());
    // Line ends are normalised on parsing, as XML requires.
    EXPECT_TRUE(doc.VersTexte().contains(u"\n\t<b>"_s));
    EXPECT_FALSE(doc.VersTexte().contains(u"\r"_s));
}

TEST(DomXml, RefusesDtdsEntitiesAndOversizedTexts)
{
    const struct
    {
        const char* Nom;
        QByteArray Texte;
    } refuses[] = {
        {"billion laughs",
         "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d "
         "\"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]><l>&d;&d;&d;</l>"},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><l>&e;</l>"},
        {"external DTD", "<?xml version=\"1.0\"?><!DOCTYPE l SYSTEM \"http://exemple.invalid/l.dtd\"><l/>"},
    };
    // The expected message is the same for the three texts: the document type itself is refused,
    // before any entity matters. Expanded, the first text would grow tenfold at each level: a is
    // 10 characters, b 100, c 1,000, d 10,000, and the root would hold 30,000.
    for (const auto& c : refuses) {
        TDocumentXml doc;
        doc.ChargerTexte(u"<garde/>"_s);
        EXPECT_EQ(ErreurDe([&] { doc.ChargerOctets(c.Texte); }), DomXml_RS_DTDRefusee()) << c.Nom;
        // A refused text leaves the document as it was.
        EXPECT_EQ(doc.Racine().Nom(), u"garde"_s) << c.Nom;
    }

    TDocumentXml doc;
    // The text is 3 + 10 + 4 = 17 bytes, and the message quotes both that size and the bound.
    EXPECT_EQ(ErreurDe([&] { doc.ChargerOctets("<a>0123456789</a>", 10); }),
              u"Le document XML fait 17 octets, au-delà de la limite de 10 octets"_s);
    // An entity no DTD declares is an error, not an expansion.
    EXPECT_TRUE(
        ErreurDe([&] { doc.ChargerOctets("<a>&inconnue;</a>"); }).startsWith(u"Document XML incorrect, ligne 1"_s));
    EXPECT_TRUE(ErreurDe([&] { doc.ChargerOctets("<a>\n<b></a>"); }).startsWith(u"Document XML incorrect, ligne 2"_s));
    EXPECT_FALSE(ErreurDe([&] { doc.ChargerOctets(QByteArray()); }).isEmpty());
}

// Every character XML can carry in its first two planes, around a text, among texts of blanks
// and alone: the text without its blanks is the one Contenu gives trimmed (a byte-order mark at
// its very start dropped), decoded at its exact size and not one byte under.
TEST(DomXml, TheTextWithoutItsBlanksIsTheTrimmedContentForEveryCharacter)
{
    // Leaves out the surrogates, U+FFFE, U+FFFF and the control characters other than tab, line
    // feed and carriage return, because even a character reference to one of them is an error that
    // would stop the whole text from loading.
    auto valide = [](char32_t ACode) {
        return ACode == 0x9 || ACode == 0xA || ACode == 0xD || (ACode >= 0x20 && ACode <= 0xD7FF) ||
               (ACode >= 0xE000 && ACode <= 0xFFFD) || (ACode >= 0x10000 && ACode <= 0x10FFFF);
    };
    QStringList ecarts;
    // Proves that the sweep met the blanks at all: 4 up to the space, 2 for U+0085 and U+00A0, 1
    // for U+1680, 11 from U+2000 to U+200A and 5 others make 23.
    int64_t blancs = 0;
    // Every blank is in the first plane; the second stands for the characters of four bytes.
    for (char32_t debut = 0; debut <= 0x10000; debut += 0x10000) {
        QByteArray xml = "<r>";
        for (char32_t code = debut; code < debut + 0x10000; ++code) {
            if (!valide(code))
                continue;
            // A reference keeps the character as it is: a raw carriage return would be normalised
            // to a line feed, and a raw "<" or "&" would be read as markup.
            const QByteArray ref = "&#x" + QByteArray::number(uint(code), 16) + ';';
            // Three elements for each character: it surrounds a text and also sits inside it, it
            // stands alone twice, and it follows a blank held in a CDATA section, so that trimming
            // has to work across two adjacent nodes.
            xml += "<e>" + ref + "p " + ref + ref + "</e><e>" + ref + ref + "</e><e><![CDATA[ ]]>" + ref + "p</e>";
            blancs += QChar::isSpace(code);
        }
        xml += "</r>";
        TDocumentXml doc;
        // An element group takes about 90 bytes, so a plane comes to less than six million bytes;
        // the bound is given explicitly to leave room for it.
        doc.ChargerOctets(xml, 64 * 1024 * 1024);
        for (TNoeudXml e = doc.Racine().PremierEnfant(); e; e = e.Suivant()) {
            const QString attendu = e.Contenu().trimmed();
            const qsizetype octets = attendu.toUtf8().size();
            // The marker shows whether the call wrote to its output: with one byte too few it must
            // return false and leave "?" in place. That second call is skipped when the trimmed
            // text is empty, as there is no size below zero.
            QString lu = u"?"_s;
            QString rien = u"?"_s;
            if (!e.ContenuSansBlancs(octets, lu) || lu != attendu ||
                (octets > 0 && (e.ContenuSansBlancs(octets - 1, rien) || rien != u"?"_s))) {
                // Differences are gathered instead of asserted one by one, so that a general
                // failure gives one message with the first twenty and not thousands.
                ecarts << e.Contenu().toHtmlEscaped().left(10) + u" : "_s + lu.toHtmlEscaped().left(10);
            }
        }
    }
    // The blanks of QChar XML can carry: tab, line feed, carriage return, space, U+0085, U+00A0,
    // U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
    EXPECT_EQ(blancs, 23);
    EXPECT_TRUE(ecarts.isEmpty()) << ecarts.mid(0, 20).join(u" | "_s).toStdString();
}

// The counts run over the bytes before the parser: markup that holds quotes or angle brackets
// where no attribute or element is (comments, CDATA, instructions, values) is not counted, and
// a text one past a bound is refused whatever the parser would make of it.
TEST(DomXml, AttributesAndElementsAreCountedBeforeTheParse)
{
    // Three attributes in an element, five in the document, four elements. The first case reaches
    // each bound exactly: 3 + 2 attributes, and the elements a, b, c and d.
    const TypeLimitesXml limites{3, 5, 4};
    struct TypeCas
    {
        const char* Nom;
        QByteArray Texte;
        bool Accepte;
    };
    // The refused cases go past one bound at a time. With 3 + 3 attributes, for example, both
    // elements stay within their own bound but the document has 6 against 5. In the unterminated
    // case the fourth attribute counts as soon as its value opens, although no quote closes it.
    const TypeCas cas[] = {
        {"at every bound", R"(<a x="1" y='2' z="3"><b u="1" v="2"/><c/><d/></a>)", true},
        {"quotes and markup where they count for nothing",
         R"(<?xml version="1.0" encoding="UTF-8"?><!-- "<e f='1'>" --><a x="<>'" y='">'>)"
         R"(<![CDATA[<b c="1" d="2" e="3" f="4">]]><?pi g="1" h='2'?>"'</a>)",
         true},
        {"one attribute past the element's bound", R"(<a w="0" x="1" y="2" z="3"/>)", false},
        {"one attribute past the document's bound", R"(<a x="1" y="2" z="3"><b u="1" v="2" w="3"/></a>)", false},
        {"one element past the bound", R"(<a><b/><c/><d/><e/></a>)", false},
        {"an unterminated value counts what it opened", R"(<a x="1" y="2" z="3" w=")", false},
    };
    for (const auto& c : cas) {
        bool accepte = true;
        try {
            // Called without a document: the check reads the bytes alone and reports a bound
            // exceeded by throwing.
            TDocumentXml::VerifierLimites(c.Texte, limites);
        } catch (const EXmlError&) {
            accepte = false;
        }
        EXPECT_EQ(accepte, c.Accepte) << c.Nom;
    }
    // Refused before the parse: the document keeps what it had.
    TDocumentXml doc;
    doc.ChargerOctets("<garde/>");
    // The elements a to e make five against a bound of four.
    EXPECT_THROW(doc.ChargerOctets(R"(<a><b/><c/><d/><e/></a>)", TDocumentXml::TailleMaxDefaut, limites), EXmlError);
    EXPECT_EQ(doc.Racine().Nom(), u"garde"_s);
}

// The parser looks each prefix up through the elements above and the namespaces they declare:
// both are counted in the same pass, a declaration given back by its element's end.
TEST(DomXml, NestingAndNamespacesInScopeAreCountedBeforeTheParse)
{
    // Only these two bounds are tightened; the others keep their defaults, so a refusal below
    // comes from depth or namespaces.
    TypeLimitesXml limites;
    limites.Profondeur = 3;
    limites.EspacesDeNoms = 2;
    struct TypeCas
    {
        const char* Nom;
        QByteArray Texte;
        bool Accepte;
    };
    // Both counts are of what is open at one point, not totals. The third case opens five elements
    // but is never more than three deep, and the "given back" case makes four declarations with no
    // more than two in scope. With blanks around the equals sign, a has two and b adds a third,
    // which is refused only if such spellings are recognised.
    const TypeCas cas[] = {
        {"three levels", "<a><b><c/></b></a>", true},
        {"an empty element one level too deep", "<a><b><c><d/></c></b></a>", false},
        {"levels closed again", "<a><b><c/></b><b><c></c></b></a>", true},
        {"two namespaces in scope", R"(<a xmlns="urn:u" xmlns:p="urn:v"><b/></a>)", true},
        {"a third declared below", R"(<a xmlns:p="urn:u"><b xmlns:q="urn:v"><c xmlns:r="urn:w"/></b></a>)", false},
        {"declarations given back at the end tag",
         R"(<a><b xmlns:p="urn:u" xmlns:q="urn:v"/><c xmlns:p="urn:u" xmlns:q="urn:v"></c></a>)", true},
        {"blanks around the equals sign", R"(<a xmlns:p = "urn:u" xmlns:q= 'urn:v'><b xmlns:r ="urn:w"/></a>)", false},
        {"names that only begin alike", R"(<a xmlnsx="1" xmlns-y="2" p:xmlns="3" xmlnsz="4"/>)", true},
    };
    for (const auto& c : cas) {
        bool accepte = true;
        try {
            TDocumentXml::VerifierLimites(c.Texte, limites);
        } catch (const EXmlError&) {
            accepte = false;
        }
        EXPECT_EQ(accepte, c.Accepte) << c.Nom;
    }
}

// The counts are made on what the parser reads, which is UTF-8 once the encoding the text gives
// (its byte-order mark, its first bytes, its declaration) is applied; what cannot be read so is
// refused, never guessed.
TEST(DomXml, AnotherEncodingIsMadeUtf8BeforeItIsCounted)
{
    // Encodes a text with or without its byte-order mark, so that the same XML can be offered with
    // or without that hint.
    const auto code = [](QStringEncoder::Encoding ACodage, const QString& ATexte, bool ABom) {
        QStringEncoder codeur(ACodage, ABom ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
        return QByteArray(codeur(ATexte));
    };
    // U+3E00 is stored in UTF-16 little-endian as the bytes 00 3E, and 3E alone is ">". A count
    // made on the raw bytes would see the tag end there and miss attributes; once in UTF-8, all
    // ten are counted against the bound of five set below.
    QString attributs = u"<a"_s;
    for (int i = 0; i < 10; ++i)
        attributs += u" b"_s + QChar(0x3E00) + QString::number(i) + u"=\"1\""_s;
    attributs += u"/>"_s;
    // The declaration says UTF-16 even when the text is encoded as UTF-32, and that case is still
    // accepted: the first bytes win over the declaration.
    const QString texte = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>é€</a>"_s;
    // Texts with NUL bytes are given with their length, as a plain C string would stop at the
    // first NUL. Some literals are cut in two because a hexadecimal escape takes every hexadecimal
    // digit that follows: "\xD8" directly before "b" would be read as one escape.
    struct TypeCas
    {
        const char* Nom;
        QByteArray Octets;
        QString Contenu; // null: refused
    };
    // Surrogates are accepted only as a pair in UTF-16. In UTF-32 the code points D800 and DC00
    // side by side stay an error, although copied into UTF-16 they would look like the valid pair
    // for U+10000. The upper edge is tested from both sides: 0x110000 is refused, and U+10FFFD
    // comes back as the pair DBFF DFFD.
    const TypeCas cas[] = {
        {"UTF-16 little-endian with its mark", code(QStringEncoder::Utf16LE, texte, true), u"é€"_s},
        {"UTF-16 big-endian without a mark", code(QStringEncoder::Utf16BE, texte, false), u"é€"_s},
        {"UTF-32 without a mark", code(QStringEncoder::Utf32LE, texte, false), u"é€"_s},
        {"a single-byte code page declared", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\x80</a>", u"€"_s},
        {"attribute names whose code unit holds the byte of \">\"", code(QStringEncoder::Utf16LE, attributs, true),
         QString()},
        {"the same in big-endian", code(QStringEncoder::Utf16BE, attributs, true), QString()},
        {"an encoding nobody knows", "<?xml version=\"1.0\" encoding=\"x-inconnu\"?><a/>", QString()},
        {"EBCDIC", QByteArray("\x4C\x6F\xA7\x94\x93\x40", 6), QString()},
        {"a NUL that would make the converted text UTF-16 again",
         code(QStringEncoder::Utf16LE, QString(QChar(0)) + u"<?xml version=\"1.0\"?><a/>"_s, true), QString()},
        {"a half character at the end", code(QStringEncoder::Utf16LE, texte, true) + "\x41", QString()},
        {"a pair of surrogates", code(QStringEncoder::Utf16LE, u"<a>a\U0001F600b</a>"_s, true), u"a\U0001F600b"_s},
        {"a high surrogate alone, UTF-16",
         QByteArray("\xFF\xFE<\0a\0>\0a\0\x00\xD8"
                    "b\0<\0/\0a\0>\0",
                    22),
         QString()},
        {"a low surrogate alone, UTF-16 big-endian", QByteArray("\xFE\xFF\0<\0a\0>\xDC\x00\0<\0/\0a\0>", 18),
         QString()},
        {"a surrogate as a character reference", "<a>a&#xD800;b</a>", QString()},
        {"a high surrogate at the very end", QByteArray("\xFF\xFE<\0a\0/\0>\0\x00\xD8", 12), QString()},
        {"a surrogate's code point in UTF-32",
         QByteArray("<\0\0\0a\0\0\0>\0\0\0\x00\xD8\0\0<\0\0\0/\0\0\0a\0\0\0>\0\0\0", 32), QString()},
        {"two surrogates' code points in UTF-32, each alone",
         QByteArray("<\0\0\0a\0\0\0>\0\0\0\x00\xD8\0\0\x00\xDC\0\0<\0\0\0/\0\0\0a\0\0\0>\0\0\0", 36), QString()},
        {"the same in UTF-32 big-endian",
         QByteArray("\0\0\0<\0\0\0a\0\0\0>\0\0\xD8\x00\0\0\xDC\x00\0\0\0<\0\0\0/\0\0\0a\0\0\0>", 36), QString()},
        {"a code unit past the last code point in UTF-32, that Qt would make a pair of",
         QByteArray("<\0\0\0a\0\0\0>\0\0\0\0\0\x01\x04<\0\0\0/\0\0\0a\0\0\0>\0\0\0", 32), QString()},
        {"the first past the last in UTF-32",
         QByteArray("<\0\0\0a\0\0\0>\0\0\0\0\0\x11\0<\0\0\0/\0\0\0a\0\0\0>\0\0\0", 32), QString()},
        {"the last code point in UTF-32",
         QByteArray("<\0\0\0a\0\0\0>\0\0\0\xFD\xFF\x10\0<\0\0\0/\0\0\0a\0\0\0>\0\0\0", 32),
         QString(QChar(0xDBFF)) + QChar(0xDFFD)},
        {"a surrogate encoded alone, CESU-8 declared", "<?xml version=\"1.0\" encoding=\"CESU-8\"?><a>\xED\xA0\x80</a>",
         QString()},
        {"a surrogate alone, UTF-7 declared", "<?xml version=\"1.0\" encoding=\"UTF-7\"?><a>+2AA-</a>", QString()},
    };
    TypeLimitesXml limites;
    limites.AttributsParElement = 5;
    for (const auto& c : cas) {
        TDocumentXml doc;
        bool accepte = true;
        try {
            doc.ChargerOctets(c.Octets, TDocumentXml::TailleMaxDefaut, limites);
        } catch (const EXmlError& e) {
            accepte = false;
            // A refusal is right only where no content is expected; the message is printed to tell
            // which check refused a text that should have passed.
            EXPECT_TRUE(c.Contenu.isNull()) << c.Nom << ": " << e.Message().toStdString();
        }
        EXPECT_EQ(accepte, !c.Contenu.isNull()) << c.Nom;
        if (accepte) {
            EXPECT_EQ(doc.Racine().Contenu(), c.Contenu) << c.Nom;
        }
    }
}

// The size bound holds for what the parser reads: a single-byte code page's upper half takes
// three bytes each once in UTF-8, so a text within the bound as received may be past it.
TEST(DomXml, TheSizeBoundIsOnTheTextMadeUtf8)
{
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>";
    const QByteArray octets = declaration + QByteArray(1000, '\x80') + "</a>";
    // Byte 80 is the euro sign in windows-1252 and takes three bytes in UTF-8, so the thousand of
    // them become 3,000; the last 4 are the closing tag.
    const int64_t converti = int64_t(declaration.size()) + 3000 + 4;
    struct TypeCas
    {
        int64_t Borne;
        bool Accepte;
    };
    // The exact converted size passes and one byte less is refused. The third bound is the size as
    // received, which the raw bytes satisfy, so only a check after conversion can refuse it; the
    // message must say so.
    for (const TypeCas& c : {TypeCas{converti, true}, TypeCas{converti - 1, false}, TypeCas{octets.size(), false}}) {
        TDocumentXml doc;
        try {
            doc.ChargerOctets(octets, c.Borne);
            EXPECT_TRUE(c.Accepte) << c.Borne;
            EXPECT_EQ(doc.Racine().Contenu(), QString(1000, QChar(0x20AC)));
        } catch (const EXmlError& e) {
            EXPECT_FALSE(c.Accepte) << c.Borne;
            EXPECT_TRUE(e.Message().contains(u"une fois converti"_s)) << e.Message().toStdString();
        }
    }
}

TEST(DomXml, DecodedTextIgnoresTheDeclaredEncodingButBytesFollowIt)
{
    TDocumentXml doc;
    // ISO-8859-1 has no euro sign, so reading it back shows that the declaration plays no part
    // once the text is already decoded.
    doc.ChargerTexte(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>é€</a>"_s);
    EXPECT_EQ(doc.Racine().Contenu(), u"é€"_s);
    // E9 alone is not valid UTF-8; it gives "é" only because the declared encoding is applied to
    // bytes.
    doc.ChargerOctets(QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>"));
    EXPECT_EQ(doc.Racine().Contenu(), u"é"_s);
}

TEST(DomXml, XPathWithNamespaces)
{
    TDocumentXml doc;
    doc.ChargerTexte(u"<r xmlns:p=\"urn:p\"><p:e n=\"1\"/><e n=\"2\"/><p:e n=\"3\">t</p:e></r>"_s);
    // The query uses the prefix q where the document writes p: names are matched by namespace
    // address, so the first and third elements are found.
    doc.DeclarerEspaceNoms(u"q"_s, u"urn:p"_s);
    const auto es = doc.Selectionner(TNoeudXml(), u"/r/q:e"_s);
    ASSERT_EQ(es.size(), 2u);
    EXPECT_EQ(es[0].Nom(), u"p:e"_s);
    EXPECT_EQ(es[0].NomLocal(), u"e"_s);
    EXPECT_EQ(es[0].EspaceNoms(), u"urn:p"_s);
    EXPECT_EQ(es[1].Attribut(u"n"_s), u"3"_s);
    // An unprefixed name in XPath means "in no namespace", which leaves only the element whose n
    // is 2.
    const auto attribut = doc.Selectionner(doc.Racine(), u"e/@n"_s);
    ASSERT_EQ(attribut.size(), 1u);
    EXPECT_EQ(attribut[0].Type(), TypeNoeudXml::Attribut);
    EXPECT_EQ(attribut[0].Valeur(), u"2"_s);
    EXPECT_EQ(doc.Selectionner(es[1], u"text()"_s).at(0).Valeur(), u"t"_s);
    // This expression gives a number and not nodes, so the result is an empty list and no error,
    // unlike the malformed expression below.
    EXPECT_TRUE(doc.Selectionner(TNoeudXml(), u"count(/r/e)"_s).empty());
    EXPECT_EQ(ErreurDe([&] { (void)doc.Selectionner(TNoeudXml(), u"/r/["_s); }),
              u"Expression XPath incorrecte : /r/["_s);
}

TEST(DomXml, AttributesAreFoundByNamespaceWhateverTheirPrefix)
{
    TDocumentXml doc;
    // Three attributes share the local name t and differ only by namespace; v is present but
    // empty.
    doc.ChargerTexte(u"<r xmlns:a=\"urn:x\" xmlns:b=\"urn:y\" a:t=\"x\" b:t=\"y\" t=\"nu\" v=\"\"/>"_s);
    const TNoeudXml r = doc.Racine();
    bool existe = false;
    EXPECT_EQ(r.AttributNS(u"t"_s, u"urn:y"_s, &existe), u"y"_s);
    EXPECT_TRUE(existe);
    EXPECT_EQ(r.AttributNS(u"t"_s, u"urn:x"_s), u"x"_s);
    EXPECT_EQ(r.AttributNS(u"t"_s, QString()), u"nu"_s);
    // The returned string is empty both for an empty attribute and for a missing one, so the flag
    // is the only way to tell them apart.
    EXPECT_EQ(r.AttributNS(u"v"_s, QString(), &existe), QString());
    EXPECT_TRUE(existe);
    EXPECT_EQ(r.AttributNS(u"v"_s, u"urn:x"_s, &existe), QString());
    EXPECT_FALSE(existe);
    // A null node can be asked too: it answers as if the attribute were missing.
    EXPECT_EQ(TNoeudXml().AttributNS(u"t"_s, QString(), &existe), QString());
    EXPECT_FALSE(existe);
}

TEST(DomXml, EditingKeepsEveryTextNodeAndRefusesWhatCannotBeWritten)
{
    TDocumentXml doc;
    // Creating a node does not place it in the tree; it belongs to the document but stays outside
    // until it is attached here.
    TNoeudXml racine = doc.CreerElement(u"r"_s);
    doc.DefinirRacine(racine);
    TNoeudXml t1 = racine.AjouterEnfant(doc.CreerTexte(u"a"_s));
    TNoeudXml t2 = racine.AjouterEnfant(doc.CreerTexte(u"b"_s));
    TNoeudXml t0 = racine.InsererAvant(doc.CreerTexte(u"0"_s), t1);
    // Adjacent texts stay separate nodes: a merge would free the node a handle points to.
    EXPECT_EQ(racine.NombreEnfants(), 3);
    EXPECT_EQ(t0.Valeur() + t1.Valeur() + t2.Valeur(), u"0ab"_s);
    t1.Detruire();
    EXPECT_EQ(racine.Contenu(), u"0b"_s);

    TNoeudXml e = racine.AjouterEnfant(doc.CreerElement(u"e"_s));
    // Values are given as plain text and escaped only on writing, so reading the attribute back
    // gives the characters without entities.
    e.DefinirAttribut(u"v"_s, u"<&\">"_s);
    EXPECT_EQ(TDocumentXml::NoeudVersTexte(e), u"<e v=\"&lt;&amp;&quot;&gt;\"/>"_s);
    EXPECT_EQ(e.Attribut(u"v"_s), u"<&\">"_s);
    e.SupprimerAttribut(u"v"_s);
    EXPECT_FALSE(e.AAttribut(u"v"_s));

    // U+0007 is not a character XML 1.0 can hold, even escaped, so it is refused when the node or
    // attribute is made and not later at the save.
    const QString sonne = u"a"_s + QChar(7);
    EXPECT_FALSE(ErreurDe([&] { doc.CreerTexte(sonne); }).isEmpty());
    EXPECT_FALSE(ErreurDe([&] { e.DefinirAttribut(u"v"_s, sonne); }).isEmpty());
    // "]]>" would close the section early, "--" is not allowed inside a comment, and a name cannot
    // begin with a digit.
    EXPECT_FALSE(ErreurDe([&] { doc.CreerCDATA(u"x]]>y"_s); }).isEmpty());
    EXPECT_FALSE(ErreurDe([&] { doc.CreerCommentaire(u"a--b"_s); }).isEmpty());
    EXPECT_FALSE(ErreurDe([&] { doc.CreerElement(u"1a"_s); }).isEmpty());
    // The root is the parent of e, so this would close a loop in the tree. The next two refusals
    // protect a single root element and keep a node from being attached under another document.
    EXPECT_FALSE(ErreurDe([&] { e.AjouterEnfant(racine); }).isEmpty());
    EXPECT_FALSE(ErreurDe([&] { doc.Noeud().AjouterEnfant(doc.CreerElement(u"deuxieme"_s)); }).isEmpty());
    TDocumentXml autre;
    EXPECT_FALSE(ErreurDe([&] { racine.AjouterEnfant(autre.CreerElement(u"x"_s)); }).isEmpty());
    // Copies the tree within its document, then copies that copy into the other one. Both have to
    // succeed for the comment "ok" to be added, and neither copy is attached anywhere.
    racine.AjouterEnfant(racine.Copier().Copier(&autre).EstNul() ? TNoeudXml() : doc.CreerCommentaire(u"ok"_s));

    TDocumentXml relu;
    // The bytes do not show where one text node stopped and the next began, so "0" and "b" can be
    // written side by side and still give the same output after a reload.
    relu.ChargerOctets(doc.VersOctets());
    EXPECT_EQ(relu.VersOctets(), doc.VersOctets());

    // Nodes left outside the tree go with the document, and one freed with its parent is not
    // freed a second time.
    TNoeudXml orphelin = doc.CreerElement(u"o"_s);
    orphelin.AjouterEnfant(doc.CreerElement(u"f"_s));
    // The text is attached and detached at once, so it becomes an orphan of its own, no longer
    // released with its former parent.
    orphelin.AjouterEnfant(doc.CreerTexte(u"t"_s)).Detacher();
    TNoeudXml detruit = doc.CreerElement(u"d"_s);
    detruit.AjouterEnfant(doc.CreerElement(u"f"_s));
    detruit.Detruire();
    e.Detacher();
    // The old root leaves the tree but remains in the document. Nothing is asserted after this: a
    // node released twice would show as a crash, or in a memory checker, when the document is
    // destroyed.
    doc.DefinirRacine(doc.CreerElement(u"nouvelle"_s));
}

TEST(DomXml, SavesThroughAReplacementFile)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath(u"d.xml"_s);
    TDocumentXml doc;
    doc.DefinirRacine(doc.CreerElement(u"r"_s));
    doc.Racine().DefinirAttribut(u"n"_s, u"é"_s);
    doc.Enregistrer(chemin);
    TDocumentXml relu;
    relu.ChargerFichier(chemin);
    EXPECT_EQ(relu.Racine().Attribut(u"n"_s), u"é"_s);
    // The file is longer than five bytes, so the bound refuses it; after this and the missing
    // file, the tree loaded earlier must still be there.
    EXPECT_FALSE(ErreurDe([&] { relu.ChargerFichier(chemin, 5); }).isEmpty());
    EXPECT_FALSE(ErreurDe([&] { relu.ChargerFichier(dossier.filePath(u"absent.xml"_s)); }).isEmpty());
    EXPECT_EQ(relu.Racine().Nom(), u"r"_s);
}

// A save of the very bytes the file holds leaves the file alone (no replacement, nothing pushed
// to the disk); any difference of bytes, size, rights or kind of file replaces it.
TEST(DomXml, ASaveOfTheSameBytesLeavesTheFileAlone)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath(u"d.xml"_s);
    const QByteArray nom = QFile::encodeName(chemin);
    // A replacement file has an inode of its own, while a file left alone keeps its number, which
    // makes the two outcomes visible. lstat looks at the name itself and not at a link's target,
    // as the last case needs.
    const auto inode = [&] {
        struct stat etat
        {};
        return ::lstat(nom.constData(), &etat) == 0 ? etat.st_ino : ino_t(0);
    };
    TDocumentXml doc;
    doc.DefinirRacine(doc.CreerElement(u"r"_s));
    doc.Racine().DefinirAttribut(u"n"_s, u"é"_s);
    struct Cas
    {
        const char* Nom;
        std::function<void()> Avant;
        bool Remplace;
    };
    // The cases run in order on the same file and document, each starting from what the previous
    // one left, so their order matters. The first relies on the save made just before the loop.
    const Cas cas[] = {
        {"the same bytes", [] {}, false},
        {"another value", [&] { doc.Racine().DefinirAttribut(u"n"_s, u"e"_s); }, true},
        {"one byte more at the end",
         [&] {
             QFile f(chemin);
             // A failed ASSERT leaves only this lambda, not the test: the save and the checks in
             // the loop still run.
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("\n");
         },
         true},
        {"other rights", [&] { ::chmod(nom.constData(), 0644); }, true},
        {"a second name for the file",
         [&] { ASSERT_EQ(::link(nom.constData(), QFile::encodeName(dossier.filePath(u"lien"_s)).constData()), 0); },
         true},
        {"a symbolic link to a copy",
         [&] {
             // The copy has the same bytes and is given owner-only rights, so the one difference
             // left is that the name is now a link.
             const QByteArray copie = QFile::encodeName(dossier.filePath(u"copie"_s));
             ASSERT_TRUE(QFile::copy(chemin, dossier.filePath(u"copie"_s)));
             ::chmod(copie.constData(), 0600);
             ASSERT_EQ(::unlink(nom.constData()), 0);
             ASSERT_EQ(::symlink(copie.constData(), nom.constData()), 0);
         },
         true},
    };
    doc.Enregistrer(chemin, true);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        c.Avant();
        // Read after the case's preparation, which may itself change the inode, so that only the
        // effect of the save is measured.
        const ino_t avant = inode();
        doc.Enregistrer(chemin, true);
        EXPECT_EQ(inode() != avant, c.Remplace);
        QFile relu(chemin);
        ASSERT_TRUE(relu.open(QIODevice::ReadOnly));
        EXPECT_EQ(relu.readAll(), doc.VersOctets());
        // Whatever the case did, group and others end up without read rights, including after the
        // 0644 set above.
        EXPECT_EQ(QFileInfo(chemin).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }
}

// A file is read in pieces: one larger than a piece comes back whole at a bound of its exact size,
// and one byte less refuses it.
TEST(DomXml, AFileReadInPiecesComesBackWholeAtItsExactBound)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    // Grows past 300 KiB, with a running number in each element so that a piece lost, repeated or
    // out of order can be noticed.
    QByteArray grand = "<r>";
    for (int i = 0; grand.size() < 300 * 1024; ++i)
        grand += "<e n=\"" + QByteArray::number(i) + "\"/>";
    grand += "</r>";
    const QString chemin = dossier.filePath(u"grand.xml"_s);
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(grand), grand.size());
    // Closing pushes the buffered bytes out, so the load below sees the complete file.
    f.close();
    TDocumentXml doc;
    doc.ChargerFichier(chemin, grand.size());
    EXPECT_EQ(doc.Racine().Nom(), u"r"_s);
    EXPECT_EQ(doc.Selectionner(TNoeudXml(), u"/r/e"_s).size(), size_t(grand.count("<e ")));
    // Numbering starts at 0, so the last element carries the count minus one; together with the
    // count this shows that the end of the file arrived intact.
    EXPECT_EQ(doc.Selectionner(TNoeudXml(), u"/r/e[last()]"_s).at(0).Attribut(u"n"_s),
              QString::number(grand.count("<e ") - 1));
    EXPECT_TRUE(ErreurDe([&] { doc.ChargerFichier(chemin, grand.size() - 1); }).contains(u"au-delà de la limite"_s));
}

} // namespace orv
