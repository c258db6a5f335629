#pragma once
// Passwords and logins held ciphered (foundation/ChiffrementTramontis.h) with the comparison
// mode they are compared under: 0 exact, 1 ignoring case, 3 ignoring case and accents.
//
// Comparing two values needs their clear texts. A login keeps, once deciphered, the collation
// key of its last comparison mode, so that a login compared against every stored login
// deciphers each of them once and not at every comparison. The clear text itself is not kept,
// and a password keeps nothing: a collation key tells too much of the text it comes from.

#include "foundation/ChiffrementTramontis.h"
#include "foundation/TexteCompact.h"
#include "platform/rtti/TypeInfo.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace orv {

inline constexpr uint32_t ModeComparaisonExact = 0;
inline constexpr uint32_t ModeComparaisonSansCasse = 1;
inline constexpr uint32_t ModeComparaisonSansCasseNiAccents = 3;

// What a trace or a journal shows in place of a password or a login.
inline constexpr char16_t TexteMasque[] = u"********";

// The old fixed forms: a 4-byte seed, then NCaracteres UTF-16 characters ciphered.
template <int NCaracteres>
struct TypeValeurChiffreeV1
{
    std::array<uint8_t, 4 + 2 * NCaracteres> Octets{};
};
using TypeMotDePasseChiffreV1 = TypeValeurChiffreeV1<12>;
using TypeLoginChiffreV1 = TypeValeurChiffreeV1<32>;
static_assert(sizeof(TypeMotDePasseChiffreV1) == 28 && sizeof(TypeLoginChiffreV1) == 68);

class TCleComparaisonChiffree;

// The collation key a value keeps, shared by the value's copies (their bytes are the same) and
// counted in the key itself: one word in every record that holds a ciphered value, where a
// shared pointer took two. The count is atomic, as the copies may live on other threads.
class TRefCleComparaison
{
public:
    TRefCleComparaison() = default;
    // Takes over the count the new key was made with.
    explicit TRefCleComparaison(const TCleComparaisonChiffree* ACle) noexcept : FCle(ACle) {}
    TRefCleComparaison(const TRefCleComparaison& A) noexcept : FCle(A.FCle)
    {
        if (FCle != nullptr)
            Retenir(FCle);
    }
    TRefCleComparaison(TRefCleComparaison&& A) noexcept : FCle(std::exchange(A.FCle, nullptr)) {}
    TRefCleComparaison& operator=(TRefCleComparaison A) noexcept
    {
        std::swap(FCle, A.FCle);
        return *this;
    }
    ~TRefCleComparaison()
    {
        if (FCle != nullptr)
            Relacher(FCle);
    }

    const TCleComparaisonChiffree* operator->() const { return FCle; }
    const TCleComparaisonChiffree& operator*() const { return *FCle; }
    explicit operator bool() const { return FCle != nullptr; }

private:
    static void Retenir(const TCleComparaisonChiffree* ACle) noexcept;
    static void Relacher(const TCleComparaisonChiffree* ACle) noexcept;

    const TCleComparaisonChiffree* FCle = nullptr;
};

class TValeurChiffreeBase
{
public:
    // As stored (foundation/TexteCompact.h): a loaded base's values sit in its arena.
    TOctetsCompacts FValeurChiffree;
    uint32_t FModeComparaison = 0;

    // Raise "Erreur de déchiffrement." on a malformed value.
    QString GetEnClair() const;
    QString GetValeurComparable() const;

    QString ToStringHexa() const;
    // Raises EConvertError ("Valeur héxadécimale incorrecte") on a character that is not an
    // upper-case hexadecimal digit, an odd length, a text shorter than the mode, or bytes that
    // cannot be a ciphered value; the record is then unchanged.
    void FromStringHexa(const QString& ATexte);

    // The form traces and journals show: never the value, ciphered or not.
    static QString TexteTrace() { return QString::fromUtf16(TexteMasque); }

protected:
    void AffecterEnClair(const QString& AValeur, uint32_t AMode);
    // Under AMode; ACleGauche, ACleDroite: where each value keeps the key of its comparisons,
    // nil for a value that keeps none (both then compare by their clear texts).
    static int ComparerSous(const TValeurChiffreeBase& AGauche, TRefCleComparaison* ACleGauche,
                            const TValeurChiffreeBase& ADroite, TRefCleComparaison* ACleDroite, uint32_t AMode);
    bool MemeClairQue(const QString& AEnClair) const;
    void AffecterDepuisV1(const void* AOctets, int ATaille);
    // See TypeValeurChiffree::CleTriPourIndex; ACle: the key the value keeps, nil for none.
    bool CleTriPourIndexAvec(const TRefCleComparaison* ACle, uint32_t AMode, std::string& AClef) const;

public:
    // The same key made from a value's clear bytes (UTF-8), by whoever deciphered it already.
    static bool CleTriDepuisClair(const char* AOctets, qsizetype ATaille, uint32_t AMode, std::string& AClef);

private:
    // The key of the current value under AMode kept in ACle, made when the value or the mode
    // changed.
    const TCleComparaisonChiffree& Cle(TRefCleComparaison& ACle, uint32_t AMode) const;
};
static_assert(sizeof(TValeurChiffreeBase) == 16);

// The two record types share their layout and operations but stay distinct types, so that a
// password is never compared with a login.
template <uint32_t ModeEnClair, class TypeV1, bool GarderCles>
class TypeValeurChiffree : public TValeurChiffreeBase
{
public:
    TypeValeurChiffree() = default;
    // Reads the old form, trims it and ciphers it anew; old values compare ignoring case.
    explicit TypeValeurChiffree(const TypeV1& AAncien)
    {
        AffecterDepuisV1(AAncien.Octets.data(), int(AAncien.Octets.size()));
    }

    // Trims blanks at both ends and ciphers with a fresh seed.
    void SetEnClair(const QString& AValeur) { AffecterEnClair(AValeur, ModeEnClair); }

    static int ComparerPourIndex(const TypeValeurChiffree& AGauche, const TypeValeurChiffree& ADroite, uint32_t AMode)
    {
        return ComparerSous(AGauche, AGauche.CleGardee(), ADroite, ADroite.CleGardee(), AMode);
    }
    // Under the union of both records' modes.
    static int Comparer(const TypeValeurChiffree& AGauche, const TypeValeurChiffree& ADroite)
    {
        return ComparerSous(AGauche, AGauche.CleGardee(), ADroite, ADroite.CleGardee(),
                            AGauche.FModeComparaison | ADroite.FModeComparaison);
    }
    bool MemeValeurQue(const TypeValeurChiffree& AAutre) const { return Comparer(*this, AAutre) == 0; }
    bool MemeValeurQue(const QString& AEnClair) const { return MemeClairQue(AEnClair); }

    // Whether the value holds the collation key of a comparison (a password never does).
    bool GardeUneCle() const
    {
        if constexpr (GarderCles)
            return bool(FCle);
        else
            return false;
    }
    // Appends bytes that order as the comparisons under AMode do (ComparerPourIndex with kept
    // keys): the collation key, the kept one when the value holds it, otherwise made and not
    // kept. False, nothing appended, when there is none (no collator, a value that does not
    // decipher): such a value is compared by its texts.
    bool CleTriPourIndex(uint32_t AMode, std::string& AClef) const
    {
        return CleTriPourIndexAvec(CleGardee(), AMode, AClef);
    }

private:
    struct TSansCle
    {};
    TRefCleComparaison* CleGardee() const
    {
        if constexpr (GarderCles)
            return &FCle;
        else
            return nullptr;
    }
    // A password keeps no key, and no room for one: a loaded base holds one per user.
    [[no_unique_address]] mutable std::conditional_t<GarderCles, TRefCleComparaison, TSansCle> FCle;
};

using TypeMotDePasseChiffre = TypeValeurChiffree<ModeComparaisonExact, TypeMotDePasseChiffreV1, false>;
using TypeLoginChiffre = TypeValeurChiffree<ModeComparaisonSansCasse, TypeLoginChiffreV1, true>;
// Every user record holds one of each.
static_assert(sizeof(TypeMotDePasseChiffre) == 16 && sizeof(TypeLoginChiffre) == 24);

// The ciphered bytes as the records carry them through service calls and orders: a dynamic
// array of bytes (a 4-byte count, then the bytes, in the binary format).
template <>
struct DescriptionType<QByteArray>
{
    static constexpr bool Existe = true;
    static void Decrire(TTypeInfo& AInfo)
    {
        static const TOperationsTableauDynamique operations{
            [](const void* t) { return int64_t(static_cast<const QByteArray*>(t)->size()); },
            [](void* t, int64_t n) { static_cast<QByteArray*>(t)->resize(qsizetype(n), '\0'); },
            [](void* t, int64_t i) -> void* { return static_cast<QByteArray*>(t)->data() + i; },
            [](const void* t, int64_t i) -> const void* { return static_cast<const QByteArray*>(t)->constData() + i; },
            [](void* t1, void* t2) { static_cast<QByteArray*>(t1)->swap(*static_cast<QByteArray*>(t2)); },
        };
        AInfo.Kind = TTypeKind::tkDynArray;
        AInfo.TypeElement = TypeInfo<uint8_t>();
        AInfo.OperationsTableau = &operations;
        AInfo.Nom = QStringLiteral("TArray<Byte>");
    }
};

// The same for the values' compact bytes: a serialiser that writes into them makes them the
// value's own first (TOctetsCompacts::DonneesModifiables).
template <>
struct DescriptionType<TOctetsCompacts>
{
    static constexpr bool Existe = true;
    static void Decrire(TTypeInfo& AInfo)
    {
        static const TOperationsTableauDynamique operations{
            [](const void* t) { return int64_t(static_cast<const TOctetsCompacts*>(t)->size()); },
            [](void* t, int64_t n) { (void)static_cast<TOctetsCompacts*>(t)->Redimensionner(qsizetype(n)); },
            [](void* t, int64_t i) -> void* { return static_cast<TOctetsCompacts*>(t)->DonneesModifiables() + i; },
            [](const void* t, int64_t i) -> const void* {
                return static_cast<const TOctetsCompacts*>(t)->constData() + i;
            },
            [](void* t1, void* t2) { static_cast<TOctetsCompacts*>(t1)->swap(*static_cast<TOctetsCompacts*>(t2)); },
        };
        AInfo.Kind = TTypeKind::tkDynArray;
        AInfo.TypeElement = TypeInfo<uint8_t>();
        AInfo.OperationsTableau = &operations;
        AInfo.Nom = QStringLiteral("TArray<Byte>");
    }
};

// Both records travel as their two fields, the bytes then the mode; the collation key a login
// keeps is no field: it is made again from the bytes when they differ from its own.
template <uint32_t ModeEnClair, class TypeV1, bool GarderCles>
struct DescriptionType<TypeValeurChiffree<ModeEnClair, TypeV1, GarderCles>>
{
    static constexpr bool Existe = true;
    static void Decrire(TTypeInfo& AInfo)
    {
        using T = TypeValeurChiffree<ModeEnClair, TypeV1, GarderCles>;
        AInfo.Kind = TTypeKind::tkRecord;
        AInfo.Nom = std::is_same_v<T, TypeLoginChiffre> ? QStringLiteral("TypeLoginChiffre")
                                                        : QStringLiteral("TypeMotDePasseChiffre");
        const T exemple{};
        const auto* base = reinterpret_cast<const unsigned char*>(&exemple);
        AInfo.Champs = {
            {QStringLiteral("FValeurChiffree"),
             int32_t(reinterpret_cast<const unsigned char*>(&exemple.FValeurChiffree) - base),
             TypeInfo<TOctetsCompacts>()},
            {QStringLiteral("FModeComparaison"),
             int32_t(reinterpret_cast<const unsigned char*>(&exemple.FModeComparaison) - base), TypeInfo<uint32_t>()},
        };
    }
};

} // namespace orv
