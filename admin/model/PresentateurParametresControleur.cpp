/*
 * Holds a ready-to-show state of the controller's two ports and the local addresses, and passes
 * port changes to the publication manager. Actualiser rebuilds that state. ModifierPort and
 * RestaurerDefauts call it first, to decide on the server's present activity, and again at the
 * end, so that the state shows what the manager then returns.
 */
#include "admin/model/PresentateurParametresControleur.h"

#include "admin/model/SaisiePort.h"
#include "controller/I_GestionPublicationControleur.h"
#include "foundation/GestionMessageSimple.h"
#include "network/I_Serveur.h"
#include "network/UtilitairesReseau.h"
#include "platform/text/Format.h"

namespace orv {

bool AccepterPortControleur(QString& APort, const QString& ATexteSaisi, uint8_t AProtocole, QWidget* AControle)
{
    APort = ATexteSaisi;
    APort.remove(QLatin1Char(' '));
    int32_t numero = 0;
    // The result of this overload serves only to single out an unknown service name; the verdict
    // on all else comes from the overload given the control.
    if (VerifierPort(APort, AProtocole, numero) == PortServiceInconnu) {
        (void)AfficherMessageSimple(true, Format(UtilitairesReseau_RS_ServiceIntrouvable_S(), {APort}), QString(), true,
                                    false, AControle, {}, GMS_NoticeErreur);
        return false;
    }
    return VerifierPort(APort, AProtocole, AControle, false);
}

TPresentateurParametresControleur::TPresentateurParametresControleur(
    const Ref<IServeur>& AServeur, const Ref<IGestionPublicationControleur>& APublication,
    TypeAdressesLocales AAdresses)
    : FServeur(AServeur), FPublication(APublication),
      FAdresses(AAdresses ? std::move(AAdresses) : TypeAdressesLocales(&GetAdressesIpLocales))
{
    Actualiser();
}

bool TPresentateurParametresControleur::ServeurActif() const
{
    return FServeur && FServeur->GetActif();
}

const TypeEtatParametresControleur& TPresentateurParametresControleur::Actualiser()
{
    FEtat.PortUdp = FPublication ? FPublication->LirePortUdp() : QString();
    FEtat.PortTcp = FPublication ? FPublication->LirePortTcp() : QString();
    FEtat.Adresses = FAdresses();
    // No address at all also takes the singular label.
    FEtat.LibelleAdresses =
        FEtat.Adresses.size() < 2 ? EslParametresControleur_RS_AdresseIp() : EslParametresControleur_RS_AdressesIp();
    // A missing server counts as inactive, so only a missing manager or an active server blocks
    // changes.
    FEtat.Modifiable = FPublication && !ServeurActif();
    return FEtat;
}

bool TPresentateurParametresControleur::ModifierPort(uint8_t AProtocole, const QString& ATexteSaisi, QWidget* AControle)
{
    Actualiser();
    QString port;
    // When ecrit is true FPublication is set, because Modifiable requires it; the writes below
    // rely on that.
    const bool ecrit = FEtat.Modifiable && AccepterPortControleur(port, ATexteSaisi, AProtocole, AControle);
    if (ecrit) {
        if (AProtocole == ProtocoleUdpControleur)
            FPublication->EcrirePortUdp(port);
        else
            FPublication->EcrirePortTcp(port);
    }
    Actualiser();
    return ecrit;
}

bool TPresentateurParametresControleur::RestaurerDefauts()
{
    Actualiser();
    const bool fait = FEtat.Modifiable;
    if (fait)
        FPublication->RestaurerPorts();
    Actualiser();
    return fait;
}

} // namespace orv
