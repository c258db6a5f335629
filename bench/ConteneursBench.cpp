// The containers against what they stand in for: appending to a typed list against a
// std::vector, taking and giving back allocator elements against new/delete, appending to
// a transactional list outside and inside nested transactions against a std::vector, looking
// keys up in an association against a std::map, and building, searching and uniting sorted
// sets of integers, unsigned values and strings against std::set and against a sorted vector
// (the same array searched by dichotomy, united by a merge).

#include "foundation/AllocateurObjets.h"
#include "foundation/AssociationCardinalCardinal.h"
#include "foundation/EnsembleCardinal.h"
#include "foundation/EnsembleInteger.h"
#include "foundation/EnsembleString.h"
#include "foundation/ListeInteger.h"
#include "platform/Unites.h"
#include "tables/memory/CollectionTransactionnelle.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <iterator>
#include <set>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace orv;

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

// ---- sorted sets, against std::set and against a sorted vector --------------------------------
// Each kind of set (signed, unsigned, strings) runs the same benchmarks on its own values.

// The n-th value of each element type in ascending order. The unsigned values cross 2^31, where
// their order differs from the signed one; the strings are of the length of short names, padded
// with zeros so that their order is the order of their numbers.
template <class T>
T Valeur(int32_t ARang);
template <>
int32_t Valeur<int32_t>(int32_t ARang)
{
    return ARang;
}
template <>
uint32_t Valeur<uint32_t>(int32_t ARang)
{
    return 0x7FFF0000u + uint32_t(ARang);
}
template <>
QString Valeur<QString>(int32_t ARang)
{
    return QStringLiteral("cle-%1").arg(ARang, 7, 10, QLatin1Char('0'));
}

struct TGenreInteger
{
    using T = int32_t;
    using TEnsemble = TypeEnsembleInteger;
    static constexpr const char* Ensemble = "TypeEnsembleInteger";
    static constexpr const char* Set = "Set";
    static constexpr const char* VecteurTrie = "SortedVector";
    static constexpr const char* Vecteur = "Vector";
};
struct TGenreCardinal
{
    using T = uint32_t;
    using TEnsemble = TypeEnsembleCardinal;
    static constexpr const char* Ensemble = "TypeEnsembleCardinal";
    static constexpr const char* Set = "SetCardinal";
    static constexpr const char* VecteurTrie = "SortedVectorCardinal";
    static constexpr const char* Vecteur = "VectorCardinal";
};
struct TGenreString
{
    using T = QString;
    using TEnsemble = TypeEnsembleString;
    static constexpr const char* Ensemble = "TypeEnsembleString";
    static constexpr const char* Set = "SetString";
    static constexpr const char* VecteurTrie = "SortedVectorString";
    static constexpr const char* Vecteur = "VectorString";
};

// A sorted vector kept as the sets keep their array: distinct values in ascending order, found
// by dichotomy, a value above the last one appended without a search.
template <class T>
bool AjouterTrie(std::vector<T>& AVecteur, const T& AValeur)
{
    if (AVecteur.empty() || AVecteur.back() < AValeur) {
        AVecteur.push_back(AValeur);
        return true;
    }
    const auto position = std::lower_bound(AVecteur.begin(), AVecteur.end(), AValeur);
    if (*position == AValeur)
        return false;
    AVecteur.insert(position, AValeur);
    return true;
}

template <class T>
std::vector<T> Valeurs(int32_t ANombre, int32_t APas = 1)
{
    std::vector<T> valeurs;
    valeurs.reserve(size_t(ANombre));
    for (int32_t i = 0; i < ANombre; ++i)
        valeurs.push_back(Valeur<T>(i * APas));
    return valeurs;
}

// Sets built from Nombre ascending values: a sorted set appends without searching.
template <class G>
void Set_InsertAscending(benchmark::State& AEtat)
{
    const auto valeurs = Valeurs<typename G::T>(Nombre);
    for (auto _ : AEtat) {
        std::set<typename G::T> e;
        for (const auto& x : valeurs)
            e.insert(x);
        benchmark::DoNotOptimize(e.size());
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}

template <class G>
void SortedVector_InsertAscending(benchmark::State& AEtat)
{
    const auto valeurs = Valeurs<typename G::T>(Nombre);
    for (auto _ : AEtat) {
        std::vector<typename G::T> e;
        for (const auto& x : valeurs)
            AjouterTrie(e, x);
        benchmark::DoNotOptimize(e.data());
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}

template <class G>
void Ensemble_AddAscending(benchmark::State& AEtat)
{
    const auto valeurs = Valeurs<typename G::T>(Nombre);
    for (auto _ : AEtat) {
        typename G::TEnsemble e;
        for (const auto& x : valeurs)
            e.Add(x);
        benchmark::DoNotOptimize(e.Count());
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}

// Sets built from NombreCles values in a shuffled order, Nombre / NombreCles of them per
// iteration: each insertion searches, and a sorted array moves the elements above it.
template <class G>
std::vector<typename G::T> ValeursMelangees()
{
    std::vector<typename G::T> valeurs;
    for (uint32_t cle : ClesMelangees())
        valeurs.push_back(Valeur<typename G::T>(int32_t(cle)));
    return valeurs;
}
constexpr int32_t NombreEnsemblesMelanges = Nombre / int32_t(NombreCles);

template <class G>
void Set_InsertShuffled(benchmark::State& AEtat)
{
    const auto valeurs = ValeursMelangees<G>();
    for (auto _ : AEtat) {
        for (int32_t n = 0; n < NombreEnsemblesMelanges; ++n) {
            std::set<typename G::T> e;
            for (const auto& x : valeurs)
                e.insert(x);
            benchmark::DoNotOptimize(e.size());
        }
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}

template <class G>
void SortedVector_InsertShuffled(benchmark::State& AEtat)
{
    const auto valeurs = ValeursMelangees<G>();
    for (auto _ : AEtat) {
        for (int32_t n = 0; n < NombreEnsemblesMelanges; ++n) {
            std::vector<typename G::T> e;
            for (const auto& x : valeurs)
                AjouterTrie(e, x);
            benchmark::DoNotOptimize(e.data());
        }
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}

template <class G>
void Ensemble_AddShuffled(benchmark::State& AEtat)
{
    const auto valeurs = ValeursMelangees<G>();
    for (auto _ : AEtat) {
        for (int32_t n = 0; n < NombreEnsemblesMelanges; ++n) {
            typename G::TEnsemble e;
            for (const auto& x : valeurs)
                e.Add(x);
            benchmark::DoNotOptimize(e.Count());
        }
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}

// Membership of Nombre values, present and absent, among the values of even rank.
template <class G>
std::vector<typename G::T> Recherches()
{
    std::vector<typename G::T> recherches;
    recherches.reserve(size_t(Nombre));
    for (int32_t i = 0; i < Nombre; ++i)
        recherches.push_back(Valeur<typename G::T>(i % int32_t(2 * NombreCles)));
    return recherches;
}

template <class G>
void Set_Find(benchmark::State& AEtat)
{
    const auto cles = Valeurs<typename G::T>(int32_t(NombreCles), 2);
    const std::set<typename G::T> e(cles.begin(), cles.end());
    const auto recherches = Recherches<G>();
    for (auto _ : AEtat) {
        int32_t trouves = 0;
        for (const auto& x : recherches)
            trouves += e.contains(x);
        benchmark::DoNotOptimize(trouves);
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}

template <class G>
void SortedVector_Find(benchmark::State& AEtat)
{
    const auto e = Valeurs<typename G::T>(int32_t(NombreCles), 2);
    const auto recherches = Recherches<G>();
    for (auto _ : AEtat) {
        int32_t trouves = 0;
        for (const auto& x : recherches)
            trouves += std::binary_search(e.begin(), e.end(), x);
        benchmark::DoNotOptimize(trouves);
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}

template <class G>
void Ensemble_Contains(benchmark::State& AEtat)
{
    typename G::TEnsemble e;
    e.Assign(Valeurs<typename G::T>(int32_t(NombreCles), 2));
    const auto recherches = Recherches<G>();
    for (auto _ : AEtat) {
        int32_t trouves = 0;
        for (const auto& x : recherches)
            trouves += e.Contains(x);
        benchmark::DoNotOptimize(trouves);
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}

// The union of two interleaved sets of Nombre / 2 values each (ranks multiple of 2 and of 3): a
// linear merge.
template <class G>
void Vector_SetUnion(benchmark::State& AEtat)
{
    const auto pairs = Valeurs<typename G::T>(Nombre / 2, 2);
    const auto multiples3 = Valeurs<typename G::T>(Nombre / 2, 3);
    for (auto _ : AEtat) {
        std::vector<typename G::T> u;
        u.reserve(pairs.size() + multiples3.size());
        std::set_union(pairs.begin(), pairs.end(), multiples3.begin(), multiples3.end(), std::back_inserter(u));
        benchmark::DoNotOptimize(u.data());
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}

template <class G>
void Ensemble_Union(benchmark::State& AEtat)
{
    typename G::TEnsemble pairs;
    typename G::TEnsemble multiples3;
    for (const auto& x : Valeurs<typename G::T>(Nombre / 2, 2))
        pairs.Add(x);
    for (const auto& x : Valeurs<typename G::T>(Nombre / 2, 3))
        multiples3.Add(x);
    for (auto _ : AEtat) {
        const typename G::TEnsemble u = pairs + multiples3;
        benchmark::DoNotOptimize(u.Count());
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}

std::string Nom(const char* AConteneur, const char* AOperation)
{
    return std::string(AConteneur) + "_" + AOperation;
}

// After the benchmarks declared above, in the order the figures are read.
template <class G>
void EnregistrerEnsembles()
{
    const std::pair<std::string, void (*)(benchmark::State&)> bancs[] = {
        {Nom(G::Set, "InsertAscending"), &Set_InsertAscending<G>},
        {Nom(G::VecteurTrie, "InsertAscending"), &SortedVector_InsertAscending<G>},
        {Nom(G::Ensemble, "AddAscending"), &Ensemble_AddAscending<G>},
        {Nom(G::Set, "InsertShuffled"), &Set_InsertShuffled<G>},
        {Nom(G::VecteurTrie, "InsertShuffled"), &SortedVector_InsertShuffled<G>},
        {Nom(G::Ensemble, "AddShuffled"), &Ensemble_AddShuffled<G>},
        {Nom(G::Set, "Find"), &Set_Find<G>},
        {Nom(G::VecteurTrie, "Find"), &SortedVector_Find<G>},
        {Nom(G::Ensemble, "Contains"), &Ensemble_Contains<G>},
        {Nom(G::Vecteur, "SetUnion"), &Vector_SetUnion<G>},
        {Nom(G::Ensemble, "Union"), &Ensemble_Union<G>},
    };
    for (const auto& [nom, fonction] : bancs)
        benchmark::RegisterBenchmark(nom.c_str(), fonction);
}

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

// Each set operation against std::set and against a sorted vector.
template <class G>
void RatiosEnsembles(const TRapport& ARapport)
{
    const std::pair<const char*, const char*> operations[] = {
        {"AddAscending", "InsertAscending"}, {"AddShuffled", "InsertShuffled"}, {"Contains", "Find"}};
    for (const auto& [operation, operationBase] : operations) {
        Ratio(ARapport, Nom(G::Ensemble, operation), Nom(G::Set, operationBase));
        Ratio(ARapport, Nom(G::Ensemble, operation), Nom(G::VecteurTrie, operationBase));
    }
    Ratio(ARapport, Nom(G::Ensemble, "Union"), Nom(G::Vecteur, "SetUnion"));
}

} // namespace

int main(int argc, char** argv)
{
    // Keep freed memory in the process: otherwise every iteration pays for fresh pages from
    // the system, and that cost, not the containers', decides the figures.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    TPorteeUnites unites;
    EnregistrerEnsembles<TGenreInteger>();
    EnregistrerEnsembles<TGenreCardinal>();
    EnregistrerEnsembles<TGenreString>();
    benchmark::Initialize(&argc, argv);
    TRapport rapport;
    benchmark::RunSpecifiedBenchmarks(&rapport);
    std::printf("\n");
    Ratio(rapport, "TypeListeInteger_Append", "Vector_Append");
    Ratio(rapport, "TAllocateurParBloc_Article", "NewDelete_Article");
    Ratio(rapport, "TAssociationCardinalCardinal_Lookup", "Map_Lookup");
    RatiosEnsembles<TGenreInteger>(rapport);
    RatiosEnsembles<TGenreCardinal>(rapport);
    RatiosEnsembles<TGenreString>(rapport);
    for (const char* niveaux : {"0", "1", "3"})
        Ratio(rapport, std::string("TListe_Transactionnelle_Append/") + niveaux, "Vector_Append");
    benchmark::Shutdown();
    return 0;
}
