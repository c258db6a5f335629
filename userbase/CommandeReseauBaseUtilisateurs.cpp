#include "userbase/CommandeReseauBaseUtilisateurs.h"

#include "network/I_GestionUtilisateurConnecte.h"
#include "network/I_Serveur.h"
#include "network/Tables_CommIP.h"
#include "platform/text/Format.h"
#include "serialisation/Erreur.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/OrdresModificationBaseUtilisateurs.h"

namespace orv {

TypeAccesBaseUtilisateurs AccesBaseUtilisateurs(const TypeClientIP& AClient)
{
    // Ciphered: only an authenticated connection ciphers its frames.
    if (AClient.EtapeAuthentification != TypeEtapeAuthentification::EA_Authentifie || !EstLogue(AClient.Statut))
        return TypeAccesBaseUtilisateurs::ABU_Refuse;
    if (EstGenreServeurBU(AClient.GenreClient))
        return TypeAccesBaseUtilisateurs::ABU_Serveur;
    if (AClient.GenreClient != TypeGenreProcess::GP_Client || AClient.GenreUtilisateur != 0)
        return TypeAccesBaseUtilisateurs::ABU_Refuse;
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    TXiAffectationUtilisateur* affectations = GetXiAffectationUtilisateur();
    if (utilisateurs == nullptr || affectations == nullptr || AClient.IdentUtilisateur == 0)
        return TypeAccesBaseUtilisateurs::ABU_Refuse;
    const uint32_t numero = utilisateurs->NumeroParIdent(AClient.IdentUtilisateur);
    // The guest's assignments may name an administrators' group: he never administers.
    if (numero == 0 || numero == utilisateurs->NumeroInvite() || !affectations->EstAdministrateurSurUnServeur(numero))
        return TypeAccesBaseUtilisateurs::ABU_Refuse;
    return TypeAccesBaseUtilisateurs::ABU_ClientAdministrateur;
}

TypeAccesBaseUtilisateurs AccesBaseUtilisateursContexte(int32_t& AIdentConnexion)
{
    AIdentConnexion = 0;
    Ref<IGestionUtilisateurConnecte> gestion = GetGestionUtilisateurConnecte();
    if (!gestion)
        return TypeAccesBaseUtilisateurs::ABU_Refuse;
    AIdentConnexion = gestion->GetIdentConnexion();
    Ref<IServeur> serveur = GetServeur();
    TypeClientIP client;
    if (AIdentConnexion <= 0 || !serveur || !serveur->GetClientConnecte(AIdentConnexion, client))
        return TypeAccesBaseUtilisateurs::ABU_Refuse;
    return AccesBaseUtilisateurs(client);
}

Ref<IResultat> ResultatCommandeRefusee(const QString& ANomCommande)
{
    return Ref<IResultat>(CreerRef<TErreur>(Format(CommandeReseauBaseUtilisateurs_RS_CommandeRefusee_S(), {ANomCommande})));
}

} // namespace orv
