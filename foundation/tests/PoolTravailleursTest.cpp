#include "foundation/PoolTravailleurs.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <string>
#include <vector>

using namespace orv;

// Runs one after the other, of every size against every slice, each item taken once by one
// worker: a worker still in a run when the next one set its fields would take items twice or
// with the wrong task.
TEST(PoolTravailleurs, ChaqueElementEstTraiteUneFoisParRun)
{
    struct TypeCas
    {
        size_t Threads;
        size_t Nombre;
        size_t Tranche;
    };
    const TypeCas cas[] = {{0, 10, 3}, {1, 1, 1}, {3, 1000, 16}, {7, 5, 16}, {7, 1000, 1}, {2, 0, 4}, {3, 17, 0}};
    for (const TypeCas& c : cas) {
        TPoolTravailleurs pool(c.Threads);
        ASSERT_EQ(pool.NombreOuvriers(), c.Threads + 1);
        for (int run = 0; run < 200; ++run) {
            std::vector<std::atomic<int>> vus(c.Nombre);
            std::atomic<bool> ouvrierHorsBornes{false};
            pool.Executer(c.Nombre, c.Tranche, [&](size_t ADebut, size_t AFin, size_t AOuvrier) {
                if (AOuvrier >= pool.NombreOuvriers())
                    ouvrierHorsBornes = true;
                for (size_t i = ADebut; i < AFin; ++i)
                    vus[i].fetch_add(1, std::memory_order_relaxed);
            });
            // Everything is done when the run returns, not merely handed out.
            for (size_t i = 0; i < c.Nombre; ++i) {
                ASSERT_EQ(vus[i].load(), 1) << c.Threads << "/" << c.Nombre << " run " << run << " item " << i;
            }
            ASSERT_FALSE(ouvrierHorsBornes);
        }
    }
}

// A run wakes only the threads its slices can keep busy. A caller that takes slices wakes
// them itself; one that takes none while the standing threads are enough for all of them (the
// loop that serves the protocol, waiting for a scan) wakes one, the workers the rest; past
// them it takes its share. Which worker takes which slice varies; which may take part, that
// the caller takes none, and each item done once do not.
TEST(PoolTravailleurs, UnRunReveilleSeulementSesOuvriersEtUnAppelantQuiAttendUnSeul)
{
    struct TypeCas
    {
        size_t Threads;
        size_t Nombre;
        size_t Tranche;
        bool AppelantTravaille;
        size_t Participants;
        size_t ReveilsParAppelant;
        bool AppelantPrend;
    };
    const TypeCas cas[] = {
        {7, 1, 1, true, 0, 0, true},     {7, 16, 16, true, 0, 0, true},   {7, 3, 1, true, 2, 2, true},
        {7, 17, 16, true, 1, 1, true},   {7, 8, 1, true, 7, 7, true},     {7, 1000, 4, true, 7, 7, true},
        {3, 100, 1, true, 3, 3, true},   {7, 1, 1, false, 1, 1, false},   {7, 6, 1, false, 6, 1, false},
        {7, 7, 1, false, 7, 1, false},   {7, 8, 1, false, 7, 7, true},    {3, 100, 1, false, 3, 3, true},
        {0, 5, 1, false, 0, 0, true},
    };
    for (const TypeCas& c : cas) {
        TPoolTravailleurs pool(c.Threads);
        for (int run = 1; run <= 100; ++run) {
            std::vector<std::atomic<int>> vus(c.Nombre);
            std::atomic<size_t> plusGrand{0};
            std::atomic<bool> appelant{false};
            pool.Executer(
                c.Nombre, c.Tranche,
                [&](size_t ADebut, size_t AFin, size_t AOuvrier) {
                    if (AOuvrier == 0)
                        appelant = true;
                    size_t vu = plusGrand.load();
                    while (AOuvrier > vu && !plusGrand.compare_exchange_weak(vu, AOuvrier)) {
                    }
                    for (size_t i = ADebut; i < AFin; ++i)
                        vus[i].fetch_add(1, std::memory_order_relaxed);
                },
                c.AppelantTravaille);
            const std::string nom = std::to_string(c.Threads) + "/" + std::to_string(c.Nombre) + "/" +
                                    std::to_string(c.Tranche) + (c.AppelantTravaille ? "" : " waiting");
            for (size_t i = 0; i < c.Nombre; ++i) {
                ASSERT_EQ(vus[i].load(), 1) << nom << " run " << run << " item " << i;
            }
            ASSERT_LE(plusGrand.load(), c.Participants) << nom;
            if (!c.AppelantPrend) {
                ASSERT_FALSE(appelant.load()) << nom;
            }
            ASSERT_EQ(pool.Reveils(), uint64_t(run) * c.Participants) << nom;
            ASSERT_EQ(pool.ReveilsParAppelant(), uint64_t(run) * c.ReveilsParAppelant) << nom;
        }
    }
}

// A pool made and dropped at once, before its threads ever waited, stops them all.
TEST(PoolTravailleurs, UnPoolJamaisUtiliseSArrete)
{
    for (int i = 0; i < 50; ++i)
        TPoolTravailleurs pool(4);
}

// A controller pinned to fewer processors than the machine has starts no more workers than it
// may run at once: the count follows the affinity, not the machine.
TEST(PoolTravailleurs, LesProcesseursPermisSuiventLAffinite)
{
    cpu_set_t avant;
    ASSERT_EQ(::sched_getaffinity(0, sizeof(avant), &avant), 0);
    if (CPU_COUNT(&avant) < 2) {
        GTEST_SKIP() << "one processor only";
    }
    int premier = 0;
    while (!CPU_ISSET(premier, &avant))
        ++premier;
    cpu_set_t un;
    CPU_ZERO(&un);
    CPU_SET(premier, &un);
    ASSERT_EQ(::sched_setaffinity(0, sizeof(un), &un), 0);
    const size_t permis = TPoolTravailleurs::ProcesseursPermis();
    ASSERT_EQ(::sched_setaffinity(0, sizeof(avant), &avant), 0);
    EXPECT_EQ(permis, 1u);
    EXPECT_EQ(TPoolTravailleurs::ProcesseursPermis(), size_t(CPU_COUNT(&avant)));
}
