#pragma once
// A text field of a record held in eight bytes, its characters in UTF-8 (the form the files and
// frames carry them in), decoded to a QString each time it is read. A loaded table holds many
// short texts that are seldom read: as QStrings each took 24 bytes in the record and two bytes
// per character in a block of its own; here each takes 8 bytes in the record and, in the
// arena a table is read into (foundation/AreneTextes.h), a 1-byte length (2 bytes past 127)
// and one byte per ASCII character.
//
// The handle is 0 for the empty text (a record zeroed holds empty texts and costs nothing
// more). Otherwise it points either into a block of the arena, the block's counted header
// found by rounding the address down to the block size, or, with its top bit set, at a
// text of its own (a text assigned later, a long one). Every copy counts one more in the
// block or in the text (atomically: copies live on other threads as QStrings do) and the last
// one frees it. A change never writes into a block: it assigns a new text.
//
// Null and empty are one value. A text whose UTF-16 is not valid (a lone half of a surrogate
// pair) would not come back from UTF-8 as it went in: it is kept as its UTF-16, on its own.
// Equality compares the stored bytes, which for valid texts is the equality of their
// characters. Reading decodes: where a loop reads a field many times, take the QString once.

#include "platform/rtti/TypeInfo.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <utility>

namespace orv {

class TTexteCompact
{
public:
    TTexteCompact() noexcept = default;
    // A text of its own; the empty text holds nothing.
    TTexteCompact(QStringView ATexte);
    TTexteCompact(const QString& ATexte) : TTexteCompact(QStringView(ATexte)) {}
    TTexteCompact(const TTexteCompact& A) noexcept : FValeur(A.FValeur)
    {
        if (FValeur != 0)
            Retenir(FValeur);
    }
    TTexteCompact(TTexteCompact&& A) noexcept : FValeur(std::exchange(A.FValeur, 0)) {}
    TTexteCompact& operator=(const TTexteCompact& A) noexcept
    {
        TTexteCompact copie(A);
        std::swap(FValeur, copie.FValeur);
        return *this;
    }
    TTexteCompact& operator=(TTexteCompact&& A) noexcept
    {
        std::swap(FValeur, A.FValeur);
        return *this;
    }
    TTexteCompact& operator=(const QString& ATexte) { return *this = TTexteCompact(ATexte); }
    ~TTexteCompact()
    {
        if (FValeur != 0)
            Relacher(FValeur);
    }

    // The text read from a file or a stream: set in the arena a table is being read into on
    // this thread (TPorteeLectureTextes, foundation/AreneTextes.h), or on its own outside a read.
    static TTexteCompact Lu(QStringView ATexte);
    // The same for a text read as its UTF-8 bytes: Lu(QString::fromUtf8(AOctets)), without the
    // detour through UTF-16 when the bytes are kept as they are.
    static TTexteCompact LuUtf8(QByteArrayView AOctets);

    // Decodes the characters: a new QString at every call.
    QString Texte() const;
    operator QString() const { return Texte(); }
    // The same into ACible, whose buffer an ASCII text reuses when ACible holds it alone (a
    // stored form written record after record allocates nothing).
    void CopierDans(QString& ACible) const;

    bool isEmpty() const noexcept { return FValeur == 0; }
    // The stored bytes: UTF-8, or UTF-16 for a text that is not valid UTF-16 (EstUtf8 false).
    QByteArrayView Octets() const noexcept;
    bool EstUtf8() const noexcept;

    friend bool operator==(const TTexteCompact& AGauche, const TTexteCompact& ADroite) noexcept
    {
        return AGauche.FValeur == ADroite.FValeur ||
               (AGauche.EstUtf8() == ADroite.EstUtf8() && AGauche.Octets() == ADroite.Octets());
    }
    friend bool operator==(const TTexteCompact& AGauche, const QString& ADroite) { return AGauche.Texte() == ADroite; }
    friend bool operator==(const TTexteCompact& AGauche, QStringView ADroite) { return AGauche.Texte() == ADroite; }

    // Bytes a block of the arena holds (a text of its own holds what it needs).
    static constexpr uint64_t TailleBloc = 64 * 1024;
    // Longer texts are kept on their own: they would leave too much of a block unused.
    static constexpr qsizetype TailleMaximaleDansBloc = 512;
    // Blocks alive now in the whole process (for the tests and the benchmarks).
    static int64_t NombreBlocsVivants();
    // The pages of the blocks freed since are given back to the system (a freed block waits,
    // its pages kept, for the next table read), as the allocator's are after a load.
    static void RendrePagesBlocsLibres() noexcept;

private:
    friend class TRemplissageTextesCompacts;
    friend class TOctetsCompacts;
    explicit TTexteCompact(uint64_t AValeur, int) noexcept : FValeur(AValeur) {}
    // A text of its own holding these bytes (UTF-8, or UTF-16 when not AUtf8).
    static TTexteCompact Isole(const char* AOctets, qsizetype ATaille, bool AUtf8);
    static void Retenir(uint64_t AValeur) noexcept;
    static void Relacher(uint64_t AValeur) noexcept;

    uint64_t FValeur = 0;
};
static_assert(sizeof(TTexteCompact) == 8);

// A byte string of a record held in eight bytes, stored as a compact text stores its UTF-8
// (a record's ciphered values: a loaded base holds two per user, and a QByteArray took 24 bytes
// in the record for 20 bytes of value): in a block of the arena a table is read into, or on its
// own. The same handle, counts and blocks as TTexteCompact; the bytes are whatever was given,
// never read as text. A change never writes into a block: it assigns new bytes, and the bytes
// a serialiser writes into (DonneesModifiables) are first made a string of this value's own.
class TOctetsCompacts
{
public:
    TOctetsCompacts() noexcept = default;
    // On its own; the empty string holds nothing.
    TOctetsCompacts(QByteArrayView AOctets) : FStockage(TTexteCompact::Isole(AOctets.data(), AOctets.size(), true)) {}
    TOctetsCompacts(const QByteArray& AOctets) : TOctetsCompacts(QByteArrayView(AOctets)) {}
    TOctetsCompacts& operator=(const QByteArray& AOctets) { return *this = TOctetsCompacts(AOctets); }

    // The bytes read from a file or a stream: set in the arena a table is being read into on
    // this thread (TPorteeLectureTextes), or on their own outside a read.
    static TOctetsCompacts Lu(QByteArrayView AOctets);

    QByteArrayView Octets() const noexcept { return FStockage.Octets(); }
    const char* constData() const noexcept { return Octets().data(); }
    qsizetype size() const noexcept { return Octets().size(); }
    bool isEmpty() const noexcept { return FStockage.isEmpty(); }
    const char* begin() const noexcept { return constData(); }
    const char* end() const noexcept { return constData() + size(); }

    // A copy of the bytes (what a QByteArray that outlives this value needs).
    QByteArray Copie() const { return Octets().toByteArray(); }
    operator QByteArray() const { return Copie(); }
    // The bytes seen as a QByteArray without a copy, for a call that reads them and keeps
    // nothing: valid only while this value holds them unchanged.
    QByteArray Vue() const { return isEmpty() ? QByteArray() : QByteArray::fromRawData(constData(), size()); }

    // Whether both hold the very same stored bytes (a copy of one another): equal without
    // reading them.
    bool MemeStockage(const TOctetsCompacts& AAutre) const noexcept
    {
        return FStockage.FValeur == AAutre.FStockage.FValeur;
    }
    friend bool operator==(const TOctetsCompacts& AGauche, const TOctetsCompacts& ADroite) noexcept
    {
        return AGauche.MemeStockage(ADroite) || AGauche.Octets() == ADroite.Octets();
    }
    friend bool operator==(const TOctetsCompacts& AGauche, const QByteArray& ADroite) noexcept
    {
        return AGauche.Octets() == QByteArrayView(ADroite);
    }

    // ATaille bytes that may be written, held by this value alone: the first ones kept, zeroes
    // past them; nil for 0 (the empty string). Copies made before keep the bytes they had.
    char* Redimensionner(qsizetype ATaille);
    // The same at the current size.
    char* DonneesModifiables() { return Redimensionner(size()); }

    void swap(TOctetsCompacts& AAutre) noexcept { std::swap(FStockage.FValeur, AAutre.FStockage.FValeur); }

private:
    friend class TRemplissageTextesCompacts;
    explicit TOctetsCompacts(TTexteCompact AStockage) noexcept : FStockage(std::move(AStockage)) {}
    TTexteCompact FStockage;
};
static_assert(sizeof(TOctetsCompacts) == 8);

// The filling of the blocks of one arena (TAreneTextes holds one): the block being filled and
// the short texts met lately. One thread fills it; the texts it gives go anywhere.
class TRemplissageTextesCompacts
{
public:
    TRemplissageTextesCompacts();
    ~TRemplissageTextesCompacts();
    TRemplissageTextesCompacts(const TRemplissageTextesCompacts&) = delete;
    TRemplissageTextesCompacts& operator=(const TRemplissageTextesCompacts&) = delete;

    // See TAreneTextes::PlacerCompact.
    TTexteCompact Placer(QStringView ATexte);
    // The same for a text already in UTF-8 that decodes and encodes back unchanged.
    TTexteCompact PlacerUtf8(QByteArrayView AOctets);
    // Bytes set the same way; they seldom recur (a ciphered value has its own seed), so they
    // are not looked for among the recent texts.
    TOctetsCompacts PlacerOctets(QByteArrayView AOctets);
    int32_t NombreBlocs() const { return FNombreBlocs; }

    // The filling TTexteCompact::Lu uses on this thread; answers the one it replaces.
    static TRemplissageTextesCompacts* EchangerCourant(TRemplissageTextesCompacts* ARemplissage);

private:
    struct TEtat;
    // AOctets (at most TailleMaximaleDansBloc) in the block being filled.
    TTexteCompact PlacerDansBloc(QByteArrayView AOctets);
    std::unique_ptr<TEtat> FEtat;
    int32_t FNombreBlocs = 0;
};

// A record field of this type: its comparer, serialiser (a string through the formatter, the
// same bytes as a QString field) and text are its attributes, listed with the serialisation
// routines.
template <>
struct DescriptionType<TTexteCompact>
{
    static constexpr bool Existe = true;
    static void Decrire(TTypeInfo& AInfo)
    {
        AInfo.Kind = TTypeKind::tkRecord;
        AInfo.Nom = QStringLiteral("TTexteCompact");
    }
};
ORV_ATTRIBUTS_TYPE_EXTERNES(TTexteCompact)

} // namespace orv
