#pragma once
// The controller's network server, assembled: the black list, the limiter of presence
// requests, the server on "49300" for UDP and TCP with its host information, and the
// client/server security parameters, registered for the administration. The module also stops
// the server when another controller answers its discovery on the same port, and marks a data
// server or a secondary server stopped when its connection goes.

#include "controller/KxServeur.h"
#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/PersistanceParametresApplicatif.h"

#include <netinet/in.h>

namespace orv {

class TClassBlackListageClientServeur;
class TClassLimitationDemandeDePresence;
class TParametreSecuriteClientServeur;
struct TypeClientPresent;

ORV_RESOURCESTRING(Module_ServeurLicencesOV_RS_FormatErreurAutreControleur,
                   u"Impossible d'activer ce contrôleur : détection d'un autre Contrôleur ORVENTA à l'adresse %s avec le "
                   u"même port d'écoute (%s) !")

class TModuleServeurLicencesOV : public TObjetInterfacable
{
    ORV_CLASSE(TModuleServeurLicencesOV, TObjetInterfacable)
public:
    static constexpr const char16_t* PortParDefaut = u"49300";
    static constexpr const char16_t* NomApplication = u"OV";

    // Not freed at zero references: the controller frees it at stop. AInvocateurs is not owned.
    TModuleServeurLicencesOV(const Ref<IPersistanceParametresApplicatif>& APersistance,
                             TGestionnaireInvocateursMultiples* AInvocateurs);
    ~TModuleServeurLicencesOV() override;

    TKxServeurLicences* Serveur() const { return FServeur.get(); }
    TParametreSecuriteClientServeur* ParametresSecurite() const { return FParametresSecurite.get(); }
    TClassBlackListageClientServeur* BlackList() const { return FBlackList.get(); }
    TClassLimitationDemandeDePresence* Limitation() const { return FLimitation.get(); }

    // Another server answered this one's discovery, within the window after its activation
    // (the UDP layer drops later answers and the echoes of this server's own requests): the
    // server stops at once, the sender's address goes to the event journal, and the
    // administrator is told.
    void SurDetectionServeurPresent(const sockaddr_in& AAdresse, const TypeClientPresent& AServeur);
    // Connections gone: their data server or secondary server, when running, is stopped in the
    // user base on the controller's behalf.
    void SurChangementsClientsConnectes(TypeGenreChangementClientsConnectes AChangement,
                                        const TypeTableauInfosConnexions& AInfosConnexions);

private:
    void AbonnerDeconnexions(bool AAbonner);
    static void RemplirInfosHostServeur(TKxServeur* AServeur, TypeEnvoiHostServeur& AInfos);

    TObjetPossede<TKxServeurLicences> FServeur;
    TObjetPossede<TParametreSecuriteClientServeur> FParametresSecurite;
    TObjetPossede<TClassBlackListageClientServeur> FBlackList;
    TObjetPossede<TClassLimitationDemandeDePresence> FLimitation;
    Ref<IPersistanceParametresApplicatif> FPersistance;
    TGestionnaireInvocateursMultiples* FInvocateurs;
    bool FAdminEnregistre = false;
};

} // namespace orv
