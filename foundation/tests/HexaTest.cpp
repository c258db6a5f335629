/*
 * Checks that bytes are written as upper-case hexadecimal and read back strictly, with a variant
 * that returns false on bad text and one that raises EConvertError.
 */
#include "foundation/Hexa.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace orv {

using namespace Qt::StringLiterals;

TEST(Hexa, EncodingAndStrictDecoding)
{
    const uint8_t octets[] = {0x00, 0x0A, 0xFF, 0x5C};
    EXPECT_EQ(OctetsVersHexa(octets, 4), u"000AFF5C"_s);
    EXPECT_TRUE(OctetsVersHexa(octets, 0).isEmpty());

    std::array<uint8_t, 4> lu{};
    EXPECT_TRUE(EssayerHexaVersOctets(u"000AFF5C"_s, lu.data(), 4));
    EXPECT_EQ(lu, (std::array<uint8_t, 4>{0x00, 0x0A, 0xFF, 0x5C}));
    EXPECT_TRUE(EssayerHexaVersOctets(QString(), lu.data(), 0));

    // The text must have exactly two upper-case digits per byte: "0A0" is too short for 2 bytes,
    // as is "0A", while a lower-case digit, a space and a negative count are refused too.
    const struct
    {
        QString Texte;
        int Nombre;
    } refuses[] = {{u"0a"_s, 1}, {u"0A0"_s, 2}, {u"0A"_s, 2}, {u"0G"_s, 1}, {u" 0A"_s, 1}, {u"0A"_s, -1}};
    for (const auto& c : refuses) {
        EXPECT_FALSE(EssayerHexaVersOctets(c.Texte, lu.data(), c.Nombre)) << c.Texte.toStdString();
    }

    uint8_t un = 0;
    EXPECT_TRUE(EssayerHexaVersOctets(u"0A"_s, &un, 1));
    EXPECT_EQ(un, 10);
    // The bytes before the bad digit are already written.
    lu = {};
    // "12" is decoded into lu[0] before the x is met, so a caller must not count on an untouched
    // buffer after a refusal.
    EXPECT_FALSE(EssayerHexaVersOctets(u"12x4"_s, lu.data(), 2));
    EXPECT_EQ(lu[0], 0x12);

    try {
        HexaVersOctets(u"zz"_s, &un, 1);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"Valeur héxadécimale incorrecte"_s);
    }
}

} // namespace orv
