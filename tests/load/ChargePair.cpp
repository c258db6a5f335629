/*
 * Puts load on a server with many peers and measures what comes of it. In a bounded run, threads
 * draw session numbers from one atomic counter, open each session up to the point the scenario
 * asks for, use it, close it and reuse its peer. Each thread counts in its own result and merges
 * it once under a lock, and the totals and percentiles are worked out after the threads are
 * joined. Sessions can also be opened and handed to the caller, who then runs actions over them
 * with one-off threads or a standing team woken by a generation number. The last functions turn
 * exceptions of single calls into error texts and print the results.
 */
#include "tests/load/ChargePair.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <iterator>
#include <malloc.h>
#include <mutex>
#include <thread>
#include <time.h>

namespace orv::charge {

namespace {

using Horloge = std::chrono::steady_clock;

// Bounds the error texts, not the failure count: each thread keeps its first five, and the merge
// keeps five of those in all.
constexpr size_t ErreursGardees = 5;

double Ms(Horloge::duration ADuree)
{
    return std::chrono::duration<double, std::milli>(ADuree).count();
}

// What the threads add up; every thread keeps its own and merges it once, at its end.
struct Cumul
{
    // Needed only while threads merge. Fin takes no lock, so it must run after they have been
    // joined.
    std::mutex Verrou;
    ResultatCharge Resultat;
    // One opening time in milliseconds per session opened. The raw samples are kept because a
    // median or a percentile cannot be computed from those of the threads.
    std::vector<double> Ouvertures;

    // Moves the kept error texts out of AResultat, so the caller must not use them afterwards.
    // Which threads' texts survive the bound depends on the order in which the threads finish.
    void Ajouter(ResultatCharge& AResultat, std::vector<double>& AOuvertures)
    {
        std::lock_guard<std::mutex> garde(Verrou);
        Resultat.Reussies += AResultat.Reussies;
        Resultat.Echecs += AResultat.Echecs;
        Resultat.Appels += AResultat.Appels;
        Resultat.SecondesProcesseurPairs += AResultat.SecondesProcesseurPairs;
        for (std::string& e : AResultat.Erreurs)
            if (Resultat.Erreurs.size() < ErreursGardees)
                Resultat.Erreurs.push_back(std::move(e));
        Ouvertures.insert(Ouvertures.end(), AOuvertures.begin(), AOuvertures.end());
    }

    // Call it once, since it moves the result out. The percentiles are picked by index from the
    // sorted samples, without interpolation: 200 samples give index 100 for the median and 198 for
    // the 99th percentile, and a single sample serves for both. With no sample the two fields keep
    // their initial values.
    ResultatCharge Fin(Horloge::time_point ADebut)
    {
        Resultat.Secondes = std::chrono::duration<double>(Horloge::now() - ADebut).count();
        if (!Ouvertures.empty()) {
            std::sort(Ouvertures.begin(), Ouvertures.end());
            Resultat.OuvertureMedianeMs = Ouvertures[Ouvertures.size() / 2];
            Resultat.OuvertureP99Ms = Ouvertures[std::min(Ouvertures.size() - 1, Ouvertures.size() * 99 / 100)];
        }
        return std::move(Resultat);
    }
};

// Every failure is counted, but its text is dropped once five are kept, so a server that refuses
// everything does not fill the memory with messages.
void Noter(ResultatCharge& AResultat, int64_t ASession, const std::string& AErreur)
{
    ++AResultat.Echecs;
    if (AResultat.Erreurs.size() < ErreursGardees)
        AResultat.Erreurs.push_back("session " + std::to_string(ASession) + ": " + AErreur);
}

// Why an answer did not come: a closed connection (black-listed addresses are closed at once)
// says so, with the cause the server gave when it gave one.
std::string SansReponse(const std::string& AEtape, const pair::PairProtocole& APair)
{
    // The server's cause takes precedence over the bare closed state. When neither suffix is
    // added, the connection still counted as open and the answer simply did not come.
    std::string texte = "no answer to the " + AEtape;
    if (APair.CauseDeconnexion)
        texte += " (disconnected by the server, cause " + std::to_string(*APair.CauseDeconnexion) + ")";
    else if (!APair.Connecte())
        texte += " (the server closed the connection)";
    return texte;
}

// A user's keys, derived once per thread and used for every login of that user: the two
// logins' key, and the four-text key under the modes its identification answered (made again
// when they change).
struct ClesUtilisateur
{
    std::optional<pair::ChiffreBloc> Logins;
    std::optional<pair::ChiffreBloc> Quatre;
    // Means something only while Quatre holds a key. The initial zeros could equal real modes,
    // which is why CleQuatre tests Quatre before comparing them.
    uint32_t Modes[4] = {0, 0, 0, 0};
};

// The keys of a thread's users, up to a bound: a run over more users than that derives each
// login's keys as it comes rather than holding them all (two AES contexts each, once used).
class TrousseauCles
{
public:
    static constexpr size_t UtilisateursMax = 4096;

    // All or nothing: 4096 users get 4096 slots, 4097 get none. The vector never changes size
    // afterwards, so the pointers given by Cles stay valid as long as the object.
    explicit TrousseauCles(size_t AUtilisateurs) : FCles(AUtilisateurs <= UtilisateursMax ? AUtilisateurs : 0) {}

    // Null tells Ouvrir to take the calls that work from the user's texts instead of a kept key.
    ClesUtilisateur* Cles(size_t AUtilisateur) { return AUtilisateur < FCles.size() ? &FCles[AUtilisateur] : nullptr; }

private:
    std::vector<ClesUtilisateur> FCles;
};

// The kept key is not checked against AUtilisateur, so a slot must be used for one and the same
// user throughout.
const pair::ChiffreBloc& CleLogins(ClesUtilisateur& ACles, const pair::DonneesLogin& AUtilisateur)
{
    if (!ACles.Logins)
        ACles.Logins.emplace(pair::PairProtocole::TexteCleIdentification(AUtilisateur));
    return *ACles.Logins;
}

// Returns the kept key only if all four modes match those it was made under. The modes are copied
// after the key is made: if making it throws, Quatre is left empty and the next call starts again.
const pair::ChiffreBloc& CleQuatre(ClesUtilisateur& ACles, const pair::DonneesLogin& AUtilisateur,
                                   const uint32_t (&AModes)[4])
{
    if (!ACles.Quatre || !std::equal(std::begin(AModes), std::end(AModes), std::begin(ACles.Modes))) {
        ACles.Quatre.emplace(pair::PairProtocole::TexteCleAuthentification(AUtilisateur, AModes));
        std::copy(std::begin(AModes), std::end(AModes), std::begin(ACles.Modes));
    }
    return *ACles.Quatre;
}

// Connection and handshake as far as the scenario goes; an empty text when it succeeded.
std::string Ouvrir(const ParametresCharge& AParametres, int64_t ASession, pair::PairProtocole& APair,
                   TrousseauCles& ATrousseau)
{
    // Only the connection's exceptions become a text here. The later steps report failure through
    // an empty or refusing answer, and the first failure ends the sequence.
    try {
        APair.Connecter(AParametres.Adresse, AParametres.Port);
    } catch (const std::exception& e) {
        return std::string("connection to ") + AParametres.Adresse + ":" + std::to_string(AParametres.Port) +
               " failed: " + e.what();
    }
    if (!APair.DecrireHote(pair::GenreClient))
        return SansReponse("host description", APair);
    if (AParametres.Genre == Scenario::Connexion)
        return {};
    // Must come before the modulo below, which would otherwise divide by zero.
    if (AParametres.Utilisateurs.empty())
        return "no user to log in with";
    // Spreads the sessions evenly over the users: with three users, sessions 0, 3 and 6 log in as
    // user 0. The same index selects the user's key slot.
    const size_t numero = size_t(ASession) % AParametres.Utilisateurs.size();
    const pair::DonneesLogin& u = AParametres.Utilisateurs[numero];
    ClesUtilisateur* cles = ATrousseau.Cles(numero);
    const auto identification =
        cles != nullptr ? APair.Identifier(CleLogins(*cles, u)) : APair.Identifier(u.Login, u.LoginEtendu);
    if (!identification)
        return SansReponse("identification of " + u.Login, APair);
    if (identification->Resultat != pair::ResultatLoginOk)
        return "identification of " + u.Login + " refused (result " + std::to_string(identification->Resultat) + ")";
    // Possible only after an accepted identification, because the key depends on the modes it
    // answered.
    const auto authentification =
        cles != nullptr ? APair.Authentifier(CleQuatre(*cles, u, identification->Modes)) : APair.Authentifier(u);
    if (!authentification)
        return SansReponse("authentication of " + u.Login, APair);
    if (authentification->Resultat != pair::ResultatLoginOk)
        return "authentication of " + u.Login + " refused (result " + std::to_string(authentification->Resultat) + ")";
    // An accepted result is not enough: the session counts as failed unless the server's proof
    // came with it.
    if (!authentification->PreuveServeur)
        return "the server did not prove it knows the key of " + u.Login;
    const auto login = APair.Login(AParametres.ServeurDonnees, AParametres.Statut);
    if (!login)
        return SansReponse("login of " + u.Login, APair);
    if (login->Resultat != pair::ResultatLoginOk)
        return "login of " + u.Login + " refused (result " + std::to_string(login->Resultat) + ", state " +
               std::to_string(login->Statut) + ")";
    return {};
}

// Pair becomes null once the peer has gone back to the free list, and the end of a round reads
// that as a session already counted as failed.
struct Session
{
    int64_t Numero = 0;
    std::unique_ptr<pair::PairProtocole> Pair;
};

// Works in rounds: opens up to ConnexionsParThread sessions, runs the scenario on them together,
// then closes them all. It ends when the session numbers run out or AFin is reached.
void Tourner(const ParametresCharge& AParametres, std::atomic<int64_t>& AProchaine, Horloge::time_point AFin,
             Cumul& ACumul)
{
    const double processeur = SecondesProcesseurThread();
    ResultatCharge resultat;
    std::vector<double> ouvertures;
    std::vector<Session> sessions;
    // One per thread, so the keys need no lock. The price is that each thread derives the keys of
    // the users it meets.
    TrousseauCles trousseau(AParametres.Utilisateurs.size());
    // Peers closed are kept for the next sessions, with their buffers and cipher contexts: a
    // session's cost is then its exchanges, not the peer's making.
    std::vector<std::unique_ptr<pair::PairProtocole>> libres;
    const auto prendre = [&] {
        if (libres.empty())
            return std::make_unique<pair::PairProtocole>(AParametres.DelaiMs);
        std::unique_ptr<pair::PairProtocole> pairLibre = std::move(libres.back());
        libres.pop_back();
        return pairLibre;
    };
    // Closes the peer before it can be taken again. The move leaves the caller's pointer null, and
    // a null pointer is ignored, so giving a peer back twice does no harm.
    const auto rendre = [&](std::unique_ptr<pair::PairProtocole>& APair) {
        if (!APair)
            return;
        APair->Fermer();
        libres.push_back(std::move(APair));
    };
    while (Horloge::now() < AFin) {
        sessions.clear();
        bool epuise = false;
        for (int k = 0; k < AParametres.ConnexionsParThread && Horloge::now() < AFin; ++k) {
            // The increment is atomic, so no two threads get the same number. The counter may end
            // above Sessions, since each thread can draw one number too many before it stops.
            const int64_t numero = AProchaine.fetch_add(1);
            if (numero >= AParametres.Sessions) {
                // Only notes that the numbers are used up: the sessions already opened in this
                // round must still be used, closed and counted.
                epuise = true;
                break;
            }
            Session s{numero, prendre()};
            const auto debut = Horloge::now();
            const std::string erreur = Ouvrir(AParametres, numero, *s.Pair, trousseau);
            // A failed opening is not replaced within the round: with four connections per thread
            // and one failure, the round goes on with three.
            if (!erreur.empty()) {
                Noter(resultat, numero, erreur);
                rendre(s.Pair);
                continue;
            }
            // Covers the connection and the handshake of successful openings only. The peer was
            // taken before the clock started, so making one is not included.
            ouvertures.push_back(Ms(Horloge::now() - debut));
            sessions.push_back(std::move(s));
        }
        if (AParametres.Genre == Scenario::Appels) {
            // Round robin over the thread's connections, one call in flight each.
            std::vector<bool> enEchec(sessions.size(), false);
            // AFin is not tested here: sessions opened before it still make their calls, so a run
            // can last longer than its time bound.
            for (int i = 0; i < AParametres.AppelsParSession; ++i)
                for (size_t k = 0; k < sessions.size(); ++k) {
                    if (enEchec[k])
                        continue;
                    // Fresh for each call, because any text left in it fails the session, even
                    // when the call returned true and was counted.
                    std::string erreur;
                    if (!AParametres.Appel)
                        erreur = "no call given for the calls scenario";
                    else if (AParametres.Appel(*sessions[k].Pair, erreur))
                        ++resultat.Appels;
                    else if (erreur.empty())
                        erreur = "call " + std::to_string(i) + " failed";
                    if (!erreur.empty()) {
                        // Leaves the session out of the remaining calls, so it is noted as failed
                        // only once.
                        enEchec[k] = true;
                        Noter(resultat, sessions[k].Numero, erreur);
                    }
                }
            // Makes the failed sessions' pointers null, so that the closing loop counts only the
            // survivors as successes.
            for (size_t k = 0; k < sessions.size(); ++k)
                if (enEchec[k])
                    rendre(sessions[k].Pair);
        } else if (AParametres.Genre == Scenario::Inactif) {
            // Never sleeps past the end of the run: with three seconds left, an idle time of ten
            // seconds is cut to three.
            const auto reveil = std::min(AFin, Horloge::now() + std::chrono::milliseconds(AParametres.InactiviteMs));
            std::this_thread::sleep_until(reveil);
            // The server still answers each idle connection, in order.
            for (Session& s : sessions)
                if (!s.Pair->Synchroniser()) {
                    Noter(resultat, s.Numero, "the connection did not survive its idle time");
                    rendre(s.Pair);
                }
        }
        // A peer still held here belongs to a session that went through its whole scenario. Each
        // session opened thus ends up either in Reussies or in Echecs, not in both.
        for (Session& s : sessions)
            if (s.Pair) {
                rendre(s.Pair);
                ++resultat.Reussies;
            }
        if (epuise)
            break;
    }
    // Includes the key derivations and the handshakes. Time spent asleep or waiting for the server
    // uses no processor and does not show.
    resultat.SecondesProcesseurPairs = SecondesProcesseurThread() - processeur;
    ACumul.Ajouter(resultat, ouvertures);
}

} // namespace

// Measures the calling thread alone, so both readings of a difference must be taken in the same
// thread. If the clock cannot be read it gives 0.
double SecondesProcesseurThread()
{
    timespec temps{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &temps) != 0)
        return 0;
    return double(temps.tv_sec) + double(temps.tv_nsec) * 1e-9;
}

// Applies to the whole process. Blocks below 16 MiB come from the heap rather than from mappings
// of their own, and up to 512 MiB of free memory at its top is kept. Memory freed by one session
// can then serve the next without going back to the kernel.
void GarderMemoireLiberee()
{
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
}

// Takes the exact names given by NomScenario and leaves AScenario untouched when none matches. A
// new scenario must be added both to this list and to that switch.
bool LireScenario(const std::string& ATexte, Scenario& AScenario)
{
    for (Scenario s : {Scenario::Connexion, Scenario::Login, Scenario::Appels, Scenario::Inactif})
        if (ATexte == NomScenario(s)) {
            AScenario = s;
            return true;
        }
    return false;
}

const char* NomScenario(Scenario AScenario)
{
    switch (AScenario) {
    case Scenario::Connexion: return "connexion";
    case Scenario::Login: return "login";
    case Scenario::Appels: return "appels";
    case Scenario::Inactif: return "inactif";
    }
    return "?";
}

// The threads capture this function's locals by reference, which holds because they are joined
// before it returns. They share one end time, set before the first one starts, and a thread count
// of zero or less still runs one.
ResultatCharge Executer(const ParametresCharge& AParametres)
{
    Cumul cumul;
    std::atomic<int64_t> prochaine{0};
    const auto debut = Horloge::now();
    const auto fin = debut + std::chrono::milliseconds(AParametres.DureeMaxMs);
    std::vector<std::thread> threads;
    for (int t = 0; t < std::max(1, AParametres.Threads); ++t)
        threads.emplace_back([&] { Tourner(AParametres, prochaine, fin, cumul); });
    for (std::thread& t : threads)
        t.join();
    // Sessions the time bound left unstarted are not failures: the count of those that
    // succeeded tells them.
    return cumul.Fin(debut);
}

std::vector<std::unique_ptr<pair::PairProtocole>> OuvrirSessions(const ParametresCharge& AParametres, int64_t ANombre,
                                                                 ResultatCharge& AResultat)
{
    // Sized before any thread starts: each thread writes only the slots of the numbers it drew, so
    // no lock is needed and nothing is reallocated under them.
    std::vector<std::unique_ptr<pair::PairProtocole>> pairs(size_t(std::max<int64_t>(0, ANombre)));
    Cumul cumul;
    std::atomic<int64_t> prochaine{0};
    const auto debut = Horloge::now();
    const auto fin = debut + std::chrono::milliseconds(AParametres.DureeMaxMs);
    std::vector<std::thread> threads;
    for (int t = 0; t < std::max(1, AParametres.Threads); ++t)
        threads.emplace_back([&] {
            const double processeur = SecondesProcesseurThread();
            ResultatCharge resultat;
            std::vector<double> ouvertures;
            TrousseauCles trousseau(AParametres.Utilisateurs.size());
            // The time is tested before a number is drawn, so a thread that stops on time does not
            // use up a session.
            for (int64_t n; Horloge::now() < fin && (n = prochaine.fetch_add(1)) < ANombre;) {
                auto pairCourant = std::make_unique<pair::PairProtocole>(AParametres.DelaiMs);
                const auto depart = Horloge::now();
                const std::string erreur = Ouvrir(AParametres, n, *pairCourant, trousseau);
                if (!erreur.empty()) {
                    Noter(resultat, n, erreur);
                    continue;
                }
                ouvertures.push_back(Ms(Horloge::now() - depart));
                ++resultat.Reussies;
                pairs[size_t(n)] = std::move(pairCourant);
            }
            resultat.SecondesProcesseurPairs = SecondesProcesseurThread() - processeur;
            cumul.Ajouter(resultat, ouvertures);
        });
    for (std::thread& t : threads)
        t.join();
    AResultat = cumul.Fin(debut);
    // Closes the gaps left by failed or unstarted sessions, so an index no longer tells the
    // session number: if session 2 of 5 failed, session 3 is at index 2.
    pairs.erase(std::remove(pairs.begin(), pairs.end(), nullptr), pairs.end());
    return pairs;
}

// Starts threads for this one call and returns how many actions gave true. AAction runs in several
// threads at once, on different peers, and the pointers must not be null.
int64_t SurChaquePair(std::vector<std::unique_ptr<pair::PairProtocole>>& APairs, int AThreads,
                      const std::function<bool(pair::PairProtocole&)>& AAction)
{
    std::atomic<int64_t> reussis{0};
    const size_t threads = size_t(std::max(1, AThreads));
    // Rounded up so that no peer is left over: 5 peers for 4 threads give parts of 2, and the loop
    // starts only three threads because the fourth part would begin at 6.
    const size_t part = (APairs.size() + threads - 1) / threads;
    std::vector<std::thread> lances;
    for (size_t t = 0; t < threads && t * part < APairs.size(); ++t)
        lances.emplace_back([&, t] {
            for (size_t i = t * part; i < std::min(APairs.size(), (t + 1) * part); ++i)
                if (AAction(*APairs[i]))
                    ++reussis;
        });
    for (std::thread& t : lances)
        t.join();
    return reussis;
}

EquipePairs::EquipePairs(std::vector<std::unique_ptr<pair::PairProtocole>>& APairs, int AThreads) : FPairs(APairs)
{
    const size_t threads = size_t(std::max(1, AThreads));
    FThreads.reserve(threads);
    // The count is passed by value: a thread already running must not read the size of FThreads
    // while this loop is still adding to it.
    for (size_t t = 0; t < threads; ++t)
        FThreads.emplace_back([this, t, threads] { Boucle(t, threads); });
}

EquipePairs::~EquipePairs()
{
    {
        std::unique_lock verrou(FVerrou);
        // An action still running is waited for: its peers belong to the caller.
        FFin.wait(verrou, [this] { return FEnCours == 0; });
        // Set only once nothing is running, because Boucle tests FArret before the generation: a
        // thread not yet woken for an action would otherwise leave without doing its part.
        FArret = true;
    }
    FDepart.notify_all();
    for (std::thread& t : FThreads)
        t.join();
}

// Returns without waiting for the action, though it first waits for the previous one to end. All
// threads share a single copy of the action, so it must bear being called concurrently.
void EquipePairs::Lancer(std::function<bool(pair::PairProtocole&)> AAction)
{
    LancerParParts([this, action = std::move(AAction)](size_t, size_t ADebut, size_t AFin) {
        int64_t reussis = 0;
        for (size_t i = ADebut; i < AFin; ++i)
            if (action(*FPairs[i]))
                ++reussis;
        return reussis;
    });
}

// Half-open range of one thread. Both ends are capped, so threads beyond the work get an empty
// range: 5 peers for 4 threads give 0-2, 2-4, 4-5 and 5-5. AThreads must not be zero, which the
// constructor ensures.
std::pair<size_t, size_t> EquipePairs::Part(size_t ANombre, size_t AThreads, size_t AIndex)
{
    const size_t part = (ANombre + AThreads - 1) / AThreads;
    return {std::min(ANombre, AIndex * part), std::min(ANombre, (AIndex + 1) * part)};
}

void EquipePairs::LancerParParts(ActionPart AAction)
{
    {
        std::unique_lock verrou(FVerrou);
        // The threads read FAction without the lock, so it may be replaced only when all of them
        // have finished.
        FFin.wait(verrou, [this] { return FEnCours == 0; });
        FAction = std::move(AAction);
        FReussis = 0;
        FSecondesProcesseur = 0;
        // Counts every thread, including those whose part is empty, since each one lowers it once
        // per launch.
        FEnCours = FThreads.size();
        // A number rather than a flag: a thread that has finished sees the generation it already
        // served and sleeps, while one that was late for the notification still sees a new one.
        ++FGeneration;
    }
    FDepart.notify_all();
}

// Reading does not reset the count, so asking again before the next launch gives the same answer.
int64_t EquipePairs::Attendre()
{
    std::unique_lock verrou(FVerrou);
    FFin.wait(verrou, [this] { return FEnCours == 0; });
    return FReussis;
}

// Summed over the threads and taken around the action alone, so it can exceed the elapsed time:
// four threads busy for one second give about four.
double EquipePairs::SecondesProcesseur()
{
    std::unique_lock verrou(FVerrou);
    FFin.wait(verrou, [this] { return FEnCours == 0; });
    return FSecondesProcesseur;
}

int64_t EquipePairs::Executer(std::function<bool(pair::PairProtocole&)> AAction)
{
    Lancer(std::move(AAction));
    return Attendre();
}

void EquipePairs::Boucle(size_t AIndex, size_t AThreads)
{
    uint64_t vue = 0;
    for (;;) {
        {
            std::unique_lock verrou(FVerrou);
            FDepart.wait(verrou, [&] { return FArret || FGeneration != vue; });
            if (FArret)
                return;
            vue = FGeneration;
        }
        // The action and the peers' vector stay as they are until every thread has finished.
        const auto [debut, fin] = Part(FPairs.size(), AThreads, AIndex);
        const double processeur = SecondesProcesseurThread();
        // Called outside the lock so that the parts run in parallel. The action is also called
        // when debut equals fin and must accept an empty range.
        const int64_t reussis = FAction(AIndex, debut, fin);
        const double depense = SecondesProcesseurThread() - processeur;
        {
            std::lock_guard verrou(FVerrou);
            FReussis += reussis;
            FSecondesProcesseur += depense;
            // The last thread to finish wakes everyone, as a result reader, a new launch and the
            // destructor all wait on the same condition.
            if (--FEnCours == 0)
                FFin.notify_all();
        }
    }
}

// An exception raised by the called service sets AErreur but still returns the result, so a caller
// must look at both. An empty return means the call itself threw here. On success AErreur is not
// cleared.
std::optional<pair::ResultatAppel> Appeler(pair::PairProtocole& APair, int32_t AInterlocuteur,
                                           const pair::GuidPair& AListe, const pair::GuidPair& AService,
                                           int32_t AMethode, const pair::Octets& AParametres, int ADelaiMs,
                                           std::string& AErreur)
{
    try {
        pair::ResultatAppel r =
            APair.AppelerService(AInterlocuteur, AListe, AService, AMethode, AParametres, {}, ADelaiMs);
        if (r.Exception)
            AErreur = "the call raised: " + r.MessageException;
        return r;
    } catch (const std::exception& e) {
        AErreur = e.what();
        return std::nullopt;
    }
}

std::optional<pair::GuidPair> ListeBasePubliee(pair::PairProtocole& APair, int ADelaiMs, std::string& AErreur)
{
    try {
        return APair.IdentifiantBasePubliee(ADelaiMs);
    } catch (const std::exception& e) {
        AErreur = e.what();
        return std::nullopt;
    }
}

// Returns false both when the service raised an exception, whose text is read back from the peer,
// and when the exchange threw. AErreur is written only in those cases, so pass it in empty.
bool ModifierNom(pair::PairProtocole& APair, const pair::GuidPair& AListeBase, uint32_t AIdentUtilisateur,
                 const std::string& ANom, int ADelaiMs, std::string& AErreur)
{
    try {
        if (APair.ModifierNom(AListeBase, AIdentUtilisateur, ANom, ADelaiMs))
            return true;
        AErreur = "ModifierNom raised: " + APair.DerniereException();
    } catch (const std::exception& e) {
        AErreur = e.what();
    }
    return false;
}

// Writes one measure per line as name, value and unit. The prefix is joined directly to the name,
// so it must bring its own separator.
void Ecrire(std::FILE* ASortie, const std::string& APrefixe, const ResultatCharge& AResultat)
{
    const char* p = APrefixe.c_str();
    std::fprintf(ASortie, "%ssessions_reussies %lld sessions\n", p, static_cast<long long>(AResultat.Reussies));
    std::fprintf(ASortie, "%ssessions_echouees %lld sessions\n", p, static_cast<long long>(AResultat.Echecs));
    std::fprintf(ASortie, "%sduree %.3f s\n", p, AResultat.Secondes);
    std::fprintf(ASortie, "%sdebit_sessions %.1f sessions/s\n", p,
                 AResultat.Secondes > 0 ? double(AResultat.Reussies) / AResultat.Secondes : 0.0);
    std::fprintf(ASortie, "%souverture_mediane %.3f ms\n", p, AResultat.OuvertureMedianeMs);
    std::fprintf(ASortie, "%souverture_p99 %.3f ms\n", p, AResultat.OuvertureP99Ms);
    std::fprintf(ASortie, "%sprocesseur_pairs %.3f s\n", p, AResultat.SecondesProcesseurPairs);
    // Failed sessions count too, because their processor time is in the total: 2 s over 900
    // successes and 100 failures gives 2000 us each.
    const int64_t sessions = AResultat.Reussies + AResultat.Echecs;
    if (sessions > 0)
        std::fprintf(ASortie, "%sprocesseur_pairs_par_session %.1f us\n", p,
                     AResultat.SecondesProcesseurPairs * 1e6 / double(sessions));
    if (AResultat.Appels > 0) {
        std::fprintf(ASortie, "%sappels %lld calls\n", p, static_cast<long long>(AResultat.Appels));
        std::fprintf(ASortie, "%sdebit_appels %.1f calls/s\n", p,
                     AResultat.Secondes > 0 ? double(AResultat.Appels) / AResultat.Secondes : 0.0);
        // Sessions' handshakes included: the calls' share is the rest of the run.
        std::fprintf(ASortie, "%sprocesseur_pairs_par_appel %.1f us\n", p,
                     AResultat.SecondesProcesseurPairs * 1e6 / double(AResultat.Appels));
    }
}

} // namespace orv::charge
