#include "platform/Unites.h"
#include "tables/ArticleNetXiSerialise.h"
#include "tables/NetException.h"
#include "tables/NetResultat.h"

namespace {
TypeUnite GUnites[] = {
    {"NetException", InitialiserUniteNetException, nullptr},
    {"NetResultat", InitialiserUniteNetResultat, nullptr},
    {"ArticleNetXiSerialise", InitialiserUniteArticleNetXiSerialise, nullptr},
};
}

const TableUnites& TableUnites_tables()
{
    static const TableUnites table{"tables", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}
