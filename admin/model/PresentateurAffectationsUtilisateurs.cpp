/*
 * Answers the assignments screen's questions from the connected user's number and the kept
 * plannings, looking up users and data servers again at each call.
 */
#include "admin/model/PresentateurAffectationsUtilisateurs.h"

#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"

namespace orv {

bool TPresentateurAffectationsUtilisateurs::VoitPlannings() const
{
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    TypeUtilisateur u;
    // No user table, number 0 and a number without a record all mean no plannings.
    if (utilisateurs == nullptr || FConnecte == 0 || !utilisateurs->TryGetArticle(FConnecte, u))
        return false;
    return FConnecte == utilisateurs->NumeroSuperUtilisateur() || u.AdminPotentiel;
}

QString TPresentateurAffectationsUtilisateurs::TitreUtilisateurs() const
{
    TXiServeurDonnees* serveurs = GetXiServeurDonnees();
    TypeServeurDonnees s;
    // Only the first kept planning is looked up: with 5 and 8 kept, the title names 5 while
    // PlanningAffiche() gives 0.
    if (!FGardes.empty() && serveurs != nullptr && serveurs->TryGetArticle(FGardes.front(), s))
        return QLatin1Char(' ') + s.NomSysteme + QStringLiteral(" : ") +
               EcrListesAffectationUtilisateurs_RS_Affectation();
    return QLatin1Char(' ') + EcrListesAffectationUtilisateurs_RS_Affectation();
}

QString TPresentateurAffectationsUtilisateurs::LegendePanneauDroit() const
{
    return PlanningAffiche() != 0 ? QString() : EcrListesAffectationUtilisateurs_RS_SelectionnezPlanning();
}

} // namespace orv
