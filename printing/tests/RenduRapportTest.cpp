/*
 * Checks a generated report by two routes: one replays a recorded page into a small image and
 * counts dark pixels, the other writes a PDF and reads its words back with pdftotext. Both tests
 * start from the same fixture, whose setup generates the pages before either body runs. The report
 * gives its rectangles in the target's own units, so each test first converts them, to image
 * pixels or to PDF points, before comparing.
 */
#include "printing/ImprimableEssai.h"

#include "tests/support/Rendu.h"

#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv {
namespace {

// A generated report of three pages for one resource: header "Page n - base", the page number
// in the heading's reserved rectangle, three footer lines.
class RenduRapportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
        // A constant clock keeps whatever the report takes from it identical between runs.
        FRapport.Maintenant = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6)); };
        FRapport.Options.AvecDate = false;
        FRapport.Options.AvecBase = true;
        FRapport.Options.NomBase = QStringLiteral("base");
        FRapport.Options.Pied = {QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")};
        FTableau.LignesParBloc = 10;
        FTableau.UnBlocParPage = true;
        FRapport.AjouterImprimable(&FTableau);
        FRapport.AjouterSource(&FSource);
        FRapport.GenererPages();
        // The source is built with 30 and a block holds 10 rows, one block per page, so 30 / 10
        // gives 3 pages. A failure here also keeps the test body from running, and the bodies
        // index pages without checking.
        ASSERT_EQ(FRapport.NbPages(), 3);
    }

    // Counts pixels with a grey level below 128. Clipping to the image keeps pixel() in range, and
    // a zone wholly outside gives 0.
    int PixelsSombres(const QImage& AImage, const QRect& AZone) const
    {
        int n = 0;
        const QRect zone = AZone.intersected(AImage.rect());
        // QRect's bottom() and right() are inclusive, hence the <= in both loops.
        for (int y = zone.top(); y <= zone.bottom(); ++y)
            for (int x = zone.left(); x <= zone.right(); ++x)
                if (qGray(AImage.pixel(x, y)) < 128)
                    ++n;
        return n;
    }

    // Must stay declared before FRapport, which is constructed from it; members are built in
    // declaration order and destroyed in reverse.
    TCibleRapport FCible;
    TRapport FRapport{FCible};
    TImprimableTableauEssai FTableau;
    TSourceEssai FSource{QStringLiteral("Ressource"), 30};
};

TEST_F(RenduRapportTest, APageReplayedIntoAnImageInksItsHeaderRowsAndFooterOnly)
{
    const QSize page = FCible.TaillesPages[0];
    const double echelle = 0.25;
    QImage image((QSizeF(page) * echelle).toSize(), QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so the counts mean nothing without this fill.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        FCible.Pages[0]->Rejouer(painter, QTransform::fromScale(echelle, echelle));
    }
    // Applies the same scale as the replay. Coordinates are truncated: 250 * 0.25 = 62.5 becomes
    // 62.
    auto zone = [echelle](const TRectImp& R) {
        return QRect(int(R.Left * echelle), int(R.Top * echelle), int(R.Largeur() * echelle),
                     int(R.Hauteur() * echelle));
    };
    const QPoint o = FRapport.OriginePage();
    const QSize t = FRapport.TaillePage();
    EXPECT_GT(PixelsSombres(image, zone(FRapport.RectEntete())), 20);
    EXPECT_GT(PixelsSombres(image, zone(TRectImp{o.x(), o.y(), o.x() + t.width(), o.y() + t.height()})), 500);
    EXPECT_GT(PixelsSombres(image, zone(TRectImp{o.x(), o.y() + t.height(), o.x() + t.width(),
                                                 o.y() + t.height() + FRapport.HauteurReelPiedPage()})),
              20);
    // Nothing in the margins.
    EXPECT_EQ(PixelsSombres(image, QRect(0, 0, int(o.x() * echelle) - 2, image.height())), 0);
}

struct TMotPdf
{
    // Counts from 1, because LireMots increments it on each page tag before storing that page's
    // words.
    int Page = 0;
    QString Texte;
    QRectF Boite; // points
};

// Walks page tags and words in document order, so a word after the second page tag gets Page 2.
// Text is kept as written, with no entity decoding.
std::vector<TMotPdf> LireMots(const QString& AHtml)
{
    std::vector<TMotPdf> mots;
    int page = 0;
    static const QRegularExpression ligne(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = ligne.globalMatch(AHtml); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        mots.push_back({page, m.captured(5),
                        QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return mots;
}

TEST_F(RenduRapportTest, ThePdfReadsBackWithTheHeaderFooterAndNumbersInPlace)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext is missing: install poppler-utils (scripts/install-deps)";
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString pdf = dossier.filePath(QStringLiteral("rapport.pdf"));
    ASSERT_TRUE(FCible.EcrirePdf(pdf, QStringLiteral("Essai")));
    QProcess processus;
    // The final "-" sends the result to standard output, which is read below.
    processus.start(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Returns false on a timeout or a failed start, so the exit code is looked at only after this.
    ASSERT_TRUE(processus.waitForFinished(30000));
    ASSERT_EQ(processus.exitCode(), 0) << processus.readAllStandardError().toStdString();
    const std::vector<TMotPdf> mots = LireMots(QString::fromUtf8(processus.readAllStandardOutput()));
    // Returns the first match on the page, or null, so callers assert before dereferencing. The
    // pointer refers into mots.
    auto trouver = [&](int APage, const QString& ATexte) -> const TMotPdf* {
        for (const TMotPdf& m : mots)
            if (m.Page == APage && m.Texte == ATexte)
                return &m;
        return nullptr;
    };
    // A point is 1/72 inch: at a resolution of 300, 300 units become 72 points.
    const double pt = 72.0 / FCible.Resolution;
    // Kept as a named local so that it still exists when HauteurLigne() is called.
    const TConvertisseurCourant convertisseur(FCible.CreerConvertisseur()); // for the row height below
    auto enPoints = [pt](const TRectImp& R) {
        return QRectF(R.Left * pt, R.Top * pt, R.Largeur() * pt, R.Hauteur() * pt);
    };

    // "Page 3 - base" at the right end of the header band.
    const TMotPdf* base = trouver(3, QStringLiteral("base"));
    ASSERT_NE(base, nullptr);
    // Widened by 2 points per side for tolerance. The right-edge check takes those 2 off again: an
    // edge at 500 becomes 502, then 500.
    const QRectF entete = enPoints(FRapport.RectEntete()).adjusted(-2, -2, 2, 2);
    EXPECT_TRUE(entete.contains(base->Boite)) << base->Boite.x() << "," << base->Boite.y();
    EXPECT_NEAR(base->Boite.right(), entete.right() - 2, 3);
    const TMotPdf* tiret = trouver(3, QStringLiteral("-"));
    const TMotPdf* trois = trouver(3, QStringLiteral("3"));
    ASSERT_TRUE(tiret && trois);
    EXPECT_LT(trois->Boite.x(), tiret->Boite.x());
    EXPECT_LT(tiret->Boite.x(), base->Boite.x());

    // "2/3" in the reserved rectangle of page 2.
    const TMotPdf* numero = trouver(2, QStringLiteral("2/3"));
    ASSERT_NE(numero, nullptr);
    const QPoint o = FRapport.OriginePage();
    // Right-aligned to the body's edge within 3 points; the next check puts its top above the end
    // of the first row's height.
    EXPECT_NEAR(numero->Boite.right(), (o.x() + FRapport.TaillePage().width()) * pt, 3);
    EXPECT_LT(numero->Boite.y(), (o.y() + FTableau.HauteurLigne()) * pt);

    // Footer lines in order, above the maker's mention.
    const TMotPdf* alpha = trouver(1, QStringLiteral("Alpha"));
    const TMotPdf* bravo = trouver(1, QStringLiteral("Bravo"));
    const TMotPdf* charlie = trouver(1, QStringLiteral("Charlie"));
    const TMotPdf* mention = trouver(1, QStringLiteral("ORVENTA"));
    ASSERT_TRUE(alpha && bravo && charlie && mention);
    // y grows down the page, so a smaller value means a higher line.
    EXPECT_LT(alpha->Boite.y(), bravo->Boite.y());
    EXPECT_LT(bravo->Boite.y(), charlie->Boite.y());
    EXPECT_LT(charlie->Boite.y(), mention->Boite.y());
}

} // namespace
} // namespace orv
