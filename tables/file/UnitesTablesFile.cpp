/*
 * Lists the units of this directory with their initialisation functions and exposes the list
 * through TableUnites_tables_file. Nothing is initialised here; the table only describes what can
 * be run.
 */
#include "platform/Unites.h"
#include "tables/file/ArticleNetXiSerialise.h"
#include "tables/file/CommandeModification.h"
#include "tables/file/CommandeModificationArticle.h"
#include "tables/file/CommandeModificationParametreBase.h"
#include "tables/file/CommandeNotification.h"
#include "tables/file/GestionDonneesAnnexesBaseXi.h"
#include "tables/file/NetException.h"
#include "tables/file/NetResultat.h"
#include "tables/file/SerialisateurNumeroArticle.h"
#include "tables/file/VerificationArticle.h"

namespace orv {

namespace {
// Row order carries meaning, as the note on the command classes shows, so a new unit belongs after
// those it relies on.
TypeUnite GUnites[] = {
    {"NetException", InitialiserUniteNetException, nullptr},
    {"NetResultat", InitialiserUniteNetResultat, nullptr},
    {"ArticleNetXiSerialise", InitialiserUniteArticleNetXiSerialise, nullptr},
    // The alias interfaces are known before the command classes link to their aliases.
    {"CommandeModification", InitialiserUniteCommandeModification, nullptr},
    {"CommandeModificationArticle", InitialiserUniteCommandeModificationArticle, nullptr},
    {"CommandeModificationParametreBase", InitialiserUniteCommandeModificationParametreBase, nullptr},
    {"CommandeNotification", InitialiserUniteCommandeNotification, nullptr},
    {"VerificationArticle", InitialiserUniteVerificationArticle, nullptr},
    {"GestionDonneesAnnexesBaseXi", InitialiserUniteGestionDonneesAnnexesBaseXi, nullptr},
    {"SerialisateurNumeroArticle", InitialiserUniteSerialisateurNumeroArticle, nullptr},
};
}

const TableUnites& TableUnites_tables_file()
{
    // Built on the first call and shared by later ones. The count is derived from the array, 10
    // for the present rows, so adding a row needs no change here.
    static const TableUnites table{"tables_file", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
