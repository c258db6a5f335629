#pragma once
// The skinned gauge and panel-edit, and the skinned button: a dialog button (default and cancel keys, modal result,
// focus and keyboard), toggle groups, a glyph strip beside its caption, a width that follows the caption and alignment
// groups that keep a row of buttons packed. No skin picture stands under it: it draws the plain look of its state
// (skin/model ReglesControles).

#include "platform/rtl/Couleur.h"
#include "skin/model/ReglesControles.h"
#include "skin/model/ReglesSaisie.h"
#include "skin/widgets/KXSkinnable.h"
#include "skin/widgets/KXTransmetteurActivation.h"

#include <QImage>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QWidget>

namespace orv {

class TKXbsSkinButton : public QWidget, public TAvecSkinInformations
{
public:
    explicit TKXbsSkinButton(QWidget* AParent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& ACaption);

    bool Down() const { return FDown; }
    void SetDown(bool AValue);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int AValue);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool AValue) { FAllowAllUp = AValue; }
    bool CanFocused() const { return FCanFocused; }
    void SetCanFocused(bool AValue);
    bool Default() const { return FDefault; }
    void SetDefault(bool AValue);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool AValue) { FCancel = AValue; }
    // The code the button's click closes its dialog with (QDialog::Rejected among them, which is
    // 0); SansResultatModal, the default, closes nothing.
    static constexpr int SansResultatModal = -1;
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int AValue) { FModalResult = AValue; }
    // Whether Enter clicks it: the focused button, or the default one while no other button has
    // the focus.
    bool Actif() const { return FActif; }

    const QImage& Glyph() const { return FGlyph; }
    void SetGlyph(const QImage& AGlyph);
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int AValue);
    int Margin() const { return FMargin; }
    void SetMargin(int AValue);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int AValue);
    int Layout() const { return FLayout; }
    void SetLayout(int AValue);

    bool CharteGraphique() const { return FCharteGraphique; }
    void SetCharteGraphique(bool AValue);
    TLeftRight GroupeAlignement() const { return FGroupeAlignement; }
    void SetGroupeAlignement(TLeftRight AValue);
    int GroupeAlignementIndex() const { return FGroupeAlignementIndex; }
    void SetGroupeAlignementIndex(int AValue);

    // The state the look is drawn from.
    TEtatBouton Etat() const;

    // Enter while active and enabled, or Escape while Cancel, CanFocused, focusable and no Shift
    // held: the button clicks and the key is taken.
    bool ToucheDialogue(int AKey, Qt::KeyboardModifiers AModificateurs);
    // The caption's accelerator ("&Valider": Alt+V) pressed in the window: a button that can
    // take the focus and CanFocused takes it and clicks; otherwise the key is not its.
    bool ToucheAccelerateur();
    // The accelerator's shortcut, none when the caption has no "&" mark.
    QShortcut* Raccourci() const { return FRaccourci; }
    void Click();

    TNotifyEventControle OnClick;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void keyReleaseEvent(QKeyEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    bool event(QEvent* AEvent) override;

private:
    void LargeurAutomatique();
    void RepackerGroupe();
    std::vector<TKXbsSkinButton*> Freres(bool AMemeGroupeAlignement) const;
    void RecalculerActifs();
    void MAJRaccourci();

    QString FCaption;
    QPointer<QShortcut> FRaccourci;
    bool FDown = false;
    int FGroupIndex = 0;
    bool FAllowAllUp = false;
    bool FCanFocused = true;
    bool FDefault = false;
    bool FCancel = false;
    int FModalResult = SansResultatModal;
    bool FActif = false;
    bool FSourisDedans = false;
    bool FPresseDedans = false;
    bool FClicGroupe = false;
    bool FFocus = false;
    QImage FGlyph;
    int FNumGlyphs = 1;
    int FMargin = -1;
    int FSpacing = 0;
    int FLayout = 0;
    bool FCharteGraphique = true;
    TLeftRight FGroupeAlignement = TLeftRight::taRightJustify;
    int FGroupeAlignementIndex = -1;
};

// Enter and Escape that reached the form, its focused control having left them: the form's
// buttons are asked in turn (ToucheDialogue), so that the active button answers Enter and a
// Cancel button Escape. Whether one took the key.
bool ToucheDialogueFormulaire(QWidget* AFormulaire, int AKey, Qt::KeyboardModifiers AModificateurs);
// The form hands Enter and Escape its controls leave to ToucheDialogueFormulaire from now on.
void InstallerTouchesDialogue(QWidget* AFormulaire);

// A progress gauge: its filled part in KXCouleur, inside a 5 x 5 rounded outline in the skin's
// dark colour, the rest in the light one. Its value runs from Min to Max.
class TKXbsSkinGauge : public QWidget, public TAvecSkinInformations
{
public:
    explicit TKXbsSkinGauge(QWidget* AParent = nullptr);
    TColor KXCouleur() const { return FKXCouleur; }
    void SetKXCouleur(TColor AValue);
    int Min = 0;
    int Max = 100;
    int Value() const { return FValue; }
    void SetValue(int AValue);
    // The width of the filled part for the gauge's width and value; none when Max <= Min.
    int LargeurRemplie() const;
    // The text drawn over the bar: the progress text and the percentage, each when asked for.
    bool ShowProgressText() const { return FShowProgressText; }
    void SetShowProgressText(bool AValue);
    QString ProgressText() const { return FProgressText; }
    void SetProgressText(const QString& AValue);
    bool ShowPercent() const { return FShowPercent; }
    void SetShowPercent(bool AValue);
    // 0 when Max <= Min, like the filled part.
    int Pourcentage() const;
    QString TexteAffiche() const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    TColor FKXCouleur{0x33FF33};
    int FValue = 0;
    bool FShowProgressText = false;
    bool FShowPercent = false;
    QString FProgressText;
};

// The panel an in-place editor is laid over: its bold black caption, and where the editor goes.
class TKXbsSkinPanelEdit : public QWidget, public TAvecSkinInformations, public IControleFacadeEdition
{
public:
    explicit TKXbsSkinPanelEdit(QWidget* AParent = nullptr);
    // The client rectangle less 2 pixels left and right and 1 top and bottom.
    QRect GetRectEdition() const override;
};

// The scroll bar and the slider are Qt's, drawn by Fusion in the colours of the skin's set: the
// light colour for their ground, the middle one for the handle, the dark one for the groove.
class TKXbsSkinScrollBar : public QScrollBar, public TAvecSkinInformations
{
public:
    explicit TKXbsSkinScrollBar(Qt::Orientation AOrientation, QWidget* AParent = nullptr);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
};

class TKXbsSkinSlider : public QSlider, public TAvecSkinInformations
{
public:
    explicit TKXbsSkinSlider(Qt::Orientation AOrientation, QWidget* AParent = nullptr);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
};

// The palette of a Qt control in a colour set.
void AppliquerJeuCouleurs(QWidget& AControle, const TJeuxCouleurs& AJeu);

} // namespace orv
