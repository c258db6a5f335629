#include "controller/AdministrationADistance.h"

namespace orv {

namespace {
TypeFabriqueAdministrationADistance& Fabrique()
{
    static TypeFabriqueAdministrationADistance fabrique;
    return fabrique;
}
} // namespace

void DefinirFabriqueAdministrationADistance(TypeFabriqueAdministrationADistance AFabrique)
{
    Fabrique() = std::move(AFabrique);
}

std::unique_ptr<TAdministrationADistance> CreerAdministrationADistance(const TypeCreationAdministrationADistance& A)
{
    return Fabrique() ? Fabrique()(A) : nullptr;
}

} // namespace orv
