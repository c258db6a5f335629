#pragma once
// A text field of a record held in eight bytes, its characters in UTF-8 (the form the files and
// frames carry them in), decoded to a QString each time it is read. A loaded table holds many
// short texts that are seldom read: as QStrings each took 24 bytes in the record and two bytes
// per character in a block of its own; here each takes 8 bytes in the record and, in the
// arena a table is read into (foundation/AreneTextes.h), a 2-byte length and one byte per
// ASCII character.
//
// The handle is 0 for the empty text (a record zeroed holds empty texts and costs nothing
// more). Otherwise it points either into a block of the arena, the block's counted header
// found by rounding the address down to the block size, or, with its lowest bit set, at a
// text of its own (a text assigned later, a long one). Every copy counts one more in the
// block or in the text (atomically: copies live on other threads as QStrings do) and the last
// one frees it. A change never writes into a block: it assigns a new text.
//
// Null and empty are one value. A text whose UTF-16 is not valid (a lone half of a surrogate
// pair) would not come back from UTF-8 as it went in: it is kept as its UTF-16, on its own.
// Equality compares the stored bytes, which for valid texts is the equality of their
// characters. Reading decodes: where a loop reads a field many times, take the QString once.

#include "platform/rtti/TypeInfo.h"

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

private:
    friend class TRemplissageTextesCompacts;
    explicit TTexteCompact(uint64_t AValeur, int) noexcept : FValeur(AValeur) {}
    // A text of its own holding these bytes (UTF-8, or UTF-16 when not AUtf8).
    static TTexteCompact Isole(const char* AOctets, qsizetype ATaille, bool AUtf8);
    static void Retenir(uint64_t AValeur) noexcept;
    static void Relacher(uint64_t AValeur) noexcept;

    uint64_t FValeur = 0;
};
static_assert(sizeof(TTexteCompact) == 8);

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
    int32_t NombreBlocs() const { return FNombreBlocs; }

    // The filling TTexteCompact::Lu uses on this thread; answers the one it replaces.
    static TRemplissageTextesCompacts* EchangerCourant(TRemplissageTextesCompacts* ARemplissage);

private:
    struct TEtat;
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
