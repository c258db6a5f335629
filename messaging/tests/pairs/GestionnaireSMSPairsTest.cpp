// The SMS gateway's client against tests/peers/http_peer.py playing the gateway on loopback:
// the contract date end to end (scrambled both ways, the request as the peer read it), the
// gateway's answer codes, answers that are not the gateway's, batches, and a table that the
// answers would overflow.

#include "foundation/OptionsCommunProduits.h"
#include "messaging/DemandeParametresInternet.h"
#include "messaging/GestionnaireSMS.h"
#include "messaging/TransfertHttp.h"
#include "tests/support/PairExterne.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <vector>

using namespace orv;
using namespace Qt::StringLiterals;
using orv::essai::DossierPairs;
using orv::essai::TPairExterne;

namespace {

// Gives each test a real HTTP exchange: a Python peer runs as a child process, the client's global
// settings are pointed at its port, and the test then compares the client's results with the
// journal the peer wrote. The settings are process-wide, so SetUp saves and resets them and
// TearDown puts them back; a test may therefore change the port, size limit or HTTPS options
// freely. A test starts its peer first, then calls the client, and reads the journal last. Tests
// that need a fresh peer for each case declare a local one instead of using FPair.
class PasserelleSMS : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both globals are copied before anything is changed, because TearDown can only restore
        // what was saved here.
        FOptions = OptionsCommunProduits.SMS;
        FParametres = ParametresPasserelleSMS();
        OptionsCommunProduits.SMS = {};
        ParametresPasserelleSMS().NomServeur = u"127.0.0.1"_s;
        // Ten seconds bounds the wait if the peer stops answering, so a broken exchange fails the
        // test instead of hanging it.
        ParametresPasserelleSMS().DelaiMs = 10000;
    }
    void TearDown() override
    {
        OptionsCommunProduits.SMS = FOptions;
        ParametresPasserelleSMS() = FParametres;
    }
    // Starts FPair on the peer script, with its own folder as the output directory so that
    // Journal() can find what was recorded. AArguments goes last and selects the behaviour a test
    // needs. The port is stored even when the start failed, so callers must assert on the result
    // before they use the client.
    bool Demarrer(const QStringList& AArguments)
    {
        const bool ok =
            FPair.Demarrer(u"/usr/bin/python3"_s,
                           QStringList{DossierPairs() + u"/http_peer.py"_s, u"--out"_s, FPair.Dossier()} + AArguments);
        ParametresPasserelleSMS().Port = FPair.Port();
        return ok;
    }
    // Splits the peer's record into one entry per request, in order of arrival, each holding the
    // path, a space and the body. It rereads the file at each call, so the list grows as a test
    // goes on. A file that can't be opened gives an empty list, the same as no request at all.
    QStringList Journal() const
    {
        QFile f(FPair.Chemin(u"journal.txt"_s));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    TPairExterne FPair;
    TypeOptionsCommunProduits::TypeSMS FOptions;
    TypeParametresPasserelleSMS FParametres;
};

// Builds the caller identification shared by the tests. Several of them look for these exact
// values in the recorded request, so a change here must be carried over there.
TypeEnteteSMS Entete()
{
    TypeEnteteSMS e;
    e.NoClient = u"12345"_s;
    e.NoEtablissement = u"1234567A"_s;
    e.Produit = u"ZUB"_s;
    // The name mixes ë, which Latin-1 has, with Œ, which it lacks, so a single request exercises
    // both ways of writing a character.
    e.NomUtilConnecte = u"Zoë Œuvre"_s;
    return e;
}

} // namespace

TEST_F(PasserelleSMS, ContractDateEndToEndScrambledBothWays)
{
    ASSERT_TRUE(Demarrer({u"--message"_s, u"2027-06-30"_s}));
    TGestionnaireSMSV30 g(false);
    QDateTime fin;
    // Starting from the error code proves that the call itself wrote CRSS_OK.
    CodeRetourServeurSMS code = CodeRetourServeurSMS::CRSS_Erreur;
    QString texte, titre;
    ASSERT_TRUE(g.GetDateEcheance(Entete(), fin, code, texte, titre)) << texte.toStdString();
    EXPECT_EQ(code, CodeRetourServeurSMS::CRSS_OK);
    EXPECT_EQ(fin.date(), QDate(2027, 6, 30));
    const QStringList journal = Journal();
    // Must stop the test if it fails, since the next line indexes the first entry.
    ASSERT_EQ(journal.size(), 1);
    const QString& requete = journal[0];
    EXPECT_TRUE(requete.startsWith(u"/requetes_entrantes/req_echeance_contrat.php <?xml version=\"1.0\" "
                                   u"encoding=\"ISO-8859-1\"?>"_s))
        << requete.toStdString();
    EXPECT_TRUE(
        requete.contains(u"<ISMS VERSION=\"3.0\" CLIENT=\"12345\" ETABLISSEMENT=\"1234567A\" PRODUIT=\"ZUB\""_s));
    // The peer reads Latin-1: what Latin-1 lacks travels as a character reference.
    EXPECT_TRUE(requete.contains(u"NOMUTILISATEUR=\"Zoë &#338;uvre\""_s)) << requete.toStdString();
}

TEST_F(PasserelleSMS, AnswerCodes)
{
    // Each row gives the peer's answer code and message, then the code, text and date expected
    // from the client. Code 4 appears twice because its message decides the outcome: with a date
    // at the end it is an expired contract and the date is returned; without one it becomes an
    // unknown error that quotes the message. An empty QDate means that fin must stay without a
    // date.
    const struct
    {
        QString reponse, message;
        CodeRetourServeurSMS code;
        QString texte;
        QDate date;
    } cas[] = {
        {u"0"_s, u"2027-01-31"_s, CodeRetourServeurSMS::CRSS_OK, QString(), QDate(2027, 1, 31)},
        {u"1"_s, QString(), CodeRetourServeurSMS::CRSS_ClientNonAutorise, GestionnaireSMS_RS_NonAutorise(), {}},
        {u"2"_s, QString(), CodeRetourServeurSMS::CRSS_ClientNonReference, GestionnaireSMS_RS_NonReference(), {}},
        {u"3"_s, QString(), CodeRetourServeurSMS::CRSS_ContratResilie, GestionnaireSMS_RS_ContratResilie(), {}},
        {u"4"_s, u"Contrat expiré le 2013-06-30"_s, CodeRetourServeurSMS::CRSS_ContratExpire, QString(),
         QDate(2013, 6, 30)},
        {u"4"_s,
         u"Contrat expiré"_s,
         CodeRetourServeurSMS::CRSS_Erreur,
         u"Erreur inconnue (4). Le Serveur de SMS a répondu \"Contrat expiré\"."_s,
         {}},
        {u"9"_s,
         u"quoi"_s,
         CodeRetourServeurSMS::CRSS_Erreur,
         u"Erreur inconnue (9). Le Serveur de SMS a répondu \"quoi\"."_s,
         {}},
        {u"x"_s,
         QString(),
         CodeRetourServeurSMS::CRSS_Erreur,
         u"Erreur inconnue (x). Le Serveur de SMS a répondu \"\"."_s,
         {}},
    };
    for (const auto& c : cas) {
        // A new peer for each row, because the answer is fixed by its command line. The port has
        // to be set again each time, as it belongs to that peer.
        TPairExterne pair;
        ASSERT_TRUE(
            pair.Demarrer(u"/usr/bin/python3"_s, {DossierPairs() + u"/http_peer.py"_s, u"--out"_s, pair.Dossier(),
                                                  u"--reponse"_s, c.reponse, u"--message"_s, c.message}));
        ParametresPasserelleSMS().Port = pair.Port();
        TGestionnaireSMSV30 g(false);
        QDateTime fin;
        CodeRetourServeurSMS code{};
        QString texte, titre;
        const bool ok = g.GetDateEcheance(Entete(), fin, code, texte, titre);
        // Only answer 0 counts as success. The expired contract returns false although it also
        // fills in a date, so callers can't take a date as a sign of success.
        EXPECT_EQ(ok, c.reponse == u"0") << c.reponse.toStdString();
        EXPECT_EQ(code, c.code) << c.reponse.toStdString();
        EXPECT_EQ(texte, c.texte) << c.reponse.toStdString();
        EXPECT_EQ(fin.date(), c.date) << c.reponse.toStdString();
    }
}

TEST_F(PasserelleSMS, Version20RefusesAnotherProtocolsAnswer)
{
    // The peer announces protocol 3.0 throughout: the 2.0 client must reject that answer, and the
    // 3.0 client must accept it for the same message. The second call shows that the refusal comes
    // from the version and not from the exchange.
    ASSERT_TRUE(Demarrer({u"--version"_s, u"3.0"_s}));
    std::vector<TypeSMS> tab(1, TypeSMS{.ID = u"1"_s, .Telephone = u"06"_s, .MessageSMS = u"m"_s});
    CodeRetourServeurSMS code{};
    QString texte, titre;
    QDateTime fin;
    EXPECT_FALSE(TGestionnaireSMSV20(false).EnvoyerSMS(Entete(), 1, tab, code, texte, titre, fin));
    EXPECT_TRUE(texte.startsWith(u"Incident sur le Serveur de SMS."_s)) << texte.toStdString();
    EXPECT_TRUE(TGestionnaireSMSV30(false).EnvoyerSMS(Entete(), 1, tab, code, texte, titre, fin));
}

TEST_F(PasserelleSMS, AnswersThatAreNotTheGateways)
{
    for (const QString& mode : {u"unscrambled"_s, u"short"_s}) {
        TPairExterne pair;
        ASSERT_TRUE(pair.Demarrer(u"/usr/bin/python3"_s, {DossierPairs() + u"/http_peer.py"_s, u"--out"_s,
                                                          pair.Dossier(), u"--sms-mode"_s, mode}));
        ParametresPasserelleSMS().Port = pair.Port();
        std::vector<TypeSMS> tab(2, TypeSMS{.ID = u"1"_s, .Telephone = u"06"_s});
        // The count is both input and output: two entries are asked about, and a rejected answer
        // must bring it back to 0 so that the caller reads no stale results.
        int n = 2;
        CodeRetourServeurSMS code{};
        QString texte, titre;
        QDateTime fin;
        EXPECT_FALSE(TGestionnaireSMSV30(false).RecupererListeDeSMS(Entete(), n, tab, code, texte, titre, fin));
        EXPECT_EQ(texte, u"Cette commande est momentanément indisponible, veuillez réessayer ultérieurement"_s)
            << mode.toStdString();
        EXPECT_EQ(titre, u"Mise à jour impossible"_s);
        EXPECT_EQ(n, 0);
    }
}

TEST_F(PasserelleSMS, HugeAnswerIsCutShort)
{
    // The peer is asked for 8 << 20 = 8388608 bytes while the limit below is 1 << 20 = 1048576,
    // the figure that must appear in the error text.
    ASSERT_TRUE(Demarrer({u"--sms-mode"_s, u"huge"_s, u"--huge-size"_s, QString::number(8 << 20)}));
    ParametresPasserelleSMS().TailleMaxReponse = 1 << 20;
    TGestionnaireSMSV30 g(false);
    QDateTime fin;
    CodeRetourServeurSMS code{};
    QString texte, titre;
    // The contract date lets communication failures through.
    EXPECT_THROW(g.GetDateEcheance(Entete(), fin, code, texte, titre), EReponseTropGrande);
    std::vector<TypeSMS> tab(1, TypeSMS{.ID = u"1"_s, .Telephone = u"06"_s, .MessageSMS = u"m"_s});
    // The same oversized answer doesn't escape as an exception here: sending turns it into a false
    // result, with a title and a text that starts with advice and ends with the cause.
    EXPECT_FALSE(g.EnvoyerSMS(Entete(), 1, tab, code, texte, titre, fin));
    EXPECT_EQ(titre, u"Erreur de communication avec le serveur de SMS"_s);
    EXPECT_TRUE(texte.startsWith(u"L'envoi des SMS a échoué.\r\nVérifiez :"_s));
    EXPECT_TRUE(texte.endsWith(u"La réponse du serveur dépasse la taille admise (1048576 octets)."_s))
        << texte.toStdString();
}

// An error page gives its HTTP status, and no advice on the network, the proxy or the firewall
// (the server was reached); a server out of reach gets that advice, naming what this system's
// user can check.
TEST_F(PasserelleSMS, AnErrorPageGivesItsStatusAndAdviceForThisSystem)
{
    ASSERT_TRUE(Demarrer({u"--sms-status"_s, u"500"_s}));
    TGestionnaireSMSV30 g(false);
    QDateTime fin;
    CodeRetourServeurSMS code{};
    QString texte, titre;
    std::vector<TypeSMS> tab(1, TypeSMS{.ID = u"1"_s, .Telephone = u"06"_s, .MessageSMS = u"m"_s});
    EXPECT_FALSE(g.EnvoyerSMS(Entete(), 1, tab, code, texte, titre, fin));
    EXPECT_EQ(g.DernierStatutHttp(), 500);
    EXPECT_TRUE(texte.endsWith(u"Le serveur de SMS a répondu par le statut HTTP 500."_s)) << texte.toStdString();
    // These words belong to the advice for an unreachable server, so finding one here would mean
    // that the two kinds of failure had been mixed up.
    for (const QString& conseil : {u"ping"_s, u"https_proxy"_s, u"pare-feu"_s}) {
        EXPECT_FALSE(texte.contains(conseil)) << texte.toStdString();
    }
    EXPECT_FALSE(texte.contains(u"Windows"_s));
    // A server that is not there: the phase in words, not a library's function.
    ParametresPasserelleSMS().Port = 1;
    // The peer is still running; only the port setting has moved, to one where no server is
    // expected. As g was built earlier, this also requires the client to use the current setting
    // at each call.
    EXPECT_FALSE(g.EnvoyerSMS(Entete(), 1, tab, code, texte, titre, fin));
    EXPECT_TRUE(texte.contains(u"Erreur de communication (connexion au serveur, code 7)"_s)) << texte.toStdString();
    EXPECT_TRUE(texte.contains(u"https_proxy"_s)) << texte.toStdString();
    EXPECT_FALSE(texte.contains(u"Internet"_s));
}

TEST_F(PasserelleSMS, AnswersBeyondTheTableStopAtItsEnd)
{
    ASSERT_TRUE(Demarrer({u"--sms-count"_s, u"120"_s}));
    // The table holds 100 entries for 120 answers, so the last 20 have no room.
    std::vector<TypeSMS> tab(100);
    int n = 0;
    CodeRetourServeurSMS code{};
    QString texte, titre;
    QDateTime fin;
    EXPECT_FALSE(TGestionnaireSMSV30(false).RecupererTousLesSMS(Entete(), n, tab, QDate(2025, 1, 1), QDate(2025, 1, 31),
                                                                code, texte, titre, fin));
    // The call fails, yet the entries stored before the limit stay valid and counted: the peer
    // numbers its answers from 1, so index 99 holds r100.
    EXPECT_EQ(n, 100);
    EXPECT_EQ(code, CodeRetourServeurSMS::CRSS_Erreur);
    EXPECT_EQ(tab[99].ID, u"r100"_s);
    EXPECT_EQ(tab[99].MessageSMS, u"texte 100"_s);
    EXPECT_DOUBLE_EQ(tab[0].Cout, 0.05);
    // value(0) yields an empty string when nothing was recorded, so the check fails cleanly
    // instead of indexing out of range.
    EXPECT_TRUE(Journal().value(0).contains(u"<MAJ_GLOBALE DATE_DEBUT="_s));
}

TEST_F(PasserelleSMS, BatchesOfAHundredAndOfFifty)
{
    ASSERT_TRUE(Demarrer({u"--sms-count"_s, u"50"_s}));
    std::vector<TypeSMS> tab(250);
    // Sending goes by hundreds, so 250 entries make batches of 100, 100 and 50. Phone numbers stop
    // at index 199, which leaves exactly the third batch without any.
    for (int i = 0; i < 250; ++i)
        tab[size_t(i)] = {.ID = QString::number(i), .Telephone = i < 200 ? u"06"_s : QString(), .MessageSMS = u"m"_s};
    CodeRetourServeurSMS code{};
    QString texte, titre;
    QDateTime fin;
    ASSERT_TRUE(TGestionnaireSMSV30(false).EnvoyerSMS(Entete(), 250, tab, code, texte, titre, fin));
    // The third batch lacks every phone number: nothing is sent for it.
    QStringList journal = Journal();
    ASSERT_EQ(journal.size(), 2);
    EXPECT_EQ(journal[0].count(u"<SMS "_s), 100);
    EXPECT_EQ(journal[1].count(u"<SMS "_s), 100);
    // An entry that was never sent must still end up with a status, here 100.
    EXPECT_EQ(tab[249].CodeStatut, 100);

    // 120 entries to ask about, in batches of 50, 50 and 20. The journal already holds the two
    // sends, so these three requests bring it to five and the last one carries 20 entries.
    int n = 120;
    ASSERT_TRUE(TGestionnaireSMSV30(false).RecupererListeDeSMS(Entete(), n, tab, code, texte, titre, fin));
    journal = Journal();
    ASSERT_EQ(journal.size(), 5);
    EXPECT_EQ(journal[4].count(u"<SMS "_s), 20);
    // Three batches of fifty answers each, stored one after the other.
    EXPECT_EQ(n, 150);
    // The peer returns 50 answers whatever the batch size, numbered from r1 each time. The third
    // batch thus fills indexes 100 to 149, and its last answer is r50. The count can exceed the
    // 120 requested, so the table needs room for the answers and not just the questions.
    EXPECT_EQ(tab[149].ID, u"r50"_s);
}

TEST_F(PasserelleSMS, OverHttpsWithTheTestAuthority)
{
    // The certificates are copied to a temporary folder that lives as long as the test, since both
    // the peer and the client are given paths into it.
    QTemporaryDir certificats;
    ASSERT_TRUE(essai::CopierCertificatsPairs(certificats.path()));
    ASSERT_TRUE(Demarrer({u"--cert"_s, certificats.filePath(u"serveur.pem"_s), u"--key"_s,
                          certificats.filePath(u"serveur.key"_s), u"--message"_s, u"2030-12-31"_s}));
    ParametresPasserelleSMS().Https = true;
    ParametresPasserelleSMS().FichierAutorites = certificats.filePath(u"ca.pem"_s);
    TGestionnaireSMSV30 g(false);
    QDateTime fin;
    CodeRetourServeurSMS code{};
    QString texte, titre;
    ASSERT_TRUE(g.GetDateEcheance(Entete(), fin, code, texte, titre));
    EXPECT_EQ(fin.date(), QDate(2030, 12, 31));
    // Another authority's server is not the gateway.
    ParametresPasserelleSMS().FichierAutorites = certificats.filePath(u"autreca.pem"_s);
    // The peer and its certificate are unchanged; only the authority the client relies on differs.
    // The failure comes out as an exception, as with the oversized answer to the same call.
    EXPECT_THROW(g.GetDateEcheance(Entete(), fin, code, texte, titre), EEchecTransfert);
}

TEST_F(PasserelleSMS, SettingsDialogTestSucceedsWhateverTheCode)
{
    // Answer 1 is the refusal of an unauthorised client, as in the table of answer codes. The
    // connection test still succeeds, because it checks that the server can be reached and not
    // that it accepts the client.
    ASSERT_TRUE(Demarrer({u"--reponse"_s, u"1"_s}));
    const TypeResultatTestSmtp r = TesterEnvoiSMS();
    EXPECT_TRUE(r.Reussi);
    EXPECT_EQ(r.Titre, u"La communication avec le serveur de SMS a pu être établie à partir de ce poste"_s);
    // No header is passed to TesterEnvoiSMS, so these values don't come from Entete() and must be
    // kept in step separately.
    EXPECT_TRUE(Journal().value(0).contains(u"CLIENT=\"12345\" ETABLISSEMENT=\"1234567A\" PRODUIT=\"ZUB\""_s));

    // Once the peer is stopped, the port setting still points to where it listened, so the second
    // run meets an unreachable server.
    FPair.Arreter();
    const TypeResultatTestSmtp echec = TesterEnvoiSMS();
    EXPECT_FALSE(echec.Reussi);
    EXPECT_EQ(echec.Titre, u"L'envoi de SMS est impossible"_s);
    EXPECT_TRUE(echec.Message.contains(u"à utiliser le port http (80)"_s));
}
