/*
 * Builds a two-column selection list and passes its grid's drag events on to a content object
 * owned by the host. CreerListeUtilisateursAffectes sets up the list, then
 * RelierGlisserUtilisateurs puts three callbacks on its grid: one decides whether a drag may
 * start, one carries out the drop, one gives the ghost's colours. The callbacks hold the addresses
 * of the list and of the host's unique_ptr, so both must stay in place while the grid can raise
 * events.
 */
#include "admin/widgets/GlisserUtilisateurs.h"

#include "admin/model/ContenusAffectationUtilisateurs.h"
#include "lists/widgets/CadreListeSelec.h"
#include "lists/widgets/ZubWidgetListe.h"

#include <QCursor>

namespace orv {

TCadreListeSelec* CreerListeUtilisateursAffectes(QWidget* AParent, IContainerListeSelec* AHote, const QString& ANom,
                                                 const QFont& APolice,
                                                 const std::unique_ptr<TContenuSelecOV_Utilisateurs>& AContenu)
{
    auto* liste = new TCadreListeSelec(AParent, AHote);
    liste->setObjectName(ANom);
    liste->setFont(APolice);
    TListeSelec& u = liste->Modele();
    u.DefinirLignesTitre({1.0});
    u.DefinirColonnes({0, 1}, {150, 150});
    u.SetColonnesEdition({0, 1}, {});
    liste->ConstruireColonnes();
    RelierGlisserUtilisateurs(*liste, AContenu);
    return liste;
}

int32_t LigneDonneeAuPointUtilisateurs(const TCadreListeSelec& AListe, QPoint APoint)
{
    const TZubStringList& g = AListe.Liste();
    // The right and bottom edges are exclusive: in a grid 300 wide, x = 299 is inside and x = 300
    // gives -1.
    if (!QRect(0, 0, g.Width(), g.Height()).contains(APoint))
        return -1;
    const TListeSelec& m = AListe.Modele();
    const int32_t ligne = m.LigneDeGrille(g.CelluleSousSouris(APoint.x(), APoint.y()).Y);
    return ligne >= 0 && ligne < m.NombreLignes() ? ligne : -1;
}

void RelierGlisserUtilisateurs(TCadreListeSelec& AListe, const std::unique_ptr<TContenuSelecOV_Utilisateurs>& AContenu)
{
    TCadreListeSelec* liste = &AListe;
    const std::unique_ptr<TContenuSelecOV_Utilisateurs>* contenu = &AContenu;
    TZubStringList& g = AListe.Liste();
    g.SurRequeteDeplacement = [liste, contenu](TZubCustomAbstractList&, const TListCoord&) {
        // A null content refuses the drag; the other two callbacks then do nothing.
        if (!*contenu)
            return false;
        QString message;
        (*contenu)->GetMessageDeplacement(liste->Modele(), liste->Modele().GetSelection(), message);
        // The content's message doubles as its permission: an empty one means that the selection
        // can't be dragged.
        return !message.isEmpty();
    };
    g.SurDeplacement = [liste, contenu](TZubCustomAbstractList& L, TMouseButton, TShiftState, int32_t AX, int32_t AY) {
        if (!*contenu)
            return;
        // A drop outside the grid is still passed on, with a null target list.
        const bool dedans = QRect(0, 0, L.Width(), L.Height()).contains(AX, AY);
        TListeSelec& m = liste->Modele();
        (*contenu)->DeplacerLignes(m, m.GetSelection(), dedans ? liste : nullptr, QPoint(AX, AY), dedans);
    };
    g.SurAccederCouleursFantome = [liste, contenu](TZubCustomAbstractList& L, TColor& AFond, TColor& AForme) {
        if (!*contenu)
            return;
        const QPoint point = liste->Grille().viewport()->mapFromGlobal(QCursor::pos());
        const bool dedans = QRect(0, 0, L.Width(), L.Height()).contains(point);
        (*contenu)->GetCouleursFantome(liste->Modele(), nullptr, point, dedans, AFond, AForme);
    };
}

} // namespace orv
