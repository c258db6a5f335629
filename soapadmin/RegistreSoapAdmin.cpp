#include "soapadmin/RegistreSoapAdmin.h"

#include "soapadmin/ServicesSoapAdmin.h"
#include "userbase/ServiceBaseUtilisateurs.h"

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
    // The super user's password goes to the user base's service, which refuses it past the bound
    // of its field: the reading stands in for a longer one rather than decode it, so that the
    // loop neither copies nor ciphers a password of the envelope's size to have it refused. The
    // body measures it trimmed, as it is stored: blanks around one at the bound keep it taken.
    ARegistre.DeclarerBornesTextes(QStringLiteral("GestionUtilisateurs"),
                                   {{"SetMotDePasseSPR", "AMotDePasse", champs_uti::MotDePasse.LongueurMax}},
                                   true);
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
