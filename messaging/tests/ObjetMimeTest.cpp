#include "foundation/FluxTexte.h"
#include "messaging/CourrierHtml.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

QString Q(const char* ATexte)
{
    return QString::fromUtf8(ATexte);
}

} // namespace

TEST(ObjetMime, EncodeLesEntetes)
{
    const struct
    {
        const char* Entree;
        const char* Attendu;
    } cas[] = {
        {"Subject: Réunion du comité", "Subject: =?utf-8?Q?R=C3=A9union=20du=20comit=C3=A9?="},
        {"Subject: only ASCII, \"quoted\" too", "Subject: only ASCII, \"quoted\" too"},
        // A display name goes as encoded words without its quotes, which would hide the words.
        {"TO: \"Émile Zola\" <emile@exemple.org>", "TO: =?utf-8?Q?=C3=89mile=20Zola?= <emile@exemple.org>"},
        {"From: \"Zoé Lefèvre\" <z@x>, \"Plain\" <p@x>",
         "From: =?utf-8?Q?Zo=C3=A9=20Lef=C3=A8vre?= <z@x>, \"Plain\" <p@x>"},
        // Its escapes undone, the name's quotes and angle brackets travel inside the words.
        {"From: \"Zoé \\\"Z\\\" <L>\" <z@x>", "From: =?utf-8?Q?Zo=C3=A9=20=22Z=22=20=3CL=3E?= <z@x>"},
        // Quotes in a subject are text, not a display name's: they stay in their word.
        {"Subject: le \"été\" revient", "Subject: le =?utf-8?Q?=22=C3=A9t=C3=A9=22?= revient"},
        // A gap that would grow by 12 characters or more stays in clear.
        {"Subject: é a b c d e f g é", "Subject: =?utf-8?Q?=C3=A9?= a b c d e f g =?utf-8?Q?=C3=A9?="},
        // Blanks alone between two words go inside the encoding, whatever they cost: between two
        // encoded words the reader would drop them.
        {"Subject: é          é", "Subject: =?utf-8?Q?=C3=A9=20=20=20=20=20=20=20=20=20=20=C3=A9?="},
        {"X-Note: a=?b\t\t\t\t\t\t\té", "X-Note: =?utf-8?Q?a=3D=3Fb=09=09=09=09=09=09=09=C3=A9?="},
        // Text that reads as an encoded word is encoded, so that the reader shows it as written;
        // alone or inside a run.
        {"Subject: =?utf-8?q?faux?= sujet", "Subject: =?utf-8?Q?=3D=3Futf-8=3Fq=3Ffaux=3F=3D?= sujet"},
        {"X-Mailer: a=?b", "X-Mailer: =?utf-8?Q?a=3D=3Fb?="},
        {"From: \"=?utf-8?q?faux?=\" <f@x>", "From: =?utf-8?Q?=3D=3Futf-8=3Fq=3Ffaux=3F=3D?= <f@x>"},
        // The blanks that begin free text, which a reader strips, go in the first word's encoding.
        {"Subject:   trois", "Subject: =?utf-8?Q?=20=20trois?="},
        {"Subject:  \tdeux é", "Subject: =?utf-8?Q?=20=09deux=20=C3=A9?="},
        {"Subject:    ", "Subject: =?utf-8?Q?=20=20=20?="},
        // An address or a structured value keeps its text: a reader decodes none of it there.
        {"Reply-To:  r@x", "Reply-To:  r@x"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(TObjetMime::EncoderEntete(Q(c.Entree)), Q(c.Attendu)) << c.Entree;
    }
}

TEST(ObjetMime, CoupeLesMotsEncodesA75Caracteres)
{
    const QString sujet = QStringLiteral("Subject: ") + QString(100, QChar(0xE9));
    const QString encode = TObjetMime::EncoderEntete(sujet);
    const QStringList lignes = encode.split(QStringLiteral("\r\n"));
    ASSERT_GT(lignes.size(), 1);
    QByteArray decode;
    for (QString ligne : lignes) {
        ligne = ligne.trimmed();
        if (ligne.startsWith(QStringLiteral("Subject: ")))
            ligne = ligne.mid(9);
        ASSERT_LE(ligne.size(), 75);
        ASSERT_TRUE(ligne.startsWith(QStringLiteral("=?utf-8?Q?")) && ligne.endsWith(QStringLiteral("?=")));
        decode += QByteArray::fromPercentEncoding(ligne.mid(10, ligne.size() - 12).toLatin1(), '=');
    }
    // Cut between characters: each word decodes on its own.
    EXPECT_EQ(QString::fromUtf8(decode), QString(100, QChar(0xE9)));
}

TEST(ObjetMime, PlieLesParametres)
{
    TObjetPossede<TObjetMime> m(
        Creer<TObjetMime>(QStringLiteral("text/html; charset=\"us-ascii\"; format=flowed"), QString()));
    m->SetContenu(QStringLiteral("x"));
    EXPECT_EQ(m->EnChaine({}, false),
              QStringLiteral("Content-Type: text/html;\r\n\tcharset=\"us-ascii\";\r\n\tformat=flowed\r\n\r\nx\r\n"));
}

// Free text keeps its "; " on its line, where a fold would give the reader a tab for the blank;
// the parameters of a structured header fold as before.
TEST(ObjetMime, LeTexteLibreNEstPasPlieASesPointsVirgules)
{
    TObjetPossede<TObjetMime> m(Creer<TObjetMime>(QStringLiteral("text/plain; charset=\"us-ascii\""), QString()));
    m->SetContenu(QStringLiteral("x"));
    EXPECT_EQ(m->EnChaine({QStringLiteral("Subject: ordre; du jour"), QStringLiteral("X-Note: a; b"),
                           QStringLiteral("Content-Description: c; d")},
                          false),
              QStringLiteral("Content-Type: text/plain;\r\n\tcharset=\"us-ascii\"\r\nSubject: ordre; du jour\r\n"
                             "X-Note: a; b\r\nContent-Description: c; d\r\n\r\nx\r\n"));
}

// Free text longer than a line may be is folded before a blank (the reader unfolds it to the same
// text); a run without a blank too long for a line goes as encoded words, which the reader joins.
TEST(ObjetMime, LeTexteLibreTropLongEstPlieAvantUnBlanc)
{
    TObjetPossede<TObjetMime> m(Creer<TObjetMime>(QStringLiteral("text/plain"), QString()));
    m->SetContenu(QStringLiteral("x"));
    for (const QString& fin : {QStringLiteral("fin"), QString(1200, u'z'), QString(989, u'z'), QString(990, u'z')}) {
        SCOPED_TRACE(fin.size());
        const QString sujet = QStringLiteral("Subject: ") + QStringLiteral("mot; ").repeated(400) + fin;
        const QString texte = m->EnChaine({sujet}, false);
        const QString entete = texte.section(QStringLiteral("\r\n\r\n"), 0, 0);
        const QStringList lignes = entete.split(QStringLiteral("\r\n"));
        ASSERT_GE(lignes.size(), 4);
        for (qsizetype i = 1; i < lignes.size(); ++i) {
            EXPECT_LE(lignes[i].size(), 998) << i;
            EXPECT_EQ(lignes[i].startsWith(u' '), i > 1) << i;
        }
        QString deplie = entete;
        deplie.remove(QStringLiteral("\r\n"));
        deplie.remove(QStringLiteral("?= =?utf-8?Q?"));
        deplie.remove(QStringLiteral("=?utf-8?Q?"));
        deplie.remove(QStringLiteral("?="));
        EXPECT_EQ(deplie, QStringLiteral("Content-Type: text/plain") + sujet);
        // A line holds the header's name and a blank before the run: 989 characters fit, 990 do not.
        EXPECT_EQ(entete.contains(QStringLiteral("=?")), fin.size() >= 990);
    }
}

// A structured line too long for a line (a long display name, quoted or encoded) is folded
// before a blank too, the quoted name's own included: the reader unfolds it to the same text.
TEST(ObjetMime, UneLigneStructureeTropLongueEstPlieeAvantUnBlanc)
{
    TObjetPossede<TObjetMime> m(Creer<TObjetMime>(QStringLiteral("text/plain"), QString()));
    m->SetContenu(QStringLiteral("x"));
    const QString quote = QStringLiteral("From: \"") + QStringLiteral("Jean \\\"Dupont\\\"; ").repeated(80) +
                          QStringLiteral("fin\" <a@exemple.org>");
    const QString encode = QStringLiteral("TO: \"") + QString::fromUtf8("Zoé Lefèvre ").repeated(60) +
                           QStringLiteral("\" <b@exemple.org>");
    for (const QString& e : {quote, encode}) {
        const QString entete = m->EnChaine({e}, false).section(QStringLiteral("\r\n\r\n"), 0, 0);
        const QStringList lignes = entete.split(QStringLiteral("\r\n"));
        ASSERT_GE(lignes.size(), 3) << e.left(20).toStdString();
        for (qsizetype i = 1; i < lignes.size(); ++i) {
            EXPECT_LE(lignes[i].size(), 998) << i;
            EXPECT_EQ(lignes[i].startsWith(u' '), i > 1) << i;
        }
        QString deplie = entete.section(QStringLiteral("\r\n"), 1);
        deplie.remove(QStringLiteral("\r\n"));
        EXPECT_EQ(deplie, TObjetMime::EncoderEntete(e));
    }
}

TEST(ObjetMime, RefuseLesRetoursLigneDansLesEntetes)
{
    TObjetPossede<TObjetMime> m(Creer<TObjetMime>(QStringLiteral("text/plain"), QString()));
    for (const char* e : {"X-A: a\r\nBcc: victime@exemple.org", "X-A: a\nb", "X-A: a\rb", "X-A: \x01"}) {
        EXPECT_THROW(m->AjouterEntete(Q(e)), EArgumentException) << e;
    }
    EXPECT_THROW(m->EnChaine({QStringLiteral("Subject: a\r\nBcc: x")}, true), EArgumentException);
    m->AjouterEntete(QStringLiteral("X-A:\tavec tabulation"));
}

TEST(ObjetMime, Base64)
{
    const std::pair<int, QString> cas[] = {
        {57, QString(76, u'A') + QStringLiteral("\r\n")},
        {58, QString(76, u'A') + QStringLiteral("\r\nAA==")},
        {0, QString()},
    };
    for (const auto& [taille, attendu] : cas) {
        TMemoryStream flux(QByteArray(taille, '\0'));
        flux.SetPosition(taille);
        EXPECT_EQ(TObjetMime::EncoderEnBase64(flux), attendu) << taille;
    }
}

TEST(ObjetMime, UnConteneurAUneSectionSeReduitACetteSection)
{
    TObjetPossede<TObjetMime> m(Creer<TObjetMime>(QStringLiteral("multipart/mixed"), QString()));
    m->SetSeparateur(QStringLiteral("S"));
    m->SetReduireSiUneSeuleSection(true);
    TObjetMime* s = m->AjouterSection(QStringLiteral("text/plain"), QStringLiteral("7bit"));
    s->SetContenu(QStringLiteral("  corps \r\n"));
    EXPECT_EQ(m->EnChaine({QStringLiteral("Subject: s")}, true),
              QStringLiteral("MIME-Version: 1.0\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: 7bit\r\n"
                             "Subject: s\r\n\r\ncorps\r\n"));
}

TEST(ObjetMime, LimiteLaLongueurDesLignesDuCorps)
{
    const QString mot(600, u'a');
    EXPECT_EQ(LimiterLongueurLignes(mot + u' ' + mot, 998), mot + u' ' + QStringLiteral("\r\n") + mot);
    EXPECT_EQ(LimiterLongueurLignes(QString(1000, u'b'), 998), QString(998, u'b') + QStringLiteral("\r\nbb"));
    TObjetPossede<TObjetMime> m(Creer<TObjetMime>(QStringLiteral("text/html"), QString()));
    m->SetContenu(QString(3000, u'c'));
    for (const QString& ligne : m->EnChaine({}, false).split(QStringLiteral("\r\n"))) {
        EXPECT_LE(ligne.size(), 998);
    }
}

namespace {

TypeParametresSmtp ParametresCourrier()
{
    TypeParametresSmtp p;
    p.NomExpediteur = QStringLiteral("Planning");
    p.AdresseExpediteur = QStringLiteral("planning@exemple.org;autre@exemple.org");
    return p;
}

TCourrierHtml* CourrierEssai()
{
    auto* c = Creer<TCourrierHtml>(QStringLiteral("SEP"));
    c->Titre = Q("Réunion du comité");
    c->NomMailer = QStringLiteral("ORVENTA");
    c->Identifiant = QStringLiteral("id1@exemple.org");
    c->Finaliser(QStringLiteral("Tue, 03 Sep 2013 14:05:09 +0200"));
    c->AjouterDestinataire(Q("\"Émile Zola\" <emile@exemple.org>"), TCourrierHtml::TypeDestinataire::Direct);
    c->AjouterDestinataire(QStringLiteral("b@exemple.org"), TCourrierHtml::TypeDestinataire::Direct);
    c->AjouterDestinataire(QStringLiteral("<c@exemple.org>"), TCourrierHtml::TypeDestinataire::Direct);
    c->AjouterDestinataire(QStringLiteral("cache@exemple.org"), TCourrierHtml::TypeDestinataire::EnCopieCachee);
    c->SetContenuHtml(Q("<p>été ☃</p>"));
    return c;
}

} // namespace

TEST(CourrierHtml, SansPieceJointeUnSeulTextHtml)
{
    TObjetPossede<TCourrierHtml> c(CourrierEssai());
    TypeParametresSmtp p = ParametresCourrier();
    p.TousEnCopieCachee = false;
    EXPECT_EQ(c->EntetesEtContenu(p),
              Q("MIME-Version: 1.0\r\n"
                "Content-Type: text/html;\r\n"
                "\tcharset=\"us-ascii\"\r\n"
                "Content-Transfer-Encoding: 7bit\r\n"
                "From: \"Planning\" <planning@exemple.org>\r\n"
                "TO: =?utf-8?Q?=C3=89mile=20Zola?= <emile@exemple.org>,\r\n"
                "\tb@exemple.org,\r\n"
                "\t<c@exemple.org>\r\n"
                "Subject: =?utf-8?Q?R=C3=A9union=20du=20comit=C3=A9?=\r\n"
                "Date: Tue, 03 Sep 2013 14:05:09 +0200\r\n"
                "X-Mailer: ORVENTA\r\n"
                "Message-ID: <id1@exemple.org>\r\n"
                "\r\n"
                "<p>&eacute;t&eacute; &#9731;</p>\r\n"));
    EXPECT_EQ(c->AdressesDestinataires(),
              (QStringList{QStringLiteral("emile@exemple.org"), QStringLiteral("b@exemple.org"),
                           QStringLiteral("c@exemple.org"), QStringLiteral("cache@exemple.org")}));
    EXPECT_EQ(c->GetContenuHtml(), Q("<p>été ☃</p>"));
}

TEST(CourrierHtml, AvecPieceJointeUnMultipartMixed)
{
    TObjetPossede<TCourrierHtml> c(CourrierEssai());
    TMemoryStream flux(QByteArray("abc"));
    c->AjouterPieceJointe(&flux, Q("rapport 2013é.pdf"));
    c->AjouterPieceJointe(nullptr, QStringLiteral("rapport.2013.pdf"));
    const QString texte = c->EntetesEtContenu(ParametresCourrier());
    EXPECT_TRUE(texte.startsWith(
        QStringLiteral("MIME-Version: 1.0\r\nContent-Type: multipart/mixed;\r\n\tboundary=\"SEP\"\r\nFrom: ")));
    EXPECT_TRUE(texte.contains(QStringLiteral("\r\nThis is a multi-part message in MIME format.\r\n\r\n--SEP\r\n"
                                              "Content-Type: text/html;\r\n\tcharset=\"us-ascii\"\r\n")));
    EXPECT_TRUE(
        texte.contains(QStringLiteral("\r\n--SEP\r\nContent-Type: application/pdf;\r\n\tname=\"rapport_2013e.pdf\"\r\n"
                                      "Content-Transfer-Encoding: base64\r\n"
                                      "Content-Description: rapport_2013e.pdf\r\n"
                                      "Content-Disposition: attachment;\r\n\tfilename*=UTF-8''rapport%202013%C3%A9.pdf;\r\n"
                                      "\tfilename=\"rapport_2013e.pdf\"\r\n"
                                      "\r\nYWJj\r\n")));
    EXPECT_TRUE(
        texte.contains(QStringLiteral("Content-Type: application/octet-stream;\r\n\tname=\"rapport.2013.pdf\"")));
    // An ASCII name has no RFC 2231 form.
    EXPECT_TRUE(texte.contains(QStringLiteral("Content-Disposition: attachment;\r\n\tfilename=\"rapport.2013.pdf\"\r\n")));
    EXPECT_TRUE(texte.endsWith(QStringLiteral("\r\n--SEP--\r\n")));
}

// With the recipients hidden (the setting's default), no header names them: they are in the
// envelope alone. One recipient alone is shown.
TEST(CourrierHtml, DestinatairesMasquesParDefaut)
{
    TObjetPossede<TCourrierHtml> c(CourrierEssai());
    const QString texte = c->EntetesEtContenu(ParametresCourrier());
    EXPECT_TRUE(texte.contains(QStringLiteral("\r\nTo: undisclosed-recipients:;\r\n"))) << texte.toStdString();
    for (const char* adresse : {"emile@", "b@exemple.org", "c@exemple.org", "cache@"}) {
        EXPECT_FALSE(texte.contains(QLatin1String(adresse))) << adresse;
    }
    EXPECT_EQ(c->AdressesDestinataires().size(), 4);

    TObjetPossede<TCourrierHtml> seul(Creer<TCourrierHtml>(QStringLiteral("SEP")));
    seul->AjouterDestinataire(QStringLiteral("a@exemple.org"), TCourrierHtml::TypeDestinataire::Direct);
    EXPECT_TRUE(seul->EntetesEtContenu(ParametresCourrier()).contains(QStringLiteral("\r\nTO: a@exemple.org\r\n")));
}

namespace {
QString DecoderQuotedPrintable(const QString& ATexte)
{
    QString t = ATexte;
    t.remove(QStringLiteral("=\r\n"));
    QString r;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'=' && i + 2 < t.size()) {
            r += QChar(t.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else
            r += t[i];
    }
    return r;
}
} // namespace

// A line longer than a line may be (a long link, a run of entities) is never cut inside: the
// HTML part goes quoted-printable, which gives it back whole.
TEST(CourrierHtml, UneLigneTropLongueVaEnQuotedPrintable)
{
    const QString lien = QStringLiteral("<a href=\"https://exemple.org/") + QString(1200, u'x') + QStringLiteral("\">l</a>");
    const QString html = QStringLiteral("<p>") + lien + QStringLiteral(" = ") + QString(400, QChar(0x263A)) +
                         QStringLiteral("</p>\r\n<p>court </p>");
    TObjetPossede<TCourrierHtml> c(Creer<TCourrierHtml>(QStringLiteral("SEP")));
    c->AjouterDestinataire(QStringLiteral("a@exemple.org"), TCourrierHtml::TypeDestinataire::Direct);
    c->SetContenuHtml(html);
    const QString texte = c->EntetesEtContenu(ParametresCourrier());
    EXPECT_TRUE(texte.contains(QStringLiteral("Content-Transfer-Encoding: quoted-printable\r\n")));
    EXPECT_FALSE(texte.contains(QStringLiteral("7bit")));
    const qsizetype corps = texte.indexOf(QStringLiteral("\r\n\r\n")) + 4;
    for (const QString& ligne : texte.mid(corps).split(QStringLiteral("\r\n"))) {
        EXPECT_LE(ligne.size(), 76);
    }
    QString attendu = html;
    attendu.replace(QString(QChar(0x263A)), QStringLiteral("&#9786;"));
    EXPECT_EQ(DecoderQuotedPrintable(texte.mid(corps)).trimmed(), attendu);
    // A short body stays 7-bit.
    c->SetContenuHtml(QStringLiteral("<p>court</p>"));
    EXPECT_TRUE(c->EntetesEtContenu(ParametresCourrier()).contains(QStringLiteral("Content-Transfer-Encoding: 7bit")));
}

TEST(CourrierHtml, RefuseLesEntetesForges)
{
    TObjetPossede<TCourrierHtml> c(CourrierEssai());
    EXPECT_THROW(c->AjouterEntetePersonnalise(QStringLiteral("X-NClient: 1\r\nBcc: x@y")), EArgumentException);
    c->Titre = QStringLiteral("Sujet\r\nBcc: x@y");
    EXPECT_THROW(c->EntetesEtContenu(ParametresCourrier()), EArgumentException);
    c->Titre = QStringLiteral("Sujet");
    TypeParametresSmtp p = ParametresCourrier();
    p.AdresseReponse = QStringLiteral("r@x\nBcc: y@z");
    EXPECT_THROW(c->EntetesEtContenu(p), Exception);
}

// A list of reply addresses is one line with a name per entry: the line is walked once, not once
// per encoded name (which ran out of stack and copied the rest of the line each time).
TEST(CourrierHtml, UneLigneDeMilliersDeNomsEncodesSEcritEnUnePasse)
{
    TObjetPossede<TCourrierHtml> c(CourrierEssai());
    TypeParametresSmtp p = ParametresCourrier();
    QStringList reponses;
    const int n = 5000;
    for (int i = 0; i < n; ++i)
        reponses.append(QString::fromUtf8("Zoé %1 <r%1@exemple.org>").arg(i));
    p.AdresseReponse = reponses.join(u';');
    const QString texte = c->EntetesEtContenu(p);
    EXPECT_EQ(texte.count(QStringLiteral("=?utf-8?Q?Zo=C3=A9=20")), n);
    EXPECT_TRUE(texte.contains(QString::fromUtf8("=?utf-8?Q?Zo=C3=A9=20%1?= <r%1@exemple.org>\r\n").arg(n - 1)));
    for (const QString& ligne : texte.section(QStringLiteral("\r\n\r\n"), 0, 0).split(QStringLiteral("\r\n"))) {
        EXPECT_LE(ligne.size(), 998);
    }
}

TEST(CourrierHtml, AidesDeClasse)
{
    EXPECT_EQ(
        TCourrierHtml::FormerAdresseEMail(QStringLiteral("A"), QStringLiteral("B<\"C\">"), QStringLiteral("a@x;b@y")),
        (QStringList{QStringLiteral("\"A B<\\\"C\\\">\" <a@x>"), QStringLiteral("\"A B<\\\"C\\\">\" <b@y>")}));
    // A backslash is escaped too, and a semicolon stays inside the quotes.
    EXPECT_EQ(TCourrierHtml::FormerAdresseEMail(QString(), QStringLiteral("Dupont; J\\P"), QStringLiteral("a@x")),
              QStringList{QStringLiteral("\"Dupont; J\\\\P\" <a@x>")});
    EXPECT_EQ(TCourrierHtml::FormerAdresseEMail(QString(), QString(), QStringLiteral("a@x")),
              QStringList{QStringLiteral("<a@x>")});
    const QDateTime t(QDate(2013, 9, 3), QTime(14, 5, 9));
    EXPECT_EQ(TCourrierHtml::FormaterDateRfc822(t, -120), QStringLiteral("Tue, 03 Sep 2013 14:05:09 +0200"));
    EXPECT_EQ(TCourrierHtml::FormaterDateRfc822(t, 300), QStringLiteral("Tue, 03 Sep 2013 14:05:09 -0500"));
    EXPECT_EQ(TCourrierHtml::ExtraireExtension(QStringLiteral("rapport.2013.pdf")), QStringLiteral("2013.pdf"));
    EXPECT_EQ(TCourrierHtml::ExtraireExtension(QStringLiteral("sans")), QString());
    EXPECT_EQ(TCourrierHtml::TypeMimeExtension(QStringLiteral("jpeg")), QStringLiteral("image/jpeg"));
    EXPECT_EQ(TCourrierHtml::TypeMimeExtension(QStringLiteral("PDF")), QStringLiteral("application/octet-stream"));
    EXPECT_TRUE(
        TCourrierHtml::DebutHTML(QStringLiteral("a<b")).contains(QStringLiteral("    <title>a&lt;b</title>\r\n")));
}

// The envelope's address of an entry as given is read by the grammar of a mailbox: a quoted
// name or a comment may hold angle brackets; what is not one mailbox is given whole, for the
// client to refuse.
TEST(CourrierHtml, LAdresseDUneEntreeSeLitParSaGrammaire)
{
    const struct
    {
        const char* Entree;
        const char* Adresse;
    } cas[] = {
        {"a@x", "a@x"},
        {" <a@x> ", "a@x"},
        {"\"Ana Smith <ana@pirate.org>\" <h0@exemple.org>", "h0@exemple.org"},
        {"\"(essai) <x>\" <h1@exemple.org>", "h1@exemple.org"},
        {"\"\\\"<>\\\\\" <h2@exemple.org>", "h2@exemple.org"},
        {"(<pirate@x>) Ana <h3@exemple.org> (note)", "h3@exemple.org"},
        // A name's words may hold a dot, not what makes the text before "<" read as an address or
        // a list: such an entry is given whole.
        {"J. Dupont <h4@exemple.org>", "h4@exemple.org"},
        {"pirate@x <h5@exemple.org>", "pirate@x <h5@exemple.org>"},
        {"pirate@x, <h6@exemple.org>", "pirate@x, <h6@exemple.org>"},
        {"Ana: <h7@exemple.org>", "Ana: <h7@exemple.org>"},
        {"Ana [x] <h8@exemple.org>", "Ana [x] <h8@exemple.org>"},
        {"Ana\\ <h9@exemple.org>", "Ana\\ <h9@exemple.org>"},
        {"<\"a>b\"@x>", "\"a>b\"@x"},
        {"\"Ana <pirate@x>", "\"Ana <pirate@x>"},
        {"<a@x> <b@x>", "<a@x> <b@x>"},
        {"<a@x> pirate", "<a@x> pirate"},
        {"<a@x", "<a@x"},
        {"a@x>", "a@x>"},
        // A comment is no part of the address; a blank, a group or an unclosed quote make the
        // entry one that is given whole.
        {"e6@exemple.org (pirate@x.org)", "e6@exemple.org"},
        {"sec@exemple.org BODY=8BITMIME", "sec@exemple.org BODY=8BITMIME"},
        {"undisclosed-recipients:;", "undisclosed-recipients:;"},
        {"\"abc; c7@exemple.org", "\"abc; c7@exemple.org"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(TCourrierHtml::AdresseDeLEntree(Q(c.Entree)), Q(c.Adresse)) << c.Entree;
    }
    EXPECT_EQ(TCourrierHtml::DecouperListeAdresses(Q(" a@x;\"Archives; <p@x>\" <b@x> ; ;<c;d@x>")),
              (QStringList{Q("a@x"), Q("\"Archives; <p@x>\" <b@x>"), Q("<c;d@x>")}));
}

// Entries made from a person's name and address carry that address to the envelope, whatever the
// name holds; the header shows the name.
TEST(CourrierHtml, LEnveloppePrendLAdresseDeLEntreeJamaisSonNom)
{
    TObjetPossede<TCourrierHtml> c(Creer<TCourrierHtml>(QStringLiteral("SEP")));
    c->AjouterAdresses(TCourrierHtml::AdressesEMail(QString(), Q("Ana Smith <ana@pirate.org>"), Q("h0@exemple.org")),
                       TCourrierHtml::TypeDestinataire::Direct);
    c->AjouterDestinataire(TCourrierHtml::FormerAdresseEMail(Q("(essai)"), Q("<x>"), Q("h1@exemple.org")),
                           TCourrierHtml::TypeDestinataire::EnCopie);
    c->AjouterAdresses(TCourrierHtml::AdressesEMail(QString(), Q("\"<>\\"), Q("h2@exemple.org; h3@exemple.org")),
                       TCourrierHtml::TypeDestinataire::EnCopieCachee);
    EXPECT_EQ(c->AdressesDestinataires(),
              (QStringList{Q("h0@exemple.org"), Q("h1@exemple.org"), Q("h2@exemple.org"), Q("h3@exemple.org")}));
    EXPECT_EQ(c->GetDestinataires(TCourrierHtml::TypeDestinataire::Direct),
              QStringList{Q("\"Ana Smith <ana@pirate.org>\" <h0@exemple.org>")});
}

// A blank between two ";" of an address field, or after the last, is no address: not a
// recipient to refuse, not the sender; a field without any gives one empty address, which the
// client refuses with its reason.
TEST(CourrierHtml, UnBlancEntreDeuxPointsVirgulesNEstPasUneAdresse)
{
    const struct
    {
        const char* Champ;
        const char* Adresses;
        const char* Expediteur;
    } cas[] = {
        {"a@x;", "a@x", "a@x"},
        {" ; a@x ; ;b@x; ", "a@x|b@x", "a@x"},
        {"a@x", "a@x", "a@x"},
        {" ; ", "", ""},
    };
    for (const auto& c : cas) {
        QStringList adresses;
        for (const TCourrierHtml::TypeAdresseEMail& a : TCourrierHtml::AdressesEMail(QString(), Q("Ana"), Q(c.Champ)))
            adresses.append(a.Adresse);
        EXPECT_EQ(adresses, Q(c.Adresses).split(u'|')) << c.Champ;
        EXPECT_EQ(TCourrierHtml::FormerAdresseEMail(QString(), Q("Ana"), Q(c.Champ)).size(), adresses.size());
        TypeParametresSmtp p;
        p.AdresseExpediteur = Q(c.Champ);
        EXPECT_EQ(p.AdresseEnveloppeExpediteur(), Q(c.Expediteur)) << c.Champ;
    }
}

TEST(CourrierHtml, CopieDeSauvegarde)
{
    TObjetPossede<TCourrierHtml> c(CourrierEssai());
    c->SetContenuHtml(QStringLiteral("<html><BODY><p>x</p></BODY></html>"));
    c->CreerCopieDeSauvegarde(QStringLiteral("copie1@x;copie2@y"));
    EXPECT_EQ(c->Identifiant, QStringLiteral("Copyid1@exemple.org"));
    EXPECT_EQ(c->AdressesDestinataires(), (QStringList{QStringLiteral("copie1@x"), QStringLiteral("copie2@y")}));
    const QString html = c->GetContenuHtml();
    EXPECT_TRUE(
        html.startsWith(QStringLiteral("<html><body>") + QString(80, u'=') + QStringLiteral("<br>\r\nMail envoy")));
    EXPECT_TRUE(html.contains(QStringLiteral("A: &quot;")) || html.contains(QStringLiteral("A: \"")));
    EXPECT_TRUE(html.contains(QStringLiteral("Cci: cache@exemple.org<br>")));

    // A recipient whose address the client refuses received nothing: the copy does not name it
    // among those the mail was sent to.
    TObjetPossede<TCourrierHtml> refuse(Creer<TCourrierHtml>(QStringLiteral("SEP")));
    refuse->SetContenuHtml(QStringLiteral("<html><body><p>x</p></body></html>"));
    refuse->AjouterAdresses(
        TCourrierHtml::AdressesEMail(Q("Ana"), Q("Smith"), Q("a@exemple.org; pirate BODY=8BITMIME")),
        TCourrierHtml::TypeDestinataire::Direct);
    refuse->AjouterDestinataire(Q("undisclosed-recipients:;"), TCourrierHtml::TypeDestinataire::EnCopie);
    refuse->CreerCopieDeSauvegarde(QStringLiteral("copie@x.org"));
    const QString banniere = refuse->GetContenuHtml();
    EXPECT_TRUE(banniere.contains(QStringLiteral("A: \"Ana Smith\" &lt;a@exemple.org&gt;<br>")))
        << banniere.toStdString();
    EXPECT_TRUE(banniere.contains(QStringLiteral("Cc: <br>"))) << banniere.toStdString();
    EXPECT_FALSE(banniere.contains(QStringLiteral("pirate"))) << banniere.toStdString();
}

// The copies' addresses are typed by hand: their header shows each entry as read, as the reply
// addresses' does. An unquoted encoded word there would be decoded by the reader into the
// address it hides, and a comment would travel into the header.
TEST(CourrierHtml, LesAdressesDeCopieSontEcritesCommeLues)
{
    TObjetPossede<TCourrierHtml> c(CourrierEssai());
    c->SetContenuHtml(QStringLiteral("<html><body><p>x</p></body></html>"));
    c->CreerCopieDeSauvegarde(
        Q("=?utf-8?q?=3Cpirate=40x.org=3E?= <c1@exemple.org>; Ana (=?utf-8?q?x?=) Smith <c2@exemple.org>; "
          "c3@exemple.org (pirate); c4@exemple.org"));
    EXPECT_EQ(c->AdressesDestinataires(),
              (QStringList{Q("c1@exemple.org"), Q("c2@exemple.org"), Q("c3@exemple.org"), Q("c4@exemple.org")}));
    TypeParametresSmtp p = ParametresCourrier();
    p.TousEnCopieCachee = false;
    const QString entetes = c->EntetesEtContenu(p).section(QStringLiteral("\r\n\r\n"), 0, 0);
    EXPECT_TRUE(entetes.contains(Q("TO: =?utf-8?Q?=3D=3Futf-8=3Fq=3F=3D3Cpirate=3D40x=2Eorg=3D3E=3F=3D?= "
                                   "<c1@exemple.org>,\r\n\t\"Ana Smith\" <c2@exemple.org>,\r\n\t<c3@exemple.org>,\r\n"
                                   "\tc4@exemple.org\r\n")))
        << entetes.toStdString();
}

TEST(ParametresSmtp, SontIncomplets)
{
    TypeParametresSmtp p = ParametresSmtpParDefaut;
    EXPECT_EQ(p.PortTcpServeur, 25);
    EXPECT_EQ(p.TimeOut, 10000u);
    EXPECT_TRUE(p.SontIncomplets());
    p.Confirmes = true;
    p.NomServeur = QStringLiteral("smtp");
    p.NomExpediteur = QStringLiteral("n");
    p.AdresseExpediteur = QStringLiteral("a@x");
    EXPECT_FALSE(p.SontIncomplets());
    p.ConserverUneCopie = true;
    EXPECT_TRUE(p.SontIncomplets());
    p.ConserverUneCopie = false;
    p.AvecAuthentification = true;
    EXPECT_TRUE(p.SontIncomplets());
    p.Identifiant.SetEnClair(QStringLiteral("u"));
    p.MotDePasse.SetEnClair(QStringLiteral("m"));
    EXPECT_FALSE(p.SontIncomplets());
}
