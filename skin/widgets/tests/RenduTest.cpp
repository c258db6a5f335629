// The harness of the rendered checks checks itself: a capture is stable, and a change of one
// pixel is reported with the files that show it.

#include "tests/support/Rendu.h"

#include <QFile>
#include <QFontInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

using namespace orv;

namespace {

// Paints a small widget with a flat light background and centred text, then puts captures of it
// through the image comparison. Two captures with nothing changed between them must be equal. The
// first is saved as a temporary reference, against which an identical image, a one-pixel edit, a
// cropped copy and an absent file are compared in turn.
class DessinEssai : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xF5, 0xF5, 0xF5));
        p.setPen(Qt::black);
        p.setFont(QFont(QStringLiteral("Arial"), 9));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Liberation"));
    }
};

TEST(HarnaisRendu, CaptureStableEtEcartSignale)
{
    if (qEnvironmentVariable("ORV_MAJ_REFERENCES") == QLatin1String("1")) {
        GTEST_SKIP() << "les références se réécrivent : la comparaison n'est pas vérifiable";
    }
    ApplicationRendu();
    ASSERT_TRUE(PolicesRenduPresentes());
    // Arial is drawn as Liberation Sans, from the pinned fonts.
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Arial"))).family(), QStringLiteral("Liberation Sans"));

    DessinEssai widget;
    widget.resize(200, 60);
    const QImage premiere = Capturer(widget);
    const QImage seconde = Capturer(widget);
    ASSERT_EQ(premiere.size(), QSize(200, 60));
    EXPECT_EQ(premiere, seconde);

    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString reference = dossier.filePath(QStringLiteral("reference.png"));
    ASSERT_TRUE(premiere.save(reference, "PNG"));
    EXPECT_TRUE(ComparerImageReference(seconde, reference, QStringLiteral("harnais-identique")));

    // QImage shares its pixels until written to, so setPixel detaches this copy and seconde stays
    // as captured.
    QImage changee = seconde;
    changee.setPixel(3, 4, qRgb(0, 0, 255));
    // A difference image left by an earlier run would satisfy the checks below, so it is removed
    // before the comparison that has to write it.
    QFile::remove(CheminImageEcart(QStringLiteral("harnais-change")));
    const ::testing::AssertionResult resultat =
        ComparerImageReference(changee, reference, QStringLiteral("harnais-change"));
    ASSERT_FALSE(resultat);
    const std::string message = resultat.message();
    EXPECT_NE(message.find("1 pixels"), std::string::npos) << message;
    EXPECT_NE(message.find(CheminImageEcart(QStringLiteral("harnais-change")).toStdString()), std::string::npos)
        << message;
    const QImage ecart(CheminImageEcart(QStringLiteral("harnais-change")));
    ASSERT_FALSE(ecart.isNull());
    // The difference image paints the changed pixel pure red; (5, 4), which was not edited, must
    // not be.
    EXPECT_EQ(ecart.pixel(3, 4), qRgb(255, 0, 0));
    EXPECT_NE(ecart.pixel(5, 4), qRgb(255, 0, 0));
    EXPECT_EQ(QImage(CheminImageObtenue(QStringLiteral("harnais-change"))).pixel(3, 4), qRgb(0, 0, 255));

    // Within a tolerance the change passes; another size never does; nor a missing reference.
    EXPECT_TRUE(ComparerImageReference(changee, reference, QStringLiteral("harnais-tolere"), {255, 1}));
    // The crop keeps the edited pixel but is 100 wide against the reference's 200.
    EXPECT_FALSE(ComparerImageReference(changee.copy(0, 0, 100, 60), reference, QStringLiteral("harnais-taille")));
    EXPECT_FALSE(ComparerImageReference(changee, dossier.filePath(QStringLiteral("absente.png")),
                                        QStringLiteral("harnais-absente")));
}

} // namespace
