#pragma once
// The users list that a planning's users are assigned in (the assignments screen, a planning's
// tab). Its drags go through the selection list's frame to the users content, which decides what
// moves where.
//
// Main thread only.

#include <QFont>
#include <QString>

namespace orv {

class TCadreListeSelec;
class IContainerListeSelec;

// The users list of AHote: two columns of 150 pixels under one title row, both editable.
TCadreListeSelec* CreerListeUtilisateursAffectes(QWidget* AParent, IContainerListeSelec* AHote, const QString& ANom,
                                                 const QFont& APolice);

} // namespace orv
