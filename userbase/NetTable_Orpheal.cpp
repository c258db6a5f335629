#include "userbase/NetTable_Orpheal.h"

#include "foundation/ChiffrementTramontis.h"

namespace orv {

void ValeurChiffreeVersNet(const TValeurChiffreeBase& AValeur, TypeNetValeurChiffree& ANet)
{
    ANet.ValeurChiffree.assign(AValeur.FValeurChiffree.begin(), AValeur.FValeurChiffree.end());
    ANet.ModeComparaison = AValeur.FModeComparaison;
}

void ValeurChiffreeDepuisNetSansVerifier(const TypeNetValeurChiffree& ANet, TValeurChiffreeBase& AValeur)
{
    AValeur.FValeurChiffree = TOctetsCompacts::Lu(QByteArrayView(
        reinterpret_cast<const char*>(ANet.ValeurChiffree.data()), qsizetype(ANet.ValeurChiffree.size())));
    AValeur.FModeComparaison = ANet.ModeComparaison;
}

bool ValeurChiffreeDepuisNet(const TypeNetValeurChiffree& ANet, TValeurChiffreeBase& AValeur)
{
    ValeurChiffreeDepuisNetSansVerifier(ANet, AValeur);
    // A value never set (a new record's) is empty, and stays so.
    if (AValeur.FValeurChiffree.isEmpty())
        return true;
    // Checked without making the clear text: a loaded base checks two values per user.
    return ValeurDechiffrable(AValeur.FValeurChiffree.Vue());
}

} // namespace orv
