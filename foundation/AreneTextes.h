#pragma once
// Texts and byte strings read in bulk (a table loaded from its file) kept side by side in a few
// large blocks instead of one heap block each: a block of its own costs a text its allocation
// header, Qt's array header and the allocator's rounding, which for the short texts of a record
// (names, phone numbers, logins) is more than the text itself.
//
// Every text placed here is an ordinary QString (or QByteArray) whose characters sit inside a
// block shared with its neighbours; the block's own counted header counts every value placed in
// it, so a block lives until its last value and the values it still holds go, whatever outlives
// the arena (records, their copies, clones of a transaction, other threads: the count is
// atomic). A value changed later detaches as any shared Qt value does and gets a block of its
// own; a value that becomes the only one left in its block may grow in place, which touches no
// other live value, since there is none.
//
// QString::isSharedWith compares blocks, so it answers true for two different texts of one
// block: equality is operator== (QByteArray::isSharedWith compares the bytes' place and length,
// which stays exact).
//
// The text fields of records that keep their texts in their stored form (TTexteCompact,
// foundation/TexteCompact.h) are placed by PlacerCompact, in blocks of their own kind that count
// the handles pointing into them the same way.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include "foundation/TexteCompact.h"

#include <cstdint>

namespace orv {

class TAreneTextes
{
public:
    TAreneTextes() = default;
    TAreneTextes(const TAreneTextes&) = delete;
    TAreneTextes& operator=(const TAreneTextes&) = delete;
    // The blocks stay as long as values placed in them do.
    ~TAreneTextes() = default;

    // Larger values keep a block of their own: they would leave too much of a block unused.
    static constexpr qsizetype TailleMaximaleValeur = 512;
    // The first block is small so that a short table wastes little; each next one doubles up
    // to the largest.
    static constexpr qsizetype TaillePremierBloc = 4 * 1024;
    static constexpr qsizetype TailleMaximaleBloc = 256 * 1024;

    // The same characters, held by the arena; an empty, null or long text is answered as it is.
    QString Placer(const QString& ATexte);
    QByteArray Placer(const QByteArray& AOctets);
    // The text in UTF-8, held by the arena; a short text met lately is shared with its earlier
    // copy. An empty text is the empty handle; a long one, or one that is not valid UTF-16,
    // gets a text of its own.
    TTexteCompact PlacerCompact(QStringView ATexte) { return FCompacts.Placer(ATexte); }

    // Bytes of blocks made so far (for the benchmarks and the tests).
    int64_t OctetsReserves() const
    {
        return FOctetsReserves + int64_t(FCompacts.NombreBlocs()) * int64_t(TTexteCompact::TailleBloc);
    }
    int32_t NombreBlocs() const { return FNombreBlocs + FCompacts.NombreBlocs(); }

private:
    // Texts and bytes fill blocks of their own kind: a block's capacity counts its elements,
    // which Qt reads with the element size of the value that holds the block.
    template <class TValeur>
    struct TBlocs
    {
        // The block being filled, held by an empty value, so that the arena's own hold on it is
        // counted as the placed values are; the elements of it already used.
        TValeur Bloc;
        qsizetype Utilises = 0;
        qsizetype TailleProchainBloc = TaillePremierBloc;
    };
    template <class TValeur>
    TValeur PlacerDans(TBlocs<TValeur>& ABlocs, const TValeur& AValeur);

    TBlocs<QString> FTextes;
    TBlocs<QByteArray> FOctets;
    TRemplissageTextesCompacts FCompacts;

    friend class TPorteeLectureTextes;
    int64_t FOctetsReserves = 0;
    int32_t FNombreBlocs = 0;
};

// The arena a table being read on this thread puts the texts it reads in (TTexteCompact::Lu),
// for the scope's life; the scopes nest, and nil puts them on their own.
class TPorteeLectureTextes
{
public:
    explicit TPorteeLectureTextes(TAreneTextes* AArene)
        : FPrecedent(TRemplissageTextesCompacts::EchangerCourant(AArene ? &AArene->FCompacts : nullptr))
    {}
    ~TPorteeLectureTextes() { TRemplissageTextesCompacts::EchangerCourant(FPrecedent); }
    TPorteeLectureTextes(const TPorteeLectureTextes&) = delete;
    TPorteeLectureTextes& operator=(const TPorteeLectureTextes&) = delete;

private:
    TRemplissageTextesCompacts* FPrecedent;
};

} // namespace orv
