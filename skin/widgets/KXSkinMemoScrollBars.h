#pragma once
// The skinned memo: a rounded panel holding a multi-line editor and two skinned scroll bars, with
// input limits (a number of lines, a number of characters per line, no pasting) refused key by
// key with their messages, and the drawn context menu of the edits.
//
// A line is a paragraph of the text (a wrapped paragraph stays one line).

#include "skin/model/ReglesSaisie.h"
#include "skin/widgets/KXArrondi.h"
#include "skin/widgets/KXPanelArrondi.h"
#include "skin/widgets/KXSkinnable.h"
#include "skin/widgets/KXTransmetteurActivation.h"
#include "skin/widgets/KXbsSkinCtrls.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>

namespace orv {

class TKXPopupMenu;

class TMemoArrondi : public QPlainTextEdit
{
public:
    explicit TMemoArrondi(QWidget* AParent = nullptr);

    TLimitesMemo Limites;
    bool InterdireColler = false;
    // The context menu as it would open now; the memo owns it and replaces it at each opening.
    TKXPopupMenu* ConstruireMenuContextuel();
    TNotifyEventControle OnPopup;

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void insertFromMimeData(const QMimeData* ASource) override;
    void contextMenuEvent(QContextMenuEvent* AEvent) override;

private:
    void Changement();
    bool FLimitation = false;
    TKXPopupMenu* FMenu = nullptr;
};

// A memo without bars of its own that drives an outside skinned vertical bar (shown while its text
// is longer than it shows), scrolls one line per wheel step, and draws a one-pixel rounded
// border.
class TKXSkinMemo : public TMemoArrondi, public TAvecSkinInformations, public TAvecArrondi
{
public:
    explicit TKXSkinMemo(QWidget* AParent = nullptr);

    TKXbsSkinScrollBar* VScrollBar() const { return FVScrollBar; }
    void SetVScrollBar(TKXbsSkinScrollBar* ABarre);
    // The lines the memo shows at once: its height over the text height of "Wq", at least 1.
    int NombreLignesVisibles() const;
    int PremiereLigneVisible() const { return firstVisibleBlock().blockNumber(); }
    void MAJScrollBar();

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QPointer<TKXbsSkinScrollBar> FVScrollBar;
    QPainterPath FRegion;
};

class TKXSkinMemoScrollBars : public TKXPanelArrondi, public TAvecSkinInformations
{
public:
    explicit TKXSkinMemoScrollBars(QWidget* AParent = nullptr);

    TMemoArrondi* Memo() const { return FMemo; }
    TKXbsSkinScrollBar* VScroll() const { return FVScroll; }
    TKXbsSkinScrollBar* HScroll() const { return FHScroll; }

    int NombreMaxLignes() const { return FMemo->Limites.NombreMaxLignes; }
    void SetNombreMaxLignes(int AValue) { FMemo->Limites.NombreMaxLignes = AValue; }
    int NombreMaxCaracteresParLigne() const { return FMemo->Limites.NombreMaxCaracteresParLigne; }
    void SetNombreMaxCaracteresParLigne(int AValue) { FMemo->Limites.NombreMaxCaracteresParLigne = AValue; }
    int MaxLength() const { return FMemo->Limites.MaxLength; }
    void SetMaxLength(int AValue) { FMemo->Limites.MaxLength = AValue; }
    bool InterdireEvenementColler() const { return FMemo->InterdireColler; }
    void SetInterdireEvenementColler(bool AValue) { FMemo->InterdireColler = AValue; }
    bool WordWrap() const;
    void SetWordWrap(bool AValue);
    bool ReadOnly() const { return FMemo->isReadOnly(); }
    void SetReadOnly(bool AValue) { FMemo->setReadOnly(AValue); }

    enum class TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle AValue);
    // The chosen bars stay shown, disabled while there is nothing to scroll.
    bool ScrollBarsTjsVisible() const { return FTjsVisible; }
    void SetScrollBarsTjsVisible(bool AValue);

    QString Text() const { return FMemo->toPlainText(); }
    void SetText(const QString& ATexte) { FMemo->setPlainText(ATexte); }
    void Effacer() { FMemo->clear(); }

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    void MAJBarres();

    TMemoArrondi* FMemo;
    TKXbsSkinScrollBar* FVScroll;
    TKXbsSkinScrollBar* FHScroll;
    TScrollStyle FScrollBars = TScrollStyle::ssNone;
    bool FTjsVisible = false;
};

} // namespace orv
