#pragma once
// The tab strip of a display collection: one graphic tab per visible node, the current node's in
// front; a click activates a node, hovering a tab about one and a half seconds opens a menu of
// its children, and the strip shows short captions when the full ones do not fit. The owner
// decides through its handlers whether a tab may become current and what to show when it does.

#include "platform/rtl/Couleur.h"
#include "skin/model/ObjetAffichage.h"
#include "skin/model/ReglesControles.h"

#include <QFont>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QTimer;

namespace orv {

class TGraphicTab;
class TKXControleCollectionAffichage;
class TKXPopupMenu;

using TNotifyQueryActionObjetAffichage =
    std::function<void(QObject* ASender, TObjetAffichage* AObjetAffichage, bool& AActiver)>;
using TNotifyActionObjetAffichage = std::function<void(QObject* ASender, TObjetAffichage* AObjetAffichage)>;
// The class of tab the strip makes for each node.
using TClasseOnglet = std::function<TGraphicTab*(TKXControleCollectionAffichage* AControle, TObjetAffichage* AObjet)>;

// A font and the colour its text is drawn in.
struct TPoliceOnglet
{
    QFont Police;
    TColor Couleur{0};
};

class TKXControleCollectionAffichage : public QWidget
{
public:
    explicit TKXControleCollectionAffichage(QWidget* AParent = nullptr);
    ~TKXControleCollectionAffichage() override;

    TCollectionAffichage* CollectionAffichage() const { return FCollectionAffichage; }
    void SetCollectionAffichage(TCollectionAffichage* ACollection);

    // The tabs, the last node's first.
    const std::vector<TGraphicTab*>& Onglets() const { return FOnglets; }
    TGraphicTab* GetGraphicsObjetAffichage(const TObjetAffichage* AObjetAffichage) const;

    int ModeTexte() const { return FModeTexte; }
    int HauteurOnglet() const { return FHauteurOnglet; }
    virtual void SetHauteurOnglet(int AValeur);
    TColor Color() const { return FColor; }
    void SetColor(TColor AValeur);
    TColor CouleurNonSelectionne() const { return FCouleurNonSelectionne; }
    void SetCouleurNonSelectionne(TColor AValeur);

    virtual void ViderOnglets();
    // Each tab covers its right-hand neighbour, the current one covers all.
    virtual void OrdonnerOnglets();
    // False while display buttons are being placed anywhere; otherwise the owner's answer.
    virtual bool QueryPageActivate(TGraphicTab* AOnglet);
    virtual void PageActivate(TGraphicTab* AOnglet, bool ASansAnimation);
    virtual void ApresChangementModeTexte() {}
    virtual void InitialiserCouleursPolices();
    // After the collection's update or a menu activation: the tabs follow the visible nodes.
    virtual void Actualiser(bool AConserverOnglets);
    void PageEnter(TGraphicTab* AOnglet);
    void PageLeave(TGraphicTab* AOnglet);
    // The text mode, the widths and the places of the tabs.
    void Reorganiser();

    // Shared by every strip: display buttons are being placed.
    static bool Placement();

    TClasseOnglet ClasseOnglet;
    TNotifyQueryActionObjetAffichage OnQueryPageActivate;
    TNotifyActionObjetAffichage OnPageActivate, OnPageEnter, OnPageLeave;
    TLeftRight Alignement = TLeftRight::taLeftJustify;
    TPoliceOnglet FontCourant, FontInactif, FontSurvol;
    // The strip's own font colour (its font is the widget's).
    TColor CouleurFont{0};
    int Chevauchement = 5;
    int MargeTexte = 10;
    int RayonCourbure = 13;
    bool CocheSurMenuObjetCourant = false;

protected:
    static void SetPlacement(bool AValeur);
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
    virtual void SurChangementActivation();
    TGraphicTab* CreerOnglet(TObjetAffichage* AObjet);

    TCollectionAffichage* FCollectionAffichage = nullptr;
    std::vector<TGraphicTab*> FOnglets;

private:
    int FModeTexte = 0;
    int FHauteurOnglet = 20;
    TColor FColor;
    TColor FCouleurNonSelectionne;
};

class TGraphicTab : public QWidget
{
public:
    TGraphicTab(TKXControleCollectionAffichage* AControle, TObjetAffichage* AObjet);
    ~TGraphicTab() override;

    TObjetAffichage* Objet() const { return FObjet; }
    TKXControleCollectionAffichage* Controle() const { return FControle; }
    const QString& Texte() const { return FTexte; }
    bool Enfonce() const { return FEnfonce; }
    bool Survole() const { return FSurvole; }
    bool EstCourant() const;

    // The given text, or the node's for the strip's text mode; then the width.
    void SetTexte(const QString& ATexte = QString());
    // The font the tab is measured and drawn with in its state.
    TPoliceOnglet PoliceEtat() const;
    int LargeurTexte(const QString& ATexte) const;

    virtual TKXPopupMenu* CreerMenu();
    virtual bool PointDansZoneMenu(const QPoint& APointEcran) const;
    virtual void Cliquer();
    virtual QPainterPath CreerRegion() const;
    virtual TColor GetCouleurSurvol() const;
    virtual QPoint GetPositionTexte() const;
    // In screen coordinates.
    virtual QPoint GetPositionMenu() const;
    virtual bool EstDisponible() const { return true; }
    virtual int GetLargeur(int AModeTexte) const;
    virtual bool PointDansOnglet(const QPoint& APoint, bool AClient) const;

    // Hover, as the mouse's entry and exit and the shared timer drive it.
    void EntreeSouris();
    void SortieSouris();
    // Opens the tab's menu under the tab; False when the node has nothing to show.
    bool AfficherMenu();
    QPointer<TKXPopupMenu> MenuOuvert() const { return FMenu; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    // What a descendant draws over the filled tab and its caption.
    virtual void PeindreSupplement(QPainter&) {}
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void contextMenuEvent(QContextMenuEvent* AEvent) override;

    TKXControleCollectionAffichage* FControle;
    TObjetAffichage* FObjet;

private:
    void MenuFerme();

    QString FTexte;
    bool FEnfonce = false;
    bool FSurvole = false;
    QPainterPath FRegion;
    QPointer<TKXPopupMenu> FMenu;
};

// The timer shared by all tabs of all strips: it watches the hovered tab, opens its menu after
// DelaiMenu and closes it when the cursor goes elsewhere. It holds the tab through a QPointer, so
// that a tab freed by a refresh while watched is never read.
class TUTabTimer
{
public:
    static TUTabTimer& Instance();
    void Surveiller(TGraphicTab* AOnglet);
    void Arreter();
    // One tick, as the timer runs it every 100 ms.
    void Tic();
    bool Actif() const;
    TGraphicTab* Onglet() const { return FOnglet; }
    int Ecoule() const { return FEcoule; }
    void MenuFerme();

    static constexpr int Intervalle = 100;
    int DelaiMenu = 1500;

private:
    TUTabTimer() = default;
    // The timer belongs to the application, made again when an application comes after it.
    QTimer* Minuterie();
    QPointer<QTimer> FTimer;
    QPointer<TGraphicTab> FOnglet;
    qint64 FDerniereFermeture = 0;
    int FEcoule = 0;
};

} // namespace orv
