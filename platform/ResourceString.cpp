/*
 * Looks up resource texts through one replaceable process-wide loader, with the caller's default
 * as fallback.
 */
#include "platform/ResourceString.h"

#include <atomic>

namespace {
std::atomic<TypeChargeurRessource> GChargeur{nullptr};
}

void DefinirChargeurRessource(TypeChargeurRessource AChargeur)
{
    GChargeur.store(AChargeur);
}

QString ChargerRessource(const char* ANom, const char16_t* ADefaut)
{
    QString defaut = QString::fromUtf16(ADefaut);
    // A single load serves both test and call, so a concurrent store cannot null the pointer in
    // between.
    if (TypeChargeurRessource chargeur = GChargeur.load())
        return chargeur(ANom, defaut);
    return defaut;
}
