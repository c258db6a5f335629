/*
 * Holds values known only by a type description: raw aligned memory is taken first, the type's
 * operations build each value in it, and destruction comes before release.
 */
#include "platform/rtti/ValeurNative.h"

#include <new>

namespace orv {

namespace {

// Every described type fits this alignment (long double being the widest).
constexpr std::align_val_t Alignement{alignof(std::max_align_t)};

void* Allouer(size_t ATaille)
{
    return ::operator new(ATaille == 0 ? 1 : ATaille, Alignement);
}

void Rendre(void* ABloc)
{
    ::operator delete(ABloc, Alignement);
}

} // namespace

TValeurNative::TValeurNative(const TTypeInfo* AType) : FType(AType), FValeur(Allouer(size_t(AType->Taille)))
{
    try {
        FType->Operations.Construire(FValeur);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the block must go
        // back here.
        Rendre(FValeur);
        throw;
    }
}

TValeurNative::~TValeurNative()
{
    FType->Operations.Detruire(FValeur);
    Rendre(FValeur);
}

void TStockageElements::Allouer(const TTypeInfo* AType, int32_t ANombre)
{
    Vider();
    if (ANombre <= 0)
        return;
    void* bloc = ::orv::Allouer(size_t(AType->Taille) * size_t(ANombre));
    int32_t construits = 0;
    try {
        for (; construits < ANombre; ++construits)
            AType->Operations.Construire(static_cast<std::byte*>(bloc) + size_t(construits) * size_t(AType->Taille));
    } catch (...) {
        // Only the first construits values exist: if building the third of five throws, construits
        // is 2 and elements 0 and 1 are destroyed.
        for (int32_t i = 0; i < construits; ++i)
            AType->Operations.Detruire(static_cast<std::byte*>(bloc) + size_t(i) * size_t(AType->Taille));
        Rendre(bloc);
        throw;
    }
    // Set only once every element is built, so a throw leaves the storage empty.
    FType = AType;
    FElements = bloc;
    FNombre = ANombre;
}

void TStockageElements::Vider()
{
    if (FElements == nullptr)
        return;
    for (int32_t i = 0; i < FNombre; ++i)
        FType->Operations.Detruire(Element(i));
    Rendre(FElements);
    FElements = nullptr;
    FNombre = 0;
}

} // namespace orv
