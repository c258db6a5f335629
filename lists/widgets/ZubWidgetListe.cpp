#include "lists/widgets/ZubWidgetListe.h"

#include "lists/widgets/CanvasPainter.h"
#include "platform/graphique/CouleursSysteme.h"
#include "skin/widgets/CurseursEcran.h"
#include "skin/widgets/KXHint.h"
#include "skin/widgets/KXPopupMenu.h"
#include "skin/widgets/VclFanto.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

namespace orv {

namespace {

TShiftState EtatTouches(Qt::KeyboardModifiers AModificateurs, Qt::MouseButtons ABoutons = Qt::NoButton)
{
    TShiftState etat = 0;
    if (AModificateurs & Qt::ShiftModifier)
        etat |= ssShift;
    if (AModificateurs & Qt::AltModifier)
        etat |= ssAlt;
    if (AModificateurs & Qt::ControlModifier)
        etat |= ssCtrl;
    if (ABoutons & Qt::LeftButton)
        etat |= ssLeft;
    if (ABoutons & Qt::RightButton)
        etat |= ssRight;
    if (ABoutons & Qt::MiddleButton)
        etat |= ssMiddle;
    return etat;
}

bool Bouton(Qt::MouseButton ABouton, TMouseButton& ASortie)
{
    switch (ABouton) {
    case Qt::LeftButton: ASortie = TMouseButton::mbLeft; return true;
    case Qt::RightButton: ASortie = TMouseButton::mbRight; return true;
    case Qt::MiddleButton: ASortie = TMouseButton::mbMiddle; return true;
    default: return false;
    }
}

} // namespace

TZubWidgetListe::TZubWidgetListe(QWidget* AParent, std::unique_ptr<TZubStringList> AListe)
    : QAbstractScrollArea(AParent), FListe(AListe ? std::move(AListe) : std::make_unique<TZubStringList>())
{
    // A single border: a sunken frame of 2 pixels, the client being the control less 4.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // The hint rules key the grid's white hint on the grid's class of the first design.
    for (QWidget* w : {static_cast<QWidget*>(this), viewport()})
        w->setProperty(ProprieteClasseHint, QStringLiteral("TZubStringList"));
    // The list paints every pixel of its client.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int AAction) { ActionBarre(false, AAction); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int AAction) { ActionBarre(true, AAction); });
    connect(horizontalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
        FListe->ModifierDefilement(false, TypeActionDefilement::adPosition, horizontalScrollBar()->sliderPosition());
    });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
        FListe->ModifierDefilement(true, TypeActionDefilement::adPosition, verticalScrollBar()->sliderPosition());
    });
    FListe->CouleurPoliceControle = DepuisQColor(palette().color(QPalette::WindowText));
    FMinuterie.setSingleShot(true);
    connect(&FMinuterie, &QTimer::timeout, this, [this] { FListe->MinuterieGlisser(); });
    FListe->SetFenetre(this);
    resize(FListe->Width(), FListe->Height());
    SynchroniserTaille();
}

TZubWidgetListe::~TZubWidgetListe()
{
    FListe->SetFenetre(nullptr);
    delete FFantome.data();
}

QRect TZubWidgetListe::RectangleCelluleEcran(int32_t ACol, int32_t ARow) const
{
    const QRect rect = FListe->RectangleCellule(ACol, ARow);
    if (rect.isEmpty())
        return QRect();
    return QRect(viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

QSize TZubWidgetListe::TailleClient() const
{
    return viewport()->size();
}

void TZubWidgetListe::Invalider(const QRect& ARect)
{
    viewport()->update(ARect);
}

void TZubWidgetListe::InvaliderTout()
{
    viewport()->update();
}

void TZubWidgetListe::DefilerContenu(int ADx, int ADy, const QRect& AZone)
{
    if (AZone.isEmpty())
        return;
    viewport()->scroll(ADx, ADy, AZone);
}

void TZubWidgetListe::AppliquerBarres(int32_t AMaxHorz, int32_t APositionHorz, int32_t AMaxVert, int32_t APositionVert)
{
    // Showing or hiding a bar resizes the client, which comes back here through the resize: the
    // list settles the second pass itself.
    FBarresEnCours = true;
    // Not blocked: the scroll area shows or hides a bar on its range's change. The values it
    // then announces move nothing (scrollContentsBy does nothing).
    QScrollBar* horizontale = horizontalScrollBar();
    horizontale->setRange(0, AMaxHorz);
    horizontale->setPageStep(FListe->ColCount() == 1 ? std::max(1, viewport()->width()) : PositionDefilementMax / 8);
    horizontale->setValue(APositionHorz);
    QScrollBar* verticale = verticalScrollBar();
    verticale->setRange(0, AMaxVert);
    verticale->setPageStep(PositionDefilementMax / 8);
    verticale->setValue(APositionVert);
    FBarresEnCours = false;
}

int TZubWidgetListe::LargeurZero() const
{
    return QFontMetrics(FListe->Font).horizontalAdvance(QStringLiteral("0"));
}

void TZubWidgetListe::PrendreFocus()
{
    if (isEnabled() && focusPolicy() != Qt::NoFocus && !hasFocus())
        setFocus(Qt::OtherFocusReason);
}

void TZubWidgetListe::SynchroniserTaille()
{
    if (FBarresEnCours)
        return;
    FListe->SetTaille(width(), height());
}

void TZubWidgetListe::ActionBarre(bool AVertical, int AAction)
{
    QScrollBar* barre = AVertical ? verticalScrollBar() : horizontalScrollBar();
    TypeActionDefilement action;
    switch (AAction) {
    case QAbstractSlider::SliderSingleStepAdd: action = TypeActionDefilement::adLigneBas; break;
    case QAbstractSlider::SliderSingleStepSub: action = TypeActionDefilement::adLigneHaut; break;
    case QAbstractSlider::SliderPageStepAdd: action = TypeActionDefilement::adPageBas; break;
    case QAbstractSlider::SliderPageStepSub: action = TypeActionDefilement::adPageHaut; break;
    case QAbstractSlider::SliderToMinimum: action = TypeActionDefilement::adHaut; break;
    case QAbstractSlider::SliderToMaximum: action = TypeActionDefilement::adBas; break;
    case QAbstractSlider::SliderMove: action = TypeActionDefilement::adSuivi; break;
    default: return;
    }
    const int position = barre->sliderPosition();
    FListe->ModifierDefilement(AVertical, action, position);
    if (action != TypeActionDefilement::adSuivi || (FListe->Options() & goThumbTracking) != 0)
        // The bar shows the list's position, not the one Qt computed for the action.
        barre->setSliderPosition(AVertical ? FListe->PositionDefilementVertical()
                                           : FListe->PositionDefilementHorizontal());
}

void TZubWidgetListe::paintEvent(QPaintEvent* AEvent)
{
    QPainter painter(viewport());
    painter.setFont(FListe->Font);
    TCanvasPainter canvas(painter, AEvent->region());
    FListe->Paint(canvas);
    // The cell is whitened under its input only: a refusal's box, shown before any input opens,
    // leaves the value it refuses to change in sight.
    if (!FRectBlanc.isEmpty() && SaisieSur(FRectBlanc))
        painter.fillRect(FRectBlanc, Qt::white);
    const QRect ligne = FListe->LigneSuivi();
    if (!ligne.isEmpty()) {
        // The line that follows the pointer: dotted, drawn over the cells at each paint.
        QPen crayon(Qt::black);
        crayon.setStyle(Qt::DotLine);
        crayon.setWidth(ligne.width() < ligne.height() ? ligne.width() : ligne.height());
        crayon.setCapStyle(Qt::FlatCap);
        painter.setPen(crayon);
        if (ligne.width() < ligne.height()) {
            const int x = ligne.x() + ligne.width() / 2;
            painter.drawLine(x, ligne.y(), x, Bas(ligne) - 1);
        } else {
            const int y = ligne.y() + ligne.height() / 2;
            painter.drawLine(ligne.x(), y, Droite(ligne) - 1, y);
        }
    }
}

// The viewport's resizes come here too (a bar shown or hidden resizes the client alone).
void TZubWidgetListe::resizeEvent(QResizeEvent* AEvent)
{
    QAbstractScrollArea::resizeEvent(AEvent);
    SynchroniserTaille();
}

void TZubWidgetListe::mousePressEvent(QMouseEvent* AEvent)
{
    TMouseButton bouton;
    if (!Bouton(AEvent->button(), bouton)) {
        QAbstractScrollArea::mousePressEvent(AEvent);
        return;
    }
    const QPoint p = AEvent->position().toPoint();
    FListe->MouseDown(bouton, EtatTouches(AEvent->modifiers(), AEvent->buttons()), p.x(), p.y());
    AEvent->accept();
}

void TZubWidgetListe::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    TMouseButton bouton;
    if (!Bouton(AEvent->button(), bouton)) {
        QAbstractScrollArea::mouseDoubleClickEvent(AEvent);
        return;
    }
    // The second press of a double click, as the system told it.
    const QPoint p = AEvent->position().toPoint();
    FListe->MouseDown(bouton, TShiftState(EtatTouches(AEvent->modifiers(), AEvent->buttons()) | ssDouble), p.x(),
                      p.y());
    AEvent->accept();
}

void TZubWidgetListe::mouseMoveEvent(QMouseEvent* AEvent)
{
    const QPoint p = AEvent->position().toPoint();
    FListe->MouseMove(EtatTouches(AEvent->modifiers(), AEvent->buttons()), p.x(), p.y());
    MettreAJourCurseur(p);
    AEvent->accept();
}

void TZubWidgetListe::mouseReleaseEvent(QMouseEvent* AEvent)
{
    TMouseButton bouton;
    if (!Bouton(AEvent->button(), bouton)) {
        QAbstractScrollArea::mouseReleaseEvent(AEvent);
        return;
    }
    const QPoint p = AEvent->position().toPoint();
    FListe->MouseUp(bouton, EtatTouches(AEvent->modifiers(), AEvent->buttons()), p.x(), p.y());
    AEvent->accept();
}

void TZubWidgetListe::MettreAJourCurseur(const QPoint& AClient)
{
    int32_t index = 0, position = 0, decalage = 0;
    if (FListe->EtatGrille() == 3 ||
        (FListe->EtatGrille() == 0 &&
         FListe->CalculerEtatRedimensionnement(AClient.x(), AClient.y(), index, position, decalage)))
        viewport()->setCursor(Qt::SplitHCursor);
    else if (FCurseur == 0)
        viewport()->unsetCursor();
    else
        viewport()->setCursor(CurseurEcran(FCurseur));
}

void TZubWidgetListe::keyPressEvent(QKeyEvent* AEvent)
{
    int touche = AEvent->key();
    if (touche == Qt::Key_Enter)
        touche = Qt::Key_Return;
    const bool creation = FListe->OperationEnCours == OperationCreation;
    const TShiftState etat = EtatTouches(AEvent->modifiers());
    FListe->KeyDown(touche, etat);
    const QString texte = AEvent->text();
    if (touche != 0 && FListe->ToucheOuvreModification(touche, etat, texte.size() == 1 ? texte[0] : QChar())) {
        AEvent->accept();
        if (touche != Qt::Key_Return && touche != Qt::Key_F2) {
            // The character is the input's first: it reaches the editor once the input opens.
            // It replaces the cell's text, as typing over a selected cell does.
            QTimer::singleShot(0, this, [this, touche, modificateurs = AEvent->modifiers(), texte] {
                auto* editeur = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                if (editeur != nullptr && isAncestorOf(editeur)) {
                    editeur->selectAll();
                    QKeyEvent e(QEvent::KeyPress, touche, modificateurs, texte);
                    QCoreApplication::sendEvent(editeur, &e);
                }
            });
        }
        FListe->ModifierAuClavier();
        return;
    }
    bool prise = false;
    switch (touche) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete: prise = true; break;
    case Qt::Key_Escape: prise = creation && FListe->AvecEdition(); break;
    default: break;
    }
    if (touche != 0 && texte.size() == 1) {
        QChar caractere = texte[0];
        FListe->KeyPress(caractere);
        // Swallowed (Enter while the list edits) or searched.
        prise = prise || caractere.isNull() ||
                (FListe->SurParseur && (caractere.unicode() >= 0x20 || caractere == QChar(u'\b')));
    }
    // A key the list has no use for goes on to the form (Escape and Enter to its buttons).
    if (prise)
        AEvent->accept();
    else
        AEvent->ignore();
}

bool TZubWidgetListe::event(QEvent* AEvent)
{
    if (AEvent->type() == QEvent::ShortcutOverride) {
        // While the list edits, Enter is its own (it reaches the cell's input), not a default
        // button's.
        const auto* e = static_cast<QKeyEvent*>(AEvent);
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (FListe->Options() & goEditing) != 0) {
            AEvent->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(AEvent);
}

bool TZubWidgetListe::viewportEvent(QEvent* AEvent)
{
    if (AEvent->type() == QEvent::ToolTip) {
        // The control's hint: off while the list suspends its hints.
        const auto* e = static_cast<QHelpEvent*>(AEvent);
        if (FListe->ShowHint && !FListe->Hint.isEmpty()) {
            THintManager* hints = THintManager::Courant();
            if (hints == nullptr || !hints->Afficher(viewport(), FListe->Hint, e->globalPos() + QPoint(0, 16)))
                QToolTip::showText(e->globalPos(), FListe->Hint, viewport());
        } else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(AEvent);
}

void TZubWidgetListe::contextMenuEvent(QContextMenuEvent* AEvent)
{
    // A mouse request reaches us from the viewport, in its coordinates.
    const bool souris = AEvent->reason() == QContextMenuEvent::Mouse;
    const QPoint p = AEvent->pos();
    if (FListe->ContextPopup(souris, p))
        AEvent->accept();
    else
        QAbstractScrollArea::contextMenuEvent(AEvent);
}

void TZubWidgetListe::leaveEvent(QEvent* AEvent)
{
    QAbstractScrollArea::leaveEvent(AEvent);
    // While a button is held the pointer is the list's: a drag goes on outside it.
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        FListe->SourisPartie();
}

void TZubWidgetListe::wheelEvent(QWheelEvent* AEvent)
{
    const int cran = AEvent->angleDelta().y();
    if (cran == 0 || !FListe->Molette(cran < 0)) {
        QAbstractScrollArea::wheelEvent(AEvent);
        return;
    }
    AEvent->accept();
}

void TZubWidgetListe::InvaliderCourant()
{
    const TListCoord courant = FListe->Courant();
    FListe->InvaliderCellule(courant.X, courant.Y);
}

void TZubWidgetListe::focusInEvent(QFocusEvent* AEvent)
{
    QAbstractScrollArea::focusInEvent(AEvent);
    InvaliderCourant();
}

void TZubWidgetListe::focusOutEvent(QFocusEvent* AEvent)
{
    QAbstractScrollArea::focusOutEvent(AEvent);
    InvaliderCourant();
    if (AEvent->reason() == Qt::ActiveWindowFocusReason)
        FListe->SourisPartie();
}

void TZubWidgetListe::SetMenuContextuel(QMenu* AMenu)
{
    FMenu = AMenu;
}

TFantome* TZubWidgetListe::FenetreFantome() const
{
    return FFantome.data();
}

QPoint TZubWidgetListe::VersEcran(const QPoint& AClient) const
{
    return viewport()->mapToGlobal(AClient);
}

void TZubWidgetListe::DemarrerMinuterieGlisser(int AMs)
{
    FMinuterie.start(AMs);
}

void TZubWidgetListe::ArreterMinuterieGlisser()
{
    FMinuterie.stop();
}

void TZubWidgetListe::AppliquerFantome(const TypeFantomeListe& AFantome)
{
    if (AFantome.Genre != FGenreFantome || AFantome.Bulle != FBulleFantome) {
        // Another kind of window: the one there was goes first.
        TFantome* fantome = FFantome.data();
        LibererFiche(fantome);
        FFantome = nullptr;
        FGenreFantome = AFantome.Genre;
        FBulleFantome = AFantome.Bulle;
    }
    if (AFantome.Genre == TypeGenreFantome::gfAucun)
        return;
    if (FFantome.isNull()) {
        // A top-level of its own: it follows the pointer over the whole screen.
        FFantome = new TFantome();
        FFantome->FBulle = AFantome.Bulle;
        FFantome->FAvecPointe = AFantome.AvecPointe;
        FFantome->FSansCadre = AFantome.SansCadre;
        FFantome->FAncreEnBas = AFantome.AncreEnBas;
        if (AFantome.Genre == TypeGenreFantome::gfBulle) {
            QFont police(QStringLiteral("Arial"));
            police.setPointSizeF(FListe->Font.pointSizeF());
            FFantome->setFont(police);
        } else
            FFantome->setFont(FListe->Font);
        FFantome->resize(AFantome.Largeur, AFantome.Hauteur);
    }
    TFantome& f = *FFantome;
    f.SetCaption(AFantome.Texte);
    f.SetCouleurs(VersQColor(AFantome.Fond), VersQColor(AFantome.CouleurTexte));
    if (!AFantome.Visible) {
        f.hide();
        return;
    }
    PositionnerFantome(f, AFantome.PointEcran, AFantome.Ajuster);
    if (!AFantome.CentrerSur.isEmpty()) {
        // Centred over the cell, its bottom on the cell's top.
        const QRect c = AFantome.CentrerSur;
        f.move(c.x() + (c.width() - f.width()) / 2, c.y() - f.height());
    }
    f.show();
    f.raise();
    f.update();
}

void TZubWidgetListe::CapturerSouris(bool ACapturer)
{
    if (ACapturer && viewport()->isVisible())
        viewport()->grabMouse();
    else if (!ACapturer && QWidget::mouseGrabber() == viewport())
        viewport()->releaseMouse();
}

void TZubWidgetListe::AppliquerCurseur(int32_t ACurseur)
{
    FCurseur = ACurseur;
    if (ACurseur == 0)
        viewport()->unsetCursor();
    else
        viewport()->setCursor(CurseurEcran(ACurseur));
}

bool TZubWidgetListe::EstControleActif() const
{
    // A list that takes no focus, or a form without a focused control, leaves the press to it.
    if (focusPolicy() == Qt::NoFocus)
        return true;
    const QWidget* actif = window()->focusWidget();
    return actif == nullptr || actif == this || isAncestorOf(actif);
}

bool TZubWidgetListe::FormeVisible() const
{
    return window()->isVisible();
}

void TZubWidgetListe::AnnulerBulleSysteme()
{
    QToolTip::hideText();
}

bool TZubWidgetListe::OuvrirMenuContextuel(const QPoint& AClient)
{
    if (FMenu.isNull())
        return false;
    const QPoint point = viewport()->mapToGlobal(AClient);
    // A skinned menu opens in the list's colours, as from the list's own request.
    if (auto* skinne = dynamic_cast<TKXPopupMenu*>(FMenu.data()))
        skinne->PopupDepuis(this, point);
    else
        FMenu->popup(point);
    return true;
}

bool TZubWidgetListe::SaisieSur(const QRect& ARect) const
{
    for (const QWidget* w : viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible() && w->geometry().intersects(ARect))
            return true;
    return false;
}

void TZubWidgetListe::BlanchirCellule(const QRect& ARect)
{
    if (ARect == FRectBlanc)
        return;
    viewport()->update(FRectBlanc);
    FRectBlanc = ARect;
    viewport()->update(FRectBlanc);
}

} // namespace orv
