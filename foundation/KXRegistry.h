#pragma once
// A settings key opened once, then read and written by value name; failures raise.

#include "platform/registry/RucheRegistre.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"

#include <QString>
#include <optional>

namespace orv {

ORV_EXCEPTION(ERegistryException, Exception)

class TKXRegistry : public TObject
{
public:
    // Closes the current key, changes the hive when one is given, and opens ABase (created on
    // its first write).
    void SetBase(const QString& ABase, std::optional<TypeRuche> ARootKey = std::nullopt);
    // The same, only when the key exists: whether it was opened.
    bool SetBaseSiExiste(const QString& ABase, std::optional<TypeRuche> ARootKey = std::nullopt);
    void SetKey(const QString& AKey, const QString& AValue);
    // The empty string for a missing value.
    QString GetKey(const QString& AKey);

    TypeRuche RootKey() const { return FRuche; }
    const QString& CurrentPath() const { return FChemin; }

private:
    void VerifierOuverte() const;
    TypeRuche FRuche = TypeRuche::rUtilisateur;
    QString FChemin;
};

} // namespace orv
