#pragma once
// The private drawing routines of the skinned buttons, bars, panels and tabs: a glyph with its
// caption, and the dotted focus frame; the caption's accelerator the drawn controls share.

#include "platform/rtl/Couleur.h"
#include "platform/rtl/ResourceString.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>

class QPainter;
class QShortcut;
class QWidget;

namespace orv {

// Texts of the edit's context menu.
ORV_RESOURCESTRING(KXbsUtils_RS_Annuler, u"Annuler")
ORV_RESOURCESTRING(KXbsUtils_RS_Couper, u"Couper")
ORV_RESOURCESTRING(KXbsUtils_RS_Copier, u"Copier")
ORV_RESOURCESTRING(KXbsUtils_RS_Coller, u"Coller")
ORV_RESOURCESTRING(KXbsUtils_RS_Supprimer, u"Supprimer")
ORV_RESOURCESTRING(KXbsUtils_RS_SelectionnerTout, u"Sélectionner tout")

// Glyph number AIndexGlyphe (from 1) of a strip of ANbGlyphes, and the caption, placed by
// CalculerDispositionGlyphe; pressed, both move by a pixel right and down.
void DessinerGlypheEtTexte(QPainter& ACanvas, const QRect& ARect, int AMargin, int ASpacing, int ALayout,
                           const QString& ACaption, const QImage& AGlyph, int ANbGlyphes, int AIndexGlyphe,
                           bool AEnfonce);

// A one-pixel dotted outline (the column x = Right and the row y = Bottom included).
void DessinerCadrePointille(QPainter& ACanvas, const QRect& ARect, TColor AColor, bool APremierAllume);

// The accelerator of ACaption's "&" letter, in AControle's window, running AAction; the previous
// one goes first, so that a caption that lost its mark answers no key.
void MAJRaccourciLegende(QWidget& AControle, QPointer<QShortcut>& ARaccourci, const QString& ACaption,
                         std::function<void()> AAction);

} // namespace orv
