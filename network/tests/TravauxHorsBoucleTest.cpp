// Work taken off the loop thread: the sequels run on the thread that turns the socket loop, in
// the order the work ended, with what the work raised; a runner that goes runs none afterwards.

#include "network/TravauxHorsBoucle.h"

#include "platform/net/BoucleSockets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace orv {

namespace {

// Turns the loop until APret holds or a few seconds have passed.
template <class F>
bool TournerTravauxJusqua(F APret)
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!APret() && std::chrono::steady_clock::now() < limite)
        TBoucleSockets::Instance().Traiter(5);
    return APret();
}

} // namespace

TEST(TravauxHorsBoucle, SequelsRunOnTheLoopThreadWithWhatTheWorkRaised)
{
    TTravauxHorsBoucle travaux(2);
    const std::thread::id boucle = std::this_thread::get_id();
    std::atomic<int> ailleurs{0};
    int suites = 0, echecs = 0;
    for (int i = 0; i < 20; ++i)
        travaux.Soumettre(
            [&, i] {
                if (std::this_thread::get_id() != boucle)
                    ++ailleurs;
                if (i % 5 == 0)
                    throw std::runtime_error("raté");
            },
            [&](std::exception_ptr AEchec) {
                EXPECT_EQ(std::this_thread::get_id(), boucle);
                ++suites;
                if (AEchec) {
                    ++echecs;
                    EXPECT_THROW(std::rethrow_exception(AEchec), std::runtime_error);
                }
            });
    EXPECT_EQ(travaux.EnCours(), 20u);
    ASSERT_TRUE(TournerTravauxJusqua([&] { return suites == 20; }));
    EXPECT_EQ(ailleurs, 20);
    EXPECT_EQ(echecs, 4);
    EXPECT_EQ(travaux.EnCours(), 0u);
}

TEST(TravauxHorsBoucle, AGoneRunnerNeverRunsASequel)
{
    bool suite = false;
    std::atomic<bool> fait{false};
    {
        TTravauxHorsBoucle travaux(1);
        travaux.Soumettre([&] { fait = true; }, [&](std::exception_ptr) { suite = true; });
        // The work ends, its wake-up waits in the set: the runner goes before the loop turns.
        while (!fait)
            std::this_thread::yield();
    }
    TBoucleSockets::Instance().Traiter(20);
    EXPECT_FALSE(suite);
}

TEST(TravauxHorsBoucle, ASequelThatRaisesLosesNoOtherSequel)
{
    TTravauxHorsBoucle travaux(1);
    int suites = 0;
    travaux.Soumettre([] {},
                      [&](std::exception_ptr) {
                          ++suites;
                          throw std::runtime_error("suite");
                      });
    travaux.Soumettre([] {}, [&](std::exception_ptr) { ++suites; });
    // Both finished before the sequels run, so that they are taken in one pass.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int executees = 0;
    while (suites < 2 && std::chrono::steady_clock::now() < limite) {
        try {
            executees += travaux.ExecuterSuites();
        } catch (const std::runtime_error&) {
            ++executees;
        }
        std::this_thread::yield();
    }
    EXPECT_EQ(suites, 2);
    EXPECT_EQ(travaux.EnCours(), 0u);
}

} // namespace orv
