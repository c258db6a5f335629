#pragma once
// Locale-aware comparison of texts with the comparison flags that stored records carry
// (0 exact, 1 ignore case, 3 ignore case and accents), over collators of the French locale:
// the order does not depend on the machine's settings.

#include <QByteArray>
#include <QStringView>
#include <cstdint>
#include <string>

namespace orv {

inline constexpr uint32_t NORM_IGNORECASE = 0x0001;
inline constexpr uint32_t NORM_IGNORENONSPACE = 0x0002; // accents and other combining marks
// Punctuation sorts as symbols before letters and digits. The collators always sort that way,
// so the flag is accepted and changes nothing.
inline constexpr uint32_t SORT_STRINGSORT = 0x1000;

// -1, 0 or 1. Other flag bits are ignored.
int CompareStringLocale(QStringView AGauche, QStringView ADroite, uint32_t AFlags);

// A key whose byte order (memcmp, then length) is the order of CompareStringLocale under the
// same flags, for a text compared many times. False, with AClef untouched, when no collator is
// available: the caller then compares the texts themselves.
bool CleTriLocale(QStringView ATexte, uint32_t AFlags, QByteArray& AClef);
// The same key appended to AClef (its terminating zero byte included, the only zero in it), for
// keys gathered in one buffer; false, AClef untouched, when no collator is available.
bool AjouterCleTriLocale(QStringView ATexte, uint32_t AFlags, std::string& AClef);

} // namespace orv
