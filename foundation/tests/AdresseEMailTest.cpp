// The one mailbox grammar: what an entry's address and name are, and why one is refused.

#include "foundation/AdresseEMail.h"

#include <QRegularExpression>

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
    Litteral,
    Autre
};

// Whether AErreur is the message AModele with its arguments in place.
bool EstMessage(const QString& AErreur, const QString& AModele)
{
    QString motif;
    for (const QString& morceau : AModele.split(QRegularExpression(u"%[sd]"_s)))
        motif += (motif.isEmpty() ? QString() : u".*"_s) + QRegularExpression::escape(morceau);
    return QRegularExpression(QRegularExpression::anchoredPattern(motif),
                              QRegularExpression::DotMatchesEverythingOption)
        .match(AErreur)
        .hasMatch();
}

TypeRefus Refus(const QString& AErreur)
{
    if (AErreur.isEmpty())
        return TypeRefus::Aucun;
    const std::pair<QString, TypeRefus> messages[] = {
        {AdresseEMail_RS_Vide(), TypeRefus::Vide},
        // A refused character is named, with its place, by one of these.
        {AdresseEMail_RS_Blanc_SD(), TypeRefus::Caractere},
        {AdresseEMail_RS_RetourLigne_SD(), TypeRefus::Caractere},
        {AdresseEMail_RS_Controle_SSD(), TypeRefus::Caractere},
        {AdresseEMail_RS_NonAscii_SSSD(), TypeRefus::Caractere},
        {AdresseEMail_RS_NonAsciiDomaine_SSSDS(), TypeRefus::Caractere},
        {AdresseEMail_RS_NonAsciiDomaineSansForme_SSSD(), TypeRefus::Caractere},
        {AdresseEMail_RS_Reserve_SSD(), TypeRefus::Caractere},
        {AdresseEMail_RS_ReserveDomaine_SSD(), TypeRefus::Caractere},
        {AdresseEMail_RS_ApresAdresse_SSD(), TypeRefus::Caractere},
        {AdresseEMail_RS_Litteral_SS(), TypeRefus::Litteral},
        {AdresseEMail_RS_SansArobase_S(), TypeRefus::Arobase},
        {AdresseEMail_RS_PointMalPlace_S(), TypeRefus::Point},
        {QString(AdresseEMail_RS_TropLongue_SD()).replace(u"%d"_s, QString::number(LongueurMaxAdresseEMail)),
         TypeRefus::Longue},
        {AdresseEMail_RS_NonFerme_S(), TypeRefus::NonFerme},
        {AdresseEMail_RS_Groupe_S(), TypeRefus::Groupe},
        {AdresseEMail_RS_Plusieurs_S(), TypeRefus::Plusieurs},
        {AdresseEMail_RS_NomEnAdresse_S(), TypeRefus::NomEnAdresse},
    };
    for (const auto& [message, refus] : messages)
        if (EstMessage(AErreur, message))
            return refus;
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
        {QString(64, u'a') + u"@"_s + QString(63, u'd') + u"."_s + QString(62, u'd') + u"."_s + QString(62, u'd'), {},
         QString(64, u'a') + u"@"_s + QString(63, u'd') + u"."_s + QString(62, u'd') + u"."_s + QString(62, u'd'),
         R::Aucun},
        {QString(64, u'a') + u"@"_s + QString(63, u'd') + u"."_s + QString(62, u'd') + u"."_s + QString(63, u'd'), {},
         {}, R::Longue},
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
        {u"a@[192.0.2.1.]"_s, {}, {}, R::Litteral},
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

// What the mail standards do not allow is refused with the bound or the rule named, and a refused
// character is named with its place (and, in a domain beyond ASCII, with the domain's "xn--"
// form): an address literal is an IPv4 address or a tagged IPv6 one; a local part holds at most
// 64 characters, a domain's label 63 and no hyphen at either end.
TEST(AdresseEMail, LesBornesDesNormesEtChaqueRaisonNommeCeQuiEstRefuse)
{
    const QString local64 = QString(64, u'l');
    const QString etiquette63 = QString(63, u'e');
    const struct
    {
        QString Entree;
        // Empty: the address is read whole; else what the reason says, each piece.
        QStringList Raison;
    } cas[] = {
        {u"a@[192.0.2.1]"_s, {}},
        {u"a@[0.0.0.0]"_s, {}},
        {u"a@[255.255.255.255]"_s, {}},
        {u"a@[IPv6:2001:db8::1]"_s, {}},
        {u"a@[ipv6:::ffff:192.0.2.1]"_s, {}},
        {u"x@[]"_s, {u"« [] »"_s, u"ni une adresse IPv4"_s}},
        {u"x@[foo]"_s, {u"« [foo] »"_s, u"ni une adresse IPv4"_s}},
        {u"x@[1.2.3.4.5]"_s, {u"ni une adresse IPv4"_s}},
        {u"x@[300.1.1.1]"_s, {u"ni une adresse IPv4"_s}},
        {u"x@[192.0.2.1.]"_s, {u"ni une adresse IPv4"_s}},
        {u"x@[1.2.3]"_s, {u"ni une adresse IPv4"_s}},
        {u"x@[2001:db8::1]"_s, {u"ni une adresse IPv4"_s}},
        {u"x@[IPv6:2001:db8::g]"_s, {u"ni une adresse IPv4"_s}},
        {u"x@[IPv6:1.2.3.4]"_s, {u"ni une adresse IPv4"_s}},
        {u"x@[Ipv9:1]"_s, {u"ni une adresse IPv4"_s}},
        {local64 + u"@x.org"_s, {}},
        {local64 + u"l@x.org"_s, {u"partie locale (avant « @ ») de plus de 64 caractères"_s}},
        {u"\""_s + QString(62, u'q') + u"\"@x.org"_s, {}},
        {u"\""_s + QString(63, u'q') + u"\"@x.org"_s, {u"de plus de 64 caractères"_s}},
        {u"x@"_s + etiquette63 + u".org"_s, {}},
        {u"x@"_s + etiquette63 + u"e.org"_s, {u"de plus de 63 caractères"_s}},
        {u"x@a-b.org"_s, {}},
        {u"x@-x.org"_s, {u"« -x »"_s, u"tiret"_s}},
        {u"x@x-.org"_s, {u"« x- »"_s, u"tiret"_s}},
        {u"x@x.-org"_s, {u"« -org »"_s, u"tiret"_s}},
        {u"x@x_y.org"_s, {u"« _ » (caractère 4) dans son domaine"_s}},
        {u"x@x!y.org"_s, {u"« ! » (caractère 4) dans son domaine"_s}},
        {u"a@x:25"_s, {u"« : » (caractère 4) dans son domaine"_s}},
        // Beyond ASCII: the character, its code and its place; in a domain, the domain's ASCII form.
        {u"zoé@exemple.org"_s, {u"« é » (U+00E9, caractère 3)"_s, u"partie locale"_s}},
        {u"Zoé <zoé@exemple.org>"_s, {u"« zoé@exemple.org »"_s, u"« é » (U+00E9, caractère 3)"_s}},
        {u"a@exémple.org"_s, {u"« é » (U+00E9, caractère 5)"_s, u"« xn--exmple-cva.org »"_s}},
        {u"a\U0001F600b@x.org"_s, {u"(U+1F600, caractère 2)"_s}},
        {u"a\u00A0b@x.org"_s, {u"(U+00A0, caractère 2)"_s}},
        {u"a b@x.org"_s, {u"un blanc (caractère 2)"_s}},
        {u"sec@exemple.org BODY=8BITMIME"_s, {u"un blanc (caractère 16)"_s}},
        {u"a@b.org (c\nx)"_s, {u"un retour à la ligne (caractère 11)"_s}},
        {u"a\u0007@x.org"_s, {u"un caractère de contrôle (U+0007, caractère 2)"_s}},
        {u"a\\b@x.org"_s, {u"« \\ » (caractère 2)"_s, u"partie locale"_s}},
        {u"<a@x.org> b"_s, {u"« b » (caractère 11) après l'adresse"_s}},
        // A link is no group.
        {u"mailto:a@x.org"_s, {u"lien « mailto: »"_s}},
        {u"MailTo:a@x.org"_s, {u"lien « mailto: »"_s}},
        {u"x:a@x.org"_s, {u"groupe"_s}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Entree.toStdString());
        const TypeAdresseEMailLue lue = LireAdresseEMail(c.Entree);
        EXPECT_EQ(lue.Valide(), c.Raison.isEmpty()) << lue.Erreur.toStdString();
        for (const QString& piece : c.Raison) {
            EXPECT_TRUE(lue.Erreur.contains(piece)) << lue.Erreur.toStdString() << " / " << piece.toStdString();
        }
        // The envelope's check and the field's say the same of the address alone.
        const QString adresse = c.Raison.isEmpty() ? lue.Adresse : c.Entree;
        if (!adresse.contains(u'<') && !adresse.contains(u'(')) {
            EXPECT_EQ(ErreurAdresseEnveloppe(adresse).isEmpty(), c.Raison.isEmpty());
        }
        EXPECT_EQ(ErreurChampAdressesEMail(c.Entree, true), lue.Erreur);
    }
}

// An IPv6 literal holds what the mail grammar writes, not all an IPv6 parser takes: "::" stands for
// at least two groups, so beside it come at most six groups, or four before an IPv4 tail.
TEST(AdresseEMail, UnLitteralIPv6CompteSesGroupesCommeLaGrammaireDuCourrier)
{
    const struct
    {
        QString Adresse;
        bool Valide;
    } cas[] = {
        {u"x@[IPv6:1:2:3:4:5:6:7:8]"_s, true},
        {u"x@[IPv6:1::2:3:4:5:6]"_s, true},
        {u"x@[IPv6:1:2:3:4:5:6::]"_s, true},
        {u"x@[IPv6:::]"_s, true},
        {u"x@[IPv6:1:2:3:4:5:6:192.0.2.1]"_s, true},
        {u"x@[IPv6:1:2:3:4::192.0.2.1]"_s, true},
        {u"x@[IPv6:::192.0.2.1]"_s, true},
        // "::" for a single group: seven beside it.
        {u"x@[IPv6:1::2:3:4:5:6:7]"_s, false},
        {u"x@[IPv6:1:2:3:4:5:6:7::]"_s, false},
        {u"x@[IPv6:::1:2:3:4:5:6:7]"_s, false},
        {u"x@[IPv6:1:2:3:4:5::192.0.2.1]"_s, false},
        {u"x@[IPv6:::1:2:3:4:5:192.0.2.1]"_s, false},
        {u"x@[IPv6:1:2:3:4:5:6:7:8:9]"_s, false},
        {u"x@[IPv6:1:2:3:4:5:6:7:192.0.2.1]"_s, false},
        {u"x@[IPv6:1:::2]"_s, false},
        {u"x@[IPv6:12345::1]"_s, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Adresse.toStdString());
        const QString erreur = ErreurAdresseEnveloppe(c.Adresse);
        EXPECT_EQ(erreur.isEmpty(), c.Valide) << erreur.toStdString();
        if (!c.Valide) {
            EXPECT_TRUE(erreur.contains(u"ni une adresse IPv4"_s)) << erreur.toStdString();
        }
        EXPECT_EQ(LireAdresseEMail(c.Adresse).Valide(), c.Valide);
    }
}

// A field that takes a list is told to separate its addresses by ";"; a group stays whole with
// its ";", in the field's reason as in the list of those refused.
TEST(AdresseEMail, UneListeSepareeParDesVirgulesEtUnGroupeAvecSonPointVirgule)
{
    const QString virgules = ErreurChampAdressesEMail(u"a@x.org, b@x.org"_s, false);
    EXPECT_TRUE(virgules.contains(u"séparez-les par « ; »"_s)) << virgules.toStdString();
    EXPECT_FALSE(virgules.contains(u"une seule"_s)) << virgules.toStdString();
    EXPECT_TRUE(ErreurChampAdressesEMail(u"<a@x.org> <b@x.org>"_s, false).contains(u"« ; »"_s));
    EXPECT_TRUE(ErreurChampAdressesEMail(u"a@x.org, b@x.org"_s, true).contains(u"une seule y est attendue"_s));
    EXPECT_TRUE(ErreurChampAdressesEMail(u"a@x.org; b@x.org"_s, true).contains(u"une seule y est attendue"_s));

    EXPECT_EQ(DecouperListeAdressesEMail(u"undisclosed-recipients:;"_s), QStringList{u"undisclosed-recipients:;"_s});
    EXPECT_EQ(DecouperListeAdressesEMail(u"a@x; G: g1@x, g2@x; b@x;undisclosed-recipients:;c@x"_s),
              (QStringList{u"a@x"_s, u"G: g1@x, g2@x;"_s, u"b@x"_s, u"undisclosed-recipients:;"_s, u"c@x"_s}));
    EXPECT_EQ(DecouperListeAdressesEMail(u"mailto:a@x;b@x;<c:d@x>;e@[IPv6:::1];f@x"_s),
              (QStringList{u"mailto:a@x"_s, u"b@x"_s, u"<c:d@x>"_s, u"e@[IPv6:::1]"_s, u"f@x"_s}));
    const QString groupe = ErreurChampAdressesEMail(u"a@x.org; undisclosed-recipients:;"_s, false);
    EXPECT_TRUE(groupe.contains(u"« undisclosed-recipients:; » est un groupe"_s)) << groupe.toStdString();
}
