#include "tables/file/NetResultat.h"

#include "foundation/OptionsLibrairies.h"
#include "platform/text/Format.h"

namespace orv {

void TResultatBaseInfosIndex::Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    TResultatBaseOperationTable::Serialiser(AFormateur, AFormat);
    AFormateur->WriteString(FInfosIndex);
}

void TResultatBaseInfosIndex::Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    TResultatBaseOperationTable::Deserialiser(AFormateur, AFormat);
    AFormateur->ReadString(FInfosIndex);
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
