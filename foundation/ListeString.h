#pragma once
// Lists of strings. Their natural order compares UTF-16 code units: case-sensitive, without
// locale, a prefix before the longer string; equality is exact. Positions may be written.

#include "foundation/ListeGenerique.h"

#include <QString>
#include <string_view>

namespace orv {

struct TraitsListeString
{
    static constexpr bool EcritureIndexee = true;
    static int Comparer(const QString& X, const QString& Y)
    {
        const std::u16string_view x(reinterpret_cast<const char16_t*>(X.utf16()), size_t(X.size()));
        const std::u16string_view y(reinterpret_cast<const char16_t*>(Y.utf16()), size_t(Y.size()));
        const int resultat = x.compare(y);
        return resultat < 0 ? -1 : (resultat > 0 ? 1 : 0);
    }
    static bool Egal(const QString& X, const QString& Y) { return X == Y; }
};

using TypeListeString = TypeListe<QString, TraitsListeString>;
extern template class TypeListe<QString, TraitsListeString>;

} // namespace orv
