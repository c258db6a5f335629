#include "platform/rtl/Assertions.h"

#include <gtest/gtest.h>

// gcc would also clone it for a constant argument; clang knows no noipa and does not clone.
#if defined(__clang__)
#define ORV_HORS_LIGNE [[gnu::noinline]]
#else
#define ORV_HORS_LIGNE [[gnu::noipa]]
#endif

namespace orv {

namespace {
void* GAdresseVue = nullptr;
int GPassages = 0;
void Relever(const QString&, const QString&, int32_t, void* AAdresse)
{
    GAdresseVue = AAdresse;
    ++GPassages;
}
// Kept out of line: each inlined copy would be an assertion of its own, at its own address.
ORV_HORS_LIGNE void Verifier(bool ACondition)
{
    ORV_ASSERT(ACondition, QStringLiteral("v"));
}
} // namespace

TEST(Assertions, StandardHandlerRaisesWithFileAndLine)
{
    try {
        ORV_ASSERT(1 + 1 == 3, QStringLiteral("calcul"));
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("calcul (")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("AssertionsTest.cpp, ligne ")));
    }
    try {
        ORV_ASSERT(false);
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Echec de l'assertion (")));
    }
    ORV_ASSERT(true, QStringLiteral("jamais"));
}

TEST(Assertions, AReplacedHandlerSeesOneAddressPerAssertion)
{
    TypeAssertErrorProc precedent = GetAssertErrorProc();
    SetAssertErrorProc(&Relever);
    Verifier(false);
    void* premiere = GAdresseVue;
    Verifier(false);
    EXPECT_EQ(GAdresseVue, premiere);
    ORV_ASSERT(false);
    EXPECT_NE(GAdresseVue, premiere);
    EXPECT_EQ(GPassages, 3);
    SetAssertErrorProc(precedent);
}

} // namespace orv
