#pragma once
// Method pointers: a routine and the data it runs with (an object), compared by both, as event
// handlers are. TMethode<R(A...)>::De<&TClasse::Methode>(objet) points at a member function;
// a handler type is an alias given a name for its type information, as TNotifyEvent below.
// The type information of a method type can build a method pointer whose calls all reach one
// receiver as call frames, and replay a frame on any method pointer of the type.

#include "platform/rtti/CadreAppel.h"
#include "platform/rtti/TypeInfo.h"

#include <type_traits>
#include <utility>

namespace orv {

// A method pointer whose type is known only by its type information.
struct TypePtrMethode
{
    using TypeCode = void (*)();
    TypeCode Code = nullptr;
    void* Data = nullptr;

    bool operator==(const TypePtrMethode&) const = default;
    explicit operator bool() const { return Code != nullptr; }
};

struct TOperationsMethode
{
    // A method pointer of the type held in memory, read and written.
    TypePtrMethode (*Lire)(const void* AValeur) = nullptr;
    void (*Ecrire)(void* AValeur, const TypePtrMethode& AMethode) = nullptr;
    // A method pointer of the type whose calls go to ARecepteur (method number 0).
    TypePtrMethode (*Generer)(IRecepteurAppels* ARecepteur) = nullptr;
    // Calls AMethode with the frame's arguments; its result goes into the frame.
    void (*Rejouer)(const TypePtrMethode& AMethode, TCadreAppel& AAppel) = nullptr;
};

template <class Signature>
struct TMethode;

// An aggregate: TMethode<R(A...)>{routine, data} pairs a plain routine with the data it is
// called with.
template <class R, class... A>
struct TMethode<R(A...)>
{
    using TypeCode = R (*)(void* AData, A... AArgs);
    TypeCode Code = nullptr;
    void* Data = nullptr;

    template <auto AMethode, class C>
    static TMethode De(C* AObjet)
    {
        return {&Appeler<C, AMethode>, static_cast<void*>(AObjet)};
    }

    // Calling a nil method pointer raises EInvalidPointer.
    R operator()(A... AArgs) const
    {
        if (Code == nullptr)
            throw EInvalidPointer();
        return Code(Data, std::forward<A>(AArgs)...);
    }

    explicit operator bool() const { return Code != nullptr; }
    bool operator==(const TMethode&) const = default;

    TypePtrMethode Brut() const { return {reinterpret_cast<TypePtrMethode::TypeCode>(Code), Data}; }
    static TMethode DepuisBrut(const TypePtrMethode& AMethode)
    {
        return {reinterpret_cast<TypeCode>(AMethode.Code), AMethode.Data};
    }

    static const TOperationsMethode* Operations()
    {
        static const TOperationsMethode operations{
            [](const void* AValeur) { return static_cast<const TMethode*>(AValeur)->Brut(); },
            [](void* AValeur, const TypePtrMethode& AMethode) {
                *static_cast<TMethode*>(AValeur) = DepuisBrut(AMethode);
            },
            &Generer,
            &Rejouer,
        };
        return &operations;
    }

private:
    template <class C, auto AMethode>
    static R Appeler(void* AObjet, A... AArgs)
    {
        return (static_cast<C*>(AObjet)->*AMethode)(std::forward<A>(AArgs)...);
    }

    static R Transmettre(void* ARecepteur, A... AArgs)
    {
        return orv_detail::Transmettre<TCallConv::ccReg, R>(static_cast<IRecepteurAppels*>(ARecepteur), nullptr, 0,
                                                            AArgs...);
    }
    static TypePtrMethode Generer(IRecepteurAppels* ARecepteur)
    {
        return TMethode{&Transmettre, static_cast<void*>(ARecepteur)}.Brut();
    }
    static void Rejouer(const TypePtrMethode& AMethode, TCadreAppel& AAppel)
    {
        TMethode methode = DepuisBrut(AMethode);
        orv_detail::RejouerCadre<TCallConv::ccReg, R, A...>(
            AAppel, [&](auto&&... AArgs) -> R { return methode(std::forward<decltype(AArgs)>(AArgs)...); });
    }
};

template <class R, class... A>
struct DescriptionType<TMethode<R(A...)>>
{
    static constexpr bool Existe = true;
    static void Decrire(TTypeInfo& AInfo)
    {
        AInfo.Kind = TTypeKind::tkMethod;
        AInfo.Nom = NomDeClasse(typeid(TMethode<R(A...)>));
        AInfo.OperationsMethode = TMethode<R(A...)>::Operations();
    }
};

class TObject;

// The class library's plain event: who sent it.
using TNotifyEvent = TMethode<void(TObject* ASender)>;
ORV_NOM_TYPE(TNotifyEvent, "TNotifyEvent")

} // namespace orv
