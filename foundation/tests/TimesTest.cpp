#include "foundation/Times.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

struct TCasMot
{
    const char* Nom;
    const QString& (*Mot)();
    const char* Attendu;
};

// The separators of the user's settings are those of the fixed French settings.
const TCasMot CasMots[] = {
    {"heure-minute", &SeparateurHeureMinute, "."},
    {"heure locale", &SeparateurHeureLocal, ":"},
    {"décimal local", &SeparateurDecimalLocal, ","},
    {"minute", &SymboleMinute, "mn"},
    {"seconde", &SymboleSeconde, "s"},
};

// The program's start has run the unit's initialisation; a second start after an end gives the
// same words again.
TEST(Times, DurationWordsAreSetAtStartAndAgainAfterAnEnd)
{
    for (const TCasMot& c : CasMots) {
        EXPECT_EQ(c.Mot(), QString::fromUtf8(c.Attendu)) << c.Nom;
    }
    FinaliserUniteTimes();
    for (const TCasMot& c : CasMots) {
        EXPECT_TRUE(c.Mot().isEmpty()) << c.Nom;
    }
    InitialiserUniteTimes();
    for (const TCasMot& c : CasMots) {
        EXPECT_EQ(c.Mot(), QString::fromUtf8(c.Attendu)) << c.Nom;
    }
}

} // namespace
