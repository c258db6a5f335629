/*
 * Gathers the start-up and shutdown functions of the user base's units into one table and hands it
 * out through TableUnites_userbase. Each row gives a unit's name, its initialiser and its
 * finaliser, with a null pointer where the unit has no such function. The notifications row, for
 * instance, has only a finaliser, while the orders and commands at the end have only an
 * initialiser. Row order carries the dependencies between units, so a new unit belongs after those
 * its initialisation relies on.
 */
#include "platform/Unites.h"
#include "userbase/CommandeFichierProfils.h"
#include "userbase/CommandeModificationChargementBase.h"
#include "userbase/CommandeSignalerDechargementBase.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/OrdresBaseUtilisateurs.h"
#include "userbase/OrdresModificationBaseUtilisateurs.h"
#include "userbase/ServiceBasePubliee.h"
#include "userbase/ServiceCP_Orpheal.h"
#include "userbase/ServiceUTI_AffectationUtilisateur.h"
#include "userbase/ServiceUTI_EtatServeurDonnees.h"
#include "userbase/ServiceUTI_EtatServeurSecondaire.h"
#include "userbase/ServiceUTI_GroupeUtilisateurs.h"
#include "userbase/ServiceUTI_ImportBaseUtilisateurs.h"
#include "userbase/ServiceUTI_ServeurDonnees.h"
#include "userbase/ServiceUTI_ServeurSecondaire.h"
#include "userbase/ServiceUTI_Utilisateur.h"

namespace orv {

namespace {
// Units append their rows here in the order their initialisations depend on each other.
TypeUnite GUnites[] = {
    {"userbase", nullptr, nullptr},
    {"GlobalesNotificationBaseUtilisateurs", nullptr, &FinaliserNotificationsBaseUtilisateurs},
    {"ServiceUTI_AffectationUtilisateur", &InitialiserUniteServiceUTI_AffectationUtilisateur,
     &FinaliserUniteServiceUTI_AffectationUtilisateur},
    {"ServiceUTI_GroupeUtilisateurs", &InitialiserUniteServiceUTI_GroupeUtilisateurs,
     &FinaliserUniteServiceUTI_GroupeUtilisateurs},
    {"ServiceUTI_ServeurDonnees", &InitialiserUniteServiceUTI_ServeurDonnees, &FinaliserUniteServiceUTI_ServeurDonnees},
    {"ServiceUTI_ServeurSecondaire", &InitialiserUniteServiceUTI_ServeurSecondaire,
     &FinaliserUniteServiceUTI_ServeurSecondaire},
    {"ServiceUTI_EtatServeurDonnees", &InitialiserUniteServiceUTI_EtatServeurDonnees,
     &FinaliserUniteServiceUTI_EtatServeurDonnees},
    {"ServiceUTI_EtatServeurSecondaire", &InitialiserUniteServiceUTI_EtatServeurSecondaire,
     &FinaliserUniteServiceUTI_EtatServeurSecondaire},
    {"ServiceUTI_Utilisateur", &InitialiserUniteServiceUTI_Utilisateur, &FinaliserUniteServiceUTI_Utilisateur},
    {"ServiceCP_Orpheal", &InitialiserUniteServiceCP_Orpheal, &FinaliserUniteServiceCP_Orpheal},
    {"ServiceBasePubliee", &InitialiserUniteServiceBasePubliee, &FinaliserUniteServiceBasePubliee},
    {"ServiceUTI_ImportBaseUtilisateurs", &InitialiserUniteServiceUTI_ImportBaseUtilisateurs,
     &FinaliserUniteServiceUTI_ImportBaseUtilisateurs},
    {"OrdresModificationBaseUtilisateurs", &InitialiserUniteOrdresModificationBaseUtilisateurs, nullptr},
    {"OrdresBaseUtilisateurs", &InitialiserUniteOrdresBaseUtilisateurs, nullptr},
    {"CommandeModificationChargementBase", &InitialiserUniteCommandeModificationChargementBase, nullptr},
    {"CommandeSignalerDechargementBase", &InitialiserUniteCommandeSignalerDechargementBase, nullptr},
    {"CommandeFichierProfils", &InitialiserUniteCommandeFichierProfils, nullptr},
};
} // namespace

const TableUnites& TableUnites_userbase()
{
    // The table is a function-local static, built on the first call, so the returned reference
    // stays valid afterwards and every caller gets the same object. The row count is computed from
    // the array itself, so adding or removing a row needs no other change here. That division
    // works only because GUnites is a true array in this scope; on a pointer it would give a wrong
    // count.
    static const TableUnites table{"userbase", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
