#pragma once
// The small borderless window that follows the mouse: the ghost of the rows a list drags (a
// label coloured by whether the drop is possible) and the information bubble with a pointer. Its
// placement and the bubble's outline are the model's rules; this is their window.

#include "skin/model/ReglesFenetres.h"

#include <QFontMetrics>
#include <QWidget>

namespace orv {

class TFantome : public QWidget
{
public:
    explicit TFantome(QWidget* AParent = nullptr);

    // Set by the creator after creation.
    bool FMultiLigne = false; // several lines with word breaks; plain style framed white top-left
    bool FAvecPointe = false; // a pointer at a bottom corner, several lines
    bool FSansCadre = false;  // no frame round a single line; placed at the point's height
    bool FBulle = false;      // rounded region, own painting, placed on the nearest monitor
    bool FAncreEnBas = false; // when the bubble resizes itself its bottom edge stays

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& ACaption);
    void SetCouleurs(const QColor& AFond, const QColor& ATexte);
    QColor Fond() const { return FFond; }
    QColor CouleurTexte() const { return FTexte; }

    // Set by the placement: the pointer at the bottom-right corner rather than the bottom-left.
    bool PointeADroite() const { return FPointeADroite; }
    void SetPointeADroite(bool AValeur);

    // The size the text asks for with several lines (or in a bubble); the window takes it when
    // placed or shown rather than in the middle of its own paint.
    void AjusterAuTexte();
    // The window's region as the bubble's outline; the whole rectangle otherwise.
    QPainterPath Contour() const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    QSize MesurerTexte() const;
    void PeindreLigne(QPainter& APainter);
    void AppliquerRegion();

    QString FCaption;
    QColor FFond;
    QColor FTexte;
    bool FPointeADroite = false;
    bool FRegionAJour = true;
};

// The widest line of the text (lines split at CR LF); 0 without metrics.
int LargeurMaxLignes(const QFontMetrics* AMetriques, const QString& ATexte);

// Near the screen point, the width following the text; a bubble keeps to the monitor nearest the
// point, a ghost to the desktop.
void PositionnerFantome(TFantome& AFantome, QPoint APoint, bool AAjuster);
// The same within the limits given, for use without a screen.
void PositionnerFantomeDans(TFantome& AFantome, QPoint APoint, bool AAjuster, const TRectE& ALimites);
// Placed without adjusting, then yellow with black text when the drop point lies in the target's
// rectangle (0, 0, width, height), red with white text otherwise.
void PositionnerFantomeSurCible(TFantome& AFantome, QPoint APoint, QPoint ADepot, int ALargeur, int AHauteur);
void PositionnerFantomeSurCibleDans(TFantome& AFantome, QPoint APoint, QPoint ADepot, int ALargeur, int AHauteur,
                                    const TRectE& ALimites);

// Hides and frees the window when there is one and clears the variable.
void LibererFiche(TFantome*& AFiche);

} // namespace orv
