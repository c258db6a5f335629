/*
 * Checks the MD5, SHA-1 and SHA-256 functions against published digests, over memory blocks,
 * ordinary streams and memory streams, which must agree with one another. Two stream doubles
 * record how the hashing reads: one notes the size of each read and can fail at a chosen one, the
 * other counts reads that should not happen. The remaining tests cover the hexadecimal forms, the
 * refusal of a wrong digest size, and the rule that a stream is hashed from its start whatever its
 * position, which is then restored even after an error.
 */
#include "foundation/Hachage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace orv {

namespace {

QByteArray Repeter(const char* AMotif, int AFois)
{
    return QByteArray(AMotif).repeated(AFois);
}

// A stream that is not a memory stream: reads go through Read, whose sizes it records; it
// can fail at a given read.
class TFluxEssai : public TStream
{
public:
    explicit TFluxEssai(QByteArray AOctets) : FOctets(std::move(AOctets)) {}

    int32_t Read(void* ABuffer, int32_t ACount) override
    {
        // The size asked for is recorded, not the size delivered, and before the failure check, so
        // a failing read is counted too.
        Lectures.push_back(ACount);
        // The number counts from 1. Lectures holds at least one entry by now, so the default 0
        // matches no read and means that none fails.
        if (int(Lectures.size()) == EchecALaLecture)
            throw EReadError();
        // At the end the remainder is 0, and past the end it is negative; the max turns both into
        // a read of 0 bytes. With 40003 bytes and the position at 32768, a request for 16384
        // delivers 7235.
        int32_t n = int32_t(std::max<int64_t>(0, std::min<int64_t>(ACount, FOctets.size() - FPosition)));
        std::memcpy(ABuffer, FOctets.constData() + FPosition, size_t(n));
        FPosition += n;
        return n;
    }
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override
    {
        // Any origin other than the beginning or the current position counts from the end. The
        // result is not bounded, which is why Read has to cope with a position past the end.
        int64_t base = AOrigin == TSeekOrigin::soBeginning ? 0
                       : AOrigin == TSeekOrigin::soCurrent ? FPosition
                                                           : FOctets.size();
        FPosition = base + AOffset;
        return FPosition;
    }

    std::vector<int32_t> Lectures;
    int EchecALaLecture = 0;

private:
    QByteArray FOctets;
    int64_t FPosition = 0;
};

// A memory stream whose reads are counted: the digest must not go through them.
class TFluxMemoireCompte : public TMemoryStream
{
public:
    using TMemoryStream::TMemoryStream;
    // The override still delivers the bytes, so a digest made through reads would be right and the
    // counter alone would give it away.
    int32_t Read(void* ABuffer, int32_t ACount) override
    {
        ++Lectures;
        return TMemoryStream::Read(ABuffer, ACount);
    }
    int Lectures = 0;
};

struct VecteurEmpreinte
{
    TypeAlgorithmeHachage Algorithme;
    QByteArray Donnees;
    const char* Attendu;
};

// Sizes in bytes, written out here so that the buffers of the test do not depend on the code under
// test.
int TailleEmpreinte(TypeAlgorithmeHachage AAlgorithme)
{
    switch (AAlgorithme) {
    case TypeAlgorithmeHachage::ahMd5: return 16;
    case TypeAlgorithmeHachage::ahSha1: return 20;
    case TypeAlgorithmeHachage::ahSha256: return 32;
    }
    return 0;
}

} // namespace

TEST(Hachage, PublishedVectorsForBlocksAndChunkedStreams)
{
    // This text is 56 bytes long. With the padding byte and the 8-byte length it no longer fits
    // one 64-byte block, so the padding spills into a second one.
    const QByteArray alphabet = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    const std::vector<VecteurEmpreinte> vecteurs = {
        // RFC 1321
        {TypeAlgorithmeHachage::ahMd5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {TypeAlgorithmeHachage::ahMd5, "a", "0cc175b9c0f1b6a831c399e269772661"},
        {TypeAlgorithmeHachage::ahMd5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {TypeAlgorithmeHachage::ahMd5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {TypeAlgorithmeHachage::ahMd5, "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {TypeAlgorithmeHachage::ahMd5, Repeter("1234567890", 8), "57edf4a22be3c955ac49da2e2107b67a"},
        // FIPS 180 examples
        {TypeAlgorithmeHachage::ahSha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {TypeAlgorithmeHachage::ahSha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {TypeAlgorithmeHachage::ahSha1, alphabet, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {TypeAlgorithmeHachage::ahSha1, Repeter("a", 1000000), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {TypeAlgorithmeHachage::ahSha256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {TypeAlgorithmeHachage::ahSha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {TypeAlgorithmeHachage::ahSha256, alphabet, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {TypeAlgorithmeHachage::ahSha256, Repeter("a", 1000000),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& v : vecteurs) {
        // Names the expected digest in the failure messages, as the loop would not otherwise say
        // which vector failed.
        SCOPED_TRACE(v.Attendu);
        int taille = TailleEmpreinte(v.Algorithme);
        QByteArray bloc(taille, '\0');
        CalculerEmpreinte(v.Algorithme, v.Donnees, taille, bloc.data());
        EXPECT_EQ(bloc.toHex(), QByteArray(v.Attendu));

        TFluxEssai flux(v.Donnees);
        QByteArray parFlux(taille, '\0');
        // The stream function takes the buffer before the size, the block function the size before
        // the buffer.
        CalculerEmpreinteFlux(v.Algorithme, flux, parFlux.data(), taille);
        EXPECT_EQ(parFlux, bloc);

        TMemoryStream memoire(v.Donnees);
        QByteArray parMemoire(taille, '\0');
        CalculerEmpreinteFlux(v.Algorithme, memoire, parMemoire.data(), taille);
        EXPECT_EQ(parMemoire, bloc);

        // The frames' digest takes a path of its own, without the provider's context.
        if (v.Algorithme == TypeAlgorithmeHachage::ahMd5) {
            const TGUID direct = CalculerEmpreinteMd5(v.Donnees.constData(), v.Donnees.size());
            // The raw memory of the TGUID is compared, so the digest must lie in it byte for byte,
            // without regard to the byte order of its integer fields.
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&direct), sizeof(direct)), bloc);
        }
    }
}

TEST(Hachage, TextsAreHashedAsUtf8AndShownInUpperCaseHexadecimal)
{
    EXPECT_EQ(EmpreinteMd5VersHexa(CalculerEmpreinteMd5Chaine(QStringLiteral("abc"))),
              QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    // "é" is hashed as its two UTF-8 bytes C3 A9, not as UTF-16 or Latin-1.
    EXPECT_EQ(EmpreinteMd5VersHexa(CalculerEmpreinteMd5Chaine(QStringLiteral("é"))),
              QStringLiteral("66DDCD97CFDEABB2F6FB8A999B4BC76F"));
    EXPECT_EQ(CalculerEmpreinteMd5Chaine(QStringLiteral("é")), CalculerEmpreinteMd5("\xC3\xA9", 2));

    TypeEmpreinteSha256 sha = CalculerEmpreinteSha256Chaine(QStringLiteral("abc"));
    QString hexa = EmpreinteSha256VersHexa(sha);
    EXPECT_EQ(hexa, QStringLiteral("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
    // The round trip needs the upper-case form; the next test shows that the same text in lower
    // case is refused.
    EXPECT_EQ(HexaVersEmpreinteSha256(hexa), sha);

    TypeEmpreinteSha1 sha1;
    CalculerEmpreinte(TypeAlgorithmeHachage::ahSha1, QStringLiteral("abc"), 20, sha1.Valeur.data());
    EXPECT_EQ(EmpreinteSha1VersHexa(sha1), QStringLiteral("A9993E364706816ABA3E25717850C26C9CD0D89D"));
    TypeEmpreinteSha1 autre = sha1;
    EXPECT_TRUE(autre == sha1);
    // One bit changed in the last of the 20 bytes must be enough to make the values differ, which
    // a comparison that stopped early would miss.
    autre.Valeur[19] ^= 1;
    EXPECT_TRUE(autre != sha1);
}

TEST(Hachage, BadHexadecimalTextRaisesConvertError)
{
    const QString bon = QStringLiteral("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    // In turn: right digits in lower case, one digit short, one too many, a letter beyond F in the
    // middle, and no text at all.
    for (const QString& texte :
         {bon.toLower(), bon.left(63), bon + QStringLiteral("0"), QString(bon).replace(10, 1, u'G'), QString()}) {
        SCOPED_TRACE(texte.toStdString());
        try {
            HexaVersEmpreinteSha256(texte);
            // ADD_FAILURE lets the loop go on to the next text, where FAIL would leave the test.
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Valeur héxadécimale incorrecte"));
        }
    }
}

TEST(Hachage, AValueOfAnotherSizeRaisesAndWritesNothing)
{
    // A SHA-1 digest takes 20 bytes, so one size is too small and the other too large; a size that
    // is merely big enough must be refused too.
    for (int attendu : {16, 32}) {
        // The buffer is larger than any of the sizes involved and filled with a marker, so even a
        // partial write before the exception would show.
        QByteArray sortie(64, '\x5A');
        try {
            CalculerEmpreinte(TypeAlgorithmeHachage::ahSha1, QByteArray("abc"), attendu, sortie.data());
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("La valeur de hachage n'a pas la taille attendue"));
        }
        EXPECT_EQ(sortie, QByteArray(64, '\x5A'));
    }
}

TEST(Hachage, StreamIsHashedWholeInChunksAndItsPositionKept)
{
    const QByteArray donnees = Repeter("0123456789abcdef", 2500) + "xyz"; // 40003 bytes
    const TGUID attendu = CalculerEmpreinteMd5(donnees.constData(), donnees.size());

    TFluxEssai flux(donnees);
    // Starting in the middle shows that the digest covers the bytes before the position as well; a
    // hash of the remainder alone would differ from attendu.
    flux.SetPosition(12345);
    EXPECT_EQ(CalculerEmpreinteMd5Flux(flux), attendu);
    EXPECT_EQ(flux.GetPosition(), 12345);
    // The last request is for the 7235 bytes left, not for a full chunk, and no further read is
    // made to discover the end.
    EXPECT_EQ(flux.Lectures, (std::vector<int32_t>{16384, 16384, 40003 - 2 * 16384}));

    // A failing read lets its error through and still puts the position back.
    TFluxEssai enEchec(donnees);
    enEchec.SetPosition(777);
    // Failing at the second read means that 16384 bytes have already been consumed, so the
    // position has really moved and must be brought back to 777.
    enEchec.EchecALaLecture = 2;
    EXPECT_THROW(CalculerEmpreinteMd5Flux(enEchec), EReadError);
    EXPECT_EQ(enEchec.GetPosition(), 777);

    // A memory stream is hashed over its memory, from its start, without reads.
    TFluxMemoireCompte memoire(donnees);
    memoire.SetPosition(30000);
    EXPECT_EQ(CalculerEmpreinteMd5Flux(memoire), attendu);
    EXPECT_EQ(memoire.GetPosition(), 30000);
    EXPECT_EQ(memoire.Lectures, 0);

    // An empty stream is valid input and gives the MD5 of the empty message, the first vector
    // above.
    TMemoryStream vide;
    EXPECT_EQ(EmpreinteMd5VersHexa(CalculerEmpreinteMd5Flux(vide)), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
}

} // namespace orv
