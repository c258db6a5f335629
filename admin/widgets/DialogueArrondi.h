#pragma once
// The skinned rounded frame of the main window's dialogs. The dialog stays a QDialog (its modal
// loop, its result, the buttons' modal results), made borderless; a rounded skinned form fills
// it and draws the border and the title band, and the dialog's controls live in the form's
// client area. The band's cross and Escape reject the dialog rather than hide the form inside it.
//
// Main thread only.

#include <QSize>

class QDialog;
class QWidget;

namespace orv {

class TKXSkinFormArrondie;

// The form is named "FormeArrondie"; the dialog takes the size the client area needs, and its
// title is the band's caption. The skin data is the screens' skin when a skin manager is
// registered, the grey set otherwise.
TKXSkinFormArrondie* HabillerDialogueArrondi(QDialog& ADialogue, QSize ATailleClient);
// The client area of a dialog dressed so (the dialog itself otherwise).
QWidget* ClientDialogue(QDialog& ADialogue);
// A dialog dressed so given a new client size, for a content whose size is known only once it
// is filled: the rounded form, the dialog's fixed size and its mask follow.
void RedimensionnerDialogueArrondi(QDialog& ADialogue, QSize ATailleClient);

} // namespace orv
