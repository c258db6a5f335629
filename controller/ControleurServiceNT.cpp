/*
 * Vetoes the activation of the TCP server when the service is installed but EstLance is false. The
 * guard subscribes to the activation query on construction and unsubscribes on destruction;
 * raising from VerifierActivation is the refusal.
 */
#include "controller/ControleurServiceNT.h"

#include "application/ServiceNTTramontis.h"
#include "controller/ActivationDesactivationServeur.h"
#include "serialisation/InvocateurMultiple.h"

namespace orv {

TControleurServiceNTServeurTCP::TControleurServiceNTServeurTCP(TGestionnaireInvocateursMultiples* AInvocateurs)
    : FInvocateurs(AInvocateurs)
{
    Abonner(true);
}

TControleurServiceNTServeurTCP::~TControleurServiceNTServeurTCP()
{
    Abonner(false);
}

void TControleurServiceNTServeurTCP::Abonner(bool AAbonner)
{
    if (FInvocateurs == nullptr)
        return;
    Ref<IInvocateurMultiple> invocateur = FInvocateurs->GetInvocateur(TypeInfo<TEvenementQueryActivation>());
    if (!invocateur)
        return;
    // Rebuilt at each call from the same method and object, so that the removal designates the
    // subscriber that was added.
    const auto abonne = TEvenementQueryActivation::De<&TControleurServiceNTServeurTCP::VerifierActivation>(this);
    if (AAbonner)
        invocateur->Ajouter(abonne);
    else
        invocateur->Enlever(abonne);
}

void TControleurServiceNTServeurTCP::VerifierActivation(TContexteActivation* /*AContexte*/)
{
    if (TSingletonServiceNTTramontis::EstInstalle() && !TSingletonServiceNTTramontis::EstLance())
        throw EErreurMiseEnServiceServiceNTPresent(QString(), ControleurServiceNTServeurTCP_RS_ServiceNTPresent());
}

} // namespace orv
