#pragma once
// Records declared once. A record's description list (BOOST_DESCRIBE_STRUCT) is what its
// copies into other forms, its comparisons and the orders that carry it walk, so that a field
// is written by hand only where it is an exception. That holds only while the list names
// every field of the struct: ORV_DECRIRE_ENREGISTREMENT declares the list and fails the build
// when the struct has a field the list lacks (a field the list names and the struct lacks
// fails already).
//
// Fields are told apart by name: a field of one record and a field of another bearing the
// same name are the same datum. Exceptions are given as member pointers (TChampsParticuliers),
// so that a misspelt exception fails the build rather than being ignored.

#include <boost/describe/class.hpp>
#include <boost/describe/members.hpp>
#include <boost/mp11/algorithm.hpp>

#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

namespace orv {

template <class T>
using ChampsDecrits = boost::describe::describe_members<T, boost::describe::mod_public>;

template <class T>
inline constexpr size_t NombreChampsDecrits = boost::mp11::mp_size<ChampsDecrits<T>>::value;

namespace orv_detail {

// Converts to the type of any field, in unevaluated operands only: the number of them an
// aggregate accepts in braces is the number of its fields.
struct TChampQuelconque
{
    template <class U>
    operator U() const;
};

template <class T, size_t... I>
constexpr bool InitialisableAvec(std::index_sequence<I...>)
{
    return requires
    {
        T{(void(I), TChampQuelconque{})...};
    };
}

template <class T, size_t N = 0>
constexpr size_t NombreChampsAgregat()
{
    if constexpr (InitialisableAvec<T>(std::make_index_sequence<N + 1>{}))
        return NombreChampsAgregat<T, N + 1>();
    else
        return N;
}

template <class C, class M>
C ClasseDuMembre(M C::*);

} // namespace orv_detail

// The number of fields of an aggregate, counted without its description.
template <class T>
inline constexpr size_t NombreChampsDeclares = orv_detail::NombreChampsAgregat<T>();

// Whether the description of T names as many fields as T has: with the list's own check that
// each name is a field, every field.
template <class T>
constexpr bool DescriptionComplete()
{
    return std::is_aggregate_v<T> && NombreChampsDecrits<T> == NombreChampsDeclares<T>;
}

// The place of the field named ANom in T's description; NombreChampsDecrits<T> when none.
template <class T>
constexpr size_t IndiceChamp(std::string_view ANom)
{
    size_t indice = 0;
    size_t trouve = NombreChampsDecrits<T>;
    boost::mp11::mp_for_each<ChampsDecrits<T>>([&](auto D) {
        if (trouve == NombreChampsDecrits<T> && ANom == decltype(D)::name)
            trouve = indice;
        ++indice;
    });
    return trouve;
}

template <class T>
constexpr bool AChamp(std::string_view ANom)
{
    return IndiceChamp<T>(ANom) < NombreChampsDecrits<T>;
}

// The name of the field P points to, from its record's description.
template <auto P>
constexpr const char* NomChamp()
{
    using C = decltype(orv_detail::ClasseDuMembre(P));
    const char* nom = nullptr;
    boost::mp11::mp_for_each<ChampsDecrits<C>>([&](auto D) {
        if constexpr (std::is_same_v<std::remove_cv_t<decltype(decltype(D)::pointer)>, decltype(P)>)
            if (decltype(D)::pointer == P)
                nom = decltype(D)::name;
    });
    return nom;
}

// Whether the descriptor D is that of the field P.
template <auto P, class D>
inline constexpr bool EstChamp = [] {
    if constexpr (std::is_same_v<std::remove_cv_t<decltype(D::pointer)>, decltype(P)>)
        return D::pointer == P;
    else
        return false;
}();

// The fields of one or more records that a walk leaves to hand-written code: converted
// otherwise, placed otherwise, or not carried at all. A name here is excepted in every record
// that bears it.
template <auto... P>
struct TChampsParticuliers
{
    static_assert(((NomChamp<P>() != nullptr) && ...), "an exception must name a described field");
    static constexpr bool Contient([[maybe_unused]] std::string_view ANom) { return ((ANom == NomChamp<P>()) || ...); }
};

// Whether every field of T bears the name of a field of TAutre or is one of TParticuliers.
template <class T, class TAutre, class TParticuliers>
constexpr bool ChampsRetrouves()
{
    bool tous = true;
    boost::mp11::mp_for_each<ChampsDecrits<T>>([&](auto D) {
        if (!TParticuliers::Contient(decltype(D)::name) && !AChamp<TAutre>(decltype(D)::name))
            tous = false;
    });
    return tous;
}

// Each field of ADestination that bears the name of a field of ASource, exceptions apart, given
// by AConvertir(name, source field, destination field), which answers False for a value it
// refuses. The walk stops there and answers the refused field's name; nullptr when all went.
template <class TParticuliers, class TSource, class TDestination, class FConvertir>
const char* CopierChampsHomonymes(const TSource& ASource, TDestination& ADestination, FConvertir&& AConvertir)
{
    const char* refus = nullptr;
    boost::mp11::mp_for_each<ChampsDecrits<TDestination>>([&](auto D) {
        using TD = decltype(D);
        if constexpr (!TParticuliers::Contient(TD::name) && AChamp<TSource>(TD::name)) {
            using TS = boost::mp11::mp_at_c<ChampsDecrits<TSource>, IndiceChamp<TSource>(TD::name)>;
            if (refus == nullptr && !AConvertir(TD::name, ASource.*TS::pointer, ADestination.*TD::pointer))
                refus = TD::name;
        }
    });
    return refus;
}

// Field by field over T's description, each pair through AComparer.
template <class T, class FComparer>
bool MemesChamps(const T& A, const T& B, FComparer&& AComparer)
{
    bool egaux = true;
    boost::mp11::mp_for_each<ChampsDecrits<T>>(
        [&](auto D) { egaux = egaux && AComparer(A.*decltype(D)::pointer, B.*decltype(D)::pointer); });
    return egaux;
}

} // namespace orv

// The description of the record T, whose fields are listed in parentheses as
// BOOST_DESCRIBE_STRUCT lists them, checked against the struct.
#define ORV_DECRIRE_ENREGISTREMENT(T, Champs)                                                                          \
    BOOST_DESCRIBE_STRUCT(T, (), Champs)                                                                               \
    static_assert(::orv::DescriptionComplete<T>(), #T ": a field of the struct is missing from its description");
