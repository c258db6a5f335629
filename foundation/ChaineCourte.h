#pragma once
// Fixed-capacity strings: a text of at most N characters held inside the record, with no heap
// reference, so that records holding them stay plain blocks copied, compared and written as
// raw bytes. The layout is the same in memory and in every file header or frame that embeds
// such a record:
//   TypeChaineCourte<N>      16-bit length (UTF-16 code units), then N code units
//   TypeChaineCourteAnsi<N>  8-bit length (bytes), then N bytes of Windows-1252 text
// little-endian, the slots past the length zero. Storing never fails: a longer text is cut to
// the capacity, never between the two halves of a surrogate pair. Reading back a value whose
// length field exceeds its capacity (damaged raw data) raises Exception.
//
// Through a formatter a value travels as an ordinary string (its serialiser is a type
// attribute, listed with the routines in the serialisation library).

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"
#include "platform/rtl/ShortString.h"
#include "platform/rtti/TypeInfo.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace orv {

ORV_RESOURCESTRING(ChaineCourte_RS_MauvaiseTailleChaineCourte_DD,
                   u"Une chaîne courte de taille %0:d ne peut être traitée en tant que TypeChaineCourte%1:d")
ORV_RESOURCESTRING(ChaineCourte_RS_MauvaiseTailleChaineCourteAnsi_DD,
                   u"Une chaîne courte ANSI de taille %0:d ne peut être traitée en tant que TypeChaineCourte%1:dAnsi")

static_assert(std::endian::native == std::endian::little, "fixed-capacity strings are little-endian records");

// The shared routines of both kinds.
class TChaineCourte
{
public:
    // Stores the first code units of ATexte that fit in ACapacite slots (one less when the
    // last would be the first half of a surrogate pair), zeroes the other slots.
    static void Stocker(QStringView ATexte, uint16_t& ALongueur, char16_t* ACaracteres, int ACapacite);
    static void StockerAnsi(QByteArrayView AOctets, uint8_t& ALongueur, char* ACaracteres, int ACapacite);
    // The text in use; Exception when ALongueur exceeds ACapacite.
    static QString Lire(uint16_t ALongueur, const char16_t* ACaracteres, int ACapacite);
    static QByteArrayView LireAnsi(uint8_t ALongueur, const char* ACaracteres, int ACapacite);
    // The text with a damaged length counted as the capacity (for comparisons, which never fail).
    static QString LireBorne(uint16_t ALongueur, const char16_t* ACaracteres, int ACapacite);
    static QString LireAnsiBorne(uint8_t ALongueur, const char* ACaracteres, int ACapacite);
};

// The operators both kinds share, over their conversion to a string: concatenation gives a
// string; == between two values compares the whole records byte for byte (exact and
// case-sensitive, the zeroed tail making equal texts identical), and with a string compares
// the text exactly.
template <class T>
struct TOperateursChaineCourte
{
    friend QString operator+(const T& AGauche, const QString& ADroite) { return QString(AGauche) + ADroite; }
    friend QString operator+(const QString& AGauche, const T& ADroite) { return AGauche + QString(ADroite); }
    friend bool operator==(const T& AGauche, const T& ADroite)
    {
        return std::memcmp(&AGauche, &ADroite, sizeof(T)) == 0;
    }
    friend bool operator==(const T& AGauche, const QString& ADroite) { return QString(AGauche) == ADroite; }
};

template <int N>
struct TypeChaineCourte : TOperateursChaineCourte<TypeChaineCourte<N>>
{
    static_assert(N > 0 && N <= 65535);
    static constexpr int Capacite = N;

    uint16_t FLongueur = 0;
    char16_t FCaracteres[N] = {};

    TypeChaineCourte() = default;
    TypeChaineCourte(const QString& AChaine) { TChaineCourte::Stocker(AChaine, FLongueur, FCaracteres, N); }
    TypeChaineCourte& operator=(const QString& AChaine)
    {
        TChaineCourte::Stocker(AChaine, FLongueur, FCaracteres, N);
        return *this;
    }
    operator QString() const { return TChaineCourte::Lire(FLongueur, FCaracteres, N); }
    QString TexteBorne() const { return TChaineCourte::LireBorne(FLongueur, FCaracteres, N); }

    // A length-prefixed 8-bit string of the ANSI code page, converted to UTF-16 and cut to N.
    void DepuisChaineFixeAnsi(const ShortString& AShortString) { *this = AShortString.Texte(); }

    BOOST_DESCRIBE_CLASS(TypeChaineCourte, (), (FLongueur, FCaracteres), (), ())
};

template <int N>
struct TypeChaineCourteAnsi : TOperateursChaineCourte<TypeChaineCourteAnsi<N>>
{
    static_assert(N > 0 && N <= 255);
    static constexpr int Capacite = N;

    uint8_t FLongueur = 0;
    char FCaracteres[N] = {};

    TypeChaineCourteAnsi() = default;
    // Characters outside the code page become "?"; the cut is by bytes.
    TypeChaineCourteAnsi(const QString& AChaine) { *this = AChaine; }
    TypeChaineCourteAnsi& operator=(const QString& AChaine)
    {
        TChaineCourte::StockerAnsi(VersWindows1252(AChaine), FLongueur, FCaracteres, N);
        return *this;
    }
    operator QString() const { return DepuisWindows1252(TChaineCourte::LireAnsi(FLongueur, FCaracteres, N)); }
    operator TypeChaineCourte<N>() const { return TypeChaineCourte<N>(QString(*this)); }
    // The bytes in use.
    explicit operator QByteArray() const { return TChaineCourte::LireAnsi(FLongueur, FCaracteres, N).toByteArray(); }
    QString TexteBorne() const { return TChaineCourte::LireAnsiBorne(FLongueur, FCaracteres, N); }

    // The bytes of the 8-bit string as they are, cut to N.
    void DepuisChaineFixeAnsi(const ShortString& AShortString)
    {
        TChaineCourte::StockerAnsi(AShortString.Octets(), FLongueur, FCaracteres, N);
    }

    BOOST_DESCRIBE_CLASS(TypeChaineCourteAnsi, (), (FLongueur, FCaracteres), (), ())
};

// Their comparer, serialiser and text representation.
template <int N>
struct AttributsType<TypeChaineCourte<N>>
{
    static std::vector<const TCustomAttribute*> Liste();
};
template <int N>
struct AttributsType<TypeChaineCourteAnsi<N>>
{
    static std::vector<const TCustomAttribute*> Liste();
};

using TypeChaineCourte31 = TypeChaineCourte<31>;
using TypeChaineCourte40 = TypeChaineCourte<40>;
using TypeChaineCourte50 = TypeChaineCourte<50>;
using TypeChaineCourte60 = TypeChaineCourte<60>;
using TypeChaineCourte128 = TypeChaineCourte<128>;
using TypeChaineCourte200 = TypeChaineCourte<200>;
using TypeChaineCourte255 = TypeChaineCourte<255>;
using TypeChaineCourte31Ansi = TypeChaineCourteAnsi<31>;
using TypeChaineCourte40Ansi = TypeChaineCourteAnsi<40>;
using TypeChaineCourte50Ansi = TypeChaineCourteAnsi<50>;
using TypeChaineCourte255Ansi = TypeChaineCourteAnsi<255>;

using TypeCaracteresChaineCourte31 = char16_t[31];
using TypeCaracteresChaineCourte40 = char16_t[40];
using TypeCaracteresChaineCourte50 = char16_t[50];
using TypeCaracteresChaineCourte60 = char16_t[60];
using TypeCaracteresChaineCourte128 = char16_t[128];
using TypeCaracteresChaineCourte200 = char16_t[200];
using TypeCaracteresChaineCourte255 = char16_t[255];
using TypeCaracteresChaineCourte31Ansi = char[31];
using TypeCaracteresChaineCourte40Ansi = char[40];
using TypeCaracteresChaineCourte50Ansi = char[50];
using TypeCaracteresChaineCourte255Ansi = char[255];

ORV_NOM_TYPE(TypeChaineCourte31, "TypeChaineCourte31")
ORV_NOM_TYPE(TypeChaineCourte40, "TypeChaineCourte40")
ORV_NOM_TYPE(TypeChaineCourte50, "TypeChaineCourte50")
ORV_NOM_TYPE(TypeChaineCourte60, "TypeChaineCourte60")
ORV_NOM_TYPE(TypeChaineCourte128, "TypeChaineCourte128")
ORV_NOM_TYPE(TypeChaineCourte200, "TypeChaineCourte200")
ORV_NOM_TYPE(TypeChaineCourte255, "TypeChaineCourte255")
ORV_NOM_TYPE(TypeChaineCourte31Ansi, "TypeChaineCourte31Ansi")
ORV_NOM_TYPE(TypeChaineCourte40Ansi, "TypeChaineCourte40Ansi")
ORV_NOM_TYPE(TypeChaineCourte50Ansi, "TypeChaineCourte50Ansi")
ORV_NOM_TYPE(TypeChaineCourte255Ansi, "TypeChaineCourte255Ansi")

// Their attribute lists are instantiated with the routines.
extern template struct AttributsType<TypeChaineCourte31>;
extern template struct AttributsType<TypeChaineCourte40>;
extern template struct AttributsType<TypeChaineCourte50>;
extern template struct AttributsType<TypeChaineCourte60>;
extern template struct AttributsType<TypeChaineCourte128>;
extern template struct AttributsType<TypeChaineCourte200>;
extern template struct AttributsType<TypeChaineCourte255>;
extern template struct AttributsType<TypeChaineCourte31Ansi>;
extern template struct AttributsType<TypeChaineCourte40Ansi>;
extern template struct AttributsType<TypeChaineCourte50Ansi>;
extern template struct AttributsType<TypeChaineCourte255Ansi>;

// The in-record layouts: the length field, then the slots, nothing between or after them.
namespace orv_detail {
template <class T>
constexpr bool DispositionChaineCourte(size_t ATaille)
{
    return sizeof(T) == ATaille && alignof(T) == sizeof(T::FLongueur) && std::is_standard_layout_v<T> &&
           std::is_trivially_copyable_v<T> && offsetof(T, FCaracteres) == sizeof(T::FLongueur);
}
} // namespace orv_detail
static_assert(orv_detail::DispositionChaineCourte<TypeChaineCourte31>(64));
static_assert(orv_detail::DispositionChaineCourte<TypeChaineCourte40>(82));
static_assert(orv_detail::DispositionChaineCourte<TypeChaineCourte50>(102));
static_assert(orv_detail::DispositionChaineCourte<TypeChaineCourte60>(122));
static_assert(orv_detail::DispositionChaineCourte<TypeChaineCourte128>(258));
static_assert(orv_detail::DispositionChaineCourte<TypeChaineCourte200>(402));
static_assert(orv_detail::DispositionChaineCourte<TypeChaineCourte255>(512));
static_assert(orv_detail::DispositionChaineCourte<TypeChaineCourte31Ansi>(32));
static_assert(orv_detail::DispositionChaineCourte<TypeChaineCourte40Ansi>(41));
static_assert(orv_detail::DispositionChaineCourte<TypeChaineCourte50Ansi>(51));
static_assert(orv_detail::DispositionChaineCourte<TypeChaineCourte255Ansi>(256));

} // namespace orv
