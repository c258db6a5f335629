// A call of a one-in, one-out echo service through a generic proxy, carried as a service-call
// order by the in-process loopback endpoint (request written, read back and executed on the far
// side's list, answer written and read back): against a direct virtual call of the same service,
// and against writing the same request frame alone.

#include "bench/support/Bancs.h"
#include "bench/support/ServiceEchoBanc.h"
#include "network/CommuniquantBoucleLocale.h"
#include "network/Interlocuteur.h"
#include "network/OrdreInvocationService.h"
#include "network/ProxyServiceInvocable.h"
#include "platform/rtti/InterfaceInvocable.h"
#include "serialisation/BinaryFormatter.h"
#include "serialisation/SerialisationAuto.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace orv;

namespace {

// Both times feed the registrations and the run names built in main, so changing one here keeps
// the two in step.
constexpr double TempsMinimum = 1.0;
constexpr double TempsEchauffement = 0.5;

// Both sides in one program; the serving list has no annex-data manager, so the figure is the
// call's own cost without a base's transaction.
struct TDonnees
{
    // Declared first, so destroyed last: the members below were built on its address or hold a
    // service obtained from it.
    TListeProxiesServicesInvocables Liste;
    Ref<IServiceEchoBanc> Direct;
    Ref<IInterlocuteur> Distant;
    Ref<TCommuniquantBoucleLocale> Boucle;
    Ref<IInterlocuteur> Local;
    Ref<IProxyServiceInvocable> Proxy;
    Ref<IServiceEchoBanc> ParReseau;
    QString Texte = QString(64, QLatin1Char('e'));

    TDonnees()
    {
        // The returned reference is dropped at once; the service is reached again through the
        // list, and the check below stops the program if the list does not give it back.
        CreerRef<TServiceEchoBanc>(&Liste);
        Direct = Liste.GetService<IServiceEchoBanc>();
        Distant = Ref<IInterlocuteur>(CreerRef<TInterlocuteur>(IdentifiantInterlocuteurDiffusion, nullptr));
        Distant->AjouterListeProxies(&Liste);
        Boucle = CreerRef<TCommuniquantBoucleLocale>(Distant.get());
        // Has to come before the trial Echo below, which is the first call to cross the loopback.
        Boucle->FabriqueDistante().Autoriser(TOrdreInvocationService::Classe());
        Local = CreerInterlocuteurClientUnique(IdentifiantInterlocuteurDiffusion, Boucle.get(), TransportTcp, 1);
        Proxy = Ref<IProxyServiceInvocable>(
            CreerRef<TProxyGeneriqueServiceInvocable>(DescriptionServiceEchoBanc().get(), TypesClientTous, false));
        Proxy->SetInvocateur(
            CreerRef<TInvocateurServiceReseau>(Local.get(), Liste.GetIdentifiantReseau(), nullptr).get());
        ParReseau = Supports<IServiceEchoBanc>(Proxy.get());
        // The null tests come first, so Echo is called only on a proxy that exists. An exit here
        // happens before construction ends, so the destructor does not run.
        if (!Direct || !ParReseau || ParReseau->Echo(Texte) != Texte) {
            std::fprintf(stderr, "the echo service does not answer\n");
            std::exit(1);
        }
    }
    // The body runs before any member is destroyed, so Distant and Liste are both still alive when
    // they are separated.
    ~TDonnees() { Distant->SupprimerListeProxies(&Liste); }
};

TDonnees& Donnees()
{
    // Built by the first benchmark that asks for it, before its timed loop, then shared by the
    // others.
    static TDonnees donnees;
    return donnees;
}

void BM_AppelParBoucle(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    for (auto _ : AEtat)
        benchmark::DoNotOptimize(d.ParReseau->Echo(d.Texte));
}
BENCHMARK(BM_AppelParBoucle)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(TempsMinimum)
    ->MinWarmUpTime(TempsEchauffement)
    ->UseRealTime();

void BM_AppelDirect(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    for (auto _ : AEtat)
        benchmark::DoNotOptimize(d.Direct->Echo(d.Texte));
}
BENCHMARK(BM_AppelDirect)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(TempsMinimum)
    ->MinWarmUpTime(TempsEchauffement)
    ->UseRealTime();

// The request frame of the same call, written alone.
void BM_EncodageTrame(benchmark::State& AEtat)
{
    TDonnees& d = Donnees();
    // Makes the echo the loopback's latest request just before its frame is copied, whatever ran
    // earlier.
    d.ParReseau->Echo(d.Texte);
    const QByteArray requete = d.Boucle->DerniereRequete();
    TMemoryStream flux;
    TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    TByteDynArray parametres;
    {
        // The text is encoded once, outside the timed loop, so the figure covers writing the order
        // around parameters that are already bytes.
        TMemoryStream fluxParametres;
        TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &fluxParametres, false));
        f->WriteString(d.Texte);
        const QByteArray octets = fluxParametres.Octets();
        parametres = TByteDynArray(reinterpret_cast<const uint8_t*>(octets.constData()), int32_t(octets.size()));
    }
    TObjetPossede<TOrdreInvocationService> ordre(Creer<TOrdreInvocationService>(
        d.Local.get(), d.Liste.GetIdentifiantReseau(), IServiceEchoBanc::IID, 3, parametres, TByteDynArray()));
    for (auto _ : AEtat) {
        // Empties the stream so that each pass leaves a single frame. Without it, 1,000 passes
        // would pile up 1,000 frames and the size check after the loop would fail.
        flux.SetSize(0);
        formateur->EcrireObjet(ordre.get(), TFSModeRequete::Classe());
        benchmark::DoNotOptimize(flux.GetSize());
    }
    // The stream still holds the last pass's frame. Only lengths are compared, not contents; a
    // difference ends the program, since the ratio would then set the call against another frame.
    if (flux.GetSize() + 0 != int64_t(requete.size())) {
        std::fprintf(stderr, "the frame written alone (%lld bytes) is not the call's (%lld bytes)\n",
                     static_cast<long long>(flux.GetSize()), static_cast<long long>(requete.size()));
        std::exit(1);
    }
}
BENCHMARK(BM_EncodageTrame)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(TempsMinimum)
    ->MinWarmUpTime(TempsEchauffement)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The library appends a benchmark's options to its name, so this text must follow the
    // registrations: dropping UseRealTime there, for example, means dropping /real_time here.
    const std::string options =
        "/min_time:" + Secondes(TempsMinimum) + "/min_warmup_time:" + Secondes(TempsEchauffement) + "/real_time";
    return ExecuterBancs(argc, argv,
                         {{"echo call through the loopback / direct virtual call", "BM_AppelParBoucle" + options,
                           "BM_AppelDirect" + options},
                          {"echo call through the loopback / its request frame written alone",
                           "BM_AppelParBoucle" + options, "BM_EncodageTrame" + options}});
}
