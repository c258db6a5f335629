/*
 * Ties the lifetime of the SOAP administration to one object: it builds the registry and the
 * invoker, sets the import folder and the stop callback through free functions, and makes handlers
 * that all share its invoker.
 */
#include "soapadmin/AdministrationSoapControleur.h"

#include "soapadmin/DossierImportSoapAdmin.h"
#include "soapadmin/RegistreSoapAdmin.h"

namespace orv {

// FInvocateur is built from *FRegistre, so FRegistre must stay declared before it in the class.
TAdministrationSoapControleur::TAdministrationSoapControleur(TClassBlackListageClientServeur* ABlackList,
                                                             const QString& ADossierImport,
                                                             TypeArretProgrammeSoap AArret)
    : FRegistre(CreerRegistreSoapAdmin()), FInvocateur(*FRegistre), FBlackList(ABlackList)
{
    SetDossierImportSoapAdmin(ADossierImport);
    SetArretProgrammeSoap(std::move(AArret));
}

TAdministrationSoapControleur::~TAdministrationSoapControleur()
{
    SetDossierImportSoapAdmin(QString());
    SetArretProgrammeSoap({});
}

std::unique_ptr<TTraitementRequeteSoapAdminControleur> TAdministrationSoapControleur::CreerTraitement()
{
    auto traitement = std::make_unique<TTraitementRequeteSoapAdminControleur>(&FInvocateur);
    RelierBlackListSoapAdmin(*traitement, FBlackList);
    return traitement;
}

} // namespace orv
