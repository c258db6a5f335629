/*
 * Checks the GUID type across its three forms: the compile-time literal, the 16 stored bytes and
 * the braced text. Valid texts have to survive conversion both ways, and malformed ones have to
 * raise EConvertError.
 */
#include "platform/com/Guid.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace orv {

TEST(Guid, LiteralKeepsWindowsLayoutAndTextForm)
{
    constexpr TGUID g = "{9F05F894-1D75-4419-9290-49726A62FAA8}"_guid;
    EXPECT_EQ(g.D1, 0x9F05F894u);
    EXPECT_EQ(g.D2, 0x1D75u);
    EXPECT_EQ(g.D3, 0x4419u);
    EXPECT_EQ(g.D4[0], 0x92);
    EXPECT_EQ(g.D4[7], 0xA8);
    auto octets = GUIDVersOctets(g);
    // The first three fields are stored low byte first, so 0x9F05F894 gives 94 F8 05 9F and 0x1D75
    // gives 75 1D, while the eight bytes of D4 keep the order of the text.
    const uint8_t attendus[16] = {0x94, 0xF8, 0x05, 0x9F, 0x75, 0x1D, 0x19, 0x44,
                                  0x92, 0x90, 0x49, 0x72, 0x6A, 0x62, 0xFA, 0xA8};
    EXPECT_EQ(0, memcmp(octets.data(), attendus, 16));
    EXPECT_EQ(GUIDDepuisOctets(attendus), g);
    EXPECT_EQ(GUIDToString(g), QStringLiteral("{9F05F894-1D75-4419-9290-49726A62FAA8}"));
}

TEST(Guid, ParsesLowerCaseAndRoundTrips)
{
    TGUID g = StringToGUID(QStringLiteral("{6aaf7ac2-78f7-4884-a0f7-a18f86661a73}"));
    // Parsing takes either case, but the text form is written in capitals.
    EXPECT_EQ(GUIDToString(g), QStringLiteral("{6AAF7AC2-78F7-4884-A0F7-A18F86661A73}"));
}

TEST(Guid, MalformedTextsRaiseConvertError)
{
    const char* mauvais[] = {
        "",
        "6AAF7AC2-78F7-4884-A0F7-A18F86661A73",    // no braces
        "{6AAF7AC2-78F7-4884-A0F7-A18F86661A7}",   // short
        "{6AAF7AC2-78F7-4884-A0F7-A18F86661A733}", // long
        "{6AAF7AC2_78F7-4884-A0F7-A18F86661A73}",  // wrong separator
        "{6AAF7AC2-78F7-4884-A0F7-A18F86661A7G}",  // not hexadecimal
        "{6AAF7AC2-78F7-4884-A0F7-A18F86661A73}x", // trailing text
    };
    for (const char* texte : mauvais) {
        SCOPED_TRACE(texte);
        // An accepted text reaches FAIL, which leaves the whole test at once; an exception of
        // another type escapes the catch and fails it too.
        try {
            StringToGUID(QString::fromLatin1(texte));
            FAIL() << "accepted";
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("n'est pas un GUID valide")));
        }
    }
}

} // namespace orv
