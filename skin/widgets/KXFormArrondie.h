#pragma once
// The borderless window with rounded corners the skinned windows are built on: its own border, a
// title band inside the window's top (Qt has no non-client area) whose drag moves the window,
// edge zones that resize it, Escape that closes it, and a fit to its monitor at show. The skinned
// form takes its colours from the skin data and shows the band active or inactive.

#include "platform/rtl/Couleur.h"
#include "skin/model/ReglesFenetres.h"
#include "skin/widgets/KXPanelTitre.h"
#include "skin/widgets/KXSkinnable.h"
#include "skin/widgets/ProprietaireFenetre.h"

#include <QWidget>
#include <functional>

class QScrollArea;

namespace orv {

class TKXCustomFormArrondie : public QWidget, public IContenuAjustable
{
public:
    explicit TKXCustomFormArrondie(QWidget* AParent = nullptr);

    TKXCustomPanelTitre* BarreDeTitre() const { return FBarreDeTitre; }
    // Where the form's own controls go: the area inside the border and below the band.
    QWidget* Client() const { return FClient; }

    bool AvecTitre() const { return FAvecTitre; }
    void SetAvecTitre(bool AValue);
    bool Resizeable() const { return FResizeable; }
    void SetResizeable(bool AValue) { FResizeable = AValue; }
    int BorderWidth() const { return FBorderWidth; }
    // Never below the border plus 0.3 of the radius.
    void SetBorderWidth(int AValue);
    int RayonCourbure() const { return FRayon; }
    void SetRayonCourbure(int AValue);
    int LargeurBordure() const { return FLargeurBordure; }
    void SetLargeurBordure(int AValue);
    bool Bordure() const { return FBordure; }
    void SetBordure(bool AValue);
    TColor CouleurBordure() const { return FCouleurBordure; }
    void SetCouleurBordure(TColor AValue);
    TColor Color() const { return FColor; }
    void SetColor(TColor AValue);
    void SetCaption(const QString& ACaption);
    bool DblClickTitreMaximiser() const { return FDblClickMaximiser; }
    void SetDblClickTitreMaximiser(bool AValue) { FDblClickMaximiser = AValue; }

    TKXFlatBoutonImage* AjouterBoutonPersoTitre(int APosition, const QString& ANom);
    void SupprimerBoutonPersoTitre(const QString& ANom);
    TKXFlatBoutonImage* GetBoutonPersoTitre(const QString& ANom) const;

    // The band's rectangle and the grip in the client coordinates the zones are counted in.
    TRectE RectTitre() const;
    TRectE RectPoigneeForme() const;
    // The zone of a point of the window (widget coordinates).
    TZoneForme ZoneEn(QPoint AFenetre) const;
    // The window's outline, which also becomes its mask.
    QPainterPath Contour() const override;
    // The scale the fit to a work area of that size gives (percent), applied at show. Qt scales
    // no control with its form: a resizeable form lays its client out again at the new size,
    // any other is bounded by the area and its client scrolls (DefilerClient). A client that
    // scrolls down only needs no horizontal bar where the area or its controls leave room for the
    // vertical one: the form widens by the bar as far as the area lets it, and what is still missing
    // comes off the client's right margin, never off its controls.
    std::optional<int> AjusterAuMoniteur(QSize AZoneTravail);
    // From now on the client area is seen through a scroll area of the room the form leaves it,
    // its controls keeping the size AContenu they were laid out for: a form cut by its screen keeps
    // every control reachable.
    void DefilerClient(QSize AContenu);
    bool ClientDefile() const { return FDefilement != nullptr; }
    // The fit to a work area leaving APlace (AjusterALaZoneDeTravail).
    void AjusterALaPlace(QSize APlace) override { AjusterAuMoniteur(APlace); }
    void BasculerMaximiser();

    std::function<void()> OnBoutonAideTitreClick, OnBoutonMaximiserTitreClick, OnBoutonFermerTitreClick,
        OnBoutonConfigutationTitreClick;
    // Asked before the window closes; False keeps it open.
    std::function<bool()> OnCloseQuery;

protected:
    using TFabriqueTitre = std::function<TKXCustomPanelTitre*(QWidget*)>;
    TKXCustomFormArrondie(QWidget* AParent, const TFabriqueTitre& AFabrique);

    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    bool eventFilter(QObject* AObjet, QEvent* AEvent) override;

private:
    void InitialiserFiche(const TFabriqueTitre& AFabrique);
    void Disposer();
    int HauteurTitre() const;
    QPoint VersClient(QPoint AFenetre) const;

    TKXCustomPanelTitre* FBarreDeTitre = nullptr;
    QWidget* FClient = nullptr;
    void FaireLaPlaceALaBarreVerticale(QSize AZoneTravail);

    QScrollArea* FDefilement = nullptr;
    QSize FTailleContenu;
    bool FAvecTitre = true;
    bool FResizeable = false;
    int FBorderWidth = MesuresForme::BorderWidth;
    int FRayon = MesuresForme::Rayon;
    int FLargeurBordure = MesuresForme::LargeurBordure;
    bool FBordure = true;
    TColor FCouleurBordure{0x737373};
    TColor FColor{0xF5F5F5};
    bool FDblClickMaximiser = false;
    QSize FPoignee{16, 16};
};

class TKXSkinFormArrondie : public TKXCustomFormArrondie, public TAvecSkinInformations
{
public:
    explicit TKXSkinFormArrondie(QWidget* AParent = nullptr);
    TKXSkinPanelTitreDlg* BarreDeTitreSkin() const;
    void AppliquerSkin(TKXbsSkinData* ASkinData);
    void SetActif(bool AValue);

    std::function<void(TKXbsSkinData*)> OnPostInitSkinData;

protected:
    void changeEvent(QEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
};

} // namespace orv
