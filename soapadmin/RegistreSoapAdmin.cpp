#include "soapadmin/RegistreSoapAdmin.h"

#include "soapadmin/ServicesSoapAdmin.h"

namespace orv {

namespace {
template <class C>
TypeFabriqueServiceSoap Fabrique()
{
    // A new object per call: no state survives from one call to the next.
    return [] { return Ref<IInterface>(CreerRef<C>()->AsIInterface()); };
}
} // namespace

void RecenserServicesSoapAdmin(TRegistreSoap& ARegistre)
{
    ARegistre.Recenser<ISWDebogage>(QStringLiteral("Debogage"), Fabrique<TSWDebogage>());
    ARegistre.Recenser<ISWGestionUtilisateurs>(QStringLiteral("GestionUtilisateurs"),
                                               Fabrique<TSWGestionUtilisateurs>());
    ARegistre.Recenser<ISWInfosHebergement>(QStringLiteral("InfosHebergement"), Fabrique<TSWInfosHebergement>());
    ARegistre.Recenser<ISWInfosServeurs>(QStringLiteral("InfosServeurs"), Fabrique<TSWInfosServeurs>());
    ARegistre.Recenser<ISWParametresSecurite>(QStringLiteral("ParametresSecurite"), Fabrique<TSWParametresSecurite>());
    ARegistre.Recenser<ISWPublicationControleur>(QStringLiteral("PublicationControleur"),
                                                 Fabrique<TSWPublicationControleur>());
    DeclarerBornesInfosServeurs(ARegistre);
    // Its body refuses a longer hosted number right after the rights: the reading stands in for it.
    ARegistre.DeclarerBornesTextes(QStringLiteral("InfosHebergement"),
                                   {{"SetNumeroHeberge", "ANumeroHeberge", TSWInfosHebergement::LongueurMaxNumeroHeberge}});
    // Every operation but the readers starts with the administrator check: a caller without the
    // right is refused before his values are decoded.
    ARegistre.DeclarerControleAvantLecture(QStringLiteral("Debogage"), &VerifierDroitAdministration, {});
    ARegistre.DeclarerControleAvantLecture(QStringLiteral("GestionUtilisateurs"), &VerifierDroitAdministration, {});
    ARegistre.DeclarerControleAvantLecture(QStringLiteral("InfosHebergement"), &VerifierDroitAdministration, {});
    ARegistre.DeclarerControleAvantLecture(
        QStringLiteral("InfosServeurs"), &VerifierDroitAdministration,
        {"GetListeServeurDonnees", "GetInfosServeurDonnees", "GetParametresPublicationServeurDonnees",
         "GetListeServeursSecondaires", "GetInfosServeurSecondaire", "GetParametresPublicationServeurSecondaire",
         "GetPrefixeURLServeurSecondaire", "GetURLPubliqueParDefautServeurSecondaire"});
    ARegistre.DeclarerControleAvantLecture(
        QStringLiteral("ParametresSecurite"), &VerifierDroitAdministration,
        {"GetParametres", "GetInfosSurveillance", "GetModePasDeBlacklistage", "GetModeBlacklistageMachine"});
    ARegistre.DeclarerControleAvantLecture(QStringLiteral("PublicationControleur"), &VerifierDroitAdministration,
                                           {"GetParametresPublication"});
}

std::unique_ptr<TRegistreSoap> CreerRegistreSoapAdmin()
{
    auto registre =
        std::make_unique<TRegistreSoap>(QString::fromUtf16(NomServiceSoapAdmin), QString::fromUtf16(EspaceSoapAdmin),
                                        QString::fromUtf16(EspaceTypesSoapAdmin));
    RecenserServicesSoapAdmin(*registre);
    return registre;
}

} // namespace orv
