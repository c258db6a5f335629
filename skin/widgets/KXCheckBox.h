#pragma once
// The program's own check box and radio button, drawn rather than the toolkit's: a small square
// (or round) box, its mark, a caption, keyboard and mouse handling, and a click event of their
// own that fires after every change of state, by the user or by code. TKXCustomCBRB is their
// common base; the skinned variants take their colours and font from the colour set.

#include "platform/rtl/Couleur.h"
#include "skin/model/ReglesSaisie.h"
#include "skin/widgets/KXSkinnable.h"
#include "skin/widgets/KXTransmetteurActivation.h"

#include <QPointer>
#include <QShortcut>
#include <QWidget>
#include <optional>

class QPainter;

namespace orv {

class TKXCustomCBRB : public QWidget
{
public:
    explicit TKXCustomCBRB(QWidget* AParent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& ACaption);
    TCheckBoxState State() const { return FState; }
    void SetState(TCheckBoxState AValue);
    bool Checked() const { return FChecked; }
    // Nothing when it is already so and not grayed; otherwise the state, a repaint, Changement.
    void SetChecked(bool AValue);
    // The same without Changement: no OnClick.
    void SetCheckedSansClic(bool AValue);
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool AValue) { FAllowGrayed = AValue; }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool AValue);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool AValue);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool AValue);
    // None: the parent's colour shows (ParentColor).
    std::optional<TColor> Color() const { return FColor; }
    void SetColor(std::optional<TColor> AColor);
    bool ParentColor() const { return !FColor.has_value(); }

    TColor CouleurCoche() const { return FCouleurCoche; }
    void SetCouleurCoche(TColor AValue);
    TColor CouleurEnfonce() const { return FCouleurEnfonce; }
    void SetCouleurEnfonce(TColor AValue);
    TColor CouleurCadre() const { return FCouleurCadre; }
    TColor CouleurFond() const { return FCouleurFond; }
    TColor CouleurDesactive() const { return FCouleurDesactive; }
    bool SourisEnfoncee() const { return FSourisEnfoncee; }

    // A click: the state change of the kind of control.
    void Click();
    // The caption's accelerator: focuses (when it can) and clicks an enabled control.
    bool ToucheAccelerateur();
    QShortcut* Raccourci() const { return FRaccourci; }
    // The size the caption asks for, applied when AutoSize.
    void AjusterTaille();

    TNotifyEventControle OnClick;

protected:
    // The focus frame shows: a tab stop with the focus.
    virtual bool AfficherFocus() const;
    // After every change of state.
    virtual void Changement() = 0;
    // The state change of a click.
    virtual void Basculer() = 0;
    // Whether Space and Enter released click it.
    virtual bool ClicParClavier() const = 0;
    virtual TTailleControle TailleAuto() const = 0;
    // The caption's measures in the control's font.
    TMesuresLegende MesuresLegende(int ALargeurRetour) const;
    void PeindreFond(QPainter& APainter);
    // The caption beside a mark ALargeurMarque wide (the mark on the right when right to left),
    // in the text's colour, or in ACouleurInactive when disabled.
    void DessinerLegende(QPainter& APainter, int ALargeurMarque, int AHauteurLegende, TColor ACouleurInactive) const;
    // The skin set's light colour for the ground unless it takes its parent's, its dark one for the
    // mark, and with UseSkinFont the skin's font AIndexPolice.
    void AppliquerSkin(TKXbsSkinData& ASkin, bool APoliceSkin, int AIndexPolice);

    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void keyReleaseEvent(QKeyEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

    TColor FCouleurCoche{0x737373};
    TColor FCouleurCadre{0xB3B3B3};
    TColor FCouleurFond{0xFFFFFF};
    TColor FCouleurDesactive{0xB3B3B3};
    TColor FCouleurEnfonce{0xB3B3B3};

private:
    void MAJRaccourci();

    QString FCaption;
    // During construction: no sizing (the kind of control is not there yet).
    bool FEnCreation = true;
    bool FAutoSize = true;
    bool FWordWrap = false;
    bool FChecked = false;
    bool FAllowGrayed = false;
    TCheckBoxState FState = TCheckBoxState::cbUnchecked;
    bool FTransparent = false;
    bool FSourisEnfoncee = false;
    std::optional<TColor> FColor;
    QPointer<QShortcut> FRaccourci;
};

class TKXCustomCheckBox : public TKXCustomCBRB
{
public:
    explicit TKXCustomCheckBox(QWidget* AParent = nullptr);

    int HauteurCase() const { return FHauteurCase; }
    int LargeurCase() const { return FLargeurCase; }

protected:
    void Changement() override;
    void Basculer() override;
    bool ClicParClavier() const override { return true; }
    TTailleControle TailleAuto() const override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    int FHauteurCase = 11;
    int FLargeurCase = 11;
    int FHauteurCoche = 7;
    int FLargeurCoche = 7;
    bool FEnDessin = false;
};

// Colours from the skin's set (the light one for its ground unless it takes its parent's, the
// dark one for the mark, the middle one pressed) and, with UseSkinFont, the skin's font 1.
class TKXSkinCheckBox : public TKXCustomCheckBox, public TAvecSkinInformations
{
public:
    explicit TKXSkinCheckBox(QWidget* AParent = nullptr);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
};

// The skin's font AIndex (name, size, colour, style) given to a control, each part only when it
// differs.
void AppliquerPoliceSkin(QWidget& AControle, TKXbsSkinData& ASkin, int AIndex);

} // namespace orv
