/*
 * Lists the units of this library with their initialisation functions, and hands the list out
 * through one function. The order of the rows is part of the contract, since a unit may depend on
 * what an earlier one registered.
 */
#include "platform/Unites.h"
#include "tables/ArticleNetXiSerialise.h"
#include "tables/CommandeModification.h"
#include "tables/CommandeModificationArticle.h"
#include "tables/CommandeModificationParametreBase.h"
#include "tables/NetException.h"
#include "tables/NetResultat.h"

namespace {
TypeUnite GUnites[] = {
    {"NetException", InitialiserUniteNetException, nullptr},
    {"NetResultat", InitialiserUniteNetResultat, nullptr},
    {"ArticleNetXiSerialise", InitialiserUniteArticleNetXiSerialise, nullptr},
    // The alias interfaces are known before the command classes link to their aliases.
    {"CommandeModification", InitialiserUniteCommandeModification, nullptr},
    {"CommandeModificationArticle", InitialiserUniteCommandeModificationArticle, nullptr},
    {"CommandeModificationParametreBase", InitialiserUniteCommandeModificationParametreBase, nullptr},
};
}

const TableUnites& TableUnites_tables()
{
    // The number of units is computed from the array, so adding a row is enough. The table is
    // built at the first call and shared by later ones.
    static const TableUnites table{"tables", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}
