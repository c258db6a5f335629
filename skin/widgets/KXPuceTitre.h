#pragma once
// A section title: a bullet picture, the caption and an underline running to the right edge. The
// skinned one takes its colours and font from the skin data; with no bullet in the skin it draws
// a small grey disc.

#include "platform/rtl/Couleur.h"
#include "skin/model/ReglesFenetres.h"
#include "skin/widgets/KXSkinnable.h"

#include <QImage>
#include <QWidget>

namespace orv {

class TKXCustomPuceTitre : public QWidget
{
public:
    explicit TKXCustomPuceTitre(QWidget* AParent = nullptr);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& ACaption);
    bool VertAutoSize() const { return FVertAutoSize; }
    void SetVertAutoSize(bool AValue);
    int LargeurTrait() const { return FLargeurTrait; }
    void SetLargeurTrait(int AValue);
    TColor CouleurTrait() const { return FCouleurTrait; }
    void SetCouleurTrait(TColor AValue);
    TColor Color() const { return FColor; }
    void SetColor(TColor AValue);
    TColor CouleurPolice() const { return FCouleurPolice; }
    void SetCouleurPolice(TColor AValue);
    void SetPicture(const QImage& AImage);

    virtual int LargeurPuce() const { return FPicture.width(); }
    virtual int HauteurPuce() const { return FPicture.height(); }
    virtual QImage GraphiquePuce() const { return FPicture; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QString FCaption;
    bool FVertAutoSize = true;
    TColor FCouleurTrait{0xB3B3B3};
    int FLargeurTrait = 1;
    TColor FColor{0xF5F5F5};
    TColor FCouleurPolice{0};
    QImage FPicture;
};

class TKXSkinPuceTitre : public TKXCustomPuceTitre, public TAvecSkinInformations
{
public:
    explicit TKXSkinPuceTitre(QWidget* AParent = nullptr);
    // Our skins carry no "puce" element: the bullet is the 8 x 8 grey disc.
    int LargeurPuce() const override { return 8; }
    int HauteurPuce() const override { return 8; }
    QImage GraphiquePuce() const override;
    void AppliquerSkin(TKXbsSkinData* ASkinData);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
};

} // namespace orv
