// Whether the loop's thread counts as short of processors, on a clock and a time waited the test
// moves: a window's share past a tenth makes it short for a second, and a thread with no figures
// never is.

#include "network/AttenteProcesseur.h"

#include "platform/rtl/Threads.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace orv {

namespace {

constexpr int64_t Ms = 1'000'000;

struct TPas
{
    // Moved before the question.
    int64_t HorlogeMs;
    int64_t AttenteMs;
    bool Court;
    // The figure cannot be read at this question (the time waited still moves).
    bool Illisible = false;
};

} // namespace

TEST(AttenteProcesseur, AWindowPastATenthWaitedIsShortForASecond)
{
    const struct
    {
        const char* Nom;
        std::vector<TPas> Pas;
    } cas[] = {
        {"the first question only starts a window", {{0, 0, false}, {50, 50, false}}},
        {"a tenth is not short, more is",
         {{0, 0, false}, {100, 10, false}, {100, 11, true}}},
        {"short for a second after the window, then no more",
         {{0, 0, false}, {100, 50, true}, {500, 0, true}, {499, 0, true}, {1, 0, false}}},
        {"a window's share counts over all of it, however long nobody asked",
         {{0, 0, false}, {10'000, 900, false}, {100, 20, true}}},
        {"questions within a window read nothing new",
         {{0, 0, false}, {60, 0, false}, {30, 90, false}, {10, 0, true}}},
        {"after a figure that could not be read, a window starts afresh",
         {{0, 0, false}, {100, 8, false, true}, {100, 8, false}, {100, 8, false}}},
        {"a figure that could not be read leaves a short thread short",
         {{0, 0, false}, {100, 50, true}, {100, 0, true, true}, {100, 0, true}}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        int64_t horloge = 5'000 * Ms, attente = 123 * Ms;
        bool illisible = false;
        TAttenteProcesseur mesure([&] { return illisible ? int64_t(-1) : attente; }, [&] { return horloge; });
        for (size_t i = 0; i < c.Pas.size(); ++i) {
            horloge += c.Pas[i].HorlogeMs * Ms;
            attente += c.Pas[i].AttenteMs * Ms;
            illisible = c.Pas[i].Illisible;
            EXPECT_EQ(mesure.Court(), c.Pas[i].Court) << "step " << i;
        }
    }
}

TEST(AttenteProcesseur, AThreadWithNoFiguresIsNeverShort)
{
    int64_t horloge = 0;
    TAttenteProcesseur mesure([] { return int64_t(-1); }, [&] { return horloge; });
    for (int i = 0; i < 5; ++i) {
        horloge += 200 * Ms;
        EXPECT_FALSE(mesure.Court()) << i;
    }
}

TEST(AttenteProcesseur, TheSystemsFigureForTheCallingThreadNeverGoesBack)
{
    const int64_t avant = AttenteProcesseurFilCourantNs();
    if (avant < 0) {
        GTEST_SKIP() << "the system keeps no scheduling figures per thread";
    }
    EXPECT_GE(AttenteProcesseurFilCourantNs(), avant);
}

} // namespace orv
