#include "platform/Unites.h"
#include "platform/graphique/HooksEcran.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

using namespace orv;

// Caches that the font library keeps for the life of the process are not leaks of ours: the
// tests that show boxes on the offscreen platform load fonts. Nor is the default collator that Qt
// caches per thread for locale-aware comparisons: whether it is freed before the leak check
// depends on which tests ran before in the same process. Nor is the session bus's connection
// thread, which the X11 platform's accessibility bridge starts on first use and never joins: on a
// loaded machine the process can end while it still holds a posted event.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:QCollator::defaultCompare\n"
           "leak:libQt6DBus.so\n";
}

namespace {

// The processor time of each test, the process's own threads and the children it waited for,
// appended to the file ORV_CPU_ESSAIS names: the budget of the test command is counted in CPU,
// and gtest's times are wall times, which a loaded machine stretches.
class TCpuParEssai : public ::testing::EmptyTestEventListener
{
public:
    explicit TCpuParEssai(std::FILE* AFichier) : FFichier(AFichier) {}
    ~TCpuParEssai() override { std::fclose(FFichier); }
    TCpuParEssai(const TCpuParEssai&) = delete;
    TCpuParEssai& operator=(const TCpuParEssai&) = delete;

    void OnTestStart(const ::testing::TestInfo&) override { FDebut = Maintenant(); }

    void OnTestEnd(const ::testing::TestInfo& AEssai) override
    {
        std::fprintf(FFichier, "%8.3f %s.%s\n", Maintenant() - FDebut, AEssai.test_suite_name(), AEssai.name());
        std::fflush(FFichier);
    }

private:
    static double Secondes(const timeval& ADuree) { return double(ADuree.tv_sec) + double(ADuree.tv_usec) / 1e6; }

    static double Maintenant()
    {
        rusage soi{}, enfants{};
        getrusage(RUSAGE_SELF, &soi);
        getrusage(RUSAGE_CHILDREN, &enfants);
        return Secondes(soi.ru_utime) + Secondes(soi.ru_stime) + Secondes(enfants.ru_utime) +
               Secondes(enfants.ru_stime);
    }

    std::FILE* FFichier;
    double FDebut = 0;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (const char* chemin = std::getenv("ORV_CPU_ESSAIS"); chemin != nullptr && *chemin != '\0') {
        if (std::FILE* fichier = std::fopen(chemin, "a"))
            ::testing::UnitTest::GetInstance()->listeners().Append(new TCpuParEssai(fichier));
    }
    // The tests of every layer may start the graphical application object: the graphical layer
    // is in every test program, as it is in every start with windows.
    InstallerHooksGraphiques();
    TPorteeUnites unites;
    return RUN_ALL_TESTS();
}
