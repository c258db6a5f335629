#pragma once
// The guard asked before the controller's server is deactivated: when the deactivation asks
// for it, it counts the connected programs and users and refuses the stop with a question while
// data servers are connected.

#include "controller/ActivationDesactivationServeur.h"
#include "endpoint/EvenementsClientServeur.h"
#include "foundation/ObjetInterfacable.h"
#include "network/I_Serveur.h"
#include "userbase/I_GestionBaseUtilisateurs.h"

namespace orv {

struct IControleurClientsConnectesAvantDesactivation : IInterface
{
    static constexpr TGUID IID = "{018684FD-F44C-4071-9349-43321BEA443D}"_guid;

protected:
    ~IControleurClientsConnectesAvantDesactivation() = default;
};

class TXiClientConnecte;

// The connected clients by kind: programs whatever their state; users once logged in (a
// granted state), as super user, guest, administrator (from the user base, when it is there)
// or by their right.
TypeNbConnectesParGenre CompterClientsConnectes(TXiClientConnecte* ATable, IGestionBaseUtilisateurs* ABase);

class TControleurClientsConnectesAvantDesactivation : public TObjetInterfacable,
                                                      public IControleurClientsConnectesAvantDesactivation
{
    ORV_CLASSE(TControleurClientsConnectesAvantDesactivation, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IControleurClientsConnectesAvantDesactivation)
public:
    // Subscribes to the server's notice sent before a deactivation.
    TControleurClientsConnectesAvantDesactivation(const Ref<IServeur>& AServeur,
                                                  const Ref<IGestionBaseUtilisateurs>& ABaseUtilisateurs);
    ~TControleurClientsConnectesAvantDesactivation() override;

    // Unsubscribes from the former server first; nil leaves it with none.
    void SetServeur(const Ref<IServeur>& AServeur);
    IServeur* Serveur() const { return FServeur.get(); }

    // Raises to refuse the deactivation.
    virtual void AvantDesactivation(TContexteDesactivation* /*AContexte*/) {}

protected:
    Ref<IServeur> FServeur;
    Ref<IGestionBaseUtilisateurs> FBaseUtilisateurs;

private:
    void Abonner(bool AAbonner);
    void SurQueryDesactivation(TContexteDesactivation* AContexte) { AvantDesactivation(AContexte); }

    TEvenementQueryDesactivation FAbonnement;
};

class TControleurClientsConnectesAvantDesactivationOVControleur : public TControleurClientsConnectesAvantDesactivation
{
    ORV_CLASSE(TControleurClientsConnectesAvantDesactivationOVControleur, TControleurClientsConnectesAvantDesactivation)
public:
    using TControleurClientsConnectesAvantDesactivation::TControleurClientsConnectesAvantDesactivation;

    // With the check asked for and a data server connected, raises the controller's question.
    void AvantDesactivation(TContexteDesactivation* AContexte) override;
};

} // namespace orv
