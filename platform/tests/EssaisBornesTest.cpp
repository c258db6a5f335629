#include "platform/stream/EssaisBornes.h"
#include "platform/tests/HorlogeEssaisFactice.h"

#include <gtest/gtest.h>

namespace orv {

using namespace std::chrono_literals;

TEST(EssaisBornes, PausesGrowAndNeverWaitBeyondTheBound)
{
    struct Cas
    {
        std::chrono::milliseconds DureeEssai;
        std::vector<std::chrono::milliseconds> Pauses;
    };
    const Cas cas[] = {
        {0ms, {5ms, 10ms, 20ms, 40ms, 25ms}},
        {1ms, {5ms, 10ms, 20ms, 40ms, 20ms}},
        {30ms, {5ms, 10ms}},
        // The first attempt alone spent the bound: no pause at all.
        {150ms, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << "essai de " << c.DureeEssai.count() << " ms");
        THorlogeEssaisFactice horloge;
        const auto debut = horloge.Maintenant();
        TEssaisBornes essais;
        size_t tentatives = 0;
        do {
            ++tentatives;
            horloge.Avancer(c.DureeEssai);
        } while (essais.AttendreEssaiSuivant());
        EXPECT_EQ(horloge.Pauses, c.Pauses);
        EXPECT_EQ(tentatives, c.Pauses.size() + 1);
        EXPECT_LE(horloge.TotalPauses(), TEssaisBornes::AttenteMaximale);
        // Waiting ends within the bound; only the last attempt may run past it.
        EXPECT_LE(horloge.Maintenant() - debut, TEssaisBornes::AttenteMaximale + c.DureeEssai);
    }
}

} // namespace orv
