#pragma once
// The private drawing routines of the skinned buttons, bars, panels and tabs: a glyph with its
// caption, and the dotted focus frame.

#include "platform/rtl/Couleur.h"
#include "platform/rtl/ResourceString.h"

#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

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
                           const QString& ACaption, const QImage& AGlyph, int ANbGlyphes, int AIndexGlyphe, bool AEnfonce);

// A one-pixel dotted outline (the column x = Right and the row y = Bottom included).
void DessinerCadrePointille(QPainter& ACanvas, const QRect& ARect, TColor AColor, bool APremierAllume);

} // namespace orv
