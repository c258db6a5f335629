#pragma once
// Rounded corners and an optional coloured border, one reusable piece: a rounded control owns a
// TKXCustomArrondi and answers IArrondissable through it. Radius and corners may follow the
// nearest rounded parent, and are passed down to the rounded children that follow theirs.
//
// A child control paints only inside its region, so its parent shows under the cut corners; a
// top-level window is also given the region as its mask.

#include "skin/model/GeometrieControles.h"
#include "skin/model/UtilitairesCouleur.h"

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

class QPainter;

namespace orv {

class IArrondissable
{
public:
    virtual ~IArrondissable() = default;
    virtual int GetRayonCourbure() const = 0;
    virtual void SetRayonCourbure(int ARayonCourbure) = 0;
    virtual bool GetParentRayonCourbure() const = 0;
    virtual void SetParentRayonCourbure(bool AParentRayonCourbure) = 0;
    virtual TCoinsArrondis GetCoinsArrondis() const = 0;
    virtual void SetCoinsArrondis(TCoinsArrondis ACoinsArrondis) = 0;
    virtual bool GetParentCoinsArrondis() const = 0;
    virtual void SetParentCoinsArrondis(bool AParentCoinsArrondis) = 0;
    virtual bool GetBordure() const = 0;
    virtual void SetBordure(bool ABordure) = 0;
    virtual unsigned GetLargeurBordure() const = 0;
    virtual void SetLargeurBordure(unsigned ALargeurBordure) = 0;
    virtual TKXCouleurActive& GetCouleurBordure() = 0;
    virtual bool GetMAJRegion() const = 0;
    virtual void SetMAJRegion(bool AMAJRegion) = 0;
    // Recomputes ARegion over ARect when it is marked, and frames it with the border.
    virtual void AppliquerArrondis(bool APourContour, QPainter& ACanvas, QPainterPath& ARegion, const QRect& ARect,
                                   bool APaint) = 0;
    virtual void InvalidateNC() = 0;
};

class TKXCustomArrondi
{
public:
    explicit TKXCustomArrondi(QWidget* AParent);

    int GetRayonCourbure() const { return FRayonCourbure; }
    // A radius other than the rounded parent's stops following it; the children that follow
    // this one's take it.
    void SetRayonCourbure(int ARayonCourbure);
    bool GetParentRayonCourbure() const { return FParentRayonCourbure; }
    // Switched on, takes the rounded parent's radius at once (the children are not told).
    void SetParentRayonCourbure(bool AParentRayonCourbure);
    TCoinsArrondis GetCoinsArrondis() const { return FCoinsArrondis; }
    void SetCoinsArrondis(TCoinsArrondis ACoinsArrondis);
    bool GetParentCoinsArrondis() const { return FParentCoinsArrondis; }
    void SetParentCoinsArrondis(bool AParentCoinsArrondis);
    bool GetBordure() const { return FBordure; }
    void SetBordure(bool ABordure);
    unsigned GetLargeurBordure() const { return FLargeurBordure; }
    void SetLargeurBordure(unsigned ALargeurBordure);
    // Edited in place; a change repaints the owner.
    TKXCouleurActive& CouleurBordure() { return FCouleurBordure; }
    bool GetMAJRegion() const { return FMAJRegion; }
    void SetMAJRegion(bool AMAJRegion) { FMAJRegion = AMAJRegion; }

    void AppliquerArrondis(bool APourContour, QPainter& ACanvas, QPainterPath& ARegion, const QRect& ARect,
                           bool APaint);
    void InvalidateNC();

    // The nearest parent that is rounded, and its radius or corners.
    bool ChercherRayonParent(int& ARayon) const;
    bool ChercherCoinsParent(TCoinsArrondis& ACoins) const;

private:
    void TransmettreRayonEnfants(QWidget* AControl);
    void TransmettreCoinsEnfants(QWidget* AControl);
    void Invalider();

    int FRayonCourbure = 8;
    TCoinsArrondis FCoinsArrondis = CoinsArrondisParDefaut;
    bool FBordure = false;
    unsigned FLargeurBordure = 2;
    TKXCouleurActive FCouleurBordure;
    bool FParentRayonCourbure = true;
    bool FParentCoinsArrondis = true;
    bool FMAJRegion = true;
    QPointer<QWidget> FParent;
};

// Frames a region with a border AEpaisseur pixels wide, inside it.
void EncadrerRegion(QPainter& ACanvas, const QPainterPath& ARegion, const QColor& ACouleur, int AEpaisseur);

// The rounded control's IArrondissable, forwarded to its TKXCustomArrondi. Listed after the
// widget base.
class TAvecArrondi : public IArrondissable
{
public:
    explicit TAvecArrondi(QWidget* AControl) : FArrondi(AControl) {}

    TKXCustomArrondi& Arrondi() { return FArrondi; }
    int GetRayonCourbure() const final { return FArrondi.GetRayonCourbure(); }
    void SetRayonCourbure(int ARayonCourbure) final { FArrondi.SetRayonCourbure(ARayonCourbure); }
    bool GetParentRayonCourbure() const final { return FArrondi.GetParentRayonCourbure(); }
    void SetParentRayonCourbure(bool AParent) final { FArrondi.SetParentRayonCourbure(AParent); }
    TCoinsArrondis GetCoinsArrondis() const final { return FArrondi.GetCoinsArrondis(); }
    void SetCoinsArrondis(TCoinsArrondis ACoins) final { FArrondi.SetCoinsArrondis(ACoins); }
    bool GetParentCoinsArrondis() const final { return FArrondi.GetParentCoinsArrondis(); }
    void SetParentCoinsArrondis(bool AParent) final { FArrondi.SetParentCoinsArrondis(AParent); }
    bool GetBordure() const final { return FArrondi.GetBordure(); }
    void SetBordure(bool ABordure) final { FArrondi.SetBordure(ABordure); }
    unsigned GetLargeurBordure() const final { return FArrondi.GetLargeurBordure(); }
    void SetLargeurBordure(unsigned ALargeur) final { FArrondi.SetLargeurBordure(ALargeur); }
    TKXCouleurActive& GetCouleurBordure() final { return FArrondi.CouleurBordure(); }
    bool GetMAJRegion() const final { return FArrondi.GetMAJRegion(); }
    void SetMAJRegion(bool AMAJRegion) final { FArrondi.SetMAJRegion(AMAJRegion); }
    void AppliquerArrondis(bool APourContour, QPainter& ACanvas, QPainterPath& ARegion, const QRect& ARect,
                           bool APaint) final
    {
        FArrondi.AppliquerArrondis(APourContour, ACanvas, ARegion, ARect, APaint);
    }
    void InvalidateNC() final { FArrondi.InvalidateNC(); }

private:
    TKXCustomArrondi FArrondi;
};

} // namespace orv
