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
