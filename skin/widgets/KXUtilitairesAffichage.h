#pragma once
// Drawing and text routines shared by the skinned controls: sizing a button or a combo to its
// text, gradients, hatching, text in a rectangle and texts cut to a width. The rules live in
// skin/model (GeometrieControles, MesuresTexte); these draw them with a painter.

#include "platform/rtl/Couleur.h"
#include "skin/model/MesuresTexte.h"

#include <QFont>
#include <QRect>
#include <vector>

class QComboBox;
class QImage;
class QPainter;
class QPushButton;

namespace orv {

class TKXRetaillageObjet
{
public:
    // By the house chart: Arial 8 bold, height 20. Width: 25 + the widest item (and the text
    // when no item is chosen).
    static void RetaillerComboFonctionContenu(QComboBox& ACombo, bool ASelonCharte);
    // By the house chart: Arial 8, height 26, the text's width + 30, never below 75.
    static void RetaillerBoutonPourTexte(QPushButton& ABouton, const QString& ATexte, bool ASelonCharte);
    static int LargeurTexteSelonPolice(const QFont& AFont, const QString& ATexte);
    static int HauteurTexteSelonPolice(const QFont& AFont, const QString& ATexte);
};

// The width of texts in a font, for the cutting rules.
TMesureurTexte MesureurPolice(const QFont& AFont);

class TKXDessinerObjet
{
public:
    // Colour i to colour i + 1 over each band of ARect (its size only: the bands start at the
    // painter's origin). One colour fills the rectangle; none draws nothing.
    static void DrawGradient(QPainter& ACanvas, const QRect& ARect, bool AHorizontal,
                             const std::vector<TColor>& ACouleurs);
    // Hatching in ACouleur over ARect of the image; spacing and thickness 0 paint nothing.
    static void DessinerHachures(QImage& AImage, const QRect& ARect, unsigned AEspacement, unsigned AEpaisseur,
                                 TColor ACouleur);
};

class TKXEcrireTexte
{
public:
    // Text in a rectangle on a clear background, no accelerator marks; one line unless
    // AFlags asks for word wrap. A centred text wider than the rectangle is drawn from 3 pixels
    // inside its left edge instead.
    static void AfficherChaineDansCanvas(QPainter& ACanvas, const QRect& ARect, const QString& AText, int AFlags);
};

} // namespace orv
