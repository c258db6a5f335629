/*
 * Computes value sizes, alignments and record offsets by recursion over type descriptions. The
 * three public functions that take a type call one another: an array asks for its element, a
 * record asks each field for its alignment and then its size, and the size of a record is the
 * total of that walk. Nothing is cached, so a nested record is laid out again at each request. A
 * type without a layout, at whatever depth, ends the whole computation with an exception.
 */
#include "platform/rtti/DispositionHistorique.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>

namespace orv {

namespace {

constexpr int32_t TailleAdresse = 4;

// Accepts null, since callers come here with a missing type too; the message then shows a question
// mark for the name.
[[noreturn]] void SansDisposition(const TTypeInfo* AType)
{
    throw Exception(DispositionHistorique_RS_TypeSansDisposition_S().arg(AType ? AType->Nom : QStringLiteral("?")));
}

int32_t TailleOrdinal(TOrdType AOrdType)
{
    switch (AOrdType) {
    case TOrdType::otSByte:
    case TOrdType::otUByte: return 1;
    case TOrdType::otSWord:
    case TOrdType::otUWord: return 2;
    case TOrdType::otSLong:
    case TOrdType::otULong: return 4;
    }
    return 4;
}

int32_t TailleFlottant(TFloatType AType)
{
    switch (AType) {
    case TFloatType::ftSingle: return 4;
    case TFloatType::ftDouble: return 8;
    case TFloatType::ftExtended: return 10;
    case TFloatType::ftComp:
    case TFloatType::ftCurr: return 8;
    }
    return 8;
}

// Expects a non-negative value and a positive alignment. 10 on 4 gives 13 / 4 * 4 = 12, and 12
// stays 12.
int32_t Arrondir(int32_t AValeur, int32_t AAlignement)
{
    return (AValeur + AAlignement - 1) / AAlignement * AAlignement;
}

} // namespace

int32_t TailleEnsembleHistorique(int64_t AMin, int64_t AMax)
{
    // Whole bytes before the one holding AMin are left out: 10 to 20 gives (20 - 8) / 8 + 1 = 2
    // bytes, not 3.
    return int32_t((AMax - 8 * (AMin / 8)) / 8 + 1);
}

int32_t TailleHistorique(const TTypeInfo* AType)
{
    if (AType == nullptr)
        SansDisposition(AType);
    switch (AType->Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
    case TTypeKind::tkEnumeration: return TailleOrdinal(AType->OrdType);
    case TTypeKind::tkInt64: return 8;
    case TTypeKind::tkFloat: return TailleFlottant(AType->FloatType);
    case TTypeKind::tkSet:
        if (AType->TypeElement == nullptr)
            SansDisposition(AType);
        return TailleEnsembleHistorique(AType->TypeElement->MinValue, AType->TypeElement->MaxValue);
    case TTypeKind::tkClass:
    case TTypeKind::tkClassRef:
    case TTypeKind::tkInterface:
    case TTypeKind::tkUString:
    case TTypeKind::tkWString:
    case TTypeKind::tkLString:
    case TTypeKind::tkDynArray:
    case TTypeKind::tkPointer:
    case TTypeKind::tkProcedure: return TailleAdresse;
    case TTypeKind::tkMethod: return 2 * TailleAdresse;
    case TTypeKind::tkVariant: return 16;
    case TTypeKind::tkArray: {
        // The product is made in 64 bits so that it can be tested against the 32-bit limit before
        // it is narrowed.
        int64_t taille = int64_t(AType->NombreElements) * TailleHistorique(AType->TypeElement);
        if (taille > INT32_MAX)
            SansDisposition(AType);
        return int32_t(taille);
    }
    case TTypeKind::tkRecord: return DispositionEnregistrement(AType).TailleTotale;
    default: SansDisposition(AType);
    }
}

int32_t AlignementHistorique(const TTypeInfo* AType)
{
    if (AType == nullptr)
        SansDisposition(AType);
    switch (AType->Kind) {
    // Extended is singled out because its 10 bytes would otherwise become its alignment.
    case TTypeKind::tkFloat: return AType->FloatType == TFloatType::ftExtended ? 8 : TailleFlottant(AType->FloatType);
    case TTypeKind::tkVariant: return 8;
    case TTypeKind::tkMethod: return TailleAdresse;
    case TTypeKind::tkSet: {
        int32_t taille = TailleHistorique(AType);
        // A 3-byte set falls to 1, as does a 1-byte one.
        return (taille == 2 || taille == 4) ? taille : 1;
    }
    case TTypeKind::tkArray: return AlignementHistorique(AType->TypeElement);
    case TTypeKind::tkRecord: {
        int32_t alignement = 1;
        for (const TInfoChampEnregistrement& champ : AType->Champs)
            alignement = std::max(alignement, AlignementHistorique(champ.Type));
        return alignement;
    }
    // For the remaining kinds size and alignment are equal; an unknown kind raises from the size
    // function.
    default: return TailleHistorique(AType);
    }
}

TDispositionEnregistrement DispositionEnregistrement(const TTypeInfo* AType)
{
    if (AType == nullptr || AType->Kind != TTypeKind::tkRecord)
        SansDisposition(AType);
    TDispositionEnregistrement disposition;
    int64_t fin = 0;
    int32_t alignementRecord = 1;
    for (const TInfoChampEnregistrement& champ : AType->Champs) {
        int32_t alignement = AlignementHistorique(champ.Type);
        alignementRecord = std::max(alignementRecord, alignement);
        // Fields of 1, 8 and 2 bytes, each aligned on its size, get offsets 0, 8 and 16.
        int64_t offset = (fin + alignement - 1) / alignement * alignement;
        disposition.Offsets.push_back(int32_t(offset));
        fin = offset + TailleHistorique(champ.Type);
        if (fin > INT32_MAX)
            SansDisposition(AType);
    }
    // The padding at the end keeps the next element of an array of such records aligned: an end of
    // 18 with alignment 8 becomes 24. A record without fields has size 0.
    disposition.TailleTotale = Arrondir(int32_t(fin), alignementRecord);
    return disposition;
}

} // namespace orv
