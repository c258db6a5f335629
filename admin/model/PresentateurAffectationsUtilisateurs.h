#pragma once
// The assignments screen's rules without a display: which plannings the connected user sees on
// the left (those it administers, by system name), the profiles of the one selected planning
// with the users assigned to each on the right, and what a click on a profile, a deletion and a
// drag of users do there. Only a user who administers the planning changes its assignments;
// anyone else sees them and nothing more (no message, no picker).
//
// Main thread only.

#include "admin/model/ContenusAffectationUtilisateurs.h"
#include "platform/rtl/ResourceString.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(EcrListesAffectationUtilisateurs_RS_Affectation, u"Affectation des utilisateurs dans les profils")
ORV_RESOURCESTRING(EcrListesAffectationUtilisateurs_RS_Plannings, u"Plannings")
ORV_RESOURCESTRING(EcrListesAffectationUtilisateurs_RS_SelectionnezPlanning, u"Sélectionnez un planning")
ORV_RESOURCESTRING(EcrListesAffectationUtilisateurs_RS_SuppressionImpossible, u"Suppression impossible !")
ORV_RESOURCESTRING(EcrListesAffectationUtilisateurs_RS_NonSupprimees, u"affectations n'ont pas pu être supprimées")
ORV_RESOURCESTRING(EcrListesAffectationUtilisateurs_RS_AffectationImpossible, u"Affectation impossible !")
ORV_RESOURCESTRING(EcrListesAffectationUtilisateurs_RS_AdministrateurRequis,
                   u"Un utilisateur doit être désigné comme administrateur (cf liste des utilisateurs) pour "
                   u"appartenir au profil d'utilisation ")

// The two lists' options, as the selection list takes them.
inline constexpr uint32_t OptionsListePlannings = 0x18000;
inline constexpr uint32_t OptionsListeUtilisateursAffectes = 0x11001;
// The drag ghost: outside the list, over a row, past the last row.
inline constexpr uint32_t CouleurFantomeDehors = 0x0000FF;
inline constexpr uint32_t CouleurFantomeSurLigne = 0x008000;
inline constexpr uint32_t CouleurFantomeApres = 0x800000;

inline constexpr int GenreLigneProfil = GenreLigneGroupe;

struct TypeLigneAffectation
{
    int GenreLigne = 0;
    uint32_t Reference = 0;  // the group, or the user
    uint32_t Complement = 0; // a user line's group
    QString Tri;
    int Indentation = 0;
    bool operator==(const TypeLigneAffectation&) const = default;
};

// The plannings side: texts by column (0 the state, 1 the name, 2 the published name, 3 the
// database file, 4 the machine, 5 the administrators).
QString TexteColonnePlanning(uint32_t APlanning, int AColonne);
QString HintColonnePlanning(uint32_t APlanning, int AColonne);
QString TitreColonnePlanning(int AColonne);
// The state picture: grey for a closed planning.
QString ImageEtatPlanning(uint32_t APlanning);

class TPresentateurAffectationsUtilisateurs
{
public:
    void SetUtilisateurConnecte(uint32_t ANumero) { FConnecte = ANumero; }
    uint32_t UtilisateurConnecte() const { return FConnecte; }

    // The supervisor and the potential administrators see plannings; nobody else.
    bool VoitPlannings() const;
    // The plannings the connected user administers, by system name.
    std::vector<uint32_t> Plannings() const;

    // A refresh with the plannings selected on the left.
    void Actualiser(const std::vector<uint32_t>& ASelection);
    const std::vector<uint32_t>& PlanningsGardes() const { return FGardes; }
    QString TitreUtilisateurs() const;
    // The planning shown on the right when exactly one is selected; 0 otherwise.
    uint32_t PlanningAffiche() const { return FGardes.size() == 1 ? FGardes.front() : 0; }
    // Empty while a planning is shown; else "Sélectionnez un planning".
    QString LegendePanneauDroit() const;

    // The right side: every group, each followed by its users on the planning (never the
    // supervisor nor the guest). Administre is computed again at each fill.
    std::vector<TypeLigneAffectation> Lignes();
    bool Administre() const { return FAdministre; }
    QString TexteCellule(const TypeLigneAffectation& ALigne, int AColonne) const;

    // A click on a row: the group whose picker opens (0 for none: a user line, or a planning
    // the connected user does not administer).
    uint32_t GroupePourSelecteur(const TypeLigneAffectation& ALigne) const;
    bool LigneSelectionnable(const TypeLigneAffectation& ALigne) const
    {
        return ALigne.GenreLigne == GenreLigneUtilisateur;
    }
    // The users' labels, one per line; empty (no deletion, no move) unless administering.
    QString MessageSuppression(const std::vector<TypeLigneAffectation>& ASelection) const;
    // Removes the assignments of the selected users (the users stay); the failures are counted
    // in one error. False when not administering.
    bool SupprimerLignes(const std::vector<TypeLigneAffectation>& ASelection);
    // A drag of the selected users onto ACible (null: dropped outside the list, which removes
    // their assignments). True when the list is to be reloaded.
    bool DeplacerLignes(const std::vector<TypeLigneAffectation>& ASelection, const TypeLigneAffectation* ACible);
    static uint32_t CouleurFantome(bool ADansListe, bool ASurLigne);

private:
    uint32_t FConnecte = 0;
    std::vector<uint32_t> FGardes;
    bool FAdministre = false;
};

} // namespace orv
