#pragma once
// The controller's server as other components reach it: registered in the extension registry
// under its GUID (nil while it is not), and implemented by the controller's server endpoint.
// The records and tables of connected clients belong to the connection layer; they are only
// named here.

#include "foundation/DictionnaireExtensions.h"
#include "network/Types_ClientServeur.h"
#include "platform/com/Interface.h"

#include <QString>
#include <cstdint>

namespace orv {

class TGestionnaireInvocateursMultiples;
class TXiClientConnecte;
class TXiClientPresent;
struct TypeClientIP;
enum class TypeGenreBaseDemandee : uint8_t;

struct IServeur : IInterface
{
    static constexpr TGUID IID = "{4BB83311-72B8-4400-A065-56720087C40D}"_guid;
    // TCP or UDP active.
    virtual bool GetActif() = 0;
    virtual bool GetActifTcp() = 0;
    virtual void SetNomApplication(const QString& ANom) = 0;
    virtual TGestionnaireInvocateursMultiples* GetGestionnaireInvocateurs() = 0;
    // The server's own data-server identifier, sent in its host information.
    virtual uint32_t GetIdentifiant() = 0;
    virtual void SetIdentifiant(uint32_t AIdentifiant) = 0;
    virtual bool GetDeconnecterClientsMorts() = 0;
    virtual void SetDeconnecterClientsMorts(bool AValeur) = 0;
    virtual bool GetUdpActive() = 0;
    virtual void SetUdpActive(bool AValeur) = 0;
    virtual bool GetTcpActive() = 0;
    virtual void SetTcpActive(bool AValeur) = 0;
    virtual QString GetPortUdp() = 0;
    virtual void SetPortUdp(const QString& APort) = 0;
    virtual QString GetPortTcp() = 0;
    virtual void SetPortTcp(const QString& APort) = 0;
    // The same through the server's port operations, which remember the first value given.
    virtual QString LirePortUdp() = 0;
    virtual void EcrirePortUdp(const QString& APort) = 0;
    virtual QString LirePortTcp() = 0;
    virtual void EcrirePortTcp(const QString& APort) = 0;
    virtual QString GetAdresseLocale() = 0;
    virtual void SetAdresseLocale(const QString& AAdresse) = 0;
    virtual TXiClientConnecte* GetTableClientConnecte() = 0;
    virtual TXiClientPresent* GetTableClientPresent() = 0;
    virtual void EffacerBlackList() = 0;
    virtual bool Activer(TContexteActivation* AContexte) = 0;
    virtual bool Desactiver(TContexteDesactivation* AContexte) = 0;
    virtual void RestaurerPorts() = 0;
    virtual void DeconnecterClient(int32_t AIdent, TypeModeDeconnexionApplicatif ASignal) = 0;
    virtual void SetIdentServeurDonnees(int32_t AIdent, uint32_t AValeur) = 0;
    virtual void SetIdentServeurSecondaire(int32_t AIdent, uint32_t AValeur) = 0;
    // False when no connected client has that number.
    virtual bool GetClientConnecte(int32_t ANumero, TypeClientIP& AClient) = 0;
    // Whether a client is logged in with that user in a granted state.
    virtual bool TrouverClientConnecteDUtilisateur(int32_t AIdentUtilisateur) = 0;
    virtual void GestionGenreBaseDemandee(int32_t AIdentConnexion, TypeGenreBaseDemandee AGenre,
                                          const QString& ANomBase) = 0;

protected:
    ~IServeur() = default;
};

// The controller's server; nil when it is not registered.
inline Ref<IServeur> GetServeur()
{
    return GetExtensionInterface<IServeur>();
}

} // namespace orv
