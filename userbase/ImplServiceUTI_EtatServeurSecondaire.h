#pragma once
// The secondary-server state service over the user base: a secondary server is launched by its
// own connection or by the controller on its behalf, put in service and stopped only by the
// controller.

#include "platform/rtl/ResourceString.h"
#include "userbase/ImplServiceUTI_EtatServeurDonnees.h"
#include "userbase/ServiceUTI_EtatServeurSecondaire.h"

namespace orv {

ORV_RESOURCESTRING(ImplServiceUTI_EtatServeurSecondaire_RS_DejaLance, u"Serveur secondaire déjà lancé")
ORV_RESOURCESTRING(ImplServiceUTI_EtatServeurSecondaire_RS_MiseEnServiceRefusee,
                   u"Impossible de mettre en service ce Serveur depuis ce poste !?!?!?")

class TServiceEtatServeurSecondaire : public TServiceBaseUtilisateurs, public IServiceEtatServeurSecondaire
{
    ORV_CLASSE(TServiceEtatServeurSecondaire, TServiceBaseUtilisateurs)
    ORV_INTERFACES(TServiceBaseUtilisateurs, IServiceEtatServeurSecondaire)
public:
    using TServiceBaseUtilisateurs::TServiceBaseUtilisateurs;

    // Only the controller; a stopped server stays as it is, untold.
    void ServeurSecondaireArrete(uint32_t ANumeroServeurSecondaire, int32_t AIdentConnexion) override;
    // From a known connection or the controller; bound to the machine only with a host name.
    // The controller's own report records no connection.
    void ServeurSecondaireLance(uint32_t ANumeroServeurSecondaire, int32_t AIdentConnexion,
                                const QString& ANomPosteHote) override;
    // Only the controller, only a launched server.
    void ServeurSecondaireEnService(uint32_t ANumeroServeurSecondaire, int32_t AIdentConnexion) override;

protected:
    void DeclarerProxies() override;

private:
    void Ecrire(uint32_t ANumeroServeurSecondaire, const TypeServeurSecondaire& AServeur);
};

} // namespace orv
