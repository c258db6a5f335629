// Comparing one login against 100,000 stored logins, ciphered, against comparing the same clear
// texts with the same locale comparison. The stored logins are compared once before the
// measure, as a login table's index has them, so the figure is that of the comparisons an
// index makes over values it holds. Also a login and a password checked side by side against
// the same checks one after the other.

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

// What a loaded base does per user: its login and its password checked, one after the other
// or side by side.
struct TLoginsEtMotsDePasse
{
    std::vector<QByteArray> Logins;
    std::vector<QByteArray> MotsDePasse;
    TLoginsEtMotsDePasse()
    {
        for (int i = 0; i < Nombre; ++i) {
            QByteArray v;
            ChiffrerChaine(TexteLogin(i), v);
            Logins.push_back(v);
            ChiffrerChaine(QStringLiteral("mdp%1").arg(i), v);
            MotsDePasse.push_back(v);
        }
    }
};

const TLoginsEtMotsDePasse& ValeursVerifiees()
{
    static const TLoginsEtMotsDePasse valeurs;
    return valeurs;
}

void Verifier_UnParUn(benchmark::State& AEtat)
{
    const TLoginsEtMotsDePasse& v = ValeursVerifiees();
    for (auto _ : AEtat) {
        int valides = 0;
        for (int i = 0; i < Nombre; ++i)
            valides += ValeurDechiffrable(v.Logins[size_t(i)]) && ValeurDechiffrable(v.MotsDePasse[size_t(i)]);
        benchmark::DoNotOptimize(valides);
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}
BENCHMARK(Verifier_UnParUn)->Unit(benchmark::kMillisecond);

void Verifier_CoteACote(benchmark::State& AEtat)
{
    const TLoginsEtMotsDePasse& v = ValeursVerifiees();
    for (auto _ : AEtat) {
        int valides = 0;
        for (int i = 0; i < Nombre; ++i) {
            bool login = false;
            bool motDePasse = false;
            valides += ValeursDechiffrables(v.Logins[size_t(i)], v.MotsDePasse[size_t(i)], login, motDePasse);
        }
        benchmark::DoNotOptimize(valides);
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}
BENCHMARK(Verifier_CoteACote)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return ExecuterBancs(argc, argv,
                         {{"stored ciphered logins / clear texts", "Chiffre_Comparer", "Clair_Comparer"},
                          {"first comparison of each stored login / clear texts",
                           "Chiffre_PremiereComparaison/iterations:3", "Clair_Comparer"},
                          {"a login and a password checked side by side / one after the other", "Verifier_CoteACote",
                           "Verifier_UnParUn"}});
}
