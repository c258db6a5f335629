/*
 * Gives TypeDomaine its comparer, serialiser and text attributes, and implements the routines
 * behind them. A domain is handled as a 64-bit value, which is also what the formatter carries.
 */
#include "serialisation/RoutinesDomaine.h"

#include "serialisation/I_Formatter.h"

#include <bit>

namespace orv {

std::vector<const TCustomAttribute*> AttributsType<TypeDomaine>::Liste()
{
    static const DefaultComparer comparateur(ClasseDecl<TComparerDomaine>());
    static const DefaultSerializer serialiseur(ClasseDecl<TSerializerDomaine>());
    static const DefaultStringRepr representation(ClasseDecl<TStringReprDomaine>());
    return {&comparateur, &serialiseur, &representation};
}

int TComparerDomaine::ComparerDomaines(const void* A, const void* B)
{
    const int64_t difference =
        TypeDomaine::Comparer(*static_cast<const TypeDomaine*>(A), *static_cast<const TypeDomaine*>(B));
    // Only the sign is returned: narrowing the 64-bit difference to int could turn 4294967296 into
    // 0.
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

int TComparerDomaine::ComparerDomainesCompat(const void* A, const void* B)
{
    // Bits outside the mask are ignored, so domains that differ only there compare equal.
    const uint64_t a = static_cast<const TypeDomaine*>(A)->Valeur() & TypeDomaine::MasqueSemaines;
    const uint64_t b = static_cast<const TypeDomaine*>(B)->Valeur() & TypeDomaine::MasqueSemaines;
    const uint64_t differentes = a ^ b;
    if (differentes == 0)
        return 0;
    // The lowest differing bit decides, and the operand that has it comes first. For masked values
    // 6 (110) and 5 (101), the difference is 3 and bit 0 is set in b, so the answer is 1. Equal
    // values have left already, since a shift by 64 would be undefined.
    const uint64_t premiere = uint64_t(1) << std::countr_zero(differentes);
    return (a & premiere) != 0 ? -1 : 1;
}

int32_t TSerializerDomaine::SerialiserDomaine(TypeModeSerialisation AMode, void* AContenu,
                                              IFormatterTypesSimples* AFormateur)
{
    auto& domaine = *static_cast<TypeDomaine*>(AContenu);
    switch (AMode) {
    case TypeModeSerialisation::mSerialise: return AFormateur->WriteInt64(int64_t(domaine.Valeur()));
    case TypeModeSerialisation::mDeserialise: {
        int64_t valeur = 0;
        const int32_t resultat = AFormateur->ReadInt64(valeur);
        // A negative result leaves the domain as it was.
        if (resultat >= 0)
            domaine.SetValeur(uint64_t(valeur));
        return resultat;
    }
    }
    return 0;
}

QString TStringReprDomaine::ToStringRepr(const void* AContenu) const
{
    return static_cast<const TypeDomaine*>(AContenu)->ToString();
}

} // namespace orv
