#include "platform/rtl/ResourceString.h"

#include <atomic>
#include <string>

namespace orv {

namespace {
std::atomic<TypeChargeurRessource> GChargeur{nullptr};
}

void DefinirChargeurRessource(TypeChargeurRessource AChargeur)
{
    GChargeur.store(AChargeur);
}

QString ChargerRessource(const char* ANom, const char16_t* ADefaut)
{
    // The built-in texts are literals: answered without copying them, as they are asked for in
    // every step of long loops (an article read or written).
    QString defaut = QString::fromRawData(reinterpret_cast<const QChar*>(ADefaut),
                                          qsizetype(std::char_traits<char16_t>::length(ADefaut)));
    if (TypeChargeurRessource chargeur = GChargeur.load())
        return chargeur(ANom, defaut);
    return defaut;
}

} // namespace orv
