/*
 * Sizes controls to their text and draws gradients, hatching and captions. The sizing methods
 * first apply a fixed font and height when ASelonCharte asks for it, then measure with the font
 * the control ends up with, so that order matters. The drawing methods get their bands and hatch
 * segments from the geometry functions and turn them into fills.
 */
#include "skin/widgets/KXUtilitairesAffichage.h"

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/GeometrieControles.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

namespace orv {

TMesureurTexte MesureurPolice(const QFont& AFont)
{
    // The metrics are held by value inside the callable, so it stays usable after AFont is gone.
    return [mesures = QFontMetrics(AFont)](const QString& ATexte) { return mesures.horizontalAdvance(ATexte); };
}

void TKXRetaillageObjet::RetaillerComboFonctionContenu(QComboBox& ACombo, bool ASelonCharte)
{
    if (ASelonCharte) {
        QFont police(QStringLiteral("Arial"), 8);
        police.setBold(true);
        ACombo.setFont(police);
        ACombo.setFixedHeight(20);
    }
    const QFontMetrics mesures(ACombo.font());
    // With no item selected, the text shown may not be among the items the loop measures, so its
    // width starts the maximum.
    int largeur = ACombo.currentIndex() == -1 ? mesures.horizontalAdvance(ACombo.currentText()) : 0;
    for (int i = 0; i < ACombo.count(); ++i)
        largeur = std::max(largeur, mesures.horizontalAdvance(ACombo.itemText(i)));
    // The widest text plus 25 fixed pixels: a text of 80 gives a combo of 105.
    ACombo.setFixedWidth(25 + largeur);
}

void TKXRetaillageObjet::RetaillerBoutonPourTexte(QPushButton& ABouton, const QString& ATexte, bool ASelonCharte)
{
    if (ASelonCharte) {
        ABouton.setFont(QFont(QStringLiteral("Arial"), 8));
        ABouton.setFixedHeight(HauteurBoutonCharte);
    }
    ABouton.setFixedWidth(LargeurBoutonPourTexte(LargeurTexteSelonPolice(ABouton.font(), ATexte), ASelonCharte));
}

int TKXRetaillageObjet::LargeurTexteSelonPolice(const QFont& AFont, const QString& ATexte)
{
    return QFontMetrics(AFont).horizontalAdvance(ATexte);
}

int TKXRetaillageObjet::HauteurTexteSelonPolice(const QFont& AFont, const QString& ATexte)
{
    return QFontMetrics(AFont).boundingRect(ATexte).height();
}

void TKXDessinerObjet::DrawGradient(QPainter& ACanvas, const QRect& ARect, bool AHorizontal,
                                    const std::vector<TColor>& ACouleurs)
{
    // Only the size of ARect is used: the fills start at the canvas origin.
    const int w = ARect.width(), h = ARect.height();
    if (ACouleurs.empty() || w <= 0 || h <= 0)
        return;
    if (ACouleurs.size() == 1) {
        ACanvas.fillRect(QRect(0, 0, w, h), VersQColor(ACouleurs.front()));
        return;
    }
    // Band i blends colour i into colour i + 1, so the loop needs at most one band fewer than
    // there are colours: two bands for three colours.
    const std::vector<TBandeDegrade> bandes = BandesDegrade(AHorizontal ? w : h, int(ACouleurs.size()));
    for (size_t i = 0; i < bandes.size(); ++i) {
        const TBandeDegrade& b = bandes[i];
        if (b.Fin <= b.Debut)
            continue;
        const QRect bande = AHorizontal ? QRect(b.Debut, 0, b.Fin - b.Debut, h) : QRect(0, b.Debut, w, b.Fin - b.Debut);
        QLinearGradient degrade(AHorizontal ? QPointF(b.Debut, 0) : QPointF(0, b.Debut),
                                AHorizontal ? QPointF(b.Fin, 0) : QPointF(0, b.Fin));
        degrade.setColorAt(0, VersQColor(ACouleurs[i]));
        degrade.setColorAt(1, VersQColor(ACouleurs[i + 1]));
        ACanvas.fillRect(bande, degrade);
    }
}

void TKXDessinerObjet::DessinerHachures(QImage& AImage, const QRect& ARect, unsigned AEspacement, unsigned AEpaisseur,
                                        TColor ACouleur)
{
    const QRect zone = ARect.intersected(AImage.rect());
    if (zone.isEmpty())
        return;
    QPainter p(&AImage);
    const QColor couleur = VersQColor(ACouleur);
    // Rows are counted from the top of ARect, not of the visible zone, so clipping does not shift
    // the pattern: with a top of -3, image row 0 takes pattern row 3.
    for (int y = ARect.top(); y <= ARect.bottom(); ++y)
        for (const TSegmentHachure& s : SegmentsHachure(y - ARect.top(), ARect.width(), AEspacement, AEpaisseur))
            p.fillRect(QRect(ARect.left() + s.Debut, y, s.Longueur, 1).intersected(zone), couleur);
}

void TKXEcrireTexte::AfficherChaineDansCanvas(QPainter& ACanvas, const QRect& ARect, const QString& AText, int AFlags)
{
    QRect rect = ARect;
    int flags = AFlags;
    const int largeurTexte = ACanvas.fontMetrics().horizontalAdvance(AText);
    // Centred text too wide for the rectangle would overflow on both sides, so it is left-aligned
    // instead, with 3 pixels taken off each side. At a width of 100, a text of 97 stays centred
    // (101 < 101 is false) and one of 98 switches (101 < 102).
    if ((flags & Qt::AlignHCenter) != 0 && rect.width() + 1 < largeurTexte + 4) {
        rect.adjust(3, 0, -3, 0);
        flags &= ~int(Qt::AlignHCenter);
        flags |= Qt::AlignLeft;
    }
    if ((flags & Qt::TextWordWrap) == 0)
        flags |= Qt::TextSingleLine;
    // Saving and restoring gives the caller back its own background mode.
    ACanvas.save();
    ACanvas.setBackgroundMode(Qt::TransparentMode);
    ACanvas.drawText(rect, flags, AText);
    ACanvas.restore();
}

} // namespace orv
