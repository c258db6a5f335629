#include "controller/JournalHttpPeriodique.h"
#include "foundation/tests/OutilsFichiersTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <iterator>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// A journal on a clock the test moves.
class TJournalEssai : public TJournalHttpPeriodiqueSimpleStats
{
public:
    using TJournalHttpPeriodiqueSimpleStats::TJournalHttpPeriodiqueSimpleStats;
    TDateTime Heure = EncodeDateTime(2026, 3, 14, 9, 26, 53, 589);

protected:
    TDateTime Maintenant() override { return Heure; }
};

class JournalPeriodique : public ::testing::Test
{
protected:
    QTemporaryDir FDossier;

    TObjetPossede<TJournalEssai> Creer(int32_t ATailleMaxMo)
    {
        return TObjetPossede<TJournalEssai>(
            orv::Creer<TJournalEssai>(u"EssaiPeriodique"_s, FDossier.filePath(u"Journaux/Communication/.log"_s), true,
                                      true, true, ATailleMaxMo, true));
    }
    QStringList Fichiers() const
    {
        return QDir(FDossier.filePath(u"Journaux/Communication"_s)).entryList(QDir::Files, QDir::Name);
    }
    QStringList Lignes(const QString& ANom) const
    {
        const QString texte =
            QString::fromUtf8(LireFichierTest(FDossier.filePath(u"Journaux/Communication/"_s + ANom)));
        QStringList lignes = texte.split(u"\r\n"_s);
        if (!lignes.isEmpty() && lignes.last().isEmpty())
            lignes.removeLast();
        return lignes;
    }
    static qint64 TailleTotale(const QDir& ADossier)
    {
        qint64 total = 0;
        for (const QFileInfo& f : ADossier.entryInfoList(QDir::Files))
            total += f.size();
        return total;
    }
};

TEST_F(JournalPeriodique, DatedLinesAndTheSwitchingAreWritten)
{
    auto journal = Creer(0);
    journal->Tracer(u"perdue"_s);
    journal->SetActif(true);
    journal->Tracer(u"une"_s);
    journal->SetIndentation(2);
    journal->Tracer(u"deux"_s);
    journal->SetActif(false);
    journal->Tracer(u"perdue aussi"_s);
    journal->SetActif(false);
    journal->SetActif(true);
    EXPECT_EQ(Fichiers(), QStringList{u"2026-03-14.log"_s});
    EXPECT_EQ(Lignes(u"2026-03-14.log"_s),
              (QStringList{u"14/03/2026 09:26:53:589 : Trace activée"_s, u"14/03/2026 09:26:53:589 : une"_s,
                           u"14/03/2026 09:26:53:589 :   deux"_s, u"14/03/2026 09:26:53:589 :   Trace désactivée"_s,
                           u"14/03/2026 09:26:53:589 :   Trace activée"_s}));
    EXPECT_EQ(journal->GetTypeMime(), u"text/plain"_s);
}

TEST_F(JournalPeriodique, TheNextDayStartsAFileAndTheDayBeforeGivesTheStatistics)
{
    auto journal = Creer(0);
    journal->SetActif(true);
    journal->Heure = EncodeDateTime(2026, 3, 15, 0, 0, 1, 0);
    journal->Tracer(u"lendemain"_s);
    EXPECT_EQ(Fichiers(), (QStringList{u"2026-03-14.log"_s, u"2026-03-15.log"_s}));
    EXPECT_EQ(journal->GetFichierStatistiques(), FDossier.filePath(u"Journaux/Communication/2026-03-14.log"_s));
}

// A flood of lines in one day: the day goes on in further files, and the budget deletes the
// oldest, so the folder stays within it.
TEST_F(JournalPeriodique, AFloodRotatesWithinTheBudget)
{
    auto journal = Creer(1);
    journal->SetTailleMaxFichierOctets(256 * 1024);
    journal->SetActif(true);
    const QString ligne(1000, u'x');
    for (int i = 0; i < 3000; ++i)
        journal->Tracer(ligne);
    const QStringList fichiers = Fichiers();
    ASSERT_GE(fichiers.size(), 2);
    // The names sort in writing order; the first files went.
    EXPECT_FALSE(fichiers.contains(u"2026-03-14.log"_s));
    EXPECT_TRUE(fichiers.last().startsWith(u"2026-03-14_0"_s));
    // The budget, plus at most the file being written.
    EXPECT_LE(TailleTotale(QDir(FDossier.filePath(u"Journaux/Communication"_s))), (1 << 20) + 256 * 1024 + 2048);
    for (const QString& f : fichiers) {
        EXPECT_LE(QFileInfo(FDossier.filePath(u"Journaux/Communication/"_s + f)).size(), 256 * 1024 + 2048)
            << f.toStdString();
    }
    // The last line written is there.
    EXPECT_TRUE(Lignes(fichiers.last()).last().endsWith(ligne));
}

TEST_F(JournalPeriodique, ARestartGoesOnAfterTheFullFilesOfTheDay)
{
    {
        auto journal = Creer(0);
        journal->SetTailleMaxFichierOctets(4096);
        journal->SetActif(true);
        for (int i = 0; i < 20; ++i)
            journal->Tracer(QString(500, u'y'));
    }
    const QStringList avant = Fichiers();
    ASSERT_GE(avant.size(), 2);
    auto journal = Creer(0);
    journal->SetTailleMaxFichierOctets(4096);
    journal->SetActif(true);
    const QStringList apres = Fichiers();
    EXPECT_EQ(apres.size(), avant.size());
    EXPECT_TRUE(Lignes(apres.last()).last().endsWith(u"Trace activée"_s));
}

// The size of the file being written is counted in bytes as lines go: a day rotates on the
// line that reaches the size, whatever the characters, and a file deleted by the
// administration is counted again from nothing.
TEST_F(JournalPeriodique, TheFileRotatesOnTheLineThatReachesItsSizeInBytes)
{
    // Every line: "14/03/2026 09:26:53:589 : " (26 bytes) + the text + CR LF.
    struct Cas
    {
        QString Texte;
        qint64 OctetsLigne;
    };
    const Cas cas[] = {{QString(72, u'a'), 100}, {QString(36, u'\u00e9'), 100}, {QString(18, QChar(0x20AC)), 82}};
    for (const Cas& c : cas) {
        QDir(FDossier.filePath(u"Journaux"_s)).removeRecursively();
        auto journal = Creer(0);
        journal->SetTailleMaxFichierOctets(250);
        journal->Heure = EncodeDateTime(2026, 3, 14, 9, 26, 53, 589);
        journal->SetActif(true); // "Trace activée": 26 + 14 + 2 bytes
        for (int i = 0; i < 5; ++i)
            journal->Tracer(c.Texte);
        const qint64 premiere = 42;
        // Lines go into a file until it holds 250 bytes or more.
        qint64 attendu = premiere;
        int lignesPremier = 0;
        while (attendu < 250) {
            attendu += c.OctetsLigne;
            ++lignesPremier;
        }
        const QStringList fichiers = Fichiers();
        ASSERT_EQ(fichiers, (QStringList{u"2026-03-14.log"_s, u"2026-03-14_001.log"_s})) << c.OctetsLigne;
        EXPECT_EQ(QFileInfo(FDossier.filePath(u"Journaux/Communication/2026-03-14.log"_s)).size(), attendu)
            << c.OctetsLigne;
        EXPECT_EQ(Lignes(fichiers.at(1)).size(), 5 - lignesPremier) << c.OctetsLigne;
    }
}

TEST_F(JournalPeriodique, ADeletedFileBeingWrittenIsCountedAgainFromNothing)
{
    auto journal = Creer(0);
    journal->SetTailleMaxFichierOctets(300);
    journal->SetActif(true);
    journal->Tracer(QString(250, u'z'));
    ASSERT_EQ(Fichiers(), QStringList{u"2026-03-14.log"_s});
    journal->SupprimerFichier(u"2026-03-14"_s);
    ASSERT_TRUE(Fichiers().isEmpty());
    // Counted from the 320 bytes gone, this line would have opened "_001".
    journal->Tracer(u"encore"_s);
    EXPECT_EQ(Fichiers(), QStringList{u"2026-03-14.log"_s});
    EXPECT_EQ(Lignes(u"2026-03-14.log"_s), QStringList{u"14/03/2026 09:26:53:589 : encore"_s});
}

// Lines kept in memory reach the files as immediate writing would have left them: the same
// files, the same bytes, whatever the day changes, size rotations and switching in between.
TEST_F(JournalPeriodique, DeferredWritingLeavesTheFilesImmediateWritingLeaves)
{
    const auto jouer = [this](const QString& ASousDossier, bool ADifferee) {
        TObjetPossede<TJournalEssai> journal(orv::Creer<TJournalEssai>(
            u"Essai"_s + ASousDossier, FDossier.filePath(ASousDossier + u"/.log"_s), true, true, true, 0, true));
        journal->SetEcritureDifferee(ADifferee);
        journal->SetTailleMaxFichierOctets(300);
        journal->SetActif(true);
        // One, two, three and four bytes a character (the last a pair of surrogates).
        const QString textes[] = {QString(40, u'a'), QString(30, u'\u00e9'), u"court"_s, QString(20, QChar(0x20AC)),
                                  QString::fromUtf16(u"\U0001F600\U0001F600\U0001F600 \U0001F600")};
        int n = 0;
        for (int jour = 14; jour <= 15; ++jour)
            for (int i = 0; i < 12; ++i) {
                journal->Heure = EncodeDateTime(2026, 3, jour, 23, 59, 58 + i / 6, (i * 7) % 1000);
                journal->Tracer(textes[size_t(n++) % std::size(textes)]);
                if (i == 5) {
                    journal->SetActif(false);
                    journal->Tracer(u"perdue"_s);
                    journal->SetActif(true);
                }
                // Indented lines too, from the ninth line of each day to its eleventh.
                journal->SetIndentation(i >= 8 && i < 11 ? 3 : 0);
            }
    };
    jouer(u"immediat"_s, false);
    jouer(u"differe"_s, true);
    const QDir immediat(FDossier.filePath(u"immediat"_s)), differe(FDossier.filePath(u"differe"_s));
    const QStringList fichiers = immediat.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(fichiers.size(), 4);
    EXPECT_EQ(differe.entryList(QDir::Files, QDir::Name), fichiers);
    for (const QString& f : fichiers) {
        EXPECT_EQ(LireFichierTest(differe.filePath(f)), LireFichierTest(immediat.filePath(f))) << f.toStdString();
    }
    EXPECT_TRUE(LireFichierTest(immediat.filePath(fichiers.first())).contains("14/03/2026 23:59:58:007 : "));
    bool indentee = false;
    for (const QString& f : fichiers)
        indentee = indentee || LireFichierTest(differe.filePath(f)).contains(" :    ");
    EXPECT_TRUE(indentee);
}

TEST_F(JournalPeriodique, DeferredLinesWaitUntilTheJournalIsEmptiedListedOrFreed)
{
    auto journal = Creer(0);
    journal->SetEcritureDifferee(true);
    journal->SetActif(true);
    journal->Tracer(u"une"_s);
    journal->Tracer(u"deux"_s);
    EXPECT_EQ(journal->LignesEnAttente(), 3);
    EXPECT_TRUE(Fichiers().isEmpty());
    journal->Vider();
    EXPECT_EQ(Lignes(u"2026-03-14.log"_s).size(), 3);
    // Whoever lists the files reads what was written so far.
    journal->Tracer(u"trois"_s);
    EXPECT_EQ(Lignes(u"2026-03-14.log"_s).size(), 3);
    EXPECT_EQ(journal->ListerFichiers().Count(), 1);
    EXPECT_EQ(Lignes(u"2026-03-14.log"_s).size(), 4);
    // Freed, it writes what it kept.
    journal->Tracer(u"quatre"_s);
    journal.reset();
    EXPECT_EQ(Lignes(u"2026-03-14.log"_s),
              (QStringList{u"14/03/2026 09:26:53:589 : Trace activée"_s, u"14/03/2026 09:26:53:589 : une"_s,
                           u"14/03/2026 09:26:53:589 : deux"_s, u"14/03/2026 09:26:53:589 : trois"_s,
                           u"14/03/2026 09:26:53:589 : quatre"_s}));
}

} // namespace

} // namespace orv
