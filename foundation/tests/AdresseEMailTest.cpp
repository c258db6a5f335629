// The one mailbox grammar: what an entry's address and name are, and why one is refused.

#include "foundation/AdresseEMail.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// The refusal's kind by the start of its message (empty: read).
enum class TypeRefus {
    Aucun,
    Vide,
    Caractere,
    Arobase,
    Point,
    Longue,
    NonFerme,
    Groupe,
    Plusieurs,
    NomEnAdresse,
    Autre
};

TypeRefus Refus(const QString& AErreur)
{
    if (AErreur.isEmpty())
        return TypeRefus::Aucun;
    const std::pair<QString, TypeRefus> messages[] = {
        {AdresseEMail_RS_Vide(), TypeRefus::Vide},
        {AdresseEMail_RS_CaractereInterdit_S(), TypeRefus::Caractere},
        {AdresseEMail_RS_SansArobase_S(), TypeRefus::Arobase},
        {AdresseEMail_RS_PointMalPlace_S(), TypeRefus::Point},
        {QString(AdresseEMail_RS_TropLongue_SD()).replace(u"%d"_s, QString::number(LongueurMaxAdresseEMail)),
         TypeRefus::Longue},
        {AdresseEMail_RS_NonFerme_S(), TypeRefus::NonFerme},
        {AdresseEMail_RS_Groupe_S(), TypeRefus::Groupe},
        {AdresseEMail_RS_Plusieurs_S(), TypeRefus::Plusieurs},
        {AdresseEMail_RS_NomEnAdresse_S(), TypeRefus::NomEnAdresse},
    };
    for (const auto& [message, refus] : messages) {
        const QString fin = message.mid(message.indexOf(u"%s"_s) + 2);
        if (AErreur.endsWith(fin) && AErreur.startsWith(message.left(message.indexOf(u"%s"_s))))
            return refus;
    }
    return TypeRefus::Autre;
}

} // namespace

TEST(AdresseEMail, ChaqueEntreeSeLitParLaGrammaireOuEstRefuseeAvecSaRaison)
{
    using R = TypeRefus;
    const struct
    {
        QString Entree;
        QString Nom;
        QString Adresse;
        R Refus;
    } cas[] = {
        {u"a@x.org"_s, {}, u"a@x.org"_s, R::Aucun},
        {u" <sec@exemple.org> "_s, {}, u"sec@exemple.org"_s, R::Aucun},
        {u"Secretariat <sec@exemple.org>"_s, u"Secretariat"_s, u"sec@exemple.org"_s, R::Aucun},
        {u"\"Ana \\\"A\\\" Smith\" <u24@exemple.org>"_s, u"Ana \"A\" Smith"_s, u"u24@exemple.org"_s, R::Aucun},
        {u"(<pirate@x>) Ana (x) Smith <a@x> (note)"_s, u"Ana Smith"_s, u"a@x"_s, R::Aucun},
        {u"e6@exemple.org (pirate@x.org)"_s, {}, u"e6@exemple.org"_s, R::Aucun},
        {u"\"a b\"@x.org"_s, {}, {}, R::Caractere},
        {u"\"a>b\"@x.org"_s, {}, u"\"a>b\"@x.org"_s, R::Aucun},
        {u"a@[192.0.2.1]"_s, {}, u"a@[192.0.2.1]"_s, R::Aucun},
        {u"a@[IPv6:2001:db8::1]"_s, {}, u"a@[IPv6:2001:db8::1]"_s, R::Aucun},
        // A literal holding what ends an address in a command or a header is not written back
        // as read.
        // The longest path an envelope carries, and one past it (a name may be longer).
        {QString(242, u'a') + u"@exemple.org"_s, {}, QString(242, u'a') + u"@exemple.org"_s, R::Aucun},
        {QString(243, u'a') + u"@exemple.org"_s, {}, {}, R::Longue},
        {u"Ana <"_s + QString(1100, u'a') + u"@exemple.org>"_s, {}, {}, R::Longue},
        {QString(300, u'n') + u" <a@exemple.org>"_s, QString(300, u'n'), u"a@exemple.org"_s, R::Aucun},
        // Dots only between atoms: a reader finds no address in "<a@b.org.>" or "<.a@b.org>".
        {u"a@b.org."_s, {}, {}, R::Point},
        {u"Ana <.a@b.org>"_s, {}, {}, R::Point},
        {u"a..b@x.org"_s, {}, {}, R::Point},
        {u"a@x..org"_s, {}, {}, R::Point},
        {u".@."_s, {}, {}, R::Point},
        {u"\".a..\"@x.org"_s, {}, u"\".a..\"@x.org"_s, R::Aucun},
        {u"a@[192.0.2.1.]"_s, {}, u"a@[192.0.2.1.]"_s, R::Aucun},
        {u"a@[>]"_s, {}, {}, R::Caractere},
        {u"a@[192.0.2.1>]"_s, {}, {}, R::Caractere},
        {u"a@[\"x\"]"_s, {}, {}, R::Caractere},
        {u""_s, {}, {}, R::Vide},
        {u"<>"_s, {}, {}, R::Vide},
        {u"sec@exemple.org BODY=8BITMIME"_s, {}, {}, R::Caractere},
        {u"Ana Smith u24@exemple.org"_s, {}, {}, R::Caractere},
        {u"a@x> NOTIFY=NEVER"_s, {}, {}, R::NonFerme},
        {u"<a@x"_s, {}, {}, R::NonFerme},
        {u"\"abc; c7@exemple.org"_s, {}, {}, R::NonFerme},
        {u"a@x (c"_s, {}, {}, R::NonFerme},
        {u"undisclosed-recipients:;"_s, {}, {}, R::Groupe},
        {u"G: g1@exemple.org, g2@exemple.org;"_s, {}, {}, R::Groupe},
        {u"a@x, b@x"_s, {}, {}, R::Plusieurs},
        {u"<a@x> <b@x>"_s, {}, {}, R::Plusieurs},
        {u"pirate@x <h5@exemple.org>"_s, {}, {}, R::NomEnAdresse},
        {u"=?utf-8?q?abc?="_s, {}, {}, R::Arobase},
        {u"a@b@x"_s, {}, {}, R::Arobase},
        {u"@x"_s, {}, {}, R::Arobase},
        {u"a@"_s, {}, {}, R::Arobase},
        {u"zoé@exemple.org"_s, {}, {}, R::Caractere},
        {u"a\r\n@x"_s, {}, {}, R::Caractere},
        // A control in the name or in a comment would go into every header written from it.
        {u"\"Ana\r\nBcc: x@y.org\" <a@b.org>"_s, {}, {}, R::Caractere},
        {u"\"Ana\\\r\nB\" <a@b.org>"_s, {}, {}, R::Caractere},
        {u"Ana\u0000 <a@b.org>"_s, {}, {}, R::Caractere},
        {u"Ana\u007f <a@b.org>"_s, {}, {}, R::Caractere},
        {u"a@b.org (c\nx)"_s, {}, {}, R::Caractere},
        {u"\"Ana\tB\" <a@b.org>"_s, u"Ana\tB"_s, u"a@b.org"_s, R::Aucun},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Entree.toStdString());
        const TypeAdresseEMailLue lue = LireAdresseEMail(c.Entree);
        EXPECT_EQ(Refus(lue.Erreur), c.Refus) << lue.Erreur.toStdString();
        EXPECT_EQ(lue.Adresse, c.Refus == R::Aucun ? c.Adresse : QString());
        EXPECT_EQ(lue.Nom, c.Nom);
        // The envelope's check of an address given whole says the same.
        if (c.Refus != R::Aucun) {
            EXPECT_EQ(Refus(ErreurAdresseEnveloppe(c.Entree.trimmed())), c.Refus);
        }
    }
}

TEST(AdresseEMail, UnChampEstUneAdresseOuUneListeSepareeParDesPointsVirgules)
{
    EXPECT_EQ(DecouperListeAdressesEMail(u" a@x;\"Archives; <p@x>\" <b@x> ; ;<c;d@x>;(x;y) e@x"_s),
              (QStringList{u"a@x"_s, u"\"Archives; <p@x>\" <b@x>"_s, u"<c;d@x>"_s, u"(x;y) e@x"_s}));
    EXPECT_EQ(ErreurChampAdressesEMail(QString(), true), QString());
    EXPECT_EQ(ErreurChampAdressesEMail(u"a@x; Bea <b@x>"_s, false), QString());
    EXPECT_EQ(Refus(ErreurChampAdressesEMail(u"a@x; b@x"_s, true)), TypeRefus::Plusieurs);
    EXPECT_EQ(Refus(ErreurChampAdressesEMail(u"a@x; b c@x"_s, false)), TypeRefus::Caractere);
    // A long entry is quoted in part only.
    EXPECT_LT(ErreurChampAdressesEMail(QString(5000, u'a'), false).size(), 300);
}

// Whatever an entry holds, what the grammar reads is an address the envelope takes whole, and a
// refusal says why: entries drawn from the characters that delimit (a fixed seed, five thousand).
TEST(AdresseEMail, CeQueLaGrammaireLitLEnveloppeLePrendTel)
{
    const QString alphabet = u"a@.<>\"()\\,;:[] \tb=?é\r"_s;
    uint32_t graine = 130;
    for (int n = 0; n < 5000; ++n) {
        QString entree;
        const int longueur = int((graine = graine * 1103515245u + 12345u) >> 16) % 14;
        for (int i = 0; i < longueur; ++i)
            entree += alphabet[int((graine = graine * 1103515245u + 12345u) >> 16) % alphabet.size()];
        const TypeAdresseEMailLue lue = LireAdresseEMail(entree);
        if (lue.Valide()) {
            EXPECT_EQ(ErreurAdresseEnveloppe(lue.Adresse), QString()) << entree.toStdString();
            const qsizetype finLocale = lue.Adresse.startsWith(u'"') ? lue.Adresse.lastIndexOf(u'"') : 0;
            EXPECT_EQ(lue.Adresse.mid(finLocale).count(u'@'), 1) << entree.toStdString();
            const QString horsGuillemets = lue.Adresse.mid(finLocale);
            EXPECT_FALSE(lue.Adresse.contains(u' ') || horsGuillemets.contains(u'<') || horsGuillemets.contains(u'('))
                << entree.toStdString();
        } else {
            EXPECT_TRUE(lue.Adresse.isEmpty());
            // A field of that one entry is refused too (a blank one, or one a ";" splits, is
            // another field's case).
            if (!entree.contains(u';') && !entree.trimmed().isEmpty()) {
                EXPECT_NE(ErreurChampAdressesEMail(entree, true), QString()) << entree.toStdString();
            }
        }
    }
}
