#include "userbase/ProxiesServicesLocauxUTI.h"

#include "network/ProxyServiceInvocable.h"
#include "tables/file/GestionDonneesAnnexesBaseXi.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/I_GestionNetBaseUtilisateurs.h"
#include "userbase/ImplServiceCP_Orpheal.h"
#include "userbase/ImplServiceUTI_AffectationUtilisateur.h"
#include "userbase/ImplServiceUTI_EtatServeurDonnees.h"
#include "userbase/ImplServiceUTI_EtatServeurSecondaire.h"
#include "userbase/ImplServiceUTI_GroupeUtilisateurs.h"
#include "userbase/ImplServiceUTI_ImportBaseUtilisateurs.h"
#include "userbase/ImplServiceUTI_ServeurDonnees.h"
#include "userbase/ImplServiceUTI_ServeurSecondaire.h"
#include "userbase/ImplServiceUTI_Utilisateur.h"

namespace orv {

TProxiesServicesLocauxUTI::TProxiesServicesLocauxUTI(TBaseXiUTI* ABaseXiUTI)
{
    SetGestionDonneesAnnexes(CreerRef<TGestionDonneesAnnexesBaseXi>(static_cast<TBaseXi*>(ABaseXiUTI)).get());
    auto* invocateurs = dynamic_cast<TGestionnaireInvocateursMultiplesCS*>(ABaseXiUTI->InvocateursMultiples());
    // Each service lives by the reference its proxy, registered in this list, holds on it.
    CreerRef<TServiceGestionProxies>(this, invocateurs != nullptr ? invocateurs->ListeProxies() : nullptr);
    CreerRef<TServiceAffectationUtilisateur>(this, ABaseXiUTI);
    CreerRef<TServiceGroupeUtilisateurs>(this, ABaseXiUTI);
    // The received base is read into a pair that the running base's manager makes at the call,
    // never published; with no manager registered the import refuses the call.
    CreerRef<TServiceImportBaseUtilisateurs>(this, ABaseXiUTI, [](TBaseXi*& ABase, TNetBase*& ANetBase) {
        if (const Ref<IGestionNetBaseUtilisateurs> gestion = GetGestionNetBaseUtilisateurs())
            gestion->CreerBasesTemporaires(ABase, ANetBase);
    });
    CreerRef<TServiceUtilisateur>(this, ABaseXiUTI);
    CreerRef<TServiceServeurDonnees>(this, ABaseXiUTI);
    CreerRef<TServiceServeurSecondaire>(this, ABaseXiUTI);
    CreerRef<TServiceEtatServeurDonnees>(this, ABaseXiUTI);
    CreerRef<TServiceEtatServeurSecondaire>(this, ABaseXiUTI);
    CreerRef<TServiceOrpheal>(this, ABaseXiUTI, ABaseXiUTI->XiOrpheal());
}

} // namespace orv
