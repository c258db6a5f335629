// A table of 100,000 articles with a unique index on a key, against a std::map of the same keys
// to the article numbers: looking every key up in a shuffled order, and walking every article
// in key order.

#include "bench/support/Bancs.h"
#include "tables/memory/Xi.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

using namespace orv;

namespace {

constexpr uint32_t NombreArticles = 100000;

struct TypeArticleBanc
{
    uint32_t Cle = 0;
    uint32_t Valeur = 0;
    bool operator==(const TypeArticleBanc&) const = default;
};

int32_t ParCle(const TypeArticleBanc& A, const TypeArticleBanc& B, int32_t)
{
    return A.Cle < B.Cle ? -1 : (A.Cle > B.Cle ? 1 : 0);
}

// The same keys in both, created in a shuffled order; the lookups go in another.
struct TDonnees
{
    TXi<TypeArticleBanc> Xi;
    TIndexComparaison<TypeArticleBanc>* Index;
    std::map<uint32_t, uint32_t> Map;
    std::vector<uint32_t> Recherches;

    TDonnees()
    {
        Index = Xi.CreerIndex(true, ComparaisonTypee<TypeArticleBanc, ParCle>());
        std::mt19937 aleatoire(2024);
        std::vector<uint32_t> cles(NombreArticles);
        for (uint32_t i = 0; i < NombreArticles; ++i)
            cles[i] = i * 3 + 1;
        std::shuffle(cles.begin(), cles.end(), aleatoire);
        for (uint32_t cle : cles) {
            const uint32_t numero = Xi.Creer(TypeArticleBanc{cle, cle / 3});
            Map.emplace(cle, numero);
        }
        Recherches = cles;
        std::shuffle(Recherches.begin(), Recherches.end(), aleatoire);
    }
};

TDonnees& Donnees()
{
    static TDonnees donnees;
    return donnees;
}

void Map_Recherche(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    for (auto _ : AEtat) {
        uint64_t somme = 0;
        for (uint32_t cle : d.Recherches)
            somme += d.Map.find(cle)->second;
        benchmark::DoNotOptimize(somme);
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * NombreArticles);
}
BENCHMARK(Map_Recherche);

void IndexUnique_Recherche(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    TypeArticleBanc cle;
    for (auto _ : AEtat) {
        uint64_t somme = 0;
        for (uint32_t valeur : d.Recherches) {
            cle.Cle = valeur;
            somme += d.Index->Chercher(cle);
        }
        benchmark::DoNotOptimize(somme);
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * NombreArticles);
}
BENCHMARK(IndexUnique_Recherche);

// Every article in key order, reading its record.
void Map_Parcours(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    for (auto _ : AEtat) {
        uint64_t somme = 0;
        for (const auto& [cle, numero] : d.Map)
            somme += cle + numero;
        benchmark::DoNotOptimize(somme);
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * NombreArticles);
}
BENCHMARK(Map_Parcours);

void IndexUnique_Parcours(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    for (auto _ : AEtat) {
        uint64_t somme = 0;
        for (TArticle<TypeArticleBanc>* article : *d.Index)
            somme += article->FContenu.Cle + article->FNumero;
        benchmark::DoNotOptimize(somme);
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * NombreArticles);
}
BENCHMARK(IndexUnique_Parcours);

} // namespace

int main(int argc, char** argv)
{
    return ExecuterBancs(argc, argv,
                         {{"unique-index lookup / std::map::find", "IndexUnique_Recherche", "Map_Recherche"},
                          {"ordered walk of the index / std::map iteration", "IndexUnique_Parcours", "Map_Parcours"}});
}
