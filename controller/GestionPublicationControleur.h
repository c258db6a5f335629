#pragma once
// The publication manager: switches the controller's server on and off and changes its UDP and
// TCP settings, saving each change through the connection-parameter storage at once.

#include "controller/I_GestionPublicationControleur.h"
#include "foundation/ObjetInterfacable.h"
#include "network/I_Serveur.h"

namespace orv {

class TGestionPublicationControleur : public TObjetInterfacable, public IGestionPublicationControleur
{
    ORV_CLASSE(TGestionPublicationControleur, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IGestionPublicationControleur)
public:
    TGestionPublicationControleur(const Ref<IServeur>& AServeur,
                                  const Ref<IStockageParametresConnexionServeur>& AStockage);

    bool Desactiver(TContexteDesactivation* AContexte) override;
    bool Activer(TContexteActivation* AContexte) override;
    void RestaurerPorts() override;
    bool GetUdpActive() override;
    void SetUdpActive(bool AValeur) override;
    QString LirePortUdp() override;
    void EcrirePortUdp(const QString& APort) override;
    QString LirePortTcp() override;
    void EcrirePortTcp(const QString& APort) override;

private:
    void Enregistrer();

    Ref<IServeur> FServeur;
    Ref<IStockageParametresConnexionServeur> FStockage;
};

} // namespace orv
