#pragma once
// Values of a described type held in raw storage: built, copied and destroyed through the
// type's value operations, so that strings, references and arrays are never moved byte for
// byte. Used where a value of a type known only by its description must live for a while
// (the containers of a service call).

#include "platform/rtti/TypeInfo.h"

#include <cstddef>
#include <cstdint>

namespace orv {

// One value of the type, built at construction (default value) and destroyed with the object.
class TValeurNative
{
public:
    explicit TValeurNative(const TTypeInfo* AType);
    ~TValeurNative();
    TValeurNative(const TValeurNative&) = delete;
    TValeurNative& operator=(const TValeurNative&) = delete;

    void* Adresse() const { return FValeur; }
    const TTypeInfo* Type() const { return FType; }

private:
    const TTypeInfo* FType;
    void* FValeur;
};

// Consecutive values of one type (the elements of an array read from a stream), each built at
// its default value; an empty storage holds no memory.
class TStockageElements
{
public:
    TStockageElements() = default;
    ~TStockageElements() { Vider(); }
    TStockageElements(const TStockageElements&) = delete;
    TStockageElements& operator=(const TStockageElements&) = delete;

    // Replaces the elements by ANombre default values of AType.
    void Allouer(const TTypeInfo* AType, int32_t ANombre);
    void Vider();

    void* Debut() const { return FElements; }
    void* Element(int32_t AIndice) const
    {
        return static_cast<std::byte*>(FElements) + size_t(AIndice) * size_t(FType->Taille);
    }
    int32_t Nombre() const { return FNombre; }

private:
    const TTypeInfo* FType = nullptr;
    void* FElements = nullptr;
    int32_t FNombre = 0;
};

} // namespace orv
