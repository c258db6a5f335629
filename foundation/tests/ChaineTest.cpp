/*
 * Checks the string helpers for trimming, extracting, splitting, packing, normalising and
 * converting text, and the exceptions built from system error codes. The trimming and extracting
 * functions change the text they are given, so the tests look at both the returned value and what
 * is left. Splitting and packing treat empty pieces and missing terminators differently, and their
 * tables pin down those edges.
 */
#include "foundation/Chaine.h"
#include "foundation/ExceptionSysteme.h"
#include "foundation/SplitFns.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Collation.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace orv {

using namespace Qt::StringLiterals;

TEST(Chaine, TrimmingExtractingAndRemoving)
{
    QString texte = u" \t ab c\t "_s;
    // The result is the number of characters removed: space, tab and space here, then tab and
    // space at the end.
    EXPECT_EQ(SupprimerBlancsDebut(texte), 3);
    EXPECT_EQ(SupprimerBlancsFin(texte), 2);
    EXPECT_EQ(texte, u"ab c"_s);
    texte = u"  "_s;
    EXPECT_EQ(SupprimerBlancs(texte), 2);
    EXPECT_TRUE(texte.isEmpty());

    texte = u"cle=valeur=x"_s;
    // The first separator is consumed: it appears neither in the result nor in the remaining text.
    EXPECT_EQ(ExtraireJusquACaractere(texte, u'='), u"cle"_s);
    EXPECT_EQ(texte, u"valeur=x"_s);
    texte = u"sans"_s;
    // Without a separator the whole text is returned and texte is emptied; calling again then
    // gives an empty string.
    EXPECT_EQ(ExtraireJusquACaractere(texte, u'='), u"sans"_s);
    EXPECT_TRUE(texte.isEmpty());
    EXPECT_TRUE(ExtraireJusquACaractere(texte, u'=').isEmpty());
    texte = u"a::b::c"_s;
    EXPECT_EQ(ExtraireJusquAChaine(texte, u"::"_s), u"a"_s);
    EXPECT_EQ(texte, u"b::c"_s);
    texte = u"abc"_s;
    // An empty separator matches nowhere, so everything is taken.
    EXPECT_EQ(ExtraireJusquAChaine(texte, QString()), u"abc"_s);
    EXPECT_TRUE(texte.isEmpty());

    texte = u"a-b_c-d"_s;
    SupprimerCaracteres(texte, u"-_"_s);
    EXPECT_EQ(texte, u"abcd"_s);
    // Positions count from 1, which leaves 0 free to mean not found.
    EXPECT_EQ(DernierePositionCaractere(u'b', u"abcb"_s), 4);
    EXPECT_EQ(DernierePositionCaractere(u'z', u"abcb"_s), 0);
    EXPECT_TRUE(EstChiffre(u'7'));
    // An Arabic-Indic three is a digit to Unicode and to QChar::isDigit, but not here.
    EXPECT_FALSE(EstChiffre(u'٣'));
    EXPECT_FALSE(CaractereDansChaine(u'a', QString()));
    EXPECT_TRUE(ContientCaracteresNonAscii(u"abé"_s));
    EXPECT_FALSE(ContientCaracteresNonAscii(u"abe~"_s));
    EXPECT_EQ(JoindreChaines(u", "_s, {u"a"_s, u"b"_s, u"c"_s}), u"a, b, c"_s);
}

TEST(Chaine, SplittingWithAndWithoutMaximum)
{
    // Maximum limits the number of pieces and the last one keeps the rest unsplit: 2 turns "a;b;c"
    // into "a" and "b;c". 0 gives no pieces and -1 sets no limit. An empty text still gives one
    // empty piece.
    const struct
    {
        QString Texte, Separateur;
        int Maximum;
        QStringList Attendu;
    } cas[] = {
        {u"a;b;"_s, u";"_s, 10, {u"a"_s, u"b"_s, QString()}},
        {u"a;b;c"_s, u";"_s, 2, {u"a"_s, u"b;c"_s}},
        {u"a;b;c"_s, u";"_s, 1, {u"a;b;c"_s}},
        {u"a;b;c"_s, u";"_s, 0, {}},
        {u"a;;b"_s, u";"_s, -1, {u"a"_s, QString(), u"b"_s}},
        {QString(), u";"_s, -1, {QString()}},
        {u"a;b"_s, QString(), -1, {u"a;b"_s}},
        {u"1\r\n2\r\n"_s, u"\r\n"_s, -1, {u"1"_s, u"2"_s, QString()}},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(DecouperChaineEnTableau(c.Texte, c.Separateur, c.Maximum), c.Attendu) << c.Texte.toStdString();
    }

    // Unlike above, separators before a piece are skipped, and the one after it is consumed with
    // it. In "a,," the first comma ends "a" and the second is skipped with nothing behind it,
    // which adds an empty piece. An empty text adds none.
    const struct
    {
        QString Texte;
        QStringList Attendu;
    } morceaux[] = {
        {u"a,,b,"_s, {u"a"_s, u"b"_s}},
        {u"a,,"_s, {u"a"_s, QString()}},
        {u",,a"_s, {u"a"_s}},
        {u",,"_s, {QString()}},
        {QString(), {}},
    };
    for (const auto& c : morceaux) {
        // Starts with an entry to show that pieces are appended and existing content stays.
        QStringList liste{u"avant"_s};
        DecouperChaine(c.Texte, u',', liste);
        EXPECT_EQ(liste, QStringList{u"avant"_s} + c.Attendu) << c.Texte.toStdString();
    }
}

TEST(Chaine, PackingWithTerminatorAndEscape)
{
    // Each string is followed by the terminator, even the last, so an empty string survives as a
    // lone ';' and an empty list packs to an empty text. Terminators and escapes inside a string
    // get an escape in front.
    const QStringList chaines{u"a;b"_s, u"c"_s, QString(), u"d\\e"_s};
    const QString paquet = TableauChainesVersChaine(chaines, u';', u'\\');
    EXPECT_EQ(paquet, u"a\\;b;c;;d\\\\e;"_s);
    EXPECT_EQ(ChaineVersTableauChaines(paquet, u';', u'\\'), chaines);
    EXPECT_EQ(TableauChainesVersChaine({u"a;b"_s, u"c"_s}, u';', u'\\'), u"a\\;b;c;"_s);
    EXPECT_TRUE(TableauChainesVersChaine({}, u';', u'\\').isEmpty());
    EXPECT_TRUE(ChaineVersTableauChaines(QString(), u';', u'\\').isEmpty());
    // The first two lack the final terminator; the third ends on an escape with nothing after it.
    for (const QString& tronque : {u"abc"_s, u"a;b"_s, u"a;\\"_s}) {
        try {
            ChaineVersTableauChaines(tronque, u';', u'\\');
            // ADD_FAILURE does not leave the function, so the remaining inputs are still tried.
            ADD_FAILURE() << tronque.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), u"Chaîne de caractères tronquée"_s);
        }
    }
}

TEST(Chaine, NormalisationFileNamesAndLocaleComparison)
{
    // Accents are stripped, spaces become underscores, and characters such as ':' are dropped.
    EXPECT_EQ(ChaineVersNomFichierAscii(u"Été: rapport"_s), u"Ete_rapport"_s);
    EXPECT_EQ(ChaineVersNomFichierAscii(u"a/b\\c*d?e\"f<g>h|i,j~k€"_s), u"abcdefghijk"_s);
    // 1 lowers the case; 3 also strips accents and turns 'œ' into a single 'o'. 2 alone changes
    // nothing, so accents are stripped only together with lowering.
    EXPECT_EQ(NormaliserChaine(u"ÉTÉ Œuf"_s, 1), u"été œuf"_s);
    EXPECT_EQ(NormaliserChaine(u"ÉTÉ Œuf"_s, 3), u"ete ouf"_s);
    EXPECT_EQ(NormaliserChaine(u"ÉTÉ"_s, 0), u"ÉTÉ"_s);
    EXPECT_EQ(NormaliserChaine(u"ÉTÉ"_s, 2), u"ÉTÉ"_s);
    EXPECT_EQ(ComparerChainesLocale(u"ÉTÉ"_s, u"ete"_s, NORM_IGNORECASE | NORM_IGNORENONSPACE), 0);
    EXPECT_NE(ComparerChainesLocale(u"ÉTÉ"_s, u"ete"_s, NORM_IGNORECASE), 0);
}

TEST(Chaine, EncodingDetectionAndRoundTrip)
{
    // Starts as an encoding that neither call should choose, so the checks prove it was replaced.
    const TEncoding* encodage = TEncoding::Unicode();
    // Returns the length of the byte order mark to skip, 3 for UTF-8. Without a mark it returns 0
    // and selects the default passed last.
    EXPECT_EQ(DetecterEncodage(QByteArray("\xEF\xBB\xBFx"), encodage, TEncoding::ANSI()), 3);
    EXPECT_EQ(encodage, TEncoding::UTF8());
    EXPECT_EQ(DetecterEncodage(QByteArray("x"), encodage, TEncoding::ANSI()), 0);
    EXPECT_EQ(encodage, TEncoding::ANSI());
    LibererEncodage(encodage);
    EXPECT_EQ(encodage, nullptr);
    // For ASCII 'ë' falls back to its base letter, while the ANSI conversion keeps it but replaces
    // 'Ā' with '?'.
    EXPECT_EQ(ConvertirParEncodage(u"Noël €"_s, TEncoding::ASCII()), u"Noel ?"_s);
    EXPECT_EQ(ConvertirParEncodage(u"Noël € Ā"_s, TEncoding::ANSI()), u"Noël € ?"_s);
}

TEST(ExceptionSysteme, MessageCarriesCodeAndSystemText)
{
    // %0 is the code, padded to eight hex digits, and %1 the system's text for it.
    Exception e = CreerExceptionSysteme(u"Échec (0x%0:.8x) : %1:s"_s, ENOENT);
    EXPECT_TRUE(e.Message().startsWith(u"Échec (0x00000002) : "_s)) << e.Message().toStdString();
    // The prefix is 21 characters long, so a longer message proves that some system text follows,
    // whatever its language.
    EXPECT_GT(e.Message().size(), 21);
    // Set right before the call, since other library calls may change errno.
    errno = EACCES;
    EXPECT_TRUE(CreerExceptionDerniereErreur(u"%0:d"_s).Message() == u"13"_s);
}

} // namespace orv
