#pragma once
// The data-server state service over the user base, and what both state services share: whose
// connection a report speaks for, the addresses of that connection, and the binding of a server
// to its machine.
//
// The connection a report names is checked against the call's context: a program reporting
// through the network names its own connection (a relay also those of its own children), and
// only the program itself may speak as the controller. Every refusal comes before any write.

#include "platform/rtl/ResourceString.h"
#include "userbase/ServiceBaseUtilisateurs.h"
#include "userbase/ServiceUTI_EtatServeurDonnees.h"

#include <QStringList>

namespace orv {

ORV_RESOURCESTRING(ImplServiceUTI_EtatServeurDonnees_RS_ArretRefuse,
                   u"Impossible d'arrêter ce Serveur depuis ce poste !?!?!?")
ORV_RESOURCESTRING(ImplServiceUTI_EtatServeurDonnees_RS_EmetteurInconnu, u"Émetteur inconnu")
ORV_RESOURCESTRING(ImplServiceUTI_EtatServeurDonnees_RS_ServeurProtege,
                   u"Le contrôleur ne sert que ce serveur de données : son état ne peut pas être changé.")
ORV_RESOURCESTRING(ImplServiceUTI_EtatServeurDonnees_RS_DejaLance, u"Serveur données déjà lancé")
ORV_RESOURCESTRING(ImplServiceUTI_EtatServeurDonnees_RS_PosteRefuse,
                   u"Impossible de charger ce planning depuis ce poste !")
ORV_RESOURCESTRING(ImplServiceUTI_EtatServeurDonnees_RS_MiseEnServiceArrete,
                   u"Impossible de mettre en service un Serveur arrêté")
ORV_RESOURCESTRING(ImplServiceUTI_EtatServeurDonnees_RS_ConnexionUsurpee_D,
                   u"Rapport d'état refusé : la connexion %d n'est pas celle de l'appelant")

// Raises ImplServiceUTI_EtatServeurDonnees_RS_ConnexionUsurpee_D unless the caller may report
// for AIdentConnexion: the program itself for any number, the controller's included; a network
// caller for its own connection, and a relay for its children too.
void VerifierConnexionAnnoncee(int32_t AIdentConnexion);
// The local addresses the program on that connection reported; False when the controller's
// server is not registered or has no such connection.
bool AdressesClientConnexion(int32_t AIdentConnexion, QStringList& AAdresses);
// Binds the publication parameters to the machine of AAdressesClient: every stored address must
// be one of them (compared as IPv4 addresses), else False and nothing changes. The stored list
// becomes the client's, and the machine name AHote when it is not empty.
bool LierAuPosteHote(TypeParametresPublication& AParametres, const QStringList& AAdressesClient, const QString& AHote);

class TServiceEtatServeurDonnees : public TServiceBaseUtilisateurs, public IServiceEtatServeurDonnees
{
    ORV_CLASSE(TServiceEtatServeurDonnees, TServiceBaseUtilisateurs)
    ORV_INTERFACES(TServiceBaseUtilisateurs, IServiceEtatServeurDonnees)
public:
    using TServiceBaseUtilisateurs::TServiceBaseUtilisateurs;

    // Only the controller; a stopped server stays as it is, untold.
    void ServeurDonneesArrete(uint32_t ANumeroServeurDonnees, int32_t AIdentConnexion) override;
    // From a known connection on a machine that matches the binding; not twice in a row.
    void ServeurDonneesLance(uint32_t ANumeroServeurDonnees, int32_t AIdentConnexion,
                             const QString& ANomPosteHote) override;
    // Only a launched server, from a known connection.
    void ServeurDonneesEnService(uint32_t ANumeroServeurDonnees, int32_t AIdentConnexion) override;

protected:
    void DeclarerProxies() override;

private:
    void Ecrire(uint32_t ANumeroServeurDonnees, const TypeServeurDonnees& AServeur);
    // Refuses a change of state of a missing server, and of the protected one of single-server mode.
    void ControlerChangementEtat(uint32_t ANumeroServeurDonnees);
};

} // namespace orv
