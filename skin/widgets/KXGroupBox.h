#pragma once
// The program's group boxes: related controls framed by a rounded border under a caption band,
// the caption crossing the border's top edge. Enabling or disabling the box passes the state to
// the controls inside it. A variant's caption is a check box (typically enabling a group of
// settings); the skinned variants take their colours and font from the colour set.
//
// No frame outside the client area here: the band and the border are painted inside the widget,
// and the contents margins keep the children clear of them.

#include "platform/rtl/Couleur.h"
#include "skin/widgets/KXArrondi.h"
#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXSkinnable.h"
#include "skin/widgets/KXTransmetteurActivation.h"

#include <QWidget>
#include <optional>

namespace orv {

class TKXCustomGroupBox : public QWidget, public TAvecArrondi, public ITransmetteurActivable
{
public:
    explicit TKXCustomGroupBox(QWidget* AParent = nullptr);

    virtual QString Caption() const { return FCaption; }
    virtual void SetCaption(const QString& ACaption);
    int BorderWidth() const { return FBorderWidth; }
    // At least the border's width plus 0.3 of the radius.
    void SetBorderWidth(int AValue);
    std::optional<TColor> Color() const { return FColor; }
    void SetColor(std::optional<TColor> AColor);
    TColor CouleurTexteDesactive() const { return FCouleurTexteDesactive; }

    TNotifyEventControle GetSurActivation() const override { return FTransmetteur.GetSurActivationB(); }
    void SetSurActivation(TNotifyEventControle AEvent) override { FTransmetteur.SetSurActivationB(std::move(AEvent)); }
    void MAJActivationDesDescandants(bool AActivation) override
    {
        FTransmetteur.MAJActivationDesDescandants(AActivation);
    }

    // The caption band's height: the text height of "W" in the box's font.
    virtual int HauteurBande() const;
    // The colour under the caption: the box's own, else the nearest parent's that paints one.
    QColor CouleurFondEffective() const;

protected:
    void MAJMarges();
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    QString FCaption;
    int FBorderWidth = 0;
    std::optional<TColor> FColor;
    TColor FCouleurTexteDesactive{0xB3B3B3};
    TKXTransmetteurActivation FTransmetteur;
    bool FActiveSoiMeme = true;
    QPainterPath FRegion;
};

class TKXSkinGroupBox : public TKXCustomGroupBox, public TAvecSkinInformations
{
public:
    explicit TKXSkinGroupBox(QWidget* AParent = nullptr);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
};

// A group box whose caption is a check box, in the caption band; its state is read and written
// through the CB accessors, each change shown at once.
class TKXCustomCheckBoxGroupBox : public TKXCustomGroupBox
{
public:
    explicit TKXCustomCheckBoxGroupBox(QWidget* AParent = nullptr);

    QString Caption() const override;
    void SetCaption(const QString& ACaption) override;
    bool CBChecked() const;
    void SetCBChecked(bool AValue);
    TCheckBoxState CBState() const;
    void SetCBState(TCheckBoxState AValue);
    bool CBAllowGrayed() const;
    void SetCBAllowGrayed(bool AValue);
    TNotifyEventControle OnCBClick() const;
    void SetOnCBClick(TNotifyEventControle AEvent);
    void SetCouleurCoche(TColor AValue);
    void SetCouleurEnfonce(TColor AValue);
    TKXCustomCheckBox* CaseACocher() const { return FCaseACocher; }

    // At least the check box's height.
    int HauteurBande() const override;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    TKXCustomCheckBox* FCaseACocher;
};

class TKXSkinCheckBoxGroupBox : public TKXCustomCheckBoxGroupBox, public TAvecSkinInformations
{
public:
    explicit TKXSkinCheckBoxGroupBox(QWidget* AParent = nullptr);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
};

} // namespace orv
