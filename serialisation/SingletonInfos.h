#pragma once
// A global registry keyed by type information (descriptors compared by address) that answers
// one piece of information per type, computing it on first request and keeping the answer,
// nil included. TCalcul supplies `static T CalculerInfo(const TTypeInfo*, int32_t ASize)`.
//
// No lock: lookups are made by one thread at a time (the field descriptions that ask are built
// once per record type).

#include "platform/rtti/TypeInfo.h"

#include <cstdint>
#include <unordered_map>

namespace orv {

template <class T, class TCalcul>
class TSingletonInfosGlobales
{
public:
    // The information of the type described by AInfos, whose values are ASize bytes wide. The
    // first request for a type decides for every later one, whatever its size.
    static T GetInfo(const TTypeInfo* AInfos, int32_t ASize)
    {
        auto& dictionnaire = Dictionnaire();
        if (auto trouve = dictionnaire.find(AInfos); trouve != dictionnaire.end())
            return trouve->second;
        const T info = TCalcul::CalculerInfo(AInfos, ASize);
        dictionnaire.emplace(AInfos, info);
        return info;
    }

    // A registration made when the units start, before any lookup: it wins over the
    // computation.
    static void Enregistrer(const TTypeInfo* AInfos, T AInfo) { Dictionnaire().insert_or_assign(AInfos, AInfo); }
    // The unit's finalisation.
    static void Vider() { Dictionnaire().clear(); }

private:
    static std::unordered_map<const TTypeInfo*, T>& Dictionnaire()
    {
        static std::unordered_map<const TTypeInfo*, T> dictionnaire;
        return dictionnaire;
    }
};

} // namespace orv
