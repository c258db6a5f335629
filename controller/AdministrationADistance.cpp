/*
 * Holds the process's single factory and address behind accessor functions; setters overwrite
 * them, and creation calls whichever factory was installed last.
 */
#include "controller/AdministrationADistance.h"

namespace orv {

namespace {
// Built on first call, so usable even during another unit's static initialisation.
TypeFabriqueAdministrationADistance& Fabrique()
{
    static TypeFabriqueAdministrationADistance fabrique;
    return fabrique;
}
QString& Adresse()
{
    static QString adresse;
    return adresse;
}
} // namespace

void DefinirAdresseAdministrationADistance(const QString& AAdresse)
{
    Adresse() = AAdresse;
}

QString AdresseAdministrationADistance()
{
    return Adresse();
}

void DefinirFabriqueAdministrationADistance(TypeFabriqueAdministrationADistance AFabrique)
{
    Fabrique() = std::move(AFabrique);
}

std::unique_ptr<TAdministrationADistance> CreerAdministrationADistance(const TypeCreationAdministrationADistance& A)
{
    // Calling an empty std::function would throw std::bad_function_call, hence the test.
    return Fabrique() ? Fabrique()(A) : nullptr;
}

} // namespace orv
