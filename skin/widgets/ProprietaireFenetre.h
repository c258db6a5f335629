#pragma once
// Which window a box or a window belongs to when its maker names none, and where it then opens:
// centred on that owner, inside the owner's screen. On an X display without a window manager the
// toolkit's active window is often none (a closed box takes the focus with it), so the windows
// shown and activated are followed from the application's events, and the last one still on
// screen owns what opens next.
//
// Main thread only.

#include <QPainterPath>
#include <QSize>

class QWidget;

namespace orv {

// What a window or the widget that fills it (a rounded form) does to fit a room smaller than
// itself when it lays its controls out for one size only.
class IContenuAjustable
{
public:
    virtual void AjusterALaPlace(QSize APlace) = 0;
    // The outline a window filled by it takes as its mask.
    virtual QPainterPath Contour() const = 0;

protected:
    ~IContenuAjustable() = default;
};

// The owner of AFenetre (or of a window about to be made, without it): its parent's window when
// that is shown; else the innermost modal window; else the active window; else the window shown
// or activated last that is still shown. Never AFenetre, a window of its own, a pop-up, a tooltip
// or a splash screen. None when no other window is shown.
QWidget* FenetreProprietaire(const QWidget* AFenetre = nullptr);

// Moves the top-level AFenetre centred on AProprietaire (FenetreProprietaire's answer when none)
// and inside that owner's screen; centred on its own screen when it has no owner.
void PlacerSurProprietaire(QWidget& AFenetre, QWidget* AProprietaire = nullptr);

// Places AFenetre so when it is shown, unless it was placed already (Qt::WA_Moved: by its maker,
// a place restored from the settings or a window opened next to a control, or by an earlier show,
// after which the user may have moved it).
void PlacerSurProprietaireAuPremierAffichage(QWidget& AFenetre);

// Fits the top-level AFenetre into its screen's work area: a window larger than the area
// shrinks to it, never below its minimum size; one that is, or is filled by, an IContenuAjustable
// (a rounded form, alone or dressing a dialog) lets it fit itself, its controls kept at their size
// in a client that scrolls, so that every button stays reachable; a window already placed is moved
// back inside the area. Run on every
// window as it shows (SuivreFenetres) and before a window is placed over its owner.
void AjusterALaZoneDeTravail(QWidget& AFenetre);

// Starts following the windows shown and activated, fitting each into its screen as it shows: at once when the
// application exists, and for every application made later (the unit table asks it before any).
void SuivreFenetres();

} // namespace orv
