#pragma once
// The window of a list: a scroll area that paints its list (lists/model/ZubStringList.h) through
// a painter's canvas, hands it the keys, the pointer and the wheel, and owns the scroll bars,
// which run on the list's own 0..32767 scale (in pixels for a single column), the drag timer,
// and the ghost or title-hint window the list describes. Everything it shows is the list's rule;
// the window only maps Qt's events onto it. The in-place input of a cell is laid over its
// viewport (IListeCellules).

#include "lists/model/ZubStringList.h"
#include "skin/model/I_ListeCellules.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTimer>
#include <memory>

class QMenu;

namespace orv {

class TFantome;

class TZubWidgetListe : public QAbstractScrollArea, public IFenetreListe, public IListeCellules
{
public:
    explicit TZubWidgetListe(QWidget* AParent = nullptr, std::unique_ptr<TZubStringList> AListe = nullptr);
    ~TZubWidgetListe() override;

    TZubStringList& Liste() { return *FListe; }
    const TZubStringList& Liste() const { return *FListe; }
    // The cell's rectangle on the screen; empty when it is not visible.
    QRect RectangleCelluleEcran(int32_t ACol, int32_t ARow) const;

    // IFenetreListe.
    QSize TailleClient() const override;
    void Invalider(const QRect& ARect) override;
    void InvaliderTout() override;
    void DefilerContenu(int ADx, int ADy, const QRect& AZone) override;
    void AppliquerBarres(int32_t AMaxHorz, int32_t APositionHorz, int32_t AMaxVert, int32_t APositionVert) override;
    int LargeurZero() const override;
    void PrendreFocus() override;
    QPoint VersEcran(const QPoint& AClient) const override;
    void DemarrerMinuterieGlisser(int AMs) override;
    void ArreterMinuterieGlisser() override;
    void AppliquerFantome(const TypeFantomeListe& AFantome) override;
    void CapturerSouris(bool ACapturer) override;
    void AppliquerCurseur(int32_t ACurseur) override;
    bool EstControleActif() const override;
    bool FormeVisible() const override;
    void AnnulerBulleSysteme() override;
    bool OuvrirMenuContextuel(const QPoint& AClient) override;
    void BlanchirCellule(const QRect& ARect) override;

    // IListeCellules: the editor of a cell is laid over the viewport, in client coordinates.
    QWidget* ControleListe() override { return viewport(); }
    QRect RectangleCellule(int ACol, int ARow) const override { return FListe->RectangleCellule(ACol, ARow); }
    int GetRowHeights(int ARow) const override { return FListe->GetRowHeights(ARow); }
    QFont GetCanvasDessin() const override { return FListe->Font; }
    uint8_t EtatInteraction() const override { return FListe->EtatInteraction(); }

    // The popup menu a right click on a selected row opens; not owned.
    void SetMenuContextuel(QMenu* AMenu);
    // The ghost or hint window while there is one.
    TFantome* FenetreFantome() const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void contextMenuEvent(QContextMenuEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    bool event(QEvent* AEvent) override;
    bool viewportEvent(QEvent* AEvent) override;
    // The list scrolls its contents itself, by its own scale.
    void scrollContentsBy(int, int) override {}

private:
    void ActionBarre(bool AVertical, int AAction);
    void SynchroniserTaille();
    void InvaliderCourant();
    void MettreAJourCurseur(const QPoint& AClient);
    // Whether an in-place input shows over that part of the cells.
    bool SaisieSur(const QRect& ARect) const;

    std::unique_ptr<TZubStringList> FListe;
    bool FBarresEnCours = false;
    QTimer FMinuterie;
    QPointer<TFantome> FFantome;
    TypeGenreFantome FGenreFantome = TypeGenreFantome::gfAucun;
    bool FBulleFantome = false;
    QPointer<QMenu> FMenu;
    QRect FRectBlanc;
    int32_t FCurseur = 0;
};

} // namespace orv
