/*
 * Pins down how TMemoryStream keeps its size, position and bytes in step through writes, seeks,
 * resizes and copies. Octets() gives the whole content wherever the position stands, so most
 * checks compare against it. A stream can also adopt a QByteArray and share its block until the
 * first change forces a copy of its own.
 */
#include "platform/stream/Stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>

namespace orv {

TEST(Stream, MemoryStreamReadsWritesAndSeeks)
{
    TMemoryStream flux;
    flux.WriteBuffer("abcdef", 6);
    EXPECT_EQ(flux.GetSize(), 6);
    EXPECT_EQ(flux.GetPosition(), 6);
    flux.SetPosition(2);
    char tampon[8] = {};
    // From position 2 to size 6 only 4 bytes remain, so Read returns 4 of the 8 asked for. The
    // untouched zeros of the buffer end the string compared next.
    EXPECT_EQ(flux.Read(tampon, 8), 4);
    EXPECT_STREQ(tampon, "cdef");
    EXPECT_EQ(flux.Read(tampon, 8), 0);
    // Writing past the end extends the stream.
    flux.Seek(2, TSeekOrigin::soEnd);
    flux.WriteBuffer("z", 1);
    // Size 6, a gap of 2 and one written byte make 9. The gap starts at byte 6 and reads as zero.
    EXPECT_EQ(flux.GetSize(), 9);
    EXPECT_EQ(flux.Memory()[6], 0);
    flux.SetSize(3);
    // The position stood at 9; shrinking below it pulls it back to the new end.
    EXPECT_EQ(flux.GetPosition(), 3);
    EXPECT_EQ(flux.Octets(), QByteArray("abc"));
}

// The memory a stream keeps after shrinking still holds the old bytes: growing again, by size or
// by a write past the end, must show zeros, never them.
TEST(Stream, MemoryStreamGrowsWithZerosAfterShrinking)
{
    TMemoryStream flux;
    flux.SetCapacity(64);
    flux.WriteBuffer("abcdefgh", 8);
    flux.SetSize(2);
    flux.SetSize(5);
    EXPECT_EQ(flux.Octets(), QByteArray("ab\0\0\0", 5));
    flux.SetSize(1);
    flux.SetPosition(4);
    // The gap covers bytes 1 to 3, and byte 1 held 'b' before the shrink.
    flux.WriteBuffer("z", 1);
    EXPECT_EQ(flux.Octets(), QByteArray("a\0\0\0z", 5));
    EXPECT_GE(flux.GetCapacity(), 64);

    // Grown without zeros, the caller writes every byte itself.
    flux.SetSizeSansZeros(8);
    EXPECT_EQ(flux.GetSize(), 8);
    std::memcpy(flux.Memory(), "01234567", 8);
    EXPECT_EQ(flux.Octets(), QByteArray("01234567"));
}

TEST(Stream, AnAdoptedBlockIsReadWhereItLiesAndCopiedOnlyBeforeAChange)
{
    const QByteArray octets("abcdefgh", 8);
    TMemoryStream flux;
    flux.WriteBuffer("zz", 2);
    flux.Adopter(octets);
    // The const Memory() must be chosen here: the other one counts as a change and copies the
    // block.
    EXPECT_EQ(std::as_const(flux).Memory(), reinterpret_cast<const uint8_t*>(octets.constData()));
    EXPECT_EQ(flux.GetSize(), 8);
    EXPECT_EQ(flux.GetPosition(), 0);
    char lus[4] = {};
    flux.ReadBuffer(lus, 3);
    EXPECT_EQ(QByteArray(lus, 3), QByteArray("abc"));
    EXPECT_EQ(flux.Seek(-2, TSeekOrigin::soEnd), 6);
    EXPECT_EQ(flux.Read(lus, 4), 2);
    // Reading and seeking have not detached the block.
    EXPECT_EQ(flux.Octets().constData(), octets.constData());

    struct TypeCas
    {
        const char* Nom;
        std::function<void(TMemoryStream&)> Changer;
        QByteArray Attendus;
    };
    const TypeCas cas[] = {
        {"a write", [](TMemoryStream& F) { F.SetPosition(2); F.WriteBuffer("XY", 2); }, QByteArray("abXYefgh")},
        {"a shorter size", [](TMemoryStream& F) { F.SetSize(3); }, QByteArray("abc")},
        {"a larger size", [](TMemoryStream& F) { F.SetSize(10); }, QByteArray("abcdefgh\0\0", 10)},
        {"memory for writing", [](TMemoryStream& F) { F.Memory()[0] = 'A'; }, QByteArray("Abcdefgh")},
        {"a size of 0", [](TMemoryStream& F) { F.SetSizeSansZeros(0); }, QByteArray()},
        {"cleared", [](TMemoryStream& F) { F.Clear(); }, QByteArray()},
    };
    for (const TypeCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TMemoryStream change;
        change.Adopter(octets);
        c.Changer(change);
        EXPECT_EQ(change.Octets(), c.Attendus);
        // The adopted block is never written.
        EXPECT_EQ(octets, QByteArray("abcdefgh", 8));
        // An empty result has no bytes to copy, so only the others must have moved to a new block.
        if (!c.Attendus.isEmpty()) {
            EXPECT_NE(std::as_const(change).Memory(), reinterpret_cast<const uint8_t*>(octets.constData()));
        }
    }
}

TEST(Stream, ShortReadRaisesAndCopyFromCopiesTheWholeSource)
{
    TMemoryStream source(QByteArray("0123456789"));
    source.SetPosition(8);
    char tampon[4];
    // Two bytes remain and four are wanted: ReadBuffer throws where Read would return 2.
    EXPECT_THROW(source.ReadBuffer(tampon, 4), EReadError);

    TMemoryStream copie;
    // A count of 0 means the whole source from its start, whatever its position.
    EXPECT_EQ(copie.CopyFrom(source, 0), 10);
    EXPECT_EQ(copie.Octets(), QByteArray("0123456789"));
    source.SetPosition(5);
    // A nonzero count starts at the current position: 5 bytes remain for the 6 asked.
    EXPECT_THROW(copie.CopyFrom(source, 6), EReadError);
}

} // namespace orv
