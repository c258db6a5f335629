// Finding who sent an identification block among 100 and 100,000 users: the search through the
// per-user key cache for a login nobody has (every key read) and for a user found recently (the
// keys prepared once, sixteen users at a time with VAES, eight with AES-NI; on one
// thread and on four standing ones), against one AES block decryption per user with a context
// keyed once, and against the same cache with OpenSSL keyed again for every user (the engine
// of processors without AES-NI, and the search as it was before the round keys were kept),
// measured in the same run; users the cache has not seen lately, on one thread against the
// standing ones at several users per thread (what handing a single search out costs against
// what it saves); the first search, which makes every user's keys; and, for scale, the search
// that derives every user's key at every attempt.

#include "bench/support/Bancs.h"
#include "controller/CacheClesIdentification.h"
#include "network/ChiffrementClientServeur.h"

#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <map>
#include <memory>
#include <vector>

using namespace orv;

namespace {

QString TexteLogin(int ANumero)
{
    return QStringLiteral("utilisateur.%1@exemple.fr").arg(ANumero);
}

const uint8_t Masque[16] = {3, 9, 1, 30, 12, 5, 7, 22, 18, 0, 27, 14, 11, 2, 25, 16};

// A users table of N users and the block the last of them sends.
struct TBase
{
    TXiOrpheal* Orpheal = Creer<TXiOrpheal>();
    TXiUtilisateur* Utilisateurs = Creer<TXiUtilisateur>(Orpheal);
    QByteArray Bloc;
    explicit TBase(int ANombre)
    {
        for (int i = 0; i < ANombre; ++i) {
            TypeUtilisateur u;
            InitialiserArticle(u);
            u.LoginUtilisateur.SetEnClair(TexteLogin(i));
            u.Nom = QStringLiteral("Nom%1").arg(i);
            Utilisateurs->CreerArticle(u);
        }
        TypeLoginChiffre login;
        login.SetEnClair(TexteLogin(ANombre - 1));
        TChiffreurClientServeur chiffreur(login, TypeLoginChiffre());
        Bloc = chiffreur.Chiffrer(Masque, int(sizeof(Masque)));
    }
    ~TBase()
    {
        TObject::Free(Utilisateurs);
        TObject::Free(Orpheal);
    }
};

TBase& Base(int ANombre)
{
    static std::map<int, std::unique_ptr<TBase>> bases;
    auto& base = bases[ANombre];
    if (!base)
        base = std::make_unique<TBase>(ANombre);
    return *base;
}

void Cache_Identifier(benchmark::State& AEtat, int AThreads, TypeMoteurAes AMoteur = aes_cles::MoteurParDefaut())
{
    const int nombre = int(AEtat.range(0));
    TBase& base = Base(nombre);
    TCacheClesIdentification cache(AMoteur);
    cache.SetNombreThreads(AThreads);
    // The keys are made once, before the measure, as a running server has them.
    benchmark::DoNotOptimize(cache.Candidats(*base.Utilisateurs, base.Bloc.constData(), int(base.Bloc.size()),
                                             TypeFormeCleIdentification::fciClient));
    for (auto _ : AEtat) {
        const auto trouves = cache.Candidats(*base.Utilisateurs, base.Bloc.constData(), int(base.Bloc.size()),
                                             TypeFormeCleIdentification::fciClient);
        if (trouves.size() != 1)
            AEtat.SkipWithError("the sender was not found");
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * nombre);
}
void Cache_Identifier_1Thread(benchmark::State& AEtat)
{
    Cache_Identifier(AEtat, 1);
}
void Cache_Identifier_4Threads(benchmark::State& AEtat)
{
    Cache_Identifier(AEtat, 4);
}
void Cache_OpenSSL_1Thread(benchmark::State& AEtat)
{
    Cache_Identifier(AEtat, 1, TypeMoteurAes::maOpenSSL);
}
void Cache_OpenSSL_4Threads(benchmark::State& AEtat)
{
    Cache_Identifier(AEtat, 4, TypeMoteurAes::maOpenSSL);
}
// A login nobody has: every key is read, as every search did before a search stopped at its
// user (the rows above find a user the cache saw recently, among the first keys it reads).
void Cache_LoginInconnu(benchmark::State& AEtat)
{
    const int nombre = int(AEtat.range(0));
    TBase& base = Base(nombre);
    TCacheClesIdentification cache;
    cache.SetNombreThreads(1);
    TypeLoginChiffre login;
    login.SetEnClair(QStringLiteral("personne@exemple.fr"));
    TChiffreurClientServeur chiffreur(login, TypeLoginChiffre());
    const QByteArray bloc = chiffreur.Chiffrer(Masque, int(sizeof(Masque)));
    benchmark::DoNotOptimize(
        cache.Candidats(*base.Utilisateurs, bloc.constData(), int(bloc.size()), TypeFormeCleIdentification::fciClient));
    for (auto _ : AEtat)
        if (!cache
                 .Candidats(*base.Utilisateurs, bloc.constData(), int(bloc.size()),
                            TypeFormeCleIdentification::fciClient)
                 .empty())
            AEtat.SkipWithError("someone was found");
    AEtat.SetItemsProcessed(AEtat.iterations() * nombre);
}
BENCHMARK(Cache_LoginInconnu)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Cache_Identifier_1Thread)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Cache_Identifier_4Threads)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Cache_OpenSSL_1Thread)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Cache_OpenSSL_4Threads)->Arg(100000)->Unit(benchmark::kMicrosecond);
// The narrow engine over its stored round keys, the baseline of the wide one where both run.
void Cache_AesNi_1Thread(benchmark::State& AEtat)
{
    Cache_Identifier(AEtat, 1, TypeMoteurAes::maAesNi);
}
void Cache_AesNi_4Threads(benchmark::State& AEtat)
{
    Cache_Identifier(AEtat, 4, TypeMoteurAes::maAesNi);
}
BENCHMARK(Cache_AesNi_1Thread)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Cache_AesNi_4Threads)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Users the cache has not seen lately, in turn: twice as many senders as the recent slots it
// keeps, spread over the table, so that every search reads the recent slots for nothing and then
// the table until the slice of its user, half of it on average. Arguments: users, threads, users
// per thread below which the scan stays on the calling thread (0: the cache's default).
void Cache_NonRecent(benchmark::State& AEtat, TypeMoteurAes AMoteur)
{
    const int nombre = int(AEtat.range(0));
    TBase& base = Base(nombre);
    TCacheClesIdentification cache(AMoteur);
    cache.SetNombreThreads(int(AEtat.range(1)));
    if (AEtat.range(2) != 0)
        cache.SetUtilisateursMinParThread(size_t(AEtat.range(2)));
    const int expediteurs = int(2 * TCacheClesIdentification::NombreRecentsMax);
    std::vector<QByteArray> blocs;
    for (int i = 0; i < expediteurs; ++i) {
        TypeLoginChiffre login;
        login.SetEnClair(TexteLogin(int(int64_t(i) * nombre / expediteurs)));
        TChiffreurClientServeur chiffreur(login, TypeLoginChiffre());
        blocs.push_back(chiffreur.Chiffrer(Masque, int(sizeof(Masque))));
    }
    size_t suivant = 0;
    // The keys made and every sender seen once before the measure.
    for (const QByteArray& bloc : blocs)
        benchmark::DoNotOptimize(cache.Candidats(*base.Utilisateurs, bloc.constData(), int(bloc.size()),
                                                 TypeFormeCleIdentification::fciClient));
    for (auto _ : AEtat) {
        const QByteArray& bloc = blocs[suivant];
        suivant = (suivant + 1) % blocs.size();
        if (cache
                .Candidats(*base.Utilisateurs, bloc.constData(), int(bloc.size()),
                           TypeFormeCleIdentification::fciClient)
                .size() != 1)
            AEtat.SkipWithError("the sender was not found");
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * nombre);
}
void Cache_NonRecent_Defaut(benchmark::State& AEtat)
{
    Cache_NonRecent(AEtat, aes_cles::MoteurParDefaut());
}
void Cache_NonRecent_AesNi(benchmark::State& AEtat)
{
    Cache_NonRecent(AEtat, TypeMoteurAes::maAesNi);
}
BENCHMARK(Cache_NonRecent_Defaut)
    ->ArgNames({"utilisateurs", "threads", "min_par_thread"})
    ->Args({100000, 1, 0})
    ->Args({100000, 4, 0})
    ->Args({100000, 4, 32768})
    ->Args({100000, 4, 16384})
    ->Args({100000, 4, 8192})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Cache_NonRecent_AesNi)
    ->ArgNames({"utilisateurs", "threads", "min_par_thread"})
    ->Args({100000, 1, 0})
    ->Args({100000, 4, 0})
    ->Args({100000, 4, 100000})
    ->Unit(benchmark::kMicrosecond);

// The first search of a form: every user's key derived and prepared, then the scan.
void Cache_PremiereRecherche(benchmark::State& AEtat, TypeMoteurAes AMoteur)
{
    const int nombre = int(AEtat.range(0));
    TBase& base = Base(nombre);
    TCacheClesIdentification cache(AMoteur);
    cache.SetNombreThreads(1);
    for (auto _ : AEtat) {
        cache.Invalider();
        const auto trouves = cache.Candidats(*base.Utilisateurs, base.Bloc.constData(), int(base.Bloc.size()),
                                             TypeFormeCleIdentification::fciClient);
        if (trouves.size() != 1)
            AEtat.SkipWithError("the sender was not found");
    }
    AEtat.counters["octets_par_utilisateur"] = double(cache.TailleCles()) / nombre;
    AEtat.SetItemsProcessed(AEtat.iterations() * nombre);
}
void Cache_PremiereRecherche_Defaut(benchmark::State& AEtat)
{
    Cache_PremiereRecherche(AEtat, aes_cles::MoteurParDefaut());
}
void Cache_PremiereRecherche_OpenSSL(benchmark::State& AEtat)
{
    Cache_PremiereRecherche(AEtat, TypeMoteurAes::maOpenSSL);
}
BENCHMARK(Cache_PremiereRecherche_Defaut)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Cache_PremiereRecherche_OpenSSL)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// One AES-128 block decryption per user, with a context keyed once: the least a search that
// tries each user can cost.
void AES_UnBlocParUtilisateur(benchmark::State& AEtat)
{
    const int nombre = int(AEtat.range(0));
    const uint8_t cle[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    uint8_t bloc[16] = {};
    uint8_t clair[32];
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, cle, nullptr);
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    for (auto _ : AEtat) {
        int n = 0;
        uint8_t somme = 0;
        for (int i = 0; i < nombre; ++i) {
            bloc[0] = uint8_t(i);
            EVP_DecryptUpdate(ctx.get(), clair, &n, bloc, 16);
            somme ^= clair[0];
        }
        benchmark::DoNotOptimize(somme);
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * nombre);
}
BENCHMARK(AES_UnBlocParUtilisateur)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Every user's key made again at every attempt: deciphering the stored login, building the key
// text, hashing it, then the full deciphering with its digest.
void SansCache_Identifier(benchmark::State& AEtat)
{
    const int nombre = int(AEtat.range(0));
    TBase& base = Base(nombre);
    const TCardinalDynArray numeros = base.Utilisateurs->ListeNumeros();
    for (auto _ : AEtat) {
        int trouves = 0;
        TypeUtilisateur u;
        for (const uint32_t numero : numeros) {
            base.Utilisateurs->TryGetArticle(numero, u);
            TChiffreurClientServeur chiffreur(u.LoginUtilisateur, TypeLoginChiffre());
            uint8_t clair[16];
            trouves += chiffreur.TryDechiffrer(base.Bloc.constData(), int(base.Bloc.size()), clair, 16);
        }
        if (trouves != 1)
            AEtat.SkipWithError("the sender was not found");
    }
    AEtat.SetItemsProcessed(AEtat.iterations() * nombre);
}
BENCHMARK(SansCache_Identifier)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(SansCache_Identifier)->Arg(100000)->Iterations(1)->Unit(benchmark::kMicrosecond);

// The check of one candidate the search gave, as the identification makes it: the two-login
// cipher made afresh, against the one kept for a user who comes back.
void Candidat_ChiffreurFrais(benchmark::State& AEtat)
{
    TBase& base = Base(100);
    TypeUtilisateur u;
    u.LoginUtilisateur.SetEnClair(TexteLogin(99));
    for (auto _ : AEtat) {
        TChiffreurClientServeur chiffreur(u.LoginUtilisateur, TypeLoginChiffre());
        uint8_t clair[16];
        benchmark::DoNotOptimize(chiffreur.TryDechiffrer(base.Bloc.constData(), int(base.Bloc.size()), clair, 16));
    }
}
BENCHMARK(Candidat_ChiffreurFrais);

void Candidat_ChiffreurGarde(benchmark::State& AEtat)
{
    TBase& base = Base(100);
    TypeUtilisateur u;
    u.LoginUtilisateur.SetEnClair(TexteLogin(99));
    const TypeLoginChiffre vide;
    for (auto _ : AEtat) {
        const auto chiffreur = TChiffreurClientServeur::DeLogins(u.LoginUtilisateur, vide);
        uint8_t clair[16];
        benchmark::DoNotOptimize(chiffreur->TryDechiffrer(base.Bloc.constData(), int(base.Bloc.size()), clair, 16));
    }
}
BENCHMARK(Candidat_ChiffreurGarde);

} // namespace

int main(int argc, char** argv)
{
    return ExecuterBancs(
        argc, argv,
        {{"identification, 100 users, key cache / one AES block per user", "Cache_Identifier_1Thread/100",
          "AES_UnBlocParUtilisateur/100"},
         {"one candidate's check, two-login cipher kept / made afresh", "Candidat_ChiffreurGarde",
          "Candidat_ChiffreurFrais"},
         {"identification, 100,000 users, key cache / one AES block per user", "Cache_Identifier_1Thread/100000",
          "AES_UnBlocParUtilisateur/100000"},
         {"identification, 100,000 users, key cache on 4 threads / one AES block per user",
          "Cache_Identifier_4Threads/100000", "AES_UnBlocParUtilisateur/100000"},
         {"identification, 100 users, key cache / the same with OpenSSL keyed per user (the search before)",
          "Cache_Identifier_1Thread/100", "Cache_OpenSSL_1Thread/100"},
         {"identification, 100,000 users, key cache / the same with OpenSSL keyed per user (the search before)",
          "Cache_Identifier_1Thread/100000", "Cache_OpenSSL_1Thread/100000"},
         {"identification, 100,000 users, 4 threads, key cache / the same with OpenSSL keyed per user (the search "
          "before)",
          "Cache_Identifier_4Threads/100000", "Cache_OpenSSL_4Threads/100000"},
         {"identification, 100,000 users, default engine / AES-NI over stored round keys",
          "Cache_Identifier_1Thread/100000", "Cache_AesNi_1Thread/100000"},
         {"identification, 100,000 users, 4 threads, default engine / AES-NI over stored round keys",
          "Cache_Identifier_4Threads/100000", "Cache_AesNi_4Threads/100000"},
         {"identification, 100,000 users, OpenSSL keyed per user / one AES block per user",
          "Cache_OpenSSL_1Thread/100000", "AES_UnBlocParUtilisateur/100000"},
         {"first search at 100,000 users (keys made), default engine / OpenSSL keys",
          "Cache_PremiereRecherche_Defaut/100000/iterations:3", "Cache_PremiereRecherche_OpenSSL/100000/iterations:3"},
         {"identification, 100 users, keys derived per attempt / one AES block per user", "SansCache_Identifier/100",
          "AES_UnBlocParUtilisateur/100"},
         {"identification, 100,000 users, keys derived per attempt / one AES block per user",
          "SansCache_Identifier/100000/iterations:1", "AES_UnBlocParUtilisateur/100000"}});
}
