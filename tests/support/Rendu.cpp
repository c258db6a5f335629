/*
 * Pins what a drawing depends on, then captures widgets and judges the captures against stored
 * images. FixerEnvironnementRendu must run before the application is created and
 * ApresDemarrageRendu after it; captures come later. ComparerReference only works out paths and
 * names, and ComparerImageReference does the rest: it rewrites the reference or compares, and
 * leaves image files when the comparison fails.
 */
#include "tests/support/Rendu.h"

#include "platform/graphique/HooksEcran.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orv {

void FixerEnvironnementRendu()
{
    // Qt reads its platform and scale variables while the application starts, so setting them
    // later would have no effect. The test is marked failed and the environment left untouched.
    if (QCoreApplication::instance() != nullptr) {
        ADD_FAILURE() << "l'environnement du rendu se fixe avant le démarrage de l'application";
        return;
    }
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + ORV_ECRAN_RENDU);
    // The desktop's default family changed: the screens' font is the program's own all the same.
    const bool autre = qgetenv("ORV_RENDU_POLICE_BUREAU") == "autre";
    // Any value but "autre", unset included, selects the usual configuration.
    qputenv("FONTCONFIG_FILE", autre ? ORV_FONTS_CONF_BUREAU_AUTRE : ORV_FONTS_CONF);
    // Each of these scales the captures or changes the font sizes in pixels.
    for (const char* variable :
         {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING",
          "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_FONT_DPI", "QT_USE_PHYSICAL_DPI", "QT_DEVICE_PIXEL_RATIO",
          "QT_STYLE_OVERRIDE", "GDK_SCALE", "GDK_DPI_SCALE", "FONTCONFIG_PATH"})
        qunsetenv(variable);
}

void ApresDemarrageRendu()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    AppliquerPoliceEcrans();
}

::testing::AssertionResult PolicesRenduPresentes()
{
    // Looks for the family by name because font matching would otherwise quietly substitute
    // another one, and every comparison would fail without saying why.
    if (QFontDatabase::families().contains(QStringLiteral("Liberation Sans")))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "la police Liberation Sans est absente : installer le paquet "
                                            "fonts-liberation2 (scripts/install-deps)";
}

QImage Capturer(QWidget& AWidget)
{
    // A widget that was never shown may not have received its final style and font yet.
    AWidget.ensurePolished();
    return AWidget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QColor Pixel(const QImage& AImage, int AX, int AY)
{
    // fromRgba keeps the alpha, which the QColor constructor taking a QRgb ignores.
    return QColor::fromRgba(AImage.pixel(AX, AY));
}

QString CheminImageObtenue(const QString& ANomEcart)
{
    return QStringLiteral(ORV_ECARTS_RENDU "/") + ANomEcart + QStringLiteral("-obtenue.png");
}

QString CheminImageEcart(const QString& ANomEcart)
{
    return QStringLiteral(ORV_ECARTS_RENDU "/") + ANomEcart + QStringLiteral("-ecart.png");
}

::testing::AssertionResult ComparerReference(const QImage& AImage, const QString& ADossier, const QString& ANom,
                                             TToleranceRendu ATolerance)
{
    const QString chemin =
        QStringLiteral(ORV_RACINE_SOURCES "/") + ADossier + QStringLiteral("/tests/references/") + ANom + ".png";
    // The slashes go so that the name stays a single file in one folder: "skin/widgets" and
    // "bouton" give "skin_widgets-bouton".
    QString nomEcart = ADossier + u'-' + ANom;
    nomEcart.replace(u'/', u'_');
    return ComparerImageReference(AImage, chemin, nomEcart, ATolerance);
}

::testing::AssertionResult ComparerImageReference(const QImage& AImage, const QString& ACheminReference,
                                                  const QString& ANomEcart, TToleranceRendu ATolerance)
{
    const QImage obtenue = AImage.convertToFormat(QImage::Format_ARGB32);
    // In this mode nothing is compared: the capture becomes the reference and the check succeeds
    // if it could be written.
    if (qEnvironmentVariable("ORV_MAJ_REFERENCES") == QLatin1String("1")) {
        QDir().mkpath(QFileInfo(ACheminReference).absolutePath());
        if (!obtenue.save(ACheminReference, "PNG"))
            return ::testing::AssertionFailure() << "référence non écrite : " << ACheminReference.toStdString();
        return ::testing::AssertionSuccess() << "référence réécrite : " << ACheminReference.toStdString();
    }
    const QImage reference(ACheminReference);
    // A missing file and an undecodable one both load as a null image.
    if (reference.isNull())
        return ::testing::AssertionFailure() << "référence absente ou illisible : " << ACheminReference.toStdString()
                                             << " (ORV_MAJ_REFERENCES=1 l'écrit)";
    const QImage attendue = reference.convertToFormat(QImage::Format_ARGB32);

    int differents = 0;
    // Stays null when the sizes differ, which is how the failure message below tells the two cases
    // apart.
    QImage ecart;
    if (attendue.size() == obtenue.size()) {
        ecart = QImage(attendue.size(), QImage::Format_ARGB32);
        for (int y = 0; y < attendue.height(); ++y)
            for (int x = 0; x < attendue.width(); ++x) {
                const QRgb a = attendue.pixel(x, y), o = obtenue.pixel(x, y);
                // The largest gap among the four channels, not their sum: (200,10,10) against
                // (203,10,9) at equal alpha gives 3, accepted with Canal = 3 and counted with
                // Canal = 2.
                const int d = std::max({std::abs(qRed(a) - qRed(o)), std::abs(qGreen(a) - qGreen(o)),
                                        std::abs(qBlue(a) - qBlue(o)), std::abs(qAlpha(a) - qAlpha(o))});
                if (d > ATolerance.Canal) {
                    ++differents;
                    ecart.setPixel(x, y, qRgb(255, 0, 0));
                } else {
                    // Fades the reference into the light half of the scale, 128 for black to 255
                    // for white, so the red pixels stand out.
                    const int gris = 128 + qGray(a) / 2;
                    ecart.setPixel(x, y, qRgb(gris, gris, gris));
                }
            }
        // Within tolerance, no file is written.
        if (differents <= ATolerance.Pixels)
            return ::testing::AssertionSuccess();
    }
    // Reached on a size mismatch or too many differing pixels; the folder may not exist before the
    // first failure.
    QDir().mkpath(QStringLiteral(ORV_ECARTS_RENDU));
    const QString cheminObtenue = CheminImageObtenue(ANomEcart);
    obtenue.save(cheminObtenue, "PNG");
    auto echec = ::testing::AssertionFailure();
    // Images of different sizes have no pixel-by-pixel diff, so only the dimensions are reported.
    if (ecart.isNull())
        echec << "taille " << obtenue.width() << "x" << obtenue.height() << " au lieu de " << attendue.width() << "x"
              << attendue.height();
    else {
        const QString cheminEcart = CheminImageEcart(ANomEcart);
        ecart.save(cheminEcart, "PNG");
        echec << differents << " pixels diffèrent de la référence ; écart : " << cheminEcart.toStdString();
    }
    return echec << " ; obtenue : " << cheminObtenue.toStdString()
                 << " ; référence : " << ACheminReference.toStdString();
}

} // namespace orv
