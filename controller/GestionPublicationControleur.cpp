/*
 * Forwards each request to the server and, after a change to the ports or the UDP state, hands
 * that server to the storage to be saved. Without a server, the questions answer false or an empty
 * text, and the changes return before the save.
 */
#include "controller/GestionPublicationControleur.h"

namespace orv {

TGestionPublicationControleur::TGestionPublicationControleur(const Ref<IServeur>& AServeur,
                                                             const Ref<IStockageParametresConnexionServeur>& AStockage)
    : FServeur(AServeur), FStockage(AStockage)
{}

// Without a storage nothing is saved, and a change lives only in the server.
void TGestionPublicationControleur::Enregistrer()
{
    if (FStockage)
        FStockage->Enregistrer(FServeur.get());
}

// False also when there is no server; unlike the setters, switching on or off saves nothing.
bool TGestionPublicationControleur::Desactiver(TContexteDesactivation* AContexte)
{
    return FServeur && FServeur->Desactiver(AContexte);
}

bool TGestionPublicationControleur::Activer(TContexteActivation* AContexte)
{
    return FServeur && FServeur->Activer(AContexte);
}

void TGestionPublicationControleur::RestaurerPorts()
{
    if (!FServeur)
        return;
    FServeur->RestaurerPorts();
    // The storage receives the server, not the new values, so the change comes first.
    Enregistrer();
}

bool TGestionPublicationControleur::GetUdpActive()
{
    return FServeur && FServeur->GetUdpActive();
}

void TGestionPublicationControleur::SetUdpActive(bool AValeur)
{
    if (!FServeur)
        return;
    FServeur->SetUdpActive(AValeur);
    Enregistrer();
}

QString TGestionPublicationControleur::LirePortUdp()
{
    return FServeur ? FServeur->LirePortUdp() : QString();
}

void TGestionPublicationControleur::EcrirePortUdp(const QString& APort)
{
    if (!FServeur)
        return;
    FServeur->EcrirePortUdp(APort);
    Enregistrer();
}

QString TGestionPublicationControleur::LirePortTcp()
{
    return FServeur ? FServeur->LirePortTcp() : QString();
}

void TGestionPublicationControleur::EcrirePortTcp(const QString& APort)
{
    if (!FServeur)
        return;
    FServeur->EcrirePortTcp(APort);
    Enregistrer();
}

} // namespace orv
