#pragma once
// The endless gauge: a small rounded bar in which a train of squares, or of copies of a motif,
// slides one pixel every 10 ms and starts again from the left, for work whose length cannot be
// foreseen. It steps on a timer of the GUI thread, so it stands still while that thread is held
// by the work (the work's own refreshes let it go on); there is no painting thread to gate.

#include "platform/rtl/Couleur.h"
#include "skin/model/ReglesPatience.h"
#include "skin/widgets/KXArrondi.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

namespace orv {

class TKXGaugeInfinie : public QWidget, public TAvecArrondi
{
public:
    explicit TKXGaugeInfinie(QWidget* AParent = nullptr);

    // Starts and stops with its showing.
    bool StartAuto() const { return FStartAuto; }
    void SetStartAuto(bool AValue) { FStartAuto = AValue; }
    TColor Couleur() const { return FCouleur; }
    void SetCouleur(TColor AValue);
    TColor CouleurFond() const { return FCouleurFond; }
    void SetCouleurFond(TColor AValue);
    TColor CouleurTransparente() const { return FCouleurTransparente; }
    void SetCouleurTransparente(TColor AValue);
    int NbImage() const { return FAnimation.NbImage(); }
    // At least 1.
    void SetNbImage(int AValue);
    bool ChangeCouleurPicture() const { return FChangeCouleurPicture; }
    void SetChangeCouleurPicture(bool AValue);
    // The motif; an empty one draws squares in Couleur. Its height + 4 becomes the gauge's.
    const QImage& Image() const { return FImage; }
    void SetImage(const QImage& AImage);
    const QImage& Bande() const { return FBande; }

    void Demarrer();
    void Arreter();
    bool EnMarche() const { return FAnimation.EnMarche(); }
    int Position() const { return FAnimation.Position(); }
    // One step of the train, as the timer takes it.
    void Pas();
    QTimer& Minuterie() { return FMinuterie; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void RecolorerImage();
    void ImageModifiee();
    void ConstruireBande();

    bool FStartAuto = false;
    TColor FCouleur{0x0000FF};
    TColor FCouleurFond{0xFFFFFF};
    TColor FCouleurTransparente{0xFF00FF};
    bool FChangeCouleurPicture = false;
    // The motif as loaded: every recolouring starts from it, so that no tint drifts from one
    // colour to the next.
    QImage FImageChargee;
    QImage FImage;
    QImage FBande;
    TAnimationJauge FAnimation;
    QTimer FMinuterie;
    QPainterPath FRegion;
};

} // namespace orv
