/*
 * Sizes, places, shapes and paints a tooltip-style window that is either a rectangular label or a
 * masked bubble. Placement gathers the window's flags, size and text width into an entry for the
 * model, applies the position and width it returns, then lets the text adjust the size. In a
 * bubble, a resize or a change of pointer side makes the mask stale and rebuilds it, and painting
 * clips to the same outline. The mode flags are plain fields whose change triggers nothing, so
 * they must be set before placing or showing.
 */
#include "skin/widgets/VclFanto.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace orv {

TFantome::TFantome(QWidget* AParent)
    : QWidget(AParent, Qt::ToolTip | Qt::FramelessWindowHint), FFond(QColor(0xFF, 0xFF, 0xE1)), FTexte(Qt::black)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TFantome::SetCaption(const QString& ACaption)
{
    // The window is repainted but not refitted; a longer text gets its size at the next placement
    // or showing.
    FCaption = ACaption;
    setWindowTitle(ACaption);
    update();
}

void TFantome::SetCouleurs(const QColor& AFond, const QColor& ATexte)
{
    FFond = AFond;
    FTexte = ATexte;
    update();
}

void TFantome::SetPointeADroite(bool AValeur)
{
    if (FPointeADroite == AValeur)
        return;
    FPointeADroite = AValeur;
    // The outline depends on the pointer's side, so the mask is due again. Without a bubble the
    // request simply stays pending.
    FRegionAJour = true;
    AppliquerRegion();
}

QSize TFantome::MesurerTexte() const
{
    // The current width is the wrapping limit, so it must be set before measuring; the height of
    // 100000 leaves room for long texts.
    const int drapeaux = Qt::TextWordWrap | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    const QRect r = fontMetrics().boundingRect(QRect(0, 0, std::max(width(), 1), 100000), drapeaux, FCaption);
    return r.size();
}

void TFantome::AjusterAuTexte()
{
    // A single-line window keeps the size its placement gave it.
    if (!FMultiLigne && !FAvecPointe)
        return;
    const QSize m = MesurerTexte();
    if (!FBulle) {
        const QSize t(m.width() + 6, m.height() + 4);
        if (t != size())
            resize(t);
        return;
    }
    // A text measuring 100 by 30 gives a bubble of 127 by 39, against 106 by 34 for the plain
    // label above.
    const QSize t(m.width() + 6 + 21, m.height() + 9);
    if (t == size())
        return;
    // The pointer's side and the bottom anchor stay where they were.
    QRect g = geometry();
    const QRect avant = geometry();
    g.setSize(t);
    // A bubble spanning x 100 to 199 that grows to 127 wide with its pointer on the right then
    // spans 73 to 199.
    if (FPointeADroite)
        g.moveRight(avant.right());
    if (FAncreEnBas)
        g.moveBottom(avant.bottom());
    setGeometry(g);
}

QPainterPath TFantome::Contour() const
{
    if (FBulle)
        return ContourBulleFantome(size(), FAvecPointe, FPointeADroite);
    QPainterPath p;
    p.addRect(rect());
    return p;
}

void TFantome::AppliquerRegion()
{
    // FRegionAJour set to true means that a rebuild is due; lowering it makes further calls cost
    // nothing until the size or the pointer's side changes.
    if (!FBulle || !FRegionAJour)
        return;
    FRegionAJour = false;
    setMask(QRegion(Contour().toFillPolygon().toPolygon()));
    update();
}

void TFantome::resizeEvent(QResizeEvent*)
{
    if (FBulle) {
        // The outline is computed from the size, so the old mask would cut the resized window
        // wrongly. AppliquerRegion does nothing unless the flag is raised first.
        FRegionAJour = true;
        AppliquerRegion();
    }
}

void TFantome::showEvent(QShowEvent*)
{
    // The size is settled first because the mask depends on it; the second call applies a mask
    // still pending.
    AjusterAuTexte();
    AppliquerRegion();
}

void TFantome::PeindreLigne(QPainter& P)
{
    // For a text 50 pixels wide, a window of 53 or more centres it, 52 starts it at x 3, and 51 or
    // less starts it at the left edge.
    const int tw = fontMetrics().horizontalAdvance(FCaption);
    const int W = width();
    QRect r = rect();
    int alignement = Qt::AlignLeft;
    // Centred when there is room; a ghost exactly two wider than its text keeps 3 pixels in.
    if (W >= tw + 3)
        alignement = Qt::AlignHCenter;
    else if (W == tw + 2)
        r.setLeft(3);
    P.setPen(FTexte);
    P.drawText(r, alignement | Qt::AlignVCenter | Qt::TextSingleLine, FCaption);
    if (!FSansCadre) {
        P.setPen(FTexte);
        P.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom lines just past the rectangle's size, so one
        // pixel is taken off to keep them inside the window.
        P.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TFantome::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    const bool plusieursLignes = FMultiLigne || FAvecPointe;
    if (!FBulle) {
        P.fillRect(rect(), FFond);
        if (!plusieursLignes) {
            PeindreLigne(P);
            return;
        }
        P.setPen(FTexte);
        P.drawText(QRect(3, 1, width() - 3, height() - 1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                   FCaption);
        const QRect cadre = rect().adjusted(0, 0, -1, -1);
        P.setPen(FMultiLigne ? QColor(Qt::white) : FTexte);
        if (FMultiLigne) {
            P.drawLine(cadre.topLeft(), cadre.topRight());
            P.drawLine(cadre.topLeft(), cadre.bottomLeft());
            // These two lines come last, so the text colour wins over white at the top-right and
            // bottom-left corners.
            P.setPen(FTexte);
            P.drawLine(cadre.bottomLeft(), cadre.bottomRight());
            P.drawLine(cadre.topRight(), cadre.bottomRight());
        } else
            P.drawRect(cadre);
        return;
    }

    // The bubble: body, text, then the one-pixel black outline of the window's region (what the
    // region keeps minus what it keeps one pixel further in).
    const QRegion region(Contour().toFillPolygon().toPolygon());
    // A pixel stays only if its four direct neighbours are in the region too: in a row spanning x
    // 0 to 9, the shift right removes 0 and the shift left removes 9, leaving 1 to 8.
    const QRegion interieur = region & region.translated(1, 0) & region.translated(-1, 0) & region.translated(0, 1) &
                              region.translated(0, -1);
    P.setClipRegion(region);
    P.fillRect(rect(), Qt::black);
    // The clip must narrow between the two fills, or the background would cover the black outline.
    P.setClipRegion(interieur);
    P.fillRect(rect(), FFond);
    if (plusieursLignes) {
        const int decalage = FPointeADroite ? 11 : 16;
        P.setPen(FTexte);
        P.drawText(QRect(decalage, 1, width() - decalage, height() - (FAvecPointe ? 4 : 0)),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, FCaption);
    } else
        PeindreLigne(P);
}

int LargeurMaxLignes(const QFontMetrics* M, const QString& ATexte)
{
    if (M == nullptr)
        return 0;
    int largeur = 0;
    // Only CR LF separates lines; a lone line feed stays within its line and is measured with it.
    for (const QString& ligne : ATexte.split(QStringLiteral("\r\n")))
        largeur = std::max(largeur, M->horizontalAdvance(ligne));
    return largeur;
}

void PositionnerFantomeDans(TFantome& F, QPoint APoint, bool AAjuster, const TRectE& ALimites)
{
    TEntreeFantome e;
    e.Bulle = F.FBulle;
    e.AvecPointe = F.FAvecPointe;
    e.SansCadre = F.FSansCadre;
    e.Ajuster = AAjuster;
    e.Point = APoint;
    e.Taille = F.size();
    e.Limites = ALimites;
    const QFontMetrics m = F.fontMetrics();
    e.LargeurTexte = F.FBulle ? LargeurMaxLignes(&m, F.Caption()) : m.horizontalAdvance(F.Caption());
    const TPlacementFantome p = PositionnerFantome(e);
    // The side must be known before AjusterAuTexte, which keeps the right edge fixed when the
    // pointer is there.
    if (F.FBulle && AAjuster)
        F.SetPointeADroite(p.PointeADroite);
    // The new width comes before the text adjustment because it sets where lines wrap; the height
    // is kept until then.
    F.setGeometry(p.Left, p.Top, p.Width, F.height());
    F.AjusterAuTexte();
}

void PositionnerFantome(TFantome& F, QPoint APoint, bool AAjuster)
{
    // With no screen at all, limits reaching 1048576 pixels right and down leave the placement
    // practically free.
    TRectE limites{0, 0, 1 << 20, 1 << 20};
    if (F.FBulle) {
        QScreen* ecran = QGuiApplication::screenAt(APoint);
        // A point outside every monitor has no screen, so the primary one stands in.
        if (ecran == nullptr)
            ecran = QGuiApplication::primaryScreen();
        if (ecran != nullptr)
            limites = TRectE::De(ecran->geometry());
    } else if (QScreen* ecran = QGuiApplication::primaryScreen(); ecran != nullptr) {
        // The desktop's width and height stand for its right and bottom, as the lists expect.
        const QRect bureau = ecran->virtualGeometry();
        limites = {bureau.left(), bureau.top(), bureau.width(), bureau.height()};
    }
    PositionnerFantomeDans(F, APoint, AAjuster, limites);
}

namespace {
void ColorerSelonCible(TFantome& F, QPoint ADepot, int ALargeur, int AHauteur)
{
    if (FantomeSurCible(ADepot, {ALargeur, AHauteur}))
        F.SetCouleurs(QColor(0xFF, 0xFF, 0x00), Qt::black);
    else
        F.SetCouleurs(QColor(0xFF, 0x00, 0x00), Qt::white);
}
} // namespace

// APoint is a screen position, whereas ADepot must be in the target's own coordinates.
void PositionnerFantomeSurCible(TFantome& F, QPoint APoint, QPoint ADepot, int ALargeur, int AHauteur)
{
    PositionnerFantome(F, APoint, false);
    ColorerSelonCible(F, ADepot, ALargeur, AHauteur);
}

void PositionnerFantomeSurCibleDans(TFantome& F, QPoint APoint, QPoint ADepot, int ALargeur, int AHauteur,
                                    const TRectE& ALimites)
{
    PositionnerFantomeDans(F, APoint, false, ALimites);
    ColorerSelonCible(F, ADepot, ALargeur, AHauteur);
}

void LibererFiche(TFantome*& AFiche)
{
    if (AFiche == nullptr)
        return;
    AFiche->hide();
    // The deletion is immediate, so this must not be called from one of the window's own event
    // handlers. Clearing the caller's variable makes a second call harmless, but other copies of
    // the pointer are left dangling.
    delete AFiche;
    AFiche = nullptr;
}

} // namespace orv
