#pragma once
// Run-time type information of values: one static descriptor per type, reached with
// TypeInfo<T>() and compared by address. The formatters move values by their descriptor; the
// serialisers, comparers and field tables are chosen from it.
//
// Types described here: Boolean and the integer types (by size and sign), AnsiChar (char),
// Char (char16_t, QChar), Single, Double, Extended (long double), TDateTime, TDate, TTime,
// TColor, string (QString), TGUID (a record), class references (TClass), object references
// (T* of a TObject descendant), interface references (Ref<I>), enumerations described with
// BOOST_DESCRIBE_ENUM (values contiguous, from 0 or more), records described with
// BOOST_DESCRIBE_STRUCT (public fields in declaration order), static arrays (std::array,
// C arrays, TTableauEnum), dynamic arrays (std::vector), sets (TSet) and subranges
// (TIntervalle). Another type gains a descriptor by a specialisation of DescriptionType<T>.

#include "platform/com/Guid.h"
#include "platform/com/Interface.h"
#include "platform/rtl/Couleur.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Object.h"

#include <QChar>
#include <QString>
#include <array>
#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>
#include <boost/describe/enumerators.hpp>
#include <boost/describe/members.hpp>
#include <boost/describe/modifiers.hpp>
#include <boost/mp11/algorithm.hpp>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

namespace orv {

// The 80-bit x87 extended floating type.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64, "Extended must be the x87 80-bit type");

enum class TTypeKind : uint8_t {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod,
    tkWChar,
    tkLString,
    tkWString,
    tkVariant,
    tkArray,
    tkRecord,
    tkInterface,
    tkInt64,
    tkDynArray,
    tkUString,
    tkClassRef,
    tkPointer,
    tkProcedure
};
BOOST_DESCRIBE_ENUM(TTypeKind, tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod,
                    tkWChar, tkLString, tkWString, tkVariant, tkArray, tkRecord, tkInterface, tkInt64, tkDynArray,
                    tkUString, tkClassRef, tkPointer, tkProcedure)

// Width and sign of an ordinal in memory.
enum class TOrdType : uint8_t { otSByte, otUByte, otSWord, otUWord, otSLong, otULong };
BOOST_DESCRIBE_ENUM(TOrdType, otSByte, otUByte, otSWord, otUWord, otSLong, otULong)

enum class TFloatType : uint8_t { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };
BOOST_DESCRIBE_ENUM(TFloatType, ftSingle, ftDouble, ftExtended, ftComp, ftCurr)

// "tkRecord" and the like.
QString NomTypeKind(TTypeKind AKind);

// Base of the attributes a type may carry (the serialisation layer defines its own).
// Attributes live as long as the program (constants and function statics) and are never freed
// through this base: the destructor stays trivial, so that attributes can be compile-time
// constants, and ClassName keeps the hierarchy open to dynamic_cast.
class TCustomAttribute
{
public:
    constexpr TCustomAttribute() = default;
    virtual QString ClassName() const { return NomDeClasse(typeid(*this)); }

protected:
    ~TCustomAttribute() = default;
};

struct TTypeInfo;

// One field of a record, in declaration order.
struct TInfoChampEnregistrement
{
    QString Nom;
    int32_t Offset = 0;
    const TTypeInfo* Type = nullptr; // nil when the field's type has no type information
};

// How a dynamic array (std::vector) is read, resized and walked without knowing its type.
struct TOperationsTableauDynamique
{
    int64_t (*Longueur)(const void* ATableau);
    void (*Redimensionner)(void* ATableau, int64_t ALongueur);
    void* (*Element)(void* ATableau, int64_t AIndex);
    const void* (*ElementConst)(const void* ATableau, int64_t AIndex);
    // Exchanges the elements of two arrays of the type, without copying them.
    void (*Echanger)(void* ATableau1, void* ATableau2);
};

// How a value of the type is built, copied, reset and destroyed in raw storage (values such as
// strings and arrays cannot be moved byte for byte).
struct TOperationsValeur
{
    void (*Construire)(void* AValeur);
    void (*Detruire)(void* AValeur);
    void (*Copier)(const void* ASource, void* ADestination);
    void (*Reinitialiser)(void* AValeur);
};

struct TInfoInterfaceInvocable;
struct TOperationsMethode;

// How an interface reference (Ref<I>) or an object reference (T*) held in memory is read and
// assigned without knowing I or T. Assigning an interface keeps it only when it supports the
// interface's GUID (nil otherwise); assigning an object of another class answers False and
// changes nothing.
struct TOperationsReference
{
    IInterface* (*LireInterface)(const void* AValeur) = nullptr;
    void (*AffecterInterface)(void* AValeur, IInterface* AInterface) = nullptr;
    TObject* (*LireObjet)(const void* AValeur) = nullptr;
    bool (*AffecterObjet)(void* AValeur, TObject* AObjet) = nullptr;
};

struct TTypeInfo
{
    TTypeKind Kind = TTypeKind::tkUnknown;
    QString Nom;
    // Bytes of one value in memory.
    int32_t Taille = 0;

    // Ordinals (tkInteger, tkChar, tkWChar, tkEnumeration, tkInt64): width and bounds. A
    // UInt64's maximum is held as its bit pattern.
    TOrdType OrdType = TOrdType::otSLong;
    int64_t MinValue = 0;
    int64_t MaxValue = 0;
    // Enumerations: the name of each value from MinValue to MaxValue.
    std::vector<QString> NomsEnum;

    // tkFloat.
    TFloatType FloatType = TFloatType::ftDouble;

    // Sets: the type of the elements; static and dynamic arrays: the type of the elements.
    const TTypeInfo* TypeElement = nullptr;
    // Static arrays: the number of elements and the index type (an enumeration, or a subrange
    // of Integer from 0 for arrays indexed by position).
    int32_t NombreElements = 0;
    const TTypeInfo* TypeIndex = nullptr;
    // Dynamic arrays.
    const TOperationsTableauDynamique* OperationsTableau = nullptr;

    // Records: the fields in declaration order.
    std::vector<TInfoChampEnregistrement> Champs;

    // Interfaces: the interface's GUID.
    TGUID Guid;
    // Interfaces declared invokable (platform/rtti/InterfaceInvocable.h): their method table,
    // built on first request; nil for other interfaces.
    const TInfoInterfaceInvocable* (*InfoInvocable)() = nullptr;
    // Object references (tkClass): the class of the referenced objects.
    TClass Classe = nullptr;
    // Interface and object references.
    const TOperationsReference* OperationsReference = nullptr;
    // Method types (tkMethod): building and replaying calls (platform/rtti/Methode.h).
    const TOperationsMethode* OperationsMethode = nullptr;

    TOperationsValeur Operations{};
    std::vector<const TCustomAttribute*> Attributs;

    bool EstOrdinal() const;
    // Name of an enumeration value, empty outside the bounds.
    QString NomValeur(int64_t AOrdinal) const;

    // The first attribute of class A in the order the type lists them, nil without one.
    template <class A>
    const A* Attribut() const
    {
        for (const TCustomAttribute* attribut : Attributs)
            if (const auto* a = dynamic_cast<const A*>(attribut))
                return a;
        return nullptr;
    }
};

// The attributes of a type, in order; a type declares some with a specialisation.
template <class T>
struct AttributsType
{
    static std::vector<const TCustomAttribute*> Liste() { return {}; }
};

// Declares, beside the type, that its attributes are listed elsewhere: with the routines they
// name, in a library built later. Every use of the type's information sees the same list, and
// a program that uses it without that library fails to link rather than seeing none.
#define ORV_ATTRIBUTS_TYPE_EXTERNES(Type)                                                                              \
    template <>                                                                                                        \
    struct AttributsType<Type>                                                                                         \
    {                                                                                                                  \
        static std::vector<const TCustomAttribute*> Liste();                                                           \
    };

// The name a type is given when the C++ name does not do (aliases, templates).
template <class T>
struct NomTypeRtti
{
    static constexpr const char* Nom = nullptr;
};
#define ORV_NOM_TYPE(Type, NomType)                                                                                    \
    template <>                                                                                                        \
    struct NomTypeRtti<Type>                                                                                           \
    {                                                                                                                  \
        static constexpr const char* Nom = NomType;                                                                    \
    };

// A subrange of an ordinal type, used as the element type of sets of numbers.
template <class TBase, int64_t Min, int64_t Max>
struct TIntervalle
{
    static_assert(Min <= Max);
    TBase Valeur{};
};

template <class T>
struct DescriptionType;

template <class T>
concept AvecTypeInfo = DescriptionType<std::remove_cv_t<T>>::Existe;

template <class T>
const TTypeInfo* TypeInfo();

// The descriptor of T, nil when T has none (fields of such types are listed without one).
template <class T>
const TTypeInfo* TypeInfoOuNul()
{
    if constexpr (AvecTypeInfo<T>)
        return TypeInfo<T>();
    else
        return nullptr;
}

namespace orv_detail {

template <class E>
constexpr auto ValeursEnum()
{
    using U = std::underlying_type_t<E>;
    return []<template <class...> class L, class... D>(L<D...>) {
        return std::array<U, sizeof...(D)>{static_cast<U>(D::value)...};
    }(boost::describe::describe_enumerators<E>());
}

template <class E>
constexpr auto NomsValeursEnum()
{
    return []<template <class...> class L, class... D>(L<D...>) {
        return std::array<const char*, sizeof...(D)>{D::name...};
    }(boost::describe::describe_enumerators<E>());
}

template <class E>
constexpr int64_t MinEnum()
{
    auto valeurs = ValeursEnum<E>();
    int64_t m = valeurs.empty() ? 0 : int64_t(valeurs[0]);
    for (auto v : valeurs)
        m = int64_t(v) < m ? int64_t(v) : m;
    return m;
}

template <class E>
constexpr int64_t MaxEnum()
{
    auto valeurs = ValeursEnum<E>();
    int64_t m = valeurs.empty() ? 0 : int64_t(valeurs[0]);
    for (auto v : valeurs)
        m = int64_t(v) > m ? int64_t(v) : m;
    return m;
}

// Values 0 or more, each once, with no gap between the smallest and the largest.
template <class E>
constexpr bool EnumContigue()
{
    auto valeurs = ValeursEnum<E>();
    if (valeurs.empty() || MinEnum<E>() < 0)
        return false;
    for (size_t i = 0; i < valeurs.size(); ++i)
        for (size_t j = i + 1; j < valeurs.size(); ++j)
            if (valeurs[i] == valeurs[j])
                return false;
    return MaxEnum<E>() - MinEnum<E>() + 1 == int64_t(valeurs.size());
}

template <class T>
inline constexpr bool EstTableauStd = false;
template <class T, size_t N>
inline constexpr bool EstTableauStd<std::array<T, N>> = true;

template <class T>
inline constexpr bool EstVecteur = false;
template <class T, class A>
inline constexpr bool EstVecteur<std::vector<T, A>> = true;

template <class T>
inline constexpr bool EstRef = false;
template <class I>
inline constexpr bool EstRef<Ref<I>> = true;

template <class T>
inline constexpr bool EstEntier =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> && !std::is_same_v<T, char16_t> &&
    !std::is_same_v<T, char32_t> && !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t>;

template <class T>
constexpr TOrdType OrdTypeDe()
{
    constexpr bool signe = std::is_signed_v<T>;
    if constexpr (sizeof(T) == 1)
        return signe ? TOrdType::otSByte : TOrdType::otUByte;
    else if constexpr (sizeof(T) == 2)
        return signe ? TOrdType::otSWord : TOrdType::otUWord;
    else
        return signe ? TOrdType::otSLong : TOrdType::otULong;
}

template <class T>
constexpr const char* NomEntier()
{
    constexpr bool signe = std::is_signed_v<T>;
    if constexpr (sizeof(T) == 1)
        return signe ? "ShortInt" : "Byte";
    else if constexpr (sizeof(T) == 2)
        return signe ? "SmallInt" : "Word";
    else if constexpr (sizeof(T) == 4)
        return signe ? "Integer" : "Cardinal";
    else
        return signe ? "Int64" : "UInt64";
}

void DecrireOrdinal(TTypeInfo& AInfo, TTypeKind AKind, const char* ANom, TOrdType AOrdType, int64_t AMin, int64_t AMax);
void DecrireFlottant(TTypeInfo& AInfo, const char* ANom, TFloatType AType);

template <class T>
void Assigner(const T& ASource, T& ADestination)
{
    if constexpr (std::is_array_v<T>) {
        for (size_t i = 0; i < std::extent_v<T>; ++i)
            Assigner(ASource[i], ADestination[i]);
    } else {
        ADestination = ASource;
    }
}

template <class T>
TOperationsValeur OperationsValeurDe()
{
    TOperationsValeur o;
    o.Construire = [](void* v) { ::new (v) T{}; };
    o.Detruire = [](void* v) { std::destroy_at(static_cast<T*>(v)); };
    o.Copier = [](const void* s, void* d) { Assigner(*static_cast<const T*>(s), *static_cast<T*>(d)); };
    o.Reinitialiser = [](void* v) {
        static const T vide{};
        Assigner(vide, *static_cast<T*>(v));
    };
    return o;
}

template <class T>
void DecrireEnumeration(TTypeInfo& AInfo)
{
    static_assert(EnumContigue<T>(), "an enumeration's values must run from 0 or more without gaps");
    static_assert(sizeof(T) <= 4, "an enumeration is 1, 2 or 4 bytes wide");
    using U = std::make_unsigned_t<std::underlying_type_t<T>>;
    DecrireOrdinal(AInfo, TTypeKind::tkEnumeration, nullptr, OrdTypeDe<U>(), MinEnum<T>(), MaxEnum<T>());
    AInfo.Nom = NomDeClasse(typeid(T));
    constexpr auto valeurs = ValeursEnum<T>();
    constexpr auto noms = NomsValeursEnum<T>();
    AInfo.NomsEnum.resize(valeurs.size());
    for (size_t i = 0; i < valeurs.size(); ++i)
        AInfo.NomsEnum[size_t(int64_t(valeurs[i]) - MinEnum<T>())] = QString::fromUtf8(noms[i]);
}

template <class T>
void DecrireEnregistrement(TTypeInfo& AInfo)
{
    AInfo.Kind = TTypeKind::tkRecord;
    AInfo.Nom = NomDeClasse(typeid(T));
    // Offsets are measured on one value: records are default-constructible values.
    const T exemple{};
    const auto* base = reinterpret_cast<const unsigned char*>(&exemple);
    boost::mp11::mp_for_each<boost::describe::describe_members<T, boost::describe::mod_public>>([&](auto D) {
        using TChamp = std::remove_cvref_t<decltype(exemple.*D.pointer)>;
        TInfoChampEnregistrement champ;
        champ.Nom = QString::fromUtf8(D.name);
        champ.Offset = int32_t(reinterpret_cast<const unsigned char*>(&(exemple.*D.pointer)) - base);
        champ.Type = TypeInfoOuNul<TChamp>();
        AInfo.Champs.push_back(champ);
    });
}

template <class TElement>
void DecrireTableauStatique(TTypeInfo& AInfo, size_t ANombre, const TTypeInfo* AIndex)
{
    AInfo.Kind = TTypeKind::tkArray;
    AInfo.TypeElement = TypeInfo<TElement>();
    AInfo.NombreElements = int32_t(ANombre);
    AInfo.TypeIndex = AIndex;
    AInfo.Nom = QStringLiteral("array[%1] of %2").arg(AIndex->Nom, AInfo.TypeElement->Nom);
}

template <class C>
const TOperationsReference* OperationsObjetDe()
{
    static const TOperationsReference operations{
        nullptr,
        nullptr,
        [](const void* v) -> TObject* { return *static_cast<C* const*>(v); },
        [](void* v, TObject* o) {
            C* objet = dynamic_cast<C*>(o);
            if (o != nullptr && objet == nullptr)
                return false;
            *static_cast<C**>(v) = objet;
            return true;
        },
    };
    return &operations;
}

template <class I>
const TOperationsReference* OperationsInterfaceDe()
{
    static const TOperationsReference operations{
        [](const void* v) -> IInterface* { return static_cast<const Ref<I>*>(v)->get(); },
        [](void* v, IInterface* i) { *static_cast<Ref<I>*>(v) = i ? Supports<I>(i) : Ref<I>(); },
        nullptr,
        nullptr,
    };
    return &operations;
}

template <class V>
const TOperationsTableauDynamique* OperationsTableauDe()
{
    static const TOperationsTableauDynamique operations{
        [](const void* t) { return int64_t(static_cast<const V*>(t)->size()); },
        [](void* t, int64_t n) { static_cast<V*>(t)->resize(size_t(n)); },
        [](void* t, int64_t i) -> void* { return &(*static_cast<V*>(t))[size_t(i)]; },
        [](const void* t, int64_t i) -> const void* { return &(*static_cast<const V*>(t))[size_t(i)]; },
        [](void* t1, void* t2) { static_cast<V*>(t1)->swap(*static_cast<V*>(t2)); },
    };
    return &operations;
}

} // namespace orv_detail

// The built-in descriptions. A specialisation for another type defines Existe = true and
// Decrire(TTypeInfo&) (the size, value operations and attributes are filled around it).
template <class T>
struct DescriptionType
{
    static constexpr bool Existe = [] {
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, char> || std::is_same_v<T, char16_t> ||
                      std::is_same_v<T, QChar> || orv_detail::EstEntier<T> || std::is_floating_point_v<T> ||
                      std::is_same_v<T, TDateTime> || std::is_same_v<T, TDate> || std::is_same_v<T, TTime> ||
                      std::is_same_v<T, TColor> || std::is_same_v<T, QString> || std::is_same_v<T, TGUID> ||
                      std::is_same_v<T, TClass> || orv_detail::EstRef<T>)
            return true;
        else if constexpr (std::is_pointer_v<T>)
            return std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<T>>>;
        else if constexpr (std::is_enum_v<T>)
            return boost::describe::has_describe_enumerators<T>::value;
        else if constexpr (std::is_bounded_array_v<T>)
            return AvecTypeInfo<std::remove_extent_t<T>>;
        else if constexpr (orv_detail::EstTableauStd<T> || orv_detail::EstVecteur<T>)
            return AvecTypeInfo<typename T::value_type> && !std::is_same_v<typename T::value_type, bool>;
        else if constexpr (std::is_class_v<T>)
            return boost::describe::has_describe_members<T>::value && std::is_default_constructible_v<T>;
        else
            return false;
    }();

    static void Decrire(TTypeInfo& AInfo)
    {
        using namespace orv_detail;
        if constexpr (std::is_same_v<T, bool>) {
            DecrireOrdinal(AInfo, TTypeKind::tkEnumeration, "Boolean", TOrdType::otUByte, 0, 1);
            AInfo.NomsEnum = {QStringLiteral("False"), QStringLiteral("True")};
        } else if constexpr (std::is_same_v<T, char>) {
            DecrireOrdinal(AInfo, TTypeKind::tkChar, "AnsiChar", TOrdType::otUByte, 0, 255);
        } else if constexpr (std::is_same_v<T, char16_t> || std::is_same_v<T, QChar>) {
            DecrireOrdinal(AInfo, TTypeKind::tkWChar, "Char", TOrdType::otUWord, 0, 65535);
        } else if constexpr (EstEntier<T> && sizeof(T) == 8) {
            DecrireOrdinal(AInfo, TTypeKind::tkInt64, NomEntier<T>(), TOrdType::otSLong,
                           int64_t(std::numeric_limits<T>::min()), int64_t(std::numeric_limits<T>::max()));
        } else if constexpr (EstEntier<T>) {
            DecrireOrdinal(AInfo, TTypeKind::tkInteger, NomEntier<T>(), OrdTypeDe<T>(),
                           int64_t(std::numeric_limits<T>::min()), int64_t(std::numeric_limits<T>::max()));
        } else if constexpr (std::is_same_v<T, float>) {
            DecrireFlottant(AInfo, "Single", TFloatType::ftSingle);
        } else if constexpr (std::is_same_v<T, double>) {
            DecrireFlottant(AInfo, "Double", TFloatType::ftDouble);
        } else if constexpr (std::is_same_v<T, Extended>) {
            DecrireFlottant(AInfo, "Extended", TFloatType::ftExtended);
        } else if constexpr (std::is_same_v<T, TDateTime>) {
            DecrireFlottant(AInfo, "TDateTime", TFloatType::ftDouble);
        } else if constexpr (std::is_same_v<T, TDate>) {
            DecrireFlottant(AInfo, "TDate", TFloatType::ftDouble);
        } else if constexpr (std::is_same_v<T, TTime>) {
            DecrireFlottant(AInfo, "TTime", TFloatType::ftDouble);
        } else if constexpr (std::is_same_v<T, TColor>) {
            DecrireOrdinal(AInfo, TTypeKind::tkInteger, "TColor", TOrdType::otSLong,
                           std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        } else if constexpr (std::is_same_v<T, QString>) {
            AInfo.Kind = TTypeKind::tkUString;
            AInfo.Nom = QStringLiteral("string");
        } else if constexpr (std::is_same_v<T, TClass>) {
            AInfo.Kind = TTypeKind::tkClassRef;
            AInfo.Nom = QStringLiteral("TClass");
        } else if constexpr (std::is_pointer_v<T>) {
            using C = std::remove_cv_t<std::remove_pointer_t<T>>;
            AInfo.Kind = TTypeKind::tkClass;
            AInfo.Classe = InfoClasseDe<C>();
            AInfo.Nom = AInfo.Classe->Nom;
            AInfo.OperationsReference = OperationsObjetDe<C>();
        } else if constexpr (EstRef<T>) {
            using I = std::remove_pointer_t<decltype(std::declval<T>().get())>;
            AInfo.Kind = TTypeKind::tkInterface;
            AInfo.Guid = I::IID;
            AInfo.Nom = NomDeClasse(typeid(I));
            AInfo.OperationsReference = OperationsInterfaceDe<I>();
            if constexpr (requires { I::InfoInvocable(); })
                AInfo.InfoInvocable = &I::InfoInvocable;
        } else if constexpr (std::is_enum_v<T>) {
            DecrireEnumeration<T>(AInfo);
        } else if constexpr (std::is_bounded_array_v<T>) {
            DecrireTableauStatique<std::remove_extent_t<T>>(
                AInfo, std::extent_v<T>, TypeInfo<TIntervalle<int32_t, 0, int64_t(std::extent_v<T>) - 1>>());
        } else if constexpr (EstTableauStd<T>) {
            constexpr size_t n = std::tuple_size_v<T>;
            DecrireTableauStatique<typename T::value_type>(AInfo, n,
                                                           TypeInfo<TIntervalle<int32_t, 0, int64_t(n) - 1>>());
        } else if constexpr (EstVecteur<T>) {
            AInfo.Kind = TTypeKind::tkDynArray;
            AInfo.TypeElement = TypeInfo<typename T::value_type>();
            AInfo.OperationsTableau = OperationsTableauDe<T>();
            AInfo.Nom = QStringLiteral("TArray<%1>").arg(AInfo.TypeElement->Nom);
        } else if constexpr (std::is_same_v<T, TGUID>) {
            AInfo.Kind = TTypeKind::tkRecord;
            AInfo.Nom = QStringLiteral("TGUID");
            AInfo.Champs = {{QStringLiteral("D1"), int32_t(offsetof(TGUID, D1)), TypeInfo<uint32_t>()},
                            {QStringLiteral("D2"), int32_t(offsetof(TGUID, D2)), TypeInfo<uint16_t>()},
                            {QStringLiteral("D3"), int32_t(offsetof(TGUID, D3)), TypeInfo<uint16_t>()},
                            {QStringLiteral("D4"), int32_t(offsetof(TGUID, D4)), TypeInfo<std::array<uint8_t, 8>>()}};
        } else {
            DecrireEnregistrement<T>(AInfo);
        }
    }
};

template <class TBase, int64_t Min, int64_t Max>
struct DescriptionType<TIntervalle<TBase, Min, Max>>
{
    static constexpr bool Existe = true;
    static void Decrire(TTypeInfo& AInfo)
    {
        const TTypeInfo* base = TypeInfo<TBase>();
        orv_detail::DecrireOrdinal(AInfo, base->Kind, nullptr, base->OrdType, Min, Max);
        AInfo.Nom = QStringLiteral("%1..%2").arg(Min).arg(Max);
        AInfo.Taille = base->Taille;
    }
};

template <class T>
const TTypeInfo* TypeInfo()
{
    using U = std::remove_cv_t<T>;
    if constexpr (!std::is_same_v<U, T>) {
        return TypeInfo<U>();
    } else {
        static_assert(AvecTypeInfo<T>, "this type has no type information");
        static const TTypeInfo info = [] {
            TTypeInfo i;
            DescriptionType<T>::Decrire(i);
            if (i.Taille == 0)
                i.Taille = int32_t(sizeof(T));
            if (NomTypeRtti<T>::Nom)
                i.Nom = QString::fromUtf8(NomTypeRtti<T>::Nom);
            i.Operations = orv_detail::OperationsValeurDe<T>();
            i.Attributs = AttributsType<T>::Liste();
            return i;
        }();
        return &info;
    }
}

// Compile-time bounds of an enumeration (for sets and enumeration-indexed arrays).
template <class E>
inline constexpr int64_t BorneMin = orv_detail::MinEnum<E>();
template <class E>
inline constexpr int64_t BorneMax = orv_detail::MaxEnum<E>();

} // namespace orv
