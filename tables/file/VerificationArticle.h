#pragma once
// A verification report that names a table and lists article numbers of it; it travels by
// the identifiers of the articles, which outlive their numbers.

#include "platform/rtl/DynArray.h"
#include "serialisation/OptionsVerification.h"

namespace orv {

class TXiClientServeur_;

class TRapportVerificationListeNumeros : public TRapportVerification
{
    ORV_CLASSE(TRapportVerificationListeNumeros, TRapportVerification)
public:
    explicit TRapportVerificationListeNumeros(bool AAutoLiberation = false, const QString& ANom = QString(),
                                              TXiClientServeur_* ATable = nullptr)
        : TRapportVerification(AAutoLiberation, ANom), FTable(ATable)
    {}

    // The table's data item name, the count, then each article's identifier.
    void Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    // The name is resolved by the formatter's serialisation context; an identifier that no
    // article has raises EExceptionArticleInexistant, a count the stream cannot hold EReadError.
    void Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    // The numbers become the sorted list, without repeats, of those whose article exists.
    void Nettoyer() override;

    TXiClientServeur_* Table() const { return FTable; }
    void SetTable(TXiClientServeur_* ATable) { FTable = ATable; }
    TCardinalDynArray& Numeros() { return FNumeros; }

private:
    TXiClientServeur_* FTable;
    TCardinalDynArray FNumeros;
};

void InitialiserUniteVerificationArticle();

} // namespace orv
