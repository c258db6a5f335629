/*
 * Runs the registered benchmarks through a console reporter that also stores each run's time by
 * name, then divides stored times pairwise to print the ratios. The remaining helpers build run
 * names and repeatable texts, read file sizes and end the program when a set-up step fails.
 */
#include "bench/support/Bancs.h"

#include "platform/Unites.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sys/stat.h>

using namespace orv;

namespace {
// Keeps the time of each run while the console shows it.
class TCollecteur : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& ARuns) override
    {
        // Aggregate rows (mean, median) are left out; runs sharing a name overwrite one another,
        // so the last one stays. Times are in each benchmark's own unit, so both sides of a ratio
        // must use the same one.
        for (const Run& run : ARuns)
            if (run.run_type == Run::RT_Iteration)
                Temps[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(ARuns);
    }
    std::map<std::string, double> Temps;
};
} // namespace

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
        // A benchmark filtered out on the command line has no entry, so its ratio is skipped, as
        // is one that would divide by zero.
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

void Sortir(const char* AMessage)
{
    std::fprintf(stderr, "%s\n", AMessage);
    std::exit(1);
}

int64_t Taille(const QString& ANom)
{
    struct stat etat
    {};
    if (::stat(QFile::encodeName(ANom).constData(), &etat) != 0)
        Sortir("stat");
    return etat.st_size;
}

QString Texte(const char* AModele, int ANumero, int ALongueur)
{
    QString texte = QString::fromLatin1(AModele).arg(ANumero, 6, 10, QLatin1Char('0'));
    // Pads only, never cuts: "Nom%1" with 7 gives "Nom000007", 9 characters, and the next letter
    // is 'a' + (9 + 7) % 26, 'q'.
    while (texte.size() < ALongueur)
        texte += QLatin1Char(char('a' + (texte.size() + ANumero) % 26));
    return texte;
}
