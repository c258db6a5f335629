// The user table's login index over 100,000 users with ciphered logins: building it, and
// looking up 100,000 logins given in another case, against a std::map of the same clear logins
// built and searched in the same run. The index compares the collation keys its logins keep
// (each stored login deciphered once); the same index over a comparer that deciphers both logins
// at every comparison is built once, for scale.

#include "bench/support/Bancs.h"
#include "foundation/ChiffrementTramontis.h"
#include "userbase/TableUTI_Utilisateur.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

using namespace orv;

namespace {

constexpr int Nombre = 100000;

QString TexteLogin(int ANumero)
{
    static const char16_t* const prenoms[] = {u"élodie", u"jérôme", u"françois", u"anaïs", u"zoé",
                                              u"noël",   u"agnès",  u"céline",   u"loïc",  u"hélène"};
    static const char16_t* const noms[] = {u"martin", u"lefèvre", u"müller", u"garçon", u"durand", u"béranger"};
    return QStringLiteral("%1.%2%3")
        .arg(QString::fromUtf16(prenoms[ANumero % 10]), QString::fromUtf16(noms[(ANumero / 10) % 6]))
        .arg(ANumero);
}

// The users with their logins ciphered (no comparison made on them yet), the clear logins, and
// the logins looked up: the same texts in upper case, ciphered, in a shuffled order.
struct TDonnees
{
    std::vector<TypeUtilisateur> Utilisateurs;
    std::vector<QString> Clairs;
    std::vector<TypeLoginChiffre> Recherches;
    std::vector<QString> RecherchesClaires;

    TDonnees()
    {
        Utilisateurs.resize(Nombre);
        for (int i = 0; i < Nombre; ++i) {
            TypeUtilisateur& u = Utilisateurs[size_t(i)];
            InitialiserArticle(u);
            Clairs.push_back(TexteLogin(i));
            u.LoginUtilisateur.SetEnClair(Clairs.back());
            u.Nom = QStringLiteral("Nom%1").arg(i);
        }
        std::vector<int> ordre(Nombre);
        for (int i = 0; i < Nombre; ++i)
            ordre[size_t(i)] = i;
        std::shuffle(ordre.begin(), ordre.end(), std::mt19937(2026));
        for (int i : ordre) {
            TypeLoginChiffre login;
            login.SetEnClair(Clairs[size_t(i)].toUpper());
            Recherches.push_back(login);
            RecherchesClaires.push_back(Clairs[size_t(i)]);
        }
    }
};

TDonnees& Donnees()
{
    static TDonnees donnees;
    return donnees;
}

// A table of the users without index; freed by the caller.
TXi<TypeUtilisateur>* TableRemplie()
{
    auto* xi = Creer<TXi<TypeUtilisateur>>();
    for (const TypeUtilisateur& u : Donnees().Utilisateurs)
        xi->Creer(u);
    return xi;
}

void IndexLogin_Construire(benchmark::State& AEtat)
{
    for (auto _ : AEtat) {
        AEtat.PauseTiming();
        TXi<TypeUtilisateur>* xi = TableRemplie();
        AEtat.ResumeTiming();
        TIndexComparaison<TypeUtilisateur>* index = TXiUtilisateur_Base::CreerIndexLogin(xi);
        benchmark::DoNotOptimize(index->NombreArticles());
        AEtat.PauseTiming();
        if (index->NombreArticles() != Nombre)
            AEtat.SkipWithError("the index lacks logins");
        TObject::Free(xi);
        AEtat.ResumeTiming();
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}
BENCHMARK(IndexLogin_Construire)->Unit(benchmark::kMillisecond)->Iterations(3);

int ComparerEnDechiffrant(const TypeUtilisateur& A, const TypeUtilisateur& B, int32_t)
{
    return ComparerValeursChiffrees(A.LoginUtilisateur.FValeurChiffree.Vue(), B.LoginUtilisateur.FValeurChiffree.Vue(),
                                    ModeComparaisonSansCasseNiAccents);
}

void IndexLoginSansCles_Construire(benchmark::State& AEtat)
{
    for (auto _ : AEtat) {
        AEtat.PauseTiming();
        TXi<TypeUtilisateur>* xi = TableRemplie();
        AEtat.ResumeTiming();
        TIndexComparaison<TypeUtilisateur>* index =
            xi->CreerIndex(true, ComparaisonTypee<TypeUtilisateur, ComparerEnDechiffrant>());
        benchmark::DoNotOptimize(index->NombreArticles());
        AEtat.PauseTiming();
        TObject::Free(xi);
        AEtat.ResumeTiming();
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}
BENCHMARK(IndexLoginSansCles_Construire)->Unit(benchmark::kMillisecond)->Iterations(1);

void Map_Construire(benchmark::State& AEtat)
{
    const TDonnees& d = Donnees();
    for (auto _ : AEtat) {
        std::map<QString, uint32_t> map;
        for (int i = 0; i < Nombre; ++i)
            map.emplace(d.Clairs[size_t(i)], uint32_t(i + 1));
        benchmark::DoNotOptimize(map.size());
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}
BENCHMARK(Map_Construire)->Unit(benchmark::kMillisecond);

// The whole user table filled: its six indexes (ident, login, name, kind, online account, CAS
// identifier) and the checks of the checked creation.
void TableUtilisateurs_Remplir(benchmark::State& AEtat)
{
    for (auto _ : AEtat) {
        auto* xi = Creer<TXiUtilisateur>(static_cast<TXiOrpheal*>(nullptr));
        for (TypeUtilisateur u : Donnees().Utilisateurs)
            xi->CreerArticle(u);
        benchmark::DoNotOptimize(xi->NombreArticles());
        AEtat.PauseTiming();
        TObject::Free(xi);
        AEtat.ResumeTiming();
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}
BENCHMARK(TableUtilisateurs_Remplir)->Unit(benchmark::kMillisecond)->Iterations(1);

struct TTableRecherche
{
    TXiUtilisateur* Xi = Creer<TXiUtilisateur>(static_cast<TXiOrpheal*>(nullptr));
    TTableRecherche()
    {
        for (TypeUtilisateur u : Donnees().Utilisateurs)
            Xi->CreerArticle(u);
    }
    ~TTableRecherche() { TObject::Free(Xi); }
};

void NumeroParLogin_Rechercher(benchmark::State& AEtat)
{
    static TTableRecherche table;
    const TDonnees& d = Donnees();
    for (auto _ : AEtat) {
        uint64_t trouves = 0;
        for (const TypeLoginChiffre& login : d.Recherches)
            trouves += table.Xi->NumeroParLogin(login) != 0;
        if (trouves != uint64_t(Nombre))
            AEtat.SkipWithError("a login was not found");
        benchmark::DoNotOptimize(trouves);
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}
BENCHMARK(NumeroParLogin_Rechercher)->Unit(benchmark::kMillisecond);

void Map_Rechercher(benchmark::State& AEtat)
{
    const TDonnees& d = Donnees();
    std::map<QString, uint32_t> map;
    for (int i = 0; i < Nombre; ++i)
        map.emplace(d.Clairs[size_t(i)], uint32_t(i + 1));
    for (auto _ : AEtat) {
        uint64_t somme = 0;
        for (const QString& login : d.RecherchesClaires)
            somme += map.find(login)->second;
        benchmark::DoNotOptimize(somme);
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * Nombre);
}
BENCHMARK(Map_Rechercher)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return ExecuterBancs(
        argc, argv,
        {{"login index build / std::map build", "IndexLogin_Construire/iterations:3", "Map_Construire"},
         {"login index build, deciphering comparer / std::map build", "IndexLoginSansCles_Construire/iterations:1",
          "Map_Construire"},
         {"user table fill, all indexes / std::map build", "TableUtilisateurs_Remplir/iterations:1", "Map_Construire"},
         {"NumeroParLogin / std::map::find", "NumeroParLogin_Rechercher", "Map_Rechercher"}});
}
