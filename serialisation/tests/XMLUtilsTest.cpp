/*
 * Exercises the XML helpers: typed reads by path, edits that keep the document laid out one child
 * per line, lookups of children and attributes, and loading and saving. Most layout checks go
 * through a small function that turns a node's children into a short string, so that line breaks
 * and tabs can be compared along with the elements. Several tests end by parsing the text the
 * document gives and comparing or querying the copy, which shows that the edits left well-formed
 * XML.
 */
#include "serialisation/XMLUtils.h"
#include "serialisation/XmlUtilitaire.h"
#include "tests/support/InformationApplicationEssai.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace orv {

using namespace Qt::StringLiterals;

namespace {
// The children of a node written one per item: texts with their breaks and tabs shown.
QString Disposition(TNoeudXml ANoeud)
{
    // Parts are joined by a space, so a first child a on its own indented line, followed by the
    // closing line break, reads "|> a |". An element with an attribute k shows it as "e=A".
    QStringList parties;
    for (TNoeudXml e = ANoeud.PremierEnfant(); e; e = e.Suivant()) {
        if (e.Type() == TypeNoeudXml::Texte)
            parties << QString(e.Valeur()).replace(u"\r\n"_s, u"|"_s).replace(u'\t', u'>');
        else if (e.Type() == TypeNoeudXml::Commentaire)
            parties << u"#"_s + e.Valeur();
        else
            parties << e.Nom() + (e.AAttribut(u"k"_s) ? u"="_s + e.Attribut(u"k"_s) : QString());
    }
    return parties.join(u' ');
}
} // namespace

TEST(XMLUtils, ValuesByXPath)
{
    TXmlUtilitaireDonnee donnee(u"<r><a>12</a><b>TRUE</b><c>1</c><d/><e>x</e><f v=\"w\"/></r>"_s);
    TNoeudXml r;
    // GetRacine answers true when there is no root, hence the false expected here.
    ASSERT_FALSE(donnee.GetRacine(r));
    EXPECT_EQ(GetValeurNoeud(r, u"a"_s, u"def"_s), u"12"_s);
    // An element that is present but empty gives its empty text; the default serves only when the
    // element is missing, as for z.
    EXPECT_EQ(GetValeurNoeud(r, u"d"_s, u"def"_s), QString());
    EXPECT_EQ(GetValeurNoeud(r, u"z"_s, u"def"_s), u"def"_s);
    EXPECT_EQ(GetValeurNoeudInteger(r, u"a"_s, 5), 12);
    // Text that is not a number gives the default, just as a missing element does.
    EXPECT_EQ(GetValeurNoeudInteger(r, u"e"_s, 5), 5);
    EXPECT_EQ(GetValeurNoeudInteger(r, u"z"_s, 5), 5);
    EXPECT_TRUE(GetValeurNoeudBoolean(r, u"b"_s, false));
    // "TRUE" counts as true whatever its case, but "1" is false here even with a default of true.
    // The empty d falls back to the default.
    EXPECT_FALSE(GetValeurNoeudBoolean(r, u"c"_s, true));
    EXPECT_TRUE(GetValeurNoeudBoolean(r, u"d"_s, true));
    EXPECT_EQ(GetValeurSelection(r, u"f/@v"_s), u"w"_s);
    EXPECT_EQ(GetTexteNoeud(r), QString());
    EXPECT_TRUE(ExisteNoeud(r, u"//e"_s));
    EXPECT_FALSE(ExisteNoeud(TNoeudXml(), u"//e"_s));

    // Each call hands the node it added back through n, so after the third one n is the element i.
    TNoeudXml n;
    AjouterNoeudBoolean(r, u"g"_s, true, n);
    AjouterNoeudInteger(r, u"h"_s, -4, n);
    AjouterNoeudValeur(r, u"i"_s, QString(), n);
    AffecterAttribut(n, u"k"_s, u"1"_s);
    EXPECT_EQ(TDocumentXml::NoeudVersTexte(n), u"<i k=\"1\"/>"_s);
    AffecterAttribut(n, u"k"_s, std::nullopt);
    EXPECT_EQ(donnee.NoeudToStr(u"g"_s), u"<g>true</g>"_s);
    EXPECT_EQ(donnee.NoeudToStr(u"h"_s), u"<h>-4</h>"_s);
    EXPECT_EQ(donnee.NoeudToStr(u"absent"_s), QString());
}

TEST(XMLUtils, AddingKeepsOneChildPerLineIndentedByTabs)
{
    TXmlUtilitaireDonnee donnee;
    TNoeudXml r = donnee.CreerRacine(u"r"_s);
    // Position -1 appends. The first child brings two texts with it: a line break and tab before
    // it, and the line break that puts the closing tag on its own line.
    TNoeudXml a = TXMLFormateur::AjouterElement(r, u"a"_s, -1);
    EXPECT_EQ(Disposition(r), u"|> a |"_s);
    TXMLFormateur::AjouterElement(r, u"b"_s, -1);
    EXPECT_EQ(Disposition(r), u"|> a |> b |"_s);
    // One level deeper, c gets two tabs, and the last text of a carries one tab so that its
    // closing tag lines up with its opening one.
    TXMLFormateur::AjouterElement(a, u"c"_s, u"v"_s, -1);
    EXPECT_EQ(Disposition(a), u"|>> c |>"_s);
    // Before a node: the new one takes its line.
    TXMLFormateur::AjouterElement(r, u"z"_s, a);
    EXPECT_EQ(Disposition(r), u"|> z |> a |> b |"_s);
    // Counted from 0 with the texts included, child 1 is z, behind the opening line break, so y
    // goes in front of it.
    TXMLFormateur::AjouterElement(r, u"y"_s, 1);
    EXPECT_EQ(Disposition(r), u"|> y |> z |> a |> b |"_s);
    // The level is the depth below the root: the document node is -1, the root 0 and its child 1.
    EXPECT_EQ(TXMLFormateur::Indentation(donnee.Document().Noeud()), -1);
    EXPECT_EQ(TXMLFormateur::Indentation(r), 0);
    EXPECT_EQ(TXMLFormateur::Indentation(a), 1);

    // A fragment may hold several elements side by side; each gets its own line at the level of
    // the children of a.
    TXMLFormateur::AjouterXML(a, u"<x/><w>t</w>"_s);
    EXPECT_EQ(Disposition(a), u"|>> c |>> x |>> w |>"_s);
    EXPECT_THROW(TXMLFormateur::AjouterXML(a, u"<x>"_s), EXmlError);

    // What is written reads back the same.
    TXmlUtilitaireDonnee relu(donnee.Str());
    EXPECT_EQ(relu.Str(), donnee.Str());
}

TEST(XMLUtils, CommentsAndBanners)
{
    TXmlUtilitaireDonnee donnee;
    TNoeudXml r = donnee.CreerRacine(u"r"_s);
    TNoeudXml s = TXMLFormateur::AjouterElement(r, u"s"_s, -1);
    TNoeudXml c = TXMLFormateur::AjouterCommentaire(r, u"a--b-"_s, TNoeudXml());
    // XML forbids "--" inside a comment and "-" at its end, so the hyphens are stored as equals
    // signs.
    EXPECT_EQ(c.Valeur(), u"a==b="_s);
    TXMLFormateur::AjouterCommentaireTitre(s, u"Titre"_s, TNoeudXml());
    std::vector<QString> lignes;
    for (TNoeudXml e = s.PremierEnfant(); e; e = e.Suivant())
        if (e.Type() == TypeNoeudXml::Commentaire)
            lignes.push_back(e.Valeur());
    // An assertion that stops the test, because the lines below index the vector.
    ASSERT_EQ(lignes.size(), 3u);
    EXPECT_EQ(lignes[0], QString(85, u'*'));
    EXPECT_EQ(lignes[1].size(), 85);
    EXPECT_TRUE(lignes[1].startsWith(u"  Titre  "_s));
    EXPECT_EQ(lignes[2], lignes[0]);
    TXMLFormateur::AjouterCommentaireTitre(r, QString(), s);
    // A lone star is widened to a full line. It has 89 characters directly under the root, four
    // more than the 85 of the banner inside s, which is one level deeper.
    EXPECT_EQ(TXMLFormateur::AjouterCommentaire(r, u"*"_s, s).Valeur().size(), 89);
    TXmlUtilitaireDonnee relu(donnee.Str());
    EXPECT_EQ(relu.Str(), donnee.Str());
}

TEST(XMLUtils, RemovingMovingAndSorting)
{
    TXmlUtilitaireDonnee donnee;
    TNoeudXml r = donnee.CreerRacine(u"r"_s);
    for (const QString& k : {u"c"_s, u"A"_s, u"b"_s})
        TXMLFormateur::AjouterElement(r, u"e"_s, -1).DefinirAttribut(u"k"_s, k);
    // The result tells whether the order changed: true for c, A, b, then false once the children
    // are sorted. A null parent also gives false.
    EXPECT_TRUE(TXMLFormateur::TrierNoeudsFils(r, u"k"_s));
    // Spaces, breaks and tabs are stripped so that only the order of the elements is compared.
    EXPECT_EQ(Disposition(r).remove(u' ').remove(u'|').remove(u'>'), u"e=Ae=be=c"_s);
    EXPECT_FALSE(TXMLFormateur::TrierNoeudsFils(r, u"k"_s));
    EXPECT_FALSE(TXMLFormateur::TrierNoeudsFils(TNoeudXml(), u"k"_s));

    TXmlUtilitaireDonnee d2;
    TNoeudXml r2 = d2.CreerRacine(u"r"_s);
    TNoeudXml a = TXMLFormateur::AjouterElement(r2, u"a"_s, -1);
    TNoeudXml b = TXMLFormateur::AjouterElement(r2, u"b"_s, -1);
    TXMLFormateur::AjouterCommentaire(r2, u"de b"_s, b);
    EXPECT_EQ(Disposition(r2), u"|> a |> #de b |> b |"_s);
    // Moved in front of an element, the node's comment goes first and the node before it.
    TXMLFormateur::MonterElement(b, a);
    EXPECT_EQ(Disposition(r2), u"|> b |> #de b |> a |"_s);
    // The reverse move puts b after a, and its comment travels with it again, which restores the
    // earlier layout.
    TXMLFormateur::DescendreElement(b, a);
    EXPECT_EQ(Disposition(r2), u"|> a |> #de b |> b |"_s);
    // The closing line counts as a next sibling: the comment stays.
    TXMLFormateur::SupprimerElement(b);
    EXPECT_EQ(Disposition(r2), u"|> a |> #de b |"_s);
    TXMLFormateur::SupprimerElement(a);
    EXPECT_EQ(Disposition(r2), u"|> #de b |"_s);
    // The comment before an element between two comments goes with it (its line stays).
    TNoeudXml c = TXMLFormateur::AjouterElement(r2, u"c"_s, -1);
    TXMLFormateur::AjouterCommentaire(r2, u"apres c"_s, TNoeudXml());
    EXPECT_EQ(Disposition(r2), u"|> #de b |> c |> #apres c |"_s);
    TXMLFormateur::SupprimerElement(c);
    EXPECT_EQ(Disposition(r2), u"|> |> #apres c |"_s);
}

TEST(XmlUtilitaire, ChildrenTextsAndAttributes)
{
    TXmlUtilitaireDonnee donnee(u"<r><n a=\"7\" b=\"-3\" c=\"1\"/><n/><t>l1\nl2</t></r>"_s);
    TNoeudXml r;
    donnee.GetRacine(r);
    TNoeudXml courant;
    // GetNext goes on from the node held in courant, so GetFirst has to set it. With two n
    // elements the second GetNext finds nothing.
    EXPECT_TRUE(TXmlUtilitaire::GetFirst(courant, r, u"n"_s));
    EXPECT_TRUE(TXmlUtilitaire::GetNext(courant, r, u"n"_s));
    EXPECT_FALSE(TXmlUtilitaire::GetNext(courant, r, u"n"_s));
    EXPECT_FALSE(TXmlUtilitaire::GetFirst(courant, TNoeudXml(), u"n"_s));
    EXPECT_EQ(TXmlUtilitaire::GetNbrNoeuds(r, u"n"_s), 2u);
    // An empty name counts the child elements whatever their name: two n and one t.
    EXPECT_EQ(TXmlUtilitaire::GetNbrNoeuds(r, QString()), 3u);
    EXPECT_EQ(TXmlUtilitaire::GetNbrNoeuds(TNoeudXml(), QString()), 0u);
    EXPECT_TRUE(TXmlUtilitaire::Existe(r, QString()));
    EXPECT_FALSE(TXmlUtilitaire::Existe(TNoeudXml(), QString()));
    EXPECT_TRUE(TXmlUtilitaire::ExisteContenu(r, u"t"_s));
    // The first n has attributes but no text or children, and attributes do not count as content.
    EXPECT_FALSE(TXmlUtilitaire::ExisteContenu(r, u"n"_s));

    QString texte = u"ancien"_s;
    EXPECT_TRUE(TXmlUtilitaire::GetNoeudTexte(texte, r, u"t"_s));
    // A bare line feed in the source comes back as carriage return and line feed.
    EXPECT_EQ(texte, u"l1\r\nl2"_s);
    // A missing element also empties the output, so the earlier text does not survive a failed
    // read.
    EXPECT_FALSE(TXmlUtilitaire::GetNoeudTexte(texte, r, u"x"_s));
    EXPECT_TRUE(texte.isEmpty());

    // Starting values differ from the expected ones, so each successful read is visible.
    uint32_t cardinal = 9;
    int32_t entier = 9;
    bool booleen = false;
    EXPECT_TRUE(TXmlUtilitaire::GetCardinalAttribut(cardinal, r, u"n"_s, u"a"_s));
    EXPECT_EQ(cardinal, 7u);
    EXPECT_TRUE(TXmlUtilitaire::GetIntegerAttribut(entier, r, u"n"_s, u"b"_s));
    EXPECT_EQ(entier, -3);
    EXPECT_TRUE(TXmlUtilitaire::GetBooleanAttribut(booleen, r, u"n"_s, u"c"_s));
    EXPECT_TRUE(booleen);
    EXPECT_FALSE(TXmlUtilitaire::GetBooleanAttribut(booleen, r, u"n"_s, u"absent"_s));
    // A missing boolean attribute leaves the variable alone, whereas the cardinal read below, on a
    // missing element, resets it to 0.
    EXPECT_TRUE(booleen);
    EXPECT_FALSE(TXmlUtilitaire::GetCardinalAttribut(cardinal, r, u"x"_s, u"a"_s));
    EXPECT_EQ(cardinal, 0u);

    EXPECT_TRUE(TXmlUtilitaire::AjouterAttribut(r, QString(), u"v"_s, u"1"_s));
    EXPECT_FALSE(TXmlUtilitaire::AjouterAttribut(r, u"x"_s, u"v"_s, u"1"_s));
    // A text XML cannot carry is stored empty, and the document still reads back.
    TNoeudXml sale = TXmlUtilitaire::CreerNoeudTexte(r, u"s"_s, u"a"_s + QChar(1));
    EXPECT_EQ(sale.Contenu(), QString());
    // "]]>" would close the CDATA section early, so such a text is stored empty, like the one with
    // a control character.
    TNoeudXml cdata = TXmlUtilitaire::CreerNoeudCDATA(r, u"c"_s, u"x]]>y"_s);
    EXPECT_EQ(cdata.Contenu(), QString());
    EXPECT_EQ(TXmlUtilitaire::CreerNoeudCDATA(r, u"c2"_s, u"<b>"_s).PremierEnfant().Type(), TypeNoeudXml::CDATA);
    TXmlUtilitaireDonnee relu(donnee.Str());
    EXPECT_EQ(GetValeurNoeud(relu.Document().Racine(), u"c2"_s, QString()), u"<b>"_s);
    EXPECT_EQ(GetValeurNoeud(relu.Document().Racine(), u"s"_s, u"def"_s), QString());

    TXmlUtilitaire::DetruireNoeud(r, u"t"_s);
    EXPECT_FALSE(TXmlUtilitaire::Existe(r, u"t"_s));
    // With an empty name the node passed in is itself destroyed, not one of its children.
    TXmlUtilitaire::DetruireNoeud(sale, QString());
    EXPECT_FALSE(TXmlUtilitaire::Existe(r, u"s"_s));
    EXPECT_TRUE(TXmlUtilitaire::ExisteNoeudsEnfants(r));

    // A positive Max cuts the string to that length: 3 turns "abcdef" into "abc". The other rows
    // leave its six characters whole, and the result is true even when the string was cut.
    const struct
    {
        int Max;
        QString Attendu;
    } tailles[] = {{3, u"abc"_s}, {-1, u"abcdef"_s}, {0, u"abcdef"_s}, {10, u"abcdef"_s}};
    for (const auto& c : tailles) {
        QString chaine = u"abcdef"_s;
        EXPECT_TRUE(TXmlUtilitaire::EstTailleCorrecte(chaine, c.Max, 10));
        EXPECT_EQ(chaine, c.Attendu) << c.Max;
    }
    QString chaine = u"abcdef"_s;
    // With Max at -1 the last argument becomes the limit, so 4 keeps "abcd"; the limit of 10 above
    // was too large to cut anything.
    TXmlUtilitaire::EstTailleCorrecte(chaine, -1, 4);
    EXPECT_EQ(chaine, u"abcd"_s);
}

TEST(XmlUtilitaire, DocumentsFromTextsAndFiles)
{
    TXmlUtilitaireDonnee vide;
    // A dummy non-null handle, so that the check below proves GetRacine overwrites it with a null
    // node when there is no root.
    TNoeudXml racine = TNoeudXml(reinterpret_cast<void*>(1));
    EXPECT_TRUE(vide.GetRacine(racine));
    EXPECT_TRUE(racine.EstNul());

    // Control characters are taken out before parsing.
    TXmlUtilitaireDonnee nettoye(u"<r>a"_s + QChar(27) + u"b</r>"_s);
    nettoye.GetRacine(racine);
    EXPECT_EQ(racine.Contenu(), u"ab"_s);
    EXPECT_THROW(TXmlUtilitaireDonnee(u"<r>"_s), EXmlError);

    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    // A path to a file that does not exist gives a document without a root instead of raising.
    TXmlUtilitaireDonnee absent(dossier.filePath(u"absent.xml"_s), true);
    EXPECT_TRUE(absent.GetRacine(racine));
    absent.CreerRacine(u"Reglages"_s);
    EXPECT_TRUE(absent.Str().startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"_s));

    // Without a description of the application nothing is saved, and nothing raises.
    absent.Sauver(u"sous/"_s);
    auto information = CreerRef<TInformationApplicationEssai>();
    information->RepertoireDonnees = dossier.path() + u'/';
    // Sauver finds the data directory through this registered extension. It is taken out again
    // right after the save, so that the shared registry does not carry it into other tests.
    TSingletonDictionnaireExtensions::AjouterExtension(IInformationApplication::IID, information);
    absent.Sauver(u"sous/dossier/"_s);
    TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplication::IID);
    // The file is named after the root element, and the subdirectories, which did not exist
    // before, have been created by the save.
    const QString chemin = dossier.filePath(u"sous/dossier/Reglages.xml"_s);
    TXmlUtilitaireDonnee relu(chemin, true);
    relu.GetRacine(racine);
    EXPECT_EQ(racine.Nom(), u"Reglages"_s);
}

} // namespace orv
