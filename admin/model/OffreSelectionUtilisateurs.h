#pragma once
// The user picker's offer without a display: which users may still be assigned to a profile on
// a planning (login order), the refusal when nobody may, what a validation assigns, and where
// the picker opens next to the list it was asked from. The picker window (admin/widgets) shows
// the offer and runs modally.
//
// Main thread only.

#include "platform/rtl/ResourceString.h"
#include "tables/memory/Xi.h"

#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace orv {

class TIndexComparaison_;

ORV_RESOURCESTRING(EcranSelection_RS_Utilisateurs, u"Utilisateurs")
ORV_RESOURCESTRING(EcranSelection_RS_Valider, u"Valider")
ORV_RESOURCESTRING(EcranSelection_RS_Fermer, u"Fermer")
ORV_RESOURCESTRING(EcranSelection_RS_PasAdministrateur, u"Pas d'administrateur disponible.")
ORV_RESOURCESTRING(EcranSelection_RS_PasUtilisateur, u"Pas d'utilisateur disponible.")
ORV_RESOURCESTRING(EcranSelection_RS_AffectationImpossible, u"Affectation impossible !")

struct TypeSelec
{
    uint32_t NoElement = 0;
    uint32_t NoTri = 0;
    bool EstCoche = false;
};
BOOST_DESCRIBE_STRUCT(TypeSelec, (), (NoElement, NoTri, EstCoche))

class TXiSelec : public TXi<TypeSelec>
{
public:
    TXiSelec();
    TIndexComparaison_* IndexElement() const { return FIndexElement; }
    TIndexComparaison_* IndexTri() const { return FIndexTri; }

private:
    TIndexComparaison_* FIndexElement;
    TIndexComparaison_* FIndexTri;
};

// One pick: the offer for a group on a planning.
class TOffreSelectionUtilisateurs
{
public:
    TOffreSelectionUtilisateurs(uint32_t AGroupe, uint32_t AServeur);

    // Fills the table; when nobody may be offered, the refusal is shown and False answered.
    bool RemplirSelection();
    int32_t NombreLignes() const { return FTable.NombreArticles(); }
    // Rows count from 1, in login order; 0 when the row offers nobody.
    uint32_t UtilisateurDeLigne(int32_t ALigne) const;
    QString Login(int32_t ALigne) const;
    QString Libelle(int32_t ALigne) const;
    // Assigns the users of the selected rows to the group on the planning; always True, the
    // caller's list shows what the base then holds.
    bool AffecterSelection(const std::vector<int32_t>& ALignes) const;

    uint32_t Groupe() const { return FGroupe; }
    uint32_t Serveur() const { return FServeur; }

private:
    uint32_t FGroupe;
    uint32_t FServeur;
    TXiSelec FTable;
};

// Where the picker opens beside the control (screen rectangles): 12 pixels above the control's
// top, on its right when the window fits there, else on its left, else centred; centred when it
// would pass the bottom. An anchor at the left edge 0 keeps the window's left as it is. With an
// owner (the window of the control) the picker fits in, all of it happens inside the owner's part
// of the screen rather than the whole screen.
QRect PlacerEcranSelec(const QRect& AControle, const QRect& AFenetre, const QRect& AEcran,
                       const std::optional<QRect>& AProprietaire = std::nullopt);

} // namespace orv
