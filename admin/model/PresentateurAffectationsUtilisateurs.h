#pragma once
// The assignments screen's refresh without a display: whether the connected user sees plannings
// at all, which of the kept plannings the right side shows and what its title and caption say.
// What the two lists show and what a click, a deletion or a drag writes belongs to their
// contents (admin/model/ContenusAffectationUtilisateurs.h), so that each rule lives once.
//
// Main thread only.

#include "platform/rtl/ResourceString.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(EcrListesAffectationUtilisateurs_RS_Affectation, u"Affectation des utilisateurs dans les profils")
ORV_RESOURCESTRING(EcrListesAffectationUtilisateurs_RS_Plannings, u"Plannings")
ORV_RESOURCESTRING(EcrListesAffectationUtilisateurs_RS_SelectionnezPlanning, u"Sélectionnez un planning")

// The two lists' options, as the selection list takes them.
inline constexpr uint32_t OptionsListePlannings = 0x18000;
inline constexpr uint32_t OptionsListeUtilisateursAffectes = 0x11001;

class TPresentateurAffectationsUtilisateurs
{
public:
    void SetUtilisateurConnecte(uint32_t ANumero) { FConnecte = ANumero; }
    uint32_t UtilisateurConnecte() const { return FConnecte; }

    // The supervisor and the potential administrators see plannings; nobody else.
    bool VoitPlannings() const;

    // A refresh with the plannings kept from the left list's selection.
    void Actualiser(const std::vector<uint32_t>& ASelection) { FGardes = ASelection; }
    const std::vector<uint32_t>& PlanningsGardes() const { return FGardes; }
    QString TitreUtilisateurs() const;
    // The planning shown on the right when exactly one is kept; 0 otherwise.
    uint32_t PlanningAffiche() const { return FGardes.size() == 1 ? FGardes.front() : 0; }
    // Empty while a planning is shown; else "Sélectionnez un planning".
    QString LegendePanneauDroit() const;

private:
    uint32_t FConnecte = 0;
    std::vector<uint32_t> FGardes;
};

} // namespace orv
