/*
 * Checks text input and output: streams and files with byte order marks, character entities, line
 * breaks and line cutting. The stream tests compare exact bytes and the counts returned, mark
 * included. The entity tests use three tables that differ in the names they know, in both
 * directions between characters, numeric codes and names. Malformed references are checked through
 * the full text of the conversion error, including its position.
 */
#include "foundation/FluxTexte.h"
#include "foundation/Chaine.h"
#include "foundation/EntiteSgml.h"
#include "foundation/EntitesHtml.h"
#include "foundation/tests/OutilsFichiersTest.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace orv {

using namespace Qt::StringLiterals;

namespace {
// Builds the bytes one at a time because the UTF-16 cases contain zeros, at which a plain C string
// would stop.
QByteArray Octets(std::initializer_list<uint8_t> AOctets)
{
    QByteArray b;
    for (uint8_t o : AOctets)
        b += char(o);
    return b;
}

// Turns the expected exception into its text so that a table can compare it. Another type of
// exception passes through and fails the test, and the fallback text below differs from the
// messages expected.
QString MessageConversionDe(const auto& AAppel)
{
    try {
        AAppel();
    } catch (const EConvertError& e) {
        return e.Message();
    }
    return u"(rien levé)"_s;
}
} // namespace

TEST(FluxTexte, ReadDetectsTheMarkAndCountsIt)
{
    // The mark decides over the default passed in, and it is removed from the text. Without a mark
    // the default applies: the byte 0xE9 is read as é in ANSI.
    const struct
    {
        const char* Nom;
        QByteArray Octets;
        const TEncoding* Attendu;
        QString Texte;
    } cas[] = {
        {"utf8 mark over an ANSI default", Octets({0xEF, 0xBB, 0xBF, 'c', 'a', 'f', 0xC3, 0xA9}), TEncoding::UTF8(),
         u"café"_s},
        {"utf16 little-endian", Octets({0xFF, 0xFE, 'e', 0, 0xAC, 0x20}), TEncoding::Unicode(), u"e€"_s},
        {"utf16 big-endian", Octets({0xFE, 0xFF, 0, 'e', 0x20, 0xAC}), TEncoding::BigEndianUnicode(), u"e€"_s},
        {"no mark: the default", Octets({'c', 'a', 'f', 0xE9}), TEncoding::ANSI(), u"café"_s},
        {"the mark alone", Octets({0xEF, 0xBB, 0xBF}), TEncoding::UTF8(), QString()},
    };
    for (const auto& c : cas) {
        TFluxMemoireTexte flux(c.Octets);
        // The position is put at the end on purpose: LireContenu has to read the whole stream from
        // its start.
        flux.SetPosition(flux.GetSize());
        QString texte = u"ancien"_s;
        const TEncoding* effectif = nullptr;
        // The count covers the mark too: a stream holding nothing but the UTF-8 mark answers 3 and
        // gives an empty text.
        EXPECT_EQ(flux.LireContenu(texte, TEncoding::ANSI(), effectif), c.Octets.size()) << c.Nom;
        EXPECT_EQ(texte, c.Texte) << c.Nom;
        EXPECT_EQ(effectif, c.Attendu) << c.Nom;
        // The encoding handed back goes to LibererEncodage once it has been compared; the call
        // accepts the shared ones such as UTF8() as well.
        LibererEncodage(effectif);
    }

    TFluxMemoireTexte vide;
    QString texte = u"ancien"_s;
    // An empty stream still overwrites the caller's text, so no old content is left behind.
    EXPECT_EQ(vide.LireContenu(texte, TEncoding::UTF8()), 0);
    EXPECT_TRUE(texte.isEmpty());
}

TEST(FluxTexte, WriteEmptiesTheStreamAndMarksOnlyAText)
{
    TFluxMemoireTexte flux(QByteArray("un contenu plus long que le nouveau"));
    // 5 is the 3 bytes of the mark plus the 2 of é. The old content was longer, so the exact
    // comparison below also proves that its tail is gone.
    EXPECT_EQ(flux.EcrireContenu(u"é"_s, TEncoding::UTF8()), 5);
    EXPECT_EQ(flux.Octets(), Octets({0xEF, 0xBB, 0xBF, 0xC3, 0xA9}));
    EXPECT_EQ(flux.EcrireContenu(u"é"_s, TEncoding::ANSI()), 1);
    EXPECT_EQ(flux.Octets(), Octets({0xE9}));
    // An empty text writes no mark either, leaving a stream of size 0.
    EXPECT_EQ(flux.EcrireContenu(QString(), TEncoding::UTF8()), 0);
    EXPECT_EQ(flux.GetSize(), 0);
}

TEST(FluxTexte, WholeFileRoundTrip)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath(u"texte.txt"_s);
    ASSERT_TRUE(EcrireFichierTest(chemin, QByteArray("ancien contenu bien plus long")));
    {
        // The inner block closes the file, opened for exclusive use, before it is read again by
        // its path at the end.
        TFichierTexte f(chemin, fmOpenReadWrite | fmShareExclusive);
        // 3 for the mark, then 5 + 2 + 4 bytes: é takes two and the line break is written
        // unchanged.
        EXPECT_EQ(f.EcrireContenu(u"ligne\r\nthé"_s, TEncoding::UTF8()), 3 + 11);
        QString relu;
        // The ANSI default gives way to the mark written just before, and the 14 bytes counted
        // include it.
        EXPECT_EQ(f.LireContenu(relu, TEncoding::ANSI()), 14);
        EXPECT_EQ(relu, u"ligne\r\nthé"_s);
        EXPECT_EQ(f.EcrireContenu(QString(), TEncoding::UTF8()), 0);
    }
    EXPECT_TRUE(LireFichierTest(chemin).isEmpty());
}

TEST(FluxTexte, XmlEscaping)
{
    // The flag governs the double quotes alone; <, > and & are escaped either way.
    EXPECT_EQ(EchapperCaracteresXml(u"a<b & \"c\""_s, true), u"a&lt;b &amp; &quot;c&quot;"_s);
    EXPECT_EQ(EchapperCaracteresXml(u"a<b & \"c\""_s, false), u"a&lt;b &amp; \"c\""_s);
    // The ampersand goes first, or the entities just made would be escaped again.
    EXPECT_EQ(EchapperCaracteresXml(u"&lt;>"_s, false), u"&amp;lt;&gt;"_s);
}

TEST(EntiteSgml, TablesAndReferences)
{
    TObjetPossede<TEntitesSgml> sgml(Creer<TEntitesSgml>());
    TObjetPossede<TEntitesXml> xml(Creer<TEntitesXml>());
    TObjetPossede<TEntitesHtml> html(Creer<TEntitesHtml>());
    // A table without a name for the character falls back to the decimal reference, as here for
    // the euro sign, which the HTML table names.
    EXPECT_EQ(sgml->EntiteDuCaractere(8364), u"&#8364;"_s);
    EXPECT_EQ(html->EntiteDuCaractere(8364), u"&euro;"_s);
    EXPECT_EQ(sgml->EntiteDuCaractere(39), u"&#39;"_s);
    EXPECT_EQ(xml->EntiteDuCaractere(39), u"&apos;"_s);
    EXPECT_EQ(html->EntiteDuCaractere(160), u"&nbsp;"_s);
    EXPECT_EQ(html->EntiteDuCaractere(38), u"&amp;"_s);

    // References that are already numeric pass through unchanged; é has the code 233.
    EXPECT_EQ(html->RemplacerNomsEntitesParCodes(u"x &eacute;&#65; y"_s), u"x &#233;&#65; y"_s);
    // Going from codes to names is lenient: a code without a name, such as 9999, stays as it is,
    // and so does an ampersand not followed by #.
    EXPECT_EQ(html->RemplacerCodesEntitesParNoms(u"&#233;&#9999;&x"_s), u"&eacute;&#9999;&x"_s);

    // A replaced entity text no longer reads back to its old character.
    sgml->SetVal(38, u"&et;"_s);
    EXPECT_EQ(sgml->RemplacerNomsEntitesParCodes(u"&et;"_s), u"&#38;"_s);
    EXPECT_EQ(MessageConversionDe([&] { (void)sgml->RemplacerNomsEntitesParCodes(u"&amp;"_s); }),
              u"L'entité '&amp;' est inconnue"_s);
}

TEST(EntiteSgml, MalformedReferencesRaise)
{
    TObjetPossede<TEntitesHtml> html(Creer<TEntitesHtml>());
    // Positions in the messages count from 1: in "a & b" the ampersand is at index 2 and is
    // reported at 3. Numbers must be plain decimal within range, so 65536, a negative, a
    // hexadecimal form, an empty number and one too long for an integer are all refused.
    const struct
    {
        QString Texte;
        QString Message;
    } noms[] = {
        {u"a &foo; b"_s, u"L'entité '&foo;' est inconnue"_s},
        {u"a & b"_s, u"Une entité n'est pas terminée dans la chaîne 'a & b' à la position 3"_s},
        {u"&#65536;"_s, u"L'entité '&#65536;' est invalide, chaîne '&#65536;', position 1"_s},
        {u"x&#-1;"_s, u"L'entité '&#-1;' est invalide, chaîne 'x&#-1;', position 2"_s},
        {u"&#x41;"_s, u"L'entité '&#x41;' est invalide, chaîne '&#x41;', position 1"_s},
        {u"&#;"_s, u"L'entité '&#;' est invalide, chaîne '&#;', position 1"_s},
        {u"&#12345678901234567890;"_s,
         u"L'entité '&#12345678901234567890;' est invalide, chaîne '&#12345678901234567890;', position 1"_s},
    };
    for (const auto& c : noms) {
        EXPECT_EQ(MessageConversionDe([&] { (void)html->RemplacerNomsEntitesParCodes(c.Texte); }), c.Message);
    }

    // Unlike the bare &x accepted earlier, a reference begun with &# must be finished.
    EXPECT_EQ(MessageConversionDe([&] { (void)html->RemplacerCodesEntitesParNoms(u"ok &#12"_s); }),
              u"Une entité n'est pas terminée dans la chaîne 'ok &#12' à la position 4"_s);
    EXPECT_EQ(MessageConversionDe([&] { (void)html->RemplacerCodesEntitesParNoms(u"&#99999;"_s); }),
              u"L'entité '&#99999;' est invalide, chaîne '&#99999;', position 1"_s);
    EXPECT_EQ(MessageConversionDe([&] { (void)DecoderEntites(u"a & b"_s, *html, false); }),
              u"Une entité n'est pas terminée dans la chaîne 'a & b' à la position 3"_s);
}

TEST(FluxTexte, DecodingEntities)
{
    TObjetPossede<TEntitesHtml> html(Creer<TEntitesHtml>());
    const QString texte = u"caf&eacute; &amp; th&#233;"_s;
    // With true, the characters that matter to markup stay escaped while the others are decoded,
    // so &amp; remains and é appears.
    EXPECT_EQ(DecoderEntites(texte, *html, true), u"café &amp; thé"_s);
    EXPECT_EQ(DecoderEntites(texte, *html, false), u"café & thé"_s);
    // The numeric forms of < and > also come out as named entities, so decoding can't create a
    // tag.
    EXPECT_EQ(DecoderEntites(u"&#60;b&#62;"_s, *html, true), u"&lt;b&gt;"_s);
    EXPECT_EQ(DecoderEntites(u"&#60;b&#62;"_s, *html, false), u"<b>"_s);
    // Leading zeros are accepted in a number: 0065 is A.
    EXPECT_EQ(DecoderEntites(u"&#0065;&euro;"_s, *html, false), u"A€"_s);
    EXPECT_EQ(DecoderEntites(QString(), *html, true), QString());
}

TEST(FluxTexte, EntitiesForWhatTheEncodingCannotHold)
{
    TObjetPossede<TEntitesHtml> html(Creer<TEntitesHtml>());
    TObjetPossede<TEntitesSgml> sgml(Creer<TEntitesSgml>());
    // Which characters are replaced depends on the encoding: ASCII lacks both € and é, while ANSI
    // holds them but not Ω.
    EXPECT_EQ(RemplacerCaracteresNonEncodables(u"5€ ou 6€, é"_s, TEncoding::ASCII(), *html),
              u"5&euro; ou 6&euro;, &eacute;"_s);
    EXPECT_EQ(RemplacerCaracteresNonEncodables(u"5€ ou 6€"_s, TEncoding::ANSI(), *html), u"5€ ou 6€"_s);
    EXPECT_EQ(RemplacerCaracteresNonEncodables(u"Ω"_s, TEncoding::ANSI(), *sgml), u"&#937;"_s);
    // A character outside the basic plane is one reference, not two halves.
    EXPECT_EQ(RemplacerCaracteresNonEncodables(u"a😀b😀"_s, TEncoding::ANSI(), *sgml), u"a&#128512;b&#128512;"_s);
    EXPECT_EQ(RemplacerCaracteresNonEncodables(u"tout ASCII"_s, TEncoding::ASCII(), *html), u"tout ASCII"_s);
}

TEST(FluxTexte, LineBreaks)
{
    // The tag is added before a CRLF pair alone; a lone LF is left as it is.
    EXPECT_EQ(RetoursLigneEnBr(u"a\r\nb\nc"_s), u"a<br>\r\nb\nc"_s);
    // A CRLF pair is one break, but the reverse order is two: \n\r gives two line feeds, and
    // \r\r\n is a lone CR followed by a pair.
    const struct
    {
        QString Texte;
        TypeStyleRetourLigne Style;
        QString Attendu;
    } normaliser[] = {
        {u"a\rb\nc\r\nd"_s, TypeStyleRetourLigne::CRLF, u"a\r\nb\r\nc\r\nd"_s},
        {u"a\rb\nc\r\nd"_s, TypeStyleRetourLigne::LF, u"a\nb\nc\nd"_s},
        {u"\n\r"_s, TypeStyleRetourLigne::LF, u"\n\n"_s},
        {u"\r\r\n"_s, TypeStyleRetourLigne::CRLF, u"\r\n\r\n"_s},
    };
    for (const auto& c : normaliser) {
        EXPECT_EQ(NormaliserRetoursLigne(c.Texte, c.Style), c.Attendu) << c.Texte.toStdString();
    }
    EXPECT_EQ(NormaliserRetoursLigne(u"a\nb"_s), u"a\r\nb"_s);
}

TEST(FluxTexte, CuttingLines)
{
    // The cut falls after a space where the line has one: with 6, "un deux" would take 7, so the
    // first line is "un " and keeps its space. A word longer than the maximum is split, abcdefghij
    // giving 4 + 4 + 2. A break of the chosen style restarts the count, and a maximum of 0 or less
    // turns cutting off.
    const struct
    {
        QString Texte;
        int Maximum;
        TypeStyleRetourLigne Style;
        QString Attendu;
    } cas[] = {
        {u"un deux trois"_s, 6, TypeStyleRetourLigne::CRLF, u"un \r\ndeux \r\ntrois"_s},
        {u"un deux trois"_s, 13, TypeStyleRetourLigne::CRLF, u"un deux trois"_s},
        {u"abcdefghij"_s, 4, TypeStyleRetourLigne::LF, u"abcd\nefgh\nij"_s},
        {u"un deux\ntrois quatre"_s, 8, TypeStyleRetourLigne::LF, u"un deux\ntrois \nquatre"_s},
        // A break of the other style is text like any other.
        {u"ab\ncd ef"_s, 5, TypeStyleRetourLigne::CRLF, u"ab\ncd\r\n ef"_s},
        {u"a b"_s, 0, TypeStyleRetourLigne::CRLF, u"a b"_s},
        {u"a b"_s, -3, TypeStyleRetourLigne::CRLF, u"a b"_s},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(CouperLignes(c.Texte, c.Maximum, c.Style), c.Attendu) << c.Texte.toStdString() << " / " << c.Maximum;
    }

    const QString long_(200000, u'x');
    // One character per line needs a break between neighbours but none after the last: 200000 +
    // 199999 characters.
    EXPECT_EQ(CouperLignes(long_, 1, TypeStyleRetourLigne::LF).size(), 2 * long_.size() - 1);
}

} // namespace orv
