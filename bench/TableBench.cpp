// A table of 100,000 articles of about 300 bytes, against a std::vector of the same records:
// creating them all, modifying them all and deleting them all, outside transactions, inside a
// transaction that is committed and inside one that is rolled back (a simulated call). Each
// pass copies its records from prepared ones, so that both sides pay the same for them.

#include "bench/support/Bancs.h"
#include "foundation/ChaineCourte.h"
#include "tables/memory/Xi.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace orv;

namespace {

constexpr uint32_t NombreArticles = 100000;

// A user as the fixed-size records of the system hold one.
struct TypeArticleBanc
{
    uint32_t Ident = 0;
    uint32_t Groupe = 0;
    TypeChaineCourte40 Login;
    TypeChaineCourte60 NomComplet;
    TypeChaineCourte40 Mail;
    uint32_t Droits = 0;
};
static_assert(sizeof(TypeArticleBanc) >= 290 && sizeof(TypeArticleBanc) <= 310);

using TXiBanc = TXi<TypeArticleBanc>;

// How the changes of a pass are made.
enum TypeModeBanc : int64_t {
    MB_HorsTransaction = 0,
    MB_TransactionValidee = 1,
    MB_TransactionAnnulee = 2,
};

// Two versions of every record: the first for the creations, the other for the modifications.
struct TModeles
{
    std::vector<TypeArticleBanc> Crees;
    std::vector<TypeArticleBanc> Modifies;

    TModeles()
    {
        Crees.reserve(NombreArticles);
        Modifies.reserve(NombreArticles);
        for (uint32_t i = 0; i < NombreArticles; ++i) {
            TypeArticleBanc article;
            article.Ident = i + 1;
            article.Groupe = i % 16;
            article.Login = QStringLiteral("utilisateur.%1").arg(i, 6, 10, QLatin1Char('0'));
            article.NomComplet = QStringLiteral("Nom complet de l'utilisateur %1").arg(i);
            article.Mail = QStringLiteral("utilisateur.%1@etablissement.example.org").arg(i);
            article.Droits = i * 7;
            Crees.push_back(article);
            article.NomComplet = QStringLiteral("Nom modifié de l'utilisateur %1").arg(i);
            article.Droits = ~article.Droits;
            Modifies.push_back(article);
        }
    }
};

const TModeles& Modeles()
{
    static const TModeles modeles;
    return modeles;
}

TObjetPossede<TXiBanc> TableRemplie()
{
    TObjetPossede<TXiBanc> xi(Creer<TXiBanc>());
    for (const TypeArticleBanc& article : Modeles().Crees)
        if (xi->Creer(article) == 0)
            Sortir("creation refused");
    return xi;
}

void Ouvrir(TXiBanc& AXi, int64_t AMode)
{
    if (AMode != MB_HorsTransaction)
        AXi.InitTransaction();
}

void Terminer(TXiBanc& AXi, int64_t AMode)
{
    if (AMode == MB_TransactionValidee)
        AXi.Commit();
    else if (AMode == MB_TransactionAnnulee)
        AXi.Rollback();
}

// What a pass must leave; checked outside the timing.
void VerifierNombre(const TXiBanc& AXi, int32_t AAttendu)
{
    if (AXi.NombreArticles() != AAttendu)
        Sortir("unexpected number of articles");
}

void Fin(benchmark::State& AEtat)
{
    AEtat.SetItemsProcessed(AEtat.iterations() * NombreArticles);
}

// ---- creation: an empty table or vector receives every record --------------------------------

void Vector_Creation(benchmark::State& AEtat)
{
    const TModeles& m = Modeles();
    for (auto _ : AEtat) {
        std::vector<TypeArticleBanc> v;
        for (const TypeArticleBanc& article : m.Crees)
            v.push_back(article);
        benchmark::DoNotOptimize(v.data());
        AEtat.PauseTiming();
        v = {};
        AEtat.ResumeTiming();
    }
    Fin(AEtat);
}
BENCHMARK(Vector_Creation)->Unit(benchmark::kMillisecond);

// The records created in one kind of transaction (AEtat.range(0)); with ASupprimer, every one
// deleted again before its end, the last created first.
void CreerPuisSupprimer(benchmark::State& AEtat, bool ASupprimer)
{
    const TModeles& m = Modeles();
    const int64_t mode = AEtat.range(0);
    for (auto _ : AEtat) {
        AEtat.PauseTiming();
        TObjetPossede<TXiBanc> xi(Creer<TXiBanc>());
        AEtat.ResumeTiming();
        Ouvrir(*xi, mode);
        for (const TypeArticleBanc& article : m.Crees)
            benchmark::DoNotOptimize(xi->Creer(article));
        if (ASupprimer)
            for (uint32_t numero = NombreArticles; numero >= 1; --numero)
                if (!xi->Supprimer(numero))
                    Sortir("deletion refused");
        Terminer(*xi, mode);
        AEtat.PauseTiming();
        VerifierNombre(*xi, ASupprimer || mode == MB_TransactionAnnulee ? 0 : int32_t(NombreArticles));
        xi.reset();
        AEtat.ResumeTiming();
    }
    Fin(AEtat);
}

void Xi_Creation(benchmark::State& AEtat)
{
    CreerPuisSupprimer(AEtat, false);
}
BENCHMARK(Xi_Creation)
    ->Arg(MB_HorsTransaction)
    ->Arg(MB_TransactionValidee)
    ->Arg(MB_TransactionAnnulee)
    ->Unit(benchmark::kMillisecond);

// ---- modification: every record of a full table or vector overwritten ------------------------

// Each pass writes the other version of the records, so that every write changes the record.
const std::vector<TypeArticleBanc>& VersionSuivante(benchmark::IterationCount& APasse)
{
    return (APasse++ % 2 == 0) ? Modeles().Modifies : Modeles().Crees;
}

void Vector_Modification(benchmark::State& AEtat)
{
    std::vector<TypeArticleBanc> v = Modeles().Crees;
    benchmark::IterationCount passe = 0;
    for (auto _ : AEtat) {
        const std::vector<TypeArticleBanc>& version = VersionSuivante(passe);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = version[i];
        benchmark::DoNotOptimize(v.data());
    }
    Fin(AEtat);
}
BENCHMARK(Vector_Modification)->Unit(benchmark::kMillisecond);

void Xi_Modification(benchmark::State& AEtat)
{
    const int64_t mode = AEtat.range(0);
    TObjetPossede<TXiBanc> xi = TableRemplie();
    benchmark::IterationCount passe = 0;
    for (auto _ : AEtat) {
        // A rolled-back pass leaves the first version in place.
        const std::vector<TypeArticleBanc>& version =
            mode == MB_TransactionAnnulee ? Modeles().Modifies : VersionSuivante(passe);
        Ouvrir(*xi, mode);
        for (uint32_t numero = 1; numero <= NombreArticles; ++numero)
            if (!xi->Modifier(numero, version[numero - 1]))
                Sortir("modification refused");
        Terminer(*xi, mode);
    }
    VerifierNombre(*xi, int32_t(NombreArticles));
    Fin(AEtat);
}
BENCHMARK(Xi_Modification)
    ->Arg(MB_HorsTransaction)
    ->Arg(MB_TransactionValidee)
    ->Arg(MB_TransactionAnnulee)
    ->Unit(benchmark::kMillisecond);

// ---- deletion: every record of a full table or vector removed ---------------------------------

// Deleting by number keeps the numbers of the others: a vector cannot take a record out without
// moving those after it, so a deleted record leaves an empty one in its slot, and the vector is
// emptied once every slot is. Articles go in the order of their numbers, as a walk gives them.
void SupprimerDuVecteur(std::vector<TypeArticleBanc>& AVecteur)
{
    for (TypeArticleBanc& article : AVecteur) {
        article = TypeArticleBanc{};
        benchmark::DoNotOptimize(&article);
    }
    AVecteur.clear();
}

void Vector_Suppression(benchmark::State& AEtat)
{
    for (auto _ : AEtat) {
        AEtat.PauseTiming();
        std::vector<TypeArticleBanc> v = Modeles().Crees;
        AEtat.ResumeTiming();
        SupprimerDuVecteur(v);
        benchmark::DoNotOptimize(v.data());
    }
    Fin(AEtat);
}
BENCHMARK(Vector_Suppression)->Unit(benchmark::kMillisecond);

void Xi_Suppression(benchmark::State& AEtat)
{
    const int64_t mode = AEtat.range(0);
    for (auto _ : AEtat) {
        AEtat.PauseTiming();
        TObjetPossede<TXiBanc> xi = TableRemplie();
        AEtat.ResumeTiming();
        Ouvrir(*xi, mode);
        for (uint32_t numero = 1; numero <= NombreArticles; ++numero)
            if (!xi->Supprimer(numero))
                Sortir("deletion refused");
        Terminer(*xi, mode);
        AEtat.PauseTiming();
        VerifierNombre(*xi, mode == MB_TransactionAnnulee ? int32_t(NombreArticles) : 0);
        xi.reset();
        AEtat.ResumeTiming();
    }
    Fin(AEtat);
}
BENCHMARK(Xi_Suppression)
    ->Arg(MB_HorsTransaction)
    ->Arg(MB_TransactionValidee)
    ->Arg(MB_TransactionAnnulee)
    ->Unit(benchmark::kMillisecond);

// ---- the three in one pass: articles created, modified and deleted in the same transaction ----

void Vector_Cycle(benchmark::State& AEtat)
{
    const TModeles& m = Modeles();
    for (auto _ : AEtat) {
        std::vector<TypeArticleBanc> v;
        for (const TypeArticleBanc& article : m.Crees)
            v.push_back(article);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = m.Modifies[i];
        SupprimerDuVecteur(v);
        benchmark::DoNotOptimize(v.data());
        AEtat.PauseTiming();
        v = {};
        AEtat.ResumeTiming();
    }
    Fin(AEtat);
}
BENCHMARK(Vector_Cycle)->Unit(benchmark::kMillisecond);

void Xi_Cycle(benchmark::State& AEtat)
{
    const TModeles& m = Modeles();
    const int64_t mode = AEtat.range(0);
    for (auto _ : AEtat) {
        AEtat.PauseTiming();
        TObjetPossede<TXiBanc> xi(Creer<TXiBanc>());
        AEtat.ResumeTiming();
        Ouvrir(*xi, mode);
        for (const TypeArticleBanc& article : m.Crees)
            benchmark::DoNotOptimize(xi->Creer(article));
        for (uint32_t numero = 1; numero <= NombreArticles; ++numero)
            if (!xi->Modifier(numero, m.Modifies[numero - 1]))
                Sortir("modification refused");
        for (uint32_t numero = 1; numero <= NombreArticles; ++numero)
            if (!xi->Supprimer(numero))
                Sortir("deletion refused");
        Terminer(*xi, mode);
        AEtat.PauseTiming();
        VerifierNombre(*xi, 0);
        xi.reset();
        AEtat.ResumeTiming();
    }
    Fin(AEtat);
}
BENCHMARK(Xi_Cycle)
    ->Arg(MB_HorsTransaction)
    ->Arg(MB_TransactionValidee)
    ->Arg(MB_TransactionAnnulee)
    ->Unit(benchmark::kMillisecond);

// ---- creations deleted again in their own transaction ----------------------------------------

// Every record created, then every one deleted in the same transaction, the last created
// first: set against the creations alone in the same kind of transaction, what a deletion
// costs must not grow with the number of creations the transaction holds. (The last number
// first, so that the table shrinks back at each deletion and keeps no free numbers: the
// figure is that of the transaction's own bookkeeping.)
void Xi_CreationSuppression(benchmark::State& AEtat)
{
    CreerPuisSupprimer(AEtat, true);
}
BENCHMARK(Xi_CreationSuppression)
    ->Arg(MB_TransactionValidee)
    ->Arg(MB_TransactionAnnulee)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Keep freed memory in the process: otherwise every pass pays for fresh pages from the
    // system, and that cost, not the containers', decides the figures.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    std::vector<TRatioBanc> ratios;
    const struct
    {
        const char* Operation;
        const char* Libelle;
    } operations[] = {{"Creation", "create"},
                      {"Modification", "modify"},
                      {"Suppression", "delete"},
                      {"Cycle", "create, modify, delete"}};
    const char* modes[] = {"outside transactions", "in a committed transaction", "in a rolled-back transaction"};
    for (const auto& operation : operations)
        for (int mode = MB_HorsTransaction; mode <= MB_TransactionAnnulee; ++mode)
            ratios.push_back(
                {std::string("table of 100,000 articles, ") + operation.Libelle + " " + modes[mode] + " / std::vector",
                 std::string("Xi_") + operation.Operation + "/" + std::to_string(mode),
                 std::string("Vector_") + operation.Operation});
    for (int mode = MB_TransactionValidee; mode <= MB_TransactionAnnulee; ++mode)
        ratios.push_back({std::string("table of 100,000 articles, create then delete, last first, ") + modes[mode] +
                              " / create only",
                          "Xi_CreationSuppression/" + std::to_string(mode), "Xi_Creation/" + std::to_string(mode)});
    return ExecuterBancs(argc, argv, ratios);
}
