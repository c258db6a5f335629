#pragma once
// A static array indexed by a described enumeration, one element per value, laid out as the
// plain array of its elements.

#include "platform/rtti/TypeInfo.h"

#include <array>
#include <cstddef>

namespace orv {

template <class E, class T>
struct TTableauEnum
{
    static constexpr size_t Nombre = size_t(BorneMax<E> - BorneMin<E> + 1);

    std::array<T, Nombre> Elements{};

    T& operator[](E AIndex) { return Elements[size_t(int64_t(AIndex) - BorneMin<E>)]; }
    const T& operator[](E AIndex) const { return Elements[size_t(int64_t(AIndex) - BorneMin<E>)]; }
    auto begin() { return Elements.begin(); }
    auto end() { return Elements.end(); }
    auto begin() const { return Elements.begin(); }
    auto end() const { return Elements.end(); }
    bool operator==(const TTableauEnum&) const = default;
};

template <class E, class T>
struct DescriptionType<TTableauEnum<E, T>>
{
    static constexpr bool Existe = AvecTypeInfo<T>;
    static void Decrire(TTypeInfo& AInfo)
    {
        static_assert(sizeof(TTableauEnum<E, T>) == sizeof(T) * TTableauEnum<E, T>::Nombre);
        orv_detail::DecrireTableauStatique<T>(AInfo, TTableauEnum<E, T>::Nombre, TypeInfo<E>());
    }
};

} // namespace orv
