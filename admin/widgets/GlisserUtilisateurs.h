#pragma once
// The users list that a planning's users are assigned in (the assignments screen, a planning's
// tab): the selection list leaves drags to its host, which relays them to the users content.
//
// Main thread only.

#include <QFont>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <memory>

namespace orv {

class TCadreListeSelec;
class TContenuSelecOV_Utilisateurs;
class IContainerListeSelec;

// The users list of AHote: two columns of 150 pixels under one title row, both editable, its
// drags relayed to AContenu.
TCadreListeSelec* CreerListeUtilisateursAffectes(QWidget* AParent, IContainerListeSelec* AHote, const QString& ANom,
                                                 const QFont& APolice,
                                                 const std::unique_ptr<TContenuSelecOV_Utilisateurs>& AContenu);

// The data row under a point of the grid, -1 outside the grid or under the last row.
int32_t LigneDonneeAuPointUtilisateurs(const TCadreListeSelec& AListe, QPoint APoint);

// The grid's drag events reach the content with the grid point, which the content turns into a
// row through LigneAuPoint. AContenu is read at each event: the host rebuilds the content while
// the list lives.
void RelierGlisserUtilisateurs(TCadreListeSelec& AListe, const std::unique_ptr<TContenuSelecOV_Utilisateurs>& AContenu);

} // namespace orv
