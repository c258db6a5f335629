#pragma once
// The key and initialisation vector of ciphered table records. The writer and every reader of a
// file must use the same pair, so a site that ciphers its tables sets them once, before any
// base is opened, and keeps them; the defaults are this program's own.

#include "platform/com/Guid.h"

namespace orv {

inline constexpr TGUID CleChiffrementNetTableParDefaut = "{A555D06D-BC7D-407B-923E-36A8D2BF8C5D}"_guid;
inline constexpr TGUID VecteurChiffrementNetTableParDefaut = "{4418BBE0-3AD8-4B0B-96E3-746FE031CA6D}"_guid;

struct TypeChiffrementNetTable
{
    TGUID Cle = CleChiffrementNetTableParDefaut;
    TGUID VecteurInitialisation = VecteurChiffrementNetTableParDefaut;
};

// The setting the table items read when they are created (main thread).
TypeChiffrementNetTable& ChiffrementNetTable();

} // namespace orv
