/*
 * Describes a two-column selection list under one title row on its model, then calls
 * ConstruireColonnes; the caller gets the list without any drag callback connected by this
 * function.
 */
#include "admin/widgets/ListeUtilisateursAffectes.h"

#include "lists/widgets/CadreListeSelec.h"

namespace orv {

TCadreListeSelec* CreerListeUtilisateursAffectes(QWidget* AParent, IContainerListeSelec* AHote, const QString& ANom,
                                                 const QFont& APolice)
{
    auto* liste = new TCadreListeSelec(AParent, AHote);
    liste->setObjectName(ANom);
    liste->setFont(APolice);
    TListeSelec& u = liste->Modele();
    u.DefinirLignesTitre({1.0});
    u.DefinirColonnes({0, 1}, {150, 150});
    u.SetColonnesEdition({0, 1}, {});
    liste->ConstruireColonnes();
    return liste;
}

} // namespace orv
