/*
 * Gives a new account its starting values and indexes accounts by state, duplicates allowed.
 */
#include "userbase/TableCP_Orpheal.h"

namespace orv {

void InitialiserArticle(TypeOrpheal& AArticle)
{
    AArticle = TypeOrpheal{};
    AArticle.Synchronise = true;
}

TXiOrpheal_Base::TXiOrpheal_Base()
{
    FIndexEtat = CreerIndex(false, {QStringLiteral("Etat")});
}

} // namespace orv
