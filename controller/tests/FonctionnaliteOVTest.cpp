// The product's feature switches: the debug options force two of them on, and the country is the
// process's one, Italy after start-up.

#include "controller/FonctionnaliteOV.h"
#include "serialisation/OptionsInternes.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

TEST(FonctionnaliteOV, TheDebugOptionsForceTheirSwitchesOn)
{
    // The options belong to the whole process, so they are saved here and put back at the end for
    // the tests that follow.
    const TypeOptionsDebug avant = OptionsDebug;
    struct Cas
    {
        bool Option;
        bool Champ;
        bool Attendu;
    };
    // The expected value is option OR field: an option that is off leaves the field's own value,
    // and one that is on wins over a field set to false.
    const Cas cas[] = {{false, false, false}, {false, true, true}, {true, false, true}, {true, true, true}};
    for (const Cas& c : cas) {
        OptionsDebug.AvecPanneauLumineux = c.Option;
        OptionsDebug.AvecDemandeReservation = c.Option;
        TFonctionnaliteOV f;
        f.SetGestionPanneauLumineux(c.Champ);
        f.SetGestionDemandeReservation(c.Champ);
        EXPECT_EQ(f.GestionPanneauLumineux(), c.Attendu) << c.Option << c.Champ;
        EXPECT_EQ(f.GestionDemandeReservation(), c.Attendu) << c.Option << c.Champ;
    }
    OptionsDebug = avant;
}

// No country is set here, so a test that changes it has to put the old one back, or this one
// fails.
TEST(FonctionnaliteOV, TheCountryIsTheProcesssOne)
{
    EXPECT_EQ(TFonctionnaliteOV().VersionPays(), TypePaysDistribution::ITALIE);
    EXPECT_EQ(GetCodeLanguePaysDistribution(), QStringLiteral("it"));
    EXPECT_TRUE(TFonctionnaliteOV().ObligationSuiviPublicationHTML());
}

} // namespace
