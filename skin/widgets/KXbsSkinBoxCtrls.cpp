/*
 * Draws and runs the skinned text fields, the combo with its drop-down list, and a scroll box. A
 * field paints its cut-corner ground and outline first, then lets Qt draw the text over it, which
 * works because its base colour is transparent; the combo draws its text and arrow itself. Fields
 * and combo ask the skin information to set itself up before they read the skin data, and use
 * system colours when there is none. The numeric edit reads its text back when focus leaves, if it
 * has bounds or a handler, and the combo measures its items just before its list opens.
 */
#include "skin/widgets/KXbsSkinBoxCtrls.h"

#include "platform/graphique/CouleursSysteme.h"
#include "platform/text/Format.h"
#include "skin/model/GeometrieControles.h"
#include "skin/widgets/KXPopupMenu.h"
#include "skin/widgets/KXUtilitairesAffichage.h"
#include "skin/widgets/KXbsSkinCtrls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace orv {

namespace {

// The outline of a skinned field: its cut-corner region filled white (the button face when
// disabled) and framed in the skin's dark colour, the plain shadow without skin.
void DessinerChampSkin(QWidget& AChamp, TKXbsSkinData* ASkin, int AMode)
{
    // This painter ends with the function, so the caller can go on to a base class paintEvent, or
    // open a painter of its own, on the same widget.
    QPainter p(&AChamp);
    const QPainterPath region = CreerRegionCoins(AChamp.width(), AChamp.height(), AMode);
    p.fillPath(region, VersQColor(AChamp.isEnabled() ? clWindow : clBtnFace));
    const TColor bord = ASkin ? ASkin->SkinJeuxCouleurs().CouleurFoncee : clBtnShadow;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(VersQColor(bord));
    p.setBrush(Qt::NoBrush);
    // A region made of pixel rectangles: its outline only, not each rectangle's.
    p.drawPath(CreerRegionCoins(AChamp.width() - 1, AChamp.height() - 1, AMode).simplified());
}

void PreparerChampSkin(QWidget& AChamp)
{
    // The field paints its own ground inside its outline.
    QPalette palette = AChamp.palette();
    // With an opaque base colour QLineEdit would fill its own background over the region painted
    // just before it.
    palette.setColor(QPalette::Base, Qt::transparent);
    AChamp.setPalette(palette);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    AChamp.setFont(f);
}

} // namespace

TKXbsSkinEdit::TKXbsSkinEdit(QWidget* AParent) : QLineEdit(AParent), TAvecSkinInformations(this)
{
    setFrame(false);
    setTextMargins(3, 0, 3, 0);
    PreparerChampSkin(*this);
    resize(121, 17);
}

TEtatEdition TKXbsSkinEdit::EtatEdition() const
{
    TEtatEdition e;
    e.PeutAnnuler = isUndoAvailable();
    e.LongueurTexte = int(text().size());
    // Qt gives -1 as the selection start when nothing is selected, so the cursor stands for both
    // ends then. In "abcdef" with "cd" selected the ends are 2 and 4; with only the cursor after
    // "d" they are 4 and 4.
    if (hasSelectedText()) {
        e.SelDebut = selectionStart();
        e.SelFin = selectionEnd();
    } else
        e.SelDebut = e.SelFin = cursorPosition();
    e.LectureSeule = isReadOnly();
    e.PressePapiersTexte = PressePapiersAvecTexte();
    return e;
}

TKXPopupMenu* TKXbsSkinEdit::ConstruireMenuContextuel()
{
    // The menu returned by an earlier call dies here, so callers must not keep the pointer past
    // the next call. The first time FMenu is null and the delete does nothing.
    delete FMenu;
    FMenu = new TKXPopupMenu(this);
    // The actions are given by position: undo, cut, copy, paste, delete, select all. They capture
    // this edit, which is the menu's parent and so destroys the menu with itself.
    AjouterCommandesEdition(*FMenu, EtatEdition(),
                            {[this] { undo(); }, [this] { cut(); }, [this] { copy(); }, [this] { paste(); },
                             [this] { del(); }, [this] { selectAll(); }});
    return FMenu;
}

void TKXbsSkinEdit::contextMenuEvent(QContextMenuEvent* AEvent)
{
    ConstruireMenuContextuel()->PopupDepuis(this, AEvent->globalPos());
}

void TKXbsSkinEdit::paintEvent(QPaintEvent* AEvent)
{
    KXSkinInformations().InitSiNecessaire();
    DessinerChampSkin(*this, GetKXSkinData(), 0);
    QLineEdit::paintEvent(AEvent);
}

void TKXbsSkinEdit::focusOutEvent(QFocusEvent* AEvent)
{
    // The start of the text shows once the field is left.
    home(false);
    QLineEdit::focusOutEvent(AEvent);
}

void TKXbsSkinEdit::changeEvent(QEvent* AEvent)
{
    QLineEdit::changeEvent(AEvent);
    if (AEvent->type() == QEvent::ParentChange)
        KXSkinInformations().InitSiNecessaire();
}

TKXbsSkinPasswordEdit::TKXbsSkinPasswordEdit(QWidget* AParent) : TKXbsSkinEdit(AParent)
{
    setEchoMode(QLineEdit::Password);
}

TKXbsSkinNumericEdit::TKXbsSkinNumericEdit(QWidget* AParent) : TKXbsSkinEdit(AParent)
{
    setText(Texte(0));
}

QChar TKXbsSkinNumericEdit::SeparateurDecimal() const
{
    return FormatSettings().DecimalSeparator;
}

QString TKXbsSkinNumericEdit::Texte(double AValue) const
{
    // Without Flottant the decimals are cut, not rounded: 2.9 gives "2" and -2.9 gives "-2".
    if (!Flottant)
        return QString::number(qint64(AValue));
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 is written 0.3. QString::number
    // writes a point whatever the locale, hence the replacement that follows.
    QString t = QString::number(AValue, 'g', 15);
    t.replace(QLatin1Char('.'), SeparateurDecimal());
    return t;
}

void TKXbsSkinNumericEdit::SetValue(double AValue)
{
    // The value is kept as given, even when the text shows it without its decimals.
    FValue = AValue;
    setText(Texte(AValue));
}

void TKXbsSkinNumericEdit::keyPressEvent(QKeyEvent* AEvent)
{
    // The test is on the text, not on the key code, so a point from the main keys or from the
    // keypad is handled alike. The edit receives a copy of the event that differs in its text
    // only.
    if (AEvent->text() == QStringLiteral(".")) {
        QKeyEvent remplace(AEvent->type(), AEvent->key(), AEvent->modifiers(),
                           QString(CaractereNumerique(QLatin1Char('.'), SeparateurDecimal())));
        TKXbsSkinEdit::keyPressEvent(&remplace);
        return;
    }
    TKXbsSkinEdit::keyPressEvent(AEvent);
}

void TKXbsSkinNumericEdit::focusOutEvent(QFocusEvent* AEvent)
{
    home(false);
    // Equal bounds, as by default, stand for no bounds: the value is then not clamped, and the
    // text is read only if a handler is set.
    if (OnAutoCorrectionMinMax || MinValue != MaxValue) {
        const double valeur = ValeurSaisieNumerique(text(), Flottant, SeparateurDecimal(), FValue);
        // Told before the value is brought back within its bounds.
        if (SignalerHorsBornes(valeur, MinValue, MaxValue, bool(OnAutoCorrectionMinMax)))
            OnAutoCorrectionMinMax(this);
        double corrigee = valeur;
        // std::clamp needs its low bound first, so the two are put in order. With MinValue 10 and
        // MaxValue 0, a typed 15 still becomes 10.
        if (MinValue != MaxValue)
            corrigee = std::clamp(valeur, std::min(MinValue, MaxValue), std::max(MinValue, MaxValue));
        SetValue(corrigee);
    }
    QLineEdit::focusOutEvent(AEvent);
}

TKXbsSkinMaskEdit::TKXbsSkinMaskEdit(QWidget* AParent) : QLineEdit(AParent), TAvecSkinInformations(this)
{
    setFrame(false);
    setTextMargins(3, 0, 3, 0);
    PreparerChampSkin(*this);
    resize(121, 17);
}

void TKXbsSkinMaskEdit::paintEvent(QPaintEvent* AEvent)
{
    KXSkinInformations().InitSiNecessaire();
    DessinerChampSkin(*this, GetKXSkinData(), 0);
    QLineEdit::paintEvent(AEvent);
}

void TKXbsSkinMaskEdit::changeEvent(QEvent* AEvent)
{
    QLineEdit::changeEvent(AEvent);
    if (AEvent->type() == QEvent::ParentChange)
        KXSkinInformations().InitSiNecessaire();
}

TKXbsPopupListBox::TKXbsPopupListBox(QWidget* AParent)
    : QListView(AParent), FBarre(new TKXbsSkinScrollBar(Qt::Vertical))
{
    setFrameShape(QFrame::NoFrame);
    // The view takes ownership of the bar and would delete it if another were set, so FBarre is
    // valid only as long as this bar stays in place.
    setVerticalScrollBar(FBarre);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(palette);
}

void TKXbsPopupListBox::paintEvent(QPaintEvent* AEvent)
{
    {
        // The whole list white first, the items over it.
        QPainter p(viewport());
        // The inner block closes this painter before QListView opens its own on the same viewport.
        p.fillRect(viewport()->rect(), Qt::white);
    }
    QListView::paintEvent(AEvent);
}

void TKXbsPopupListBox::resizeEvent(QResizeEvent* AEvent)
{
    QListView::resizeEvent(AEvent);
    // A mask does not follow the widget's size, so it is built anew at each resize; the corners
    // outside it are neither shown nor clickable.
    setMask(QRegion(CreerRegionCoins(width(), height(), 0).toFillPolygon().toPolygon()));
}

TKXbsSkinComboBox::TKXbsSkinComboBox(QWidget* AParent)
    : QComboBox(AParent), TAvecSkinInformations(this), FListe(new TKXbsPopupListBox)
{
    // The combo now owns the list. FListe is a plain pointer to it and would dangle if another
    // view were set.
    setView(FListe);
    PreparerChampSkin(*this);
    resize(145, 17);
}

void TKXbsSkinComboBox::Vider()
{
    // Dropping the choice first lets listeners hear of index -1 while the items are still there.
    setCurrentIndex(-1);
    clear();
}

int TKXbsSkinComboBox::LargeurListe() const
{
    int plusLong = 0;
    // Items are measured in the list's font, which may differ from the combo's.
    const QFontMetrics fm(view() ? view()->font() : font());
    for (int i = 0; i < count(); ++i)
        plusLong = std::max(plusLong, fm.horizontalAdvance(itemText(i)));
    const QScrollBar* barre = view() ? view()->verticalScrollBar() : nullptr;
    return LargeurListeCombo(width(), plusLong, barre != nullptr, count(), maxVisibleItems(),
                             barre ? barre->sizeHint().width() : 0);
}

void TKXbsSkinComboBox::showPopup()
{
    // The list lives in a window of its own: it is given the combo's skin data as it opens.
    KXSkinInformations().InitSiNecessaire();
    if (GetKXSkinData())
        FListe->BarreVerticale()->SetKXSkinData(GetKXSkinData());
    if (AutoListSize && view()) {
        // Measured again at each opening, so a list widened for a long item can shrink once that
        // item is gone. It must come before the base showPopup, which places and sizes the list.
        const int w = LargeurListe();
        view()->setMinimumWidth(w == 0 ? width() : w);
    }
    QComboBox::showPopup();
}

void TKXbsSkinComboBox::paintEvent(QPaintEvent* AEvent)
{
    KXSkinInformations().InitSiNecessaire();
    DessinerChampSkin(*this, GetKXSkinData(), 1);
    QPainter p(this);
    // The text, then the drop arrow in the frame's colour.
    const TColor encre = isEnabled() ? clWindowText : clBtnShadow;
    p.setPen(VersQColor(encre));
    p.setFont(font());
    const int fleche = height();
    // The arrow has a zone at the right as wide as the combo is high, and the text is clipped
    // before it. At 145 x 17 the text gets 122 pixels from x = 4, and the arrow is centred on
    // (135, 8), from x = 131 to 139.
    p.drawText(QRect(4, 0, width() - fleche - 6, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               currentText());
    const TColor bord = GetKXSkinData() ? GetKXSkinData()->SkinJeuxCouleurs().CouleurFoncee : clBtnShadow;
    p.setPen(Qt::NoPen);
    p.setBrush(VersQColor(isEnabled() ? bord : clBtnShadow));
    const int cx = width() - fleche / 2 - 2;
    const int cy = height() / 2;
    p.drawPolygon(QPolygon({QPoint(cx - 4, cy - 2), QPoint(cx + 4, cy - 2), QPoint(cx, cy + 2)}));
    (void)AEvent;
}

void TKXbsSkinComboBox::changeEvent(QEvent* AEvent)
{
    QComboBox::changeEvent(AEvent);
    if (AEvent->type() == QEvent::ParentChange)
        KXSkinInformations().InitSiNecessaire();
}

TKXbsSkinScrollBox::TKXbsSkinScrollBox(QWidget* AParent) : QScrollArea(AParent), TAvecSkinInformations(this)
{
    setFrameShape(QFrame::NoFrame);
    // Its bars are the skinned ones, given the box's skin data with its other children.
    setVerticalScrollBar(new TKXbsSkinScrollBar(Qt::Vertical));
    setHorizontalScrollBar(new TKXbsSkinScrollBar(Qt::Horizontal));
    SetOnInitialiseSkinData([this](TKXbsSkinData* ASkin) {
        if (!ASkin)
            return;
        QPalette palette = viewport()->palette();
        palette.setColor(QPalette::Window, VersQColor(ASkin->SkinJeuxCouleurs().CouleurLight));
        viewport()->setPalette(palette);
        viewport()->setAutoFillBackground(true);
        // QScrollArea makes its content widget fill its own background, which would hide the
        // viewport's colour.
        if (widget())
            widget()->setAutoFillBackground(false);
    });
}

void TKXbsSkinScrollBox::paintEvent(QPaintEvent* AEvent)
{
    KXSkinInformations().InitSiNecessaire();
    QScrollArea::paintEvent(AEvent);
}

void TKXbsSkinScrollBox::changeEvent(QEvent* AEvent)
{
    QScrollArea::changeEvent(AEvent);
    if (AEvent->type() == QEvent::ParentChange)
        KXSkinInformations().InitSiNecessaire();
}

} // namespace orv
