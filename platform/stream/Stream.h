#pragma once
// Byte streams as the formatters, files and frames use them: a position, a size, reads and
// writes that answer how many bytes moved, and the Buffer forms that raise when short.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/GrandsBlocs.h"
#include "platform/rtl/Object.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace orv {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject
{
    ORV_CLASSE(TStream, TObject)
public:
    // Answer the number of bytes moved (0 at the end of the stream).
    virtual int32_t Read(void* ABuffer, int32_t ACount) = 0;
    virtual int32_t Write(const void* ABuffer, int32_t ACount) = 0;
    // Answers the new position.
    virtual int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) = 0;

    int64_t GetPosition() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t APosition) { Seek(APosition, TSeekOrigin::soBeginning); }
    virtual int64_t GetSize();
    virtual void SetSize(int64_t ATaille);
    // Bytes between the position and the end.
    int64_t Restant();

    // Raise EReadError / EWriteError when fewer bytes than asked moved.
    void ReadBuffer(void* ABuffer, int64_t ACount);
    void WriteBuffer(const void* ABuffer, int64_t ACount);
    void WriteBuffer(const QByteArray& AOctets) { WriteBuffer(AOctets.constData(), AOctets.size()); }

    // The position a seek leads to from APosition in a stream of ATaille bytes: never before
    // the start; past the end is allowed (a write there extends the stream, as with a file).
    static int64_t PositionApresSeek(int64_t APosition, int64_t ATaille, int64_t AOffset, TSeekOrigin AOrigin);

    // Copies ACount bytes from ASource's position (0: the whole of ASource from its start).
    // Answers the number of bytes copied; a short source raises EReadError.
    int64_t CopyFrom(TStream& ASource, int64_t ACount);

    // What to tell of the last write that moved fewer bytes than asked: a stream that knows
    // why (a full disk, a size limit) says so, and which file.
    virtual QString MessageEchecEcriture() const;
};

namespace orv_detail {
// Leaves the bytes a vector grows by unset: the stream sets them itself, or its caller fills
// them at once.
// A file read whole lies in huge pages (platform/rtl/GrandsBlocs.h).
template <class T>
struct AllocateurSansInitialisation : AllocateurGrandsBlocs<T>
{
    template <class U>
    struct rebind
    {
        using other = AllocateurSansInitialisation<U>;
    };
    AllocateurSansInitialisation() = default;
    template <class U>
    AllocateurSansInitialisation(const AllocateurSansInitialisation<U>&) noexcept
    {}
    template <class U>
    void construct(U* AAdresse) noexcept
    {
        ::new (static_cast<void*>(AAdresse)) U;
    }
    template <class U, class... A>
    void construct(U* AAdresse, A&&... AArguments)
    {
        ::new (static_cast<void*>(AAdresse)) U(std::forward<A>(AArguments)...);
    }
};
} // namespace orv_detail

// A stream over one growable block of memory.
class TMemoryStream : public TStream
{
    ORV_CLASSE(TMemoryStream, TStream)
public:
    TMemoryStream() = default;
    explicit TMemoryStream(const QByteArray& AOctets);
    ~TMemoryStream() override = default;

    int32_t Read(void* ABuffer, int32_t ACount) override;
    int32_t Write(const void* ABuffer, int32_t ACount) override;
    int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
    int64_t GetSize() override { return int64_t(Taille()); }
    // The bytes a stream grows by are zero.
    void SetSize(int64_t ATaille) override;
    // The same, the bytes it grows by left unset: for a caller that fills them at once (a copy
    // of a whole file).
    void SetSizeSansZeros(int64_t ATaille);

    void Clear();
    // The stream reads AOctets where they lie, holding a share of their block (no copy, its
    // position at the start): a received order of hundreds of MiB is read without being copied
    // first. A write, a size change or Memory() for writing first takes a copy of what it
    // keeps; Clear and a size of 0 let the block go without one.
    void Adopter(const QByteArray& AOctets);
    // Room kept for writes up to ACapacite bytes, so that a stream whose size is known roughly
    // in advance grows without moving its bytes.
    void SetCapacity(int64_t ACapacite);
    int64_t GetCapacity() const { return int64_t(FDonnees.capacity()); }
    uint8_t* Memory()
    {
        Posseder(Taille());
        return FDonnees.data();
    }
    const uint8_t* Memory() const { return Debut(); }
    QByteArray Octets() const
    {
        if (FAdopte)
            return FAdoptes;
        return QByteArray(reinterpret_cast<const char*>(FDonnees.data()), qsizetype(FDonnees.size()));
    }

private:
    const uint8_t* Debut() const
    {
        return FAdopte ? reinterpret_cast<const uint8_t*>(FAdoptes.constData()) : FDonnees.data();
    }
    size_t Taille() const { return FAdopte ? size_t(FAdoptes.size()) : FDonnees.size(); }
    // Before a change: the first AGardes bytes of an adopted block copied into the stream's own.
    void Posseder(size_t AGardes);

    std::vector<uint8_t, orv_detail::AllocateurSansInitialisation<uint8_t>> FDonnees;
    QByteArray FAdoptes;
    bool FAdopte = false;
    int64_t FPosition = 0;
};

} // namespace orv
