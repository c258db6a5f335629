// The HTTP journals on a clock the test sets: the events log byte for byte, kept a complete XML
// document; days and the folder budget; hostile client texts filtered; no secret written.

#include "http/JournalHttp.h"
#include "http/FiltreFailleXSS.h"
#include "http/tests/EchangeEssai.h"
#include "platform/stream/Stream.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

template <class TJournal>
class TJournalHorloge : public TJournal
{
public:
    using TJournal::TJournal;
    TDateTime Heure = EncodeDateTime(2026, 12, 14, 10, 11, 12, 345);

protected:
    TDateTime Maintenant() override { return Heure; }
};

using TEvenementsEssai = TJournalHorloge<TJournalHttpEvenements>;
using TTraceEssai = TJournalHorloge<TTraceHttpCommun>;

QByteArray LireFichierHttp(const QString& AChemin)
{
    QFile f(AChemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class JournalHttpTest : public ::testing::Test
{
protected:
    QTemporaryDir FDossier;

    TObjetPossede<TEvenementsEssai> Evenements(int32_t ATailleMaxMo = 5)
    {
        auto j = TObjetPossede<TEvenementsEssai>(Creer<TEvenementsEssai>(
            u"Console_Evenements"_s, FDossier.filePath(u"Evenements/.log"_s), true, ATailleMaxMo, true, QString()));
        j->SetActif(true);
        return j;
    }
    TObjetPossede<TTraceEssai> Trace()
    {
        auto j = TObjetPossede<TTraceEssai>(
            Creer<TTraceEssai>(u"Console_Traces"_s, FDossier.filePath(u"Traces/.txt"_s), true, 5, true, QString()));
        j->SetActif(true);
        return j;
    }
    QString Chemin(const QString& ARelatif) const { return FDossier.filePath(ARelatif); }

    static void Repondre(IJournalHttp& AJournal, TEchangeConnexionHttp& AEchange)
    {
        AJournal.Enregistrer(TEnvoiReponseHttp(&AEchange, QString()));
    }
};

const QByteArray EnteteEvenements =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><?xml-stylesheet href=\"Journaux/Console_Evenements.xsl\" "
    "type=\"text/xsl\"?><Console_Evenements>\r\n";

TEST_F(JournalHttpTest, TheEventsLogIsACompleteDocumentAfterEveryElement)
{
    auto journal = Evenements();
    auto page = essai::EchangeEssai({});
    page->SetStatut(200);
    Repondre(*journal, *page);
    const QString fichier = Chemin(u"Evenements/2026-12-14.log"_s);
    EXPECT_EQ(LireFichierHttp(fichier),
              EnteteEvenements +
                  "<E H=\"10:11:12\" IP=\"127.0.0.1\" M=\"GET\" URI=\"\\log.html\" />\r\n</Console_Evenements>\r\n");
    essai::TypeRequeteEssai requete;
    requete.Verbe = "POST";
    requete.Cible = "/ov/administration/controleur/a/b.html";
    requete.Entetes = {{"X-Forwarded-For", "10.0.0.7, 172.16.0.1"}};
    auto absent = essai::EchangeEssai(requete);
    absent->SetStatut(404);
    absent->GetSuivi().NumeroSession = 3;
    absent->GetSuivi().MessageException = u"fin \"inattendue\""_s;
    Repondre(*journal, *absent);
    const QByteArray deux = EnteteEvenements +
                            "<E H=\"10:11:12\" IP=\"127.0.0.1\" M=\"GET\" URI=\"\\log.html\" />\r\n"
                            "<E H=\"10:11:12\" IP=\"127.0.0.1\" M=\"POST\" URI=\"\\a\\b.html\" S=\"404\" "
                            "X=\"10.0.0.7? 172.16.0.1\" NS=\"3\" E=\"fin &quot;inattendue&quot;\" />\r\n"
                            "</Console_Evenements>\r\n";
    EXPECT_EQ(LireFichierHttp(fichier), deux);
    // The follow-up record is ready for the next request of the connection.
    EXPECT_EQ(absent->GetSuivi().NumeroSession, 0u);

    // A restart goes on in front of the closing tag; the next day starts a file of its own.
    journal.reset();
    auto suite = Evenements();
    Repondre(*suite, *page);
    EXPECT_TRUE(LireFichierHttp(fichier).endsWith("URI=\"\\log.html\" />\r\n</Console_Evenements>\r\n"));
    EXPECT_EQ(LireFichierHttp(fichier).count("</Console_Evenements>"), 1);
    suite->Heure = EncodeDateTime(2026, 12, 15, 0, 0, 1, 0);
    Repondre(*suite, *page);
    EXPECT_TRUE(LireFichierHttp(Chemin(u"Evenements/2026-12-15.log"_s)).startsWith(EnteteEvenements));
}

TEST_F(JournalHttpTest, AFileThatDoesNotEndWithOurClosingTagIsNotOverwritten)
{
    QDir().mkpath(Chemin(u"Evenements"_s));
    const QString fichier = Chemin(u"Evenements/2026-12-14.log"_s);
    {
        QFile f(fichier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("quelque chose d'autre");
    }
    auto journal = Evenements();
    auto page = essai::EchangeEssai({});
    page->SetStatut(200);
    Repondre(*journal, *page);
    EXPECT_TRUE(LireFichierHttp(fichier).startsWith("quelque chose d'autre"));
}

TEST_F(JournalHttpTest, TheFolderBudgetDeletesTheOldestDaysWhenADayStarts)
{
    QDir().mkpath(Chemin(u"Evenements"_s));
    for (const char* ancien : {"2026-12-01.log", "2026-12-02.log"}) {
        QFile f(Chemin(u"Evenements/"_s + QLatin1String(ancien)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(700 * 1024, 'x'));
    }
    auto journal = Evenements(1);
    auto page = essai::EchangeEssai({});
    Repondre(*journal, *page);
    const QStringList fichiers = QDir(Chemin(u"Evenements"_s)).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(fichiers, (QStringList{u"2026-12-02.log"_s, u"2026-12-14.log"_s}));
}

TEST_F(JournalHttpTest, ADayPastTheSizePerFileGoesOnInNumberedFilesEachACompleteDocument)
{
    const QByteArray e1 = "<E H=\"10:11:12\" IP=\"127.0.0.1\" M=\"GET\" URI=\"\\log.html\" />\r\n";
    const QByteArray e2 = "<E H=\"10:11:12\" IP=\"127.0.0.1\" M=\"GET\" URI=\"\\log.html\" S=\"404\" />\r\n";
    const QByteArray pied = "</Console_Evenements>\r\n";
    auto journal = Evenements();
    EXPECT_EQ(journal->TailleMaxFichierOctets(), (uint64_t(5) << 20) / 10);
    // Full once it holds two elements: the third starts the day's next file.
    journal->SetTailleMaxFichierOctets(uint64_t(EnteteEvenements.size() + 2 * e1.size() + pied.size()));
    auto page = essai::EchangeEssai({});
    page->SetStatut(200);
    auto absente = essai::EchangeEssai({});
    absente->SetStatut(404);
    for (auto* echange : {page.get(), page.get(), absente.get()})
        Repondre(*journal, *echange);
    EXPECT_EQ(LireFichierHttp(Chemin(u"Evenements/2026-12-14.log"_s)), EnteteEvenements + e1 + e1 + pied);
    const QString suivant = Chemin(u"Evenements/2026-12-14_001.log"_s);
    EXPECT_EQ(LireFichierHttp(suivant), EnteteEvenements + e2 + pied);
    EXPECT_EQ(journal->GetNomFichierCourant(), suivant);

    // A restart the same day passes over the full file and goes on in the last one.
    const uint64_t taille = journal->TailleMaxFichierOctets();
    journal.reset();
    auto suite = Evenements();
    suite->SetTailleMaxFichierOctets(taille);
    Repondre(*suite, *page);
    EXPECT_EQ(LireFichierHttp(suivant), EnteteEvenements + e2 + e1 + pied);
    Repondre(*suite, *page);
    EXPECT_EQ(LireFichierHttp(Chemin(u"Evenements/2026-12-14_002.log"_s)), EnteteEvenements + e1 + pied);
    // The next day starts again without a number; the names sort in writing order.
    suite->Heure = EncodeDateTime(2026, 12, 15, 0, 0, 1, 0);
    Repondre(*suite, *page);
    const QString lendemain = Chemin(u"Evenements/2026-12-15.log"_s);
    const QByteArray e1Lendemain = QByteArray(e1).replace("10:11:12", "00:00:01");
    EXPECT_EQ(LireFichierHttp(lendemain), EnteteEvenements + e1Lendemain + pied);
    const QStringList fichiers{u"2026-12-14.log"_s, u"2026-12-14_001.log"_s, u"2026-12-14_002.log"_s,
                               u"2026-12-15.log"_s};
    EXPECT_EQ(QDir(Chemin(u"Evenements"_s)).entryList(QDir::Files, QDir::Name), fichiers);
    // Deleting the file being written starts it again from its header.
    suite->SupprimerFichier(u"2026-12-15"_s);
    Repondre(*suite, *page);
    EXPECT_EQ(LireFichierHttp(lendemain), EnteteEvenements + e1Lendemain + pied);
}

TEST_F(JournalHttpTest, TheSizePerFileRotatesTheTracesAndTheBudgetThenDeletesTheOldest)
{
    auto trace = Trace();
    trace->SetTailleMaxMo(1);
    trace->SetTailleMaxFichierOctets(400 * 1024);
    essai::TypeRequeteEssai requete;
    requete.Verbe = "POST";
    requete.Corps = std::string(300 * 1024, 'x');
    auto echange = essai::EchangeEssai(requete);
    for (int i = 0; i < 5; ++i)
        trace->Enregistrer(TReceptionDonneesRequeteHttp(echange.get()));
    // 300 KiB a line: two lines a file; the budget of 1 MiB leaves the last files only.
    EXPECT_EQ(QDir(Chemin(u"Traces"_s)).entryList(QDir::Files, QDir::Name),
              (QStringList{u"2026-12-14_001.txt"_s, u"2026-12-14_002.txt"_s}));
    EXPECT_EQ(LireFichierHttp(Chemin(u"Traces/2026-12-14_002.txt"_s)), QByteArray(300 * 1024, 'x') + "\r\n");
}

TEST_F(JournalHttpTest, TheStatisticsJournalOffersItsFileOfTheDayBefore)
{
    using TStatsEssai = TJournalHorloge<TJournalHttpEvenementsStats>;
    TObjetPossede<TStatsEssai> journal(
        Creer<TStatsEssai>(u"Console_Evenements"_s, FDossier.filePath(u"Evenements/.log"_s), true, 5, true, QString()));
    journal->SetNomStatistiques(u"EvenementsConsole"_s);
    journal->Heure = EncodeDateTime(2027, 1, 1, 0, 30, 0, 0);
    Ref<IFournisseurLogStatistiques> fournisseur;
    ASSERT_TRUE(Supports(journal.get(), fournisseur));
    EXPECT_EQ(fournisseur->GetFichierStatistiques(), Chemin(u"Evenements/2026-12-31.log"_s));
    EXPECT_EQ(fournisseur->GetNomStatistiques(), u"EvenementsConsole"_s);
    // It is the events log: it takes the answers.
    EXPECT_TRUE(journal->EstConcernePar(TEnvoiReponseHttp(essai::EchangeEssai({}).get(), QString())));
}

TEST_F(JournalHttpTest, HostileClientTextsCannotBreakTheDocumentNorCarryScript)
{
    auto journal = Evenements();
    const std::string megaoctet(1 << 20, 'A');
    struct Cas
    {
        std::string Verbe;
        std::string Cible;
        std::string XForwardedFor;
        QString Message;
    };
    const Cas cas[] = {
        {"GET", "/ov/administration/controleur/<script>alert(1)</script>", "", {}},
        {"GET", "/ov/administration/controleur/x\"onload=\"alert(1)", "<script>", {}},
        {"G<T", "/ov/administration/controleur/%00%1b%0d%0a", "1.2.3.4\"/><script>",
         u"a\"/><script>alert(1)</script>"_s},
        {"GET", "/ov/administration/controleur/%ff%fe%c3%28", "\x01\x7f", QString::fromUtf8("\xff\xfe\x01\x1b")},
        {"GET", "/ov/administration/controleur/" + megaoctet, megaoctet, QString::fromStdString(megaoctet)},
    };
    for (const auto& c : cas) {
        essai::TypeRequeteEssai requete;
        requete.Verbe = c.Verbe;
        requete.Cible = c.Cible;
        if (!c.XForwardedFor.empty())
            requete.Entetes = {{"X-Forwarded-For", c.XForwardedFor}};
        auto echange = essai::EchangeEssai(requete);
        echange->SetStatut(500);
        echange->GetSuivi().MessageException = c.Message;
        echange->GetSuivi().Erreur = c.Message;
        Repondre(*journal, *echange);
    }
    const QByteArray contenu = LireFichierHttp(Chemin(u"Evenements/2026-12-14.log"_s));
    QXmlStreamReader lecteur(contenu);
    int elements = 0;
    while (!lecteur.atEnd())
        if (lecteur.readNext() == QXmlStreamReader::StartElement && lecteur.name() == u"E"_s)
            ++elements;
    EXPECT_FALSE(lecteur.hasError()) << lecteur.errorString().toStdString();
    EXPECT_EQ(elements, 5);
    EXPECT_FALSE(contenu.contains("<script"));
    EXPECT_FALSE(contenu.contains("onload=\""));
}

TEST(FiltreFailleXSS, EachFilterKeepsOnlyItsCharacters)
{
    using F = TFiltreFailleXSS;
    const QString q = u"?"_s;
    EXPECT_EQ(F::HTMLEncode(u"<a href=\"x\">'&'</a>"_s), u"&lt;a href=&quot;x&quot;&gt;'&amp;'&lt;/a&gt;"_s);
    EXPECT_EQ(F::AutoriserNumerique(u"12a3-"_s, q), u"12?3?"_s);
    EXPECT_EQ(F::AutoriserAlphabetique(u"GET1é"_s, q), u"GET??"_s);
    EXPECT_EQ(F::AutoriserAlphaNumerique(u"a1 b2"_s, u"--"_s), u"a1--b2"_s);
    EXPECT_EQ(F::FiltrerURL(u"http://h:1/a?b=c&d=%20#x<y>"_s, q), u"http://h:1/a?b=c&d=%20#x?y?"_s);
    EXPECT_EQ(F::FiltrerURIPourLog(u"/a/b.html"_s, q), u"\\a\\b.html"_s);
    EXPECT_EQ(F::FiltrerURIPourLog(u"/a b/<c>"_s, QString()), u"\\ab\\c"_s);
    EXPECT_EQ(F::FiltrerAdresseIP(u"10.0.0.1/24;fe80-x"_s, q), u"10.0.0.1?24;fe80-x"_s);
    EXPECT_EQ(F::FiltrerSuiviConnexionPourLog(u"a,b_\"c\" d<e>"_s, q), u"a,b_\"c\" d?e?"_s);
    EXPECT_EQ(F::FiltrerXForwardedForPourLog(u"[::1], 10.0.0.7x"_s, q), u"[??1]? 10.0.0.7?"_s);
    EXPECT_EQ(F::FiltrePourParametreSecuriteClientServeur(u"a.b;c:d e"_s, q), u"a.b;c:d?e"_s);
    EXPECT_EQ(F::AttributXml(u"a\"\n\x01<"_s, q), u"a&quot;??&lt;"_s);
}

TEST_F(JournalHttpTest, NoSecretReachesAJournal)
{
    auto evenements = Evenements();
    auto trace = Trace();
    TGestionnaireJournauxHttp journaux;
    journaux.AjouterJournal(evenements.get());
    journaux.AjouterJournal(trace.get());
    essai::TypeRequeteEssai requete;
    requete.Verbe = "POST";
    requete.Cible = "/ov/administration/controleur/soap?user=admin&password=hunter2";
    requete.Entetes = {{"Authorization", "Basic YWRtaW46aHVudGVyMg=="}};
    requete.Corps = "<Login><Utilisateur>admin</Utilisateur><MotDePasse>hunter2</MotDePasse>"
                    "<ns:Password xsi:type=\"xsd:string\">hunter2</ns:Password></Login>&mdp=hunter2";
    auto echange = essai::EchangeEssai(requete);
    journaux.EnregistrerPuisLibererEvenement(std::make_unique<TReceptionEnteteRequeteHttp>(echange.get()));
    journaux.EnregistrerPuisLibererEvenement(std::make_unique<TReceptionDonneesRequeteHttp>(echange.get()));
    echange->SetStatut(500);
    echange->GetSuivi().MessageException = u"échec de password=hunter2"_s;
    echange->SetTexteReponse(u"<Reponse><MotDePasse>hunter2</MotDePasse></Reponse>"_s);
    journaux.EnregistrerPuisLibererEvenement(std::make_unique<TEnvoiReponseHttp>(echange.get(), QString()));
    journaux.Vider();
    const QByteArray traces = LireFichierHttp(Chemin(u"Traces/2026-12-14.txt"_s));
    const QByteArray evenementsLus = LireFichierHttp(Chemin(u"Evenements/2026-12-14.log"_s));
    EXPECT_TRUE(traces.contains("<MotDePasse>***</MotDePasse>")) << traces.toStdString();
    EXPECT_TRUE(traces.contains("10:11:12 (#")) << traces.toStdString();
    for (const QByteArray& contenu : {traces, evenementsLus}) {
        EXPECT_FALSE(contenu.isEmpty());
        EXPECT_FALSE(contenu.contains("hunter2")) << contenu.toStdString();
        EXPECT_FALSE(contenu.contains("YWRtaW46aHVudGVyMg")) << contenu.toStdString();
    }
}

// A large answer (the WSDL of every call, 57 KB) is traced by its head and its size, not whole:
// the traces journal is written on the loop that serves every request. A secret the head cuts
// in two is still masked.
TEST_F(JournalHttpTest, ALargeAnswerIsTracedByItsHeadAndItsSize)
{
    struct TypeCas
    {
        const char* Nom;
        QByteArray Corps;
        bool Entier;
    };
    QByteArray grand = "<definitions>";
    while (grand.size() < 57 * 1024)
        grand += "<message name=\"Appel\"><part name=\"AGUID\" type=\"xsd:string\"/></message>";
    grand += "</definitions>";
    const QByteArray secret =
        QByteArray(4090, 'x') + "<MotDePasse>hunter2hunter2hunter2</MotDePasse>" + QByteArray(60000, 'y');
    const TypeCas cas[] = {
        {"a small answer", "<Reponse>courte</Reponse>", true},
        {"a WSDL of 57 KB", grand, false},
        {"a secret across the head's end", secret, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        auto trace = Trace();
        essai::TypeRequeteEssai requete;
        auto echange = essai::EchangeEssai(requete);
        echange->SetStatut(200);
        echange->SetFluxReponse(std::make_unique<TMemoryStream>(c.Corps));
        Repondre(*trace, *echange);
        trace.reset();
        const QString chemin = Chemin(u"Traces/2026-12-14.txt"_s);
        const QByteArray ecrit = LireFichierHttp(chemin);
        QFile::remove(chemin);
        EXPECT_FALSE(ecrit.contains("hunter2")) << ecrit.right(200).toStdString();
        if (c.Entier) {
            EXPECT_TRUE(ecrit.contains(c.Corps)) << ecrit.toStdString();
            continue;
        }
        EXPECT_LT(ecrit.size(), 8 * 1024);
        EXPECT_TRUE(ecrit.contains(c.Corps.left(1000))) << "its head";
        EXPECT_TRUE(ecrit.contains(QByteArray::number(c.Corps.size()) + " octets")) << ecrit.right(300).toStdString();
    }
}

TEST_F(JournalHttpTest, TheTracePathIsNeverTraced)
{
    auto trace = Trace();
    essai::TypeRequeteEssai requete;
    requete.Cible = "/ov/administration/controleur/TRACE";
    auto echange = essai::EchangeEssai(requete);
    echange->ForcerChemin(u"tRaCe"_s);
    trace->Enregistrer(TReceptionEnteteRequeteHttp(echange.get()));
    EXPECT_FALSE(QFile::exists(Chemin(u"Traces/2026-12-14.txt"_s)));
}

} // namespace
