#include "bench/support/Bancs.h"

#include "platform/Unites.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace orv;

namespace {
// Keeps the time of each run while the console shows it.
class TCollecteur : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& ARuns) override
    {
        for (const Run& run : ARuns)
            if (run.run_type == Run::RT_Iteration)
                Temps[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(ARuns);
    }
    std::map<std::string, double> Temps;
};
}

int ExecuterBancs(int argc, char** argv, const std::vector<TRatioBanc>& ARatios)
{
    TPorteeUnites unites;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TCollecteur collecteur;
    benchmark::RunSpecifiedBenchmarks(&collecteur);
    benchmark::Shutdown();
    std::printf("\n");
    for (const TRatioBanc& ratio : ARatios) {
        auto mesure = collecteur.Temps.find(ratio.Mesure);
        auto base = collecteur.Temps.find(ratio.Base);
        if (mesure == collecteur.Temps.end() || base == collecteur.Temps.end() || base->second <= 0)
            continue;
        std::printf("ratio %-60s %8.2f\n", ratio.Libelle.c_str(), mesure->second / base->second);
    }
    return 0;
}

std::string Secondes(double ASecondes)
{
    char texte[32];
    std::snprintf(texte, sizeof texte, "%.3f", ASecondes);
    return texte;
}
