#pragma once
// The program's radio button: drawn like its check box, with a round box and a round dot,
// grouped by GroupeIndex among the radio buttons of the same parent. Only the checked one of a
// group stays in the tab order; a radio button the focus moves onto from another control is
// checked.

#include "skin/widgets/KXCheckBox.h"

namespace orv {

class TKXCustomRadioButton : public TKXCustomCBRB
{
public:
    explicit TKXCustomRadioButton(QWidget* AParent = nullptr);

    int GroupeIndex() const { return FGroupeIndex; }
    void SetGroupeIndex(int AValue) { FGroupeIndex = AValue; }

protected:
    void Changement() override;
    void Basculer() override;
    bool ClicParClavier() const override { return false; }
    TTailleControle TailleAuto() const override;
    void paintEvent(QPaintEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;

private:
    int FGroupeIndex = 0;
    int FDiametre = 11;
    int FDiametrePoint = 5;
};

// Colours from the skin's set and, with UseSkinFont, the skin's font 0.
class TKXSkinRadioButton : public TKXCustomRadioButton, public TAvecSkinInformations
{
public:
    explicit TKXSkinRadioButton(QWidget* AParent = nullptr);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
};

} // namespace orv
