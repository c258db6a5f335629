// The shared helpers of the HTTP server: paths, dates, multipart parts, parameters, proxy chains,
// status texts and URL coding, each against its table of edge cases.

#include "http/UtilitaireConnexionHttp.h"
#include "http/CodageUrl.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace orv;

namespace {

// The zone of the test for its lifetime, put back after.
class TPorteeFuseau
{
public:
    // tzset must come after setenv: it makes the C library read TZ again.
    explicit TPorteeFuseau(const char* AFuseau)
    {
        // The text is copied because setenv may invalidate the pointer that getenv gave.
        if (const char* avant = std::getenv("TZ"))
            FAvant = avant;
        ::setenv("TZ", AFuseau, 1);
        ::tzset();
    }
    ~TPorteeFuseau()
    {
        // FAvant stays empty when the environment had no TZ, so the variable is removed and the
        // system's own zone applies again.
        if (FAvant.empty())
            ::unsetenv("TZ");
        else
            ::setenv("TZ", FAvant.c_str(), 1);
        ::tzset();
    }

private:
    std::string FAvant;
};

TEST(AbsolutisePath, FoldsDotSegmentsNeverAboveTheRoot)
{
    // A final separator goes, and a .. removes the segment before it but not the root. In
    // C:\a\b\..\..\..\c the first two .. remove b and a, the third finds only C: and is dropped,
    // and c follows: C:\c. The two separators that open a network path stay.
    struct Cas
    {
        const char* Chemin;
        const char* Attendu;
    } cas[] = {
        {"", ""},
        {".", ""},
        {"..", ""},
        {"C:\\", "C:"},
        {"C:\\.", "C:"},
        {"C:\\a\\b\\..\\c", "C:\\a\\c"},
        {"C:\\a\\.\\b", "C:\\a\\b"},
        {"C:\\..\\c", "C:\\c"},
        {"C:\\a\\.", "C:\\a"},
        {"C:\\a\\b\\..\\..\\..\\c", "C:\\c"},
        {"\\\\server\\share\\..\\x", "\\\\server\\x"},
        {"\\a\\.\\.\\b", "\\a\\b"},
        {"a\\b\\..", "a"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(TUtilitaireConnexionHttp::AbsolutisePath(QString::fromLatin1(c.Chemin)),
                  QString::fromLatin1(c.Attendu))
            << c.Chemin;
    }
    // The twin for URL paths.
    EXPECT_EQ(TUtilitaireConnexionHttp::AbsolutisePath(QStringLiteral("/ov/a/../b/./c"), QLatin1Char('/')),
              QStringLiteral("/ov/b/c"));
    EXPECT_EQ(TUtilitaireConnexionHttp::AbsolutisePath(QStringLiteral("/../../etc"), QLatin1Char('/')),
              QStringLiteral("/etc"));
}

TEST(RFC1123, DatesAreWrittenInUtcAndReadBackToLocalTime)
{
    // The zone is fixed before the first conversion, so that the results do not depend on the
    // machine. The 999 milliseconds of the first date check that the fraction is cut, not rounded:
    // 14:30:05.999 gives 12:30:05.
    TPorteeFuseau paris("Europe/Paris");
    // Summer time: UTC+2.
    EXPECT_EQ(TUtilitaireConnexionHttp::RFC1123_Date(EncodeDateTime(2024, 7, 1, 14, 30, 5, 999)),
              QStringLiteral("Mon, 01 Jul 2024 12:30:05 GMT"));
    // Winter time: UTC+1; the day changes back.
    EXPECT_EQ(TUtilitaireConnexionHttp::RFC1123_Date(EncodeDateTime(1994, 11, 7, 0, 49, 37, 0)),
              QStringLiteral("Sun, 06 Nov 1994 23:49:37 GMT"));

    EXPECT_EQ(TUtilitaireConnexionHttp::RFC1123_StrToDate(QStringLiteral("Sun, 06 Nov 1994 08:49:37 GMT")),
              EncodeDateTime(1994, 11, 6, 9, 49, 37, 0));
    EXPECT_EQ(TUtilitaireConnexionHttp::RFC1123_StrToDate(QStringLiteral("Sun, 06 Nov 1994 08:49:37")),
              EncodeDateTime(1994, 11, 6, 8, 49, 37, 0))
        << "without GMT the text is local time";
    // An unknown month, a day the month does not have, an empty text and a date cut short all
    // raise; no default date replaces them.
    for (const char* invalide : {"Sun, 06 Foo 1994 08:49:37 GMT", "Sun, 31 Feb 1994 08:49:37 GMT", "", "Sun, 06 Nov"}) {
        EXPECT_THROW(TUtilitaireConnexionHttp::RFC1123_StrToDate(QString::fromLatin1(invalide)), EConvertError)
            << invalide;
    }
}

TEST(ExtraireParametre, QueriesLoseTheParameterTheyGive)
{
    // Reste is the query after the call. Taking a from ?a=1&b=2 leaves the ? and removes the &
    // after it; taking b removes the & before it. Names are compared whole and with their case, so
    // b is not found in ab nor a in A, and the query then stays as it was. The value comes
    // decoded: x+y%21 gives x y!.
    struct Cas
    {
        const char* Requete;
        const char* Nom;
        const char* Valeur;
        const char* Reste;
    } cas[] = {
        {"?a=1&b=2", "a", "1", "?b=2"},    {"?a=1&b=2", "b", "2", "?a=1"}, {"?a=1&b=2&c=3", "b", "2", "?a=1&c=3"},
        {"?a=1&b=2", "c", "", "?a=1&b=2"}, {"?A=1", "a", "", "?A=1"},      {"?ab=1&b=x+y%21", "b", "x y!", "?ab=1"},
    };
    for (const auto& c : cas) {
        QString requete = QString::fromLatin1(c.Requete);
        QString valeur;
        ExtraireParametreUrl(QString::fromLatin1(c.Nom), requete, true, valeur);
        EXPECT_EQ(valeur, QString::fromLatin1(c.Valeur)) << c.Requete << " " << c.Nom;
        EXPECT_EQ(requete, QString::fromLatin1(c.Reste)) << c.Requete << " " << c.Nom;
    }

    QString valeur;
    // Here the case of the name does not matter, and of two parameters with one name the first
    // wins.
    EXPECT_TRUE(TUtilitaireConnexionHttp::ExtraireParametreHttp(QStringLiteral("name=x&name=y"), QStringLiteral("NAME"),
                                                                valeur));
    EXPECT_EQ(valeur, QStringLiteral("x"));
    // A name without = counts as present: the answer is true, and the empty value replaces the x
    // left by the call before.
    EXPECT_TRUE(
        TUtilitaireConnexionHttp::ExtraireParametreHttp(QStringLiteral("seul&b=x+y"), QStringLiteral("seul"), valeur));
    EXPECT_EQ(valeur, QString());
    EXPECT_TRUE(
        TUtilitaireConnexionHttp::ExtraireParametreHttp(QStringLiteral("a=1&b=x+y"), QStringLiteral("b"), valeur));
    EXPECT_EQ(valeur, QStringLiteral("x+y")) << "not decoded";
    EXPECT_FALSE(TUtilitaireConnexionHttp::ExtraireParametreHttp(QString(), QStringLiteral("a"), valeur));
}

TEST(ExtraireChaineProxy, KeepsTheProxiesThenThePeer)
{
    // The first address of the list is dropped and the peer's is added at the end. Only the text
    // up to the first comma goes, so the space after it opens the result.
    EXPECT_EQ(TUtilitaireConnexionHttp::ExtraireChaineProxy(QStringLiteral("172.16.0.9"),
                                                            QStringLiteral("10.0.0.7, 172.16.0.1")),
              QStringLiteral(" 172.16.0.1, 172.16.0.9"));
    EXPECT_EQ(TUtilitaireConnexionHttp::ExtraireChaineProxy(QStringLiteral("172.16.0.9"), QStringLiteral("10.0.0.7")),
              QStringLiteral("172.16.0.9"));
    // Without a list the result is empty: the peer alone does not make a chain.
    EXPECT_EQ(TUtilitaireConnexionHttp::ExtraireChaineProxy(QStringLiteral("172.16.0.9"), QString()), QString());
}

TEST(ExtraireDonneeFormulaireMultiPartie, FindsThePartOfExactlyThatName)
{
    // The body gathers the awkward cases: text before the first delimiter, header names in another
    // case, a file name in UTF-8 bytes, a line break inside the data, a part without data. In such
    // a literal, a hexadecimal digit right after \xA9 would be read as part of the escape.
    const QByteArray corps = "preambule\r\n"
                             "--XyZ\r\n"
                             "Content-Disposition: form-data; name=\"abc\"\r\n\r\n"
                             "valeur abc\r\n"
                             "--XyZ\r\n"
                             "content-disposition: form-data; name=\"A\"; filename=\"r\xC3\xA9sum\xC3\xA9.txt\"\r\n"
                             "Content-Type: text/plain\r\n\r\n"
                             "ligne 1\r\nligne 2\r\n"
                             "--XyZ\r\n"
                             "Content-Disposition: form-data; name=\"vide\"\r\n\r\n"
                             "\r\n"
                             "--XyZ--\r\n";
    QByteArray donnees;
    QString fichier;
    // The part "abc" is not the part "a": the name is compared whole.
    ASSERT_TRUE(TUtilitaireConnexionHttp::ExtraireDonneeFormulaireMultiPartie(QStringLiteral("a"), "XyZ", donnees,
                                                                              fichier, corps));
    // The line break before a delimiter belongs to the delimiter, so it goes, while the one
    // between the two lines stays.
    EXPECT_EQ(donnees, QByteArray("ligne 1\r\nligne 2"));
    EXPECT_EQ(fichier, QString::fromUtf8("résumé.txt"));
    ASSERT_TRUE(TUtilitaireConnexionHttp::ExtraireDonneeFormulaireMultiPartie(QStringLiteral("ABC"), "XyZ", donnees,
                                                                              fichier, corps));
    EXPECT_EQ(donnees, QByteArray("valeur abc"));
    // This part has no file name: the call must empty fichier, which still held résumé.txt.
    EXPECT_EQ(fichier, QString());
    ASSERT_TRUE(TUtilitaireConnexionHttp::ExtraireDonneeFormulaireMultiPartie(QStringLiteral("vide"), "XyZ", donnees,
                                                                              fichier, corps));
    // An empty part is found all the same; only the answer true tells it from a missing one.
    EXPECT_EQ(donnees, QByteArray());
    EXPECT_FALSE(TUtilitaireConnexionHttp::ExtraireDonneeFormulaireMultiPartie(QStringLiteral("ab"), "XyZ", donnees,
                                                                               fichier, corps));
    EXPECT_FALSE(TUtilitaireConnexionHttp::ExtraireDonneeFormulaireMultiPartie(QStringLiteral("abc"), "Autre", donnees,
                                                                               fichier, corps));
    // A body cut in a part's headers finds nothing.
    EXPECT_FALSE(TUtilitaireConnexionHttp::ExtraireDonneeFormulaireMultiPartie(QStringLiteral("abc"), "XyZ", donnees,
                                                                               fichier, corps.left(40)));
    // The 40 bytes kept are the preamble (11), the delimiter line (7) and 22 of the header, up to
    // the f of form-data. Both outputs are empty after such a failure.
    EXPECT_TRUE(donnees.isEmpty() && fichier.isEmpty());
}

TEST(StatutsHttp, GiveTheirReasonAndExplanation)
{
    EXPECT_EQ(TUtilitaireConnexionHttp::DescriptionStatut(402), QString());
    EXPECT_EQ(TUtilitaireConnexionHttp::MessageStatut(402), QString());
    EXPECT_EQ(TUtilitaireConnexionHttp::DescriptionStatut(416), QStringLiteral("Requested range unsatifiable"));
    EXPECT_EQ(TUtilitaireConnexionHttp::DescriptionStatut(200), QStringLiteral("OK"));
    // A status may have a reason but no explanation, so an empty message does not prove the status
    // unknown.
    EXPECT_EQ(TUtilitaireConnexionHttp::MessageStatut(200), QString());
    EXPECT_EQ(TUtilitaireConnexionHttp::DescriptionStatut(302), QStringLiteral("Moved Temporarily"));
    EXPECT_EQ(TUtilitaireConnexionHttp::MessageStatut(404),
              QStringLiteral("The server has not found anything matching the requested address (URI) ( not found )."));
    EXPECT_EQ(TUtilitaireConnexionHttp::DescriptionStatut(505), QStringLiteral("HTTP Version not supported"));
}

TEST(CodageUrl, EscapesAndUnescapesAsTheShellDid)
{
    // DecoderUrl leaves + alone, while DecoderParametreUrl makes it a space. The two bytes of
    // %C3%A9 are read together as UTF-8 and give one é. In %zz%4% no % is followed by two
    // hexadecimal digits, so the text comes out unchanged.
    struct Cas
    {
        const char* Texte;
        const char* Decode;
        const char* Parametre;
    } decodages[] = {
        {"a%20b+c", "a b+c", "a b c"},  {"%C3%A9t%c3%a9", "été", "été"},
        {"%zz%4%", "%zz%4%", "%zz%4%"}, {"a%00b", "a%00b", "a%00b"}, // a NUL never comes out
        {"100%25", "100%", "100%"},
    };
    for (const auto& c : decodages) {
        EXPECT_EQ(DecoderUrl(QString::fromUtf8(c.Texte)), QString::fromUtf8(c.Decode)) << c.Texte;
        EXPECT_EQ(DecoderParametreUrl(QString::fromUtf8(c.Texte)), QString::fromUtf8(c.Parametre)) << c.Texte;
    }
    // The slashes stay, but % is escaped too, so a text already escaped would be escaped twice:
    // %20 would become %2520.
    EXPECT_EQ(EncoderUrl(QString::fromUtf8("/a b/%é\"<>")), QStringLiteral("/a%20b/%25%C3%A9%22%3C%3E"));
    EXPECT_EQ(EncoderUrl(QStringLiteral("/p a?x y#z")), QStringLiteral("/p%20a?x y#z")) << "the query is the caller's";
    // With this option / and ? are escaped as well, which keeps the text within one segment of a
    // path.
    EXPECT_EQ(EncoderUrlAvecOptions(QStringLiteral("a/b?c"), URL_ESCAPE_SEGMENT_ONLY), QStringLiteral("a%2Fb%3Fc"));
    EXPECT_EQ(EncoderUrlAvecOptions(QStringLiteral("5%"), 0), QStringLiteral("5%"));
    const QString texte = QString::fromUtf8("/chemin/écrit à la main/100%");
    EXPECT_EQ(DecoderUrl(EncoderUrl(texte)), texte);
}

} // namespace
