#include "platform/stream/Stream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orv {

TEST(Stream, MemoryStreamReadsWritesAndSeeks)
{
    TMemoryStream flux;
    flux.WriteBuffer("abcdef", 6);
    EXPECT_EQ(flux.GetSize(), 6);
    EXPECT_EQ(flux.GetPosition(), 6);
    flux.SetPosition(2);
    char tampon[8] = {};
    EXPECT_EQ(flux.Read(tampon, 8), 4);
    EXPECT_STREQ(tampon, "cdef");
    EXPECT_EQ(flux.Read(tampon, 8), 0);
    // Writing past the end extends the stream.
    flux.Seek(2, TSeekOrigin::soEnd);
    flux.WriteBuffer("z", 1);
    EXPECT_EQ(flux.GetSize(), 9);
    EXPECT_EQ(flux.Memory()[6], 0);
    flux.SetSize(3);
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
    flux.WriteBuffer("z", 1);
    EXPECT_EQ(flux.Octets(), QByteArray("a\0\0\0z", 5));
    EXPECT_GE(flux.GetCapacity(), 64);

    // Grown without zeros, the caller writes every byte itself.
    flux.SetSizeSansZeros(8);
    EXPECT_EQ(flux.GetSize(), 8);
    std::memcpy(flux.Memory(), "01234567", 8);
    EXPECT_EQ(flux.Octets(), QByteArray("01234567"));
}

TEST(Stream, ShortReadRaisesAndCopyFromCopiesTheWholeSource)
{
    TMemoryStream source(QByteArray("0123456789"));
    source.SetPosition(8);
    char tampon[4];
    EXPECT_THROW(source.ReadBuffer(tampon, 4), EReadError);

    TMemoryStream copie;
    EXPECT_EQ(copie.CopyFrom(source, 0), 10);
    EXPECT_EQ(copie.Octets(), QByteArray("0123456789"));
    source.SetPosition(5);
    EXPECT_THROW(copie.CopyFrom(source, 6), EReadError);
}

} // namespace orv
