/*
 * Draws a button's glyph and caption and a dotted frame, and ties a caption's marked letter to an
 * action. The routines keep no state: positions come from the geometry model, and the caller owns
 * the painter and the shortcut pointer.
 */
#include "skin/widgets/KXbsUtils.h"

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/GeometrieControles.h"

#include <QFontMetrics>
#include <QPainter>
#include <QShortcut>

namespace orv {

void DessinerGlypheEtTexte(QPainter& ACanvas, const QRect& ARect, int AMargin, int ASpacing, int ALayout,
                           const QString& ACaption, const QImage& AGlyph, int ANbGlyphes, int AIndexGlyphe,
                           bool AEnfonce)
{
    const bool avecGlyphe = !AGlyph.isNull() && ANbGlyphes > 0;
    // A strip 64 wide with 4 glyphs gives 16 each, and glyph 2 is copied from x = 16.
    const int glypheW = avecGlyphe ? AGlyph.width() / ANbGlyphes : 0;
    const int glypheH = avecGlyphe ? AGlyph.height() : 0;
    // "&" marks the accelerator: drawn as an underline, as the system's buttons draw it.
    const QRect mesure =
        ACanvas.fontMetrics().boundingRect(QRect(0, 0, 0, 0), Qt::TextSingleLine | Qt::TextShowMnemonic, ACaption);
    TDispositionGlyphe d =
        CalculerDispositionGlyphe(ALayout, ARect, glypheW, glypheH, mesure.width(), mesure.height(), ASpacing, AMargin);
    if (AEnfonce) {
        ++d.TexteX;
        ++d.TexteY;
        ++d.GlypheX;
        ++d.GlypheY;
    }
    if (!ACaption.isEmpty()) {
        // The caption is centred in two spare pixels, one on each side of the measured text.
        const QRect texte(d.TexteX, d.TexteY, mesure.width() + 2, mesure.height());
        ACanvas.drawText(texte, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, ACaption);
    }
    // An index outside the strip draws no glyph, yet the layout has already kept its place.
    if (avecGlyphe && AIndexGlyphe >= 1 && AIndexGlyphe <= ANbGlyphes)
        ACanvas.drawImage(QPoint(d.GlypheX, d.GlypheY), AGlyph,
                          QRect((AIndexGlyphe - 1) * glypheW, 0, glypheW, glypheH));
}

void DessinerCadrePointille(QPainter& ACanvas, const QRect& ARect, TColor AColor, bool APremierAllume)
{
    const QColor couleur = VersQColor(AColor);
    for (const QPoint& p : PointsCadrePointille(ARect, APremierAllume))
        ACanvas.fillRect(QRect(p, QSize(1, 1)), couleur);
}

void MAJRaccourciLegende(QWidget& AControle, QPointer<QShortcut>& ARaccourci, const QString& ACaption,
                         std::function<void()> AAction)
{
    // Deleting clears the QPointer, so the early return below leaves it null. It is also null if
    // the control destroyed its child shortcut first.
    delete ARaccourci;
    const QKeySequence touche = QKeySequence::mnemonic(ACaption);
    if (touche.isEmpty())
        return;
    ARaccourci = new QShortcut(touche, &AControle);
    ARaccourci->setContext(Qt::WindowShortcut);
    // The control is the connection's context, so the action is not run once the control is gone.
    QObject::connect(ARaccourci, &QShortcut::activated, &AControle, std::move(AAction));
}

} // namespace orv
