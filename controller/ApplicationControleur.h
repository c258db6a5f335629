#pragma once
// The controller's application object.
//
// Set-up publishes the service parameters (and starts the service runner under "-svc"), the
// application parameters and the administration journal; launch journals the start, takes the
// single-instance slot "Contrôleur OV <major>", opens the user base (its file
// "SrvLicOV2013.profils" in the data folder, created on a first run) and the acting-user context
// over it; stop undoes both in reverse and journals "Arrêt de l'application".
//
// Set-up also builds the server side: the connection-parameter storage, the server module (its
// ports come from that storage: the parameter file's section, or the registry values older
// versions kept), the server, its publication manager, the service guard and the TCP event
// tracer. Launch activates the server through the retrying activation once the user base is
// loaded; stop deactivates it (forced, no question) before the base goes and frees the module
// after it.

#include "controller/ActivationDesactivationServeur.h"
#include "controller/AdministrationADistance.h"
#include "controller/ApplicationOV.h"
#include "controller/I_EcransControleur.h"
#include "controller/ModuleServeurLicencesOV.h"
#include "platform/rtl/ResourceString.h"
#include "userbase/ServiceBasePubliee.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(ApplicationControleur_RS_NomProduit, u"Contrôleur ORVENTA")
ORV_RESOURCESTRING(ApplicationControleur_RS_LancementApplication, u"Lancement application")
ORV_RESOURCESTRING(ApplicationControleur_RS_LancementDeLApplication, u"Lancement de l'application")
ORV_RESOURCESTRING(ApplicationControleur_RS_LimiteDescripteurs, u"Limite des descripteurs")
ORV_RESOURCESTRING(ApplicationControleur_RS_LimiteDescripteursRelevee_DD,
                   u"Limite des descripteurs de fichiers ouverts relevée de %d à %d (limite du système)")
ORV_RESOURCESTRING(ApplicationControleur_RS_ArretApplication, u"Arrêt application")
ORV_RESOURCESTRING(ApplicationControleur_RS_ArretDeLApplication, u"Arrêt de l'application")

// The identifier of the single-instance slot, formatted with the major version number.
inline constexpr char16_t FormatIdentifiantInstanceControleur[] = u"Contrôleur OV %s";

// The settings value (machine hive, under the version's root) holding the first password of the
// built-in users of a new base; empty when unset.
inline constexpr char16_t CleMotDePasseInitialUtilisateursIntegres[] = u"MotDePasseInitialUtilisateursIntegres";

// A subsystem built above the controller (the mail's profiles) that the program plugs into the
// controller's set-up and launch. MiseEnPlace runs at set-up once the parameter file is
// registered; Publication at launch, with interlocutor 8's list and the check that the acting
// user administers the user base, answers the service it put there (kept until the stop); Arret
// runs at the stop.
struct TypeExtensionControleur
{
    std::function<void()> MiseEnPlace;
    std::function<Ref<IInterface>(TListeProxiesServicesInvocables* AListe, std::function<bool()> AEstAdministrateur)>
        Publication;
    std::function<void()> Arret;
};
void RecenserExtensionControleur(TypeExtensionControleur AExtension);
// The update at launch, which the messaging layer offers and the program plugs in: True when an
// installation was handed over, and the program then ends before the user base opens. Nobody is
// asked from a service, and a service must not replace itself: it never runs there. Nor does it
// when the user switched the automatic update off (the session value below is "0"): then
// nothing, not even the network's address, is looked up. Answers the previous one; empty: no
// update at launch.
using TypeMiseAJourAuLancement = std::function<bool()>;
TypeMiseAJourAuLancement DefinirMiseAJourAuLancement(TypeMiseAJourAuLancement AMiseAJour);
inline constexpr char16_t ValeurSessionMajAutomatiqueControleur[] = u"MAJ Automatique";
// The element of the parameter file's root that names, by its GUID, the one data server of a
// single-server controller.
inline constexpr char16_t NoeudServeurProtegeControleur[] = u"SERVEURPROTEGE";
// Runs the plugged update unless AService or the user's switch is off; True when the launch must
// stop there.
bool MiseAJourInstalleeAuLancement(bool AService);
// Where the remote administration answers, and its port unless the parameters or the command
// line name another.
inline constexpr char16_t RacineAdministrationADistanceControleur[] = u"/ov/administration/controleur";
inline constexpr char16_t PortAdministrationADistanceControleur[] = u"80";

class TApplicationControleur : public TApplicationOV
{
    ORV_CLASSE(TApplicationControleur, TApplicationOV)
public:
    Ref<IInformationApplication> GetInformationApplication() override;
    void Initialiser() override;
    void Demarrer() override;
    void Finaliser() override;
    QString GetNomProduit() override { return ApplicationControleur_RS_NomProduit(); }

    // The file name the launch gives the user-base manager (a bare name, joined to the data folder).
    static QString NomFichierProfils();
    // The single-instance identifier of a version.
    static QString IdentifiantInstance(const TypeVersion& AVersion);

private:
    void InitialiserControleur();
    void DemarrerControleur();
    // The places of the server side: set-up builds the server module, its publication manager
    // and the components over the server between the application parameters and the
    // administration journal; launch adds the broadcast interlocutors and activates the server
    // once the user base is loaded; stop deactivates it (forced) first and frees the module
    // after the user base.
    void ConstruireServeur();
    void ActiverServeur();
    void DesactiverServeur();
    void LibererServeur();
    // The three broadcast interlocutors over the server (keys 2, 8 and 4); 8 carries the
    // controller's applicative list, in which the published-base service tells a client where
    // the user base's own services are.
    void AjouterInterlocuteursDiffusion();
    // Made after the user base is loaded and before the server is activated; freed once the
    // server is deactivated and the bases freed.
    void DemarrerAdministrationADistance(IInformationApplication& AInformation);
    // The main window, when the screens' factory is there and the program has a GUI: made once
    // the user base is loaded and given the server; it activates the server itself after it is
    // shown (after the super user's login on the desktop, at once as a service).
    void CreerFenetrePrincipale();

    Ref<IFenetrePrincipaleControleur> FFenetrePrincipale;

    TObjetPossede<TModuleServeurLicencesOV> FModuleServeur;
    // The service's activation tried again while its port is taken.
    std::unique_ptr<TRepriseActivationService> FRepriseActivation;
    std::unique_ptr<TAdministrationADistance> FAdministrationHttp;
    // Kept beyond its proxy in interlocutor 8's list, which the stop clears first.
    Ref<TServiceBasePubliee> FServiceBasePubliee;
    std::vector<Ref<IInterface>> FServicesExtensions;
};

} // namespace orv
