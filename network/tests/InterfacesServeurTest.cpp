#include "network/I_FournisseurLogStatistiques.h"
#include "network/I_GestionUtilisateurConnecte.h"
#include "network/I_Serveur.h"

#include <gtest/gtest.h>

namespace orv {

// The controller registers its server and its acting-user manager at its start; until then
// (and in every program that is not the controller) both are simply absent.
TEST(InterfacesServeur, AbsentUntilRegistered)
{
    EXPECT_FALSE(GetServeur());
    EXPECT_FALSE(GetGestionUtilisateurConnecte());
    const TypeContexteUtilisateurConnecte contexte;
    EXPECT_EQ(contexte.Statut, TypeStatutConnection::NonAutorise);
    EXPECT_EQ(contexte.IdentUtilisateur, 0);
}

} // namespace orv
