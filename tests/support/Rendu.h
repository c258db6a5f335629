#pragma once
// The rendered checks: a widget captured with QWidget::grab(), probed pixel by pixel, or compared
// with a PNG reference in <folder>/tests/references/. Fonts, hinting and scale change many
// pixels of a capture from one machine to another, so the environment is pinned before the
// application starts: offscreen, the Liberation fonts alone through a fontconfig file of the
// build, no scale or DPI variables, the Fusion style, Arial drawn as Liberation Sans.
//
// A reference is matched exactly unless the test gives a tolerance. On a mismatch the obtained
// image and a diff image (differing pixels in red over the faded reference) are written under
// the build tree and their paths printed. ORV_MAJ_REFERENCES=1 rewrites the references instead:
// look at each before committing it.

#include "tests/support/ApplicationGuiEssai.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

class QWidget;

namespace orv {

// Before the application exists; a test that comes too late fails.
void FixerEnvironnementRendu();
// Once it exists: the style and the font substitution.
void ApresDemarrageRendu();

// The shared GUI application of a test program, started in the pinned environment.
inline TApplication& ApplicationRendu()
{
    static TApplication& application = []() -> TApplication& {
        FixerEnvironnementRendu();
        TApplication& a = ApplicationGuiEssai();
        ApresDemarrageRendu();
        return a;
    }();
    return application;
}

// Fails naming the package to install when the fonts the checks are drawn with are missing.
::testing::AssertionResult PolicesRenduPresentes();

// The widget as it paints itself, in 32-bit ARGB.
QImage Capturer(QWidget& AWidget);
QColor Pixel(const QImage& AImage, int AX, int AY);

// Per channel, the difference a pixel may have, and how many pixels may go beyond it.
struct TToleranceRendu
{
    int Canal = 0;
    int Pixels = 0;
};

// Against <sources>/<ADossier>/tests/references/<ANom>.png (ADossier: "skin/widgets").
::testing::AssertionResult ComparerReference(const QImage& AImage, const QString& ADossier, const QString& ANom,
                                             TToleranceRendu ATolerance = {});
// Against the reference at ACheminReference; the obtained and diff files, on a mismatch, are
// named after ANomEcart.
::testing::AssertionResult ComparerImageReference(const QImage& AImage, const QString& ACheminReference,
                                                  const QString& ANomEcart, TToleranceRendu ATolerance = {});
// Where the obtained and diff files of ANomEcart go.
QString CheminImageObtenue(const QString& ANomEcart);
QString CheminImageEcart(const QString& ANomEcart);

} // namespace orv
