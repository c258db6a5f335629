/*
 * Checks that a tree of typed properties survives a trip through XML, that bad elements are
 * refused, and that sets of bytes convert to and from text. The saver works on an element supplied
 * by the caller: it adds one child per entry beneath it, and on reading takes the children of that
 * element back into a tree. The set tests use the same helper to build their expected values.
 */
#include "serialisation/SauvegardeurXML.h"

#include <gtest/gtest.h>

namespace orv {

using namespace Qt::StringLiterals;

namespace {
using TypeArbreSauvegardeurXML = std::unique_ptr<TProprietes, TLibererObjet>;
// The deleter gives the object back in the library's own way, so the tests need no clean-up even
// when a read throws.
TypeArbreSauvegardeurXML ArbreSauvegardeurXML()
{
    return TypeArbreSauvegardeurXML(Creer<TProprietes>());
}

// Member m is bit m % 8 of byte m / 8: 255 sets the top bit of byte 31, and 0 the lowest bit of
// byte 0.
TypeSetOfByte EnsembleSauvegardeurXML(std::initializer_list<int> AMembres)
{
    TypeSetOfByte e{};
    for (int m : AMembres)
        e[size_t(m / 8)] = uint8_t(e[size_t(m / 8)] | (1u << (m % 8)));
    return e;
}
} // namespace

TEST(SauvegardeurXML, WritesOneElementPerEntryAndReadsItBack)
{
    auto arbre = ArbreSauvegardeurXML();
    // The dot in the name makes a level: "b" is written inside a Proprietes element named "a".
    arbre->Ajouter(u"a.b"_s, TypeValeurProp::De(int32_t(2)));
    arbre->Ajouter(u"s"_s, TypeValeurProp::De(u"x"_s));
    TDocumentXml doc;
    doc.DefinirRacine(doc.CreerElement(u"r"_s));
    TSauvegardeurXML::EcrireXML(*arbre, doc.Racine());
    EXPECT_EQ(
        TDocumentXml::NoeudVersTexte(doc.Racine()),
        u"<r><Proprietes nom=\"a\"><Integer nom=\"b\" val=\"2\"/></Proprietes><String nom=\"s\">x</String></r>"_s);

    auto tout = ArbreSauvegardeurXML();
    tout->Ajouter(u"vrai"_s, TypeValeurProp::De(true));
    tout->Ajouter(u"faux"_s, TypeValeurProp::De(false));
    tout->Ajouter(u"c"_s, TypeValeurProp::DeCardinal(4294967295u));
    tout->Ajouter(u"i64"_s, TypeValeurProp::De(int64_t(-9000000000)));
    tout->Ajouter(u"r"_s, TypeValeurProp::De((long double)0.1));
    tout->Ajouter(u"d"_s, TypeValeurProp::DeDateTime(41338.5));
    tout->Ajouter(u"lignes"_s, TypeValeurProp::De(u"l1\nl2 & <3>"_s));
    tout->Ajouter(u"vide"_s, TypeValeurProp::De(QString()));
    const TypeSetOfByte extremes = EnsembleSauvegardeurXML({0, 255});
    // 32 bytes hold the 256 possible members. Written in hexadecimal they make 64 digits, starting
    // with 01 for member 0 and ending with 80 for member 255.
    tout->AjouterSet(u"e"_s, extremes.data(), 32);
    tout->AjouterBlob(u"b"_s, "\x01\xAB", 2);
    tout->AjouterBlob(u"bv"_s, nullptr, 0);
    TDocumentXml doc2;
    doc2.DefinirRacine(doc2.CreerElement(u"r"_s));
    TSauvegardeurXML::EcrireXML(*tout, doc2.Racine());
    TNoeudXml vrai = doc2.Selectionner(TNoeudXml(), u"/r/Boolean[@nom='vrai']"_s).at(0);
    // True is stored as -1, not as 1 or a word.
    EXPECT_EQ(vrai.Attribut(u"val"_s), u"-1"_s);
    const QString set = doc2.Selectionner(TNoeudXml(), u"/r/Set"_s).at(0).Contenu();
    EXPECT_EQ(set.size(), 64);
    EXPECT_TRUE(set.startsWith(u"01"_s) && set.endsWith(u"80"_s)) << set.toStdString();

    TDocumentXml relu;
    // Going through the bytes of the whole document brings escaping and encoding into the test,
    // which passing the nodes directly would skip.
    relu.ChargerOctets(doc2.VersOctets());
    auto lu = ArbreSauvegardeurXML();
    // Reading replaces the content of the tree, so this earlier entry has to be gone afterwards.
    lu->Ajouter(u"ancien"_s, TypeValeurProp::De(int32_t(1)));
    EXPECT_EQ(TSauvegardeurXML::LireXML(*lu, relu.Racine()), 0);
    EXPECT_FALSE(lu->ProprieteExiste(u"ancien"_s));
    // The defaults are the opposite of the stored values, so a missing entry cannot pass for a
    // correct one.
    EXPECT_TRUE(lu->Get(u"vrai"_s, false));
    EXPECT_FALSE(lu->Get(u"faux"_s, true));
    EXPECT_EQ(lu->GetCardinal(u"c"_s, 0), 4294967295u);
    EXPECT_EQ(lu->Get(u"i64"_s, int64_t(0)), int64_t(-9000000000));
    EXPECT_DOUBLE_EQ(double(lu->Get(u"r"_s, (long double)0)), 0.1);
    EXPECT_DOUBLE_EQ(lu->GetTDateTime(u"d"_s, 0), 41338.5);
    // Line breaks come back as a carriage return and line feed, whatever the text held before it
    // was written.
    EXPECT_EQ(lu->Get(u"lignes"_s, QString()), u"l1\r\nl2 & <3>"_s);
    // The default "x" separates an empty string that was stored from an entry that was lost.
    EXPECT_EQ(lu->Get(u"vide"_s, u"x"_s), QString());
    TypeSetOfByte e{};
    EXPECT_TRUE(lu->GetSet(u"e"_s, e.data(), 32));
    EXPECT_EQ(e, extremes);
    EXPECT_EQ(lu->GetBlob(u"b"_s), QByteArray("\x01\xAB", 2));
    EXPECT_TRUE(lu->GetBlob(u"bv"_s).isEmpty());
}

TEST(SauvegardeurXML, BadElementsRaise)
{
    // An empty message means that the exception is required but its text is left open. The
    // duplicate case shows that names differing just in case, "a" and "A", count as the same
    // entry.
    const struct
    {
        QString Xml;
        QString Message;
    } cas[] = {
        {u"<r><Float nom=\"f\" val=\"1\"/></r>"_s, u"Tag de type inconnu : Float"_s},
        {u"<r><Integer nom=\"a\" val=\"1\"/><Integer nom=\"A\" val=\"2\"/></r>"_s,
         u"La liste de chaînes n'autorise pas les doublons"_s},
        {u"<r><Integer nom=\"a\"/></r>"_s, QString()},
        {u"<r><Integer nom=\"a\" val=\"99999999999\"/></r>"_s, QString()},
        {u"<r><Boolean nom=\"a\" val=\"oui\"/></r>"_s, QString()},
        {u"<r>texte</r>"_s, u"Tag de type inconnu : #text"_s},
    };
    for (const auto& c : cas) {
        TDocumentXml doc;
        doc.ChargerTexte(c.Xml);
        auto arbre = ArbreSauvegardeurXML();
        try {
            TSauvegardeurXML::LireXML(*arbre, doc.Racine());
            ADD_FAILURE() << c.Xml.toStdString();
        } catch (const Exception& e) {
            if (!c.Message.isEmpty()) {
                EXPECT_EQ(e.Message(), c.Message);
            }
        }
    }
    // Blanks and comments of an indented file are not entries; a merge keeps the unknown.
    TDocumentXml doc;
    doc.ChargerTexte(
        u"<r>\n\t<!-- reglages -->\n\t<Integer nom=\"x\" val=\"2\"/>\n\t<Integer nom=\"y\" val=\"3\"/>\n</r>"_s);
    auto reference = ArbreSauvegardeurXML();
    reference->Ajouter(u"x"_s, TypeValeurProp::De(int32_t(1)));
    auto inconnues = ArbreSauvegardeurXML();
    // The reference tree says which names are known: x goes from 1 to 2, while y, which it lacks,
    // is put into the second tree and not added to the first.
    TSauvegardeurXML::MettreAJourXML(*reference, doc.Racine(), inconnues.get());
    EXPECT_EQ(reference->Get(u"x"_s, int32_t(0)), 2);
    EXPECT_EQ(inconnues->Get(u"y"_s, int32_t(0)), 3);
    EXPECT_EQ(inconnues->NbProprietes(), 1);
}

TEST(EncodageSetOf, TextOfSets)
{
    // Consecutive members are written as a range from two upwards, so {3, 4} gives 3..4 and not
    // 3,4.
    const struct
    {
        TypeSetOfByte Ensemble;
        QString Texte;
    } ecrits[] = {
        {EnsembleSauvegardeurXML({}), u"[]"_s},
        {EnsembleSauvegardeurXML({1, 3, 4, 5}), u"[1,3..5]"_s},
        {EnsembleSauvegardeurXML({3, 4}), u"[3..4]"_s},
        {EnsembleSauvegardeurXML({0, 1, 2, 255}), u"[0..2,255]"_s},
    };
    for (const auto& c : ecrits) {
        QString texte;
        EXPECT_TRUE(TEncodageSetOf::EncoderSetOfEnCHaine(texte, c.Ensemble));
        EXPECT_EQ(texte, c.Texte);
    }
    TypeSetOfByte plein;
    // The run reaches the last possible member, so it has to be closed at the end of the set and
    // not by a gap.
    plein.fill(0xFF);
    QString texte;
    TEncodageSetOf::EncoderSetOfEnCHaine(texte, plein);
    EXPECT_EQ(texte, u"[0..255]"_s);

    // Lu is the answer expected from the decoder and Attendu the set left behind, also when the
    // text is refused. Reading stops at the first error and keeps the members found so far:
    // "[1,x]" is refused but leaves 1. A range that runs backwards is accepted and adds nothing.
    const struct
    {
        QString Texte;
        bool Lu;
        TypeSetOfByte Attendu;
    } lus[] = {
        {u"[3..1]"_s, true, EnsembleSauvegardeurXML({})},
        {u" [1, 3..5] "_s, true, EnsembleSauvegardeurXML({1, 3, 4, 5})},
        {u"1,2"_s, false, EnsembleSauvegardeurXML({})},
        {u"[1,x]"_s, false, EnsembleSauvegardeurXML({1})},
        {u"[256]"_s, true, EnsembleSauvegardeurXML({0})},
        {u"[1,]"_s, true, EnsembleSauvegardeurXML({1})},
        {u"[1,,2]"_s, false, EnsembleSauvegardeurXML({1})},
        {u"[1..2..3]"_s, false, EnsembleSauvegardeurXML({})},
        {u"[]"_s, true, EnsembleSauvegardeurXML({})},
        {u"["_s, false, EnsembleSauvegardeurXML({})},
    };
    for (const auto& c : lus) {
        // Starting with member 7 shows that the set is cleared first, even for a text such as
        // "1,2" that is refused for its missing brackets.
        TypeSetOfByte e = EnsembleSauvegardeurXML({7});
        EXPECT_EQ(TEncodageSetOf::DecoderChaineEnSetOf(c.Texte, e), c.Lu) << c.Texte.toStdString();
        EXPECT_EQ(e, c.Attendu) << c.Texte.toStdString();
    }
}

} // namespace orv
