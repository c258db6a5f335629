#pragma once
// What the in-place input needs of a list whose cells are edited in place: the grid implements
// it (lists/), the tests with a small fake. The list is a widget; this side names it only.

#include <QFont>
#include <QRect>
#include <cstdint>

class QWidget;

namespace orv {

class IListeCellules
{
public:
    virtual ~IListeCellules() = default;
    // The widget the editor is laid over.
    virtual QWidget* ControleListe() = 0;
    // The client rectangle of the cell, empty when it is not visible.
    virtual QRect RectangleCellule(int ACol, int ARow) const = 0;
    // The row's stored height, or the default height.
    virtual int GetRowHeights(int ARow) const = 0;
    // The font the list draws with (its drawing canvas's).
    virtual QFont GetCanvasDessin() const = 0;
    // The interaction state: its bit of value 2 is set while the list runs its own editing
    // loop from cell to cell.
    virtual uint8_t EtatInteraction() const = 0;
};

// Bit of the interaction state: the list's own editing loop runs.
inline constexpr uint8_t EtatListeEditionEnCours = 2;

} // namespace orv
