/*
 * Holds a control's rounded shape and border, and recomputes them as late as possible: the setters
 * store a value, mark the region as stale and ask for a repaint, and AppliquerArrondis rebuilds
 * the path while painting. Radius and corners also travel through the widget tree. Upwards, a
 * control looks for its nearest rounded ancestor; downwards, a change is handed to the nearest
 * rounded descendants that follow, whose own setters carry it further.
 */
#include "skin/widgets/KXArrondi.h"

#include "platform/graphique/CouleursSysteme.h"

#include <QPainter>
#include <QRegion>

namespace orv {

// The colour's callback captures this object, which must therefore stay where it was built.
TKXCustomArrondi::TKXCustomArrondi(QWidget* AParent) : FCouleurBordure([this] { Invalider(); }), FParent(AParent)
{
    // Both colours the grey set's middle one.
    FCouleurBordure.SetCouleurActive(TColor(0x00B3B3B3));
    FCouleurBordure.SetCouleurInactive(TColor(0x00B3B3B3));
}

void TKXCustomArrondi::Invalider()
{
    if (FParent != nullptr)
        FParent->update();
}

namespace {

// IArrondissable is not a QObject class, so the interface is reached by a cross-cast, which gives
// null for a control that is not rounded.
IArrondissable* CommeArrondissable(QObject* AObjet)
{
    return dynamic_cast<IArrondissable*>(AObjet);
}

} // namespace

// The search starts above the control itself and passes over ancestors that are not rounded.
// ARayon is left untouched when the answer is False.
bool TKXCustomArrondi::ChercherRayonParent(int& ARayon) const
{
    for (QWidget* p = FParent != nullptr ? FParent->parentWidget() : nullptr; p != nullptr; p = p->parentWidget())
        if (IArrondissable* a = CommeArrondissable(p)) {
            ARayon = a->GetRayonCourbure();
            return true;
        }
    return false;
}

bool TKXCustomArrondi::ChercherCoinsParent(TCoinsArrondis& ACoins) const
{
    for (QWidget* p = FParent != nullptr ? FParent->parentWidget() : nullptr; p != nullptr; p = p->parentWidget())
        if (IArrondissable* a = CommeArrondissable(p)) {
            ACoins = a->GetCoinsArrondis();
            return true;
        }
    return false;
}

// Goes down through plain widgets and stops at the first rounded control of each branch, whether
// it follows or not: a follower passes the radius on through its own SetRayonCourbure, and one
// that does not follow shields what is below it.
void TKXCustomArrondi::TransmettreRayonEnfants(QWidget* AControl)
{
    if (AControl == nullptr)
        return;
    for (QObject* o : AControl->children())
        if (auto* enfant = qobject_cast<QWidget*>(o)) {
            if (IArrondissable* a = CommeArrondissable(enfant)) {
                if (a->GetParentRayonCourbure())
                    a->SetRayonCourbure(FRayonCourbure);
            } else
                TransmettreRayonEnfants(enfant);
        }
}

void TKXCustomArrondi::TransmettreCoinsEnfants(QWidget* AControl)
{
    if (AControl == nullptr)
        return;
    for (QObject* o : AControl->children())
        if (auto* enfant = qobject_cast<QWidget*>(o)) {
            if (IArrondissable* a = CommeArrondissable(enfant)) {
                if (a->GetParentCoinsArrondis())
                    a->SetCoinsArrondis(FCoinsArrondis);
            } else
                TransmettreCoinsEnfants(enfant);
        }
}

void TKXCustomArrondi::SetRayonCourbure(int ARayonCourbure)
{
    if (ARayonCourbure == FRayonCourbure)
        return;
    int rayonParent = 0;
    // With a rounded parent at 8, asking a following control for 12 ends the following; asking for
    // the parent's own 8 keeps it. Without a rounded ancestor the flag is left as it is.
    if (FParentRayonCourbure && ChercherRayonParent(rayonParent) && rayonParent != ARayonCourbure)
        FParentRayonCourbure = false;
    // Stored before the children are told: each following child compares the new value with its
    // parent's radius, and would stop following if it still read the old one.
    FRayonCourbure = ARayonCourbure;
    TransmettreRayonEnfants(FParent);
    FMAJRegion = true;
    Invalider();
}

void TKXCustomArrondi::SetParentRayonCourbure(bool AParentRayonCourbure)
{
    FParentRayonCourbure = AParentRayonCourbure;
    int rayonParent = 0;
    // Without a rounded ancestor the flag is kept but the current radius stays.
    if (AParentRayonCourbure && ChercherRayonParent(rayonParent)) {
        FRayonCourbure = rayonParent;
        FMAJRegion = true;
        Invalider();
    }
}

void TKXCustomArrondi::SetCoinsArrondis(TCoinsArrondis ACoinsArrondis)
{
    if (ACoinsArrondis == FCoinsArrondis)
        return;
    TCoinsArrondis coinsParent;
    if (FParentCoinsArrondis && ChercherCoinsParent(coinsParent) && !(coinsParent == ACoinsArrondis))
        FParentCoinsArrondis = false;
    FCoinsArrondis = ACoinsArrondis;
    // Comes after the assignment for the same reason as the radius: the children read this
    // control's corners to decide whether they still follow.
    TransmettreCoinsEnfants(FParent);
    FMAJRegion = true;
    Invalider();
}

void TKXCustomArrondi::SetParentCoinsArrondis(bool AParentCoinsArrondis)
{
    FParentCoinsArrondis = AParentCoinsArrondis;
    TCoinsArrondis coinsParent;
    if (AParentCoinsArrondis && ChercherCoinsParent(coinsParent)) {
        FCoinsArrondis = coinsParent;
        FMAJRegion = true;
        Invalider();
    }
}

void TKXCustomArrondi::SetBordure(bool ABordure)
{
    if (ABordure == FBordure)
        return;
    FBordure = ABordure;
    FMAJRegion = true;
    Invalider();
}

void TKXCustomArrondi::SetLargeurBordure(unsigned ALargeurBordure)
{
    if (ALargeurBordure == FLargeurBordure)
        return;
    FLargeurBordure = ALargeurBordure;
    FMAJRegion = true;
    Invalider();
}

// The path lives with the caller and is reused until marked. ARect is read only on a rebuild, so a
// caller whose rectangle changes must mark the region with SetMAJRegion, or the old shape stays.
void TKXCustomArrondi::AppliquerArrondis(bool APourContour, QPainter& ACanvas, QPainterPath& ARegion,
                                         const QRect& ARect, bool /*APaint*/)
{
    if (FMAJRegion || ARegion.isEmpty()) {
        ARegion = CalculerRegion(ARect, FCoinsArrondis, FRayonCourbure);
        FMAJRegion = false;
        // Only a window has a shape of its own; a child is shaped by painting inside its region.
        if (APourContour && FParent != nullptr && FParent->isWindow())
            FParent->setMask(QRegion(ARegion.toFillPolygon().toPolygon()));
    }
    // The border is drawn at every call, even when the path was reused, and its colour depends on
    // whether the owner is enabled; no owner counts as enabled.
    if (FBordure && FLargeurBordure != 0) {
        const bool actif = FParent == nullptr || FParent->isEnabled();
        EncadrerRegion(ACanvas, ARegion, VersQColor(FCouleurBordure.GetCouleur(actif)), int(FLargeurBordure));
    }
}

void TKXCustomArrondi::InvalidateNC()
{
    // No frame outside the client area here: the border is painted with the rest.
    FMAJRegion = true;
    Invalider();
}

void EncadrerRegion(QPainter& ACanvas, const QPainterPath& ARegion, const QColor& ACouleur, int AEpaisseur)
{
    if (AEpaisseur <= 0)
        return;
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, false);
    // The clip removes the outer half of the stroke: for a border of 2 the pen is 4 wide, with 2
    // pixels kept inside and 2 cut. It also intersects with the caller's clip, so a partial
    // repaint stays partial.
    ACanvas.setClipPath(ARegion, Qt::IntersectClip);
    // A pen twice as wide as the border, centred on the outline: its inner half is the border.
    QPen stylo(ACouleur, 2.0 * AEpaisseur);
    stylo.setJoinStyle(Qt::MiterJoin);
    ACanvas.setPen(stylo);
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.drawPath(ARegion);
    ACanvas.restore();
}

} // namespace orv
