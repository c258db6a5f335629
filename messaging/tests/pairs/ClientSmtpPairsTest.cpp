// The SMTP client against outside servers: aiosmtpd (tests/peers/smtp_peer.py) for real
// dialogues in clear, STARTTLS and implicit TLS, and a scripted server (fake_smtp.py) for the
// edge cases a real server will not produce. Loopback only.

#include "foundation/AdresseEMail.h"
#include "foundation/ObjetInterfacable.h"
#include "foundation/Trace.h"
#include "messaging/ClientSmtp.h"
#include "messaging/CourrierHtml.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"
#include "tests/support/PairExterne.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <utility>

using namespace orv;
using orv::essai::DossierPairs;
using orv::essai::TPairExterne;

namespace {

const QString Python = QStringLiteral("/usr/bin/python3");

class TCertificatsEssai
{
public:
    TCertificatsEssai() { EXPECT_TRUE(essai::CopierCertificatsPairs(FDossier.path())) << "mkcerts.sh"; }
    QString Chemin(const QString& ANom) const { return FDossier.filePath(ANom); }

private:
    QTemporaryDir FDossier;
};

QString DelaiDepasse(const TypeParametresSmtp& AParametres)
{
    return Format(ClientSmtp_RS_DelaiDepasse_SDD(),
                  {AParametres.NomServeur, int(AParametres.PortTcpServeur), int(AParametres.TimeOut)});
}

TypeParametresSmtp ParametresPair(uint16_t APort)
{
    TypeParametresSmtp p;
    p.Confirmes = true;
    p.NomServeur = QStringLiteral("localhost");
    p.PortTcpServeur = APort;
    p.NomExpediteur = QStringLiteral("Planning");
    p.AdresseExpediteur = QStringLiteral("planning@exemple.org");
    p.TimeOut = 10000;
    return p;
}

void AvecCompte(TypeParametresSmtp& AParametres)
{
    AParametres.AvecAuthentification = true;
    AParametres.Identifiant.SetEnClair(QStringLiteral("compte"));
    AParametres.MotDePasse.SetEnClair(QStringLiteral("secret"));
}

bool DemarrerSmtp(TPairExterne& APair, const TCertificatsEssai& ACertificats, const QString& AMode,
                  const QStringList& AAutres = {})
{
    return APair.Demarrer(Python,
                          QStringList{DossierPairs() + QStringLiteral("/smtp_peer.py"), QStringLiteral("--mode"), AMode,
                                      QStringLiteral("--cert"), ACertificats.Chemin(QStringLiteral("serveur.pem")),
                                      QStringLiteral("--key"), ACertificats.Chemin(QStringLiteral("serveur.key")),
                                      QStringLiteral("--out"), APair.Dossier()} +
                              AAutres);
}

// The scripted server in one of its scenarios; with certificates, under implicit TLS.
bool DemarrerScripte(TPairExterne& APair, const char* AScenario, const TCertificatsEssai* ACertificats)
{
    QStringList arguments{DossierPairs() + QStringLiteral("/fake_smtp.py"), QStringLiteral("--scenario"),
                          QString::fromLatin1(AScenario)};
    if (ACertificats)
        arguments << QStringLiteral("--cert") << ACertificats->Chemin(QStringLiteral("serveur.pem"))
                  << QStringLiteral("--key") << ACertificats->Chemin(QStringLiteral("serveur.key"));
    return APair.Demarrer(Python, arguments);
}

QJsonObject LireMessage(const TPairExterne& APair, int ANumero)
{
    QFile f(APair.Chemin(QStringLiteral("%1.json").arg(ANumero)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

QString LireJournal(const TPairExterne& APair)
{
    QFile f(APair.Chemin(QStringLiteral("journal.txt")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString CourrierEssaiPair(const TypeParametresSmtp& AParametres)
{
    TObjetPossede<TCourrierHtml> c(Creer<TCourrierHtml>(QStringLiteral("SEPARATEUR_ESSAI")));
    c->Titre = QString::fromUtf8("Réunion du comité");
    c->NomMailer = QStringLiteral("ORVENTA");
    c->Identifiant = QStringLiteral("essai1@exemple.org");
    c->Finaliser(TCourrierHtml::GetDateRfc822());
    c->AjouterDestinataire(QStringLiteral("a@exemple.org"), TCourrierHtml::TypeDestinataire::Direct);
    // A line that begins with a dot must reach the server undamaged (dot-stuffing).
    c->SetContenuHtml(TCourrierHtml::DebutHTML(QStringLiteral("Essai")) +
                      QString::fromUtf8("<p>été</p>\r\n.point\r\n") + TCourrierHtml::FinHTML());
    TMemoryStream flux(QByteArray("%PDF-essai"));
    c->AjouterPieceJointe(&flux, QStringLiteral("rapport.pdf"));
    return c->EntetesEtContenu(AParametres);
}

} // namespace

TEST(PairSmtp, CourrierHtmlParStartTlsAvecAuthentification)
{
    TCertificatsEssai certificats;
    TPairExterne pair;
    ASSERT_TRUE(DemarrerSmtp(pair, certificats, QStringLiteral("starttls")));
    TypeParametresSmtp p = ParametresPair(pair.Port());
    AvecCompte(p);
    TObjetPossede<TCustomTraceur> trace(Creer<TCustomTraceur>());
    TClientSmtp client(p, nullptr, trace.get(), {certificats.Chemin(QStringLiteral("ca.pem")), {}});
    client.DebutSessionSmtp();
    EXPECT_EQ(client.SessionTLS().Etat(), TypeEtatSessionTLS::estInitialisee);
    const QString texte = CourrierEssaiPair(p);
    client.Envoyer(texte, {QStringLiteral("a@exemple.org")});
    client.Envoyer(texte, {QStringLiteral("b@exemple.org")});
    client.FinSessionSmtp();

    const QJsonObject m = LireMessage(pair, 1);
    ASSERT_FALSE(m.isEmpty());
    EXPECT_TRUE(m[QStringLiteral("tls")].toBool());
    EXPECT_EQ(m[QStringLiteral("sujet")].toString(), QString::fromUtf8("Réunion du comité"));
    EXPECT_EQ(m[QStringLiteral("a")].toArray().at(0).toString(), QStringLiteral("a@exemple.org"));
    const QJsonObject arbre = m[QStringLiteral("arbre")].toObject();
    EXPECT_EQ(arbre[QStringLiteral("type")].toString(), QStringLiteral("multipart/mixed"));
    const QJsonArray parties = arbre[QStringLiteral("parties")].toArray();
    ASSERT_EQ(parties.size(), 2);
    EXPECT_EQ(parties[0].toObject()[QStringLiteral("type")].toString(), QStringLiteral("text/html"));
    EXPECT_TRUE(parties[0].toObject()[QStringLiteral("contenu")].toString().contains(
        QStringLiteral("<p>&eacute;t&eacute;</p>\r\n.point\r\n")));
    EXPECT_EQ(parties[1].toObject()[QStringLiteral("type")].toString(), QStringLiteral("application/pdf"));
    EXPECT_EQ(parties[1].toObject()[QStringLiteral("nom")].toString(), QStringLiteral("rapport.pdf"));
    EXPECT_EQ(parties[1].toObject()[QStringLiteral("contenu")].toString(), QStringLiteral("%PDF-essai"));
    EXPECT_EQ(LireMessage(pair, 2)[QStringLiteral("a")].toArray().at(0).toString(), QStringLiteral("b@exemple.org"));

    const QString journal = LireJournal(pair);
    EXPECT_EQ(journal.count(QStringLiteral("RSET")), 1) << journal.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("AUTH LOGIN tls=oui"))) << journal.toStdString();
    // The account's and password's Base64 never reach the trace.
    trace->Stream()->SetPosition(0);
    QByteArray traceTexte(int(trace->Stream()->GetSize()), '\0');
    trace->Stream()->Read(traceTexte.data(), int(traceTexte.size()));
    EXPECT_FALSE(traceTexte.contains(QByteArray("secret").toBase64())) << traceTexte.toStdString();
    EXPECT_FALSE(traceTexte.contains(QByteArray("compte").toBase64()));
    EXPECT_TRUE(traceTexte.contains(">> ****"));
    EXPECT_TRUE(traceTexte.contains("Info TLS : Protocole : SP_PROT_TLS1_"));
}

TEST(PairSmtp, TlsImpliciteEtVerificationDuServeur)
{
    TCertificatsEssai certificats;
    TPairExterne pair;
    ASSERT_TRUE(DemarrerSmtp(pair, certificats, QStringLiteral("implicit")));
    TypeParametresSmtp p = ParametresPair(pair.Port());
    p.TLSImplicite = true;
    AvecCompte(p);
    for (const QString& nom : {QStringLiteral("localhost"), QStringLiteral("127.0.0.1")}) {
        p.NomServeur = nom;
        TClientSmtp client(p, nullptr, nullptr, {certificats.Chemin(QStringLiteral("ca.pem")), {}});
        client.DebutSessionSmtp();
        client.Envoyer(CourrierEssaiPair(p), {QStringLiteral("a@exemple.org")});
        client.FinSessionSmtp();
    }
    EXPECT_TRUE(LireMessage(pair, 2)[QStringLiteral("tls")].toBool());

    // An authority we do not trust, or a certificate for another name, ends the handshake.
    TPairExterne autreNom;
    ASSERT_TRUE(autreNom.Demarrer(
        Python, {DossierPairs() + QStringLiteral("/smtp_peer.py"), QStringLiteral("--mode"), QStringLiteral("implicit"),
                 QStringLiteral("--cert"), certificats.Chemin(QStringLiteral("autrenom.pem")), QStringLiteral("--key"),
                 certificats.Chemin(QStringLiteral("autrenom.key")), QStringLiteral("--out"), autreNom.Dossier()}));
    struct
    {
        uint16_t Port;
        QString Autorites;
    } refus[] = {{pair.Port(), certificats.Chemin(QStringLiteral("autreca.pem"))},
                 {autreNom.Port(), certificats.Chemin(QStringLiteral("ca.pem"))}};
    p.NomServeur = QStringLiteral("localhost");
    for (const auto& r : refus) {
        p.PortTcpServeur = r.Port;
        TClientSmtp client(p, nullptr, nullptr, {r.Autorites, {}});
        try {
            client.DebutSessionSmtp();
            ADD_FAILURE() << r.Port;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8("Impossible de sécuriser l'échange avec TLS (0x")))
                << e.Message().toStdString();
        }
        EXPECT_EQ(client.SessionTLS().Etat(), TypeEtatSessionTLS::estErreur);
        client.FinSessionSmtp();
    }
}

// One recipient refused does not cancel the message for the others: they receive it, and the
// refused one is answered with the server's words. All refused: the message fails as before.
TEST(PairSmtp, UnDestinataireRefuseNArretePasLesAutres)
{
    TCertificatsEssai certificats;
    TPairExterne pair;
    ASSERT_TRUE(DemarrerSmtp(pair, certificats, QStringLiteral("plain"),
                             {QStringLiteral("--refuse"), QStringLiteral("b@exemple.org")}));
    TypeParametresSmtp p = ParametresPair(pair.Port());
    p.IgnorerStartTls = true;
    TClientSmtp client(p, nullptr, nullptr);
    client.DebutSessionSmtp();
    const QString texte = CourrierEssaiPair(p);
    const QStringList refuses = client.Envoyer(
        texte, {QStringLiteral("a@exemple.org"), QStringLiteral("b@exemple.org"), QStringLiteral("c@exemple.org")});
    ASSERT_EQ(refuses.size(), 1);
    EXPECT_TRUE(refuses.front().startsWith(QStringLiteral("b@exemple.org (550"))) << refuses.front().toStdString();
    const QJsonArray recus = LireMessage(pair, 1)[QStringLiteral("a")].toArray();
    EXPECT_EQ(recus, (QJsonArray{QStringLiteral("a@exemple.org"), QStringLiteral("c@exemple.org")}));
    try {
        client.Envoyer(texte, {QStringLiteral("b@exemple.org")});
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8("Le courrier électronique n'a pas pu être délivré à "
                                                             "b@exemple.org.\r\nEchec de l'échange SMTP. Message du "
                                                             "serveur : 550")))
            << e.Message().toStdString();
    }
    // The session stays usable: the next message starts with RSET.
    client.Envoyer(texte, {QStringLiteral("c@exemple.org")});
    client.FinSessionSmtp();
    EXPECT_EQ(LireMessage(pair, 2)[QStringLiteral("a")].toArray().at(0).toString(), QStringLiteral("c@exemple.org"));
    EXPECT_TRUE(LireJournal(pair).contains(QStringLiteral("RSET")));
}

// aiosmtpd's greeting need not say "ESMTP": the client still says EHLO, with a name a strict
// server takes, and reaches STARTTLS and AUTH on a server that demands them.
TEST(PairSmtp, EhloMemeSansESmtpDansLAccueil)
{
    TCertificatsEssai certificats;
    TPairExterne pair;
    ASSERT_TRUE(DemarrerSmtp(pair, certificats, QStringLiteral("starttls"),
                             {QStringLiteral("--ident"), QStringLiteral("Python SMTP 1.4"),
                              QStringLiteral("--require-starttls")}));
    TypeParametresSmtp p = ParametresPair(pair.Port());
    AvecCompte(p);
    TClientSmtp client(p, nullptr, nullptr, {certificats.Chemin(QStringLiteral("ca.pem")), {}});
    client.DebutSessionSmtp();
    client.Envoyer(CourrierEssaiPair(p), {QStringLiteral("a@exemple.org")});
    client.FinSessionSmtp();
    EXPECT_TRUE(LireMessage(pair, 1)[QStringLiteral("tls")].toBool());
    const QString journal = LireJournal(pair);
    EXPECT_FALSE(journal.contains(QStringLiteral("HELO"))) << journal.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("AUTH LOGIN tls=oui"))) << journal.toStdString();
    // A fully qualified name or an address literal, never a bare host name.
    const QString nom = journal.section(QStringLiteral("EHLO "), 1, 1).section(u'\n', 0, 0);
    EXPECT_TRUE(nom.contains(u'.') || nom.startsWith(u'[')) << nom.toStdString();
}

// Encryption chosen and a server that offers none: neither the account nor the mail goes in
// clear, unless the settings choose the unencrypted link.
TEST(PairSmtp, RienEnClairQuandLeChiffrementEstChoisi)
{
    const struct
    {
        const char* Cas;
        bool Compte;
        QString (*Erreur)();
    } cas[] = {{"an account", true, &ClientSmtp_RS_AuthentificationEnClair},
               {"no account", false, &ClientSmtp_RS_StartTlsAbsent}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cas);
        TCertificatsEssai certificats;
        TPairExterne pair;
        ASSERT_TRUE(DemarrerSmtp(pair, certificats, QStringLiteral("plain"), {QStringLiteral("--auth-in-clear")}));
        TypeParametresSmtp p = ParametresPair(pair.Port());
        if (c.Compte)
            AvecCompte(p);
        {
            TClientSmtp client(p, nullptr, nullptr);
            try {
                client.DebutSessionSmtp();
                ADD_FAILURE();
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), c.Erreur());
            }
            client.FinSessionSmtp();
        }
        EXPECT_FALSE(LireJournal(pair).contains(QStringLiteral("AUTH")));
        EXPECT_TRUE(LireMessage(pair, 1).isEmpty());
        if (c.Compte)
            continue;
        p.IgnorerStartTls = true;
        TClientSmtp client(p, nullptr, nullptr);
        client.DebutSessionSmtp();
        client.Envoyer(CourrierEssaiPair(p), {QStringLiteral("a@exemple.org")});
        client.FinSessionSmtp();
        EXPECT_FALSE(LireMessage(pair, 1)[QStringLiteral("tls")].toBool());
    }
}

TEST(PairSmtpScripte, CasLimitesDuDialogue)
{
    const struct
    {
        const char* Scenario;
        const char* Erreur; // empty: the test succeeds
        const char* Journal; // what the server heard, pieces separated by "|"
    } cas[] = {
        {"proxy", "", "EHLO"},
        // A server whose name holds the word sends one greeting: the client goes on after a
        // short wait, well inside the time-out.
        {"proxy_name", "", "EHLO |MAIL FROM:<planning@exemple.org>"},
        // A proxy's second greeting that comes after that wait is not taken for the EHLO reply.
        {"proxy_late", "", "EHLO |MAIL FROM:<planning@exemple.org>"},
        // EHLO first, HELO only once it is refused.
        {"helo", "", "EHLO |HELO "},
        {"ehlo_split", "", "MAIL FROM:<planning@exemple.org>"},
        {"silence", "delai", ""},
        // The deadline counts from the reply's start, whatever trickles in meanwhile.
        {"trickle", "delai", ""},
        {"injection",
         "Le serveur SMTP a envoyé des données inattendues après sa réponse à STARTTLS : l'échange est refusé.", ""},
        {"huge", "La réponse du serveur SMTP dépasse 65536 octets.", ""},
        // The greeting's line end split between two reads.
        {"greeting_cr", "", "EHLO |MAIL FROM:<planning@exemple.org>"},
    };
    for (const auto& c : cas) {
        TPairExterne pair;
        ASSERT_TRUE(pair.Demarrer(Python, {DossierPairs() + QStringLiteral("/fake_smtp.py"),
                                           QStringLiteral("--scenario"), QString::fromLatin1(c.Scenario)}));
        TypeParametresSmtp p = ParametresPair(pair.Port());
        p.TimeOut = 1000;
        // The scripted server offers STARTTLS only where it forges bytes after it.
        p.IgnorerStartTls = std::string(c.Scenario) != "injection";
        TClientSmtp client(p, nullptr, nullptr);
        QString erreur;
        try {
            client.Tester();
        } catch (const Exception& e) {
            erreur = e.Message();
        }
        // The time-out names the server and its port, which the table cannot know.
        EXPECT_EQ(erreur, std::string(c.Erreur) == "delai" ? DelaiDepasse(p) : QString::fromUtf8(c.Erreur))
            << c.Scenario;
        for (const QString& attendu : QString::fromUtf8(c.Journal).split(u'|')) {
            EXPECT_TRUE(LireJournal(pair).contains(attendu)) << c.Scenario << " " << attendu.toStdString();
        }
        EXPECT_EQ(client.SessionTLS().Etat(), TypeEtatSessionTLS::estNonInitialisee) << c.Scenario;
    }
}

// However the server's writes split its replies (a byte at a time, the lines of a multi-line
// reply apart), in clear and through TLS (a record per write), each command's reply is read to
// its last line: nothing waits out the time-out, nothing is taken for the next command's reply.
TEST(PairSmtpScripte, ChaqueReponseEstLueJusquASaDerniereLigne)
{
    TCertificatsEssai certificats;
    for (const char* scenario : {"bytes", "multiline"})
        for (const bool tls : {false, true}) {
            SCOPED_TRACE(std::string(scenario) + (tls ? " TLS" : " en clair"));
            TPairExterne pair;
            ASSERT_TRUE(DemarrerScripte(pair, scenario, tls ? &certificats : nullptr));
            TypeParametresSmtp p = ParametresPair(pair.Port());
            p.TLSImplicite = tls;
            p.IgnorerStartTls = !tls;
            TClientSmtp client(p, nullptr, nullptr, {certificats.Chemin(QStringLiteral("ca.pem")), {}});
            try {
                client.DebutSessionSmtp();
                const QString message = QStringLiteral("Subject: essai\r\n\r\ncorps\r\n");
                EXPECT_EQ(client.Envoyer(message, {QStringLiteral("a@exemple.org"), QStringLiteral("b@exemple.org")}),
                          QStringList());
                EXPECT_EQ(client.Envoyer(message, {QStringLiteral("c@exemple.org")}), QStringList());
                // The whole reply, its last line included.
                const QString quit = client.EnvoyerQuit();
                EXPECT_TRUE(quit.startsWith(QStringLiteral("221")) && quit.endsWith(QStringLiteral("221 bye\r\n")))
                    << quit.toStdString();
            } catch (const Exception& e) {
                ADD_FAILURE() << e.Message().toStdString();
            }
            client.Deconnecter();
            const QString journal = LireJournal(pair);
            for (const char* attendu : {"RCPT TO:<b@exemple.org>", "RSET", "RCPT TO:<c@exemple.org>", "QUIT"}) {
                EXPECT_TRUE(journal.contains(QLatin1String(attendu))) << attendu << "\n" << journal.toStdString();
            }
        }
}

// The TLS handshake's reads keep the same deadline: a record that trickles in byte by byte
// does not hold the client.
TEST(PairSmtpScripte, UnEnregistrementTlsAuCompteGouttesNeRetientPasLeClient)
{
    TPairExterne pair;
    ASSERT_TRUE(pair.Demarrer(Python, {DossierPairs() + QStringLiteral("/fake_smtp.py"), QStringLiteral("--scenario"),
                                       QStringLiteral("trickle_tls")}));
    TypeParametresSmtp p = ParametresPair(pair.Port());
    p.TimeOut = 1000;
    p.TLSImplicite = true;
    TClientSmtp client(p, nullptr, nullptr);
    try {
        client.DebutSessionSmtp();
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), DelaiDepasse(p));
    }
}

TEST(PairSmtpScripte, AdressesDestinatairesEtInterruption)
{
    TPairExterne pair;
    ASSERT_TRUE(pair.Demarrer(Python, {DossierPairs() + QStringLiteral("/fake_smtp.py")}));
    TypeParametresSmtp p = ParametresPair(pair.Port());
    p.AdresseExpediteur = QStringLiteral("support@tramontis.fr");
    p.IgnorerStartTls = true;
    TClientSmtp client(p, nullptr, nullptr);
    QStringList demandes;
    bool accepter = true;
    client.ConfirmerDestinataire = [&](const QString& ADestinataire) {
        demandes.append(ADestinataire);
        return accepter;
    };
    client.DebutSessionSmtp();
    // A line break in an address would forge a further command.
    // Each refused with the character named and its place.
    for (const auto& [adresse, raison] :
         {std::pair{"a@exemple.org\r\nRCPT TO: <intrus@exemple.org>", "un retour à la ligne (caractère 14)"},
          std::pair{"\xc3\xa9@exemple.org", "« é » (U+00E9, caractère 1), qui n'est pas un caractère ASCII"}}) {
        try {
            client.Envoyer(QStringLiteral("x\r\n"), {QString::fromUtf8(adresse)});
            ADD_FAILURE() << adresse;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(raison))) << e.Message().toStdString();
        }
    }
    EXPECT_EQ(demandes.size(), 2);
    demandes.clear();
    accepter = false;
    // Mail from the internal domains to outside is confirmed first; a refusal drops that one.
    client.Envoyer(QStringLiteral("a\r\n.\r\nb\r\n"),
                   {QStringLiteral("dehors@exemple.org"), QStringLiteral("dedans@tramontis.com")});
    EXPECT_EQ(demandes, QStringList{QStringLiteral("dehors@exemple.org")});
    try {
        client.Envoyer(QStringLiteral("x\r\n"), {QStringLiteral("dehors@exemple.org")});
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), ClientSmtp_RS_SansDestinataire());
    }
    client.Interrompre();
    EXPECT_THROW(client.EnvoyerRSet(), EAbort);
    client.FinSessionSmtp();
    const QString journal = LireJournal(pair);
    EXPECT_FALSE(journal.contains(QStringLiteral("intrus"))) << journal.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("RCPT TO:<dedans@tramontis.com>")));
    EXPECT_FALSE(journal.contains(QStringLiteral("dehors@exemple.org")));
}

namespace {

// The interface's side of a waiting send: counts its steps and, at one of them, the user cancels.
class TAttenteSmtpEssai : public TObjetInterfacable, public IAttenteRetourAsynchrone
{
    ORV_CLASSE(TAttenteSmtpEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IAttenteRetourAsynchrone)
public:
    TAttenteSmtpEssai() : TObjetInterfacable(true) {}
    void Attendre() override
    {
        ++Pas;
        if (Pas == InterrompreAuPas && Client)
            Client->Interrompre();
    }
    void Reveiller() override { ++Reveils; }
    int Pas = 0;
    int Reveils = 0;
    int InterrompreAuPas = 0;
    TClientSmtp* Client = nullptr;
};

} // namespace

TEST(PairSmtpScripte, AttenteAsynchroneEtInterruption)
{
    // A server that answers: the interface gets its turns while the client waits.
    {
        TPairExterne pair;
        ASSERT_TRUE(pair.Demarrer(Python, {DossierPairs() + QStringLiteral("/fake_smtp.py"),
                                           QStringLiteral("--scenario"), QStringLiteral("ehlo_split")}));
        TObjetPossede<TAttenteSmtpEssai> attente(Creer<TAttenteSmtpEssai>());
        TypeParametresSmtp p = ParametresPair(pair.Port());
        p.IgnorerStartTls = true;
        TClientSmtp client(p, attente.get(), nullptr);
        client.Tester();
        EXPECT_GT(attente->Pas, 0);
    }
    // A silent server, and the user cancels during the wait: a silent abort, not a time-out.
    TPairExterne pair;
    ASSERT_TRUE(pair.Demarrer(Python, {DossierPairs() + QStringLiteral("/fake_smtp.py"), QStringLiteral("--scenario"),
                                       QStringLiteral("silence")}));
    TObjetPossede<TAttenteSmtpEssai> attente(Creer<TAttenteSmtpEssai>());
    TClientSmtp client(ParametresPair(pair.Port()), attente.get(), nullptr);
    attente->Client = &client;
    attente->InterrompreAuPas = 5;
    EXPECT_THROW(client.DebutSessionSmtp(), EAbort);
    EXPECT_EQ(attente->Pas, 5);
    EXPECT_EQ(attente->Reveils, 1);
}

// A greeting whose server name holds "proxy" is followed by a short wait only, whether the
// client blocks or lets the interface run, in clear and under TLS (where the records that carry
// no text, TLS 1.3 tickets, do not pass for a second greeting); a proxy's second greeting that
// comes after that wait is read before the EHLO reply, not in its place; one that refuses the
// session is reported as that refusal, whether the server then answers every command out of turn
// or closes, and no HELO is sent in the EHLO reply's place.
TEST(PairSmtpScripte, UnAccueilQuiNommeUnProxyNeRetientLeClientQuUnInstant)
{
    const QString refus = QString(ClientSmtp_RS_EchecEchange_S())
                              .replace(QStringLiteral("%s"), QStringLiteral("554 5.3.2 service indisponible\r\n"));
    TCertificatsEssai certificats;
    // A refusal followed at once by the close (a session ended by its close_notify under TLS) is
    // reported with the server's words too, whether the greeting itself or a proxy's server's.
    for (const char* scenario :
         {"proxy_name", "proxy_late", "proxy_refuse", "proxy_refuse_close", "proxy_refuse_close_now", "refuse_close"})
        for (const bool tls : {false, true})
            for (const bool asynchrone : {false, true}) {
                SCOPED_TRACE(std::string(scenario) + (tls ? " TLS" : " en clair") + (asynchrone ? " asynchrone" : ""));
                const bool refuse = QByteArray(scenario).contains("refuse");
                TPairExterne pair;
                ASSERT_TRUE(DemarrerScripte(pair, scenario, tls ? &certificats : nullptr));
                TypeParametresSmtp p = ParametresPair(pair.Port());
                p.TLSImplicite = tls;
                p.IgnorerStartTls = !tls;
                TObjetPossede<TAttenteSmtpEssai> attente(Creer<TAttenteSmtpEssai>());
                TClientSmtp client(p, asynchrone ? attente.get() : nullptr, nullptr,
                                   {certificats.Chemin(QStringLiteral("ca.pem")), {}});
                QString erreur;
                try {
                    client.Tester();
                } catch (const Exception& e) {
                    erreur = e.Message();
                }
                EXPECT_EQ(erreur, refuse ? refus : QString());
                const QString journal = LireJournal(pair);
                EXPECT_EQ(journal.contains(QStringLiteral("MAIL FROM:<planning@exemple.org>")), !refuse)
                    << journal.toStdString();
                EXPECT_FALSE(journal.contains(QStringLiteral("HELO"))) << journal.toStdString();
                if (!refuse) {
                    EXPECT_EQ(journal.count(QStringLiteral("EHLO")), 1) << journal.toStdString();
                }
            }
}

// A refused recipient is reported with its reason: the server's whole reply, whatever it holds,
// or why the client would not send the address at all (empty, or with an angle bracket that
// would end it inside the command); the others are served.
TEST(PairSmtpScripte, UnDestinataireRefuseEstRapporteAvecSaRaison)
{
    TPairExterne pair;
    ASSERT_TRUE(pair.Demarrer(Python, {DossierPairs() + QStringLiteral("/fake_smtp.py"), QStringLiteral("--scenario"),
                                       QStringLiteral("refuse_colon")}));
    TypeParametresSmtp p = ParametresPair(pair.Port());
    p.IgnorerStartTls = true;
    TClientSmtp client(p, nullptr, nullptr);
    client.DebutSessionSmtp();
    EXPECT_EQ(
        client.Envoyer(QStringLiteral("x\r\n"), {QStringLiteral("a@exemple.org"), QStringLiteral("refuse@exemple.org"),
                                                 QString(), QStringLiteral("b@exemple.org> NOTIFY=NEVER")}),
        (QStringList{QStringLiteral("refuse@exemple.org (550 5.1.1 Adresse : inconnue : essai)"),
                     QStringLiteral(" (") + AdresseEMail_RS_Vide() + u')',
                     QStringLiteral("b@exemple.org> NOTIFY=NEVER (") +
                         QString(AdresseEMail_RS_NonFerme_S())
                             .replace(QStringLiteral("%s"), QStringLiteral("b@exemple.org> NOTIFY=NEVER")) +
                         u')'}));
    client.FinSessionSmtp();
    const QString journal = LireJournal(pair);
    EXPECT_TRUE(journal.contains(QStringLiteral("RCPT TO:<a@exemple.org>"))) << journal.toStdString();
    EXPECT_FALSE(journal.contains(QStringLiteral("NOTIFY"))) << journal.toStdString();
    EXPECT_FALSE(journal.contains(QStringLiteral("RCPT TO:<>"))) << journal.toStdString();
}
