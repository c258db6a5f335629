/*
 * Tests the server's XML event journal: its file format, its archiving at a thousand events, its
 * paged and filtered reading, and its behaviour on damaged files and failing disks. The usual path
 * is to prepare a file on disk, build the journal, which loads that file and adds a restart event,
 * then write events and parse the files or the answers into a TContenu. Because construction
 * itself adds an event, the expected counts are one higher than the prepared ones. Files have to
 * be in place before the journal is built. Each test has its own temporary folder.
 */
#include "foundation/ImplAdminServeur_JournalEvenement.h"
#include "platform/stream/FileStream.h"
#include "tests/support/InformationApplicationEssai.h"

#include "OutilsFichiersTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <limits>
#include <utime.h>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

using TJournal = TAdminServeurJournalEvenement;

// Events written after Creer carry this instant, which appears in the file as 2026-03-04T05:06:07.
const QDateTime InstantFixe(QDate(2026, 3, 4), QTime(5, 6, 7));

// The parts of a journal or of an answer that the tests look at.
struct TContenu
{
    QString Racine;
    QStringList Enfants; // the names of the root's elements, in order
    QString NbEvents;
    QStringList Precedents; // the JOURNAL texts
    QStringList Messages;   // the MESSAGE of each EVENT, in order
    QStringList Categories;
    QString Precedent;        // JOURNALPRECEDENT
    QString Suivant;          // JOURNALSUIVANT
    QString PremierEvenement; // the XML of the first EVENT
};

// Looks at direct children only and returns the first match. A missing element and an empty one
// both give an empty text, so callers can't tell them apart.
QString TexteDe(TNoeudXml AParent, const QString& ANom)
{
    for (TNoeudXml n = AParent.PremierEnfant(); n; n = n.Suivant())
        if (n.Type() == TypeNoeudXml::Element && n.Nom() == ANom)
            return n.Contenu();
    return QString();
}

// Walks the root's children once and sorts their content by element name. Names it doesn't know
// still go into Enfants, which lets a test check the exact shape of a file. The same routine reads
// journals, archives and answers, so fields that a given kind lacks simply stay empty.
TContenu Analyser(TDocumentXml& ADocument)
{
    TContenu c;
    TNoeudXml racine = ADocument.Racine();
    c.Racine = racine.Nom();
    for (TNoeudXml n = racine.PremierEnfant(); n; n = n.Suivant()) {
        if (n.Type() != TypeNoeudXml::Element)
            continue;
        c.Enfants << n.Nom();
        if (n.Nom() == u"NBEVENTS"_s)
            c.NbEvents = n.Contenu();
        else if (n.Nom() == u"JOURNALPRECEDENT"_s)
            c.Precedent = n.Contenu();
        else if (n.Nom() == u"JOURNALSUIVANT"_s)
            c.Suivant = n.Contenu();
        else if (n.Nom() == u"JOURNAUXPRECEDENTS"_s) {
            for (TNoeudXml j = n.PremierEnfant(); j; j = j.Suivant())
                if (j.Type() == TypeNoeudXml::Element)
                    c.Precedents << j.Contenu();
        } else if (n.Nom() == u"EVENTS"_s) {
            for (TNoeudXml e = n.PremierEnfant(); e; e = e.Suivant()) {
                if (e.Type() != TypeNoeudXml::Element)
                    continue;
                if (c.PremierEvenement.isEmpty())
                    c.PremierEvenement = TDocumentXml::NoeudVersTexte(e);
                // One entry is added to both lists for each event, even when the text is missing,
                // so that Messages and Categories keep the same indexes.
                c.Messages << TexteDe(e, u"MESSAGE"_s);
                c.Categories << TexteDe(e, u"CATEGORIE"_s);
            }
        }
    }
    return c;
}

TContenu LireFichier(const QString& AChemin)
{
    TDocumentXml document;
    document.ChargerFichier(AChemin);
    return Analyser(document);
}

TContenu LireTexte(const QString& ATexte)
{
    TDocumentXml document;
    document.ChargerTexte(ATexte);
    return Analyser(document);
}

// A journal file as a former run would have left it, with events "m1" … "mN" of category "HIST".
QByteArray JournalPrepare(int ANombre, const QString& ACompteur, const QStringList& APrecedents = {})
{
    // The counter is inserted as given and isn't derived from ANombre, so a test can write one
    // that disagrees with the events or is no number at all.
    QString xml = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><ROOT><NBEVENTS>"_s + ACompteur +
                  u"</NBEVENTS><JOURNAUXPRECEDENTS>"_s;
    for (const QString& p : APrecedents)
        xml += u"<JOURNAL>"_s + p + u"</JOURNAL>"_s;
    xml += u"</JOURNAUXPRECEDENTS><EVENTS>"_s;
    for (int i = 1; i <= ANombre; ++i)
        xml += u"<EVENT><CATEGORIE>HIST</CATEGORIE><STATUT>0</STATUT><MESSAGE>m%1</MESSAGE>"
               "<DATE>2026-01-01T00:00:00</DATE></EVENT>"_s.arg(i);
    xml += u"</EVENTS></ROOT>"_s;
    return xml.toUtf8();
}

class AdminJournalTest : public ::testing::Test
{
protected:
    QString Dossier() const { return QDir(Racine.path()).filePath(u"JournauxAdmin"_s); }
    QString Fichier() const { return QDir(Dossier()).filePath(u"JournalAdmin.xml"_s); }
    QString Archive(int ANumero) const { return QDir(Dossier()).filePath(TJournal::NomArchive(ANumero)); }

    // The constructor has already written the restart event when Horloge is replaced, so only
    // later events carry InstantFixe.
    Ref<TJournal> Creer()
    {
        Ref<TJournal> journal = CreerRef<TJournal>(Racine.path());
        journal->Horloge = [] { return InstantFixe; };
        return journal;
    }

    // Has to run before Creer, because the journal reads its file when it is built. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void Preparer(const QByteArray& AContenu)
    {
        ASSERT_TRUE(QDir().mkpath(Dossier()));
        ASSERT_TRUE(EcrireFichierTest(Fichier(), AContenu));
    }

    // Both bounds are included: 2 to 999 writes 998 events.
    static void Ecrire(TJournal& AJournal, int ADe, int AA, const QString& ACategorie = u"HIST"_s)
    {
        for (int i = ADe; i <= AA; ++i)
            AJournal.EcrireEvenement(ACategorie, 0, u"m%1"_s.arg(i));
    }

    QTemporaryDir Racine;
};

TEST_F(AdminJournalTest, ANewJournalHoldsTheRestartEventInItsShape)
{
    Ref<TJournal> journal = Creer();
    EXPECT_EQ(journal->NomFichier(), Fichier());
    // The raw bytes are compared because a parser would hide a missing declaration or anything
    // placed before it.
    const QByteArray octets = LireFichierTest(Fichier());
    EXPECT_TRUE(octets.startsWith(R"(<?xml version="1.0" encoding="UTF-8"?>)")) << octets.left(60).constData();

    const TContenu c = LireFichier(Fichier());
    EXPECT_EQ(c.Racine, u"ROOT"_s);
    EXPECT_EQ(c.Enfants, QStringList({u"NBEVENTS"_s, u"JOURNAUXPRECEDENTS"_s, u"EVENTS"_s}));
    EXPECT_EQ(c.NbEvents, u"1"_s);
    EXPECT_EQ(c.Messages, QStringList({u"Redémarrage du serveur"_s}));
    // The comparison stops at the opening DATE tag, since the restart event was written before the
    // clock was fixed.
    EXPECT_TRUE(c.PremierEvenement.startsWith(
        u"<EVENT><CATEGORIE>HIST</CATEGORIE><STATUT>0</STATUT><MESSAGE>Redémarrage du serveur</MESSAGE><DATE>"_s))
        << c.PremierEvenement.toStdString();

    // Markup characters, quotes and a CR LF pair have to come back unchanged. A bare carriage
    // return in XML text would be turned into a line feed by the parser, so it has to be written
    // in escaped form.
    journal->EcrireEvenement(u"TRACE"_s, 2, u"a < b & \"c\"\r\nd"_s);
    TDocumentXml document;
    document.ChargerFichier(Fichier());
    // XPath counts from 1, so this is the event that follows the restart event.
    const std::vector<TNoeudXml> evenements = document.Selectionner(TNoeudXml(), u"/ROOT/EVENTS/EVENT[2]"_s);
    ASSERT_EQ(evenements.size(), 1u);
    EXPECT_EQ(TexteDe(evenements[0], u"CATEGORIE"_s), u"TRACE"_s);
    EXPECT_EQ(TexteDe(evenements[0], u"STATUT"_s), u"2"_s);
    EXPECT_EQ(TexteDe(evenements[0], u"MESSAGE"_s), u"a < b & \"c\"\r\nd"_s);
    EXPECT_EQ(TexteDe(evenements[0], u"DATE"_s), u"2026-03-04T05:06:07"_s);
    EXPECT_EQ(LireFichier(Fichier()).NbEvents, u"2"_s);
}

TEST_F(AdminJournalTest, TheCreationThroughTheApplicationUsesItsDataFolder)
{
    // The folder is given with a trailing slash, and the paths are compared in absolute form
    // rather than as plain text.
    Ref<TInformationApplicationEssai> info = CreerRef<TInformationApplicationEssai>();
    info->RepertoireDonnees = Racine.path() + u'/';
    Ref<TJournal> journal = CreerRef<TJournal>(static_cast<IInformationApplication&>(*info));
    EXPECT_EQ(QFileInfo(journal->NomFichier()).absoluteFilePath(), QFileInfo(Fichier()).absoluteFilePath());
    EXPECT_EQ(LireFichier(Fichier()).NbEvents, u"1"_s);
}

TEST_F(AdminJournalTest, TheThousandthEventArchivesTheOldest501)
{
    Ref<TJournal> journal = Creer();
    Ecrire(*journal, 2, 999); // with the restart event, 999 events: one short of archiving
    TContenu c = LireFichier(Fichier());
    EXPECT_EQ(c.NbEvents, u"999"_s);
    EXPECT_EQ(c.Messages.size(), 999);
    EXPECT_FALSE(QFileInfo::exists(Archive(1)));

    // The thousandth event is added before the split: 1000 - 501 leaves 499. The restart event
    // stands in the place of m1, so the archive holds it plus m2 to m501, and the journal goes on
    // from m502.
    Ecrire(*journal, 1000, 1000);
    c = LireFichier(Fichier());
    EXPECT_EQ(c.NbEvents, u"499"_s);
    ASSERT_EQ(c.Messages.size(), 499);
    EXPECT_EQ(c.Messages.front(), u"m502"_s);
    EXPECT_EQ(c.Messages.back(), u"m1000"_s);
    EXPECT_EQ(c.Precedents, QStringList({u"JournalAdmin_1.xml"_s}));

    const TContenu a = LireFichier(Archive(1));
    EXPECT_TRUE(LireFichierTest(Archive(1)).startsWith(R"(<?xml version="1.0" encoding="UTF-8"?>)"));
    EXPECT_EQ(a.Racine, u"ROOT"_s);
    EXPECT_EQ(a.Enfants, QStringList({u"EVENTS"_s}));
    ASSERT_EQ(a.Messages.size(), 501);
    EXPECT_EQ(a.Messages.front(), u"Redémarrage du serveur"_s);
    EXPECT_EQ(a.Messages.back(), u"m501"_s);

    // 499 + 501 more reach the next thousand: the newest archive is listed first.
    Ecrire(*journal, 1001, 1501);
    c = LireFichier(Fichier());
    EXPECT_EQ(c.NbEvents, u"499"_s);
    EXPECT_EQ(c.Precedents, QStringList({u"JournalAdmin_2.xml"_s, u"JournalAdmin_1.xml"_s}));
    // The journal held m502 to m1501 when it reached a thousand again, so the second archive takes
    // m502 to m1002 and m1003 to m1501 remain.
    EXPECT_EQ(LireFichier(Archive(2)).Messages.front(), u"m502"_s);
}

// Pages of a journal with two archives, through a prepared file rather than 1,500 writes.
class AdminJournalPagesTest : public AdminJournalTest
{
protected:
    void SetUp() override
    {
        // The list has the newest archive first, which makes archive 2 page 1 and archive 1 page
        // 2. Page 0 is the current journal.
        Preparer(JournalPrepare(3, u"3"_s, {u"JournalAdmin_2.xml"_s, u"JournalAdmin_1.xml"_s}));
        // Removing the counter and the list of archives leaves a root with EVENTS alone, the shape
        // that real archives have.
        const QByteArray archive1 =
            JournalPrepare(2, u"2"_s).replace("<NBEVENTS>2</NBEVENTS><JOURNAUXPRECEDENTS></JOURNAUXPRECEDENTS>", "");
        // The text ">m" occurs only where a message begins, so m1 becomes ancien1 here and moyen1
        // below. The replacement works on a copy, since QByteArray::replace changes its object and
        // archive1 serves twice.
        ASSERT_TRUE(EcrireFichierTest(Archive(1), QByteArray(archive1).replace(">m", ">ancien")));
        ASSERT_TRUE(EcrireFichierTest(Archive(2), QByteArray(archive1).replace(">m", ">moyen")));
        Journal = Creer();
    }
    Ref<TJournal> Journal;
};

TEST_F(AdminJournalPagesTest, EachPageAnswersItsEventsAndWhereItsNeighboursAre)
{
    struct Cas
    {
        int32_t Numero;
        QString Precedent, Suivant;
        QStringList Messages;
    };
    // Precedent tells whether the page numbered one lower can be read, Suivant the one numbered
    // one higher. Pages grow older as numbers rise, but events within a page stay in the order
    // they were written.
    const Cas cas[] = {
        {0, u"false"_s, u"true"_s, {u"m1"_s, u"m2"_s, u"m3"_s, u"Redémarrage du serveur"_s}},
        {1, u"true"_s, u"true"_s, {u"moyen1"_s, u"moyen2"_s}},
        {2, u"true"_s, u"false"_s, {u"ancien1"_s, u"ancien2"_s}},
    };
    for (const Cas& c : cas) {
        const QString texte = Journal->LireJournal({u"HIST"_s}, c.Numero);
        EXPECT_FALSE(texte.startsWith(u"<?xml"_s)) << c.Numero;
        const TContenu r = LireTexte(texte);
        EXPECT_EQ(r.Enfants, QStringList({u"JOURNALPRECEDENT"_s, u"JOURNALSUIVANT"_s, u"EVENTS"_s})) << c.Numero;
        EXPECT_EQ(r.Precedent, c.Precedent) << c.Numero;
        EXPECT_EQ(r.Suivant, c.Suivant) << c.Numero;
        EXPECT_EQ(r.Messages, c.Messages) << c.Numero;
    }
    // With two archives the last page is 2, so 3 is the first number past the end. The negative
    // and the largest number check both extremes of the type.
    for (int32_t absent : {3, 5, -1, std::numeric_limits<int32_t>::max()}) {
        EXPECT_EQ(Journal->LireJournal({u"HIST"_s}, absent), QString()) << absent;
    }
    // Asking for no category gives an empty text, not a page without events.
    EXPECT_EQ(Journal->LireJournal({}, 0), QString());
}

TEST_F(AdminJournalPagesTest, ADeletedArchiveClosesTheWayToItFromItsNeighbours)
{
    // Archive 2 is page 1. The journal still lists it, so the flags have to depend on the file
    // being there, and page 2 keeps its number instead of moving up.
    ASSERT_TRUE(QFile::remove(Archive(2)));
    EXPECT_EQ(LireTexte(Journal->LireJournal({u"HIST"_s}, 0)).Suivant, u"false"_s);
    EXPECT_EQ(LireTexte(Journal->LireJournal({u"HIST"_s}, 2)).Precedent, u"false"_s);
    EXPECT_EQ(Journal->LireJournal({u"HIST"_s}, 1), QString());
}

TEST_F(AdminJournalPagesTest, AnArchiveNameLeadingOutOfTheFolderIsNoPage)
{
    // A readable archive really exists at the place the name leads to, so the refusal comes from
    // the name and not from a missing file.
    ASSERT_TRUE(EcrireFichierTest(QDir(Racine.path()).filePath(u"JournalAdmin_1.xml"_s), LireFichierTest(Archive(1))));
    Preparer(JournalPrepare(1, u"1"_s, {u"../JournalAdmin_1.xml"_s}));
    // A second journal is needed because the one made in SetUp has loaded the earlier file.
    Ref<TJournal> journal = Creer();
    EXPECT_EQ(LireTexte(journal->LireJournal({u"HIST"_s}, 0)).Suivant, u"false"_s);
    EXPECT_EQ(journal->LireJournal({u"HIST"_s}, 1), QString());
}

TEST_F(AdminJournalPagesTest, CategoriesFilterOnTheirTextWithoutSlashesDotsAndQuotes)
{
    Journal->EcrireEvenement(u"TRACE"_s, 2, u"t1"_s);
    Journal->EcrireEvenement(u"A]|*"_s, 2, u"crochet"_s);
    struct Cas
    {
        QStringList Categories;
        QStringList Messages;
    };
    const Cas cas[] = {
        {{u"TRACE"_s}, {u"t1"_s}},
        {{u"H/I.S\"T"_s}, {u"m1"_s, u"m2"_s, u"m3"_s, u"Redémarrage du serveur"_s}},
        {{u"TRACE"_s, u"HIST"_s}, {u"m1"_s, u"m2"_s, u"m3"_s, u"Redémarrage du serveur"_s, u"t1"_s}},
        {{u"hist"_s}, {}},
        // An attempt to leave the literal stays a category that nothing has.
        {{u"\"] | //* | /a[\""_s}, {}},
        {{u"A]|//*"_s}, {u"crochet"_s}},
        {{u"A]|*"_s}, {u"crochet"_s}},
    };
    for (const Cas& c : cas) {
        const QString texte = Journal->LireJournal(c.Categories, 0);
        // A category that matches nothing still gets a page, with no events in it. An empty text
        // is kept for requests that have no page.
        ASSERT_FALSE(texte.isEmpty()) << c.Categories.join(u',').toStdString();
        EXPECT_EQ(LireTexte(texte).Messages, c.Messages) << c.Categories.join(u',').toStdString();
    }
}

// Every archive number taken: the oldest archive makes room, and the journal goes on.
TEST_F(AdminJournalTest, WhenEveryArchiveNumberIsTakenTheOldestIsReused)
{
    // A number that is neither the first nor the last, so that only the file times can single it
    // out.
    const int32_t plusAncien = 4321;
    Preparer(JournalPrepare(998, u"998"_s, {TJournal::NomArchive(17), TJournal::NomArchive(plusAncien)}));
    const time_t base = 1700000000;
    for (int32_t n = 1; n <= TJournal::NumeroArchiveMax; ++n) {
        const QString nom = Archive(n);
        ASSERT_TRUE(EcrireFichierTest(nom, "<ROOT><EVENTS/></ROOT>")) << n;
        // The chosen archive is dated 100 seconds before base, and the others from base + 1
        // upwards in the order of their numbers. Without the exception, archive 1 would be the
        // oldest.
        const time_t t = n == plusAncien ? base - 100 : base + n;
        const utimbuf temps{t, t};
        ASSERT_EQ(::utime(QFile::encodeName(nom).constData(), &temps), 0);
    }
    Ref<TJournal> journal = Creer(); // the 999th event
    journal->EcrireEvenement(u"HIST"_s, 0, u"m1000"_s);

    const TContenu c = LireFichier(Fichier());
    EXPECT_EQ(c.NbEvents, u"499"_s);
    EXPECT_EQ(c.Messages.size(), 499);
    EXPECT_EQ(c.Messages.back(), u"m1000"_s);
    // Listed once, first, as the newest.
    EXPECT_EQ(c.Precedents, QStringList({TJournal::NomArchive(plusAncien), TJournal::NomArchive(17)}));
    // The file held an empty EVENTS element before, so these 501 events show that it was
    // overwritten.
    const TContenu a = LireFichier(Archive(plusAncien));
    ASSERT_EQ(a.Messages.size(), 501);
    EXPECT_EQ(a.Messages.front(), u"m1"_s);
    // Numbering must not run past the maximum, even when no number is free.
    EXPECT_FALSE(QFileInfo::exists(Archive(TJournal::NumeroArchiveMax + 1)));
    // Page 1 follows the updated list and reads the reused file, now the newest archive.
    EXPECT_EQ(LireTexte(journal->LireJournal({u"HIST"_s}, 1)).Messages.front(), u"m1"_s);
}

TEST_F(AdminJournalTest, AnUnreadableJournalIsKeptAsideBeforeANewOneStarts)
{
    const QByteArray cas[] = {
        "<ROOT><NBEVENTS>3</NBEVENTS><EVENTS><EVENT>", // cut
        "<AUTRE/>",
        "<ROOT><NBEVENTS>3</NBEVENTS></ROOT>", // no EVENTS
        "<ROOT><NBEVENTS/><EVENTS/></ROOT>",   // no counter text
    };
    for (const QByteArray& contenu : cas) {
        // The folder is emptied for each case, so that exactly one file set aside can be expected
        // below.
        QDir(Dossier()).removeRecursively();
        Preparer(contenu);
        Ref<TJournal> journal = Creer();
        const TContenu c = LireFichier(Fichier());
        EXPECT_EQ(c.NbEvents, u"1"_s) << contenu.constData();
        const QStringList deCote = QDir(Dossier()).entryList({u"JournalAdmin_endommage_*.xml"_s}, QDir::Files);
        ASSERT_EQ(deCote.size(), 1) << contenu.constData();
        // The damaged file is kept byte for byte, so nothing in it is lost when the new journal
        // takes its name.
        EXPECT_EQ(LireFichierTest(QDir(Dossier()).filePath(deCote.front())), contenu);
    }
}

TEST_F(AdminJournalTest, ACounterThatIsNoNumberCountsTheEvents)
{
    // A counter with unreadable text is recovered by counting: 3 events plus the restart event
    // make 4. An empty counter, by contrast, makes the whole file count as damaged.
    Preparer(JournalPrepare(3, u"beaucoup"_s));
    Ref<TJournal> journal = Creer();
    const TContenu c = LireFichier(Fichier());
    EXPECT_EQ(c.NbEvents, u"4"_s);
    EXPECT_EQ(c.Messages.size(), 4);
}

TEST_F(AdminJournalTest, ACharacterXmlCannotCarryDoesNotLoseTheEvent)
{
    Ref<TJournal> journal = Creer();
    // XML 1.0 allows none of U+0000, U+0001 and U+FFFF, not even as character references. Each is
    // replaced by one U+FFFD, and the text around it stays.
    journal->EcrireEvenement(u"TR"_s + QChar(1) + u"CE"_s, 2, u"octet "_s + QChar(0) + u" nul et \uFFFF"_s);
    const TContenu c = LireFichier(Fichier());
    ASSERT_EQ(c.Messages.size(), 2);
    EXPECT_EQ(c.Messages.back(), u"octet \uFFFD nul et \uFFFD"_s);
    EXPECT_EQ(c.Categories.back(), u"TR\uFFFDCE"_s);
}

TEST_F(AdminJournalTest, AFailedSaveLosesTheEventAndKeepsTheFile)
{
    Ref<TJournal> journal = Creer();
    journal->EcrireEvenement(u"HIST"_s, 0, u"avant"_s);
    const QByteArray avant = LireFichierTest(Fichier());
    {
        // The failure lasts as long as this object lives, so the inner block decides which writes
        // are hit.
        TPanneDisque panne(TypePanneDisque{.EchecSynchronisation = true});
        journal->EcrireEvenement(u"HIST"_s, 0, u"perdu"_s);
        // The event has to leave the memory too. If it stayed there, readers would see an event
        // the file doesn't hold, and the next successful save would write it after all.
        EXPECT_EQ(journal->LireJournal({u"HIST"_s}, 0).contains(u"perdu"_s), false);
    }
    EXPECT_EQ(LireFichierTest(Fichier()), avant);
    journal->EcrireEvenement(u"HIST"_s, 0, u"apres"_s);
    const TContenu c = LireFichier(Fichier());
    // The lost event neither comes back nor counts: the restart event, avant and apres make 3.
    EXPECT_EQ(c.Messages, QStringList({u"Redémarrage du serveur"_s, u"avant"_s, u"apres"_s}));
    EXPECT_EQ(c.NbEvents, u"3"_s);
}

// The archive is written first: when that fails, the journal keeps every event it had.
TEST_F(AdminJournalTest, AFailedArchiveLeavesTheJournalWhole)
{
    // 998 prepared events and the restart event make 999, so the write that fails is the one that
    // triggers archiving.
    Preparer(JournalPrepare(998, u"998"_s));
    Ref<TJournal> journal = Creer();
    const QByteArray avant = LireFichierTest(Fichier());
    {
        TPanneDisque panne(TypePanneDisque{.EchecSynchronisation = true});
        journal->EcrireEvenement(u"HIST"_s, 0, u"perdu"_s);
    }
    EXPECT_EQ(LireFichierTest(Fichier()), avant);
    // The failed attempt leaves neither an archive nor a partly written file among those listed.
    EXPECT_EQ(QDir(Dossier()).entryList(QDir::Files), QStringList({u"JournalAdmin.xml"_s}));

    // This is the thousandth event again, since the lost one was taken back. Archiving now
    // succeeds under number 1, so the failure used up no number.
    journal->EcrireEvenement(u"HIST"_s, 0, u"m1000"_s);
    const TContenu c = LireFichier(Fichier());
    EXPECT_EQ(c.NbEvents, u"499"_s);
    EXPECT_EQ(c.Messages.back(), u"m1000"_s);
    EXPECT_FALSE(c.Messages.contains(u"perdu"_s));
    EXPECT_EQ(LireFichier(Archive(1)).Messages.front(), u"m1"_s);
}

TEST(AdminJournal, MarquerPutsTheMarksAround)
{
    QTemporaryDir racine;
    Ref<TAdminServeurJournalEvenement> journal = CreerRef<TAdminServeurJournalEvenement>(racine.path());
    EXPECT_EQ(journal->Marquer(u"nom"_s), u"<*nom*>"_s);
    // An empty name still gets both marks, not an empty text.
    EXPECT_EQ(journal->Marquer(QString()), u"<**>"_s);
}

} // namespace

} // namespace orv
