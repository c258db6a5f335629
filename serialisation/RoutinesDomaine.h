#pragma once
// The comparer, serialiser and text representation of the week domain, which are its type
// attributes.

#include "foundation/Domaine.h"
#include "serialisation/BaseComparer.h"
#include "serialisation/BaseSerializer.h"
#include "serialisation/BaseStringRepr.h"

namespace orv {

class TComparerDomaine : public TComparerDecl
{
public:
    TComparateur_ GetComparateur() const override { return &ComparerDomaines; }
    // By the domains' bit values: the highest week weighs most.
    static int ComparerDomaines(const void* A, const void* B);
    // 0 when equal over weeks 1..52, otherwise decided by the lowest week present in exactly
    // one of them: -1 when it is in A, 1 when it is in B.
    static int ComparerDomainesCompat(const void* A, const void* B);
};

class TSerializerDomaine : public TSerializerDecl
{
public:
    TSerialiseur_ GetSerialiseur() const override { return &SerialiserDomaine; }
    // The whole record as one Int64 (bit n = week n).
    static int32_t SerialiserDomaine(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur);
};

// "[1..3,5]"; reading the text back is not offered.
class TStringReprDomaine : public TStringReprDecl
{
public:
    QString ToStringRepr(const void* AContenu) const override;
};

} // namespace orv
