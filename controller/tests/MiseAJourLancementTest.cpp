#include "controller/ApplicationControleur.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// A service must never replace itself nor wait for someone to answer the update's questions; on
// the desktop, an installation handed over ends the launch, and anything else lets it go on.
TEST(MiseAJourLancementTest, OnlyTheDesktopAsksAndOnlyAnInstallationStopsTheLaunch)
{
    struct Cas
    {
        bool Service;
        bool Branchee;
        bool Installee;
        bool AppelAttendu;
        bool ArretAttendu;
    };
    const Cas cas[] = {
        {false, true, true, true, true},   {false, true, false, true, false},   {true, true, true, false, false},
        {true, true, false, false, false}, {false, false, false, false, false}, {true, false, false, false, false},
    };
    for (const Cas& c : cas) {
        int appels = 0;
        const bool installee = c.Installee;
        TypeMiseAJourAuLancement precedente =
            DefinirMiseAJourAuLancement(c.Branchee ? TypeMiseAJourAuLancement([&appels, installee] {
                ++appels;
                return installee;
            })
                                                   : TypeMiseAJourAuLancement());
        EXPECT_EQ(MiseAJourInstalleeAuLancement(c.Service), c.ArretAttendu) << c.Service << c.Branchee << c.Installee;
        EXPECT_EQ(appels, c.AppelAttendu ? 1 : 0) << c.Service << c.Branchee << c.Installee;
        DefinirMiseAJourAuLancement(std::move(precedente));
    }
}

} // namespace
} // namespace orv
