/*
 * Checks a list of text lines that is also a small text buffer: it loads and saves CR LF text,
 * replaces a UTF-8 file, and measures, moves and deletes by line and column. Lines count from 0
 * and columns from 1, and a line break has no length. The file tests look at the raw bytes and at
 * what remains in the folder, and the retry test runs on a fake clock with a simulated disk
 * failure.
 */
#include "foundation/KXStringList.h"
#include "platform/rtl/Exceptions.h"
#include "platform/stream/FileStream.h"
#include "platform/tests/HorlogeEssaisFactice.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace orv {

using namespace Qt::StringLiterals;

TEST(KXStringList, TextFormAndUtf8File)
{
    TKXStringList liste;
    liste.LoadFromString(u"un\r\ndeux\r\n"_s);
    // The line end after "deux" opens an empty third line, which is what lets saving give back the
    // same text. An empty text likewise loads as one empty line, not as none.
    EXPECT_EQ(liste, (QStringList{u"un"_s, u"deux"_s, QString()}));
    EXPECT_EQ(liste.SaveToString(), u"un\r\ndeux\r\n"_s);
    liste.LoadFromString(QString());
    EXPECT_EQ(liste, QStringList{QString()});

    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString fichier = dossier.filePath(u"liste.txt"_s);
    liste = TKXStringList{u"été"_s, u"b"_s};
    liste.SaveToFile(fichier);
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte order mark, and CR LF stands between lines but not after
    // the last.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF"
                                      "\xC3\xA9t\xC3\xA9\r\nb"));
    f.close();

    // Replacing an existing file.
    liste = TKXStringList{u"nouveau"_s};
    EXPECT_TRUE(liste.SauverEnFichierUTF8(fichier));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBFnouveau"));
    // Replacing must leave no working file beside the list.
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files), QStringList{u"liste.txt"_s});

    EXPECT_THROW(liste.SaveToFile(dossier.filePath(u"absent/liste.txt"_s)), EFCreateError);
}

TEST(KXStringList, AFileThatCannotBeReplacedIsRetriedWithinTheBound)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString fichier = dossier.filePath(u"liste.txt"_s);
    const TKXStringList ancienne{u"ancien"_s};
    ancienne.SaveToFile(fichier);
    struct Cas
    {
        const char* Nom;
        // After which pause the disk works again; 0: never.
        size_t ReparationApres;
        bool Sauvee;
    };
    const Cas cas[] = {{"réparé après deux pauses", 2, true}, {"jamais réparé", 0, false}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        THorlogeEssaisFactice horloge;
        // A flush that fails keeps the new content from replacing the file.
        DefinirPanneDisque(TypePanneDisque{.EchecSynchronisation = true});
        // Runs on the fake clock's pauses, so the disk can recover in the middle of the retries:
        // with 2, the failure is lifted at the second pause.
        horloge.ApresPause = [&](size_t APauses) {
            if (APauses == c.ReparationApres)
                DefinirPanneDisque(std::nullopt);
        };
        const bool sauvee = TKXStringList{u"nouveau"_s}.SauverEnFichierUTF8(fichier);
        // In the row that is never repaired the failure is still set here and would hit the
        // restoring save at the end of the loop.
        DefinirPanneDisque(std::nullopt);
        EXPECT_EQ(sauvee, c.Sauvee);
        EXPECT_LE(horloge.TotalPauses(), TEssaisBornes::AttenteMaximale);
        QFile f(fichier);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The literal is split before "ancien" because its "a" is a hexadecimal digit and would be
        // read as part of the \xBF escape.
        EXPECT_EQ(f.readAll(), c.Sauvee ? QByteArray("\xEF\xBB\xBFnouveau")
                                        : QByteArray("\xEF\xBB\xBF"
                                                     "ancien"));
        // Puts the old content back, so that the next row can tell a kept file from a replaced
        // one.
        ancienne.SaveToFile(fichier);
    }
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"liste.txt"_s});
}

TEST(KXStringList, DistancesBetweenPositions)
{
    const TKXStringList liste{u"abc"_s, u"de"_s, QString(), u"fghi"_s};
    const struct
    {
        // From 0,2 to 1,2 there are "b", "c" and "d", so 3. A line past the end counts as the end
        // of the text: 0,1 to 9,1 gives 3 + 2 + 0 + 4 = 9.
        int L1, C1, L2, C2, Distance;
    } cas[] = {
        {0, 1, 0, 3, 2}, {0, 3, 0, 1, -2}, {0, 2, 1, 2, 3}, {1, 2, 0, 2, -3}, {0, 4, 1, 1, 0},
        {0, 1, 3, 5, 9}, {0, 1, 9, 1, 9},  {1, 1, 3, 1, 2}, {2, 1, 3, 3, 2},  {3, 5, 3, 5, 0},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(liste.DistanceEntrePositions(c.L1, c.C1, c.L2, c.C2), c.Distance)
            << c.L1 << ',' << c.C1 << " -> " << c.L2 << ',' << c.C2;
    }
}

TEST(KXStringList, MovingPositionsAcrossLines)
{
    const TKXStringList liste{u"abc"_s, u"de"_s, QString(), u"fghi"_s};
    const struct
    {
        int L, C, Delta;
        // Fait is the signed distance really covered: -50 from 3,2 stops at the start after -6.
        // Moving 3 from 0,1 lands on 1,1 and not on the equivalent 0,4.
        int LFin, CFin, Fait;
    } cas[] = {
        {0, 1, 2, 0, 3, 2},   {0, 1, 3, 1, 1, 3},    {0, 1, 5, 3, 1, 5},   {0, 1, 9, 3, 5, 9}, {0, 1, 50, 3, 5, 9},
        {3, 5, -9, 0, 1, -9}, {3, 2, -50, 0, 1, -6}, {1, 1, -1, 0, 3, -1}, {9, 1, 4, 3, 5, 4}, {0, 2, 0, 0, 2, 0},
    };
    for (const auto& c : cas) {
        int ligne = c.L, colonne = c.C;
        EXPECT_EQ(liste.DeplacerPosition(ligne, colonne, c.Delta), c.Fait) << c.L << ',' << c.C << " + " << c.Delta;
        EXPECT_EQ(ligne, c.LFin) << c.L << ',' << c.C << " + " << c.Delta;
        EXPECT_EQ(colonne, c.CFin) << c.L << ',' << c.C << " + " << c.Delta;
        // What was moved is the distance between the two places.
        if (c.L < int(liste.size())) {
            EXPECT_EQ(liste.DistanceEntrePositions(c.L, c.C, ligne, colonne), c.Fait);
        }
    }
    // An empty last line: the end of the text is its column 1.
    const TKXStringList finVide{u"ab"_s, QString()};
    int ligne = 0, colonne = 1;
    EXPECT_EQ(finVide.DeplacerPosition(ligne, colonne, 5), 2);
    EXPECT_EQ(ligne, 1);
    EXPECT_EQ(colonne, 1);
}

TEST(KXStringList, DeletingSections)
{
    const struct
    {
        // The count leaves out line breaks: 0,4 to 1,1 joins two lines and answers 0, while 0,2 to
        // 2,3 removes "bc", "de" and "fg", so 6. An end before the start changes nothing.
        int L1, C1, L2, C2;
        QStringList Apres;
        int Supprimes;
    } cas[] = {
        {0, 2, 0, 3, {u"ac"_s, u"de"_s, u"fghi"_s}, 1},  {0, 2, 2, 3, {u"ahi"_s}, 6},
        {0, 4, 1, 1, {u"abcde"_s, u"fghi"_s}, 0},        {1, 1, 9, 1, {u"abc"_s, QString()}, 6},
        {0, 1, 0, 1, {u"abc"_s, u"de"_s, u"fghi"_s}, 0}, {2, 2, 1, 1, {u"abc"_s, u"de"_s, u"fghi"_s}, 0},
    };
    for (const auto& c : cas) {
        TKXStringList liste{u"abc"_s, u"de"_s, u"fghi"_s};
        EXPECT_EQ(liste.SupprimerSection(c.L1, c.C1, c.L2, c.C2), c.Supprimes) << c.L1 << ',' << c.C1;
        EXPECT_EQ(QStringList(liste), c.Apres) << c.L1 << ',' << c.C1;
    }
}

} // namespace orv
