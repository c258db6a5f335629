#include "lists/widgets/ZubWidgetListe.h"

#include "lists/widgets/CanvasPainter.h"
#include "platform/vcl/CouleursSysteme.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace orv {

TZubWidgetListe::TZubWidgetListe(QWidget* AParent, std::unique_ptr<TZubStringList> AListe)
    : QAbstractScrollArea(AParent), FListe(AListe ? std::move(AListe) : std::make_unique<TZubStringList>())
{
    // A single border: a sunken frame of 2 pixels, the client being the control less 4.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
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
    FListe->SetFenetre(this);
    resize(FListe->Width(), FListe->Height());
    SynchroniserTaille();
}

TZubWidgetListe::~TZubWidgetListe()
{
    FListe->SetFenetre(nullptr);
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
    if (AEvent->button() == Qt::LeftButton) {
        const QPoint p = AEvent->position().toPoint();
        if (FListe->SourisEnfoncee(p.x(), p.y())) {
            AEvent->accept();
            return;
        }
    }
    QAbstractScrollArea::mousePressEvent(AEvent);
}

void TZubWidgetListe::mouseMoveEvent(QMouseEvent* AEvent)
{
    const QPoint p = AEvent->position().toPoint();
    if (FListe->EtatGrille() != 0) {
        FListe->SourisDeplacee(p.x(), p.y());
        return;
    }
    int32_t index = 0, position = 0, decalage = 0;
    if (FListe->CalculerEtatRedimensionnement(p.x(), p.y(), index, position, decalage))
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
    QAbstractScrollArea::mouseMoveEvent(AEvent);
}

void TZubWidgetListe::mouseReleaseEvent(QMouseEvent* AEvent)
{
    if (FListe->EtatGrille() != 0 && AEvent->button() == Qt::LeftButton) {
        const QPoint p = AEvent->position().toPoint();
        FListe->SourisRelachee(p.x(), p.y());
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(AEvent);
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
}

} // namespace orv
