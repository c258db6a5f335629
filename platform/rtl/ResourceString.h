#pragma once
// User-visible texts are French resource strings named <unit>_RS_<name>. They are answered
// through a replaceable loader so that the translation layer can answer another language;
// until one is installed the built-in French text is the answer.

#include <QString>

namespace orv {

using TypeChargeurRessource = QString (*)(const char* ANom, const QString& ADefaut);

// Installs the loader (nullptr restores the built-in texts).
void DefinirChargeurRessource(TypeChargeurRessource AChargeur);
// ADefaut is a literal (it is answered without a copy).
QString ChargerRessource(const char* ANom, const char16_t* ADefaut);

// Declares QString Nom() answering the resource string.
#define ORV_RESOURCESTRING(Nom, Texte)                                                                                 \
    inline QString Nom()                                                                                               \
    {                                                                                                                  \
        return ::orv::ChargerRessource(#Nom, Texte);                                                                   \
    }

} // namespace orv
