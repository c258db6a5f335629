#pragma once
// What the controller program creates to serve its SOAP administration: the registry of the six
// port types, the invoker over it and, at each start of the remote administration, the handler
// the router takes for every POST under the prefix. While it lives it also holds the two
// settings the port types read: the import folder of profiles files and what ArreterServeur
// calls. Main thread only; one at a time.

#include "soapadmin/AuthentificationSoapAdmin.h"
#include "soapadmin/ServicesSoapAdmin.h"

#include "soap/InvocateurSoap.h"
#include "soap/RegistreSoap.h"

#include <QString>

#include <memory>

namespace orv {

class TClassBlackListageClientServeur;

class TAdministrationSoapControleur
{
public:
    // ABlackList: the protocol server's black list, which then counts every refused credential
    // as a failed authentication of its address and holds back an address it blocks (not owned;
    // it outlives this object and every handler made here; nil: neither). ADossierImport: the
    // only folder RemplacerFichierProfils takes a file from (empty: none is taken). AArret: what
    // ArreterServeur calls (empty: the application's Terminate).
    TAdministrationSoapControleur(TClassBlackListageClientServeur* ABlackList, const QString& ADossierImport,
                                  TypeArretProgrammeSoap AArret = {});
    // Puts both settings back to their defaults: no import folder, the application's Terminate.
    ~TAdministrationSoapControleur();

    TAdministrationSoapControleur(const TAdministrationSoapControleur&) = delete;
    TAdministrationSoapControleur& operator=(const TAdministrationSoapControleur&) = delete;

    // For the WSDL document (GenererWsdl).
    const TRegistreSoap& Registre() const { return *FRegistre; }
    // A new handler over this object's invoker, wired to the black list; whoever takes it (the
    // router) must drop it before this object goes.
    std::unique_ptr<TTraitementRequeteSoapAdminControleur> CreerTraitement();

private:
    std::unique_ptr<TRegistreSoap> FRegistre;
    TInvocateurSoap FInvocateur;
    TClassBlackListageClientServeur* FBlackList;
};

} // namespace orv
