#include "messaging/ServiceProfilsMessagerie.h"

#include "network/I_GestionUtilisateurConnecte.h"
#include "platform/rtl/Exceptions.h"
#include "serialisation/SerialisationAuto.h"

namespace orv {

TServiceProfilsMessagerie::TServiceProfilsMessagerie(TListeProxiesServicesInvocables* AListeProxies,
                                                     IGestionProfilsMessagerie* AGestion,
                                                     TypeEstAdministrateur AEstAdministrateur)
    : TServiceInvocable(AListeProxies), FGestion(AGestion), FEstAdministrateur(std::move(AEstAdministrateur))
{}

void TServiceProfilsMessagerie::DeclarerProxies()
{
    Ref<IInfoServiceInvocable> info(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceProfilsMessagerie>>()));
    RecenserProxy(CreerRef<TProxyGeneriqueServiceInvocable>(info.get(), TypesClientTous, false).get());
}

bool TServiceProfilsMessagerie::EstAdministrateur() const
{
    if (FEstAdministrateur)
        return FEstAdministrateur();
    const Ref<IGestionUtilisateurConnecte> gestion = GetGestionUtilisateurConnecte();
    return gestion && gestion->EstSuperUtilisateur();
}

void TServiceProfilsMessagerie::VerifierAdministrateur() const
{
    if (!EstAdministrateur())
        throw Exception(ServiceProfilsMessagerie_RS_DroitRefuse());
}

TArrayProfilMessagerie TServiceProfilsMessagerie::RecupererListe()
{
    TArrayProfilMessagerie liste = FGestion->RecupererListe();
    if (!EstAdministrateur()) {
        for (TypeProfilMessagerie& profil : liste)
            profil.Parametres.MotDePasse = TypeMotDePasseChiffre();
    }
    return liste;
}

void TServiceProfilsMessagerie::AjouterProfil(const TypeProfilMessagerie& AProfil)
{
    VerifierAdministrateur();
    FGestion->AjouterProfil(AProfil);
}

void TServiceProfilsMessagerie::ModifierProfil(const QString& AIdentifiant, const TypeProfilMessagerie& AProfil)
{
    VerifierAdministrateur();
    FGestion->ModifierProfil(AIdentifiant, AProfil);
}

void TServiceProfilsMessagerie::SupprimerProfil(const QString& AIdentifiant)
{
    VerifierAdministrateur();
    FGestion->SupprimerProfil(AIdentifiant);
}

void InitialiserUniteServiceProfilsMessagerie()
{
    TRegistreInterfacesInvocables::Recenser(TypeInfo<Ref<IServiceProfilsMessagerie>>());
}

void FinaliserUniteServiceProfilsMessagerie()
{
    TRegistreInterfacesInvocables::Retirer(TypeInfo<Ref<IServiceProfilsMessagerie>>());
}

} // namespace orv
