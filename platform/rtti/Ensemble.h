/*
 * Packs a set into a fixed byte array, one bit per ordinal, and describes it to the type
 * information. Operations on one element check its bounds, then Position turns its ordinal into a
 * byte index and a mask; the set operators work on whole bytes through Combiner. Adding an element
 * out of bounds raises, while testing or removing one simply finds nothing. The array is the only
 * data member, so the object itself is the memory image.
 */
#pragma once
// Sets of small ordinals with the memory image the files and frames carry: the bytes from
// Min div 8 to Max div 8 of the bit image, bit (v mod 8) of byte (v div 8 - Min div 8)
// standing for v. TSet<E> is a set over a whole described enumeration; TSet<uint8_t, 1, 52>
// a set over a subrange of numbers (ordinals 0 to 255).

#include "platform/rtl/Exceptions.h"
#include "platform/rtti/TypeInfo.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <utility>

namespace orv {

namespace orv_detail {
// Numbers may take a subrange, so only enumerations are compared with their described bounds.
template <class T, int64_t Min, int64_t Max>
constexpr bool CouvreEnumeration()
{
    if constexpr (std::is_enum_v<T>)
        return Min == BorneMin<T> && Max == BorneMax<T>;
    else
        return true;
}
} // namespace orv_detail

template <class T, int64_t Min = BorneMin<T>, int64_t Max = BorneMax<T>>
class TSet
{
    static_assert(std::is_enum_v<T> || orv_detail::EstEntier<T>, "sets hold enumerations or numbers");
    // Ordinals of 0 or more also keep the divisions and remainders by 8 from going negative.
    static_assert(0 <= Min && Min <= Max && Max <= 255, "set elements are ordinals 0 to 255");
    static_assert(orv_detail::CouvreEnumeration<T, Min, Max>(),
                  "a set over an enumeration covers the whole enumeration");

public:
    using TypeElement = T;
    static constexpr int64_t ValeurMin = Min;
    static constexpr int64_t ValeurMax = Max;
    // Each bound is divided before subtracting: 1 to 52 gives 6 - 0 + 1 = 7 bytes.
    static constexpr int Taille = int(Max / 8 - Min / 8 + 1);

    constexpr TSet() = default;
    // Repeated elements are harmless; one out of bounds raises.
    TSet(std::initializer_list<T> AElements)
    {
        for (T e : AElements)
            Inclure(e);
    }

    static constexpr bool DansBornes(T AElement) { return Ordinal(AElement) >= Min && Ordinal(AElement) <= Max; }

    bool Contient(T AElement) const
    {
        if (!DansBornes(AElement))
            return false;
        auto [octet, masque] = Position(AElement);
        return (FOctets[octet] & masque) != 0;
    }
    // An element outside the set's bounds raises ERangeError.
    void Inclure(T AElement)
    {
        // The check guards more than the array's end: in a set of 10 to 20, ordinal 9 would land
        // in the first byte and leave a stray bit.
        Verifier(AElement);
        auto [octet, masque] = Position(AElement);
        FOctets[octet] = uint8_t(FOctets[octet] | masque);
    }
    void Exclure(T AElement)
    {
        // Must precede Position, whose index is valid only for an element within bounds.
        if (!DansBornes(AElement))
            return;
        auto [octet, masque] = Position(AElement);
        FOctets[octet] = uint8_t(FOctets[octet] & ~masque);
    }
    bool Vide() const
    {
        for (uint8_t o : FOctets)
            if (o)
                return false;
        return true;
    }

    TSet operator+(const TSet& AAutre) const
    {
        return Combiner(AAutre, [](uint8_t a, uint8_t b) { return uint8_t(a | b); });
    }
    TSet operator-(const TSet& AAutre) const
    {
        return Combiner(AAutre, [](uint8_t a, uint8_t b) { return uint8_t(a & ~b); });
    }
    TSet operator*(const TSet& AAutre) const
    {
        return Combiner(AAutre, [](uint8_t a, uint8_t b) { return uint8_t(a & b); });
    }
    // Comparing bytes is enough because no operation here sets a bit outside the bounds.
    bool operator==(const TSet&) const = default;

    // The memory image.
    const std::array<uint8_t, Taille>& Octets() const { return FOctets; }

private:
    static constexpr int64_t Ordinal(T AElement) { return int64_t(AElement); }
    static void Verifier(T AElement)
    {
        if (!DansBornes(AElement))
            throw ERangeError();
    }
    static std::pair<size_t, uint8_t> Position(T AElement)
    {
        int64_t v = Ordinal(AElement);
        // With Min 10, ordinal 20 gives byte 20 / 8 - 1 = 1 and mask 1 << 4 = 16.
        return {size_t(v / 8 - Min / 8), uint8_t(1u << (v % 8))};
    }
    template <class F>
    TSet Combiner(const TSet& AAutre, F AOperation) const
    {
        // The result starts empty, and neither operand is changed.
        TSet r;
        for (size_t i = 0; i < FOctets.size(); ++i)
            r.FOctets[i] = AOperation(FOctets[i], AAutre.FOctets[i]);
        return r;
    }

    std::array<uint8_t, Taille> FOctets{};
};

template <class T, int64_t Min, int64_t Max>
struct DescriptionType<TSet<T, Min, Max>>
{
    static constexpr bool Existe = true;
    static void Decrire(TTypeInfo& AInfo)
    {
        AInfo.Kind = TTypeKind::tkSet;
        // A set of numbers is described over its interval, since T alone would not carry Min and
        // Max.
        if constexpr (std::is_enum_v<T>)
            AInfo.TypeElement = TypeInfo<T>();
        else
            AInfo.TypeElement = TypeInfo<TIntervalle<T, Min, Max>>();
        AInfo.Nom = QStringLiteral("set of %1").arg(AInfo.TypeElement->Nom);
        // Padding or a further data member would break the match between object and image.
        static_assert(sizeof(TSet<T, Min, Max>) == TSet<T, Min, Max>::Taille);
    }
};

} // namespace orv
