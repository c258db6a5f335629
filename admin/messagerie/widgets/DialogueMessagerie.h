#pragma once
// What the messaging windows share of their dialogs: a dressed dialog brought to the size its content now needs (the
// settings dialog lays itself out again once it knows whether it shows the further sender options and the profile
// button).

#include <QSize>
#include <QString>

class QDialog;
class QWidget;

namespace orv {

// A dialog dressed by HabillerDialogueArrondi given a new client size: the rounded form, the
// dialog's fixed size and its mask follow.
void RedimensionnerDialogueMessagerie(QDialog& ADialogue, QSize ATailleClient);

} // namespace orv
