#pragma once
// Calls turned into data and back. A call of an interface method or of a method pointer can be
// caught as a call frame (where each of its values lies) and handed to one handler with the
// method's number; a frame can be replayed as a real call on another implementation. The
// forwarders and dispatchers of invokable interfaces (InterfaceInvocable.h) and of method types
// (Methode.h) are built on the templates below.
//
// A frame holds addresses, never copies: the address of each declared parameter's value (for
// every passing mode, so that the handler reads in-values and writes out-values in place), the
// address of the function result and, for safecall methods, of the status code. An open array
// travels as a TypeTableauOuvert (first element, number of elements minus one).

#include "platform/com/Interface.h"
#include "platform/rtl/DynArray.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"
#include "platform/rtti/Ensemble.h"

#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace orv {

ORV_RESOURCESTRING(CadreAppel_RS_CadreIncomplet, u"Le cadre d'appel ne correspond pas à la méthode appelée")
ORV_RESOURCESTRING(CadreAppel_RS_ExceptionSafecall, u"Exception dans une méthode safecall")
ORV_RESOURCESTRING(CadreAppel_RS_NumeroMethode_D, u"Numéro de méthode hors limites (%1)")

inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);

// A safecall method answered a failure code.
class ESafecallException : public Exception
{
    ORV_CLASSE(ESafecallException, Exception)
public:
    explicit ESafecallException(const QString& AMessage = CadreAppel_RS_ExceptionSafecall()) : Exception(AMessage) {}
};

// Calling conventions and parameter flags, as the type information of methods gives them.
enum class TCallConv : uint8_t { ccReg, ccCdecl, ccPascal, ccStdCall, ccSafeCall };
BOOST_DESCRIBE_ENUM(TCallConv, ccReg, ccCdecl, ccPascal, ccStdCall, ccSafeCall)

enum class TParamFlag : uint8_t { pfVar, pfConst, pfArray, pfAddress, pfReference, pfOut, pfResult };
BOOST_DESCRIBE_ENUM(TParamFlag, pfVar, pfConst, pfArray, pfAddress, pfReference, pfOut, pfResult)
using TParamFlags = TSet<TParamFlag>;

// The in-frame form of an open array.
struct TypeTableauOuvert
{
    const void* PtrValeurs = nullptr;
    int32_t TailleMoinsUn = -1;
};
BOOST_DESCRIBE_STRUCT(TypeTableauOuvert, (), (PtrValeurs, TailleMoinsUn))

struct TCadreAppel
{
    // The interface through which the call was made.
    void* Interface = nullptr;
    // The function result; nil for a procedure.
    void* Resultat = nullptr;
    // Safecall methods: the status code (0 or more: success).
    HRESULT* Statut = nullptr;
    // The declared parameters' values, in declaration order.
    void** Parametres = nullptr;
    int32_t NombreParametres = 0;
};

// What a forwarder hands every call to.
class IRecepteurAppels
{
public:
    virtual void TraiterAppel(int32_t ANumeroMethode, TCadreAppel& AAppel) = 0;

protected:
    ~IRecepteurAppels() = default;
};

namespace orv_detail {

template <class T>
inline constexpr bool EstTableauOuvert = false;
template <class T>
inline constexpr bool EstTableauOuvert<TOpenArray<T>> = true;

// Where a parameter of C++ type A lies in a frame.
template <class A>
void* PlaceDansCadre(A& AValeur, TypeTableauOuvert& ATableau)
{
    if constexpr (EstTableauOuvert<std::remove_cv_t<A>>) {
        ATableau.PtrValeurs = AValeur.data();
        ATableau.TailleMoinsUn = int32_t(AValeur.size()) - 1;
        return &ATableau;
    } else {
        return const_cast<void*>(static_cast<const void*>(std::addressof(AValeur)));
    }
}

// The argument of C++ type P that a frame slot gives to a call.
template <class P>
decltype(auto) ArgumentDuCadre(void* APlace)
{
    if (APlace == nullptr)
        throw EInvalidPointer(CadreAppel_RS_CadreIncomplet());
    using U = std::remove_cvref_t<P>;
    if constexpr (EstTableauOuvert<U>) {
        const auto* tableau = static_cast<const TypeTableauOuvert*>(APlace);
        if (tableau->TailleMoinsUn < -1)
            throw ERangeError();
        using E = typename U::element_type;
        return U(static_cast<const E*>(tableau->PtrValeurs), size_t(int64_t(tableau->TailleMoinsUn) + 1));
    } else if constexpr (std::is_lvalue_reference_v<P>) {
        return static_cast<P>(*static_cast<U*>(APlace));
    } else {
        return static_cast<const U&>(*static_cast<U*>(APlace));
    }
}

// Builds the frame of a call with the arguments given and hands it to the receiver; answers
// the result the receiver left in the frame. A safecall failure code raises.
template <TCallConv C, class R, class... A>
R Transmettre(IRecepteurAppels* ARecepteur, void* AInterface, int32_t ANumero, A&... AArgs)
{
    std::array<TypeTableauOuvert, sizeof...(A) + 1> tableaux{};
    std::array<void*, sizeof...(A) + 1> places{};
    size_t i = 0;
    ((places[i] = PlaceDansCadre(AArgs, tableaux[i]), ++i), ...);
    (void)tableaux;
    TCadreAppel cadre;
    cadre.Interface = AInterface;
    cadre.Parametres = places.data();
    cadre.NombreParametres = int32_t(sizeof...(A));
    HRESULT statut = 0;
    if constexpr (C == TCallConv::ccSafeCall)
        cadre.Statut = &statut;
    auto verifierStatut = [&] {
        if (statut < 0)
            throw ESafecallException();
    };
    if constexpr (std::is_void_v<R>) {
        ARecepteur->TraiterAppel(ANumero, cadre);
        verifierStatut();
    } else {
        R resultat{};
        cadre.Resultat = &resultat;
        ARecepteur->TraiterAppel(ANumero, cadre);
        verifierStatut();
        return resultat;
    }
}

// Calls AAppeler with the frame's arguments for the parameter types P and stores what it
// returns in the frame. Safecall: any exception becomes the failure code E_UNEXPECTED.
template <TCallConv C, class R, class... P, class F>
void RejouerCadre(TCadreAppel& AAppel, F&& AAppeler)
{
    if (AAppel.NombreParametres != int32_t(sizeof...(P)) || (sizeof...(P) > 0 && AAppel.Parametres == nullptr))
        throw EInvalidPointer(CadreAppel_RS_CadreIncomplet());
    if constexpr (!std::is_void_v<R>) {
        if (AAppel.Resultat == nullptr)
            throw EInvalidPointer(CadreAppel_RS_CadreIncomplet());
    }
    if constexpr (C == TCallConv::ccSafeCall) {
        if (AAppel.Statut == nullptr)
            throw EInvalidPointer(CadreAppel_RS_CadreIncomplet());
    }
    auto appeler = [&]<size_t... K>(std::index_sequence<K...>)
    {
        if constexpr (std::is_void_v<R>)
            AAppeler(ArgumentDuCadre<P>(AAppel.Parametres[K])...);
        else
            *static_cast<R*>(AAppel.Resultat) = AAppeler(ArgumentDuCadre<P>(AAppel.Parametres[K])...);
    };
    if constexpr (C == TCallConv::ccSafeCall) {
        try {
            appeler(std::index_sequence_for<P...>{});
            *AAppel.Statut = S_OK;
        } catch (...) {
            *AAppel.Statut = E_UNEXPECTED;
        }
    } else {
        appeler(std::index_sequence_for<P...>{});
    }
}

} // namespace orv_detail

} // namespace orv
