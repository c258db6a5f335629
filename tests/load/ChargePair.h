#pragma once
// Load on a controller from many test peers at once: T threads, each holding K connections of
// its own, every connection running one scenario (connection only, login, login and calls, login
// then idle), until a count of sessions or a time bound is reached. Peers share nothing but the
// session counter, so the threads never wait on each other.

#include "tests/peer/PairProtocole.h"

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orv::charge {

enum class Scenario {
    Connexion, // connect, describe the host, close
    Login,     // ... identify, authenticate, log in, close
    Appels,    // ... log in, N calls, close
    Inactif,   // ... log in, stay idle for a while, close
};

// The name on the command line ("connexion", "login", "appels", "inactif"); False when unknown.
bool LireScenario(const std::string& ATexte, Scenario& AScenario);
const char* NomScenario(Scenario AScenario);

// One call on a logged peer; False (with a message) when it failed.
using FonctionAppel = std::function<bool(pair::PairProtocole&, std::string& AErreur)>;

struct ParametresCharge
{
    std::string Adresse = "127.0.0.1";
    uint16_t Port = 0;
    int Threads = 1;
    int ConnexionsParThread = 1;
    Scenario Genre = Scenario::Login;
    // Taken in turn, session after session.
    std::vector<pair::DonneesLogin> Utilisateurs;
    uint32_t ServeurDonnees = 0;
    uint8_t Statut = pair::StatutDemandeModif;
    // Sessions in all, and the time bound of the whole run: whichever comes first ends it.
    int64_t Sessions = 1;
    int DureeMaxMs = 60000;
    int AppelsParSession = 0;
    FonctionAppel Appel;
    int InactiviteMs = 0;
    // Each answer's time-out.
    int DelaiMs = 5000;
};

struct ResultatCharge
{
    int64_t Reussies = 0;
    int64_t Echecs = 0;
    int64_t Appels = 0;
    double Secondes = 0;
    // Time from the connection to the end of the handshake (logged in for the scenarios that
    // log in), over the sessions that got there.
    double OuvertureMedianeMs = 0;
    double OuvertureP99Ms = 0;
    // The processor time the load generator's own threads spent (user and system), in seconds:
    // the peers' codec and ciphers, so that their cost is never mistaken for the server's.
    double SecondesProcesseurPairs = 0;
    // The first failures' messages, a few at most.
    std::vector<std::string> Erreurs;
};

// Keeps freed memory in the process. The peer compresses every frame with a fresh zlib state
// (a quarter of a megabyte); handed back to the system at each free, its pages cost a TLB
// flush on every core per frame, which would be measured as the server's time. Call first.
void GarderMemoireLiberee();

// Runs the load to its end.
ResultatCharge Executer(const ParametresCharge& AParametres);

// Opens ANombre logged sessions on AParametres.Threads threads and hands them over open (for the
// measures that hold idle connections or wait for broadcasts). Failed sessions are counted in
// AResultat and left out.
std::vector<std::unique_ptr<pair::PairProtocole>> OuvrirSessions(const ParametresCharge& AParametres, int64_t ANombre,
                                                                 ResultatCharge& AResultat);

// Runs AAction on every peer, the peers split over AThreads threads; the number of peers for
// which it answered True.
int64_t SurChaquePair(std::vector<std::unique_ptr<pair::PairProtocole>>& APairs, int AThreads,
                      const std::function<bool(pair::PairProtocole&)>& AAction);

// SurChaquePair with its threads started once: a measure that times what the peers do starts the
// team before its clock, so that no thread's creation is counted. Lancer hands the action to the
// threads and returns at once (the peers may then already wait for a frame the measured step
// will send); Attendre waits for every thread and gives the number of peers that answered True.
// The peers' vector may grow between two actions, never during one.
class EquipePairs
{
public:
    EquipePairs(std::vector<std::unique_ptr<pair::PairProtocole>>& APairs, int AThreads);
    ~EquipePairs();
    EquipePairs(const EquipePairs&) = delete;
    EquipePairs& operator=(const EquipePairs&) = delete;

    void Lancer(std::function<bool(pair::PairProtocole&)> AAction);
    // The same with one action per thread, given its part of the peers (AIndex among the
    // threads, [ADebut, AFin) of the vector, as Part gives it) and answering how many of them
    // succeeded: for a measure whose threads wait on their peers together.
    using ActionPart = std::function<int64_t(size_t AIndex, size_t ADebut, size_t AFin)>;
    void LancerParParts(ActionPart AAction);
    // The part of the thread AIndex among AThreads over ANombre peers: contiguous, in order.
    static std::pair<size_t, size_t> Part(size_t ANombre, size_t AThreads, size_t AIndex);
    size_t NombreThreads() const { return FThreads.size(); }
    int64_t Attendre();
    int64_t Executer(std::function<bool(pair::PairProtocole&)> AAction);
    // The processor time the team's threads spent on the last action (read after Attendre), in
    // seconds: what the peers cost, so that a measure can say it beside the server's.
    double SecondesProcesseur();

private:
    void Boucle(size_t AIndex, size_t AThreads);

    std::vector<std::unique_ptr<pair::PairProtocole>>& FPairs;
    std::mutex FVerrou;
    std::condition_variable FDepart, FFin;
    ActionPart FAction;
    uint64_t FGeneration = 0;
    size_t FEnCours = 0;
    int64_t FReussis = 0;
    double FSecondesProcesseur = 0;
    bool FArret = false;
    std::vector<std::thread> FThreads;
};

// The peer's service calls with their failures said in AErreur rather than thrown: a call with
// no readable answer gives nothing; one whose service raised gives its answer, and the message.
std::optional<pair::ResultatAppel> Appeler(pair::PairProtocole& APair, int32_t AInterlocuteur,
                                           const pair::GuidPair& AListe, const pair::GuidPair& AService,
                                           int32_t AMethode, const pair::Octets& AParametres, int ADelaiMs,
                                           std::string& AErreur);
// The user base's list on the applicative interlocutor, and a user's name changed through it.
std::optional<pair::GuidPair> ListeBasePubliee(pair::PairProtocole& APair, int ADelaiMs, std::string& AErreur);
bool ModifierNom(pair::PairProtocole& APair, const pair::GuidPair& AListeBase, uint32_t AIdentUtilisateur,
                 const std::string& ANom, int ADelaiMs, std::string& AErreur);

// The processor time of the calling thread so far, in seconds.
double SecondesProcesseurThread();

// "name value unit" lines, each name prefixed with APrefixe; the peers' own processor time
// per session and per call among them.
void Ecrire(std::FILE* ASortie, const std::string& APrefixe, const ResultatCharge& AResultat);

} // namespace orv::charge
