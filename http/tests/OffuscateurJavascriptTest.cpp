#include "http/OffuscateurJavascript.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace orv {
namespace {

using G = TypeGenreTokenJs;

std::vector<std::pair<QString, G>> Tokens(const QString& ASource,
                                          TypeLangageOffuscation ALangage = TypeLangageOffuscation::TLO_Javascript)
{
    TParseurCodeJs parseur;
    parseur.SetLangage(ALangage);
    parseur.SetChaine(ASource);
    std::vector<std::pair<QString, G>> tokens;
    for (bool lu = parseur.AllerAuDebut(); lu; lu = parseur.Avancer())
        if (parseur.GenreToken() != G::VIDE)
            tokens.emplace_back(parseur.Token(), parseur.GenreToken());
    return tokens;
}

constexpr TypeOptionsOffuscation ToutesOptions =
    TOO_SupprimerCommentaires | TOO_SupprimerCaracteresInutile | TOO_SupprimerAssert | TOO_SupprimerZoneDEBUG;

QString Minifier(const QString& ASource, TypeOptionsOffuscation AOptions = ToutesOptions,
                 TypeLangageOffuscation ALangage = TypeLangageOffuscation::TLO_Javascript, int AMax = 0)
{
    TOffuscateurJavascript offuscateur(ALangage, nullptr);
    return offuscateur.OffuscerChaine(ASource, u"essai.js"_s, AOptions, AMax);
}

TEST(ParseurCodeJs, TokensOfTheAwkwardCases)
{
    struct Cas
    {
        QString Source;
        std::vector<std::pair<QString, G>> Attendu;
    };
    const std::vector<Cas> cas = {
        {u"a = /b+/g;"_s,
         {{u"a"_s, G::IDENT}, {u"="_s, G::SYMBOLE}, {u"/b+/"_s, G::EXPREG}, {u"g"_s, G::IDENT}, {u";"_s, G::SYMBOLE}}},
        {u"x = y / 2;"_s,
         {{u"x"_s, G::IDENT},
          {u"="_s, G::SYMBOLE},
          {u"y"_s, G::IDENT},
          {u"/"_s, G::SYMBOLE},
          {u"2"_s, G::NOMBRE},
          {u";"_s, G::SYMBOLE}}},
        {u"0x1F 1.5e-3 1..toString"_s,
         {{u"0x1F"_s, G::NOMBRE},
          {u"1.5e-3"_s, G::NOMBRE},
          {u"1"_s, G::NOMBRE},
          {u"."_s, G::SYMBOLE},
          {u"."_s, G::SYMBOLE},
          {u"toString"_s, G::IDENT}}},
        // An exponent needs its digits; a name against a number is part of that (bad) number.
        {u"6e+x 3in"_s, {{u"6e"_s, G::NOMBRE}, {u"+"_s, G::SYMBOLE}, {u"x"_s, G::IDENT}, {u"3in"_s, G::NOMBRE}}},
        {u"s = 'l\\'a' // fin"_s,
         {{u"s"_s, G::IDENT}, {u"="_s, G::SYMBOLE}, {u"'l\\'a'"_s, G::CHAINE}, {u"// fin"_s, G::COMMENTAIRE}}},
        {u"a !== b >>> c += d"_s,
         {{u"a"_s, G::IDENT},
          {u"!=="_s, G::OPERATEURMUL},
          {u"b"_s, G::IDENT},
          {u">>>"_s, G::OPERATEURMUL},
          {u"c"_s, G::IDENT},
          {u"+="_s, G::OPERATEURMUL},
          {u"d"_s, G::IDENT}}},
        // An escaped backslash ends its escape; a "/" in a class does not close the expression.
        {u"s = '\\\\'; r = /[/\\\\]/"_s,
         {{u"s"_s, G::IDENT},
          {u"="_s, G::SYMBOLE},
          {u"'\\\\'"_s, G::CHAINE},
          {u";"_s, G::SYMBOLE},
          {u"r"_s, G::IDENT},
          {u"="_s, G::SYMBOLE},
          {u"/[/\\\\]/"_s, G::EXPREG}}},
        // After a keyword or an operator a "/" opens an expression, as in the language.
        {u"return /a b/.test(x) ? /c/ : d"_s,
         {{u"return"_s, G::IDENT},
          {u"/a b/"_s, G::EXPREG},
          {u"."_s, G::SYMBOLE},
          {u"test"_s, G::IDENT},
          {u"("_s, G::SYMBOLE},
          {u"x"_s, G::IDENT},
          {u")"_s, G::SYMBOLE},
          {u"?"_s, G::SYMBOLE},
          {u"/c/"_s, G::EXPREG},
          {u":"_s, G::SYMBOLE},
          {u"d"_s, G::IDENT}}},
        // A template with a substitution holding a nested template and a brace is one token.
        {u"t = `a  ${ {b:`c}`}.b } //x`;"_s,
         {{u"t"_s, G::IDENT}, {u"="_s, G::SYMBOLE}, {u"`a  ${ {b:`c}`}.b } //x`"_s, G::CHAINE}, {u";"_s, G::SYMBOLE}}},
        {u"const π2 = $x + café"_s,
         {{u"const"_s, G::IDENT},
          {u"π2"_s, G::IDENT},
          {u"="_s, G::SYMBOLE},
          {u"$x"_s, G::IDENT},
          {u"+"_s, G::SYMBOLE},
          {u"café"_s, G::IDENT}}},
        {u"a = '/* pas un commentaire */'"_s,
         {{u"a"_s, G::IDENT}, {u"="_s, G::SYMBOLE}, {u"'/* pas un commentaire */'"_s, G::CHAINE}}},
        {u"/* sur\ndeux */x"_s, {{u"/* sur\r\ndeux */"_s, G::COMMENTAIRE}, {u"x"_s, G::IDENT}}},
        // Unclosed at the end: kept, not lost.
        {u"a = 'ouverte"_s, {{u"a"_s, G::IDENT}, {u"="_s, G::SYMBOLE}, {u"'ouverte"_s, G::CHAINE}}},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(Tokens(c.Source), c.Attendu) << c.Source.toStdString();
    }

    // In a style sheet "//" and "/x/" are text.
    const auto css = Tokens(u"a{background:url(//h/i.png)}"_s, TypeLangageOffuscation::TLO_Css);
    for (const auto& t : css) {
        EXPECT_NE(t.second, G::COMMENTAIRE);
    }
}

TEST(ParseurCodeJs, PositionsBlankLinesAndTrailingBlanks)
{
    TParseurCodeJs parseur;
    parseur.SetChaine(u"  a  \n\nb"_s);
    ASSERT_TRUE(parseur.AllerAuDebut());
    EXPECT_EQ(parseur.Token(), u"a"_s);
    EXPECT_EQ(parseur.PreToken(), u"  "_s);
    EXPECT_TRUE(parseur.EstPremierDeLigne());
    ASSERT_TRUE(parseur.Avancer());
    EXPECT_EQ(parseur.GenreToken(), G::VIDE) << "the blanks at the line's end";
    ASSERT_TRUE(parseur.Avancer());
    EXPECT_EQ(parseur.GenreToken(), G::VIDE) << "the empty line";
    ASSERT_TRUE(parseur.Avancer());
    EXPECT_EQ(parseur.Token(), u"b"_s);
    EXPECT_EQ(parseur.NbPreLignes(), 1);
    EXPECT_EQ(parseur.Ligne(), 2);
    EXPECT_FALSE(parseur.Avancer());

    TParseurCodeJs vide;
    EXPECT_FALSE(vide.AllerAuDebut());
}

TEST(OffuscateurJavascript, PassesOneByOne)
{
    struct Cas
    {
        QString Source;
        TypeOptionsOffuscation Options;
        QString Attendu;
    };
    const std::vector<Cas> cas = {
        {u"assert(a, (b));\nx();"_s, TOO_SupprimerAssert, u";\r\nx();"_s},
        {u"obj.assert(x); function assert(x) {}"_s, TOO_SupprimerAssert, u"obj.assert(x); function assert(x) {}"_s},
        {u"if (a) assert(b)\nc()"_s, TOO_SupprimerAssert, u"if (a) ;\r\nc()"_s},
        {u"if (a)\n{\n    b = c + d;\n}\n"_s, TOO_SupprimerCaracteresInutile, u"if(a){b=c+d;}"_s},
        {u"a();/*[IF DEBUG]*/ trace('x'); /*[ENDIF DEBUG]*/b();"_s, TOO_SupprimerZoneDEBUG, u"a();b();"_s},
        {u"a(); /* c */ b(); // d"_s, TOO_SupprimerCommentaires, u"a(); b();"_s},
        {u"x = a - -b + +c - --d;"_s, ToutesOptions, u"x=a- -b+ +c- --d;"_s},
        {u"if (a) x = 1; else y = 2"_s, ToutesOptions, u"if(a) x=1;else y=2"_s},
        {u"var s = 'a  b' + `c  ${ d }`"_s, ToutesOptions, u"var s='a  b'+`c  ${ d }`"_s},
        {u"return\nx"_s, ToutesOptions, u"return\r\nx"_s},
        {u"a = b\n++c"_s, ToutesOptions, u"a=b\r\n++c"_s},
        {u"a = 1\n/* c */ b = 2"_s, ToutesOptions, u"a=1\r\nb=2"_s},
        // Found by the fuzz target: nothing may glue into another token or split one.
        {u"b = = 3; f(1..toString(), v => v, a ?? b)"_s, ToutesOptions, u"b= =3;f(1..toString(),v=>v,a??b)"_s},
        {u"return/**/x"_s, TOO_SupprimerCommentaires, u"return x"_s},
        {u"\uFEFFvar\u00A0a = 1"_s, ToutesOptions, u"var a=1"_s},
        // A number must not take what is joined to it: a point, a name, its exponent's sign.
        {u"x = 6e\n+ y; z = 6e\n+5; w = 6e+ 0"_s, ToutesOptions, u"x=6e +y;z=6e +5;w=6e+ 0"_s},
        {u"f(1/**/.5, 2./**/5, 3/**/e5)"_s, TOO_SupprimerCommentaires, u"f(1 .5, 2. 5, 3 e5)"_s},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(Minifier(c.Source, c.Options), c.Attendu) << c.Source.toStdString();
    }

    // Style sheets lose their comments and debug zones only.
    EXPECT_EQ(Minifier(u"a { color : red } /* c */ b{background:url(//h/i.png)}"_s, ToutesOptions,
                       TypeLangageOffuscation::TLO_Css),
              u"a { color : red } b{background:url(//h/i.png)}"_s);
}

TEST(OffuscateurJavascript, LinesAreCutAfterASemicolonOnly)
{
    const QString resultat = Minifier(u"a=1;b=2;c=3;d=4;"_s, 0, TypeLangageOffuscation::TLO_Javascript, 8);
    // The cut goes to the first statement after the last break, not the latest one that fits.
    EXPECT_EQ(resultat, u"a=1;\r\nb=2;\r\nc=3;d=4;"_s);
    EXPECT_EQ(Minifier(u"abcdefghijkl=1"_s, 0, TypeLangageOffuscation::TLO_Javascript, 4), u"abcdefghijkl=1"_s);
}

TEST(OffuscateurJavascript, StreamsAreReadWithTheirByteOrderMark)
{
    TOffuscateurJavascript offuscateur(TypeLangageOffuscation::TLO_Javascript, nullptr);
    QByteArray octets("\xEF\xBB\xBF"
                      "var  é = 1 ; // c");
    TMemoryStream source(octets);
    auto resultat = offuscateur.OffuscerStream(u"a.js"_s, source, ToutesOptions, 0);
    auto* memoire = dynamic_cast<TMemoryStream*>(resultat.get());
    ASSERT_NE(memoire, nullptr);
    EXPECT_EQ(memoire->Octets(), QByteArray("var \xC3\xA9=1 ;"));

    // Half a surrogate pair in UTF-16 cannot be written in UTF-8: it becomes the replacement
    // character before the cut, so the name it stood in is cut where the written text is.
    TMemoryStream seizeBits(QByteArray("\xFF\xFEx\0=\0a\0\x00\xDC"
                                       "b\0",
                                       12));
    resultat = offuscateur.OffuscerStream(u"a.js"_s, seizeBits, ToutesOptions, 0);
    memoire = dynamic_cast<TMemoryStream*>(resultat.get());
    ASSERT_NE(memoire, nullptr);
    EXPECT_EQ(memoire->Octets(), QByteArray("x=a\xEF\xBF\xBD"
                                            "b"));
}

// Sources run by node as they are and minified: both must print the same thing. The cases lean on
// what a minifier gets wrong: regular expressions, templates, semicolons left to the language,
// comments inside strings, names beyond ASCII.
TEST(OffuscateurJavascript, NodePrintsTheSameForTheSourceAndItsMinifiedForm)
{
    const QString node = QStandardPaths::findExecutable(u"node"_s);
    // scripts/install-deps installs it: a missing interpreter is a fault of the machine, not a pass.
    ASSERT_FALSE(node.isEmpty()) << "node is not installed";
    struct Cas
    {
        const char* Nom;
        QString Source;
    };
    const std::vector<Cas> cas = {
        {"expressions regulieres", uR"(
var texte = "a/b//c  d";  // a comment
var r1 = /\/\//g, r2 = /[/]+/, r3 = /\\/;
function f(s) { return /a b/.test(s) ? /x/.source : s.replace(/ +/g, "_"); }
console.log(texte.replace(r1, "|"), texte.split(r2).length, r3.test("\\"), f("a b"), f("c  d"));
var n = 10 / 2 / 5, m = (4) / 2;
console.log(n, m, [/=/.test("a=b")]);
)"_s},
        {"gabarits", uR"(
const nom = "monde";
const t = `bonjour   ${nom}  // pas un commentaire
   /* ni ceci */ ${ {a: `imbrique ${1 + 2}`}.a } fin`;
console.log(t);
console.log(`${"}"}` + `\`` + String.raw`a\n  b`);
)"_s},
        {"points-virgules implicites", uR"(
let a = 1
let b = a
++b
const c = b
-1
function g() {
    return
    42
}
let d = "x"
"y".length
const e = [1, 2]
;[3, 4].forEach(v => console.log(v))
let i = 0
i++
console.log(a, b, c, g(), d, e, i)
var x = 5
/* bloc */ var y = x
console.log(!x
, y)
)"_s},
        {"commentaires dans les chaines", uR"(
var s1 = "/* pas un commentaire */", s2 = '// non plus', s3 = "l'apostrophe \" et \\";
/* un vrai
   commentaire */ var s4 = 'fin' // un autre
console.log(s1, s2, s3, s4, s1.length + s2.length);
)"_s},
        {"noms unicode", uR"(
const π = 3.14159, café = "noir", 变量 = 7, $prix = 2, _x = 1, ñandú = π * 2;
function été(ça) { return ça + " " + café; }
console.log(π, été("chaud"), 变量 + $prix + _x, ñandú.toFixed(2));
)"_s},
        {"operateurs et nombres", uR"(
var a = 5, b = 3;
console.log(a - -b, a + +b, a - --b, a++ + b, 0x1F, 1.5e-3, 1..toString(), 2 .toFixed(1), a >>> 1, a !== b);
if (a > b) console.log("plus"); else console.log("moins")
var o = { k: 1, 'l': 2 }, t = typeof o, inst = o instanceof Object;
console.log(t, inst, "k" in o, void 0);
/*[IF DEBUG]*/ var debogage = true; /*[ENDIF DEBUG]*/
function assert(c) { if (!c) throw new Error("assert"); }
assert(a > 100);
console.log(typeof debogage);
)"_s},
    };
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const auto executer = [&](const QString& ANom, const QString& ATexte) {
        const QString chemin = dossier.filePath(ANom);
        QFile fichier(chemin);
        EXPECT_TRUE(fichier.open(QIODevice::WriteOnly));
        fichier.write(ATexte.toUtf8());
        fichier.close();
        QProcess processus;
        processus.start(node, {chemin});
        EXPECT_TRUE(processus.waitForFinished(30000));
        // The output before the errors, read one after the other.
        QByteArray sortie = processus.readAllStandardOutput();
        sortie += processus.readAllStandardError();
        return std::make_pair(processus.exitCode(), sortie);
    };
    qsizetype totalSource = 0, totalMinifie = 0;
    for (const Cas& c : cas) {
        QString source = c.Source;
        // The debug zone and the assert are meant to go: the source itself is what a debug build
        // runs, so the reference output is that of the source without them.
        QString reference = source;
        reference.replace(u"/*[IF DEBUG]*/ var debogage = true; /*[ENDIF DEBUG]*/"_s, QString());
        reference.replace(u"assert(a > 100);"_s, QString());
        const QString minifie = Minifier(source);
        const auto attendu = executer(u"source.js"_s, reference);
        const auto obtenu = executer(u"minifie.js"_s, minifie);
        EXPECT_EQ(attendu.first, 0) << c.Nom << "\n" << attendu.second.toStdString();
        EXPECT_EQ(obtenu.first, 0) << c.Nom << "\n" << minifie.toStdString() << "\n" << obtenu.second.toStdString();
        EXPECT_EQ(obtenu.second, attendu.second) << c.Nom << "\n" << minifie.toStdString();
        totalSource += source.toUtf8().size();
        totalMinifie += minifie.toUtf8().size();
        std::printf("minification %-28s %5lld -> %5lld bytes (%.2f)\n", c.Nom, (long long)source.toUtf8().size(),
                    (long long)minifie.toUtf8().size(), double(minifie.toUtf8().size()) / source.toUtf8().size());
    }
    std::printf("minification %-28s %5lld -> %5lld bytes (%.2f)\n", "total", (long long)totalSource,
                (long long)totalMinifie, double(totalMinifie) / double(totalSource));
}

} // namespace
} // namespace orv
