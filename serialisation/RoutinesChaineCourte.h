#pragma once
// The comparers, serialisers and text representations of the fixed-capacity strings, which
// are their type attributes. Each routine is bound to one type (TChaine, wide or ANSI), so
// that it knows the capacity of the values it reads: a damaged length never makes it read
// past the record.

#include "foundation/ChaineCourte.h"
#include "platform/text/Collation.h"
#include "serialisation/BaseComparer.h"
#include "serialisation/BaseSerializer.h"
#include "serialisation/BaseStringRepr.h"
#include "serialisation/I_Formatter.h"

namespace orv {

// The order of tables sorting a column of these types: the locale ignoring case (while the
// operator == stays exact). It never fails: a damaged length counts as the capacity.
template <class TChaine>
class TComparerChaineCourte : public TComparerDecl
{
public:
    TComparateur_ GetComparateur() const override { return &ComparerChaineCourte; }
    static int ComparerChaineCourte(const void* A, const void* B)
    {
        return CompareStringLocale(static_cast<const TChaine*>(A)->TexteBorne(),
                                   static_cast<const TChaine*>(B)->TexteBorne(), NORM_IGNORECASE);
    }
};

// One string through the formatter: the value's text on writing; on reading, the string read
// stored with the capacity applied again (a longer text is cut). ANSI values travel as the
// text their bytes decode to.
template <class TChaine>
class TAuxSerializerChaineCourte : public TSerializerDecl
{
public:
    TSerialiseur_ GetSerialiseur() const override { return &SerialiserChaineCourte; }
    static int32_t SerialiserChaineCourte(TypeModeSerialisation AMode, void* AContenu,
                                          IFormatterTypesSimples* AFormateur)
    {
        auto& valeur = *static_cast<TChaine*>(AContenu);
        switch (AMode) {
        case TypeModeSerialisation::mSerialise: return AFormateur->WriteString(QString(valeur));
        case TypeModeSerialisation::mDeserialise: {
            QString texte;
            const int32_t resultat = AFormateur->ReadString(texte);
            if (resultat >= 0)
                valeur = texte;
            return resultat;
        }
        }
        return 0;
    }
};

template <class TChaine>
class TAuxStringReprChaineCourte : public TStringReprDecl
{
public:
    QString ToStringRepr(const void* AContenu) const override
    {
        return QString(*static_cast<const TChaine*>(AContenu));
    }
    // Stores ARepr cut to the capacity.
    bool FromStrinRepr(void* AContenu, const QString& ARepr) const override
    {
        *static_cast<TChaine*>(AContenu) = ARepr;
        return true;
    }
};

using TSerialisateurChaineCourte31 = TAuxSerializerChaineCourte<TypeChaineCourte31>;
using TSerialisateurChaineCourte40 = TAuxSerializerChaineCourte<TypeChaineCourte40>;
using TSerialisateurChaineCourte50 = TAuxSerializerChaineCourte<TypeChaineCourte50>;
using TSerialisateurChaineCourte60 = TAuxSerializerChaineCourte<TypeChaineCourte60>;
using TSerialisateurChaineCourte128 = TAuxSerializerChaineCourte<TypeChaineCourte128>;
using TSerialisateurChaineCourte200 = TAuxSerializerChaineCourte<TypeChaineCourte200>;
using TSerialisateurChaineCourte255 = TAuxSerializerChaineCourte<TypeChaineCourte255>;
using TSerialisateurChaineCourte31Ansi = TAuxSerializerChaineCourte<TypeChaineCourte31Ansi>;
using TSerialisateurChaineCourte40Ansi = TAuxSerializerChaineCourte<TypeChaineCourte40Ansi>;
using TSerialisateurChaineCourte50Ansi = TAuxSerializerChaineCourte<TypeChaineCourte50Ansi>;
using TSerialisateurChaineCourte255Ansi = TAuxSerializerChaineCourte<TypeChaineCourte255Ansi>;

using TStringReprChaineCourte31 = TAuxStringReprChaineCourte<TypeChaineCourte31>;
using TStringReprChaineCourte40 = TAuxStringReprChaineCourte<TypeChaineCourte40>;
using TStringReprChaineCourte50 = TAuxStringReprChaineCourte<TypeChaineCourte50>;
using TStringReprChaineCourte60 = TAuxStringReprChaineCourte<TypeChaineCourte60>;
using TStringReprChaineCourte128 = TAuxStringReprChaineCourte<TypeChaineCourte128>;
using TStringReprChaineCourte200 = TAuxStringReprChaineCourte<TypeChaineCourte200>;
using TStringReprChaineCourte255 = TAuxStringReprChaineCourte<TypeChaineCourte255>;
using TStringReprChaineCourte31Ansi = TAuxStringReprChaineCourte<TypeChaineCourte31Ansi>;
using TStringReprChaineCourte40Ansi = TAuxStringReprChaineCourte<TypeChaineCourte40Ansi>;
using TStringReprChaineCourte50Ansi = TAuxStringReprChaineCourte<TypeChaineCourte50Ansi>;
using TStringReprChaineCourte255Ansi = TAuxStringReprChaineCourte<TypeChaineCourte255Ansi>;

} // namespace orv
