// The containers against what they stand in for: appending to a typed list against a
// std::vector, taking and giving back allocator elements against new/delete, appending to
// a transactional list outside and inside nested transactions against a std::vector, looking
// keys up in an association against a std::map, and building, searching and uniting sorted
// sets against std::set and a merge of sorted vectors.

#include "foundation/AllocateurObjets.h"
#include "foundation/AssociationCardinalCardinal.h"
#include "foundation/EnsembleInteger.h"
#include "foundation/ListeInteger.h"
#include "platform/Unites.h"
#include "tables/CollectionTransactionnelle.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <iterator>
#include <set>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t Nombre = 100000;

void Vector_Append(benchmark::State& AEtat)
{
    for (auto _ : AEtat) {
        std::vector<uint32_t> v;
        for (int32_t i = 0; i < Nombre; ++i)
            v.push_back(uint32_t(i));
        benchmark::DoNotOptimize(v.data());
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}
BENCHMARK(Vector_Append);

void TypeListeInteger_Append(benchmark::State& AEtat)
{
    for (auto _ : AEtat) {
        TypeListeInteger l;
        for (int32_t i = 0; i < Nombre; ++i)
            l.Append(i);
        benchmark::DoNotOptimize(l.Count());
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}
BENCHMARK(TypeListeInteger_Append);

struct TypeArticle300
{
    char Octets[300];
};

void NewDelete_Article(benchmark::State& AEtat)
{
    std::vector<TypeArticle300*> articles(Nombre);
    for (auto _ : AEtat) {
        for (auto& a : articles)
            a = new TypeArticle300;
        for (auto* a : articles)
            delete a;
        benchmark::DoNotOptimize(articles.data());
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}
BENCHMARK(NewDelete_Article);

void TAllocateurParBloc_Article(benchmark::State& AEtat)
{
    TAllocateurParBloc allocateur(int32_t(sizeof(TypeArticle300)), 10);
    std::vector<void*> articles(Nombre);
    for (auto _ : AEtat) {
        for (auto& a : articles)
            a = allocateur.Allouer();
        for (auto* a : articles)
            allocateur.Restituer(a);
        benchmark::DoNotOptimize(articles.data());
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}
BENCHMARK(TAllocateurParBloc_Article);

void TListe_Transactionnelle_Append(benchmark::State& AEtat)
{
    const int32_t niveaux = int32_t(AEtat.range(0));
    for (auto _ : AEtat) {
        TListe_Transactionnelle l;
        for (int32_t n = 0; n < niveaux; ++n)
            l.InitTrans();
        for (int32_t i = 0; i < Nombre; ++i)
            l.Append(uint32_t(i));
        for (int32_t n = 0; n < niveaux; ++n)
            l.Commit();
        benchmark::DoNotOptimize(l.Count());
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}
BENCHMARK(TListe_Transactionnelle_Append)->Arg(0)->Arg(1)->Arg(3);

// Lookups of Nombre keys, present and absent, among NombreCles keys stored in a shuffled order.
constexpr uint32_t NombreCles = 10000;

std::vector<uint32_t> ClesMelangees()
{
    std::vector<uint32_t> cles(NombreCles);
    for (uint32_t i = 0; i < NombreCles; ++i)
        cles[i] = (i * 7919u) % NombreCles * 2; // even keys; the odd ones are absent
    return cles;
}

void Map_Lookup(benchmark::State& AEtat)
{
    std::map<uint32_t, uint32_t> m;
    for (uint32_t cle : ClesMelangees())
        m[cle] = cle + 1;
    for (auto _ : AEtat) {
        uint32_t somme = 0;
        for (int32_t i = 0; i < Nombre; ++i) {
            auto p = m.find(uint32_t(i) % (2 * NombreCles));
            somme += p == m.end() ? 0 : p->second;
        }
        benchmark::DoNotOptimize(somme);
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}
BENCHMARK(Map_Lookup);

void TAssociationCardinalCardinal_Lookup(benchmark::State& AEtat)
{
    auto* a = Creer<TAssociationCardinalCardinal>(0u, false);
    for (uint32_t cle : ClesMelangees())
        a->SetValeur(cle, cle + 1);
    for (auto _ : AEtat) {
        uint32_t somme = 0;
        for (int32_t i = 0; i < Nombre; ++i)
            somme += a->GetValeur(uint32_t(i) % (2 * NombreCles));
        benchmark::DoNotOptimize(somme);
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
    TObject::Free(a);
}
BENCHMARK(TAssociationCardinalCardinal_Lookup);

// Sets built from Nombre ascending values: a sorted set appends without searching.
void Set_InsertAscending(benchmark::State& AEtat)
{
    for (auto _ : AEtat) {
        std::set<int32_t> e;
        for (int32_t i = 0; i < Nombre; ++i)
            e.insert(i);
        benchmark::DoNotOptimize(e.size());
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}
BENCHMARK(Set_InsertAscending);

void TypeEnsembleInteger_AddAscending(benchmark::State& AEtat)
{
    for (auto _ : AEtat) {
        TypeEnsembleInteger e;
        for (int32_t i = 0; i < Nombre; ++i)
            e.Add(i);
        benchmark::DoNotOptimize(e.Count());
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}
BENCHMARK(TypeEnsembleInteger_AddAscending);

// Membership of Nombre values, present and absent, among the even keys.
void Set_Find(benchmark::State& AEtat)
{
    const std::vector<uint32_t> cles = ClesMelangees();
    const std::set<int32_t> e(cles.begin(), cles.end());
    for (auto _ : AEtat) {
        int32_t trouves = 0;
        for (int32_t i = 0; i < Nombre; ++i)
            trouves += e.contains(i % int32_t(2 * NombreCles));
        benchmark::DoNotOptimize(trouves);
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}
BENCHMARK(Set_Find);

void TypeEnsembleInteger_Contains(benchmark::State& AEtat)
{
    const std::vector<uint32_t> cles = ClesMelangees();
    TypeEnsembleInteger e;
    e.Assign(std::vector<int32_t>(cles.begin(), cles.end()));
    for (auto _ : AEtat) {
        int32_t trouves = 0;
        for (int32_t i = 0; i < Nombre; ++i)
            trouves += e.Contains(i % int32_t(2 * NombreCles));
        benchmark::DoNotOptimize(trouves);
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}
BENCHMARK(TypeEnsembleInteger_Contains);

// The union of two interleaved sets of Nombre / 2 values each: a linear merge.
void Vector_SetUnion(benchmark::State& AEtat)
{
    std::vector<int32_t> pairs;
    std::vector<int32_t> multiples3;
    for (int32_t i = 0; i < Nombre / 2; ++i) {
        pairs.push_back(2 * i);
        multiples3.push_back(3 * i);
    }
    for (auto _ : AEtat) {
        std::vector<int32_t> u;
        u.reserve(pairs.size() + multiples3.size());
        std::set_union(pairs.begin(), pairs.end(), multiples3.begin(), multiples3.end(), std::back_inserter(u));
        benchmark::DoNotOptimize(u.data());
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}
BENCHMARK(Vector_SetUnion);

void TypeEnsembleInteger_Union(benchmark::State& AEtat)
{
    TypeEnsembleInteger pairs;
    TypeEnsembleInteger multiples3;
    for (int32_t i = 0; i < Nombre / 2; ++i) {
        pairs.Add(2 * i);
        multiples3.Add(3 * i);
    }
    for (auto _ : AEtat) {
        const TypeEnsembleInteger u = pairs + multiples3;
        benchmark::DoNotOptimize(u.Count());
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}
BENCHMARK(TypeEnsembleInteger_Union);

// Keeps each run's time per item, to print the ratios after the usual report.
class TRapport : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& ARuns) override
    {
        ConsoleReporter::ReportRuns(ARuns);
        for (const Run& run : ARuns)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                Temps[run.benchmark_name()] = run.GetAdjustedRealTime() / double(Nombre);
    }
    std::map<std::string, double> Temps;
};

void Ratio(const TRapport& ARapport, const std::string& AMesure, const std::string& ABase)
{
    auto mesure = ARapport.Temps.find(AMesure);
    auto base = ARapport.Temps.find(ABase);
    if (mesure == ARapport.Temps.end() || base == ARapport.Temps.end() || base->second <= 0)
        return;
    std::printf("%-40s %8.2f ns/op  x%.2f of %s\n", AMesure.c_str(), mesure->second, mesure->second / base->second,
                ABase.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    // Keep freed memory in the process: otherwise every iteration pays for fresh pages from
    // the system, and that cost, not the containers', decides the figures.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    TPorteeUnites unites;
    benchmark::Initialize(&argc, argv);
    TRapport rapport;
    benchmark::RunSpecifiedBenchmarks(&rapport);
    std::printf("\n");
    Ratio(rapport, "TypeListeInteger_Append", "Vector_Append");
    Ratio(rapport, "TAllocateurParBloc_Article", "NewDelete_Article");
    Ratio(rapport, "TAssociationCardinalCardinal_Lookup", "Map_Lookup");
    Ratio(rapport, "TypeEnsembleInteger_AddAscending", "Set_InsertAscending");
    Ratio(rapport, "TypeEnsembleInteger_Contains", "Set_Find");
    Ratio(rapport, "TypeEnsembleInteger_Union", "Vector_SetUnion");
    for (const char* niveaux : {"0", "1", "3"})
        Ratio(rapport, std::string("TListe_Transactionnelle_Append/") + niveaux, "Vector_Append");
    benchmark::Shutdown();
    return 0;
}
