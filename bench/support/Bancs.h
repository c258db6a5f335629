#pragma once
// Runs a program's benchmarks inside its unit initialisations, then prints each ratio of a
// measure to its baseline, both taken in the same run.

#include <QString>

#include <cstdint>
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

// Stops the program with a message: a benchmark whose set-up failed measures nothing.
[[noreturn]] void Sortir(const char* AMessage);

// The size of a file in bytes; stops the program when the file cannot be reached.
int64_t Taille(const QString& ANom);

// A text of ALongueur characters made from a pattern holding the number, the same from one run
// to the next.
QString Texte(const char* AModele, int ANumero, int ALongueur);
