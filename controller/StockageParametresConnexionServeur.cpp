#include "controller/StockageParametresConnexionServeur.h"

#include "controller/KxServeur.h"
#include "foundation/RegistreComposant.h"
#include "network/I_Serveur.h"
#include "network/VclCommUdp.h"
#include "serialisation/XMLUtils.h"

namespace orv {

namespace {

// The element's own text, when it has a text node; the element itself may be missing.
bool LireTexteElement(TNoeudXml ASection, const QString& ANom, QString& ATexte)
{
    TNoeudXml element;
    SelectionnerNoeud(ASection, ANom, element);
    if (!element)
        return false;
    bool present = false;
    QString texte;
    for (TNoeudXml enfant = element.PremierEnfant(); enfant; enfant = enfant.Suivant()) {
        if (enfant.Type() == TypeNoeudXml::Texte || enfant.Type() == TypeNoeudXml::CDATA) {
            present = true;
            texte += enfant.Valeur();
        }
    }
    if (present)
        ATexte = texte;
    return present;
}

} // namespace

TStockageParametresConnexionServeur::TStockageParametresConnexionServeur(
    const Ref<IPersistanceParametresApplicatif>& APersistance)
    : FPersistance(APersistance)
{}

void TStockageParametresConnexionServeur::Charger(IServeur* AServeur)
{
    if (!AServeur || !FPersistance)
        return;
    const TNoeudXml section = NoeudParametres(*FPersistance, QString::fromUtf16(NomSection));
    if (!section)
        return;

    QString texte;
    if (LireTexteElement(section, QString::fromUtf16(NomDeconnexionClientsTcpMorts), texte))
        AServeur->SetDeconnecterClientsMorts(texte == u"true");
    if (LireTexteElement(section, QString::fromUtf16(NomActivationUDP), texte))
        AServeur->SetUdpActive(texte != u"false");
    if (LireTexteElement(section, QString::fromUtf16(NomPortUDP), texte) && !texte.isEmpty())
        AServeur->SetPortUdp(texte);
    if (LireTexteElement(section, QString::fromUtf16(NomPortTCP), texte) && !texte.isEmpty())
        AServeur->SetPortTcp(texte);
}

void TStockageParametresConnexionServeur::Enregistrer(IServeur* AServeur)
{
    if (!AServeur || !FPersistance)
        return;
    TNoeudXml section;
    FPersistance->PreparerSection(QString::fromUtf16(NomSection), 1, section, true);
    TNoeudXml noeud;
    AjouterNoeudBoolean(section, QString::fromUtf16(NomDeconnexionClientsTcpMorts),
                        AServeur->GetDeconnecterClientsMorts(), noeud);
    AjouterNoeudBoolean(section, QString::fromUtf16(NomActivationUDP), AServeur->GetUdpActive(), noeud);
    AjouterNoeudValeur(section, QString::fromUtf16(NomPortUDP), AServeur->GetPortUdp(), noeud);
    AjouterNoeudValeur(section, QString::fromUtf16(NomPortTCP), AServeur->GetPortTcp(), noeud);
    // The parameter file traces its own failure; the settings stay in the server and the next
    // change saves them again.
    (void)FPersistance->Sauver();
}

void TStockageParametresConnexionControleur::Charger(IServeur* AServeur)
{
    if (!AServeur)
        return;
    TRegistre registre;
    registre.Racine = QString::fromUtf16(CleRegistre);
    // A date that does not read counts as the default date: the values are still read.
    const int ordre = registre.MachinePlusRecente(QStringLiteral("Derniere Sauvegarde")) ? 1 : 0;

    AServeur->SetUdpActive(registre.LireEntierSelonOrdre(QStringLiteral("Activation UDP"), 1, ordre) != 0);
    bool portDuRegistre = false;
    const QString portUdp = registre.LireChaineSelonOrdre(QStringLiteral("Port UDP Serveur"), QString(), ordre);
    if (!portUdp.isEmpty()) {
        AServeur->EcrirePortUdp(portUdp);
        portDuRegistre = true;
    }
    const QString portTcp = registre.LireChaineSelonOrdre(QStringLiteral("Port TCP Serveur"), QString(), ordre);
    if (!portTcp.isEmpty()) {
        AServeur->EcrirePortTcp(portTcp);
        portDuRegistre = true;
    }

    // Where the presence request of each activation goes; an address that does not read
    // fails that activation with the network error that names it, rather than going elsewhere.
    const QString diffusion =
        registre.LireChaineSelonOrdre(QString::fromUtf16(NomAdresseDiffusion), QString(), ordre).trimmed();
    if (!diffusion.isEmpty())
        if (TKxServeur* serveur = dynamic_cast<TKxServeur*>(AServeur))
            if (TCommunicationUdpServeur* udp = serveur->CommunicationUdp())
                udp->SetAdresseDiffusion(diffusion);

    TStockageParametresConnexionServeur::Charger(AServeur);
    if (portDuRegistre)
        Enregistrer(AServeur);
}

} // namespace orv
