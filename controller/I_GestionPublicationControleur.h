#pragma once
// How screens, the remote administration and the controller's set-up reach the publication of
// the controller's server: the storage of its connection parameters and the publication
// manager, both registered in the extension registry under their GUIDs.

#include "foundation/DictionnaireExtensions.h"
#include "network/Types_ClientServeur.h"
#include "platform/com/Interface.h"

#include <QString>

namespace orv {

struct IServeur;

struct IStockageParametresConnexionServeur : IInterface
{
    static constexpr TGUID IID = "{58824FA8-2391-4518-8903-2CE798A71002}"_guid;
    // Loads the stored settings into the server; what is not stored keeps the server's value.
    virtual void Charger(IServeur* AServeur) = 0;
    // Writes the server's current settings and saves the parameter file.
    virtual void Enregistrer(IServeur* AServeur) = 0;

protected:
    ~IStockageParametresConnexionServeur() = default;
};

// The one entry through which the server is switched on and off and its ports changed; every
// change is saved at once.
struct IGestionPublicationControleur : IInterface
{
    static constexpr TGUID IID = "{31E55830-169E-483F-A11F-B5E8B57610F6}"_guid;
    virtual bool Desactiver(TContexteDesactivation* AContexte) = 0;
    virtual bool Activer(TContexteActivation* AContexte) = 0;
    virtual void RestaurerPorts() = 0;
    virtual bool GetUdpActive() = 0;
    virtual void SetUdpActive(bool AValeur) = 0;
    virtual QString LirePortUdp() = 0;
    virtual void EcrirePortUdp(const QString& APort) = 0;
    virtual QString LirePortTcp() = 0;
    virtual void EcrirePortTcp(const QString& APort) = 0;

protected:
    ~IGestionPublicationControleur() = default;
};

// Nil when not registered.
inline Ref<IStockageParametresConnexionServeur> GetStockageParametresConnexionServeur()
{
    return GetExtensionInterface<IStockageParametresConnexionServeur>();
}

inline Ref<IGestionPublicationControleur> GetGestionPublicationControleur()
{
    return GetExtensionInterface<IGestionPublicationControleur>();
}

} // namespace orv
