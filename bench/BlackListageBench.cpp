// The black list's answer for 1,000,000 peer addresses against a list of 100,000 entries, half
// of the addresses listed and half not, against a hash set of the same address texts, and
// against parsing each text and looking its value up in a hash set of numbers: the black list
// parses each text too, then checks the privileged and banned categories and the peer's record.

#include "bench/support/Bancs.h"
#include "network/BlackListageClientServeur.h"
#include "network/HorlogeReseau.h"
#include "network/KXIPAddress.h"

#include <benchmark/benchmark.h>

#include <QSet>
#include <QString>

#include <unordered_set>
#include <vector>

using namespace orv;

namespace {

constexpr int NombreEntrees = 100000;
constexpr int NombreAdresses = 1000000;

// A fixed moment, so that no entry reaches its delay while the benchmark runs.
class THorlogeFixe final : public IHorlogeReseau
{
public:
    TDateTime Maintenant() override { return FMoment; }

private:
    const TDateTime FMoment = EncodeDateTime(2026, 3, 2, 10, 0, 0, 0);
};

QString Adresse(int ANumero)
{
    return QStringLiteral("10.%1.%2.%3").arg((ANumero >> 16) & 0xFF).arg((ANumero >> 8) & 0xFF).arg(ANumero & 0xFF);
}

struct TDonnees
{
    std::vector<QString> Listees;
    std::vector<QString> Demandees;

    TDonnees()
    {
        for (int i = 0; i < NombreEntrees; ++i)
            Listees.push_back(Adresse(i * 2));
        // Even numbers below twice the entries are listed, odd ones are not.
        Demandees.reserve(NombreAdresses);
        uint32_t graine = 12345;
        for (int i = 0; i < NombreAdresses; ++i) {
            graine = graine * 1103515245u + 12345u;
            Demandees.push_back(Adresse(int((graine >> 8) % uint32_t(2 * NombreEntrees))));
        }
    }
};

const TDonnees& Donnees()
{
    static const TDonnees donnees;
    return donnees;
}

void BlackListe_AutoriserEvenement(benchmark::State& AEtat)
{
    THorlogeFixe horloge;
    IHorlogeReseau* precedente = DefinirHorlogeReseau(&horloge);
    const TDonnees& d = Donnees();
    TObjetPossede<TClassBlackListageClientServeur> liste(Creer<TClassBlackListageClientServeur>());
    liste->SetLimiteNombreEnregistrementBlackList(NombreEntrees);
    liste->SetLimiteBlackListage(TypeGenreEntiteABlacklister::EntiteIP, 1);
    liste->DeclarerEvenement(QStringLiteral("Connexion"), false, true, 1, 0);
    for (const QString& ip : d.Listees)
        liste->EnregistrerResultatEvenement(QStringLiteral("Connexion"), ip, QString(), true, QStringLiteral("banc"));
    if (liste->NombreEnregistrements() != NombreEntrees)
        AEtat.SkipWithError("the list does not hold every entry");
    for (auto _ : AEtat) {
        int autorisees = 0;
        TDateTime delai;
        for (const QString& ip : d.Demandees)
            autorisees += liste->AutoriserEvenement(ip, QString(), delai) ? 1 : 0;
        benchmark::DoNotOptimize(autorisees);
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * NombreAdresses);
    DefinirHorlogeReseau(precedente);
}
BENCHMARK(BlackListe_AutoriserEvenement)->Unit(benchmark::kMillisecond);

void EnsembleTextes_Contient(benchmark::State& AEtat)
{
    const TDonnees& d = Donnees();
    const QSet<QString> ensemble(d.Listees.begin(), d.Listees.end());
    for (auto _ : AEtat) {
        int autorisees = 0;
        for (const QString& ip : d.Demandees)
            autorisees += ensemble.contains(ip) ? 0 : 1;
        benchmark::DoNotOptimize(autorisees);
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * NombreAdresses);
}
BENCHMARK(EnsembleTextes_Contient)->Unit(benchmark::kMillisecond);

void AnalyseEtEnsembleNombres_Contient(benchmark::State& AEtat)
{
    const TDonnees& d = Donnees();
    std::unordered_set<uint32_t> ensemble;
    for (const QString& ip : d.Listees) {
        uint32_t a = 0, b = 0, c = 0, e = 0;
        TIPAddress::Parse(ip, a, b, c, e);
        ensemble.insert((a << 24) | (b << 16) | (c << 8) | e);
    }
    for (auto _ : AEtat) {
        int autorisees = 0;
        for (const QString& ip : d.Demandees) {
            uint32_t a = 0, b = 0, c = 0, e = 0;
            TIPAddress::Parse(ip, a, b, c, e);
            autorisees += ensemble.contains((a << 24) | (b << 16) | (c << 8) | e) ? 0 : 1;
        }
        benchmark::DoNotOptimize(autorisees);
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * NombreAdresses);
}
BENCHMARK(AnalyseEtEnsembleNombres_Contient)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return ExecuterBancs(argc, argv,
                         {{"black list, 1,000,000 addresses against 100,000 entries / hash set of the texts",
                           "BlackListe_AutoriserEvenement", "EnsembleTextes_Contient"},
                          {"black list / parse each text, then a hash set of the numbers",
                           "BlackListe_AutoriserEvenement", "AnalyseEtEnsembleNombres_Contient"}});
}
