#include "foundation/OptionsCommunProduits.h"

namespace orv {

TypeOptionsCommunProduits OptionsCommunProduits;

TypeOptionsCommunProduits OptionsCommunProduitsParDefaut()
{
    // Test addresses on the local machine: a test switch turned on by mistake reaches nothing
    // outside it.
    TypeOptionsCommunProduits defauts;
    defauts.demandeexportsts.urltest = QStringLiteral("http://localhost/test/demandeexportsts");
    defauts.demandeexportent.urltest = QStringLiteral("http://localhost/test/demandeexportent");
    defauts.majautoserviceweb.urltest = QStringLiteral("http://localhost/test/majautoserviceweb");
    defauts.infosdynserviceweb.urltest = QStringLiteral("http://localhost/test/infosdynserviceweb");
    defauts.SMS.NomServeurTest = QStringLiteral("localhost");
    return defauts;
}

void InitialiserOptionsCommunProduits()
{
    OptionsCommunProduits = OptionsCommunProduitsParDefaut();
}

void FinaliserOptionsCommunProduits()
{
    OptionsCommunProduits = TypeOptionsCommunProduits{};
}

} // namespace orv
