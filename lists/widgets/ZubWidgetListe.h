#pragma once
// The window of a list: a scroll area that paints its list (lists/model/ZubStringList.h) through
// a painter's canvas, hands it the pointer and the wheel, and owns the scroll bars, which run on
// the list's own 0..32767 scale (in pixels for a single column). Everything it shows is the
// list's rule; the window only maps Qt's events onto it.

#include "lists/model/ZubStringList.h"

#include <QAbstractScrollArea>
#include <memory>

namespace orv {

class TZubWidgetListe : public QAbstractScrollArea, public IFenetreListe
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

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    // The list scrolls its contents itself, by its own scale.
    void scrollContentsBy(int, int) override {}

private:
    void ActionBarre(bool AVertical, int AAction);
    void SynchroniserTaille();
    void InvaliderCourant();

    std::unique_ptr<TZubStringList> FListe;
    bool FBarresEnCours = false;
};

} // namespace orv
