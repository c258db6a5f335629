#pragma once
// The lists' canvas over a painter: what a list and its column painters draw on screen.

#include "lists/model/Canvas.h"

#include <QRegion>

class QPainter;

namespace orv {

class TCanvasPainter : public TCanvas
{
public:
    // AZone: the part being painted (a paint event's region); empty for everything.
    explicit TCanvasPainter(QPainter& APainter, const QRegion& AZone = QRegion());

    void FillRect(const QRect& ARect) override;
    void Ligne(int AX1, int AY1, int AX2, int AY2) override;
    void TextOut(int AX, int AY, const QString& ATexte) override;
    void TextRect(QRect& ARect, const QString& ATexte, uint32_t AFormat) override;
    void Draw(int AX, int AY, const QImage& AImage) override;
    int LargeurTexte(const QString& ATexte) override;
    int HauteurTexte(const QString& ATexte) override;
    bool Intersecte(const QRect& ARect) const override;

    // The DT_ flags as Qt's alignment and text flags.
    static int FlagsQt(uint32_t AFormat);

private:
    void AppliquerPolice();

    QPainter& FPainter;
    QRegion FZone;
};

} // namespace orv
