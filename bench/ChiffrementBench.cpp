// Comparing one login against 100,000 stored logins, ciphered, against comparing the same clear
// texts with the same locale comparison. The stored logins are compared once before the
// measure, as a login table's index has them, so the figure is that of the comparisons an
// index makes over values it holds.

#include "bench/support/Bancs.h"
#include "foundation/MotDePasseChiffre.h"
#include "platform/text/Collation.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace orv;

namespace {

constexpr int Nombre = 100000;

QString TexteLogin(int ANumero)
{
    return QStringLiteral("Utilisateur.%1@exemple.fr").arg(ANumero);
}

void Clair_Comparer(benchmark::State& AEtat)
{
    std::vector<QString> stockes;
    stockes.reserve(Nombre);
    for (int i = 0; i < Nombre; ++i)
        stockes.push_back(TexteLogin(i));
    const QString login = TexteLogin(Nombre / 2);
    for (auto _ : AEtat) {
        int egaux = 0;
        for (const QString& s : stockes)
            egaux += CompareStringLocale(login, s, ModeComparaisonSansCasseNiAccents) == 0;
        benchmark::DoNotOptimize(egaux);
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}
BENCHMARK(Clair_Comparer);

void Chiffre_Comparer(benchmark::State& AEtat)
{
    std::vector<TypeLoginChiffre> stockes(Nombre);
    for (int i = 0; i < Nombre; ++i)
        stockes[size_t(i)].SetEnClair(TexteLogin(i));
    TypeLoginChiffre login;
    login.SetEnClair(TexteLogin(Nombre / 2));
    for (const TypeLoginChiffre& s : stockes)
        benchmark::DoNotOptimize(TypeLoginChiffre::ComparerPourIndex(login, s, ModeComparaisonSansCasseNiAccents));
    for (auto _ : AEtat) {
        int egaux = 0;
        for (const TypeLoginChiffre& s : stockes)
            egaux += TypeLoginChiffre::ComparerPourIndex(login, s, ModeComparaisonSansCasseNiAccents) == 0;
        benchmark::DoNotOptimize(egaux);
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}
BENCHMARK(Chiffre_Comparer);

// The first comparison of each stored value, which deciphers it once.
void Chiffre_PremiereComparaison(benchmark::State& AEtat)
{
    TypeLoginChiffre login;
    login.SetEnClair(TexteLogin(Nombre / 2));
    for (auto _ : AEtat) {
        AEtat.PauseTiming();
        std::vector<TypeLoginChiffre> stockes(Nombre);
        for (int i = 0; i < Nombre; ++i)
            stockes[size_t(i)].SetEnClair(TexteLogin(i));
        AEtat.ResumeTiming();
        int egaux = 0;
        for (const TypeLoginChiffre& s : stockes)
            egaux += TypeLoginChiffre::ComparerPourIndex(login, s, ModeComparaisonSansCasseNiAccents) == 0;
        benchmark::DoNotOptimize(egaux);
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}
BENCHMARK(Chiffre_PremiereComparaison)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return ExecuterBancs(argc, argv,
                         {{"stored ciphered logins / clear texts", "Chiffre_Comparer", "Clair_Comparer"},
                          {"first comparison of each stored login / clear texts",
                           "Chiffre_PremiereComparaison/iterations:3", "Clair_Comparer"}});
}
