#pragma once
// The controller's own listening ports and the machine's addresses, without the frame: what the
// frame shows after each refresh, and the writes through the publication manager, which saves
// them at once. Nothing changes while the server is active, since the ports in use cannot move
// under connected clients.
//
// A service name that the system does not know is refused here, unlike the publication ports:
// the controller resolves its ports at its next activation, which would then fail with nobody
// left to tell.
//
// Main thread only.

#include "platform/com/Interface.h"
#include "platform/rtl/ResourceString.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QWidget;

namespace orv {

struct IServeur;
struct IGestionPublicationControleur;

ORV_RESOURCESTRING(EslParametresControleur_RS_Titre, u"Paramètres de connexion")
ORV_RESOURCESTRING(EslParametresControleur_RS_Commentaire,
                   u"Pour toute modification, le contrôleur doit être désactivé.")
ORV_RESOURCESTRING(EslParametresControleur_RS_AccesAutomatique, u"Accès automatique au contrôleur")
ORV_RESOURCESTRING(EslParametresControleur_RS_PortUdp, u"Port d'écoute UDP :")
ORV_RESOURCESTRING(EslParametresControleur_RS_Commentaire1,
                   u"A saisir dans les paramètres de connexion des serveurs et des clients pour effectuer une "
                   u"recherche automatique du contrôleur.")
ORV_RESOURCESTRING(EslParametresControleur_RS_AccesDirect, u"Accès direct au contrôleur")
ORV_RESOURCESTRING(EslParametresControleur_RS_PortEcouteTcp, u"Port d'écoute TCP :")
ORV_RESOURCESTRING(EslParametresControleur_RS_Commentaire2,
                   u"A saisir dans les paramètres de connexion des serveurs et des clients pour une connexion "
                   u"directe au contrôleur.")
ORV_RESOURCESTRING(EslParametresControleur_RS_AdresseControleur, u"Adresse du contrôleur :")
ORV_RESOURCESTRING(EslParametresControleur_RS_AdresseIp, u"Adresse IP :")
ORV_RESOURCESTRING(EslParametresControleur_RS_AdressesIp, u"Adresses IP :")
ORV_RESOURCESTRING(EslParametresControleur_RS_PortTcp, u"Port TCP :")
ORV_RESOURCESTRING(EslParametresControleur_RS_ValeursParDefaut, u"Valeurs par défaut")

inline constexpr uint8_t ProtocoleUdpControleur = 0;
inline constexpr uint8_t ProtocoleTcpControleur = 1;

// What the frame shows after a refresh.
struct TypeEtatParametresControleur
{
    QString PortUdp;
    QString PortTcp;
    QStringList Adresses;
    QString LibelleAdresses;
    // The two port fields and "Valeurs par défaut".
    bool Modifiable = false;
};

// The typed port without its spaces, checked for the controller: AProtocole 0 UDP, 1 TCP. An
// unknown service name is refused with the service message, the rest as any port entry
// (admin/model/SaisiePort.h). APort gets the stripped text.
bool AccepterPortControleur(QString& APort, const QString& ATexteSaisi, uint8_t AProtocole, QWidget* AControle);

class TPresentateurParametresControleur
{
public:
    using TypeAdressesLocales = std::function<QStringList()>;

    // Either may be nil: nothing is shown nor written for what is missing. The addresses come
    // from the machine's interfaces unless a test gives its own.
    TPresentateurParametresControleur(const Ref<IServeur>& AServeur,
                                      const Ref<IGestionPublicationControleur>& APublication,
                                      TypeAdressesLocales AAdresses = {});

    const TypeEtatParametresControleur& Actualiser();
    const TypeEtatParametresControleur& Etat() const { return FEtat; }

    // True when the typed port was accepted and written; the state is refreshed either way.
    bool ModifierPort(uint8_t AProtocole, const QString& ATexteSaisi, QWidget* AControle = nullptr);
    // The ports the server was set up with, saved; nothing while the server is active.
    bool RestaurerDefauts();

private:
    bool ServeurActif() const;

    Ref<IServeur> FServeur;
    Ref<IGestionPublicationControleur> FPublication;
    TypeAdressesLocales FAdresses;
    TypeEtatParametresControleur FEtat;
};

} // namespace orv
