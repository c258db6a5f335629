/*
 * Drives a small concrete journal through real files in temporary folders. The fixture fills a
 * folder with files of known size, makes a journal over it, and lists what remains, so each test
 * compares file names or bytes on disk with what it expects. The tests cover the size budget, the
 * listing and deletion of files by name, the reopening of a deleted file, and the lookup of
 * journals by name. That lookup is shared by the whole process, so each test gives its journals a
 * name of its own.
 */
#include "serialisation/CustomJournal.h"

#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv {

namespace {

// Writes each line as it comes, into the file its test names.
class TJournalEssai : public TCustomJournal
{
public:
    using TCustomJournal::TCustomJournal;
    QString FichierCourant;

    void Ecrire(const QString& ALigne) override { EcrireLigne(ALigne); }
    QString GetTypeMime() override { return QStringLiteral("text/plain"); }
    QString GetNomFichierCourant() override
    {
        // With no name set, the base class chooses the file, as the deletion test needs; the
        // budget test sets one to force a new file.
        return FichierCourant.isEmpty() ? TCustomJournal::GetNomFichierCourant() : FichierCourant;
    }
};

using Journal = TObjetPossede<TJournalEssai>;

struct DossierJournal
{
    // Removed with its content when the fixture dies, so tests declare the fixture before the
    // journal: the journal is then destroyed first.
    QTemporaryDir Dossier;

    QString Chemin(const QString& ANom) const { return Dossier.filePath(ANom); }
    void Remplir(const QString& ANom, qsizetype ATaille) const
    {
        QFile f(Chemin(ANom));
        // A failed ASSERT leaves only this method, not the test that called it, which would then
        // fail on its file list.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(ATaille, 'x'));
    }
    // Sorted by name and without folders, so expected lists must be in name order.
    QStringList Fichiers() const { return QDir(Dossier.path()).entryList(QDir::Files, QDir::Name); }
    Journal Creer(const QString& ANom, int32_t ATailleMaxMo) const
    {
        // The orv:: prefix is needed because the member Creer hides the free function of the same
        // name.
        return Journal(
            orv::Creer<TJournalEssai>(ANom, Chemin(QStringLiteral("journal.log")), true, ATailleMaxMo, true));
    }
};

constexpr qsizetype UnMo = qsizetype(1) << 20;

} // namespace

TEST(CustomJournal, ANewFileMakesRoomByDeletingTheFirstNamesOverTheBudget)
{
    struct Cas
    {
        int32_t BudgetMo;
        // What is left after one line is written, d.log included.
        QStringList Restants;
    };
    // 4096 MB must stay a budget of 4 GB, not wrap to nothing and empty the folder.
    const Cas cas[] = {
        {2, {"b.log", "c.log", "d.log"}},
        {0, {"a.log", "b.log", "c.log", "d.log"}},
        {4096, {"a.log", "b.log", "c.log", "d.log"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.BudgetMo);
        DossierJournal d;
        // Filled out of name order, so that a.log going first shows that names decide and not age.
        // With 2 MB allowed, the three files hold 3 MB; deleting a.log leaves exactly 2 MB, which
        // is accepted.
        d.Remplir(QStringLiteral("c.log"), UnMo);
        d.Remplir(QStringLiteral("a.log"), UnMo);
        d.Remplir(QStringLiteral("b.log"), UnMo);
        Journal j = d.Creer(QStringLiteral("purge"), c.BudgetMo);
        // Set before the first line, so journal.log is never made and d.log is the new file that
        // triggers the deletion.
        j->FichierCourant = d.Chemin(QStringLiteral("d.log"));
        j->Tracer(QStringLiteral("ligne"));
        EXPECT_EQ(d.Fichiers(), c.Restants);
    }
}

TEST(CustomJournal, TheBudgetIsCountedInSixtyFourBits)
{
    DossierJournal d;
    Journal j = d.Creer(QStringLiteral("budget"), 4096);
    // 4096 shifted by 20 is 4294967296, one more than 32 bits can hold.
    EXPECT_EQ(j->BudgetOctets(), uint64_t(4096) << 20);
    // A negative size counts as 0, the value that deletes nothing in the test above.
    j->SetTailleMaxMo(-1);
    EXPECT_EQ(j->BudgetOctets(), 0u);
}

TEST(CustomJournal, TheListingNamesOnlyTheJournalsFilesAndOnlyThoseCanBeReachedOrDeleted)
{
    DossierJournal d;
    d.Remplir(QStringLiteral("2024-02.log"), 1);
    d.Remplir(QStringLiteral("2024-01.log"), 1);
    d.Remplir(QStringLiteral("autre.txt"), 1);
    // A folder bearing the journal's extension must be neither listed nor deleted.
    ASSERT_TRUE(QDir(d.Dossier.path()).mkdir(QStringLiteral("dossier.log")));
    QTemporaryDir ailleurs;
    const QString dehors = ailleurs.filePath(QStringLiteral("garde.log"));
    {
        QFile f(dehors);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Journal j = d.Creer(QStringLiteral("liste"), 0);
    const TypeEnsembleString noms = j->ListerFichiers();
    ASSERT_EQ(noms.Count(), 2);
    EXPECT_EQ(noms[0], QStringLiteral("2024-01"));
    EXPECT_EQ(noms[1], QStringLiteral("2024-02"));
    EXPECT_EQ(j->GetCheminFichier(QStringLiteral("2024-01")), d.Chemin(QStringLiteral("2024-01.log")));

    // The first two would reach garde.log in the other folder once the extension is added, by a
    // full path and by a relative one. The others are a parent folder, a folder, a file with
    // another extension, and an empty name.
    const QString horsListe[] = {
        ailleurs.filePath(QStringLiteral("garde")),
        QStringLiteral("../") + QFileInfo(ailleurs.path()).fileName() + QStringLiteral("/garde"),
        QStringLiteral(".."),
        QStringLiteral("dossier"),
        QStringLiteral("autre"),
        QString(),
    };
    for (const QString& nom : horsListe) {
        SCOPED_TRACE(nom.toStdString());
        EXPECT_THROW(j->GetCheminFichier(nom), EArgumentException);
        // Unlike GetCheminFichier, this must ignore an unlisted name: an exception here would fail
        // the test.
        j->SupprimerFichier(nom);
    }
    EXPECT_TRUE(QFile::exists(dehors));
    EXPECT_TRUE(QDir(d.Chemin(QStringLiteral("dossier.log"))).exists());
    EXPECT_EQ(d.Fichiers().size(), 3);
    j->SupprimerFichier(QStringLiteral("2024-01"));
    EXPECT_EQ(d.Fichiers(), QStringList({"2024-02.log", "autre.txt"}));
}

TEST(CustomJournal, DeletingTheFileBeingWrittenClosesItAndTheNextLineMakesItAgain)
{
    DossierJournal d;
    Journal j = Journal(
        Creer<TJournalEssai>(QStringLiteral("courant"), d.Chemin(QStringLiteral("sous/jour.log")), true, 0, true));
    j->Tracer(QStringLiteral("un"));
    ASSERT_TRUE(QFile::exists(d.Chemin(QStringLiteral("sous/jour.log"))));
    // Names are given without their extension, as the listing returns them.
    j->SupprimerFichier(QStringLiteral("jour"));
    EXPECT_FALSE(QFile::exists(d.Chemin(QStringLiteral("sous/jour.log"))));
    j->Tracer(QStringLiteral("deux"));
    j->SetActif(false);
    j->Tracer(QStringLiteral("trois"));
    QFile f(d.Chemin(QStringLiteral("sous/jour.log")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // "un" went with the deleted file and "trois" came after the journal was made inactive, so one
    // line remains.
    EXPECT_EQ(f.readAll(), QByteArray("deux\r\n"));
}

TEST(CustomJournal, ASecondJournalOfTheSameNameTakesThePlaceAndStaysWhenTheFirstGoes)
{
    DossierJournal d;
    Journal premier = d.Creer(QStringLiteral("double"), 0);
    EXPECT_EQ(TCustomJournal::Trouver(QStringLiteral("double")), premier.get());
    Journal second = d.Creer(QStringLiteral("double"), 0);
    EXPECT_EQ(TCustomJournal::Trouver(QStringLiteral("double")), second.get());
    // The first journal no longer holds the name, so its destruction must leave the second one's
    // entry alone.
    premier.reset();
    EXPECT_EQ(TCustomJournal::Trouver(QStringLiteral("double")), second.get());
    second.reset();
    EXPECT_EQ(TCustomJournal::Trouver(QStringLiteral("double")), nullptr);
    // A null journal is accepted and the call does nothing, so callers can pass the result of
    // Trouver unchecked.
    TCustomJournal::TracerFmt(nullptr, QStringLiteral("%s"), {QStringLiteral("rien")});
}

} // namespace orv
