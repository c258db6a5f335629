#pragma once
// Value methods: the class-level routines that empty, test, compare, write, read and describe
// one value type. The serialisable arrays and the parameters of each value type use them.

#include "foundation/I_MetaInfo.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/DynArray.h"
#include "serialisation/I_Formatter.h"

#include <QString>
#include <cstdint>

namespace orv {

// -1, 0 or 1.
using TValueRelationship = int32_t;

// Base of the value methods; never instantiated.
class TCustomMethodes : public TObject
{};

template <class T>
class TMethodes : public TCustomMethodes
{
public:
    using TypeValeur = T;

    // None of the value types owns anything: ALiberer changes nothing.
    static void Vider(T& AValeur, bool ALiberer = false)
    {
        (void)ALiberer;
        AValeur = T();
    }
    static bool EstValeurNulle(const T& AValeur);
    // AMode 1 reverses the order; AParam is accepted and ignored.
    static TValueRelationship Comparer(const T& AValeur1, const T& AValeur2, int32_t AMode = 0,
                                       IInterface* AParam = nullptr);
    static void Serialiser(const T& AValeur, IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat);
    // The arrays' lengths are checked against the bytes left before anything is allocated.
    static T Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat);
    // The value type's meta-information, registered under its GUID, name and aliases on first
    // request.
    static Ref<IMetaInfo> DeclarerMetaInfo();
};

extern template class TMethodes<bool>;
extern template class TMethodes<TByteDynArray>;
extern template class TMethodes<uint32_t>;
extern template class TMethodes<TDateTime>;
extern template class TMethodes<int64_t>;
extern template class TMethodes<int32_t>;
extern template class TMethodes<TIntegerDynArray>;
extern template class TMethodes<double>;
extern template class TMethodes<QString>;

using TMethodesBooleen = TMethodes<bool>;
using TMethodesByteArray = TMethodes<TByteDynArray>;
using TMethodesCardinal = TMethodes<uint32_t>;
using TMethodesDateTime = TMethodes<TDateTime>;
using TMethodesInt64 = TMethodes<int64_t>;
using TMethodesInteger = TMethodes<int32_t>;
using TMethodesIntegerArray = TMethodes<TIntegerDynArray>;
using TMethodesReal = TMethodes<double>;
using TMethodesString = TMethodes<QString>;

} // namespace orv
