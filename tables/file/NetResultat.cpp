/*
 * Transfers the index information of a refusal with its other fields, adds it to messages in debug
 * mode, and registers the concrete refusal classes.
 */
#include "tables/file/NetResultat.h"

#include "foundation/OptionsLibrairies.h"
#include "platform/text/Format.h"
#include "serialisation/ChampsPersistants.h"

namespace orv {

void TResultatBaseInfosIndex::TransfererChamps(TChampsPersistants& AChamps)
{
    TResultatBaseOperationTable::TransfererChamps(AChamps);
    AChamps.Champ(QStringLiteral("InfosIndex"), FInfosIndex);
}

QString TResultatBaseInfosIndex::MessageAvecIndex(const QString& ATexte) const
{
    if (!AvecInfosIndex() || !OptionsLibrairies.debug)
        return ATexte;
    return ATexte + Format(QStringLiteral(": %s (%s)"), {FInfosIndex, NomNetXi()});
}

void InitialiserUniteNetResultat()
{
    // Read back from a stream by name.
    TObjetSerialisable::GetMetaInfoClasse(TResultatBaseArticleInexistant::Classe());
    TObjetSerialisable::GetMetaInfoClasse(TResultatBaseSuppressionImpossible::Classe());
    TObjetSerialisable::GetMetaInfoClasse(TResultatBaseCreationImpossible::Classe());
    TObjetSerialisable::GetMetaInfoClasse(TResultatBaseModificationImpossible::Classe());
    TObjetSerialisable::GetMetaInfoClasse(TResultatBaseArticleParDefaut::Classe());
}

} // namespace orv
