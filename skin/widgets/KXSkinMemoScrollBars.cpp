/*
 * Provides a memo with limits on lines and characters, a skinned memo driving an outside scroll
 * bar, and a bordered panel holding a memo with its own bars. Limits are applied in three places:
 * keys in keyPressEvent, pasted or dropped text in insertFromMimeData, and any other change in
 * Changement, which checks the number of lines only. In TKXSkinMemo the hidden native bar holds
 * the true position; MAJScrollBar copies it to the outside bar with signals blocked, and the
 * outside bar's moves are written back to it.
 */
#include "skin/widgets/KXSkinMemoScrollBars.h"

#include "skin/widgets/KXPopupMenu.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/KXbsUtils.h"
#include "skin/widgets/Saisies.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>

namespace orv {

namespace {

QStringList Lignes(const QPlainTextEdit& AMemo)
{
    // Empty parts are kept, so the list's indexes match block numbers and an empty memo gives one
    // empty line.
    return AMemo.toPlainText().split(QLatin1Char('\n'));
}

} // namespace

TMemoArrondi::TMemoArrondi(QWidget* AParent) : QPlainTextEdit(AParent)
{
    setFrameShape(QFrame::NoFrame);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { Changement(); });
}

void TMemoArrondi::keyPressEvent(QKeyEvent* AEvent)
{
    // Zero means no limit; when both are zero, every key goes straight to Qt.
    if (Limites.NombreMaxLignes == 0 && Limites.NombreMaxCaracteresParLigne == 0)
        return QPlainTextEdit::keyPressEvent(AEvent);
    QTextCursor c = textCursor();
    const QString t = AEvent->text();
    // Keys giving no text or several characters pass a null character, leaving the key code to
    // tell them apart.
    const QChar caractere = t.size() == 1 ? t[0] : QChar();
    const TActionMemo action =
        ToucheMemo(Limites, Lignes(*this), c.blockNumber(), c.positionInBlock(), AEvent->key(), caractere);
    switch (action) {
    case TActionMemo::amAccepter: QPlainTextEdit::keyPressEvent(AEvent); return;
    case TActionMemo::amRefuser: break;
    case TActionMemo::amRefuserMaxLignes:
        AfficherInformationSaisie(QString(), MessageMaxLignes(Limites.NombreMaxLignes));
        // The key is dropped and the caret goes to the end of its line.
        c.movePosition(QTextCursor::EndOfBlock);
        setTextCursor(c);
        break;
    case TActionMemo::amLigneSuivante:
        // The caret goes to the start of the next line and the key inserts nothing.
        c.movePosition(QTextCursor::NextBlock);
        setTextCursor(c);
        break;
    case TActionMemo::amRefuserMaxCaracteres:
        AfficherInformationSaisie(QString(), MessageMaxCaracteres(Limites.NombreMaxCaracteresParLigne));
        break;
    }
    // An accepted event stops here; otherwise a refused key would go on to the parent widget.
    AEvent->accept();
}

void TMemoArrondi::insertFromMimeData(const QMimeData* ASource)
{
    // Qt sends both pastes and drops through this method, so InterdireColler stops both.
    if (InterdireColler || !ASource || !ASource->hasText())
        return;
    const QTextCursor c = textCursor();
    // The selection's bounds are passed because the inserted text replaces the selection.
    const TCollageMemo collage = CollageMemo(Limites, toPlainText(), c.selectionStart(), c.selectionEnd(),
                                             int(c.block().text().size()), ASource->text());
    // The two tests are independent: a result may carry a message and still have text to insert.
    if (!collage.Message.isEmpty())
        AfficherInformationSaisie(QString(), collage.Message);
    if (!collage.Insere.isEmpty())
        textCursor().insertText(collage.Insere);
}

void TMemoArrondi::Changement()
{
    // setPlainText below emits textChanged again; FLimitation stops that second call from
    // entering.
    if (FLimitation || Limites.NombreMaxLignes <= 0)
        return;
    const QString texte = toPlainText();
    const QString limite = LimiterLignesMemo(texte, Limites.NombreMaxLignes);
    if (limite == texte)
        return;
    // Lines past the limit go, the caret kept where it can be.
    FLimitation = true;
    // Saved first because setPlainText sends the caret back to 0 and clears the undo history. A
    // caret at 5 in a text cut to 3 characters ends at 3.
    const int position = textCursor().position();
    setPlainText(limite);
    QTextCursor c = textCursor();
    c.setPosition(std::min(position, int(limite.size())));
    setTextCursor(c);
    FLimitation = false;
}

TKXPopupMenu* TMemoArrondi::ConstruireMenuContextuel()
{
    // The menu is rebuilt at each call so that its commands match the current selection, undo
    // state and clipboard. The pointer returned is good only until the next call.
    delete FMenu;
    FMenu = new TKXPopupMenu(this);
    const QTextCursor c = textCursor();
    TEtatEdition e;
    e.PeutAnnuler = document()->isUndoAvailable();
    e.LongueurTexte = int(toPlainText().size());
    e.SelDebut = c.selectionStart();
    e.SelFin = c.selectionEnd();
    e.LectureSeule = isReadOnly();
    e.PressePapiersTexte = PressePapiersAvecTexte();
    // The paste command calls paste(), which leads to insertFromMimeData, so the limits apply to
    // it too.
    AjouterCommandesEdition(*FMenu, e,
                            {[this] { undo(); }, [this] { cut(); }, [this] { copy(); }, [this] { paste(); },
                             [this] { textCursor().removeSelectedText(); }, [this] { selectAll(); }});
    // Called last, so the handler receives a menu that already has the editing commands.
    if (OnPopup)
        OnPopup(FMenu);
    return FMenu;
}

void TMemoArrondi::contextMenuEvent(QContextMenuEvent* AEvent)
{
    // From the keyboard: at the memo's centre.
    const QPoint pos =
        AEvent->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(rect().center()) : AEvent->globalPos();
    ConstruireMenuContextuel()->PopupDepuis(this, pos);
}

TKXSkinMemo::TKXSkinMemo(QWidget* AParent) : TMemoArrondi(AParent), TAvecSkinInformations(this), TAvecArrondi(this)
{
    // Hiding the native bars does not stop them from working: the vertical one still keeps the
    // range and position that MAJScrollBar reads.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetRayonCourbure(2);
    SetCoinsArrondis({TCoinsArrondisKind::akHautGauche, TCoinsArrondisKind::akBasGauche,
                      TCoinsArrondisKind::akHautDroit, TCoinsArrondisKind::akBasDroit});
    SetParentRayonCourbure(false);
    SetParentCoinsArrondis(false);
    SetBordure(true);
    SetLargeurBordure(1);
    // The same colour for both states, so the border looks alike whether active or not.
    GetCouleurBordure().SetCouleurActive(TColor(0xB3B3B3));
    GetCouleurBordure().SetCouleurInactive(TColor(0xB3B3B3));
    connect(this, &QPlainTextEdit::textChanged, this, [this] { MAJScrollBar(); });
    // The memo's own (hidden) bar holds the first line shown.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { MAJScrollBar(); });
}

void TKXSkinMemo::SetVScrollBar(TKXbsSkinScrollBar* ABarre)
{
    // Without this, a replaced bar would go on scrolling the memo. A null ABarre just detaches the
    // current one.
    if (FVScrollBar)
        disconnect(FVScrollBar, nullptr, this, nullptr);
    FVScrollBar = ABarre;
    if (!ABarre)
        return;
    // Reset before connecting, so that going back to 0 does not scroll the memo to its top.
    // MAJScrollBar then gives the bar its real range and position.
    ABarre->setRange(0, 0);
    ABarre->setValue(0);
    connect(ABarre, &QScrollBar::valueChanged, this, [this](int APosition) {
        if (verticalScrollBar()->value() != APosition)
            verticalScrollBar()->setValue(APosition);
        viewport()->update();
    });
    MAJScrollBar();
}

int TKXSkinMemo::NombreLignesVisibles() const
{
    // The sample has a tall letter and one with a descender. A viewport of 90 pixels and a height
    // of 18 give 5 lines; the result is at least 1, even for a tiny memo.
    const int h = QFontMetrics(font()).boundingRect(QStringLiteral("Wq")).height();
    return h <= 0 ? 1 : std::max(viewport()->height() / h, 1);
}

void TKXSkinMemo::MAJScrollBar()
{
    if (!FVScrollBar)
        return;
    // The outside bar is not a child of the memo, so it has to be hidden along with it explicitly.
    if (isHidden()) {
        FVScrollBar->hide();
        return;
    }
    const int n = NombreLignesVisibles();
    const int c = document()->blockCount();
    // With room for 5 lines, 5 blocks hide the bar and 6 show it.
    if (n < c) {
        // Blocked because the bar's valueChanged would write back to the memo while its range and
        // value are only half updated.
        const QSignalBlocker bloque(FVScrollBar);
        FVScrollBar->setRange(0, std::max(verticalScrollBar()->maximum(), 0));
        FVScrollBar->setPageStep(n);
        FVScrollBar->setValue(verticalScrollBar()->value());
        FVScrollBar->show();
    } else {
        const QSignalBlocker bloque(FVScrollBar);
        FVScrollBar->setRange(0, 0);
        FVScrollBar->setPageStep(0);
        FVScrollBar->hide();
    }
}

void TKXSkinMemo::resizeEvent(QResizeEvent* AEvent)
{
    SetMAJRegion(true);
    TMemoArrondi::resizeEvent(AEvent);
    MAJScrollBar();
}

void TKXSkinMemo::wheelEvent(QWheelEvent* AEvent)
{
    // One line per step, up or down.
    const int pas = AEvent->angleDelta().y() > 0 ? -1 : 1;
    // The native bar counts in lines, so 1 is one line whatever the wheel's angle. Moving it also
    // updates the outside bar through MAJScrollBar.
    verticalScrollBar()->setValue(verticalScrollBar()->value() + pas);
    AEvent->accept();
}

void TKXSkinMemo::paintEvent(QPaintEvent* AEvent)
{
    KXSkinInformations().InitSiNecessaire();
    // The text is painted first so that the rounded border lies over it. The painter opens on the
    // viewport, the widget that a scroll area's paint event is for.
    TMemoArrondi::paintEvent(AEvent);
    QPainter p(viewport());
    AppliquerArrondis(true, p, FRegion, viewport()->rect(), true);
}

TKXSkinMemoScrollBars::TKXSkinMemoScrollBars(QWidget* AParent)
    : TKXPanelArrondi(AParent), TAvecSkinInformations(this), FMemo(new TMemoArrondi(this)),
      FVScroll(new TKXbsSkinScrollBar(Qt::Vertical)), FHScroll(new TKXbsSkinScrollBar(Qt::Horizontal))
{
    SetCoinsArrondis({TCoinsArrondisKind::akHautGauche, TCoinsArrondisKind::akBasGauche,
                      TCoinsArrondisKind::akHautDroit, TCoinsArrondisKind::akBasDroit});
    SetParentCoinsArrondis(false);
    SetParentRayonCourbure(false);
    SetRayonCourbure(2);
    SetBordure(true);
    SetLargeurBordure(1);
    // The memo takes ownership of both bars, which is why they are created without a parent and
    // never deleted here.
    FMemo->setVerticalScrollBar(FVScroll);
    FMemo->setHorizontalScrollBar(FHScroll);
    FMemo->setFont(font());
    SetWordWrap(true);
    SetScrollBars(TScrollStyle::ssNone);
    // A bar kept shown is enabled only while there is something to scroll.
    for (QScrollBar* barre : {static_cast<QScrollBar*>(FVScroll), static_cast<QScrollBar*>(FHScroll)})
        connect(barre, &QScrollBar::rangeChanged, this, [this, barre](int AMin, int AMax) {
            if (FTjsVisible)
                barre->setEnabled(AMax > AMin);
        });
    SetOnInitialiseSkinData([this](TKXbsSkinData* ASkin) { SetColor(ASkin->SkinJeuxCouleurs().CouleurMoyen1); });
    resize(185, 89);
}

bool TKXSkinMemoScrollBars::WordWrap() const
{
    // Any mode other than NoWrap counts as wrapping.
    return FMemo->lineWrapMode() != QPlainTextEdit::NoWrap;
}

void TKXSkinMemoScrollBars::SetWordWrap(bool AValue)
{
    FMemo->setLineWrapMode(AValue ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TKXSkinMemoScrollBars::SetScrollBars(TScrollStyle AValue)
{
    FScrollBars = AValue;
    MAJBarres();
}

void TKXSkinMemoScrollBars::SetScrollBarsTjsVisible(bool AValue)
{
    FTjsVisible = AValue;
    MAJBarres();
}

void TKXSkinMemoScrollBars::MAJBarres()
{
    const bool v = FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth;
    const bool h = FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth;
    // A bar not chosen is always off; a chosen one is always on with FTjsVisible, otherwise shown
    // as needed. For example, ssVertical without FTjsVisible gives a vertical bar as needed and no
    // horizontal one.
    const auto politique = [this](bool AChoisie) {
        if (!AChoisie)
            return Qt::ScrollBarAlwaysOff;
        return FTjsVisible ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded;
    };
    FMemo->setVerticalScrollBarPolicy(politique(v));
    FMemo->setHorizontalScrollBarPolicy(politique(h));
    // Repeated here because a change of mode need not change the range, so rangeChanged may not
    // fire. With FTjsVisible a range of 0 to 0 disables the bar; without it the bar is enabled
    // again.
    FVScroll->setEnabled(!FTjsVisible || FVScroll->maximum() > FVScroll->minimum());
    FHScroll->setEnabled(!FTjsVisible || FHScroll->maximum() > FHScroll->minimum());
    update();
}

// At 185 by 89 the memo gets 183 by 87. The lower bound of 0 keeps a panel under two pixels from
// giving it a negative size.
void TKXSkinMemoScrollBars::resizeEvent(QResizeEvent* AEvent)
{
    TKXPanelArrondi::resizeEvent(AEvent);
    // Inside the one-pixel border.
    FMemo->setGeometry(1, 1, std::max(width() - 2, 0), std::max(height() - 2, 0));
}

void TKXSkinMemoScrollBars::paintEvent(QPaintEvent* AEvent)
{
    // A parent given to the constructor brings no ParentChange to this class, so the skin is also
    // asked for here, before the first painting.
    KXSkinInformations().InitSiNecessaire();
    TKXPanelArrondi::paintEvent(AEvent);
}

void TKXSkinMemoScrollBars::changeEvent(QEvent* AEvent)
{
    TKXPanelArrondi::changeEvent(AEvent);
    if (AEvent->type() == QEvent::ParentChange)
        KXSkinInformations().InitSiNecessaire();
}

} // namespace orv
