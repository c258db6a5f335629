#pragma once
// The remote-administration server: one HTTP server under a URL prefix made of the router, the
// three console journals, deflate, the SOAP service on every POST, its WSDL on one GET path, the
// journal page "log.html", the translations scripts and the published files. The controller's
// variant registers the six port types of its SOAP administration. It starts only when the
// web-administration parameters enable it, on the address they name (the loopback by default).
// Main thread only.

#include "controller/AdministrationADistance.h"
#include "http/AiguilleurHttp.h"
#include "http/EvenementsHttp.h"
#include "http/GestionnaireCompresseursHttp.h"
#include "http/JournalHttp.h"
#include "http/ListeJournauxHttp.h"
#include "http/ServeurConnexionHttp.h"
#include "http/TraitementRequeteFichierHttp.h"
#include "platform/rtl/ResourceString.h"
#include "soap/RegistreSoap.h"
#include "soap/TraitementRequeteSoap.h"
#include "soapadmin/AdministrationSoapControleur.h"

#include <QString>

#include <memory>

namespace orv {

ORV_RESOURCESTRING(AdministrationADistanceHttp_RS_ArretConsoleAdministrationHttp,
                   u"La console d'administration s'est arretée.")

inline constexpr char16_t NomJournalConsoleEvenements[] = u"Console_Evenements";
inline constexpr char16_t NomJournalConsoleTraces[] = u"Console_Traces";
inline constexpr char16_t NomJournalConsoleTracesICS[] = u"Console_TracesICS";
inline constexpr char16_t NomNoeudSauvegardeTracesICS[] = u"TRACES_ICS";
inline constexpr char16_t NomPageJournaux[] = u"log.html";
// How long the console-stopped message stays before closing by itself.
inline constexpr int32_t DelaiMessageArretConsoleMs = 10000;

class TAdministrationADistanceHttp : public TAdministrationADistance
{
public:
    // The declaration and the translations manager are owned and may be nil (the controller
    // gives neither).
    TAdministrationADistanceHttp(const TypeCreationAdministrationADistance& ACreation,
                                 std::unique_ptr<TDeclarationFichiersHttp> ADeclarationFichiers,
                                 std::unique_ptr<TGestionnaireTraductionHttp> AGestionnaireTraductions);
    ~TAdministrationADistanceHttp() override;

    void Start(bool ARpcLitteral, const QString& APortDefaut) override;
    void Stop() override;
    uint16_t GetPortEcoute() const override { return FServeur ? FServeur->GetPortEcoute() : 0; }

    TServeurConnexionHttp* Serveur() const { return FServeur.get(); }
    TListeJournauxHttp& ListeJournaux() { return *FListeJournaux; }
    TAiguilleurHttp& Aiguilleur() { return FAiguilleur; }
    // The port types served, for the WSDL document.
    virtual const TRegistreSoap& Registre() const = 0;

    // The port Start would take: the parameters' port, else the "Port" switch's, else the
    // default; empty when the administration is off.
    static QString PortChoisi(const QString& APortDefaut, bool& ADemarrer);

protected:
    // Called once, at the first Start that opens the server; the journals are added to the
    // journal manager and the list (empty until then).
    virtual void CreerJournaux();
    virtual void CreerTraitements();
    virtual void CreerCompresseurs();
    // The POST handler (the SOAP service over Registre()).
    virtual std::unique_ptr<TTraitementRequeteSoap> CreerTraitementSoap() = 0;

    const TypeCreationAdministrationADistance& Creation() const { return FCreation; }

private:
    void SignalerArret(const QString& AMessage);

    TypeCreationAdministrationADistance FCreation;
    bool FDemarrer = false;
    bool FWsdlPublie = false;
    TAiguilleurHttp FAiguilleur;
    TGestionnaireJournauxHttp FGestionnaireJournaux;
    TGestionnaireCompresseursHttp FGestionnaireCompresseurs;
    TObjetPossede<TJournalHttpEvenementsStats> FJournalHttpEvenements;
    TObjetPossede<TTraceHttpCommun> FTracer;
    TObjetPossede<TTraceHttpICS> FTracerLogICS;
    std::unique_ptr<TDeclarationFichiersHttp> FDeclarationFichiers;
    std::unique_ptr<TGestionnaireTraductionHttp> FGestionnaireTraductions;
    std::unique_ptr<TListeJournauxHttp> FListeJournaux;
    // Held here while stopped, lent to the router as its default POST handler while started.
    std::unique_ptr<TTraitementRequeteSoap> FTraitementRequeteSoap;
    std::unique_ptr<TServeurConnexionHttp> FServeur;
    // Whether this object still exists, for the failure handler the server keeps.
    std::shared_ptr<bool> FVivant = std::make_shared<bool>(true);
};

// The controller's variant: its SOAP administration as the controller program assembles it (the
// six port types, refused credentials counted on the server's black list, the import folder and
// the delayed stop held while this object lives).
class TAdministrationHttpControleurOV : public TAdministrationADistanceHttp
{
public:
    explicit TAdministrationHttpControleurOV(const TypeCreationAdministrationADistance& ACreation);
    ~TAdministrationHttpControleurOV() override;

    const TRegistreSoap& Registre() const override { return FSoap.Registre(); }

protected:
    std::unique_ptr<TTraitementRequeteSoap> CreerTraitementSoap() override;

private:
    TAdministrationSoapControleur FSoap;
};

// Makes the controller create TAdministrationHttpControleurOV at its launch.
void InstallerAdministrationHttpControleur();

} // namespace orv
