/*
 * Byte streams built on three primitives, Read, Write and Seek: the base class derives size,
 * remaining bytes, all-or-nothing transfers and copying from them. The memory stream keeps its
 * bytes either in its own vector or in an adopted QByteArray, and FAdopte tells which one counts.
 * Reads work on either, while operations that change the bytes or their room first call Posseder,
 * so that the adopted block is never written to. Positions may lie past the end; only a later
 * write fills the gap.
 */
#include "platform/stream/Stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace orv {

int64_t TStream::GetSize()
{
    // Measuring moves the position to the end, so it is noted first and put back afterwards.
    int64_t position = Seek(0, TSeekOrigin::soCurrent);
    int64_t taille = Seek(0, TSeekOrigin::soEnd);
    Seek(position, TSeekOrigin::soBeginning);
    return taille;
}

void TStream::SetSize(int64_t)
{
    throw EStreamError(QStringLiteral("Ce flux ne peut pas changer de taille"));
}

int64_t TStream::Restant()
{
    // A position past the end gives 0, not a negative count.
    return std::max<int64_t>(0, GetSize() - GetPosition());
}

void TStream::ReadBuffer(void* ABuffer, int64_t ACount)
{
    auto* octets = static_cast<uint8_t*>(ABuffer);
    while (ACount > 0) {
        // Read takes a 32-bit count, so larger requests go in pieces of at most 2^31 - 1 bytes.
        int32_t morceau = int32_t(std::min<int64_t>(ACount, std::numeric_limits<int32_t>::max()));
        int32_t lus = Read(octets, morceau);
        // A short read is not retried: it raises, and the bytes already read stay consumed.
        if (lus != morceau)
            throw EReadError();
        octets += lus;
        ACount -= lus;
    }
}

void TStream::WriteBuffer(const void* ABuffer, int64_t ACount)
{
    auto* octets = static_cast<const uint8_t*>(ABuffer);
    while (ACount > 0) {
        int32_t morceau = int32_t(std::min<int64_t>(ACount, std::numeric_limits<int32_t>::max()));
        int32_t ecrits = Write(octets, morceau);
        if (ecrits != morceau)
            throw EWriteError(MessageEchecEcriture());
        octets += ecrits;
        ACount -= ecrits;
    }
}

QString TStream::MessageEchecEcriture() const
{
    return SysUtils_RS_ErreurEcritureFlux();
}

int64_t TStream::PositionApresSeek(int64_t APosition, int64_t ATaille, int64_t AOffset, TSeekOrigin AOrigin)
{
    switch (AOrigin) {
    case TSeekOrigin::soBeginning: APosition = AOffset; break;
    case TSeekOrigin::soCurrent: APosition += AOffset; break;
    case TSeekOrigin::soEnd: APosition = ATaille + AOffset; break;
    }
    // In a stream of 10 bytes, soEnd with -3 gives 7, and with -12 gives -2, brought back to 0.
    return APosition < 0 ? 0 : APosition;
}

int64_t TStream::CopyFrom(TStream& ASource, int64_t ACount)
{
    if (ACount == 0) {
        ASource.SetPosition(0);
        ACount = ASource.GetSize();
    }
    int64_t total = ACount;
    // From memory, the bytes go as they lie, without passing through a buffer.
    auto* memoire = &ASource != this ? dynamic_cast<TMemoryStream*>(&ASource) : nullptr;
    // A source too short for the count goes through the loop below, whose ReadBuffer raises
    // EReadError after the full pieces before it have been written.
    if (memoire && ACount <= memoire->Restant()) {
        const int64_t position = memoire->GetPosition();
        WriteBuffer(memoire->Memory() + position, ACount);
        memoire->SetPosition(position + ACount);
        return total;
    }
    std::vector<uint8_t> tampon(size_t(std::min<int64_t>(std::max<int64_t>(ACount, 1), 64 * 1024)));
    while (ACount > 0) {
        int32_t morceau = int32_t(std::min<int64_t>(ACount, int64_t(tampon.size())));
        ASource.ReadBuffer(tampon.data(), morceau);
        WriteBuffer(tampon.data(), morceau);
        ACount -= morceau;
    }
    return total;
}

TMemoryStream::TMemoryStream(const QByteArray& AOctets)
{
    // Built from a range, the vector would copy through its allocator's construct one byte at
    // a time; every frame received is read through one of these.
    FDonnees.resize(size_t(AOctets.size()));
    if (!AOctets.isEmpty())
        std::memcpy(FDonnees.data(), AOctets.constData(), size_t(AOctets.size()));
}

void TMemoryStream::Adopter(const QByteArray& AOctets)
{
    FDonnees.clear();
    FAdoptes = AOctets;
    FAdopte = true;
    FPosition = 0;
}

void TMemoryStream::Posseder(size_t AGardes)
{
    if (!FAdopte)
        return;
    // Only what survives the change is copied: shrinking 100 adopted bytes to 40 copies 40.
    const size_t gardes = std::min(AGardes, size_t(FAdoptes.size()));
    FDonnees.resize(gardes);
    if (gardes > 0)
        std::memcpy(FDonnees.data(), FAdoptes.constData(), gardes);
    // Let go only after the copy, since the bytes were read from this block.
    FAdoptes = QByteArray();
    FAdopte = false;
}

int32_t TMemoryStream::Read(void* ABuffer, int32_t ACount)
{
    const size_t taille = Taille();
    // Also keeps the subtraction below from going negative when a seek went past the end.
    if (ACount <= 0 || FPosition >= int64_t(taille))
        return 0;
    int32_t n = int32_t(std::min<int64_t>(ACount, int64_t(taille) - FPosition));
    std::memcpy(ABuffer, Debut() + FPosition, size_t(n));
    FPosition += n;
    return n;
}

int32_t TMemoryStream::Write(const void* ABuffer, int32_t ACount)
{
    if (ACount <= 0)
        return 0;
    Posseder(Taille());
    const int64_t fin = FPosition + ACount;
    const size_t ancienne = FDonnees.size();
    if (fin > int64_t(ancienne)) {
        // The bytes grown by are not zeroed first: those written over need not be, and a gap
        // left by writing past the end reads as zeros, as in a file.
        FDonnees.resize(size_t(fin));
        // With 4 bytes held and the position at 6, writing 2 grows the stream to 8: bytes 4 and 5
        // are zeroed, 6 and 7 written.
        if (FPosition > int64_t(ancienne))
            std::memset(FDonnees.data() + ancienne, 0, size_t(FPosition) - ancienne);
    }
    std::memcpy(FDonnees.data() + FPosition, ABuffer, size_t(ACount));
    FPosition = fin;
    return ACount;
}

int64_t TMemoryStream::Seek(int64_t AOffset, TSeekOrigin AOrigin)
{
    FPosition = PositionApresSeek(FPosition, int64_t(Taille()), AOffset, AOrigin);
    return FPosition;
}

void TMemoryStream::SetSize(int64_t ATaille)
{
    // Taken before the resize, which changes it; a negative size raises in the next call, before
    // the unsigned comparison.
    const size_t ancienne = Taille();
    SetSizeSansZeros(ATaille);
    if (size_t(ATaille) > ancienne)
        std::memset(FDonnees.data() + ancienne, 0, size_t(ATaille) - ancienne);
}

void TMemoryStream::SetSizeSansZeros(int64_t ATaille)
{
    if (ATaille < 0)
        throw EStreamError(QStringLiteral("Taille de flux négative"));
    Posseder(size_t(ATaille));
    FDonnees.resize(size_t(ATaille));
    if (FPosition > ATaille)
        FPosition = ATaille;
}

void TMemoryStream::SetCapacity(int64_t ACapacite)
{
    Posseder(Taille());
    if (ACapacite > int64_t(FDonnees.capacity()))
        FDonnees.reserve(size_t(ACapacite));
}

void TMemoryStream::Clear()
{
    FAdoptes = QByteArray();
    FAdopte = false;
    FDonnees.clear();
    // clear() alone would keep the vector's capacity.
    FDonnees.shrink_to_fit();
    FPosition = 0;
}

} // namespace orv
