#include "userbase/NetTable_Orpheal.h"

namespace orv {

void ValeurChiffreeVersNet(const TValeurChiffreeBase& AValeur, TypeNetValeurChiffree& ANet)
{
    ANet.ValeurChiffree.assign(AValeur.FValeurChiffree.begin(), AValeur.FValeurChiffree.end());
    ANet.ModeComparaison = AValeur.FModeComparaison;
}

bool ValeurChiffreeDepuisNet(const TypeNetValeurChiffree& ANet, TValeurChiffreeBase& AValeur)
{
    AValeur.FValeurChiffree =
        QByteArray(reinterpret_cast<const char*>(ANet.ValeurChiffree.data()), qsizetype(ANet.ValeurChiffree.size()));
    AValeur.FModeComparaison = ANet.ModeComparaison;
    // A value never set (a new record's) is empty, and stays so.
    if (AValeur.FValeurChiffree.isEmpty())
        return true;
    try {
        (void)AValeur.GetEnClair();
    } catch (const Exception&) {
        // The caller reports the field; the reason is always the same malformed value.
        return false;
    }
    return true;
}

} // namespace orv
