/*
 * Counts a server's connected clients by kind and lets a guard veto the server's deactivation. The
 * guard subscribes to the query event of the server it is given; the event reaches
 * SurQueryDesactivation, which calls the virtual AvantDesactivation, where a derived class refuses
 * by raising. The subscription follows the server through SetServeur, which the constructor and
 * the destructor use too.
 */
#include "controller/ControleurClientsConnectesAvantDesactivation.h"

#include "network/Tables_CommIP.h"
#include "serialisation/InvocateurMultiple.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/TableUTI_Utilisateur.h"
#include "userbase/Type_GenreUtilisateur.h"

namespace orv {

namespace {

bool EstAccorde(TypeStatutConnection AStatut)
{
    return AStatut == TypeStatutConnection::AutoriseModif || AStatut == TypeStatutConnection::AutoriseModifRestreinte ||
           AStatut == TypeStatutConnection::AutoriseConsult;
}

// False when there is no user base or the identifier is not found in it (number 0). The user is
// then counted by their connection right instead of being left out.
bool EstAdministrateur(IGestionBaseUtilisateurs* ABase, uint32_t AIdentUtilisateur)
{
    TBaseXiUTI* base = ABase != nullptr ? ABase->GetBaseXiUTI() : nullptr;
    TXiUtilisateur* utilisateurs = base != nullptr ? base->XiUtilisateur() : nullptr;
    if (utilisateurs == nullptr)
        return false;
    const uint32_t numero = utilisateurs->NumeroParIdent(AIdentUtilisateur);
    return numero != 0 && utilisateurs->EstAdminPotentiel(numero);
}

} // namespace

TypeNbConnectesParGenre CompterClientsConnectes(TXiClientConnecte* ATable, IGestionBaseUtilisateurs* ABase)
{
    TypeNbConnectesParGenre nombres{};
    if (ATable == nullptr)
        return nombres;
    for (const int32_t ident : ATable->Idents()) {
        const TypeClientIP* client = ATable->ParIdent(ident);
        if (client == nullptr)
            continue;
        // Programs count whatever their Statut; a user client without a granted state is left out.
        // The tests run from the most specific kind down and each user counts once: an
        // administrator connected with AutoriseConsult adds to GC_Administrateur, not to
        // GC_UtilisateurConsultation. The last branch can only be AutoriseConsult, the one granted
        // state left.
        switch (client->GenreClient) {
        case TypeGenreProcess::GP_Serveur: ++nombres[GC_ServeurDonnees]; break;
        case TypeGenreProcess::GP_ServeurHttp: ++nombres[GC_ServeurHttp]; break;
        case TypeGenreProcess::GP_ServiceWeb: ++nombres[GC_ServeurServiceWeb]; break;
        case TypeGenreProcess::GP_Relais: ++nombres[GC_Relais]; break;
        case TypeGenreProcess::GP_Client:
            if (!EstAccorde(client->Statut))
                break;
            if (client->GenreUtilisateur == uint8_t(TypeGenreUtilisateur::GU_SuperUtilisateur))
                ++nombres[GC_SuperUtilisateur];
            else if (client->GenreUtilisateur == uint8_t(TypeGenreUtilisateur::GU_Invite))
                ++nombres[GC_Invite];
            else if (EstAdministrateur(ABase, client->IdentUtilisateur))
                ++nombres[GC_Administrateur];
            else if (client->Statut == TypeStatutConnection::AutoriseModif)
                ++nombres[GC_UtilisateurModification];
            else if (client->Statut == TypeStatutConnection::AutoriseModifRestreinte)
                ++nombres[GC_UtilisateurModificationRestreinte];
            else
                ++nombres[GC_UtilisateurConsultation];
            break;
        default: break;
        }
    }
    return nombres;
}

TControleurClientsConnectesAvantDesactivation::TControleurClientsConnectesAvantDesactivation(
    const Ref<IServeur>& AServeur, const Ref<IGestionBaseUtilisateurs>& ABaseUtilisateurs)
    : FBaseUtilisateurs(ABaseUtilisateurs),
      FAbonnement(
          TEvenementQueryDesactivation::De<&TControleurClientsConnectesAvantDesactivation::SurQueryDesactivation>(this))
{
    SetServeur(AServeur);
}

TControleurClientsConnectesAvantDesactivation::~TControleurClientsConnectesAvantDesactivation()
{
    // The subscription points to this object, so it must be withdrawn before the object goes.
    SetServeur(Ref<IServeur>());
}

void TControleurClientsConnectesAvantDesactivation::Abonner(bool AAbonner)
{
    TGestionnaireInvocateursMultiples* gestionnaire = FServeur ? FServeur->GetGestionnaireInvocateurs() : nullptr;
    if (gestionnaire == nullptr)
        return;
    Ref<IInvocateurMultiple> invocateur = gestionnaire->GetInvocateur(TypeInfo<TEvenementQueryDesactivation>());
    if (!invocateur)
        return;
    if (AAbonner)
        invocateur->Ajouter(FAbonnement);
    else
        invocateur->Enlever(FAbonnement);
}

void TControleurClientsConnectesAvantDesactivation::SetServeur(const Ref<IServeur>& AServeur)
{
    if (FServeur.get() == AServeur.get())
        return;
    // Abonner works on the current FServeur: the removal must come before the assignment and the
    // addition after it. Swapped, the former server would keep calling this object.
    Abonner(false);
    FServeur = AServeur;
    Abonner(true);
}

void TControleurClientsConnectesAvantDesactivationOVControleur::AvantDesactivation(TContexteDesactivation* AContexte)
{
    if (AContexte == nullptr || !AContexte->VerifierClients() || !FServeur)
        return;
    const TypeNbConnectesParGenre nombres =
        CompterClientsConnectes(FServeur->GetTableClientConnecte(), FBaseUtilisateurs.get());
    // Only data servers block the stop: with none connected and five users it goes ahead, with one
    // it is refused. The exception carries all the counts, not just this one.
    if (nombres[GC_ServeurDonnees] > 0)
        throw EErreurArretMiseEnServiceClientsConnectesOVControleur(QString(), nombres);
}

} // namespace orv
