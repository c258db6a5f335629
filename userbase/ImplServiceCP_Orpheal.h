#pragma once
// The online-account service over a base's online-account table. Its writes follow the rights
// rule of the user base's other services (read from that base's users and assignments); each
// operation runs in its own real transaction of the base. Peers are told nothing of these
// accounts.

#include "userbase/ServiceBaseUtilisateurs.h"
#include "userbase/ServiceCP_Orpheal.h"
#include "userbase/TableCP_Orpheal.h"

namespace orv {

class TServiceOrpheal : public TServiceBaseTransactionnel, public IServiceOrpheal
{
    ORV_CLASSE(TServiceOrpheal, TServiceBaseTransactionnel)
    ORV_INTERFACES(TServiceBaseTransactionnel, IServiceOrpheal)
public:
    // ABase and AXiOrpheal: borrowed; they outlive the proxy list that holds the service.
    TServiceOrpheal(TListeProxiesServicesInvocables* AListeProxies, TBaseXiUTI* ABase, TXiOrpheal* AXiOrpheal);

    // A new account waiting for its creation by the online service, with an empty Guid.
    void Creer(const QString& AEmail, const TypeMotDePasseChiffre& AMotDePasse, uint32_t& ANumeroCree) override;
    Ref<IResultat> ModifierSurSuccesCreation(uint32_t ANumeroOrpheal, const QString& AGuid) override;
    // The Guid is left as it is.
    Ref<IResultat> ModifierSurEchecCreation(uint32_t ANumeroOrpheal, const QString& AErreur) override;
    // The state is left as it is.
    Ref<IResultat> ModifierEmail(uint32_t ANumeroOrpheal, const QString& AEmail) override;
    Ref<IResultat> ModifierMotDePasse(uint32_t ANumeroOrpheal, const TypeMotDePasseChiffre& AMotDePasse) override;

    TXiOrpheal* XiOrpheal() const { return FXiOrpheal; }
    Ref<IInfoServiceInvocable> InfoService() const { return FInfoService; }

protected:
    void DeclarerProxies() override;

private:
    void VerifierDroitEcriture();
    // AVerifierTextes checks the texts given, once the rights are known and before the account is read.
    template <class V, class F>
    void Modifier(uint32_t ANumeroOrpheal, V AVerifierTextes, F AChanger);

    TBaseXiUTI* FBaseUTI;
    TXiOrpheal* FXiOrpheal;
    Ref<IInfoServiceInvocable> FInfoService;
};

} // namespace orv
