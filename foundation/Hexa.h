#pragma once
// Byte buffers as upper-case hexadecimal text, two digits per byte, high nibble first.

#include "platform/rtl/ResourceString.h"

#include <QString>

namespace orv {

ORV_RESOURCESTRING(Hexa_RS_ValeurHexaIncorrecte, u"Valeur héxadécimale incorrecte")

QString OctetsVersHexa(const void* ATampon, int ANombreOctets);
// False unless the text has exactly two digits per byte, all of "0123456789ABCDEF"
// (lower case refused); the bytes before a bad digit are already written.
bool EssayerHexaVersOctets(const QString& ATexte, void* ATampon, int ANombreOctets);
// Raises EConvertError (Hexa_RS_ValeurHexaIncorrecte) where EssayerHexaVersOctets answers False.
void HexaVersOctets(const QString& ATexte, void* ATampon, int ANombreOctets);

} // namespace orv
