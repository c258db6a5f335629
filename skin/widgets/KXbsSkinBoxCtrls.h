#pragma once
// The skinned edits and combo box: a field inside a cut-corner outline in the colour set, an
// edit that shows the start of its text when left and offers our drawn context menu, a numeric
// edit that takes "." for the decimal separator and tells of a value out of its bounds, a
// password edit, a mask edit, a combo whose white list widens to its widest item, and a scroll
// box in the colour set's light colour.

#include "platform/rtl/Couleur.h"
#include "skin/model/ReglesControles.h"
#include "skin/widgets/KXSkinnable.h"
#include "skin/widgets/KXTransmetteurActivation.h"
#include "skin/widgets/KXbsUtils.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>

namespace orv {

class TKXPopupMenu;

class TKXbsSkinEdit : public QLineEdit, public TAvecSkinInformations
{
public:
    explicit TKXbsSkinEdit(QWidget* AParent = nullptr);

    // The context menu as it would open now, its items enabled by the edit's state; the edit
    // owns it and replaces it at each opening.
    TKXPopupMenu* ConstruireMenuContextuel();
    TEtatEdition EtatEdition() const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void contextMenuEvent(QContextMenuEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    TKXPopupMenu* FMenu = nullptr;
};

class TKXbsSkinPasswordEdit : public TKXbsSkinEdit
{
public:
    explicit TKXbsSkinPasswordEdit(QWidget* AParent = nullptr);
};

class TKXbsSkinNumericEdit : public TKXbsSkinEdit
{
public:
    explicit TKXbsSkinNumericEdit(QWidget* AParent = nullptr);

    bool Flottant = false;
    double MinValue = 0;
    double MaxValue = 0;
    double Value() const { return FValue; }
    void SetValue(double AValue);
    TNotifyEventControle OnAutoCorrectionMinMax;

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;

private:
    QChar SeparateurDecimal() const;
    QString Texte(double AValue) const;
    double FValue = 0;
};

// An edit whose text follows an input mask; only the common parts of the skinned fields.
class TKXbsSkinMaskEdit : public QLineEdit, public TAvecSkinInformations
{
public:
    explicit TKXbsSkinMaskEdit(QWidget* AParent = nullptr);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
};

class TKXbsSkinScrollBar;

// The combo's drop-down list: white, inside a 5 x 5 rounded outline, with the skinned scroll
// bar.
class TKXbsPopupListBox : public QListView
{
public:
    explicit TKXbsPopupListBox(QWidget* AParent = nullptr);
    TKXbsSkinScrollBar* BarreVerticale() const { return FBarre; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    TKXbsSkinScrollBar* FBarre;
};

class TKXbsSkinComboBox : public QComboBox, public TAvecSkinInformations
{
public:
    explicit TKXbsSkinComboBox(QWidget* AParent = nullptr);

    bool AutoListSize = true;
    void Vider();
    // The list's width as it would open now (0: the combo's own).
    int LargeurListe() const;
    void showPopup() override;
    TKXbsPopupListBox* Liste() const { return FListe; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    TKXbsPopupListBox* FListe;
};

// A scroll box whose ground takes the colour set's light colour with its skin data.
class TKXbsSkinScrollBox : public QScrollArea, public TAvecSkinInformations
{
public:
    explicit TKXbsSkinScrollBox(QWidget* AParent = nullptr);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
};

} // namespace orv
