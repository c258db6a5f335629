/*
 * Shows tooltips in rounded or balloon windows. The manager filters the application's events: a
 * tooltip event leads to a window class chosen for the control, and Afficher replaces the hint on
 * display with a new window of that class, which measures its text, sizes and masks itself, then
 * paints. Contour and RectTexte are virtual, so one paint routine serves both shapes. Key, mouse,
 * wheel, leave and deactivation events hide the hint again.
 */
#include "skin/widgets/KXHint.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimer>

namespace orv {

TKXHintArrondi::TKXHintArrondi(QWidget* AParent)
    : QWidget(AParent, Qt::ToolTip | Qt::FramelessWindowHint), FFond(QColor(0xFF, 0xFF, 0xE1))
{
    // The hint must not take activation away from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

QSize TKXHintArrondi::MesurerTexte(int ALargeurMax) const
{
    // The platform's hint rectangle keeps a few pixels around its text, within the width asked.
    const QRect r =
        fontMetrics().boundingRect(QRect(0, 0, std::max(ALargeurMax - 6, 1), 100000), Qt::TextWordWrap, FHint);
    // Puts back the 6 pixels taken off before wrapping: a limit of 200 wraps at 194, and a text
    // measured 60 by 15 gives 66 by 19.
    return {r.width() + 6, r.height() + 4};
}

void TKXHintArrondi::Activer(const QString& AHint, QPoint APosition, int ALargeurMax, const QWidget*)
{
    FHint = AHint;
    const QSize t = MesurerTexte(ALargeurMax);
    FRayon = RayonHint(t);
    resize(TailleHintArrondi(t));
    move(APosition);
    // Contour reads the radius and the current size, so both are set before this; masking before
    // show() keeps the square corners from appearing.
    setMask(QRegion(Contour().toFillPolygon().toPolygon()));
    show();
    update();
}

QPainterPath TKXHintArrondi::Contour() const
{
    QPainterPath p;
    p.addRoundedRect(QRectF(0, 0, width() + 1, height() + 1), FRayon, FRayon);
    return p;
}

// Insets the text by the radius on both sides, clear of the curved corners: 100 wide with a radius
// of 8 gives text from 8 to 92.
TRectE TKXHintArrondi::RectTexte() const
{
    return {FRayon, 2, width() - FRayon, height() - 1};
}

void TKXHintArrondi::paintEvent(QPaintEvent*)
{
    // The one-pixel outline follows the window's own region: what the region keeps minus what
    // it keeps one pixel further in.
    const QRegion region(Contour().toFillPolygon().toPolygon());
    // A pixel is interior only if its four direct neighbours are in the region too; the black that
    // the second fill leaves uncovered is the outline.
    const QRegion interieur = region & region.translated(1, 0) & region.translated(-1, 0) & region.translated(0, 1) &
                              region.translated(0, -1);
    QPainter p(this);
    p.setClipRegion(region);
    p.fillRect(rect(), Qt::black);
    p.setClipRegion(interieur);
    p.fillRect(rect(), FFond);
    p.setClipping(false);
    p.setPen(Qt::black);
    const int alignement = dynamic_cast<const TKXHintBulle*>(this) != nullptr ? Qt::AlignLeft : Qt::AlignHCenter;
    p.drawText(RectTexte().VersQRect(), alignement | Qt::AlignVCenter | Qt::TextWordWrap, FHint);
}

TKXHintArrondiBlanc::TKXHintArrondiBlanc(QWidget* AParent) : TKXHintArrondi(AParent)
{
    FFond = Qt::white;
}

TKXHintBulle::TKXHintBulle(QWidget* AParent) : TKXHintArrondi(AParent) {}

// Finds the control's rectangle and the monitor, then leaves the rest to ActiverDans. Without a
// control, a one-pixel rectangle at the hint's point takes its place; without a screen, a square
// of 1048576 pixels does.
void TKXHintBulle::Activer(const QString& AHint, QPoint APosition, int ALargeurMax, const QWidget* AControle)
{
    TRectE controle{APosition.x(), APosition.y(), APosition.x() + 1, APosition.y() + 1};
    if (AControle != nullptr)
        controle = TRectE::De(QRect(AControle->mapToGlobal(QPoint(0, 0)), AControle->size()));
    QScreen* ecran = QGuiApplication::screenAt(APosition);
    if (ecran == nullptr)
        ecran = QGuiApplication::primaryScreen();
    const TRectE moniteur = ecran != nullptr ? TRectE::De(ecran->geometry()) : TRectE{0, 0, 1 << 20, 1 << 20};
    (void)ALargeurMax;
    ActiverDans(AHint, APosition, controle, moniteur);
}

void TKXHintBulle::ActiverDans(const QString& AHint, QPoint APosition, const TRectE& AControle, const TRectE& AMoniteur)
{
    FHint = AHint;
    const QSize t = MesurerTexte(LargeurMaxBulle);
    FRayon = RayonHint(t);
    const QSize taille = TailleBulle(t);
    // The rectangle passed in is only a proposal at the asked point; the window takes the one
    // PlacerBulle returns.
    const TPlacementBulle p =
        PlacerBulle({APosition.x(), APosition.y(), APosition.x() + taille.width(), APosition.y() + taille.height()},
                    AControle, AMoniteur);
    // Position and geometry are stored before the mask is built, because this class's Contour
    // depends on both.
    FPosition = p.Position;
    setGeometry(p.Rect.VersQRect());
    setMask(QRegion(Contour().toFillPolygon().toPolygon()));
    show();
    update();
}

QPainterPath TKXHintBulle::Contour() const
{
    return ContourBulle(FPosition, size(), FRayon);
}

TRectE TKXHintBulle::RectTexte() const
{
    return RectTexteBulle(FPosition, size(), FRayon);
}

// ---- The manager ---------------------------------------------------------------------------

namespace {
// Returned by reference so that the manager's constructor and destructor can write it as well as
// read it.
QPointer<THintManager>& HintManagerCourant()
{
    static QPointer<THintManager> courant;
    return courant;
}
} // namespace

THintManager* THintManager::Courant()
{
    return HintManagerCourant();
}

THintManager::THintManager()
{
    HintManagerCourant() = this;
    FAssociations.SetDefaut(TClasseHint::TKXHintBulle);
    // The grids' hints are white; a grid names that class through ProprieteClasseHint.
    FAssociations.AjouterClasse("TZubStringList", TClasseHint::TKXHintArrondiBlanc);
    // The manager has to be created after the application to intercept tooltips; otherwise no
    // filter is installed and only direct calls to Afficher show a hint.
    if (qApp != nullptr)
        qApp->installEventFilter(this);
}

THintManager::~THintManager()
{
    // A manager clears the pointer only if it is the current one, so destroying an older manager
    // leaves the newer one in place.
    if (HintManagerCourant() == this)
        HintManagerCourant() = nullptr;
    Masquer();
}

void THintManager::AjouterAssociationObjetHint(const QObject* AObjet, TClasseHint AClasse)
{
    FAssociations.AjouterObjet(AObjet, AClasse);
}

void THintManager::SupprimerAssociationObjetHint(const QObject* AObjet)
{
    FAssociations.SupprimerObjet(AObjet);
}

void THintManager::AjouterAssociationClasseHint(const char* ANomClasse, TClasseHint AClasse)
{
    FAssociations.AjouterClasse(ANomClasse, AClasse);
}

TClasseHint THintManager::ClassePour(const QObject* AControle) const
{
    if (AControle == nullptr)
        return FAssociations.Choisir(nullptr, std::string());
    // A valid property replaces the class name altogether. Without it the meta-object's name is
    // used, which for a class lacking Q_OBJECT is that of its nearest base having it: a TKXLabel
    // is looked up as "QLabel".
    const QVariant nomme = AControle->property(ProprieteClasseHint);
    const QByteArray classe =
        nomme.isValid() ? nomme.toString().toUtf8() : QByteArray(AControle->metaObject()->className());
    return FAssociations.Choisir(AControle, classe.toStdString());
}

bool THintManager::Afficher(const QWidget* AControle, const QString& AHint, QPoint APosition)
{
    const TClasseHint classe = ClassePour(AControle);
    if (classe == TClasseHint::THintWindow)
        return false; // the platform's own
    Masquer();
    TKXHintArrondi* hint = nullptr;
    if (classe == TClasseHint::TKXHintArrondiBlanc)
        hint = new TKXHintArrondiBlanc;
    else if (classe == TClasseHint::TKXHintArrondi)
        hint = new TKXHintArrondi;
    else
        hint = new TKXHintBulle;
    hint->setAttribute(Qt::WA_DeleteOnClose);
    // A copy: later changes to the manager's properties affect the next hint, not this one.
    hint->Proprietes = FHintPropriete;
    hint->Activer(AHint, APosition, 200, AControle);
    FAffiche = hint;
    return true;
}

void THintManager::Masquer()
{
    // The window may already have closed and deleted itself, in which case the pointer is null.
    // Deletion is deferred to the event loop, so this can be called while the hint is handling an
    // event.
    if (FAffiche)
        FAffiche->deleteLater();
    FAffiche.clear();
}

// Sees the events of every object in the application. It returns true only when it has shown a
// tooltip itself, which stops the platform's own from appearing; hiding a hint never consumes the
// event that caused it.
bool THintManager::eventFilter(QObject* AObjet, QEvent* AEvent)
{
    switch (AEvent->type()) {
    case QEvent::ToolTip: {
        auto* controle = qobject_cast<QWidget*>(AObjet);
        if (controle == nullptr || controle->toolTip().isEmpty())
            return false;
        // Placed 16 pixels below the pointer: a pointer at (300, 200) gives (300, 216).
        return Afficher(controle, controle->toolTip(), static_cast<QHelpEvent*>(AEvent)->globalPos() + QPoint(0, 16));
    }
    case QEvent::KeyPress:
        // The cast holds because Afficher alone sets FAffiche to a window, and it creates nothing
        // but TKXHintArrondi or its subclasses.
        if (FAffiche && static_cast<TKXHintArrondi*>(FAffiche.data())->Proprietes.SensibleClavier)
            Masquer();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ApplicationDeactivate:
    case QEvent::Leave:
        // Events sent to the hint widget itself do not hide it.
        if (FAffiche && AObjet != FAffiche)
            Masquer();
        return false;
    default: return false;
    }
}

} // namespace orv
