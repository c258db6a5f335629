#pragma once
// Descriptions and serialisers built from type information. The frame offsets, stack sizes and
// modes computed here travel inside serialised descriptions, so they follow the 32-bit rules
// whatever this program's own memory layout; where each value lies in this program's frames is
// recorded beside them (the native places).

#include "platform/rtl/ResourceString.h"
#include "serialisation/InfoServiceInvocable.h"

#include <cstdint>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(SerialisationAuto_RS_InterfaceSansRtti_S, u"L'interface %s n'a pas de RTTI.")
ORV_RESOURCESTRING(SerialisationAuto_RS_ChampSansSerialisateur_SS, u"Le champ %1 du type %2 n'a pas de sérialiseur")
ORV_RESOURCESTRING(SerialisationAuto_RS_TypeSansSerialisateur_S, u"Le type %1 n'a pas de sérialiseur")
ORV_RESOURCESTRING(SerialisationAuto_RS_DispositionDifferente_S,
                   u"Le type %1 n'est pas disposé en mémoire comme dans les programmes 32 bits")

class TInfoServiceInvocableAuto : public TInfoServiceInvocable
{
    ORV_CLASSE(TInfoServiceInvocableAuto, TInfoServiceInvocable)
public:
    // ATypeInfo: an interface type (Ref<I>); one without a method table raises an Exception.
    explicit TInfoServiceInvocableAuto(const TTypeInfo* ATypeInfo);
};

// One field of a record as the 32-bit programs lay it out.
struct TypeInfoChampEnregistement
{
    const TTypeInfo* PtrInfoChamp = nullptr;
    int32_t Offset = 0;
    QString Nom;
};

struct TypeInfoEnregistrement
{
    int32_t TailleTotale = 0;
    std::vector<TypeInfoChampEnregistement> InfoChamps;
};

// The serialiser of the values of a type; nil for the kinds that have none (short and ANSI
// strings, variants, method pointers, class references, pointers, routines).
void SerialisateurPourType(const TTypeInfo* ATypeInfo, Ref<ISerialisateurParametre>& ASerialisateur);
Ref<ISerialisateurParametre> SerialisateurPourType(const TTypeInfo* ATypeInfo);
// The bytes of a set type.
int32_t TailleEnsemble(const TTypeInfo* ATypeInfo);
void LireInfoEnregistrement(const TTypeInfo* ATypeInfo, TypeInfoEnregistrement& AInfo);

} // namespace orv
