#pragma once
// The flat image button: a small control drawn from a strip of six pictures, one per state
// (normal, disabled, pressed, down, mouse over, down with the mouse over), that works as a push
// button or as a toggle in a group of the same GroupIndex under one parent.

#include "platform/rtl/Couleur.h"
#include "skin/model/KXPNGImage.h"
#include "skin/widgets/KXTransmetteurActivation.h"

#include <QFont>
#include <QImage>
#include <QWidget>
#include <memory>

namespace orv {

class TKXFlatBoutonImage : public QWidget
{
public:
    explicit TKXFlatBoutonImage(QWidget* AParent = nullptr);

    // A PNG strip keeps its alpha; a bitmap one its transparent colour. The button takes the
    // strip's height and a sixth of its width. A null picture empties it.
    void SetImage(const QImage& AImage, bool APng);
    void ChargerImageRessource(const QString& ANom);
    void ChargerBitmapRessource(const QString& ANom);
    void ReappliquerImage();
    const QImage& Image() const { return FImage; }
    // The picture of the current state, as painted.
    const QImage& ImageEtat() const { return FImageEtat; }
    int TrancheCourante() const;

    bool GetEnfonce() const { return FEnfonce; }
    void SetEnfonce(bool AValue);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int AValue) { FGroupIndex = AValue; }
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool AValue);
    TColor TransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(TColor AValue);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool AValue);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& AValue);
    TColor CouleurTexte() const { return FCouleurTexte; }
    void SetCouleurTexte(TColor AValue);

    TNotifyEventControle OnClick, OnMouseEnter, OnMouseLeave;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    void MettreAJour();
    void Clic();
    void PrevenirGroupe();
    void SignalGroupe(const TKXFlatBoutonImage& AEmetteur);

    QImage FImage;
    bool FPng = false;
    std::unique_ptr<TGestionGraphic> FGestion;
    QImage ImageAvecTransparence(const QImage& AEtat) const;
    // The colour most of the parent's ground under the button has.
    TColor CouleurSous() const;
    QImage FImageEtat;
    bool FInactif = false;
    bool FPresse = false;
    bool FEnfonce = false;
    bool FSurvole = false;
    bool FCapture = false;
    int FGroupIndex = 0;
    bool FAllowAllUp = false;
    TColor FTransparentColor{0xFF00FF};
    bool FTransparent = true;
    QString FCaption;
    TColor FCouleurTexte{0};
};

} // namespace orv
