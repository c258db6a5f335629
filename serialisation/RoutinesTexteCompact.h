#pragma once
// The comparer, serialiser and text representation of the compact text fields
// (foundation/TexteCompact.h), which are its type attributes: it compares, travels and shows
// as a QString field does, with the same bytes through a formatter.

#include "foundation/TexteCompact.h"
#include "serialisation/BaseComparer.h"
#include "serialisation/BaseSerializer.h"
#include "serialisation/BaseStringRepr.h"

namespace orv {

// The order of a QString field: the locale ignoring case.
class TComparerTexteCompact : public TComparerDecl
{
public:
    TComparateur_ GetComparateur() const override { return &ComparerTexteCompact; }
    static int ComparerTexteCompact(const void* A, const void* B);
};

class TSerializerTexteCompact : public TSerializerDecl
{
public:
    TSerialiseur_ GetSerialiseur() const override { return &SerialiserTexteCompact; }
    static int32_t SerialiserTexteCompact(TypeModeSerialisation AMode, void* AContenu,
                                          IFormatterTypesSimples* AFormateur);
};

class TStringReprTexteCompact : public TStringReprDecl
{
public:
    QString ToStringRepr(const void* AContenu) const override;
    bool FromStrinRepr(void* AContenu, const QString& ARepr) const override;
};

} // namespace orv
