#pragma once
// The run-time library's dynamic arrays and open arrays.
//
// A TDynArray is a reference-counted array whose length is fixed until SetLength: copying it
// shares the elements, and every write through it first makes its elements private (copy on
// write), so a copy never sees later writes of another. An empty array holds no storage.
// TOpenArray is a read-only view for "array of element" parameters: it takes a braced list,
// a std::vector, a TDynArray or a span.

#include "platform/rtl/Exceptions.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace orv {

template <class T>
class TDynArray
{
public:
    TDynArray() = default;
    // ALength elements, each value-initialised (0, nil, empty string).
    explicit TDynArray(int32_t ALength) { Allouer(ALength, nullptr, 0); }
    TDynArray(const T* ASource, int32_t ANombre) { Allouer(ANombre, ASource, ANombre); }
    // ALength elements left as the allocator gives them, for a caller that writes them all
    // before any is read: a large block's zero-filling costs as much as writing it.
    static TDynArray NonInitialise(int32_t ALength) requires std::is_trivially_default_constructible_v<T>
    {
        TDynArray tableau;
        tableau.Allouer(ALength, nullptr, 0, false);
        return tableau;
    }
    TDynArray(std::initializer_list<T> AValeurs)
    {
        Allouer(int32_t(AValeurs.size()), AValeurs.begin(), int32_t(AValeurs.size()));
    }
    TDynArray(const TDynArray& AAutre) noexcept : FDonnees(AAutre.FDonnees)
    {
        if (FDonnees)
            Entete()->References.fetch_add(1, std::memory_order_relaxed);
    }
    TDynArray(TDynArray&& AAutre) noexcept : FDonnees(std::exchange(AAutre.FDonnees, nullptr)) {}
    TDynArray& operator=(const TDynArray& AAutre) noexcept
    {
        TDynArray(AAutre).swap(*this);
        return *this;
    }
    TDynArray& operator=(TDynArray&& AAutre) noexcept
    {
        TDynArray(std::move(AAutre)).swap(*this);
        return *this;
    }
    ~TDynArray() { Liberer(); }

    void swap(TDynArray& AAutre) noexcept { std::swap(FDonnees, AAutre.FDonnees); }

    int32_t Length() const { return FDonnees ? Entete()->Longueur : 0; }
    bool IsEmpty() const { return FDonnees == nullptr; }

    // Read access; unchecked, as the run-time library's arrays without range checking.
    const T& operator[](int32_t AIndex) const { return FDonnees[AIndex]; }
    const T* data() const { return FDonnees; }
    const T* begin() const { return FDonnees; }
    const T* end() const { return FDonnees + Length(); }

    // Resizes, keeping the first elements; new slots are value-initialised. Always leaves a
    // private array (or none for 0). A negative length raises ERangeError.
    void SetLength(int32_t ALength)
    {
        if (ALength < 0)
            throw ERangeError();
        if (ALength == Length() && EstPrive())
            return;
        TDynArray nouveau;
        nouveau.Allouer(ALength, FDonnees, std::min(ALength, Length()));
        swap(nouveau);
    }

    // Replaces shared elements by a private copy of the same length.
    void RendrePrive()
    {
        if (!EstPrive()) {
            TDynArray copie(FDonnees, Length());
            swap(copie);
        }
    }

    // The elements for writing: made private first.
    T* DonneesPrivees()
    {
        RendrePrive();
        return FDonnees;
    }

    // How many arrays share these elements (0 for an empty array).
    int32_t NombreReferences() const { return FDonnees ? Entete()->References.load(std::memory_order_relaxed) : 0; }
    bool PartageAvec(const TDynArray& AAutre) const { return FDonnees != nullptr && FDonnees == AAutre.FDonnees; }

    std::vector<T> VersVector() const { return std::vector<T>(begin(), end()); }

private:
    struct TypeEntete
    {
        std::atomic<int32_t> References;
        int32_t Longueur;
    };
    static constexpr size_t Alignement = std::max(alignof(T), alignof(TypeEntete));
    static constexpr size_t TailleEntete = (sizeof(TypeEntete) + alignof(T) - 1) / alignof(T) * alignof(T);

    TypeEntete* Entete() const
    {
        return reinterpret_cast<TypeEntete*>(reinterpret_cast<std::byte*>(FDonnees) - TailleEntete);
    }
    bool EstPrive() const { return FDonnees == nullptr || Entete()->References.load(std::memory_order_acquire) == 1; }

    // Sets up a new storage of ALength elements: the first ANombre copied from ASource, the
    // others value-initialised (default-initialised without AInitialiser). Only called on an
    // empty array.
    void Allouer(int32_t ALength, const T* ASource, int32_t ANombre, bool AInitialiser = true)
    {
        if (ALength < 0)
            throw ERangeError();
        if (ALength == 0)
            return;
        void* bloc = ::operator new(TailleEntete + sizeof(T) * size_t(ALength), std::align_val_t(Alignement));
        auto* entete = new (bloc) TypeEntete{};
        entete->References.store(1, std::memory_order_relaxed);
        entete->Longueur = ALength;
        T* elements = reinterpret_cast<T*>(static_cast<std::byte*>(bloc) + TailleEntete);
        int32_t copies = 0;
        try {
            std::uninitialized_copy_n(ASource, ANombre, elements);
            copies = ANombre;
            if (AInitialiser)
                std::uninitialized_value_construct_n(elements + ANombre, ALength - ANombre);
            else
                std::uninitialized_default_construct_n(elements + ANombre, ALength - ANombre);
        } catch (...) {
            std::destroy_n(elements, copies);
            entete->~TypeEntete();
            ::operator delete(bloc, std::align_val_t(Alignement));
            throw;
        }
        FDonnees = elements;
    }

    void Liberer() noexcept
    {
        if (FDonnees == nullptr)
            return;
        TypeEntete* entete = Entete();
        if (entete->References.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::destroy_n(FDonnees, entete->Longueur);
            entete->~TypeEntete();
            ::operator delete(static_cast<void*>(entete), std::align_val_t(Alignement));
        }
        FDonnees = nullptr;
    }

    T* FDonnees = nullptr;
};

class TObject;
using TByteDynArray = TDynArray<uint8_t>;
using TIntegerDynArray = TDynArray<int32_t>;
using TCardinalDynArray = TDynArray<uint32_t>;
using TStringDynArray = TDynArray<QString>;
using TObjectDynArray = TDynArray<TObject*>;

// A read-only "array of element" parameter. It does not own the elements: a braced list
// lives until the end of the call's full expression, which is all a parameter needs.
template <class T>
class TOpenArray : public std::span<const T>
{
public:
    TOpenArray() = default;
    TOpenArray(std::initializer_list<T> AValeurs) : std::span<const T>(AValeurs.begin(), AValeurs.size()) {}
    TOpenArray(const std::vector<T>& AValeurs) : std::span<const T>(AValeurs) {}
    TOpenArray(const TDynArray<T>& AValeurs) : std::span<const T>(AValeurs.data(), size_t(AValeurs.Length())) {}
    TOpenArray(std::span<const T> AValeurs) : std::span<const T>(AValeurs) {}
    TOpenArray(const T* AValeurs, size_t ANombre) : std::span<const T>(AValeurs, ANombre) {}

    int32_t Length() const { return int32_t(this->size()); }
};

} // namespace orv
