/*
 * Exercises the event journals from the hub down to the page a browser shows. Counting journals
 * placed in the hub's slots reveal which events get through; the HTML journal is then driven in a
 * temporary folder with a fixed clock, so entries and backup names can be compared with exact
 * text. The rotation tests write an event, pad the log to a chosen size and write again, because
 * the size is judged at the next write. The browser check and the system journal read-back are
 * skipped where the machine lacks what they need.
 */
#include "foundation/JournalEvenements.h"
#include "foundation/MotDePasseChiffre.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// A journal that counts what reaches it.
class TJournalCompteur : public TCustomJournalEvenements
{
public:
    // Filters by itself through EstActive, so Recus shows what this journal accepts and not merely
    // what the hub sent on.
    void EcrireEvenement(const QString& ACategorie, const QString&, const QString& AInfos, const QString&,
                         int32_t ANiveau) override
    {
        if (EstActive(ACategorie, ANiveau))
            Recus << AInfos;
    }
    void Afficher() override {}
    QStringList Recus;
};

// An HTML journal whose files stay in a temporary folder and whose time stands still until a test
// changes Instant. The clock lambda holds this, so the fixture must stay where it was built: a
// moved one would leave the journal reading the old object.
struct TJournalEssai
{
    TJournalEssai()
    {
        Journal = CreerRef<TJournalEvenementsHTML>(Dossier.path());
        Journal->RepertoireTemporaire = Dossier.path();
        Journal->OuvrirPage = [](const QString&) {};
        Journal->Horloge = [this] { return Instant; };
    }
    QByteArray Contenu() const
    {
        QFile f(Journal->GetNomFichier());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList Sauvegardes() const
    {
        return QDir(Journal->Repertoire()).entryList({u"Backup*"_s}, QDir::Files | QDir::CaseSensitive, QDir::Name);
    }
    // Appends spaces until the log holds exactly ATaille bytes: a log of 400 bytes and a target of
    // 1000 give 600 spaces. The local QFile closes on return, which flushes the padding before the
    // next write looks at the size. A failed ASSERT leaves this helper only, and the calling test
    // goes on.
    void Completer(int64_t ATaille) const
    {
        QFile f(Journal->GetNomFichier());
        ASSERT_TRUE(f.open(QIODevice::Append));
        const int64_t manque = ATaille - f.size();
        ASSERT_GE(manque, 0);
        f.write(QByteArray(manque, ' '));
    }
    void Ecrire(const QString& AInfos, const QString& ADetail = u"detail"_s)
    {
        Journal->EcrireEvenement(u"Interne"_s, u"Informations"_s, AInfos, ADetail, 1);
    }

    // Declared before Journal and so destroyed after it: the fixture lets go of the journal before
    // the folder is removed.
    QTemporaryDir Dossier;
    // Day, month and the parts of the time all differ, so a swapped field shows. The 8
    // milliseconds tell two formats apart: 05:06:07:8 in an entry, 05_06_07_008 in a backup name.
    QDateTime Instant = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 8));
    Ref<TJournalEvenementsHTML> Journal;
};

} // namespace

TEST(JournalEvenements, TheHubPassesEventsToTheEnabledJournals)
{
    Ref<TJournaux> journaux = CreerRef<TJournaux>();
    Ref<TJournalCompteur> html = CreerRef<TJournalCompteur>();
    Ref<TJournalCompteur> systeme = CreerRef<TJournalCompteur>();
    journaux->SetJournal(TJournaux::JournalHTML, Ref<IJournalEvenements>(html.get()));
    journaux->SetJournal(TJournaux::JournalSysteme, Ref<IJournalEvenements>(systeme.get()));

    journaux->EcrireEvenement(u"Interne"_s, u"Informations"_s, u"un"_s, QString(), 1);
    journaux->SetJournalActif(1, false);
    journaux->EcrireEvenement(u"Interne"_s, u"Informations"_s, u"deux"_s, QString(), 1);
    // Categories reach every journal, enabled or not.
    journaux->AjouterCategorie(u"Base"_s, u"Base"_s, QString(), 2, true, 1, 1);
    journaux->SetJournalActif(1, true);
    // Reaches both lists, which shows that the system slot learned the category Base while it was
    // disabled. Of the next two events, one is dropped for its level 2, the other for a category
    // that was not added.
    journaux->EcrireEvenement(u"Base"_s, u"Anomalie"_s, u"trois"_s, QString(), 1);
    journaux->EcrireEvenement(u"Base"_s, u"Anomalie"_s, u"niveau trop haut"_s, QString(), 2);
    journaux->EcrireEvenement(u"Inconnue"_s, u"Anomalie"_s, u"categorie inconnue"_s, QString(), 1);
    journaux->SetNiveauActivation(u"Base"_s, 0);
    journaux->EcrireEvenement(u"Base"_s, u"Anomalie"_s, u"desactivee"_s, QString(), 1);
    EXPECT_EQ(html->Recus, (QStringList{u"un"_s, u"deux"_s, u"trois"_s}));
    EXPECT_EQ(systeme->Recus, (QStringList{u"un"_s, u"trois"_s}));

    EXPECT_EQ(html->SetNiveauActivation(u"Absente"_s, 1), nullptr);
    EXPECT_TRUE(journaux->GetNomFichier(0).isEmpty());
    EXPECT_EQ(journaux->GetFlux(1), nullptr);
    // Slot 2 gives an empty reference. The calls below use the indexes -1 and 5 and pass by
    // returning without a crash.
    EXPECT_FALSE(journaux->GetJournal(2));
    journaux->SetJournalActif(-1, false);
    journaux->Afficher(5);
}

TEST(JournalEvenements, AnEntryIsOneLineThatCannotLeaveItsString)
{
    // The text lands in a quoted script string inside HTML, so both languages count. CR LF becomes
    // one \n escape while a lone CR keeps its own, and angle brackets and ampersands become \x
    // escapes so that the text cannot close the script element. U+2028 is escaped because older
    // JavaScript takes it for a line end.
    const struct
    {
        QString Texte;
        QString Attendu;
    } cas[] = {
        {u"a\r\nb"_s, u"a\\nb"_s},
        {u"a\nb\rc"_s, u"a\\nb\\rc"_s},
        {u"dit \"oui\" l'ami"_s, u"dit \\\"oui\\\" l\\'ami"_s},
        {u"C:\\dossier"_s, u"C:\\\\dossier"_s},
        {u"</script><b>&amp;"_s, u"\\x3C/script\\x3E\\x3Cb\\x3E\\x26amp;"_s},
        {u"ligne\u2028suite"_s, u"ligne\\u2028suite"_s},
        {u"été"_s, u"été"_s},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(TJournalEvenementsHTML::EchapperValeur(c.Texte), c.Attendu) << c.Texte.toStdString();
    }

    TJournalEssai essai;
    essai.Journal->AjouterCategorie(u"Base"_s, u"Base de données"_s, QString(), 2, true, 1, 1);
    essai.Journal->EcrireEvenement(u"Base"_s, u"Anomalie"_s, u"a\r\n\"b\""_s, u"d"_s, 1);
    const QByteArray contenu = essai.Contenu();
    EXPECT_TRUE(contenu.startsWith("\xEF\xBB\xBF<HTML>"));
    // The log ends with CR LF, so the split leaves an empty last element; the newest entry is the
    // one before it, its CR still attached.
    const QList<QByteArray> lignes = contenu.split('\n');
    ASSERT_GE(lignes.size(), 2);
    const QString derniere = QString::fromUtf8(lignes[lignes.size() - 2]);
    EXPECT_EQ(derniere.toStdString(),
              u"<SCRIPT>AjouterEvenement (\"%1\", \"Base de données\", \"Anomalie\", \"a\\n\\\"b\\\"\", \"d\", "
              u"\"04/03/2026\", \"05:06:07:8\");</SCRIPT>\r"_s.arg(QCoreApplication::applicationPid())
                  .toStdString());
}

TEST(JournalEvenements, RotationAboveAMillionBytes)
{
    // The limit itself is still accepted. The size is judged before the write, so a log of exactly
    // TailleMaximale bytes takes one more entry and ends above the limit, while one byte more
    // makes the journal rotate first.
    const struct
    {
        int64_t Taille;
        bool Rotation;
    } cas[] = {{TJournalEvenementsHTML::TailleMaximale, false}, {TJournalEvenementsHTML::TailleMaximale + 1, true}};
    for (const auto& c : cas) {
        TJournalEssai essai;
        essai.Ecrire(u"premier"_s);
        essai.Completer(c.Taille);
        // The added minute shows which time names the backup: it must be that of the rotation,
        // 05_07_07, not that of the first entry, 05_06_07.
        essai.Instant = essai.Instant.addSecs(60);
        essai.Ecrire(u"second"_s);
        const QByteArray contenu = essai.Contenu();
        if (!c.Rotation) {
            EXPECT_TRUE(essai.Sauvegardes().isEmpty());
            EXPECT_TRUE(contenu.contains("premier"));
            EXPECT_GT(contenu.size(), c.Taille);
            continue;
        }
        ASSERT_EQ(essai.Sauvegardes(), QStringList{u"Backup_04_03_26__05_07_07_008.log"_s});
        QFile sauvegarde(QDir(essai.Journal->Repertoire()).filePath(essai.Sauvegardes().front()));
        ASSERT_TRUE(sauvegarde.open(QIODevice::ReadOnly));
        EXPECT_EQ(sauvegarde.size(), c.Taille);
        EXPECT_TRUE(sauvegarde.readAll().contains("premier"));
        // A fresh head, the entry that tells where the rest went, then the event.
        EXPECT_TRUE(contenu.startsWith("\xEF\xBB\xBF<HTML>"));
        EXPECT_FALSE(contenu.contains("premier"));
        const qsizetype interne = contenu.indexOf("Taille maximale atteinte");
        EXPECT_GT(interne, 0);
        EXPECT_TRUE(contenu.contains("Sauvegarde dans le fichier : Backup_04_03_26__05_07_07_008.log"));
        EXPECT_GT(contenu.indexOf("second"), interne);
        EXPECT_LT(contenu.size(), 100000);
    }
}

TEST(JournalEvenements, RotationKeepsTheNewestBackups)
{
    TJournalEssai essai;
    const QString dossier = essai.Journal->Repertoire();
    QStringList anciennes;
    // Ten backups exist before the rotation, with dates asked for from 20 days back for Backup_00
    // to 11 days back for Backup_09. The rotation adds an eleventh, so one has to go, and it must
    // be Backup_00.
    for (int i = 0; i < 10; ++i) {
        const QString nom = u"Backup_%1.log"_s.arg(i, 2, 10, QChar(u'0'));
        QFile f(QDir(dossier).filePath(nom));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ancienne");
        f.setFileTime(QDateTime::currentDateTime().addDays(i - 20), QFileDevice::FileModificationTime);
        anciennes << nom;
    }
    QFile autre(QDir(dossier).filePath(u"backup_minuscule.log"_s)); // not a backup: the case differs
    ASSERT_TRUE(autre.open(QIODevice::WriteOnly));
    autre.close();

    essai.Ecrire(u"premier"_s);
    essai.Completer(TJournalEvenementsHTML::TailleMaximale + 1);
    essai.Ecrire(u"second"_s);
    const QStringList restantes = essai.Sauvegardes();
    EXPECT_EQ(restantes.size(), 10);
    EXPECT_FALSE(restantes.contains(u"Backup_00.log"_s));
    EXPECT_TRUE(restantes.contains(u"Backup_04_03_26__05_06_07_008.log"_s));
    EXPECT_TRUE(QFileInfo::exists(autre.fileName()));
}

TEST(JournalEvenements, FailuresDoNotReachTheCaller)
{
    QTemporaryDir dossier;
    // A plain file where a folder is needed makes the creation fail even for the superuser, whom a
    // read-only folder would not stop.
    QFile bloquant(dossier.filePath(u"fichier"_s));
    ASSERT_TRUE(bloquant.open(QIODevice::WriteOnly));
    bloquant.close();
    // The journal's folder would have to be made under a file.
    Ref<TJournalEvenementsHTML> journal = CreerRef<TJournalEvenementsHTML>(bloquant.fileName());
    journal->OuvrirPage = [](const QString&) { FAIL() << "nothing to open"; };
    journal->EcrireEvenement(u"Interne"_s, u"Informations"_s, u"x"_s, u"y"_s, 1);
    journal->Afficher();
    EXPECT_EQ(journal->GetFlux(), nullptr);
}

TEST(JournalEvenements, ThePageIsMadeAndOpened)
{
    TJournalEssai essai;
    QString ouverte;
    essai.Journal->OuvrirPage = [&](const QString& APage) { ouverte = APage; };
    essai.Ecrire(u"vu"_s);
    essai.Journal->Afficher();
    EXPECT_EQ(ouverte, essai.Journal->NomPage());
    QFile page(ouverte);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_EQ(page.readAll(), essai.Contenu());
    EXPECT_EQ(essai.Journal->GetNomFichier(), QDir(essai.Journal->Repertoire()).filePath(u"Journal.log"_s));
    EXPECT_TRUE(essai.Journal->Repertoire().endsWith(u"/JournalEvenements"_s));
}

// The page as a browser shows it: every entry in the table, as text.
TEST(JournalEvenements, ABrowserShowsEveryEntryAsText)
{
    QString navigateur;
    for (const QString& nom : {u"chromium"_s, u"chromium-browser"_s})
        if (navigateur.isEmpty())
            navigateur = QStandardPaths::findExecutable(nom);
    if (navigateur.isEmpty()) {
        GTEST_SKIP() << "no Chromium installed: the page is not checked in a browser";
    }

    TJournalEssai essai;
    // Each text would break the page in its own way if written raw: by closing the script, ending
    // the string at a quote, splitting the line, or escaping the closing quote with its last
    // backslash.
    const QString textes[] = {
        u"</script><script>document.title='pris'</script>"_s,
        u"dit \"oui\" et l'ami"_s,
        u"première ligne\r\nseconde ligne"_s,
        u"<b>gras</b> &amp; C:\\dossier\\"_s,
    };
    for (const QString& t : textes)
        essai.Ecrire(t, t);
    const QString page = essai.Journal->CreerPage();

    QTemporaryDir profil;
    QProcess chromium;
    // The --dump-dom option prints the document after its scripts have run, so the rows that
    // AjouterEvenement builds are in the output. The temporary profile keeps the run apart from
    // the user's own.
    chromium.start(navigateur,
                   QStringList{u"--headless"_s, u"--no-sandbox"_s, u"--disable-gpu"_s,
                               u"--disable-background-networking"_s, u"--disable-component-update"_s,
                               u"--disable-sync"_s, u"--no-first-run"_s, u"--user-data-dir="_s + profil.path(),
                               u"--dump-dom"_s, QUrl::fromLocalFile(page).toString()});
    ASSERT_TRUE(chromium.waitForFinished(120000)) << "the browser did not finish";
    const QString dom = QString::fromUtf8(chromium.readAllStandardOutput());
    ASSERT_FALSE(dom.isEmpty()) << chromium.readAllStandardError().toStdString();

    EXPECT_EQ(dom.count(u"class=\"Evenement\""_s), int(std::size(textes)));
    // Looks for a title starting with "pris", which would be there if the first text had run as a
    // script.
    EXPECT_FALSE(dom.contains(u"pris"_s.prepend(u"<title>"_s)));
    EXPECT_FALSE(dom.contains(u"<b>gras</b>"_s));
    // Each text, as the browser writes text back: "<", ">" and "&" as entities.
    for (QString t : textes) {
        // The ampersand must be replaced before the brackets, or the & of a fresh &lt; would be
        // escaped again into &amp;lt;. CR LF becomes LF because the journal's escaping merges the
        // two.
        t.replace(u"\r\n"_s, u"\n"_s).replace(u'&', u"&amp;"_s).replace(u'<', u"&lt;"_s).replace(u'>', u"&gt;"_s);
        // Two cells for each text, since it was written both as the information and as the detail.
        EXPECT_EQ(dom.count(u"<td>"_s + t + u"</td>"_s), 2) << t.toStdString();
    }
}

TEST(JournalEvenements, TheSystemSlotWritesToTheSystemJournal)
{
    EXPECT_EQ(TJournalEvenementsSysteme::TypePour(u"Informations"_s), TypeEvenementSysteme::Information);
    EXPECT_EQ(TJournalEvenementsSysteme::TypePour(u"Avertissement"_s), TypeEvenementSysteme::Avertissement);
    EXPECT_EQ(TJournalEvenementsSysteme::TypePour(u"SuccesSecurite"_s), TypeEvenementSysteme::SuccesAudit);
    EXPECT_EQ(TJournalEvenementsSysteme::TypePour(u"EchecSecurite"_s), TypeEvenementSysteme::EchecAudit);
    EXPECT_EQ(TJournalEvenementsSysteme::TypePour(u"autre"_s), TypeEvenementSysteme::Erreur);
    EXPECT_EQ(PrioriteSyslog(TypeEvenementSysteme::Erreur), 3);
    EXPECT_EQ(PrioriteSyslog(TypeEvenementSysteme::Information), 6);

    Ref<TJournalEvenementsSysteme> journal = CreerRef<TJournalEvenementsSysteme>(u"orventa-essais"_s);
    // A new random category for each run, so that the search below cannot find entries left by
    // earlier runs.
    const QString categorie = u"Essai"_s + QUuid::createUuid().toString(QUuid::Id128);
    journal->AjouterCategorie(categorie, u"Essai"_s, QString(), 7, true, 1, 1);
    // Without a journal daemon the event is lost, silently.
    journal->EcrireEvenement(categorie, u"Avertissement"_s, u"infos % %s"_s, u"detail"_s, 1);
    if (!JournalSystemeDisponible()) {
        GTEST_SKIP() << "no systemd journal on this machine: the event is not read back";
    }
    std::vector<TEvenementSysteme> lus;
    // The daemon stores the entry after it took it: look again for a while.
    const QDeadlineTimer limite(10000);
    // Asks again without a pause until an entry appears or ten seconds have passed; the size check
    // then catches a timeout.
    while (lus.empty() && !limite.hasExpired())
        lus = LireJournalSysteme(u"CATEGORIE"_s, categorie);
    ASSERT_EQ(lus.size(), 1u);
    // The stored message joins category, information and detail, each ended by CR LF. The percent
    // signs come back unchanged, so the text was not taken as a format.
    EXPECT_EQ(lus[0].Message, categorie + u"\r\ninfos % %s\r\ndetail\r\n"_s);
    EXPECT_EQ(lus[0].Priorite, u"Avertissement"_s);
    EXPECT_EQ(lus[0].IDMessage, 7);
    EXPECT_EQ(lus[0].Identifiant, u"orventa-essais"_s);
}

} // namespace orv
