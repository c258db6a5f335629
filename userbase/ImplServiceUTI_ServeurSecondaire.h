#pragma once
// The secondary-server service over the user base. Every operation checks the acting user's
// right first, then its own conditions, before its single write.

#include "platform/rtl/ResourceString.h"
#include "serialisation/BorneTextesLus.h"
#include "userbase/ServiceBaseUtilisateurs.h"
#include "userbase/ServiceUTI_ServeurSecondaire.h"

#include <vector>

namespace orv {

ORV_RESOURCESTRING(ImplServiceUTI_ServeurSecondaire_RS_TropDAdressesIp_D,
                   u"Adresses IP locales refusées : %d adresses pour %d au plus")

// A server's local addresses travel in change orders with a 16-bit count.
inline constexpr int32_t NombreMaxAdressesIpLocales = 65535;

// The addresses as a record keeps them; raises ImplServiceUTI_ServeurSecondaire_RS_TropDAdressesIp_D
// beyond NombreMaxAdressesIpLocales, then, address by address in their order, the text bound's
// refusal for an address too long or for the addresses so far longer together than
// LongueurMaxListeAdressesIp (ControleAdressesIpLocales).
std::vector<QString> AdressesIpLocalesBornees(TOpenArray<QString> AAdressesIp);
// The checks of AdressesIpLocalesBornees, which the methods taking a list of local addresses
// declare for it: the protocol's reading makes them as it reads the list.
const TypeControleTableauTextes& ControleAdressesIpLocales();

class TServiceServeurSecondaire : public TServiceBaseUtilisateurs, public IServiceServeurSecondaire
{
    ORV_CLASSE(TServiceServeurSecondaire, TServiceBaseUtilisateurs)
    ORV_INTERFACES(TServiceBaseUtilisateurs, IServiceServeurSecondaire)
public:
    using TServiceBaseUtilisateurs::TServiceBaseUtilisateurs;

    // Listening on port "80", not ciphered; the table checks the data server and that the
    // triple data server, kind, published name is new.
    void Creer(uint32_t ANumeroServeurDonnees, TypeGenreServeurSecondaire AGenre, const QString& ANomPublie,
               const QString& ARacine, uint32_t& ANumeroCree) override;
    void ModifierNomPublie(uint32_t ANumeroServeurSecondaire, const QString& ANomPublie) override;
    void ModifierAdresseIpEcouteDonnees(uint32_t ANumeroServeurSecondaire, const QString& AAdresseIp) override;
    void ModifierPortTcpEcouteDonnees(uint32_t ANumeroServeurSecondaire, const QString& APort) override;
    void ModifierAdresseIpEcouteAdminDonnees(uint32_t ANumeroServeurSecondaire, const QString& AAdresseIp) override;
    void ModifierPortTcpEcouteAdminDonnees(uint32_t ANumeroServeurSecondaire, const QString& APort) override;
    void ModifierChiffre(uint32_t ANumeroServeurSecondaire, bool AChiffre) override;
    void ModifierRacine(uint32_t ANumeroServeurSecondaire, const QString& ARacine) override;
    void ModifierAdressesIpLocalesDonnees(uint32_t ANumeroServeurSecondaire, TOpenArray<QString> AAdressesIp) override;
    void ModifierNomMachineLocaleDonnees(uint32_t ANumeroServeurSecondaire, const QString& ANomMachine) override;
    // Kept only when it differs from the URL of the server's own machine; empty clears it.
    void ModifierUrlPubliqueDonnees(uint32_t ANumeroServeurSecondaire, const QString& AUrl) override;
    void ModifierPortTcpPublicDonnees(uint32_t ANumeroServeurSecondaire, const QString& APort) override;
    // Whatever the state.
    void SupprimerAssociationPosteHote(uint32_t ANumeroServeurSecondaire) override;
    void Supprimer(uint32_t ANumeroServeurSecondaire) override;

protected:
    void DeclarerProxies() override;

private:
    template <class F>
    void Modifier(uint32_t ANumeroServeurSecondaire, F AChanger);
};

} // namespace orv
