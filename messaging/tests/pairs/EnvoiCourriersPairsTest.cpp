// Batches of HTML mail and the assistance mail against aiosmtpd (tests/peers/smtp_peer.py), in
// clear on loopback: counts and wording of the result, the backup copies, an interruption, and
// the support question as the server receives it.

#include "foundation/ObjetInterfacable.h"
#include "messaging/CourrierAssistance.h"
#include "messaging/DemandeParametresInternet.h"
#include "messaging/EnvoiCourriersHtml.h"
#include "messaging/StockageParametresSmtp.h"
#include "platform/rtl/VariablesEnvironnement.h"
#include "tests/support/PairExterne.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace orv;
using namespace Qt::StringLiterals;
using orv::essai::DossierPairs;
using orv::essai::TPairExterne;

namespace {

bool DemarrerAiosmtpd(TPairExterne& APair, const QStringList& AAutres = {})
{
    return APair.Demarrer(u"/usr/bin/python3"_s, QStringList{DossierPairs() + u"/smtp_peer.py"_s, u"--mode"_s,
                                                             u"plain"_s, u"--out"_s, APair.Dossier()} +
                                                     AAutres);
}

TypeParametresSmtp ParametresEnClair(uint16_t APort)
{
    TypeParametresSmtp p;
    p.Confirmes = true;
    p.NomServeur = u"127.0.0.1"_s;
    p.PortTcpServeur = APort;
    p.NomExpediteur = u"Planning"_s;
    p.AdresseExpediteur = u"planning@exemple.org"_s;
    p.IgnorerStartTls = true;
    p.TimeOut = 10000;
    return p;
}

QJsonObject Recu(const TPairExterne& APair, int ANumero)
{
    QFile f(APair.Chemin(u"%1.json"_s.arg(ANumero)));
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

// An address header as the reader took it apart: (display name, address) pairs.
QJsonArray Paires(std::initializer_list<std::pair<QString, QString>> APaires)
{
    QJsonArray paires;
    for (const auto& [nom, adresse] : APaires)
        paires.append(QJsonArray{nom, adresse});
    return paires;
}

QString Destinataire(const QJsonObject& AMessage)
{
    return AMessage[u"a"_s].toArray().at(0).toString();
}

void TroisCourriers(TEnvoiCourriersHtml& AEnvoi)
{
    for (const QString& d : {u"a@exemple.org"_s, u"b@exemple.org"_s, u"c@exemple.org"_s}) {
        TCourrierHtml* c = AEnvoi.NouveauCourrier();
        c->AjouterDestinataire(d, TCourrierHtml::TypeDestinataire::Direct);
        c->Titre = u"Convocation"_s;
        c->SetContenuHtml(TCourrierHtml::DebutHTML(u"Convocation"_s) + u"<p>Bonjour</p>\r\n"_s +
                          TCourrierHtml::FinHTML());
    }
}

// Counts the steps of the batch, and interrupts it once the first message is done.
class TProgressionInterrompante : public TObjetInterfacable, public IProgression
{
    ORV_CLASSE(TProgressionInterrompante, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IProgression)
public:
    explicit TProgressionInterrompante(TEnvoiCourriersHtml* AEnvoi) : FEnvoi(AEnvoi) {}
    bool GetInterrompu() override { return false; }
    void SetMessage(const QString&) override {}
    void SetTexteInfoProgression(const QString&) override {}
    uint32_t GetValeur() override { return FValeur; }
    void SetValeur(uint32_t A) override { FValeur = A; }
    uint32_t GetValeurMin() override { return 0; }
    void SetValeurMin(uint32_t) override {}
    uint32_t GetValeurMax() override { return FMax; }
    void SetValeurMax(uint32_t A) override { FMax = A; }
    void Avancer(int32_t APas) override
    {
        FValeur += uint32_t(APas);
        FEnvoi->Interrompre();
    }
    void SetOptions(uint8_t) override {}
    uint8_t GetOptions() override { return 0; }
    void Afficher() override {}
    void Masquer() override {}

    uint32_t FValeur = 0;
    uint32_t FMax = 0;

private:
    TEnvoiCourriersHtml* FEnvoi;
};

} // namespace

TEST(PairEnvoiCourriers, ABatchOfThreeWithTheSecondRefusedCountsItAndSendsTheOtherCopies)
{
    const struct
    {
        const char* Cas;
        QStringList Refus;
        int Copies;
        int CopiesEchouees;
    } cas[] = {
        {"the second recipient refused", {u"--refuse"_s, u"b@exemple.org"_s}, 2, 0},
        // A refused copy leaves its message counted as sent, and is told.
        {"the copies refused too", {u"--refuse"_s, u"b@exemple.org"_s, u"--refuse"_s, u"archives@exemple.org"_s}, 0, 2},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cas);
        TPairExterne pair;
        ASSERT_TRUE(DemarrerAiosmtpd(pair, c.Refus));
        TypeParametresSmtp p = ParametresEnClair(pair.Port());
        p.ConserverUneCopie = true;
        p.AdresseDesCopies = u"archives@exemple.org"_s;
        TEnvoiCourriersHtml envoi(u"Orventa"_s, u"Orventa 3.1.0.7"_s);
        TroisCourriers(envoi);
        const Ref<IResultat> r = envoi.EnvoyerTout(p, nullptr, nullptr);
        EXPECT_EQ(envoi.GetNombreCourriersHtml(), 0);
        auto* resultat = dynamic_cast<TResultatEnvoiCourriersHtml*>(r.get());
        ASSERT_TRUE(resultat);
        EXPECT_TRUE(r->EstErreur());
        EXPECT_TRUE(r->GetMessage().startsWith(
            u"2 courriers électroniques sur 3 ont été envoyés avec succès.\r\nUn courrier électronique sur 3 n'a pas "
            u"pu être envoyé.\r\nLe destinataire concerné est b@exemple.org."_s))
            << r->GetMessage().toStdString();
        EXPECT_EQ(resultat->NbCopiesEchouees(), c.CopiesEchouees);
        // Each copy that did not leave is told with the server's reply.
        if (c.CopiesEchouees > 0) {
            EXPECT_EQ(r->GetMessage().count(u"archives@exemple.org"_s), c.CopiesEchouees) << r->GetMessage().toStdString();
            EXPECT_EQ(r->GetMessage().count(u"550 5.1.1 Destinataire refuse"_s), c.CopiesEchouees)
                << r->GetMessage().toStdString();
        }

        QStringList recus;
        for (int i = 1; !Recu(pair, i).isEmpty(); ++i)
            recus << Destinataire(Recu(pair, i));
        QStringList attendus{u"a@exemple.org"_s, u"c@exemple.org"_s};
        if (c.Copies > 0)
            attendus = {u"a@exemple.org"_s, u"archives@exemple.org"_s, u"c@exemple.org"_s, u"archives@exemple.org"_s};
        EXPECT_EQ(recus, attendus);
    }
}

// A message to several recipients, hidden by the setting's default: the server sees them in the
// envelope and none in the headers; the sender's name, a long link and an accented attachment's
// name arrive as written.
TEST(PairEnvoiCourriers, SeveralRecipientsAreHiddenAndNamesLinksAndFileNamesArriveWhole)
{
    TPairExterne pair;
    ASSERT_TRUE(DemarrerAiosmtpd(pair));
    TypeParametresSmtp p = ParametresEnClair(pair.Port());
    p.NomExpediteur = u"Zoé Lefèvre"_s;
    ASSERT_TRUE(p.TousEnCopieCachee);
    TEnvoiCourriersHtml envoi(u"Orventa"_s, u"Orventa 3.1.0.7"_s);
    TCourrierHtml* c = envoi.NouveauCourrier();
    c->AjouterDestinataire({u"a@exemple.org"_s, u"b@exemple.org"_s}, TCourrierHtml::TypeDestinataire::Direct);
    c->AjouterDestinataire(u"c@exemple.org"_s, TCourrierHtml::TypeDestinataire::EnCopie);
    c->Titre = u"Convocation"_s;
    const QString lien = u"https://exemple.org/"_s + QString(1500, u'x');
    c->SetContenuHtml(TCourrierHtml::DebutHTML(u"Convocation"_s) + u"<a href=\""_s + lien + u"\">lien</a>\r\n"_s +
                      TCourrierHtml::FinHTML());
    TMemoryStream flux(QByteArray("%PDF-essai"));
    c->AjouterPieceJointe(&flux, u"Résumé été 2026.pdf"_s);
    const Ref<IResultat> r = envoi.EnvoyerTout(p, nullptr, nullptr);
    EXPECT_FALSE(r->EstErreur()) << r->GetMessage().toStdString();

    const QJsonObject m = Recu(pair, 1);
    EXPECT_EQ(m[u"a"_s].toArray(), (QJsonArray{u"a@exemple.org"_s, u"b@exemple.org"_s, u"c@exemple.org"_s}));
    EXPECT_EQ(m[u"to"_s].toString(), u"undisclosed-recipients:;"_s);
    const QString brut = m[u"brut"_s].toString();
    EXPECT_FALSE(brut.contains(u"b@exemple.org"_s));
    EXPECT_EQ(m[u"from"_s].toString(), u"Zoé Lefèvre <planning@exemple.org>"_s);
    const QJsonArray parties = m[u"arbre"_s].toObject()[u"parties"_s].toArray();
    ASSERT_EQ(parties.size(), 2);
    EXPECT_TRUE(parties[0].toObject()[u"contenu"_s].toString().contains(u"<a href=\""_s + lien + u"\">"_s));
    EXPECT_EQ(parties[1].toObject()[u"nom"_s].toString(), u"Résumé été 2026.pdf"_s);
}

// A sender's name arrives as written, whatever it holds: quotes and angle brackets, a
// semicolon and a backslash, with and without accents (a quoted string or encoded words, never a
// character replaced or a fold inside the name).
TEST(PairEnvoiCourriers, TheSendersNameArrivesAsWritten)
{
    TPairExterne pair;
    ASSERT_TRUE(DemarrerAiosmtpd(pair));
    const QString noms[] = {u"Jean \"JJ\" <Dupont>"_s, u"Zoé \"Z\" <Lefèvre>"_s, u"Dupont; Jean \\ Paul"_s,
                            u"Élodie; Bérangère \\ \"B\""_s, u"Zoé Lefèvre"_s};
    TypeParametresSmtp p = ParametresEnClair(pair.Port());
    for (const QString& nom : noms) {
        p.NomExpediteur = nom;
        TEnvoiCourriersHtml envoi(u"Orventa"_s, u"Orventa 3.1.0.7"_s);
        TCourrierHtml* c = envoi.NouveauCourrier();
        c->AjouterDestinataire(u"a@exemple.org"_s, TCourrierHtml::TypeDestinataire::Direct);
        c->Titre = u"Convocation"_s;
        c->SetContenuHtml(TCourrierHtml::DebutHTML(u"Convocation"_s) + TCourrierHtml::FinHTML());
        const Ref<IResultat> r = envoi.EnvoyerTout(p, nullptr, nullptr);
        EXPECT_FALSE(r->EstErreur()) << r->GetMessage().toStdString();
    }
    for (int i = 0; i < int(std::size(noms)); ++i) {
        const QJsonObject m = Recu(pair, i + 1);
        EXPECT_EQ(m[u"nom_from"_s].toString(), noms[i]) << m[u"brut"_s].toString().left(400).toStdString();
        EXPECT_EQ(m[u"defauts_from"_s].toArray(), QJsonArray()) << noms[i].toStdString();
    }
}

// The envelope takes each recipient's own address, in To, Cc and Bcc alike, whatever the display
// name holds (angle brackets, a comment, quotes and a backslash); the sender's is the first
// address of its field, the one the From header shows; a backup copy goes to each address of
// its list, a quoted name holding ";" and "<" included. What the server heard on the wire.
TEST(PairEnvoiCourriers, TheEnvelopeTakesEachAddressItselfNeverOneInADisplayName)
{
    TPairExterne pair;
    ASSERT_TRUE(DemarrerAiosmtpd(pair));
    TypeParametresSmtp p = ParametresEnClair(pair.Port());
    p.TousEnCopieCachee = false;
    p.AdresseExpediteur = u"planning@exemple.org; autre@exemple.org"_s;
    p.ConserverUneCopie = true;
    p.AdresseDesCopies = u"\"Archives; <pirate@exemple.org>\" <archives@exemple.org>; copie@exemple.org"_s;
    TEnvoiCourriersHtml envoi(u"Orventa"_s, u"Orventa 3.1.0.7"_s);
    TCourrierHtml* c = envoi.NouveauCourrier();
    using D = TCourrierHtml::TypeDestinataire;
    c->AjouterDestinataire(
        TCourrierHtml::FormerAdresseEMail(QString(), u"Ana Smith <ana@pirate.org>"_s, u"h0@exemple.org"_s), D::Direct);
    c->AjouterDestinataire(TCourrierHtml::FormerAdresseEMail(u"(essai)"_s, u"<x>"_s, u"h1@exemple.org"_s), D::Direct);
    c->AjouterDestinataire(TCourrierHtml::FormerAdresseEMail(QString(), u"\"<>\\"_s, u"h2@exemple.org"_s), D::EnCopie);
    c->AjouterDestinataire(
        TCourrierHtml::FormerAdresseEMail(QString(), u"Zoé <pirate@exemple.org>"_s, u"h3@exemple.org"_s),
        D::EnCopieCachee);
    c->Titre = u"Convocation"_s;
    c->SetContenuHtml(TCourrierHtml::DebutHTML(u"Convocation"_s) + TCourrierHtml::FinHTML());
    const Ref<IResultat> r = envoi.EnvoyerTout(p, nullptr, nullptr);
    EXPECT_FALSE(r->EstErreur()) << r->GetMessage().toStdString();

    const QJsonObject m = Recu(pair, 1);
    ASSERT_FALSE(m.isEmpty());
    EXPECT_EQ(m[u"a"_s].toArray(),
              (QJsonArray{u"h0@exemple.org"_s, u"h1@exemple.org"_s, u"h2@exemple.org"_s, u"h3@exemple.org"_s}));
    EXPECT_EQ(m[u"de"_s].toString(), u"planning@exemple.org"_s);
    EXPECT_EQ(m[u"from"_s].toString(), u"Planning <planning@exemple.org>"_s);
    const QJsonObject adresses = m[u"adresses"_s].toObject();
    EXPECT_EQ(adresses[u"to"_s].toArray(), Paires({{u"Ana Smith <ana@pirate.org>"_s, u"h0@exemple.org"_s},
                                                   {u"(essai) <x>"_s, u"h1@exemple.org"_s}}));
    EXPECT_EQ(adresses[u"cc"_s].toArray(), Paires({{u"\"<>\\"_s, u"h2@exemple.org"_s}}));
    EXPECT_FALSE(m[u"brut"_s].toString().contains(u"h3@"_s));

    const QJsonObject copie = Recu(pair, 2);
    ASSERT_FALSE(copie.isEmpty());
    EXPECT_EQ(copie[u"a"_s].toArray(), (QJsonArray{u"archives@exemple.org"_s, u"copie@exemple.org"_s}));
    EXPECT_EQ(copie[u"de"_s].toString(), u"planning@exemple.org"_s);
}

// Every address bound for the envelope (the sender, a recipient's mail field, a backup copy) is
// read by the mailbox grammar: the address between angle brackets is taken, a comment left out,
// and what is not one address (a blank, a group, an unclosed quote, an encoded word) is refused
// with its reason and never sent, in the report for a copy as for a recipient. The reply
// addresses are written as the others are: a reader finds each, and no defect.
TEST(PairEnvoiCourriers, EachAddressIsReadByItsGrammarAndSentAsReadOrRefusedWithItsReason)
{
    enum TypeChamp { Expediteur, Destinataire, Copie, Reponse };
    const struct
    {
        TypeChamp Champ;
        QString Valeur;
        // What the envelope (or, for the reply, the header) carries; empty: refused.
        QStringList Adresses;
        const char* Raison;
    } cas[] = {
        {Expediteur, u"<sec@exemple.org>"_s, {u"sec@exemple.org"_s}, ""},
        {Expediteur, u"Secretariat <sec@exemple.org>"_s, {u"sec@exemple.org"_s}, ""},
        {Expediteur, u"sec@exemple.org BODY=8BITMIME"_s, {}, "contient un blanc"},
        {Destinataire, u"Ana Smith <u24@exemple.org>"_s, {u"u24@exemple.org"_s}, ""},
        {Destinataire, u"<u25@exemple.org>"_s, {u"u25@exemple.org"_s}, ""},
        {Destinataire, u"e6@exemple.org (pirate@x.org)"_s, {u"e6@exemple.org"_s}, ""},
        {Destinataire, u"u1@exemple.org;u2@exemple.org"_s, {u"u1@exemple.org"_s, u"u2@exemple.org"_s}, ""},
        // The group named whole, its ";" kept, in the reason as in the recipients concerned.
        {Destinataire, u"undisclosed-recipients:;"_s, {}, "« undisclosed-recipients:; » est un groupe"},
        {Destinataire, u"G: g1@exemple.org, g2@exemple.org;"_s, {}, "groupe"},
        {Destinataire, u"=?utf-8?q?abc?="_s, {}, "un seul « @ »"},
        {Destinataire, u"\"u7@exemple.org"_s, {}, "refermé"},
        // Too long for a command: the server would refuse it, and its header line, too long to
        // fold, the message for the others.
        {Destinataire, QString(1100, u'a') + u"@exemple.org"_s, {}, "dépasse 254 caractères"},
        {Copie, u"\"abc; c7@exemple.org"_s, {}, "refermé"},
        {Copie, u"<c8@exemple.org>; refusee@exemple.org"_s, {u"c8@exemple.org"_s}, "550 5.1.1 Destinataire refuse"},
        {Reponse, u"r1@exemple.org; Rémi <r2@exemple.org>"_s, {u"r1@exemple.org"_s, u"r2@exemple.org"_s}, ""},
        {Reponse, u"=?utf-8?q?=3Cpirate@x.org=3E?= <r3@exemple.org>"_s, {}, "mettez-le entre guillemets"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Valeur.toStdString());
        TPairExterne pair;
        ASSERT_TRUE(DemarrerAiosmtpd(pair, {u"--refuse"_s, u"refusee@exemple.org"_s}));
        TypeParametresSmtp p = ParametresEnClair(pair.Port());
        p.TousEnCopieCachee = false;
        if (c.Champ == Expediteur)
            p.AdresseExpediteur = c.Valeur;
        if (c.Champ == Copie) {
            p.ConserverUneCopie = true;
            p.AdresseDesCopies = c.Valeur;
        }
        if (c.Champ == Reponse)
            p.AdresseReponse = c.Valeur;
        TEnvoiCourriersHtml envoi(u"Orventa"_s, u"Orventa 3.1.0.7"_s);
        TCourrierHtml* courrier = envoi.NouveauCourrier();
        using D = TCourrierHtml::TypeDestinataire;
        courrier->AjouterAdresses(TCourrierHtml::AdressesEMail(u"Ana"_s, u"Smith"_s, u"ok@exemple.org"_s), D::Direct);
        if (c.Champ == Destinataire)
            courrier->AjouterAdresses(TCourrierHtml::AdressesEMail(u"Ana"_s, u"Smith"_s, c.Valeur), D::EnCopie);
        courrier->Titre = u"Convocation"_s;
        courrier->SetContenuHtml(TCourrierHtml::DebutHTML(u"Convocation"_s) + TCourrierHtml::FinHTML());
        const Ref<IResultat> r = envoi.EnvoyerTout(p, nullptr, nullptr);
        QString rapport = r->GetMessage();
        for (const Ref<IResultat>& s : r->GetTousSousResultats())
            rapport += u'\n' + s->GetMessage();
        EXPECT_TRUE(rapport.contains(QString::fromUtf8(c.Raison))) << rapport.toStdString();

        QJsonArray enveloppe;
        for (int i = 1; !Recu(pair, i).isEmpty(); ++i)
            for (const QJsonValue a : Recu(pair, i)[u"a"_s].toArray())
                enveloppe.append(a);
        const QJsonObject m = Recu(pair, 1);
        switch (c.Champ) {
        case Expediteur:
            if (c.Adresses.isEmpty()) {
                EXPECT_TRUE(m.isEmpty());
                EXPECT_TRUE(r->EstErreur());
            } else {
                EXPECT_EQ(m[u"de"_s].toString(), c.Adresses.front());
                EXPECT_EQ(m[u"from"_s].toString(), u"Planning <"_s + c.Adresses.front() + u'>');
            }
            break;
        case Destinataire:
        case Copie: {
            QJsonArray attendus{u"ok@exemple.org"_s};
            for (const QString& a : c.Adresses)
                attendus.append(a);
            EXPECT_EQ(enveloppe, attendus);
            if (c.Champ == Destinataire) {
                EXPECT_EQ(r->EstErreur(), c.Adresses.isEmpty());
                // A refused entry is in no header either.
                QJsonArray copies;
                for (const QJsonValue v : m[u"adresses"_s].toObject()[u"cc"_s].toArray())
                    copies.append(v.toArray().at(1));
                EXPECT_EQ(copies, QJsonArray::fromStringList(c.Adresses)) << m[u"brut"_s].toString().left(600).toStdString();
            }
            break;
        }
        case Reponse:
            if (c.Adresses.isEmpty()) {
                EXPECT_TRUE(m.isEmpty());
                EXPECT_TRUE(r->EstErreur());
            } else {
                QJsonArray paires;
                for (const QJsonValue v : m[u"adresses"_s].toObject()[u"reply-to"_s].toArray())
                    paires.append(v.toArray().at(1));
                EXPECT_EQ(paires, QJsonArray::fromStringList(c.Adresses));
                EXPECT_EQ(m[u"defauts_reponse"_s].toArray(), QJsonArray());
            }
            break;
        }
    }
}

// A subject and a display name arrive as written when a reader would otherwise change them: a
// literal encoded word (decoded by the reader), a "; " (a fold there gave a tab), leading blanks
// (stripped by the reader).
TEST(PairEnvoiCourriers, SubjectsAndNamesArriveAsWrittenWhateverAReaderWouldDecodeOrStrip)
{
    TPairExterne pair;
    ASSERT_TRUE(DemarrerAiosmtpd(pair));
    const struct
    {
        QString Sujet;
        QString Nom;
        bool MotsEncodesAccoles = false;
    } cas[] = {
        {u"=?utf-8?q?faux?= sujet"_s, u"=?utf-8?q?faux?="_s},
        {u"x=?utf-8?q?y?=z"_s, u"Jean =?utf-8?Q?=C3=A9?= Dupont"_s},
        {u"Ordre du jour; salle B"_s, u"Dupont; Jean"_s},
        {u"Réunion; salle é; 10 h"_s, u"Zoé =?utf-8?q?x?="_s},
        {u"   trois blancs devant"_s, u"Planning"_s},
        {u" \tun blanc, une tabulation"_s, u"Planning"_s},
        // Blanks alone between two encoded words, which the reader would drop.
        {u"été          été\t\t\t\t\t\t\tété"_s, u"Planning"_s},
        // Past a line's limit, folded before a blank, which the reader keeps.
        {(u"ordre du jour; "_s).repeated(150) + u"été; fin"_s, u"Planning"_s},
        // A run without a blank too long for a line.
        {u"ordre du jour "_s + QString(1200, u'z'), u"Planning"_s},
        // A display name too long for a line, folded before one of its blanks.
        {u"Nom long"_s, u"Jean \"Dupont\"; "_s.repeated(80) + u"fin"_s},
        // A display name without a blank too long for a line: encoded words, which a fold may part
        // (Python's parser keeps the blanks between them inside a name: RFC 2047's reading is
        // checked).
        {u"Nom sans blanc"_s, QString(1200, u'N'), true},
    };
    TypeParametresSmtp p = ParametresEnClair(pair.Port());
    p.TousEnCopieCachee = false;
    for (const auto& c : cas) {
        p.NomExpediteur = c.Nom;
        TEnvoiCourriersHtml envoi(u"Orventa"_s, u"Orventa 3.1.0.7"_s);
        TCourrierHtml* courrier = envoi.NouveauCourrier();
        courrier->AjouterDestinataire(TCourrierHtml::FormerAdresseEMail(QString(), c.Nom, u"a@exemple.org"_s),
                                      TCourrierHtml::TypeDestinataire::Direct);
        courrier->Titre = c.Sujet;
        courrier->SetContenuHtml(TCourrierHtml::DebutHTML(u"Essai"_s) + TCourrierHtml::FinHTML());
        const Ref<IResultat> r = envoi.EnvoyerTout(p, nullptr, nullptr);
        EXPECT_FALSE(r->EstErreur()) << r->GetMessage().toStdString();
    }
    for (int i = 0; i < int(std::size(cas)); ++i) {
        SCOPED_TRACE(cas[i].Sujet.toStdString());
        const QJsonObject m = Recu(pair, i + 1);
        ASSERT_FALSE(m.isEmpty());
        const QString brut = m[u"brut"_s].toString().left(600);
        EXPECT_EQ(m[u"sujet"_s].toString(), cas[i].Sujet) << brut.toStdString();
        if (cas[i].MotsEncodesAccoles) {
            EXPECT_EQ(m[u"from_rfc2047"_s].toString(), cas[i].Nom + u" <planning@exemple.org>"_s) << brut.toStdString();
        } else {
            EXPECT_EQ(m[u"nom_from"_s].toString(), cas[i].Nom) << brut.toStdString();
            EXPECT_EQ(m[u"adresses"_s].toObject()[u"to"_s].toArray(), Paires({{cas[i].Nom, u"a@exemple.org"_s}}));
        }
        EXPECT_EQ(m[u"defauts_from"_s].toArray(), QJsonArray());
        for (const QString& ligne : m[u"brut"_s].toString().split(u"\r\n"_s)) {
            EXPECT_LE(ligne.size(), 998);
        }
    }
}

// A server gone silent costs one new session, not a time-out per message: the message is sent
// again on it; when the new session fails too, the batch stops and says so.
TEST(PairEnvoiCourriers, ASilentServerCostsOneReconnectionNotATimeOutPerMessage)
{
    const struct
    {
        const char* Scenario;
        bool Arrete;
        int Envoyes;
    } cas[] = {{"mute_after_data", false, 3}, {"mute_always", true, 0}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Scenario);
        TPairExterne pair;
        ASSERT_TRUE(pair.Demarrer(u"/usr/bin/python3"_s, {DossierPairs() + u"/fake_smtp.py"_s, u"--scenario"_s,
                                                          QString::fromLatin1(c.Scenario)}));
        TypeParametresSmtp p = ParametresEnClair(pair.Port());
        p.TimeOut = 500;
        TEnvoiCourriersHtml envoi(u"Orventa"_s, u"Orventa 3.1.0.7"_s);
        TroisCourriers(envoi);
        const Ref<IResultat> r = envoi.EnvoyerTout(p, nullptr, nullptr);
        TResultatEnvoiCourriersHtml* comptes = dynamic_cast<TResultatEnvoiCourriersHtml*>(r.get());
        if (c.Arrete) {
            EXPECT_TRUE(r->GetMessage().startsWith(u"La connexion au serveur SMTP a été perdue et n'a pas pu être "
                                                   u"rétablie, l'envoi est arrêté : "_s))
                << r->GetMessage().toStdString();
            ASSERT_EQ(r->NbSousResultats(), 1);
            comptes = dynamic_cast<TResultatEnvoiCourriersHtml*>(r->GetSousResultats()[0].get());
        }
        ASSERT_TRUE(comptes);
        EXPECT_EQ(comptes->NbEnvoyes(), c.Envoyes);
        EXPECT_EQ(comptes->NbEchecs(), 3 - c.Envoyes);
        QFile journal(pair.Chemin(u"journal.txt"_s));
        ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
        // Sent once, then again on the new session; never more.
        EXPECT_EQ(QString::fromUtf8(journal.readAll()).count(u"MAIL FROM:"_s), c.Arrete ? 1 : 4);
    }
}

TEST(PairEnvoiCourriers, AnInterruptedBatchEndsAsACancellationKeepingItsCounts)
{
    TPairExterne pair;
    ASSERT_TRUE(DemarrerAiosmtpd(pair));
    TEnvoiCourriersHtml envoi(u"Orventa"_s, u"Orventa 3.1.0.7"_s);
    TroisCourriers(envoi);
    auto progression = CreerRef<TProgressionInterrompante>(&envoi);
    envoi.Progression = Ref<IProgression>(progression.get());
    const Ref<IResultat> r = envoi.EnvoyerTout(ParametresEnClair(pair.Port()), nullptr, nullptr);
    EXPECT_TRUE(r->EstErreur());
    EXPECT_TRUE(r->EstAnnulation());
    // The message being sent names its recipient before the interruption.
    EXPECT_TRUE(r->GetMessage().endsWith(u"L'envoi d'un courrier électronique a été interrompu."_s))
        << r->GetMessage().toStdString();
    ASSERT_EQ(r->NbSousResultats(), 1);
    auto* comptes = dynamic_cast<TResultatEnvoiCourriersHtml*>(r->GetSousResultats()[0].get());
    ASSERT_TRUE(comptes);
    EXPECT_EQ(comptes->NbEnvoyes(), 1);
    EXPECT_EQ(comptes->NbEchecs(), 0);
    EXPECT_EQ(progression->FMax, 2u);
    EXPECT_EQ(Destinataire(Recu(pair, 1)), u"a@exemple.org"_s);
    EXPECT_TRUE(Recu(pair, 2).isEmpty());
    // The batch is spent either way.
    EXPECT_EQ(envoi.GetNombreCourriersHtml(), 0);
}

TEST(PairEnvoiCourriers, TheAssistanceMailArrivesWithItsCustomerHeaderAndCutLines)
{
    TPairExterne pair;
    ASSERT_TRUE(DemarrerAiosmtpd(pair));
    QTemporaryDir dossier;
    const QByteArray ancienneRuche = qgetenv(VarEnvRucheUtilisateur);
    qputenv(VarEnvRucheUtilisateur, QFile::encodeName(dossier.filePath(u"registre.ini"_s)));
    EcrireParametresSmtp(ParametresEnClair(pair.Port()));
    {
        TCourrierAssistance courrier;
        courrier.InformationClient.NumeroClient = u"4242"_s;
        courrier.VersionLogiciel = TypeVersion({3, 1, 0, 7}, u"Orventa"_s);
        courrier.NomExpediteur = u"Jean"_s;
        courrier.SetTelephone(u"0123456789"_s);
        courrier.EMailContact = u"assistance@exemple.org"_s;
        courrier.Description = {u"Le planning ne s'ouvre plus."_s, QString(1200, u'x')};
        EXPECT_TRUE(courrier.TestConnectionInternet());
        EXPECT_TRUE(courrier.EnvoyerMailAssistance());
    }
    const QJsonObject m = Recu(pair, 1);
    ASSERT_FALSE(m.isEmpty());
    EXPECT_EQ(Destinataire(m), u"assistance@exemple.org"_s);
    EXPECT_EQ(m[u"sujet"_s].toString(), u"Orventa - Client : 4242 - SAV"_s);
    const QString brut = m[u"brut"_s].toString();
    EXPECT_TRUE(brut.contains(u"X-NClient: 4242\r\n"_s)) << brut.toStdString();
    EXPECT_TRUE(brut.contains(QString(998, u'x') + u"\r\n"_s + QString(202, u'x') + u"<br>"_s));
    for (const QString& ligne : brut.split(u"\r\n"_s)) {
        EXPECT_LE(ligne.size(), 998);
    }
    if (ancienneRuche.isEmpty())
        qunsetenv(VarEnvRucheUtilisateur);
    else
        qputenv(VarEnvRucheUtilisateur, ancienneRuche);
}

TEST(PairEnvoiCourriers, TheCtrlAltTestTracesIntoAFreshPrivateFileWithItsAuthenticationMasked)
{
    TPairExterne pair;
    ASSERT_TRUE(DemarrerAiosmtpd(pair, {u"--auth-in-clear"_s}));
    QTemporaryDir temporaire;
    const QByteArray ancien = qgetenv("TEMP");
    qputenv("TEMP", QFile::encodeName(temporaire.path()));
    TypeParametresSmtp p = ParametresEnClair(pair.Port());
    p.Confirmes = false;
    p.AvecAuthentification = true;
    p.Identifiant.SetEnClair(u"compte"_s);
    p.MotDePasse.SetEnClair(u"secret"_s);

    const struct
    {
        const char* Cas;
        uint16_t Port;
        bool Reussi;
    } cas[] = {{"a server that answers", pair.Port(), true}, {"a wrong password", pair.Port(), false}};
    QStringList fichiers;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cas);
        if (!c.Reussi)
            p.MotDePasse.SetEnClair(u"faux"_s);
        p.PortTcpServeur = c.Port;
        const TypeResultatTestSmtp r = TesterParametresSmtp(p, nullptr, true);
        EXPECT_EQ(r.Reussi, c.Reussi) << r.Message.toStdString();
        ASSERT_FALSE(r.FichierTrace.isEmpty());
        EXPECT_TRUE(r.FichierTrace.startsWith(temporaire.path()));
        struct stat etat
        {};
        ASSERT_EQ(::stat(QFile::encodeName(r.FichierTrace).constData(), &etat), 0);
        EXPECT_EQ(etat.st_mode & 0777, 0600u);
        QFile f(r.FichierTrace);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray trace = f.readAll();
        EXPECT_TRUE(trace.contains("AUTH LOGIN")) << trace.toStdString();
        EXPECT_FALSE(trace.contains(QByteArray("secret").toBase64()));
        EXPECT_FALSE(trace.contains(QByteArray("faux").toBase64()));
        fichiers << r.FichierTrace;
    }
    EXPECT_NE(fichiers[0], fichiers[1]);
    if (ancien.isEmpty())
        qunsetenv("TEMP");
    else
        qputenv("TEMP", ancien);
}
