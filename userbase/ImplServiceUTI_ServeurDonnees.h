#pragma once
// The data-server service over the user base. Every operation checks the acting user's right
// first, then its own conditions, before its write; the deletion, which writes several
// articles, runs in one real transaction of the base.

#include "platform/rtl/ResourceString.h"
#include "userbase/ServiceBaseUtilisateurs.h"
#include "userbase/ServiceUTI_ServeurDonnees.h"

namespace orv {

ORV_RESOURCESTRING(ImplServiceUTI_ServeurDonnees_RS_AssociationServeurNonArrete,
                   u"Impoosible de supprimer l'association au poste hôte si le Serveur n'est pas arrêté")
ORV_RESOURCESTRING(ImplServiceUTI_ServeurDonnees_RS_CreationMonoServeur,
                   u"Le contrôleur ne sert qu'un serveur de données : aucun autre ne peut être créé.")
ORV_RESOURCESTRING(ImplServiceUTI_ServeurDonnees_RS_SuppressionServeurProtege,
                   u"Le contrôleur ne sert que ce serveur de données : il ne peut pas être supprimé.")

class TServiceServeurDonnees : public TServiceBaseUtilisateurs, public IServiceServeurDonnees
{
    ORV_CLASSE(TServiceServeurDonnees, TServiceBaseUtilisateurs)
    ORV_INTERFACES(TServiceBaseUtilisateurs, IServiceServeurDonnees)
public:
    using TServiceBaseUtilisateurs::TServiceBaseUtilisateurs;

    // A new GUID, listening on port "49500", stopped; the table refuses a system name used.
    void Creer(const QString& ANomSysteme, uint32_t& ANumeroCree) override;
    void ModifierNomSysteme(uint32_t ANumeroServeurDonnees, const QString& ANomSysteme) override;
    void ModifierNomPublie(uint32_t ANumeroServeurDonnees, const QString& ANomPublie) override;
    void ModifierNomBaseAssociee(uint32_t ANumeroServeurDonnees, const QString& ANomBase) override;
    void ModifierAdresseIpEcoute(uint32_t ANumeroServeurDonnees, const QString& AAdresseIp) override;
    void ModifierPortTcpEcoute(uint32_t ANumeroServeurDonnees, const QString& APort) override;
    void ModifierAdresseIpEcouteAdmin(uint32_t ANumeroServeurDonnees, const QString& AAdresseIp) override;
    void ModifierPortTcpEcouteAdmin(uint32_t ANumeroServeurDonnees, const QString& APort) override;
    void ModifierAdressesIpLocales(uint32_t ANumeroServeurDonnees, TOpenArray<QString> AAdressesIp) override;
    void ModifierNomMachineLocale(uint32_t ANumeroServeurDonnees, const QString& ANomMachine) override;
    void ModifierAdressePublique(uint32_t ANumeroServeurDonnees, const QString& AAdresse) override;
    void ModifierPortTcpPublic(uint32_t ANumeroServeurDonnees, const QString& APort) override;
    // Only while the server is stopped.
    void SupprimerAssociationPosteHote(uint32_t ANumeroServeurDonnees) override;
    // The server's assignments, then its secondary servers, then the server; all or nothing.
    void Supprimer(uint32_t ANumeroServeurDonnees) override;

protected:
    void DeclarerProxies() override;

private:
    template <class F>
    void Modifier(uint32_t ANumeroServeurDonnees, F AChanger);
};

} // namespace orv
