/*
 * Keeps a hive and a base path, and passes both to TRucheRegistre with the value name on each read
 * or write. An empty path means that no key is open: until SetBase or SetBaseSiExiste has
 * succeeded, SetKey and GetKey raise.
 */
#include "foundation/KXRegistry.h"

namespace orv {

void TKXRegistry::SetBase(const QString& ABase, std::optional<TypeRuche> ARootKey)
{
    // Cleared before anything can fail, so a refused base does not leave the former key open. The
    // hive, however, stays changed even then.
    FChemin.clear();
    if (ARootKey)
        FRuche = *ARootKey;
    if (!TRucheRegistre::Groupe(ABase))
        throw ERegistryException(QStringLiteral("Failed to create key %1").arg(ABase));
    FChemin = ABase.endsWith(QLatin1Char('\\')) ? ABase : ABase + QLatin1Char('\\');
}

bool TKXRegistry::SetBaseSiExiste(const QString& ABase, std::optional<TypeRuche> ARootKey)
{
    FChemin.clear();
    if (ARootKey)
        FRuche = *ARootKey;
    if (!TRucheRegistre::CleExiste(FRuche, ABase))
        return false;
    // Exactly one form is stored: "Software\X" and "Software\X\" both become "Software\X\".
    FChemin = ABase.endsWith(QLatin1Char('\\')) ? ABase : ABase + QLatin1Char('\\');
    return true;
}

void TKXRegistry::VerifierOuverte() const
{
    if (FChemin.isEmpty())
        throw ERegistryException(QStringLiteral("No key is open"));
}

void TKXRegistry::SetKey(const QString& AKey, const QString& AValue)
{
    VerifierOuverte();
    QString raison;
    if (!TRucheRegistre::Ecrire(FRuche, FChemin, AKey, AValue, &raison))
        throw ERegistryException(QStringLiteral("Failed to set data for '%1': %2").arg(AKey, raison));
}

QString TKXRegistry::GetKey(const QString& AKey)
{
    VerifierOuverte();
    return TRucheRegistre::Lire(FRuche, FChemin, AKey).value_or(QString());
}

} // namespace orv
