#pragma once
// Runs a program's benchmarks inside its unit initialisations, then prints each ratio of a
// measure to its baseline, both taken in the same run.

#include <string>
#include <vector>

struct TRatioBanc
{
    std::string Libelle;
    std::string Mesure; // benchmark names
    std::string Base;
};

int ExecuterBancs(int argc, char** argv, const std::vector<TRatioBanc>& ARatios);

// A time as the benchmark library writes it in the names of the runs ("/min_time:0.500").
std::string Secondes(double ASecondes);
