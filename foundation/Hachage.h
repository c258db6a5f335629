#pragma once
// Digests of blocks, texts (as their UTF-8 bytes) and streams, with their text forms: MD5
// values travel as TGUIDs, SHA-1 values as TypeEmpreinteSha1, SHA-256 values as 32 bytes.

#include "platform/com/Guid.h"
#include "platform/crypto/Crypto.h"
#include "platform/rtl/ResourceString.h"
#include "platform/stream/Stream.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace orv {

ORV_RESOURCESTRING(Hachage_RS_MauvaiseTaille, u"La valeur de hachage n'a pas la taille attendue")
ORV_RESOURCESTRING(Hachage_RS_EchecHachage_DS, u"Échec de l'opération de hachage (0x%0:.8x) : %1:s")

using TValeurEmpreinteSha1 = std::array<uint8_t, 20>;

struct TypeEmpreinteSha1
{
    TValeurEmpreinteSha1 Valeur{};
    bool operator==(const TypeEmpreinteSha1&) const = default;
};

using TypeEmpreinteSha256 = std::array<uint8_t, 32>;

// Hashes ATaille bytes of AData and writes the value into AEmpreinte, which holds
// ATailleAttendue bytes. A value of another size raises Hachage_RS_MauvaiseTaille and writes
// nothing; a failing call raises Hachage_RS_EchecHachage_DS.
void CalculerEmpreinte(TypeAlgorithmeHachage AAlgorithme, const void* AData, int64_t ATaille, int ATailleAttendue,
                       void* AEmpreinte);
void CalculerEmpreinte(TypeAlgorithmeHachage AAlgorithme, const QByteArray& AData, int ATailleAttendue,
                       void* AEmpreinte);
// The UTF-8 bytes of AData.
void CalculerEmpreinte(TypeAlgorithmeHachage AAlgorithme, const QString& AData, int ATailleAttendue, void* AEmpreinte);
// The whole stream, whatever its position: a memory stream in one pass over its memory, any
// other read from its start in pieces of TailleMorceauFlux bytes, its position put back
// afterwards, also on failure.
void CalculerEmpreinteFlux(TypeAlgorithmeHachage AAlgorithme, TStream& AFlux, void* AEmpreinte, int ATailleAttendue);
constexpr int TailleMorceauFlux = 16384;

TGUID CalculerEmpreinteMd5(const void* AData, int64_t ATaille);
TGUID CalculerEmpreinteMd5Chaine(const QString& AData);
TGUID CalculerEmpreinteMd5Flux(TStream& AFlux);
TypeEmpreinteSha256 CalculerEmpreinteSha256Chaine(const QString& AData);

// Upper-case hexadecimal, two characters per byte in memory order.
QString EmpreinteMd5VersHexa(const TGUID& AEmpreinte);
QString EmpreinteSha256VersHexa(const TypeEmpreinteSha256& AEmpreinte);
QString EmpreinteSha1VersHexa(const TypeEmpreinteSha1& AEmpreinte);
// 64 upper-case hexadecimal characters to the 32 bytes; raises EConvertError on any other text.
TypeEmpreinteSha256 HexaVersEmpreinteSha256(const QString& ATexte);

} // namespace orv
