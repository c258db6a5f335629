#pragma once
// What the controller's launch sees of its remote administration (the HTTP server of its SOAP
// administration, journals and consoles): made by a factory that the library assembling it
// installs, since that library stands above the controller's. Without a factory the controller
// runs without remote administration. Main thread only.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace orv {

class TClassBlackListageClientServeur;

class TAdministrationADistance
{
public:
    virtual ~TAdministrationADistance() = default;
    // Starts when the web-administration parameters enable it, on their port, else the "Port"
    // switch's, else APortDefaut. ARpcLitteral: literal rather than encoded SOAP.
    virtual void Start(bool ARpcLitteral, const QString& APortDefaut) = 0;
    virtual void Stop() = 0;
    // The port listened on; 0 while stopped.
    virtual uint16_t GetPortEcoute() const = 0;
};

struct TypeCreationAdministrationADistance
{
    QString Racine;           // "/ov/administration/controleur"
    QString NomRessourceWsdl; // "WsdlAdminControleur"
    QString NomWsdl;          // "AdminControleurOV.wsdl"
    QString CheminLogConsoleEvenements;
    QString CheminLogConsoleTraces;
    QString CheminLogConsoleTracesICS;
    // The server's address black list, which the SOAP administration's refused credentials feed
    // and obey (not owned; may be nil).
    TClassBlackListageClientServeur* BlackList = nullptr;
    // The only folder from which the SOAP administration takes a profiles file (empty: none).
    QString DossierImport;
};

using TypeFabriqueAdministrationADistance =
    std::function<std::unique_ptr<TAdministrationADistance>(const TypeCreationAdministrationADistance&)>;

void DefinirFabriqueAdministrationADistance(TypeFabriqueAdministrationADistance AFabrique);
// Nil without a factory.
std::unique_ptr<TAdministrationADistance> CreerAdministrationADistance(const TypeCreationAdministrationADistance& A);

// Where the running remote administration answers ("http://127.0.0.1:8081/ov/administration/
// controleur/"), told by the launch that started it, for the line the server journals when it is
// active; empty while it is off.
void DefinirAdresseAdministrationADistance(const QString& AAdresse);
QString AdresseAdministrationADistance();

} // namespace orv
