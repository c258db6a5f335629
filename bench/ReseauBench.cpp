// The controller over the network, measured from outside: the controller runs in a child
// process (this program started again with "--serveur", the product's application object with,
// for the benchmark only, an echo service on its applicative interlocutor), the load
// generator's peers run here. Every figure is printed with a baseline measured in the same run
// and their ratio; each is the median of a few runs, the measure and its baseline alternated:
//   login (connect to logged in, then close), 100 users on 1 and 8 connections, against connect +
//     5 ping-pongs on a raw epoll echo server;
//   a service call on one connection (echo, 64 B and 1 KiB) against a ping-pong of that size,
//     and the controller's system calls per call (strace -c, in a pass of its own, when strace
//     is there);
//   a durable ModifierNom on one connection against an append of its bytes and fsync, with the
//     controller's processor time, system calls and pushes to the disk per rename;
//   one user change broadcast to 100 and 1,000 logged peers against that many AES encryptions
//     of the frame;
//   the controller's memory at 1,000 and 10,000 idle logged connections;
//   the loop's longest stall (an echo call's longest round trip) while the 100,000-user base
//     compacts, against the longest over as long with nothing due;
//   against slapd (started by the benchmark, bench/support/AncreSlapd.h, with the same 100,000
//     users): logins at 100 and 100,000 users on 1 and 8 connections against its connect + bind
//     + unbind, the durable ModifierNom against its modify, and the start to the first login of
//     a controller over the 100,000-user base against slapd's start to its first bind.
// Beside each figure, the controller's processor time per operation and the load generator's
// own (the peers' codec and ciphers), so that neither is mistaken for the other.
// Options: --rapide (small counts, no 10,000 connections), --repetitions N, --seulement ROW (one
// part alone: memoire, logins, demarrage, appels, modifiernom, concurrence (on the large base: renames
// of random users on 8 connections against slapd's on 8, logins while another connection renames
// against slapd's binds while another connection modifies), nonvus (logins of
// users not seen lately: a random user of the whole large base each time, against slapd's binds of
// random entries), diffusion,
// compactage (the loop's longest stall while the 100,000-user base compacts, not with --rapide),
// grandes_trames, partage_decodages and attaques_travail, run only when named, foules_travail
// (attaques_travail's crowds and datagrams alone; --foule SHAPE: only the crowds of that shape,
// as its rows name it, e.g. 1000_addresses_12000_per_s), grands_appels (grandes_trames' 199 MiB
// calls alone, then a granted import of 30,000 users, "granted_import_users", then the
// supervisor's 17 and 199 MiB mail profile, "granted_profile"),
// grandes_trames_simultanees (two, then four senders of 199 MiB frames at once, then
// three, the one beyond the budget pausing near its end; grandes_trames_en_pause: that one alone;
// then logged-in senders of frames under 1 MiB, more than the budget holds, logins beside them),
// rafales_adresses (logins beside bursts from a thousand addresses back whole once forgotten),
// multitude_adresses (logins once a crowd from 400,000 addresses, each come once, has gone, against
// before it; BANC_ADRESSES sets how many),
// logins_calmes (a quiet client's logins after 20 heartbeats beside crowds of every shape, and a
// thousand programs opened at once), connexions_au_repos (the loop's longest stall beside 15,000
// idle connections, logged or not, and as they all close at once), pair: the load
// generator's own codec per echo call, kept buffers against one-shot; memoirebase, run only
// when named: the controller over 100,000 users after a login, by kind of mapping); --appels is
// --seulement appels; --serveur-de PROGRAM runs memoirebase's controller from another build's
// bench_reseau too, the two in turn. memoirebase also starts the program as it is shipped
// (orventa-controleur -svc, as its service manager starts it, over the same roots and bases):
// --programme PROGRAM names it (by default this build's), --programme-de PROGRAM another build's,
// the two in turn. --utilisateurs N gives the large base (and slapd) N users instead of 100,000:
// the rows of users not seen lately and of the start at 1,000,000 users.
// Environment, for hunting a long gap between logins: BANC_FORME=SHAPE runs grands_appels' one
// shape alone (e.g. granted); BANC_ECARTS prints to stderr every gap over 30 ms between two
// logins (grands_appels' and grandes_trames_simultanees') with its ends on the monotonic clock, the clock `perf record -k mono` stamps with.

#include "bench/support/AncreSlapd.h"
#include "bench/support/BaseUtilisateursGeneree.h"
#include "bench/support/ControleurEnProcessus.h"
#include "bench/support/RacineControleur.h"
#include "bench/support/ServeurEcho.h"
#include "bench/support/ServiceEchoBanc.h"
#include "controller/ApplicationControleur.h"
#include "controller/CreationApplication.h"
#include "controller/InformationApplicationOV.h"
#include "endpoint/ClientServeur.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/Hachage.h"
#include "foundation/HooksTraduction.h"
#include "messaging/ProfilsMessagerieControleur.h"
#include "network/ConstantesProtocole.h"
#include "network/I_Interlocuteur.h"
#include "network/I_Serveur.h"
#include "network/OrdresReseau.h"
#include "network/VclCommTcp.h"
#include "platform/Unites.h"
#include "platform/app/Application.h"
#include "platform/compression/Zlib.h"
#include "platform/rtl/ArenesAllocateur.h"
#include "platform/rtl/Exceptions.h"
#include "serialisation/BinaryFormatter.h"
#include "serialisation/FluxSerialisable.h"
#include "tables/file/ListeProxiesServicesInvocables.h"
#include "tables/file/NetBase.h"
#include "tests/load/ChargePair.h"
#include "tests/load/ReceveursDiffusion.h"
#include "tests/support/PortsEssai.h"
#include "userbase/I_GestionNetBaseUtilisateurs.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/ImplInstanciateurBaseUTI.h"
#include "userbase/NetBaseUTI.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <openssl/evp.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/perf_event.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <thread>
#include <vector>

extern char** environ;

using namespace orv;
namespace c = orv::charge;
namespace p = orv::pair;

namespace {

using Horloge = std::chrono::steady_clock;

constexpr int UtilisateursBase = 100;
// The large base of the logins and of the start, and slapd's.
constexpr int UtilisateursGrandeBase = 100000;
// The large base of a run given --utilisateurs (the rows of users not seen lately and of the
// start); slapd then holds as many.
int GUtilisateursGrandeBase = UtilisateursGrandeBase;
// --foule SHAPE: foules_travail's crowds of that shape alone (e.g. 1000_addresses_12000_per_s).
std::string GFouleSeule;
constexpr const char* MotDePasseSuperviseur = "spr-banc";
constexpr int ConnexionsLogin = 8;
// The broadcast rows' receiving threads: one per processor the benchmark is given (taskset -c
// 0-3), each waiting on its share of the peers at once.
constexpr int ThreadsReceveursDiffusion = 4;
constexpr double CibleLoginsParSeconde = 5000;
constexpr double CibleRatioAppel = 0.7;
constexpr double CibleModifierNomParSeconde = 1000;
constexpr double CibleMemoire10000 = 200.0 * 1024 * 1024;

double Secondes(Horloge::duration ADuree)
{
    return std::chrono::duration<double>(ADuree).count();
}

double Mediane(std::vector<double> AValeurs)
{
    if (AValeurs.empty())
        return 0;
    std::sort(AValeurs.begin(), AValeurs.end());
    return AValeurs[AValeurs.size() / 2];
}

void Ligne(const std::string& ANom, double AValeur, const std::string& AUnite)
{
    std::printf("%-44s %14.2f %s\n", ANom.c_str(), AValeur, AUnite.c_str());
    std::fflush(stdout);
}

void Ratio(const std::string& ALibelle, double AValeur)
{
    std::printf("ratio %-60s %8.3f\n", ALibelle.c_str(), AValeur);
    std::fflush(stdout);
}

void Cible(const std::string& ALibelle, bool AAtteinte)
{
    std::printf("target %-59s %s\n", ALibelle.c_str(), AAtteinte ? "met" : "not met");
    std::fflush(stdout);
}

// The controllers' children and slapd, stopped by whatever ends this program.
std::vector<pid_t> GEnfants;
// The program a controller's child runs: this one, or another build's (--serveur-de) for a
// comparison of two builds in one run.
std::string GProgrammeServeur = "/proc/self/exe";
TAncreSlapd* GSlapd = nullptr;

[[noreturn]] void Echec(const std::string& AMessage)
{
    std::fprintf(stderr, "bench_reseau: %s\n", AMessage.c_str());
    for (const pid_t enfant : GEnfants) {
        ::kill(enfant, SIGTERM);
        ::waitpid(enfant, nullptr, 0);
    }
    if (GSlapd != nullptr)
        GSlapd->Arreter();
    std::exit(1);
}

// Both processes hold thousands of sockets: the soft limit of descriptors goes up to the hard one.
// Not empty: the soft and hard descriptor limits ("1024:4096") the next child starts under.
std::string GLimiteDescripteursEnfant;

rlim_t LeverLimiteDescripteurs()
{
    rlimit limite{};
    getrlimit(RLIMIT_NOFILE, &limite);
    limite.rlim_cur = limite.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limite);
    getrlimit(RLIMIT_NOFILE, &limite);
    return limite.rlim_cur;
}

std::string Numerote(const char* AModele, int ANumero)
{
    char texte[64];
    std::snprintf(texte, sizeof texte, AModele, ANumero);
    return texte;
}

// ---- the child: the controller with its generated base and the echo service

// The number of generated users the child's base holds (BANC_UTILISATEURS, 100 by default).
int UtilisateursEnfant()
{
    const char* texte = std::getenv("BANC_UTILISATEURS");
    return texte != nullptr && std::atoi(texte) > 0 ? std::atoi(texte) : UtilisateursBase;
}

// The generated users (passwords included) in the controller's own base file, the built-in
// users with the supervisor's password; a restart (BANC_BASE_EXISTANTE) keeps the file.
// The base a granted import sends, when the parent's row asks for it (BANC_FLUX_IMPORT: the
// file it is written to; BANC_FLUX_IMPORT_UTILISATEURS: how many users, of logins of their own),
// as the user-base file's format writes it.
void EcrireFluxImport(TGestionBaseUtilisateurs& AGestion)
{
    const char* chemin = std::getenv("BANC_FLUX_IMPORT");
    if (chemin == nullptr)
        return;
    const char* nombre = std::getenv("BANC_FLUX_IMPORT_UTILISATEURS");
    TBaseXi* baseXi = nullptr;
    TNetBase* netBase = nullptr;
    AGestion.CreerBasesTemporaires(baseXi, netBase);
    TObjetPossede<TBaseXi> possedeeXi(baseXi);
    TObjetPossede<TNetBase> possedee(netBase);
    Ref<IErreur> erreur;
    netBase->NouvelleBase(true, erreur);
    if (erreur)
        throw Exception(erreur->GetMessage());
    TXiUtilisateur* recus = static_cast<TBaseXiUTI*>(baseXi)->XiUtilisateur();
    for (int i = 0; i < (nombre != nullptr ? std::atoi(nombre) : 0); ++i) {
        TypeUtilisateur u;
        InitialiserArticle(u);
        u.GenreUtilisateur = TypeGenreUtilisateur::GU_Standard;
        u.LoginUtilisateur.SetEnClair(banc::TexteNumerote("import.%1", i));
        u.Nom = banc::TexteNumerote("Importe%1", i);
        u.Prenom = banc::TexteNumerote("Pre%1", i);
        u.Email = banc::TexteNumerote("import.%1@example.org", i);
        recus->CreerArticle(u);
    }
    TObjetPossede<TFluxSerialisable> flux(Creer<TFluxSerialisable>());
    TObjetPossede<TBinaryFormatterWithSize> formateur(
        Creer<TBinaryFormatterWithSize>(TEncoding::UTF8(), flux.get(), false));
    netBase->Ecrire(formateur.get(), nullptr, erreur);
    if (erreur)
        throw Exception(erreur->GetMessage());
    const QByteArray octets = flux->Octets();
    QFile fichier(QString::fromLocal8Bit(chemin));
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(octets) != octets.size())
        throw Exception(QStringLiteral("the import's stream is not written"));
}

void CreerBase()
{
    if (std::getenv("BANC_BASE_EXISTANTE") != nullptr && QFile::exists(banc::FichierBaseControleur()))
        return;
    Ref<TGestionBaseUtilisateurs> gestion = banc::OuvrirBaseControleur(MotDePasseSuperviseur);
    {
        // One commit for all: outside a transaction each user would be appended and pushed to
        // the disk alone.
        Ref<ITransactionBase> transaction;
        gestion->GetNetBase()->CreerTransaction(false, transaction);
        banc::RemplirBaseUtilisateurs(*gestion->GetBaseXiUTI(), 0, UtilisateursEnfant());
        transaction->Valider();
    }
    EcrireFluxImport(*gestion);
    banc::EnregistrerBaseControleur(*gestion);
}

// Lives as long as the process: the applicative interlocutor keeps a plain pointer to it.
TListeProxiesServicesInvocables* GListeEcho = nullptr;

// The decoding workers' waits (the child): what each piece of their work waited for a worker,
// by part, told by the workers, printed when the parent asks (SIGUSR1) and then started again.
struct TAttentesDecodages
{
    struct TPart
    {
        // Each piece's wait, and each frame's (or other work's) waits together, in ms.
        std::vector<double> Pieces;
        std::vector<double> Travaux;
        double Duree = 0;
        double PlusLonguePiece = 0;
        double PlusLonguePieceProcesseur = 0;
    };
    std::mutex Verrou;
    std::map<uint64_t, TPart> Parts;
};
TAttentesDecodages GAttentesDecodages;

double Centile99(std::vector<double> AValeurs)
{
    if (AValeurs.empty())
        return 0;
    std::sort(AValeurs.begin(), AValeurs.end());
    return AValeurs[std::min(AValeurs.size() - 1, AValeurs.size() * 99 / 100)];
}

// "ATTENTES", then for every part and for every part but the busiest (the one whose work ran
// longest: a flooding account's while it floods): pieces, longest and 99th percentile wait of a
// piece, longest and 99th percentile of a work's waits together; then the busiest part's longest
// piece of work, its longest in processor time and its work in all, in ms; then the same five
// for every part but the two busiest (two flooding accounts), and the longest piece of work of
// either.
void ImprimerAttentesDecodages()
{
    std::map<uint64_t, TAttentesDecodages::TPart> parts;
    {
        const std::lock_guard verrou(GAttentesDecodages.Verrou);
        parts.swap(GAttentesDecodages.Parts);
    }
    auto occupee = parts.end();
    for (auto part = parts.begin(); part != parts.end(); ++part)
        if (occupee == parts.end() || part->second.Duree > occupee->second.Duree)
            occupee = part;
    auto seconde = parts.end();
    for (auto part = parts.begin(); part != parts.end(); ++part)
        if (part != occupee && (seconde == parts.end() || part->second.Duree > seconde->second.Duree))
            seconde = part;
    std::string ligne = "ATTENTES";
    std::string sansDeux;
    for (const int exclues : {0, 1, 2}) {
        std::vector<double> pieces, travaux;
        for (auto part = parts.begin(); part != parts.end(); ++part)
            if ((exclues < 1 || part != occupee) && (exclues < 2 || part != seconde)) {
                pieces.insert(pieces.end(), part->second.Pieces.begin(), part->second.Pieces.end());
                travaux.insert(travaux.end(), part->second.Travaux.begin(), part->second.Travaux.end());
            }
        const auto plusLongue = [](const std::vector<double>& A) {
            return A.empty() ? 0.0 : *std::max_element(A.begin(), A.end());
        };
        char texte[160];
        std::snprintf(texte, sizeof texte, " %zu %.3f %.3f %.3f %.3f", pieces.size(), plusLongue(pieces),
                      Centile99(pieces), plusLongue(travaux), Centile99(travaux));
        (exclues < 2 ? ligne : sansDeux) += texte;
    }
    const TAttentesDecodages::TPart aucune;
    const TAttentesDecodages::TPart& plusOccupee = occupee != parts.end() ? occupee->second : aucune;
    const TAttentesDecodages::TPart& secondeOccupee = seconde != parts.end() ? seconde->second : aucune;
    char texte[120];
    std::snprintf(texte, sizeof texte, " %.3f %.3f %.3f", plusOccupee.PlusLonguePiece,
                  plusOccupee.PlusLonguePieceProcesseur, plusOccupee.Duree);
    char deux[40];
    std::snprintf(deux, sizeof deux, " %.3f",
                  std::max(plusOccupee.PlusLonguePiece, secondeOccupee.PlusLonguePiece));
    std::printf("%s%s%s%s\n", ligne.c_str(), texte, sansDeux.c_str(), deux);
    std::fflush(stdout);
}

void ObserverDecodages()
{
    Ref<IServeur> serveur = GetExtensionInterface<IServeur>();
    auto* client = dynamic_cast<TKxClientServeur*>(serveur.get());
    if (client == nullptr || client->CommunicationTcp() == nullptr)
        return;
    client->CommunicationTcp()->ObserverDecodages(
        [](const TPartTravaux& APart, const TTravauxHorsBoucle::TMesure& AMesure) {
            const auto ms = [](std::chrono::nanoseconds A) { return std::chrono::duration<double, std::milli>(A).count(); };
            const std::lock_guard verrou(GAttentesDecodages.Verrou);
            TAttentesDecodages::TPart& part = GAttentesDecodages.Parts[APart.Cle];
            part.Pieces.push_back(ms(AMesure.Attente));
            if (AMesure.Fini)
                part.Travaux.push_back(ms(AMesure.AttenteTotale));
            part.Duree += ms(AMesure.Duree);
            part.PlusLonguePiece = std::max(part.PlusLonguePiece, ms(AMesure.Duree));
            part.PlusLonguePieceProcesseur = std::max(part.PlusLonguePieceProcesseur, ms(AMesure.DureeProcesseur));
        });
    // The request wakes the loop through a pipe: a timer polling for it would wake the loop a
    // hundred times a second, and the rows that measure the loop's CPU would count those turns.
    static int demande[2] = {-1, -1};
    if (::pipe2(demande, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    ::signal(SIGUSR1, [](int) {
        const int erreur = errno;
        const char octet = 1;
        (void)!::write(demande[1], &octet, 1);
        errno = erreur;
    });
    auto* avis = new QSocketNotifier(demande[0], QSocketNotifier::Read);
    QObject::connect(avis, &QSocketNotifier::activated, [] {
        char octets[64];
        while (::read(demande[0], octets, sizeof octets) > 0) {
        }
        ImprimerAttentesDecodages();
    });
}

// Once the controller serves, the echo service joins its applicative interlocutor and the
// parent is told the list's identifier.
void AnnoncerQuandPret()
{
    Ref<IServeur> serveur = GetExtensionInterface<IServeur>();
    Ref<IInterlocuteur> applicatif = GetInterlocuteurRecense(p::InterlocuteurApplicatif);
    if (!serveur || !serveur->GetActifTcp() || !applicatif) {
        QTimer::singleShot(20, [] { AnnoncerQuandPret(); });
        return;
    }
    // The compaction's row waits for the base's idle time: shortened, so that one compaction
    // follows a change within a fraction of a second.
    if (const char* delai = std::getenv("BANC_INACTIVITE_MS")) {
        Ref<IGestionNetBaseUtilisateurs> gestion = GetGestionNetBaseUtilisateurs();
        TNetBaseUTI* base = gestion ? gestion->GetNetBase() : nullptr;
        if (base == nullptr) {
            QTimer::singleShot(20, [] { AnnoncerQuandPret(); });
            return;
        }
        TypeReglagesEcritureBaseUTI reglages = base->GetReglagesEcriture();
        reglages.DelaiInactiviteMs = std::atoi(delai);
        base->SetReglagesEcriture(reglages);
    }
    ObserverDecodages();
    GListeEcho = Creer<TListeProxiesServicesInvocables>();
    CreerRef<TServiceEchoBanc>(GListeEcho);
    applicatif->AjouterListeProxies(GListeEcho);
    std::printf("PRET %s\n", GUIDToString(GListeEcho->GetIdentifiantReseau()).toLatin1().constData());
    std::fflush(stdout);
}

int ServeurEnfant(int argc, char** argv)
{
    // The allocator as the program's main sets it up, before any thread starts: the rows measure
    // what users run.
    BornerArenesAllocateur();
    // A benchmark that dies leaves no controller behind.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() == 1)
        return 1;
    LeverLimiteDescripteurs();
    try {
        TPorteeUnites unites;
        AppliquerHooksTraduction(nullptr);
        // The mail profiles' service, published as the shipped program publishes it.
        RecenserExtensionControleur(
            {MettreEnPlaceProfilsMessagerie, PublierServiceProfilsMessagerie, RetirerProfilsMessagerie});
        CreerBase();
        // The controller as its service runs: without the toolkit's graphical layer.
        TApplication::CreerApplication(argc, argv, TApplication::TypeGenreApplication::GA_SansFenetre);
        QTimer::singleShot(0, [] { AnnoncerQuandPret(); });
        CreerApplication(QStringList())->Executer();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_reseau --serveur: %s\n", MessageException(e).toUtf8().constData());
        return 1;
    }
    return CodeSortieProcessus();
}

// ---- the parent: the child's root, start and stop

class TControleurEnfant
{
public:
    explicit TControleurEnfant(int AUtilisateurs = UtilisateursBase) : Utilisateurs(AUtilisateurs)
    {
        if (!FRacine.isValid())
            Echec("no temporary folder");
        PortTcp = banc::PreparerRacineControleur(FRacine.path());
        Lancer(false);
    }

    // The child started over the root, its base made unless AGarderBase; answers once it serves.
    void Lancer(bool AGarderBase)
    {
        if (!ProgrammeLivre.empty()) {
            LancerLivre();
            return;
        }
        ::setenv("BANC_UTILISATEURS", std::to_string(Utilisateurs).c_str(), 1);
        if (AGarderBase)
            ::setenv("BANC_BASE_EXISTANTE", "1", 1);
        else
            ::unsetenv("BANC_BASE_EXISTANTE");
        int tube[2];
        if (::pipe2(tube, O_CLOEXEC) != 0)
            Echec("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, tube[1], STDOUT_FILENO);
        const std::string journal = Chemin("serveur.txt");
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char programme[] = "bench_reseau";
        char option[] = "--serveur";
        char* arguments[] = {programme, option, nullptr};
        std::string programmeServeur = Programme.empty() ? GProgrammeServeur : Programme;
        // prlimit runs it by its path: "/proc/self/exe" would be prlimit itself.
        if (char reel[4096];
            !GLimiteDescripteursEnfant.empty() && ::realpath(programmeServeur.c_str(), reel) != nullptr)
            programmeServeur = reel;
        // Under descriptor limits of its own (the attack rows): started through prlimit.
        std::string prlimit = "prlimit", limite = "--nofile=" + GLimiteDescripteursEnfant;
        char* argumentsLimites[] = {prlimit.data(), limite.data(), programmeServeur.data(), option, nullptr};
        const bool limitee = !GLimiteDescripteursEnfant.empty();
        const std::string lance = limitee ? std::string("/usr/bin/prlimit") : programmeServeur;
        const int erreur =
            posix_spawn(&Pid, lance.c_str(), &actions, nullptr, limitee ? argumentsLimites : arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(tube[1]);
        if (erreur != 0)
            Echec(std::string("the controller does not start: ") + std::strerror(erreur));
        GEnfants.push_back(Pid);
        FSortie = tube[0];
        const std::string ligne = LireLigne(180000);
        if (ligne.rfind("PRET ", 0) != 0)
            Echec("the controller did not get ready; its output:\n" + Journal());
        ListeEcho = p::GuidDepuisTexte(ligne.substr(5));
    }

    // The shipped program started the way its service manager starts it: "-svc", its readiness
    // told through NOTIFY_SOCKET ("READY=1"), over the root and the base the benchmark's child
    // left there. Its output goes to the root's journal; there is no echo service.
    void LancerLivre()
    {
        banc::AppliquerEnvironnementRacine(FRacine.path());
        const std::string notification = Chemin("notification");
        ::unlink(notification.c_str());
        const int socketNotification = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un adresse{};
        adresse.sun_family = AF_UNIX;
        if (socketNotification < 0 || notification.size() >= sizeof(adresse.sun_path))
            Echec("no notification socket for the shipped program");
        std::memcpy(adresse.sun_path, notification.c_str(), notification.size() + 1);
        if (::bind(socketNotification, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse)) != 0)
            Echec("the notification socket does not bind: " + std::string(std::strerror(errno)));
        std::vector<std::string> variables;
        for (char** v = environ; *v != nullptr; ++v)
            if (std::strncmp(*v, "NOTIFY_SOCKET=", 14) != 0)
                variables.emplace_back(*v);
        variables.push_back("NOTIFY_SOCKET=" + notification);
        std::vector<char*> environnement;
        for (std::string& v : variables)
            environnement.push_back(v.data());
        environnement.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string journal = Chemin("serveur.txt");
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::string programme = ProgrammeLivre;
        char service[] = "-svc";
        char* arguments[] = {programme.data(), service, nullptr};
        const int erreur = posix_spawn(&Pid, programme.c_str(), &actions, nullptr, arguments, environnement.data());
        posix_spawn_file_actions_destroy(&actions);
        if (erreur != 0) {
            ::close(socketNotification);
            Echec("the shipped program does not start: " + std::string(std::strerror(erreur)));
        }
        GEnfants.push_back(Pid);
        bool pret = false;
        const auto fin = Horloge::now() + std::chrono::seconds(180);
        while (!pret && Horloge::now() < fin) {
            pollfd attente{socketNotification, POLLIN, 0};
            if (::poll(&attente, 1, 100) > 0) {
                char tampon[4096];
                const ssize_t n = ::recv(socketNotification, tampon, sizeof(tampon), 0);
                if (n > 0)
                    pret = ("\n" + std::string(tampon, size_t(n)) + "\n").find("\nREADY=1\n") != std::string::npos;
                continue;
            }
            int statut = 0;
            if (::waitpid(Pid, &statut, WNOHANG) == Pid) {
                GEnfants.erase(std::remove(GEnfants.begin(), GEnfants.end(), Pid), GEnfants.end());
                Pid = -1;
                break;
            }
        }
        ::close(socketNotification);
        ::unlink(notification.c_str());
        if (!pret)
            Echec("the shipped program did not tell its readiness; its output:\n" + Journal());
    }

    // The libraries the child has mapped (distinct shared objects in /proc/<pid>/maps).
    int BibliothequesChargees() const
    {
        std::ifstream cartes("/proc/" + std::to_string(Pid) + "/maps");
        std::set<std::string> bibliotheques;
        std::string ligne;
        while (std::getline(cartes, ligne)) {
            const size_t chemin = ligne.find('/');
            if (chemin != std::string::npos && ligne.find(".so", chemin) != std::string::npos)
                bibliotheques.insert(ligne.substr(chemin));
        }
        return int(bibliotheques.size());
    }

    // Walks /proc/<pid>/smaps: AMappage with each mapping's path (empty for an anonymous one),
    // AChamp with each of its lines after it.
    template <class TMappage, class TChamp>
    void ParcourirSmaps(TMappage AMappage, TChamp AChamp) const
    {
        std::ifstream smaps("/proc/" + std::to_string(Pid) + "/smaps");
        std::string ligne;
        while (std::getline(smaps, ligne)) {
            unsigned long debut = 0, fin = 0;
            int nom = -1;
            if (std::sscanf(ligne.c_str(), "%lx-%lx %*s %*s %*s %*s %n", &debut, &fin, &nom) >= 2 && nom > 0)
                AMappage(ligne.substr(size_t(nom)));
            else
                AChamp(ligne);
        }
    }

    // The resident bytes of the mapped files whose name holds one of ANoms.
    double MemoireFichiers(std::initializer_list<const char*> ANoms) const
    {
        bool compte = false;
        double octets = 0;
        ParcourirSmaps(
            [&](const std::string& AChemin) {
                compte = std::any_of(ANoms.begin(), ANoms.end(),
                                     [&AChemin](const char* ANom) { return AChemin.find(ANom) != std::string::npos; });
            },
            [&](const std::string& ALigne) {
                double kio = 0;
                if (compte && std::sscanf(ALigne.c_str(), "Rss: %lf kB", &kio) == 1)
                    octets += kio * 1024;
            });
        return octets;
    }

    ~TControleurEnfant() { Arreter(); }

    void Arreter()
    {
        if (Pid > 0) {
            ::kill(Pid, SIGTERM);
            int statut = 0;
            ::waitpid(Pid, &statut, 0);
            GEnfants.erase(std::remove(GEnfants.begin(), GEnfants.end(), Pid), GEnfants.end());
            if (!WIFEXITED(statut) || WEXITSTATUS(statut) != 0)
                std::fprintf(stderr, "bench_reseau: the controller did not stop cleanly; its output:\n%s\n",
                             Journal().c_str());
        }
        Pid = -1;
        if (FSortie >= 0)
            ::close(FSortie);
        FSortie = -1;
    }

    // The child's resident memory in bytes (VmRSS).
    double Memoire() const
    {
        std::ifstream etat("/proc/" + std::to_string(Pid) + "/status");
        std::string ligne;
        while (std::getline(etat, ligne))
            if (ligne.rfind("VmRSS:", 0) == 0)
                return std::atof(ligne.c_str() + 6) * 1024.0;
        Echec("no VmRSS for the controller");
    }

    // The child's processor time so far (user and system), in seconds: what an operation cost
    // the controller, apart from the peers' own codec.
    double TempsProcesseur() const
    {
        std::ifstream etat("/proc/" + std::to_string(Pid) + "/stat");
        std::string texte((std::istreambuf_iterator<char>(etat)), std::istreambuf_iterator<char>());
        const size_t fin = texte.rfind(')');
        if (fin == std::string::npos)
            Echec("no stat for the controller");
        // After the name: state (field 3) ... utime (14), stime (15).
        std::vector<std::string> champs;
        size_t debut = fin + 2;
        for (size_t espace; (espace = texte.find(' ', debut)) != std::string::npos; debut = espace + 1)
            champs.push_back(texte.substr(debut, espace - debut));
        if (champs.size() < 13)
            Echec("a short stat for the controller");
        return (std::atof(champs[11].c_str()) + std::atof(champs[12].c_str())) / double(sysconf(_SC_CLK_TCK));
    }

    // The main thread's time on a processor so far, in seconds, to the nanosecond
    // (/proc/<pid>/schedstat): the clock ticks of stat are too coarse for one broadcast.
    double TempsFilPrincipal() const
    {
        std::ifstream etat("/proc/" + std::to_string(Pid) + "/schedstat");
        double nanosecondes = 0;
        if (!(etat >> nanosecondes))
            Echec("no schedstat for the controller");
        return nanosecondes / 1e9;
    }

    // Every thread's time on a processor so far, in seconds (the main thread's and the
    // workers' it hands a broadcast's sends to), from each task's schedstat.
    double TempsTousFils() const
    {
        double nanosecondes = 0;
        const QDir taches(QStringLiteral("/proc/%1/task").arg(Pid));
        for (const QString& tache : taches.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            std::ifstream etat(taches.filePath(tache).toStdString() + "/schedstat");
            double n = 0;
            if (etat >> n)
                nanosecondes += n;
        }
        return nanosecondes / 1e9;
    }

    std::string Journal() const
    {
        std::ifstream fichier(Chemin("serveur.txt"));
        return std::string(std::istreambuf_iterator<char>(fichier), std::istreambuf_iterator<char>());
    }
    std::string Chemin(const char* ANom) const
    {
        return QDir(FRacine.path()).filePath(QString::fromLatin1(ANom)).toStdString();
    }

    // The child's resident memory by kind of mapping (/proc/<pid>/smaps), in bytes: what the
    // mapped files hold, written (relocations, their data) and clean (code, read-only data),
    // the heap of the main arena, the other anonymous memory (threads' arenas, big blocks), the
    // stacks.
    struct TRepartitionMemoire
    {
        double FichiersEcrits = 0;
        double FichiersPropres = 0;
        double Tas = 0;
        double Anonyme = 0;
        double Piles = 0;
    };
    TRepartitionMemoire Repartition() const
    {
        TRepartitionMemoire r;
        double* genre = nullptr;
        bool fichier = false;
        ParcourirSmaps(
            [&](const std::string& AChemin) {
                fichier = !AChemin.empty() && AChemin[0] == '/';
                genre = AChemin == "[heap]"               ? &r.Tas
                        : AChemin.rfind("[stack", 0) == 0 ? &r.Piles
                        : AChemin.empty()                 ? &r.Anonyme
                        : fichier                         ? &r.FichiersEcrits
                                                          : nullptr;
            },
            [&](const std::string& ALigne) {
                if (genre == nullptr)
                    return;
                double kio = 0;
                if (fichier) {
                    if (std::sscanf(ALigne.c_str(), "Private_Dirty: %lf kB", &kio) == 1)
                        r.FichiersEcrits += kio * 1024;
                    else if (std::sscanf(ALigne.c_str(), "Private_Clean: %lf kB", &kio) == 1 ||
                             std::sscanf(ALigne.c_str(), "Shared_Clean: %lf kB", &kio) == 1 ||
                             std::sscanf(ALigne.c_str(), "Shared_Dirty: %lf kB", &kio) == 1)
                        r.FichiersPropres += kio * 1024;
                } else if (std::sscanf(ALigne.c_str(), "Rss: %lf kB", &kio) == 1) {
                    *genre += kio * 1024;
                }
            });
        return r;
    }

    int Utilisateurs;
    // Empty: GProgrammeServeur.
    std::string Programme;
    // Not empty: the shipped program started as the service instead (LancerLivre).
    std::string ProgrammeLivre;
    pid_t Pid = -1;
    uint16_t PortTcp = 0;
    p::GuidPair ListeEcho{};

    // The decoding workers' waits since the last ask (ImprimerAttentesDecodages), in ms: of every
    // part, and of every part but the busiest.
    struct TAttentes
    {
        double Pieces = 0, PlusLongue = 0, Centile99 = 0, TravailPlusLong = 0, TravailCentile99 = 0;
    };
    struct TAttentesDecodages
    {
        TAttentes Toutes, Autres;
        double PieceOccupee = 0, PieceProcesseurOccupee = 0, DureeOccupee = 0;
        // Every part but the two busiest (two flooding accounts), and the longest piece of either.
        TAttentes AutresSaufDeux;
        double PieceDeuxOccupees = 0;
    };
    TAttentesDecodages AttentesDecodages()
    {
        ::kill(Pid, SIGUSR1);
        for (int essai = 0; essai < 100; ++essai) {
            const std::string ligne = LireLigne(10000);
            if (ligne.empty())
                break;
            TAttentesDecodages a;
            if (std::sscanf(ligne.c_str(),
                            "ATTENTES %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf",
                            &a.Toutes.Pieces, &a.Toutes.PlusLongue, &a.Toutes.Centile99, &a.Toutes.TravailPlusLong,
                            &a.Toutes.TravailCentile99, &a.Autres.Pieces, &a.Autres.PlusLongue, &a.Autres.Centile99,
                            &a.Autres.TravailPlusLong, &a.Autres.TravailCentile99, &a.PieceOccupee,
                            &a.PieceProcesseurOccupee, &a.DureeOccupee, &a.AutresSaufDeux.Pieces,
                            &a.AutresSaufDeux.PlusLongue, &a.AutresSaufDeux.Centile99,
                            &a.AutresSaufDeux.TravailPlusLong, &a.AutresSaufDeux.TravailCentile99,
                            &a.PieceDeuxOccupees) == 19)
                return a;
        }
        Echec("the controller did not tell its decoding workers' waits");
    }

private:
    std::string LireLigne(int ADelaiMs)
    {
        std::string ligne;
        const auto fin = Horloge::now() + std::chrono::milliseconds(ADelaiMs);
        while (Horloge::now() < fin) {
            pollfd attente{FSortie, POLLIN, 0};
            if (::poll(&attente, 1, 100) <= 0)
                continue;
            char octet;
            if (::read(FSortie, &octet, 1) != 1)
                break;
            if (octet == '\n')
                return ligne;
            ligne += octet;
        }
        return {};
    }

    QTemporaryDir FRacine;
    int FSortie = -1;
};

// ---- baselines

bool AllerRetour(int AHandle, const std::vector<char>& AMessage, std::vector<char>& ATampon)
{
    if (::send(AHandle, AMessage.data(), AMessage.size(), MSG_NOSIGNAL) != ssize_t(AMessage.size()))
        return false;
    size_t recus = 0;
    while (recus < AMessage.size()) {
        const ssize_t n = ::recv(AHandle, ATampon.data(), ATampon.size(), 0);
        if (n <= 0)
            return false;
        recus += size_t(n);
    }
    return true;
}

// Connect, 5 ping-pongs of 128 bytes, close: per second, on AConnexions threads.
double DebitConnexionsEcho(uint16_t APort, int AConnexions, int64_t ANombre)
{
    std::atomic<int64_t> prochain{0};
    std::atomic<bool> echec{false};
    const auto debut = Horloge::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < AConnexions; ++t)
        threads.emplace_back([&] {
            const std::vector<char> message(128, 'p');
            std::vector<char> tampon(4096);
            while (prochain.fetch_add(1) < ANombre) {
                const int handle = ConnecterBoucleLocale(APort);
                bool ok = handle >= 0;
                for (int i = 0; ok && i < 5; ++i)
                    ok = AllerRetour(handle, message, tampon);
                if (handle >= 0)
                    ::close(handle);
                if (!ok)
                    echec = true;
            }
        });
    for (std::thread& t : threads)
        t.join();
    if (echec)
        Echec("the echo server failed a connection");
    return double(ANombre) / Secondes(Horloge::now() - debut);
}

double DebitPingPong(uint16_t APort, size_t ATaille, int ANombre)
{
    const int handle = ConnecterBoucleLocale(APort);
    const std::vector<char> message(ATaille, 'p');
    std::vector<char> tampon(ATaille + 4096);
    const auto debut = Horloge::now();
    for (int i = 0; i < ANombre; ++i)
        if (!AllerRetour(handle, message, tampon))
            Echec("the echo server failed a ping-pong");
    const double s = Secondes(Horloge::now() - debut);
    ::close(handle);
    return ANombre / s;
}

double DebitAjoutFsync(const std::string& AFichier, const p::Octets& AOctets, int ANombre)
{
    const int handle = ::open(AFichier.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (handle < 0)
        Echec("cannot open " + AFichier);
    const auto debut = Horloge::now();
    for (int i = 0; i < ANombre; ++i)
        if (::write(handle, AOctets.data(), AOctets.size()) != ssize_t(AOctets.size()) || ::fsync(handle) != 0)
            Echec("append + fsync failed");
    const double s = Secondes(Horloge::now() - debut);
    ::close(handle);
    return ANombre / s;
}

// N encryptions of a frame of ATaille bytes, each under a key of its own receiver.
double TempsChiffrements(int ANombre, size_t ATaille)
{
    std::vector<unsigned char> clair(ATaille, 0x5A), chiffre(ATaille + 32);
    unsigned char cle[16], iv[16] = {};
    EVP_CIPHER_CTX* contexte = EVP_CIPHER_CTX_new();
    const auto debut = Horloge::now();
    for (int i = 0; i < ANombre; ++i) {
        std::memset(cle, i & 0xFF, sizeof cle);
        int n = 0, fin = 0;
        EVP_EncryptInit_ex(contexte, EVP_aes_128_cbc(), nullptr, cle, iv);
        EVP_EncryptUpdate(contexte, chiffre.data(), &n, clair.data(), int(clair.size()));
        EVP_EncryptFinal_ex(contexte, chiffre.data() + n, &fin);
    }
    const double s = Secondes(Horloge::now() - debut);
    EVP_CIPHER_CTX_free(contexte);
    return s;
}

// The one order a peer holds once its bytes are read: nothing when it holds none or several.
std::optional<p::Notification> NotificationUnique(p::PairProtocole& APair)
{
    while (APair.Recevoir(0))
        ;
    if (APair.Notifications.size() != 1)
        return std::nullopt;
    return APair.Notifications.front();
}

// The change told to a peer, checked against what was changed: the user's modification, with
// its new name somewhere in the record (as UTF-8 or UTF-16). Stops the benchmark otherwise.
p::Notification VerifierNotification(p::PairProtocole& APair, uint32_t AIdent, const std::string& ANom)
{
    const std::optional<p::Notification> n = NotificationUnique(APair);
    if (!n)
        Echec("a peer got " + std::to_string(APair.Notifications.size()) + " orders for one change");
    const std::optional<p::OrdreModification> ordre = p::LireOrdreModification(n->Ordre);
    if (!ordre || ordre->Genre != p::GenreModification || ordre->Ident != AIdent)
        Echec("a peer got another order than the change (" + n->NomOrdre + ")");
    std::string utf16;
    for (const char c : ANom)
        utf16 += std::string{c, '\0'};
    const std::string octets(n->Ordre.begin(), n->Ordre.end());
    if (octets.find(ANom) == std::string::npos && octets.find(utf16) == std::string::npos)
        Echec("a peer got the change without the new name " + ANom);
    return *n;
}

// ---- the controller's figures

struct TBanc
{
    TControleurEnfant& Controleur;
    TServeurEcho& Echo;
    int Repetitions;
    bool Rapide;
    rlim_t Descripteurs;
    // The controller over the large base and slapd with the same users; nil when not run.
    TControleurEnfant* Grand = nullptr;
    TAncreSlapd* Slapd = nullptr;

    // 100 users spread over the controller's base, each logging in with its own password.
    c::ParametresCharge ParametresDe(const TControleurEnfant& AControleur, int AThreads) const
    {
        c::ParametresCharge parametres = Parametres(AThreads);
        parametres.Port = AControleur.PortTcp;
        parametres.Utilisateurs.clear();
        const int pas = std::max(1, AControleur.Utilisateurs / UtilisateursBase);
        for (int u = 0; u < UtilisateursBase; ++u)
            parametres.Utilisateurs.push_back(
                p::DonneesLogin::Client(Numerote("user.%06d", u * pas), Numerote("pw-%06d", u * pas)));
        return parametres;
    }

    c::ParametresCharge Parametres(int AThreads) const
    {
        c::ParametresCharge parametres;
        parametres.Port = Controleur.PortTcp;
        parametres.Threads = AThreads;
        parametres.DelaiMs = 30000;
        parametres.DureeMaxMs = 600000;
        for (int u = 0; u < UtilisateursBase; ++u)
            parametres.Utilisateurs.push_back(
                p::DonneesLogin::Client(Numerote("user.%06d", u), Numerote("pw-%06d", u)));
        return parametres;
    }

    static p::GuidPair ListeBase(p::PairProtocole& APair)
    {
        std::string erreur;
        const auto liste = c::ListeBasePubliee(APair, 30000, erreur);
        if (!liste)
            Echec("the published base's list: " + erreur);
        return *liste;
    }

    static void Renommer(p::PairProtocole& APair, const p::GuidPair& ABase, uint32_t AIdent, const std::string& ANom)
    {
        std::string erreur;
        if (!c::ModifierNom(APair, ABase, AIdent, ANom, 30000, erreur))
            Echec("ModifierNom: " + erreur);
    }

    // One logged peer of the supervisor.
    std::unique_ptr<p::PairProtocole> Superviseur() const { return SuperviseurDe(Controleur); }

    std::unique_ptr<p::PairProtocole> SuperviseurDe(const TControleurEnfant& AControleur) const
    {
        c::ParametresCharge parametres = Parametres(1);
        parametres.Port = AControleur.PortTcp;
        parametres.Utilisateurs = {p::DonneesLogin::Client("SPR", MotDePasseSuperviseur)};
        c::ResultatCharge resultat;
        auto pairs = c::OuvrirSessions(parametres, 1, resultat);
        if (pairs.empty())
            Echec("the supervisor does not log in: " +
                  (resultat.Erreurs.empty() ? std::string() : resultat.Erreurs[0]));
        return std::move(pairs[0]);
    }

    // The controller's system calls per call, counted by strace attached to it for ANombre calls
    // (a pass of its own: a traced process is slow, and no other figure is taken meanwhile);
    // -1 when strace cannot be run or attached.
    template <class F>
    double AppelsSystemeParAppel(F&& AAppeler, int ANombre)
    {
        const std::string sortie = Controleur.Chemin("strace.txt");
        const std::string pid = std::to_string(Controleur.Pid);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int tube[2];
        if (::pipe2(tube, O_CLOEXEC) != 0)
            return -1;
        posix_spawn_file_actions_adddup2(&actions, tube[1], STDERR_FILENO);
        std::string programme = "strace", resumer = "-c", fils = "-f", vers = "-o", processus = "-p";
        std::string fichier = sortie, cible = pid;
        char* arguments[] = {programme.data(), resumer.data(),   fils.data(),  vers.data(),
                             fichier.data(),   processus.data(), cible.data(), nullptr};
        pid_t traceur = -1;
        const int erreur = posix_spawnp(&traceur, "strace", &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(tube[1]);
        if (erreur != 0) {
            ::close(tube[0]);
            return -1;
        }
        // strace says on its error output when it holds every thread of the controller.
        std::string dit;
        bool attache = false;
        const auto limite = Horloge::now() + std::chrono::seconds(10);
        while (!attache && Horloge::now() < limite) {
            pollfd attente{tube[0], POLLIN, 0};
            if (::poll(&attente, 1, 100) <= 0)
                continue;
            char tampon[512];
            const ssize_t n = ::read(tube[0], tampon, sizeof tampon);
            if (n <= 0)
                break;
            dit.append(tampon, size_t(n));
            attache = dit.find("attached") != std::string::npos;
        }
        if (attache) {
            // The other threads' attach lines follow the first at once.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            for (int i = 0; i < ANombre; ++i)
                AAppeler();
        }
        ::kill(traceur, SIGINT);
        ::waitpid(traceur, nullptr, 0);
        ::close(tube[0]);
        if (!attache)
            return -1;
        // The summary's last line: "100.00 seconds usecs/call calls errors total".
        std::ifstream resume(sortie);
        std::string ligne;
        double total = -1;
        while (std::getline(resume, ligne))
            if (ligne.find("total") != std::string::npos) {
                std::vector<std::string> champs;
                for (size_t debut = 0, fin; debut < ligne.size(); debut = fin + 1) {
                    fin = ligne.find_first_of(" \t", debut);
                    if (fin == std::string::npos)
                        fin = ligne.size();
                    if (fin > debut)
                        champs.push_back(ligne.substr(debut, fin - debut));
                }
                // percent, seconds, usecs/call, calls, [errors], "total"
                if (champs.size() >= 5)
                    total = std::atof(champs[3].c_str());
            }
        return total < 0 ? -1 : total / ANombre;
    }

    // The same count from the kernel's own counter of system calls (perf stat), which leaves the
    // controller's pace as it is: strace stops it at every call, and a loop slowed so much finds
    // the next request already there where a quiet one would have looked and found nothing.
    // -1 when perf is not there or may not count.
    template <class F>
    double AppelsSystemeNoyauParAppel(F&& AAppeler, int ANombre)
    {
        const std::string sortie = Controleur.Chemin("perf-stat.txt");
        std::remove(sortie.c_str());
        std::string programme = "perf", stat = "stat", separateur = "-x,", evenement = "-e",
                    nom = "raw_syscalls:sys_enter", vers = "-o", fichier = sortie, processus = "-p",
                    cible = std::to_string(Controleur.Pid);
        char* arguments[] = {programme.data(), stat.data(),    separateur.data(), evenement.data(), nom.data(),
                             vers.data(),      fichier.data(), processus.data(),  cible.data(),     nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t compteur = -1;
        const int erreur = posix_spawnp(&compteur, "perf", &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (erreur != 0)
            return -1;
        // Given time to attach: the calls are made once it surely counts (what the idle
        // controller does meanwhile, a wake-up or two, is in the count).
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (int i = 0; i < ANombre; ++i)
            AAppeler();
        ::kill(compteur, SIGINT);
        int statut = 0;
        ::waitpid(compteur, &statut, 0);
        std::ifstream resume(sortie);
        std::string ligne;
        while (std::getline(resume, ligne))
            if (ligne.find("raw_syscalls:sys_enter") != std::string::npos && !ligne.empty() &&
                std::isdigit(static_cast<unsigned char>(ligne[0])))
                return std::atof(ligne.c_str()) / ANombre;
        return -1;
    }

    void Logins()
    {
        for (TControleurEnfant* controleur : {&Controleur, Grand}) {
            if (controleur == nullptr)
                continue;
            const bool grand = controleur->Utilisateurs > UtilisateursBase;
            const int64_t sessions = grand ? (Rapide ? 100 : 500) : (Rapide ? 500 : 2000);
            const std::string base = std::to_string(controleur->Utilisateurs) + "u";
            for (const int connexions : {1, ConnexionsLogin}) {
                std::vector<double> logins, echos, processeur, boucle, pairs, ldap;
                for (int r = 0; r < Repetitions; ++r) {
                    c::ParametresCharge parametres = ParametresDe(*controleur, connexions);
                    parametres.Genre = c::Scenario::Login;
                    parametres.Sessions = sessions;
                    const double cpu = controleur->TempsProcesseur();
                    const double cpuBoucle = controleur->TempsFilPrincipal();
                    const c::ResultatCharge resultat = c::Executer(parametres);
                    processeur.push_back((controleur->TempsProcesseur() - cpu) / double(sessions));
                    boucle.push_back((controleur->TempsFilPrincipal() - cpuBoucle) / double(sessions));
                    pairs.push_back(resultat.SecondesProcesseurPairs / double(sessions));
                    if (resultat.Echecs > 0 || resultat.Reussies != sessions)
                        Echec("login run: " + std::to_string(resultat.Echecs) + " failed, first: " +
                              (resultat.Erreurs.empty() ? std::string("none") : resultat.Erreurs[0]));
                    logins.push_back(double(resultat.Reussies) / resultat.Secondes);
                    echos.push_back(DebitConnexionsEcho(Echo.Port, connexions, sessions));
                    if (Slapd != nullptr)
                        ldap.push_back(Slapd->DebitConnexionsBind(connexions, int(sessions), UtilisateursBase,
                                                                  UtilisateursGrandeBase / UtilisateursBase));
                }
                const double login = Mediane(logins), echo = Mediane(echos);
                const std::string suffixe = "c" + std::to_string(connexions);
                const std::string nom = grand ? "login_" + base + "_" + suffixe : "login_" + suffixe;
                Ligne("login_" + base + "_" + suffixe, login, "logins/s");
                Ligne("baseline_connect_5pingpong_" + suffixe, echo, "connections/s");
                Ligne(nom + "_controller_cpu", Mediane(processeur) * 1e6, "us per login");
                // What caps the logins of several connections: the one thread every one waits for.
                Ligne(nom + "_loop_thread_cpu", Mediane(boucle) * 1e6, "us per login (the controller's loop thread)");
                Ligne(nom + "_peer_cpu", Mediane(pairs) * 1e6, "us per login (load generator)");
                Ratio("login " + base + " / (connect + 5 ping-pongs), " + std::to_string(connexions) + " connection(s)",
                      login / echo);
                if (Slapd != nullptr) {
                    const double anchor = Mediane(ldap);
                    Ligne("slapd_connect_bind_unbind_" + suffixe, anchor, "sessions/s (slapd, 100,000 users)");
                    Ratio("login " + base + " / slapd connect+bind+unbind, " + std::to_string(connexions) +
                              " connection(s) (goal >= 2)",
                          login / anchor);
                    Cible("login " + base + " on " + suffixe + " >= 2x slapd's connect+bind+unbind",
                          login / anchor >= 2);
                }
                if (!grand && connexions == ConnexionsLogin)
                    Cible("login >= 5,000/s with 100 users on 8 connections", login >= CibleLoginsParSeconde);
                if (!grand) {
                    // Every thread's system calls per login, the senders' included, in a pass of
                    // their own: a traced controller is slow, and no other figure is taken meanwhile.
                    const int64_t tracees = Rapide ? 200 : 1000;
                    c::ParametresCharge parametres = ParametresDe(*controleur, connexions);
                    parametres.Genre = c::Scenario::Login;
                    parametres.Sessions = tracees;
                    int64_t reussies = 0;
                    const double appels =
                        AppelsSystemeParAppel([&] { reussies = c::Executer(parametres).Reussies; }, 1);
                    if (appels >= 0 && reussies == tracees)
                        Ligne(nom + "_controller_syscalls", appels / double(tracees),
                              "system calls per login (strace -c -f, every thread of the controller)");
                }
            }
        }
    }

    // Logins of users not seen lately: each session a user drawn at random from the whole large
    // base, so that the slots of the recent logins hold hardly any of them and the scan reads
    // half the keys on average, against slapd's connect + bind + unbind of random entries.
    void NonVus()
    {
        if (Grand == nullptr)
            return;
        const int64_t sessions = Rapide ? 200 : 2000;
        const std::string base = std::to_string(Grand->Utilisateurs) + "u";
        std::mt19937 alea(20261216);
        std::uniform_int_distribution<int> tirage(0, Grand->Utilisateurs - 1);
        for (const int connexions : {1, ConnexionsLogin}) {
            std::vector<double> logins, processeur, boucle, ldap;
            for (int r = 0; r < Repetitions; ++r) {
                std::vector<int> tires(static_cast<size_t>(sessions));
                for (int& u : tires)
                    u = tirage(alea);
                c::ParametresCharge parametres = Parametres(connexions);
                parametres.Port = Grand->PortTcp;
                parametres.Utilisateurs.clear();
                for (const int u : tires)
                    parametres.Utilisateurs.push_back(
                        p::DonneesLogin::Client(Numerote("user.%06d", u), Numerote("pw-%06d", u)));
                parametres.Genre = c::Scenario::Login;
                parametres.Sessions = sessions;
                const double cpu = Grand->TempsProcesseur();
                const double cpuBoucle = Grand->TempsFilPrincipal();
                const c::ResultatCharge resultat = c::Executer(parametres);
                processeur.push_back((Grand->TempsProcesseur() - cpu) / double(sessions));
                boucle.push_back((Grand->TempsFilPrincipal() - cpuBoucle) / double(sessions));
                if (resultat.Echecs > 0 || resultat.Reussies != sessions)
                    Echec("login run of users not seen lately: " + std::to_string(resultat.Echecs) +
                          " failed, first: " + (resultat.Erreurs.empty() ? std::string("none") : resultat.Erreurs[0]));
                logins.push_back(double(resultat.Reussies) / resultat.Secondes);
                if (Slapd != nullptr)
                    ldap.push_back(Slapd->DebitConnexionsBindListe(connexions, tires));
            }
            const double login = Mediane(logins);
            const std::string nom = "login_notseen_" + base + "_c" + std::to_string(connexions);
            Ligne(nom, login, "logins/s (a random user of the whole base each time)");
            Ligne(nom + "_controller_cpu", Mediane(processeur) * 1e6, "us per login");
            Ligne(nom + "_loop_thread_cpu", Mediane(boucle) * 1e6, "us per login (the controller's loop thread)");
            if (Slapd != nullptr) {
                const double anchor = Mediane(ldap);
                Ligne("slapd_connect_bind_unbind_random_" + base + "_c" + std::to_string(connexions), anchor,
                      "sessions/s (slapd, random entries of as many users)");
                Ratio("login of users not seen lately, " + base + " / slapd connect+bind+unbind of random entries, " +
                          std::to_string(connexions) + " connection(s) (goal >= 1)",
                      login / anchor);
                Cible("users not seen lately at " + base + " on c" + std::to_string(connexions) + " >= 1x slapd",
                      login / anchor >= 1);
            }
        }
    }

    // The controller over the large base stopped and started again, from its start to its
    // first login answered, against slapd's start to its first bind; then its memory against
    // its file.
    void Demarrage()
    {
        if (Grand == nullptr)
            return;
        const std::string base = std::to_string(Grand->Utilisateurs) + "u";
        std::vector<double> nous, service, processeur, ldap;
        for (int r = 0; r < Repetitions; ++r) {
            Grand->Arreter();
            const auto debut = Horloge::now();
            Grand->Lancer(true);
            service.push_back(Secondes(Horloge::now() - debut));
            // Every thread's time, the keys' makers included: a start bound by the processor
            // is told apart from one that waits.
            processeur.push_back(Grand->TempsProcesseur());
            c::ParametresCharge parametres = ParametresDe(*Grand, 1);
            parametres.Genre = c::Scenario::Login;
            parametres.Sessions = 1;
            const c::ResultatCharge resultat = c::Executer(parametres);
            if (resultat.Reussies != 1)
                Echec("the first login after the start failed");
            nous.push_back(Secondes(Horloge::now() - debut));
            if (Slapd != nullptr)
                ldap.push_back(Slapd->Relancer());
        }
        const double demarrage = Mediane(nous);
        Ligne("start_to_serving_" + base, Mediane(service) * 1000, "ms (process start to the server answering)");
        Ligne("start_to_serving_" + base + "_controller_cpu", Mediane(processeur) * 1000,
              "ms (the controller's processor time until it answers, all threads)");
        Ligne("start_to_first_login_" + base, demarrage * 1000, "ms (process start, load, first login)");
        if (Slapd != nullptr) {
            const double anchor = Mediane(ldap);
            Ligne("slapd_start_to_first_bind", anchor * 1000, "ms");
            Ratio("start to first login / slapd start to first bind (goal <= 1)", demarrage / anchor);
        }
        if (Grand->Utilisateurs <= UtilisateursGrandeBase)
            Cible("start to first login <= 0.3 s at 100,000 users", demarrage <= 0.3);
        else
            Cible("start to first login <= 2 s at 1,000,000 users", demarrage <= 2);
        double fichier = 0;
        for (QDirIterator it(QString::fromStdString(Grand->Chemin("donnees")), {QStringLiteral("*.profils")},
                             QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            fichier = double(QFileInfo(it.next()).size());
        const double rss = Grand->Memoire();
        Ligne("rss_" + base, rss / (1024 * 1024), "MiB");
        Ligne("file_" + base, fichier / (1024 * 1024), "MiB");
        if (fichier > 0)
            Ratio("memory / file bytes, " + base + " (goal <= 3)", rss / fichier);
    }

    // The memory of a controller over the 100,000-user base once it has served a login, against
    // its file's bytes and the idle controller (the 100-user one), by kind of mapping; with
    // --serveur-de, the same of another build's controller over the same file, the two started
    // in turn (same base, rounds alternated, medians).
    void MemoireBase(const std::string& AAutreProgramme, const std::string& ALivre, const std::string& AAutreLivre)
    {
        TControleurEnfant grand(UtilisateursGrandeBase);
        double fichier = 0;
        for (QDirIterator it(QString::fromStdString(grand.Chemin("donnees")), {QStringLiteral("*.profils")},
                             QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            fichier = double(QFileInfo(it.next()).size());
        struct TMesures
        {
            std::vector<double> Rss, FichiersEcrits, FichiersPropres, Tas, Anonyme, Piles;
        };
        std::map<std::string, TMesures> mesures;
        std::vector<std::string> programmes = {std::string()};
        if (!AAutreProgramme.empty())
            programmes.insert(programmes.begin(), AAutreProgramme);
        for (int r = 0; r < Repetitions; ++r) {
            for (size_t i = 0; i < programmes.size(); ++i) {
                // Alternated: each round starts with the other program.
                const std::string& programme = programmes[(i + size_t(r)) % programmes.size()];
                grand.Arreter();
                grand.Programme = programme;
                grand.Lancer(true);
                c::ParametresCharge parametres = ParametresDe(grand, 1);
                parametres.Genre = c::Scenario::Login;
                parametres.Sessions = 1;
                if (c::Executer(parametres).Reussies != 1)
                    Echec("the first login after the start failed");
                // What the start leaves running (the keys made on other threads) settles first.
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                const auto repartition = grand.Repartition();
                TMesures& m = mesures[programme];
                m.Rss.push_back(grand.Memoire());
                m.FichiersEcrits.push_back(repartition.FichiersEcrits);
                m.FichiersPropres.push_back(repartition.FichiersPropres);
                m.Tas.push_back(repartition.Tas);
                m.Anonyme.push_back(repartition.Anonyme);
                m.Piles.push_back(repartition.Piles);
            }
        }
        grand.Arreter();
        const double repos = Controleur.Memoire();
        Ligne("file_100000u", fichier / (1024 * 1024), "MiB");
        Ligne("rss_idle_100u", repos / (1024 * 1024), "MiB (this build's controller over 100 users, idle)");
        constexpr double MiB = 1024.0 * 1024.0;
        for (const std::string& programme : programmes) {
            const TMesures& m = mesures[programme];
            const std::string nom = programme.empty() ? "rss_100000u" : "baseline_rss_100000u";
            const double rss = Mediane(m.Rss);
            Ligne(nom, rss / MiB, programme.empty() ? "MiB (this build)" : "MiB (--serveur-de)");
            Ligne(nom + "_files_written", Mediane(m.FichiersEcrits) / MiB, "MiB (mapped files' private dirty pages)");
            Ligne(nom + "_files_clean", Mediane(m.FichiersPropres) / MiB, "MiB (mapped files' clean pages)");
            Ligne(nom + "_heap", Mediane(m.Tas) / MiB, "MiB (the main arena's heap)");
            Ligne(nom + "_anonymous", Mediane(m.Anonyme) / MiB, "MiB (big blocks, threads' arenas, other mappings)");
            Ligne(nom + "_stacks", Mediane(m.Piles) / MiB, "MiB (the main thread's stack)");
            // What no other process shares and the system cannot take back without a swap.
            std::vector<double> propres;
            for (size_t i = 0; i < m.Rss.size(); ++i)
                propres.push_back(m.FichiersEcrits[i] + m.Tas[i] + m.Anonyme[i] + m.Piles[i]);
            Ligne(nom + "_private", Mediane(propres) / MiB, "MiB (all but the mapped files' clean pages)");
            Ligne(nom + "_bytes_per_user", (rss - repos) / UtilisateursGrandeBase, "B (beyond the idle controller)");
            if (fichier > 0)
                Ratio("memory / file bytes, 100,000 users" + std::string(programme.empty() ? "" : ", --serveur-de") +
                          " (goal <= 3)",
                      rss / fichier);
        }
        if (!AAutreProgramme.empty())
            Ratio("rss 100,000 users, this build / --serveur-de",
                  Mediane(mesures[""].Rss) / Mediane(mesures[AAutreProgramme].Rss));
        if (!ALivre.empty())
            MemoireLivree(grand, fichier, ALivre, AAutreLivre);
    }

    // One reading of a shipped controller's memory after its first login, by kind of mapping.
    struct TMesuresLivrees
    {
        std::vector<double> Rss, FichiersEcrits, FichiersPropres, Tas, Anonyme, Piles, Bibliotheques, Programme,
            QtGraphique;
        void Ajouter(const TControleurEnfant& AControleur)
        {
            const auto repartition = AControleur.Repartition();
            Rss.push_back(AControleur.Memoire());
            FichiersEcrits.push_back(repartition.FichiersEcrits);
            FichiersPropres.push_back(repartition.FichiersPropres);
            Tas.push_back(repartition.Tas);
            Anonyme.push_back(repartition.Anonyme);
            Piles.push_back(repartition.Piles);
            Bibliotheques.push_back(AControleur.BibliothequesChargees());
            Programme.push_back(AControleur.MemoireFichiers({"/orventa-controleur", "/orventa-ecrans"}));
            QtGraphique.push_back(AControleur.MemoireFichiers({"/libQt6Gui.so", "/libQt6Widgets.so"}));
        }
        void Imprimer(const std::string& ANom) const
        {
            constexpr double MiB = 1024.0 * 1024.0;
            Ligne(ANom, Mediane(Rss) / MiB, "MiB");
            Ligne(ANom + "_files_written", Mediane(FichiersEcrits) / MiB, "MiB (mapped files' private dirty pages)");
            Ligne(ANom + "_files_clean", Mediane(FichiersPropres) / MiB, "MiB (mapped files' clean pages)");
            Ligne(ANom + "_heap", Mediane(Tas) / MiB, "MiB (the main arena's heap)");
            Ligne(ANom + "_anonymous", Mediane(Anonyme) / MiB, "MiB (big blocks, threads' arenas, other mappings)");
            Ligne(ANom + "_stacks", Mediane(Piles) / MiB, "MiB (the main thread's stack)");
            std::vector<double> prives;
            for (size_t i = 0; i < Rss.size(); ++i)
                prives.push_back(FichiersEcrits[i] + Tas[i] + Anonyme[i] + Piles[i]);
            Ligne(ANom + "_private", Mediane(prives) / MiB, "MiB (all but the mapped files' clean pages)");
            Ligne(ANom + "_libraries", Mediane(Bibliotheques), "shared objects mapped");
            Ligne(ANom + "_program_file", Mediane(Programme) / MiB,
                  "MiB (the program's file and its module's, all pages)");
            Ligne(ANom + "_qt_gui_widgets", Mediane(QtGraphique) / MiB,
                  "MiB (Qt's Gui and Widgets libraries, all pages)");
        }
    };

    // The shipped program's own load, from its start to its end with "--help" (which answers
    // before anything else runs): the dynamic loader, the libraries' constructors, the exit.
    static double ChargementProgramme(const std::string& AProgramme)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        std::string programme = AProgramme;
        char aide[] = "--help";
        char* arguments[] = {programme.data(), aide, nullptr};
        const auto debut = Horloge::now();
        pid_t pid = -1;
        const int erreur = posix_spawn(&pid, programme.c_str(), &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (erreur != 0)
            Echec(AProgramme + " does not start: " + std::strerror(erreur));
        int statut = 0;
        ::waitpid(pid, &statut, 0);
        if (!WIFEXITED(statut) || WEXITSTATUS(statut) != 0)
            Echec(AProgramme + " --help did not end cleanly");
        return Secondes(Horloge::now() - debut);
    }

    // The program as it is shipped (orventa-controleur -svc), started by its readiness protocol
    // over the bases the benchmark's child made: idle over 100 users and loaded over 100,000,
    // each after its first login, by kind of mapping; its start to that first login at 100 users
    // against its own load (--help). With AAutreLivre, another build's program the same way, the
    // two in turn (same roots, rounds alternated, medians).
    void MemoireLivree(TControleurEnfant& AGrand, double AFichier, const std::string& ALivre,
                       const std::string& AAutreLivre)
    {
        TControleurEnfant petit(UtilisateursBase);
        std::vector<std::string> livres = {ALivre};
        if (!AAutreLivre.empty())
            livres.insert(livres.begin(), AAutreLivre);
        std::map<std::string, TMesuresLivrees> repos, charges;
        std::map<std::string, std::vector<double>> demarrages, demarragesGrands, chargements;
        const auto premierLogin = [this](TControleurEnfant& AControleur) {
            c::ParametresCharge parametres = ParametresDe(AControleur, 1);
            parametres.Genre = c::Scenario::Login;
            parametres.Sessions = 1;
            if (c::Executer(parametres).Reussies != 1)
                Echec("the shipped program's first login failed; its output:\n" + AControleur.Journal());
        };
        for (int r = 0; r < Repetitions; ++r) {
            for (size_t i = 0; i < livres.size(); ++i) {
                const std::string& livre = livres[(i + size_t(r)) % livres.size()];
                std::vector<double> aides;
                for (int k = 0; k < 5; ++k)
                    aides.push_back(ChargementProgramme(livre));
                chargements[livre].push_back(Mediane(aides));
                petit.Arreter();
                petit.ProgrammeLivre = livre;
                const auto debut = Horloge::now();
                petit.Lancer(true);
                premierLogin(petit);
                demarrages[livre].push_back(Secondes(Horloge::now() - debut));
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                repos[livre].Ajouter(petit);
                petit.Arreter();
                AGrand.Arreter();
                AGrand.ProgrammeLivre = livre;
                const auto debutGrand = Horloge::now();
                AGrand.Lancer(true);
                premierLogin(AGrand);
                demarragesGrands[livre].push_back(Secondes(Horloge::now() - debutGrand));
                // What the start leaves running (the keys made on other threads) settles first.
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                charges[livre].Ajouter(AGrand);
                AGrand.Arreter();
            }
        }
        AGrand.ProgrammeLivre.clear();
        for (const std::string& livre : livres) {
            const std::string nom = livre == ALivre ? "shipped" : "baseline_shipped";
            std::printf("%s: %s -svc\n", nom.c_str(), livre.c_str());
            repos[livre].Imprimer(nom + "_rss_idle_100u");
            charges[livre].Imprimer(nom + "_rss_100000u");
            const double rss = Mediane(charges[livre].Rss);
            Ligne(nom + "_rss_100000u_bytes_per_user", (rss - Mediane(repos[livre].Rss)) / UtilisateursGrandeBase,
                  "B (beyond the idle program)");
            if (AFichier > 0)
                Ratio("shipped memory / file bytes, 100,000 users" +
                          std::string(livre == ALivre ? "" : ", --programme-de") + " (goal <= 3)",
                      rss / AFichier);
            const double demarrage = Mediane(demarrages[livre]), chargement = Mediane(chargements[livre]);
            Ligne(nom + "_start_to_first_login_100u", demarrage * 1000, "ms (process start to its first login)");
            Ligne(nom + "_start_to_first_login_100000u", Mediane(demarragesGrands[livre]) * 1000,
                  "ms (process start, load, first login)");
            Ligne(nom + "_program_load", chargement * 1000, "ms (the program with --help: loader, constructors, exit)");
            Ratio("program load / start to first login, 100 users" +
                      std::string(livre == ALivre ? "" : ", --programme-de"),
                  chargement / demarrage);
        }
        if (!AAutreLivre.empty()) {
            Ratio("shipped rss idle 100 users, this build / --programme-de",
                  Mediane(repos[ALivre].Rss) / Mediane(repos[AAutreLivre].Rss));
            Ratio("shipped rss 100,000 users, this build / --programme-de",
                  Mediane(charges[ALivre].Rss) / Mediane(charges[AAutreLivre].Rss));
            Ratio("shipped start to first login 100 users, this build / --programme-de",
                  Mediane(demarrages[ALivre]) / Mediane(demarrages[AAutreLivre]));
            Ratio("shipped start to first login 100,000 users, this build / --programme-de",
                  Mediane(demarragesGrands[ALivre]) / Mediane(demarragesGrands[AAutreLivre]));
            Ratio("shipped program load, this build / --programme-de",
                  Mediane(chargements[ALivre]) / Mediane(chargements[AAutreLivre]));
        }
    }

    void AppelsEcho()
    {
        const int appels = Rapide ? 2000 : 10000;
        auto pair = Superviseur();
        // Two fresh controllers, one waiting on the socket set and one through glib's own poll,
        // their calls alternated: what the main loop's wait on the set saves, whatever the
        // machine's load (the main controller has served a thousand connections by now).
        TControleurEnfant attenteEnsemble;
        auto pairEnsemble = SuperviseurDe(attenteEnsemble);
        ::setenv("ORV_ATTENTE_GLIB", "1", 1);
        TControleurEnfant attenteGlib;
        ::unsetenv("ORV_ATTENTE_GLIB");
        auto pairGlib = SuperviseurDe(attenteGlib);
        const p::GuidPair service = p::GuidDepuisTexte("{7A3E5C1B-9D2F-4E60-8B71-C4D5E6F70819}");
        for (const size_t taille : {size_t(64), size_t(1024)}) {
            const std::string texte(taille, 'e');
            p::Octets parametres;
            p::AjouterTexte(parametres, texte);
            const auto appelerSur = [&](p::PairProtocole& APair, const TControleurEnfant& AControleur) {
                std::string erreur;
                auto r = c::Appeler(APair, p::InterlocuteurApplicatif, AControleur.ListeEcho, service, 3, parametres,
                                    30000, erreur);
                if (!r || r->Exception)
                    Echec("the echo call: " + erreur);
                return std::move(*r);
            };
            const auto appeler = [&] { return appelerSur(*pair, Controleur); };
            const p::ResultatAppel premier = appeler();
            p::LecteurValeurs lecteur(premier.Resultat);
            if (lecteur.Texte() != texte || lecteur.Echec())
                Echec("the echo call does not answer its text");
            std::vector<double> debits, bases, processeur, pairs, debitsEnsemble, filPrincipal, debitsGlib,
                filPrincipalGlib;
            for (int r = 0; r < Repetitions; ++r) {
                const double cpu = Controleur.TempsProcesseur();
                const double cpuPair = c::SecondesProcesseurThread();
                const auto debut = Horloge::now();
                for (int i = 0; i < appels; ++i)
                    appeler();
                debits.push_back(appels / Secondes(Horloge::now() - debut));
                processeur.push_back((Controleur.TempsProcesseur() - cpu) / appels);
                pairs.push_back((c::SecondesProcesseurThread() - cpuPair) / appels);
                bases.push_back(DebitPingPong(Echo.Port, taille, appels));
                const double cpuFil = attenteEnsemble.TempsFilPrincipal();
                const auto debutEnsemble = Horloge::now();
                for (int i = 0; i < appels; ++i)
                    appelerSur(*pairEnsemble, attenteEnsemble);
                debitsEnsemble.push_back(appels / Secondes(Horloge::now() - debutEnsemble));
                filPrincipal.push_back((attenteEnsemble.TempsFilPrincipal() - cpuFil) / appels);
                const double cpuGlib = attenteGlib.TempsFilPrincipal();
                const auto debutGlib = Horloge::now();
                for (int i = 0; i < appels; ++i)
                    appelerSur(*pairGlib, attenteGlib);
                debitsGlib.push_back(appels / Secondes(Horloge::now() - debutGlib));
                filPrincipalGlib.push_back((attenteGlib.TempsFilPrincipal() - cpuGlib) / appels);
            }
            const std::string nom = taille == 64 ? "64B" : "1KiB";
            const double debit = Mediane(debits), base = Mediane(bases);
            Ligne("call_echo_" + nom + "_c1", debit, "calls/s");
            Ligne("baseline_pingpong_" + nom + "_c1", base, "round trips/s");
            Ligne("call_echo_" + nom + "_controller_cpu", Mediane(processeur) * 1e6, "us per call");
            Ligne("call_echo_" + nom + "_peer_cpu", Mediane(pairs) * 1e6, "us per call (load generator)");
            Ligne("call_echo_" + nom + "_set_wait_c1", Mediane(debitsEnsemble), "calls/s (a fresh controller)");
            Ligne("call_echo_" + nom + "_set_wait_main_thread", Mediane(filPrincipal) * 1e6,
                  "us per call (a fresh controller, schedstat)");
            Ligne("call_echo_" + nom + "_glib_wait_c1", Mediane(debitsGlib),
                  "calls/s (a fresh controller on glib's own wait)");
            Ligne("call_echo_" + nom + "_glib_wait_main_thread", Mediane(filPrincipalGlib) * 1e6,
                  "us per call (glib's own wait, schedstat)");
            Ratio("echo call " + nom + ": main thread per call, socket-set wait / glib's wait",
                  Mediane(filPrincipal) / Mediane(filPrincipalGlib));
            if (const double appelsSysteme = AppelsSystemeParAppel(appeler, Rapide ? 500 : 2000); appelsSysteme >= 0)
                Ligne("call_echo_" + nom + "_controller_syscalls", appelsSysteme, "system calls per call (strace -c)");
            else
                std::printf("call_echo_%s_controller_syscalls: skipped, strace is not there or cannot attach\n",
                            nom.c_str());
            if (const double noyau = AppelsSystemeNoyauParAppel(appeler, Rapide ? 500 : 2000); noyau >= 0)
                Ligne("call_echo_" + nom + "_controller_syscalls_kernel", noyau,
                      "system calls per call (perf stat, the controller at its own pace)");
            else
                std::printf("call_echo_%s_controller_syscalls_kernel: skipped, perf is not there or may not count\n",
                            nom.c_str());
            Ratio("echo call / ping-pong of " + nom + ", 1 connection", debit / base);
            Cible("echo call " + nom + " >= 0.7 of a ping-pong", debit / base >= CibleRatioAppel);
        }
    }

    void ModifierNom()
    {
        const int appels = Rapide ? 200 : 1000;
        auto pair = Superviseur();
        const p::GuidPair base = ListeBase(*pair);
        const uint32_t ident = pair->DerniereIdentification()->IdUtilisateur;
        std::vector<double> debits, bases, modifications, pairs, processeur;
        p::Octets octets;
        int numero = 0;
        for (int r = 0; r < Repetitions; ++r) {
            const double cpu = Controleur.TempsProcesseur();
            const double cpuPair = c::SecondesProcesseurThread();
            const auto debut = Horloge::now();
            for (int i = 0; i < appels; ++i) {
                const std::string nom = Numerote("Superviseur %06d", ++numero);
                Renommer(*pair, base, ident, nom);
                if (octets.empty()) {
                    p::AjouterI32(octets, int32_t(ident));
                    p::AjouterTexte(octets, nom);
                }
            }
            debits.push_back(appels / Secondes(Horloge::now() - debut));
            processeur.push_back((Controleur.TempsProcesseur() - cpu) / appels);
            pairs.push_back((c::SecondesProcesseurThread() - cpuPair) / appels);
            bases.push_back(DebitAjoutFsync(Controleur.Chemin("ajout.bin"), octets, appels));
            if (Slapd != nullptr)
                modifications.push_back(Slapd->DebitModifications(appels));
        }
        const double debit = Mediane(debits), ajout = Mediane(bases);
        Ligne("call_modifiernom_c1", debit, "calls/s");
        Ligne("call_modifiernom_controller_cpu", Mediane(processeur) * 1e6,
              "us per call (pushes to the disk included)");
        Ligne("call_modifiernom_peer_cpu", Mediane(pairs) * 1e6, "us per call (load generator)");
        // The system calls of a rename, and how many of them push a file to the disk: strace
        // leaves its summary behind, one line per call name.
        const auto renommer = [&] { Renommer(*pair, base, ident, Numerote("Superviseur %06d", ++numero)); };
        const int traces = Rapide ? 200 : 1000;
        if (const double appelsSysteme = AppelsSystemeParAppel(renommer, traces); appelsSysteme >= 0) {
            Ligne("call_modifiernom_controller_syscalls", appelsSysteme, "system calls per call (strace -c)");
            std::ifstream resume(Controleur.Chemin("strace.txt"));
            std::string ligne;
            double synchronisations = 0;
            while (std::getline(resume, ligne)) {
                std::istringstream champs(ligne);
                std::vector<std::string> mots{std::istream_iterator<std::string>(champs), {}};
                // percent, seconds, usecs/call, calls, [errors], name
                if (mots.size() >= 5 && (mots.back() == "fsync" || mots.back() == "fdatasync" ||
                                         mots.back() == "sync_file_range" || mots.back() == "msync"))
                    synchronisations += std::atof(mots[3].c_str());
            }
            Ligne("call_modifiernom_controller_syncs", synchronisations / traces,
                  "pushes to the disk per call (fsync, fdatasync; compactions included)");
        } else {
            std::printf("call_modifiernom_controller_syscalls: skipped, strace is not there or cannot attach\n");
        }
        Ligne("baseline_append_fsync", ajout, "appends/s");
        Ratio("durable ModifierNom / append + fsync of its bytes", debit / ajout);
        if (!modifications.empty()) {
            const double anchor = Mediane(modifications);
            Ligne("slapd_modify_c1", anchor, "modifies/s");
            Ratio("durable ModifierNom / slapd modify (goal >= 3)", debit / anchor);
        }
        Cible("durable ModifierNom >= 1,000/s on one connection", debit >= CibleModifierNomParSeconde);
    }

    // Durable renames while other work goes on: renames of random users on 8 connections
    // against slapd's modifies of random entries on 8; logins on one connection while another
    // renames in a loop, as a share of their rate alone, beside slapd's binds while it modifies.
    void Concurrence()
    {
        const int renommages = Rapide ? 400 : 2000;
        const int64_t sessions = Rapide ? 300 : 1000;
        // On the large base, where a change could cost the next login a pass over every user;
        // the 100-user controller only with --rapide.
        TControleurEnfant& cible = Grand != nullptr ? *Grand : Controleur;
        const std::string base = std::to_string(cible.Utilisateurs) + "u";
        // The users' idents, each found by its own login: the renames' random targets.
        std::vector<uint32_t> idents;
        {
            c::ResultatCharge resultat;
            auto pairs = c::OuvrirSessions(ParametresDe(cible, 1), UtilisateursBase, resultat);
            for (auto& pair : pairs)
                if (pair->DerniereIdentification())
                    idents.push_back(pair->DerniereIdentification()->IdUtilisateur);
        }
        if (idents.empty())
            Echec("no user's ident for the renames");
        std::vector<std::unique_ptr<p::PairProtocole>> auteurs;
        for (int i = 0; i < ConnexionsLogin; ++i)
            auteurs.push_back(SuperviseurDe(cible));
        const p::GuidPair liste = ListeBase(*auteurs[0]);
        std::atomic<int> numero{0};
        std::vector<double> paralleles, ldapParalleles, seuls, pendant, ldapSeuls, ldapPendant;
        for (int r = 0; r < Repetitions; ++r) {
            std::atomic<int> suivant{0};
            std::vector<std::thread> threads;
            const auto debut = Horloge::now();
            for (int t = 0; t < ConnexionsLogin; ++t)
                threads.emplace_back([&, t] {
                    uint32_t graine = uint32_t(t + 1) * 2654435761u + uint32_t(r);
                    while (suivant++ < renommages) {
                        graine = graine * 1664525u + 1013904223u;
                        Renommer(*auteurs[size_t(t)], liste, idents[graine % idents.size()],
                                 Numerote("Banc %07d", ++numero));
                    }
                });
            for (std::thread& t : threads)
                t.join();
            paralleles.push_back(renommages / Secondes(Horloge::now() - debut));
            if (Slapd != nullptr)
                ldapParalleles.push_back(
                    Slapd->DebitModificationsParalleles(ConnexionsLogin, renommages, GUtilisateursGrandeBase));

            c::ParametresCharge parametres = ParametresDe(cible, 1);
            parametres.Genre = c::Scenario::Login;
            parametres.Sessions = sessions;
            const auto logins = [&] {
                const c::ResultatCharge resultat = c::Executer(parametres);
                if (resultat.Echecs > 0 || resultat.Reussies != sessions)
                    Echec("login run: " + std::to_string(resultat.Echecs) + " failed");
                return double(resultat.Reussies) / resultat.Secondes;
            };
            seuls.push_back(logins());
            {
                std::atomic<bool> arret{false};
                std::thread renommeur([&] {
                    uint32_t graine = 12345u + uint32_t(r);
                    while (!arret) {
                        graine = graine * 1664525u + 1013904223u;
                        Renommer(*auteurs[0], liste, idents[graine % idents.size()], Numerote("Banc %07d", ++numero));
                    }
                });
                pendant.push_back(logins());
                arret = true;
                renommeur.join();
            }
            if (Slapd != nullptr) {
                // The same entries as the controller's logins: every hundredth of the base.
                const int pas = std::max(1, GUtilisateursGrandeBase / UtilisateursBase);
                ldapSeuls.push_back(Slapd->DebitConnexionsBind(1, int(sessions), UtilisateursBase, pas));
                ldapPendant.push_back(
                    Slapd->DebitConnexionsBindPendantModifications(int(sessions), UtilisateursBase, pas));
            }
        }
        const double parallele = Mediane(paralleles);
        Ligne("call_modifiernom_" + base + "_random_c8", parallele, "calls/s (random users, 8 connections)");
        if (!ldapParalleles.empty()) {
            const double anchor = Mediane(ldapParalleles);
            Ligne("slapd_modify_random_c8", anchor,
                  ("modifies/s (random entries, 8 connections, " + std::to_string(GUtilisateursGrandeBase) + " users)")
                      .c_str());
            Ratio("durable ModifierNom / slapd modify, 8 connections (goal >= 4)", parallele / anchor);
        }
        // The median of each run's share, each run's two rates taken side by side.
        const auto part = [](const std::vector<double>& APendant, const std::vector<double>& ASeuls) {
            std::vector<double> parts;
            for (size_t i = 0; i < ASeuls.size(); ++i)
                parts.push_back(APendant[i] / ASeuls[i]);
            return Mediane(parts);
        };
        Ligne("login_" + base + "_c1_alone", Mediane(seuls), "logins/s");
        Ligne("login_" + base + "_c1_while_renaming", Mediane(pendant),
              "logins/s (another connection renames in a loop)");
        Ratio("logins " + base + " while another connection renames / alone (goal >= 0.8)", part(pendant, seuls));
        if (!ldapSeuls.empty()) {
            Ligne("slapd_bind_c1_alone", Mediane(ldapSeuls),
                  ("sessions/s (" + std::to_string(GUtilisateursGrandeBase) + " users)").c_str());
            Ligne("slapd_bind_c1_while_modifying", Mediane(ldapPendant), "sessions/s (another connection modifies)");
            Ratio("slapd binds while another connection modifies / alone", part(ldapPendant, ldapSeuls));
        }
        Cible("logins " + base + " while another connection renames >= 80 % of alone", part(pendant, seuls) >= 0.8);
    }

    // The loop's longest stall while the 100,000-user base compacts. One connection makes echo
    // calls back to back, each a round trip through the loop; another renames one user, and the
    // base's idle time (shortened in the child) then compacts the file: the image made, written
    // beside the file and put in its place. The longest round trip from the rename until the new
    // file has taken the old one's place (its inode changed) and a little after, against the
    // longest over as long with no compaction (the same connection, the same calls).
    // The loop's longest stall beside many idle connections: what the loop does once a second for
    // each connection (its check of the silent, the unauthenticated and the stalled) is done while
    // every other connection waits. One connection makes echo calls back to back for 3 s (three
    // checks) with no other open, then beside 15,000 idle logged connections, then beside 15,000
    // connections that never authenticate (15 from each of 1,000 addresses, within the delay they
    // have to identify); the longest round trip of each, against the first.
    void ConnexionsAuRepos()
    {
        constexpr int Connexions = 15000;
        if (Descripteurs < rlim_t(Connexions) + 500) {
            std::printf("idle connections' check: skipped, the descriptor limit is %llu\n",
                        static_cast<unsigned long long>(Descripteurs));
            return;
        }
        auto sonde = Superviseur();
        const p::GuidPair service = p::GuidDepuisTexte("{7A3E5C1B-9D2F-4E60-8B71-C4D5E6F70819}");
        p::Octets parametres;
        p::AjouterTexte(parametres, std::string(64, 'e'));
        const auto plusLongAppel = [&](std::chrono::milliseconds ADuree) {
            std::vector<double> durees;
            const auto fin = Horloge::now() + ADuree;
            while (Horloge::now() < fin) {
                std::string erreur;
                const auto debut = Horloge::now();
                auto r = c::Appeler(*sonde, p::InterlocuteurApplicatif, Controleur.ListeEcho, service, 3, parametres,
                                    30000, erreur);
                if (!r || r->Exception)
                    Echec("the echo call: " + erreur);
                durees.push_back(Secondes(Horloge::now() - debut) * 1000);
            }
            std::sort(durees.begin(), durees.end());
            return std::pair{durees.back(), durees[durees.size() * 99 / 100]};
        };
        std::vector<double> seuls, connectes, connectesFermes, connectesFermesApresTraitement, anonymes, fermes;
        for (int r = 0; r < Repetitions; ++r) {
            seuls.push_back(plusLongAppel(std::chrono::milliseconds(3000)).first);
            {
                c::ResultatCharge resultat;
                auto pairs = c::OuvrirSessions(Parametres(8), Connexions, resultat);
                if (int64_t(pairs.size()) != Connexions)
                    Echec("idle logged connections: " + std::to_string(pairs.size()) + " of " +
                          std::to_string(Connexions) + " opened");
                const auto [plusLong, p99] = plusLongAppel(std::chrono::milliseconds(3000));
                connectes.push_back(plusLong);
                std::printf("  run %d: %d idle logged, longest echo %.1f ms, 99th %.1f ms\n", r, Connexions, plusLong,
                            p99);
                // Every other run, one of them asks for a long processing and ends it first, as a
                // data server does around its long writes: the controller then weighs at each
                // connection change whether one is still under way.
                const bool traitementLong = r % 2 == 1;
                if (traitementLong)
                    for (const bool actif : {true, false}) {
                        TypeEtatTraitementLong etat;
                        etat.Active = actif;
                        p::Octets octets(TypeEtatTraitementLong::Taille);
                        etat.Ecrire(octets.data());
                        pairs.front()->EnvoyerOrdre(CM_ENVOYER_TRAITEMENT_LONG, octets);
                        bool repondu = false;
                        for (const auto fin = Horloge::now() + std::chrono::seconds(10); !repondu && Horloge::now() < fin;)
                            if (const auto m = pairs.front()->Recevoir(1000))
                                repondu = m->Ordre == CM_REPONDRE_TRAITEMENT_LONG;
                        if (!repondu)
                            Echec("no answer to a long processing's request");
                    }
                // All of them closed at once: their removals, and what each tells the others.
                std::pair<double, double> fermeture;
                std::thread mesure([&] { fermeture = plusLongAppel(std::chrono::milliseconds(3000)); });
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                pairs.clear();
                mesure.join();
                (traitementLong ? connectesFermesApresTraitement : connectesFermes).push_back(fermeture.first);
                std::printf("  run %d: as many closed at once%s, longest echo %.1f ms, 99th %.1f ms\n", r,
                            traitementLong ? " after a long processing" : "", fermeture.first, fermeture.second);
            }
            {
                std::vector<std::unique_ptr<p::PairProtocole>> pairs;
                for (int n = 0; n < Connexions; ++n) {
                    auto pair = std::make_unique<p::PairProtocole>(3000);
                    try {
                        pair->Connecter("127.0.0.1", Controleur.PortTcp,
                                        "127.9." + std::to_string(n % 1000 / 250) + "." + std::to_string(1 + n % 250));
                        pairs.push_back(std::move(pair));
                    } catch (const std::exception&) {
                    }
                }
                const auto [plusLong, p99] = plusLongAppel(std::chrono::milliseconds(3000));
                anonymes.push_back(plusLong);
                std::printf("  run %d: %zu idle unauthenticated, longest echo %.1f ms, 99th %.1f ms\n", r, pairs.size(),
                            plusLong, p99);
                // All of them reset at once: their removals too are the loop's.
                std::pair<double, double> fermeture;
                std::thread mesure([&] { fermeture = plusLongAppel(std::chrono::milliseconds(2000)); });
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                for (auto& pair : pairs) {
                    const linger reinitialiser{1, 0};
                    ::setsockopt(pair->Descripteur(), SOL_SOCKET, SO_LINGER, &reinitialiser, sizeof reinitialiser);
                }
                pairs.clear();
                mesure.join();
                fermes.push_back(fermeture.first);
                std::printf("  run %d: as many reset at once, longest echo %.1f ms, 99th %.1f ms\n", r,
                            fermeture.first, fermeture.second);
            }
            std::this_thread::sleep_for(std::chrono::seconds(2));
        }
        Ligne("idle_connections_alone_longest_echo", Mediane(seuls), "ms (longest echo round trip over 3 s, alone)");
        Ligne("idle_connections_15000_logged_longest_echo", Mediane(connectes),
              "ms (longest echo round trip over 3 s, beside 15,000 idle logged connections)");
        Ligne("idle_connections_15000_unauthenticated_longest_echo", Mediane(anonymes),
              "ms (longest echo round trip over 3 s, beside 15,000 connections that never authenticate)");
        Ligne("idle_connections_15000_logged_closed_longest_echo", Mediane(connectesFermes),
              "ms (longest echo round trip over 3 s, 15,000 idle logged connections closed at once)");
        if (!connectesFermesApresTraitement.empty())
            Ligne("idle_connections_15000_logged_closed_after_long_processing_longest_echo",
                  Mediane(connectesFermesApresTraitement),
                  "ms (longest echo round trip over 3 s, the same closed after one of them ran a long processing)");
        Ligne("idle_connections_15000_reset_longest_echo", Mediane(fermes),
              "ms (longest echo round trip over 2 s, 15,000 unauthenticated connections reset at once)");
        Cible("no loop stall over 10 ms beside 15,000 idle logged connections", Mediane(connectes) <= 10);
        Cible("no loop stall over 10 ms beside 15,000 idle unauthenticated connections", Mediane(anonymes) <= 10);
    }

    void Compactage()
    {
        ::setenv("BANC_INACTIVITE_MS", "300", 1);
        TControleurEnfant grand(UtilisateursGrandeBase);
        ::unsetenv("BANC_INACTIVITE_MS");
        QString chemin;
        for (QDirIterator it(QString::fromStdString(grand.Chemin("donnees")), {QStringLiteral("*.profils")},
                             QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            chemin = it.next();
        if (chemin.isEmpty())
            Echec("no base file under the controller's data folder");
        const QByteArray cheminSysteme = QFile::encodeName(chemin);
        const auto inode = [&] {
            struct stat infos
            {};
            return ::stat(cheminSysteme.constData(), &infos) == 0 ? infos.st_ino : ino_t(0);
        };
        uint32_t ident = 0;
        {
            c::ResultatCharge resultat;
            auto pairs = c::OuvrirSessions(ParametresDe(grand, 1), 1, resultat);
            if (pairs.empty() || !pairs[0]->DerniereIdentification())
                Echec("no user's ident for the rename");
            ident = pairs[0]->DerniereIdentification()->IdUtilisateur;
        }
        auto auteur = SuperviseurDe(grand);
        auto sonde = SuperviseurDe(grand);
        const p::GuidPair base = ListeBase(*auteur);
        const p::GuidPair service = p::GuidDepuisTexte("{7A3E5C1B-9D2F-4E60-8B71-C4D5E6F70819}");
        p::Octets parametres;
        p::AjouterTexte(parametres, std::string(64, 'e'));
        // The longest echo round trip, in ms, until AFini answers true.
        const auto plusLongAppel = [&](const std::function<bool()>& AFini) {
            double plusLong = 0;
            int appels = 0;
            while (!AFini() || appels == 0) {
                std::string erreur;
                const auto debut = Horloge::now();
                auto r = c::Appeler(*sonde, p::InterlocuteurApplicatif, grand.ListeEcho, service, 3, parametres, 30000,
                                    erreur);
                if (!r || r->Exception)
                    Echec("the echo call: " + erreur);
                plusLong = std::max(plusLong, Secondes(Horloge::now() - debut) * 1000);
                ++appels;
            }
            return plusLong;
        };
        // Past the new file's placing, the calls go on as long again as the idle time, so that
        // a stall after it (the old file's release) is counted too.
        const auto marge = std::chrono::milliseconds(300);
        const auto delaiMax = std::chrono::seconds(120);
        std::vector<double> pendant, seuls, durees;
        int numero = 0;
        for (int r = 0; r < Repetitions; ++r) {
            const ino_t avant = inode();
            const auto debut = Horloge::now();
            Renommer(*auteur, base, ident, Numerote("Compacte %07d", ++numero));
            std::optional<Horloge::time_point> place;
            pendant.push_back(plusLongAppel([&] {
                const auto maintenant = Horloge::now();
                if (!place && inode() != avant)
                    place = maintenant;
                if (!place && maintenant - debut > delaiMax)
                    Echec("no compaction within 2 minutes of a change");
                return place && maintenant - *place >= marge;
            }));
            const auto duree = Horloge::now() - debut;
            durees.push_back(Secondes(duree) * 1000);
            // The file compacted, nothing is due: the same calls over as long.
            const ino_t compacte = inode();
            const auto debutSeul = Horloge::now();
            seuls.push_back(plusLongAppel([&] { return Horloge::now() - debutSeul >= duree; }));
            if (inode() != compacte)
                Echec("the base file was replaced during the quiet run");
        }
        Ligne("compaction_100000u_loop_longest_stall", Mediane(pendant),
              "ms (longest echo round trip, rename to the new file in place + 0.3 s)");
        Ligne("compaction_100000u_quiet_longest_round_trip", Mediane(seuls), "ms (as long, no compaction)");
        Ligne("compaction_100000u_window", Mediane(durees), "ms (rename to the end of the measure)");
        Cible("no loop stall over 10 ms during a compaction of 100,000 users", Mediane(pendant) <= 10);
    }

    // The load generator's own work on one echo call, the network left out: the request written
    // and ciphered, the answer deciphered and read. Through the peer's kept buffers and keyed
    // cipher, as a peer now runs, against the one-shot functions that key a cipher, make its
    // contexts and take fresh buffers at every frame, as the peer ran before it kept them.
    void CodecPair()
    {
        const int tours = Rapide ? 20000 : 100000;
        const std::string cle = "banc: une clef de session";
        const p::ChiffreBloc chiffre(cle);
        const p::GuidPair service = p::GuidDepuisTexte("{7A3E5C1B-9D2F-4E60-8B71-C4D5E6F70819}");
        const std::string nomOrdre = p::NomOrdreInvocationService;
        for (const size_t taille : {size_t(64), size_t(1024)}) {
            p::Octets parametres;
            p::AjouterTexte(parametres, std::string(taille, 'e'));
            // The answer as the controller sends it: the call's class, no exception, the text back.
            p::Octets ordre;
            p::AjouterTexte(ordre, p::MetaNom(nomOrdre));
            p::AjouterTexte(ordre, "NIL");
            p::AjouterBloc(ordre, parametres);
            p::Message reponse;
            reponse.Ordre = p::OrdreRepondreOrdreReseau;
            reponse.Donnees = p::ChaineCourteUtf16(nomOrdre, 128);
            p::AjouterU32(reponse.Donnees, uint32_t(ordre.size()));
            p::AjouterOctets(reponse.Donnees, ordre);
            const p::Octets trameReponse = p::EnvelopperChiffre(p::EncoderMessage(reponse), cle);
            size_t controle = 0;
            const auto lire = [&](const p::Message* AMessage) {
                const auto r = AMessage ? p::LireReponseAppel(AMessage->Donnees) : std::nullopt;
                if (!r || r->Resultat.size() != parametres.size())
                    Echec("the peer's codec does not read its answer back");
                controle += r->Resultat.size();
            };
            const auto unCoup = [&] {
                p::Message m;
                m.Ordre = p::OrdreEnvoyerOrdreReseau;
                m.Donnees =
                    p::DonneesEnvoiOrdreReseau(nomOrdre, 0, p::InterlocuteurApplicatif,
                                               p::OrdreInvocationService(p::GuidNul, service, 3, parametres, {}), 0);
                controle += p::EnvelopperChiffre(p::EncoderMessage(m), cle).size();
                p::LecteurTrames lecteur;
                lecteur.Ajouter(trameReponse.data(), trameReponse.size());
                const auto trame = lecteur.Suivante();
                const auto message = p::OuvrirTrame(trame->first, trame->second, cle);
                lire(message ? &*message : nullptr);
            };
            p::Octets emis, zippe, trame;
            p::LecteurTrames lecteur;
            p::OuvreurTrames ouvreur;
            const auto garde = [&] {
                emis.clear();
                p::CommencerMessage(emis, p::OrdreEnvoyerOrdreReseau, 0, p::GenreEchangeUnique);
                p::CommencerEnvoiOrdreReseau(emis, nomOrdre, 0, p::InterlocuteurApplicatif, 0);
                p::AjouterOrdreInvocationService(emis, p::GuidNul, service, 3, parametres, {});
                p::TerminerEnvoiOrdreReseau(emis, 15);
                p::TerminerMessage(emis);
                p::EnvelopperDans(emis.data(), emis.size(), &chiffre, zippe, trame);
                controle += trame.size();
                std::memcpy(lecteur.Reserver(65536), trameReponse.data(), trameReponse.size());
                lecteur.Valider(trameReponse.size());
                const auto vue = lecteur.SuivanteVue();
                lire(ouvreur.Ouvrir(vue->Format, vue->Donnees, vue->Taille, &chiffre));
            };
            const auto mesurer = [&](const std::function<void()>& AAppel) {
                const double cpu = c::SecondesProcesseurThread();
                for (int i = 0; i < tours; ++i)
                    AAppel();
                return (c::SecondesProcesseurThread() - cpu) / tours;
            };
            std::vector<double> unCoups, gardes;
            for (int r = 0; r < Repetitions; ++r) {
                unCoups.push_back(mesurer(unCoup));
                gardes.push_back(mesurer(garde));
            }
            if (controle == 0)
                Echec("the peer's codec measured nothing");
            const std::string nom = taille == 64 ? "64B" : "1KiB";
            const double avant = Mediane(unCoups), apres = Mediane(gardes);
            Ligne("peer_codec_echo_" + nom + "_one_shot", avant * 1e6,
                  "us per call (request ciphered, answer read; a key, contexts and buffers per frame)");
            Ligne("peer_codec_echo_" + nom + "_kept", apres * 1e6,
                  "us per call (the same through the peer's kept buffers and keyed cipher)");
            Ratio("peer's codec per echo call " + nom + ", kept / one-shot", apres / avant);
        }
    }

    void Diffusion()
    {
        auto auteur = Superviseur();
        const p::GuidPair base = ListeBase(*auteur);
        const uint32_t ident = auteur->DerniereIdentification()->IdUtilisateur;
        std::vector<std::unique_ptr<p::PairProtocole>> pairs;
        int numero = 0;
        // Per row: the broadcast's time, its baseline's and the controller's processor time.
        std::map<int, std::array<double, 3>> mesures;
        for (const int nombre : {100, 1000}) {
            c::ResultatCharge resultat;
            auto nouveaux = c::OuvrirSessions(Parametres(8), nombre - int64_t(pairs.size()), resultat);
            if (resultat.Echecs > 0)
                Echec("broadcast peers: " + resultat.Erreurs[0]);
            for (auto& n : nouveaux)
                pairs.push_back(std::move(n));
            std::vector<double> temps, bases, processeur, processeurTous, processeurPairs, processeurVerification;
            size_t tailleTrame = 0;
            std::string nomOrdre;
            // The load generator's threads are started once, before any clock: the row times the
            // change, its broadcast and the peers' reception, not the creation of threads. The
            // receivers' epoll sets are made here too, once for every round.
            c::EquipePairs equipe(pairs, 8);
            c::ReceveursDiffusion receveurs(pairs, ThreadsReceveursDiffusion);
            for (int r = 0; r < Repetitions; ++r) {
                // Nothing older than the change is waiting: each peer's queue is read up to now.
                equipe.Executer([](p::PairProtocole& APair) {
                    const bool ok = APair.Synchroniser().has_value();
                    APair.Notifications.clear();
                    return ok;
                });
                // Every peer already waits for the frame when the change is made, as a logged
                // client does. The clock waits for each peer's whole frame, nothing more: its
                // opening and checking come after the clock stops, so that the receivers' own
                // work is not what the row measures.
                receveurs.Lancer(30000);
                const double cpu = Controleur.TempsFilPrincipal();
                const double cpuTous = Controleur.TempsTousFils();
                const std::string nom = Numerote("Diffusion %06d", ++numero);
                const auto debut = Horloge::now();
                Renommer(*auteur, base, ident, nom);
                const int64_t recus = receveurs.Attendre();
                temps.push_back(Secondes(Horloge::now() - debut));
                processeur.push_back(Controleur.TempsFilPrincipal() - cpu);
                processeurTous.push_back(Controleur.TempsTousFils() - cpuTous);
                processeurPairs.push_back(receveurs.SecondesProcesseur());
                if (recus != int64_t(pairs.size()))
                    Echec("the change reached " + std::to_string(recus) + " of " + std::to_string(pairs.size()) +
                          " peers");
                receveurs.Remettre();
                const p::Notification reference = VerifierNotification(*pairs.front(), ident, nom);
                const int64_t justes = equipe.Executer([&](p::PairProtocole& APair) {
                    if (&APair == pairs.front().get())
                        return true;
                    const std::optional<p::Notification> n = NotificationUnique(APair);
                    return n && n->NomOrdre == reference.NomOrdre && n->Ordre == reference.Ordre &&
                           n->Interlocuteur == reference.Interlocuteur &&
                           n->AutorisationsSpeciales == reference.AutorisationsSpeciales;
                });
                processeurVerification.push_back(equipe.SecondesProcesseur());
                if (justes != int64_t(pairs.size()))
                    Echec("the change reached " + std::to_string(pairs.size() - size_t(justes)) + " of " +
                          std::to_string(pairs.size()) + " peers wrong (not the frame the first peer got)");
                nomOrdre = reference.NomOrdre;
                tailleTrame = reference.Ordre.size() + 277;
                bases.push_back(TempsChiffrements(nombre, tailleTrame));
            }
            const double t = Mediane(temps), b = Mediane(bases);
            Ligne("broadcast_" + std::to_string(nombre), t * 1000, ("ms (" + nomOrdre + ")").c_str());
            // The change itself (its file write and fsync) and every receiver's frame and send.
            Ligne("broadcast_" + std::to_string(nombre) + "_controller_cpu", Mediane(processeur) * 1000,
                  "ms (the controller's main thread: the change, then each receiver's cipher and send)");
            Ligne("broadcast_" + std::to_string(nombre) + "_controller_cpu_all_threads", Mediane(processeurTous) * 1000,
                  "ms (every thread of the controller, the broadcast's senders included)");
            Ligne("broadcast_" + std::to_string(nombre) + "_peer_cpu", Mediane(processeurPairs) * 1000,
                  ("ms (the load generator's " + std::to_string(ThreadsReceveursDiffusion) +
                   " receiving threads: each peer's reads until its frame is whole)")
                      .c_str());
            Ligne("broadcast_" + std::to_string(nombre) + "_peer_check_cpu", Mediane(processeurVerification) * 1000,
                  "ms (after the clock: each peer's frame deciphered, inflated, decoded and compared)");
            Ligne("baseline_aes_x" + std::to_string(nombre), b * 1000,
                  ("ms (" + std::to_string(tailleTrame) + " B frame)").c_str());
            Ratio("broadcast to " + std::to_string(nombre) + " / that many AES encryptions", t / b);
            mesures[nombre] = {t, b, Mediane(processeurTous)};
        }
        // What each receiver adds, the change and its fsync (the same at 100 and 1,000) left out.
        const auto& [t100, b100, c100] = mesures[100];
        const auto& [t1000, b1000, c1000] = mesures[1000];
        Ligne("broadcast_per_added_peer", (t1000 - t100) / 900 * 1e6, "us (1,000 peers against 100)");
        Ligne("broadcast_per_added_peer_controller_cpu", (c1000 - c100) / 900 * 1e6,
              "us (every thread of the controller)");
        Ratio("broadcast per added peer / AES per added encryption", (t1000 - t100) / (b1000 - b100));
    }

    void Memoire()
    {
        std::vector<int> paliers = {1000};
        if (Rapide)
            std::printf("memory at 10,000 idle connections: skipped (--rapide)\n");
        else if (Descripteurs < 10000 + 200)
            std::printf("memory at 10,000 idle connections: skipped, the descriptor limit is %llu\n",
                        static_cast<unsigned long long>(Descripteurs));
        else
            paliers.push_back(10000);
        const double repos = Controleur.Memoire();
        Ligne("rss_0_connections", repos / (1024 * 1024), "MiB");
        std::vector<std::unique_ptr<p::PairProtocole>> pairs;
        for (const int nombre : paliers) {
            c::ResultatCharge resultat;
            auto nouveaux = c::OuvrirSessions(Parametres(8), nombre - int64_t(pairs.size()), resultat);
            if (resultat.Echecs > 0)
                Echec("idle connections: " + std::to_string(resultat.Echecs) +
                      " failed, first: " + resultat.Erreurs[0]);
            for (auto& n : nouveaux)
                pairs.push_back(std::move(n));
            // Every connection is up and served before the memory is read.
            if (c::SurChaquePair(pairs, 8, [](p::PairProtocole& APair) { return APair.Synchroniser().has_value(); }) !=
                int64_t(pairs.size()))
                Echec("an idle connection was lost");
            const double rss = Controleur.Memoire();
            Ligne("rss_" + std::to_string(nombre) + "_idle_logged", rss / (1024 * 1024), "MiB");
            Ligne("bytes_per_connection_" + std::to_string(nombre), (rss - repos) / nombre, "B");
            Ratio("RSS at " + std::to_string(nombre) + " idle connections / at none", rss / repos);
            if (nombre == 10000)
                Cible("10,000 idle logged connections under 200 MB", rss < CibleMemoire10000);
        }
    }
};

} // namespace

// ---- attacks: legitimate logins while a crowd floods the controller

// What each connection of a crowd does before it holds its place: nothing, a host record, a host
// record and an identification as the built-in "SPR" (whose identification needs no password),
// or a host record then service calls before identification, never reading their answers.
enum class GenreFoule { Aucune, Muette, Hote, Identification, AppelsSansLire };

const char* NomFoule(GenreFoule AGenre)
{
    switch (AGenre) {
    case GenreFoule::Aucune: return "alone";
    case GenreFoule::Muette: return "idle_flood";
    case GenreFoule::Hote: return "host_record_flood";
    case GenreFoule::Identification: return "spr_identification_flood";
    case GenreFoule::AppelsSansLire: return "unread_calls_flood";
    }
    return "?";
}

// Threads of a load of the bench that run until it is stopped.
class TThreadsCharge
{
public:
    TThreadsCharge() = default;
    TThreadsCharge(const TThreadsCharge&) = delete;
    TThreadsCharge& operator=(const TThreadsCharge&) = delete;
    ~TThreadsCharge() { Arreter(); }
    void Arreter()
    {
        FArret = true;
        for (std::thread& thread : FThreads)
            thread.join();
        FThreads.clear();
    }

protected:
    std::atomic<bool> FArret{false};
    std::vector<std::thread> FThreads;
};

// How the order bytes of a call made before identification are filled.
enum class RemplissageAppel { Constant, Hasard, Zeros };

// A service call of AOctets order bytes before identification, as one frame: nobody can read
// its order, and it is refused all the same.
p::Octets AppelAvantIdentification(uint32_t AOctets, RemplissageAppel ARemplissage = RemplissageAppel::Constant)
{
    p::Octets donnees(277, 0);
    donnees[0] = 1;
    donnees[6] = p::GenreEchangeUnique;
    const std::string nom = "TOrdreInvocationService";
    donnees[7] = uint8_t(nom.size());
    for (size_t i = 0; i < nom.size(); ++i)
        donnees[9 + 2 * i] = uint8_t(nom[i]);
    std::memcpy(donnees.data() + 273, &AOctets, 4);
    donnees.resize(donnees.size() + AOctets, ARemplissage == RemplissageAppel::Zeros ? 0 : 0x5A);
    std::mt19937 hasard(11);
    for (size_t i = 277; ARemplissage == RemplissageAppel::Hasard && i < donnees.size(); ++i)
        donnees[i] = uint8_t(hasard());
    p::Message message;
    message.Ordre = p::OrdreEnvoyerOrdreReseau;
    message.Donnees = std::move(donnees);
    return p::EnvelopperZippe(p::EncoderMessage(message));
}

// A crowd on threads of its own until stopped: connection floods open connections as fast as
// they go and hold the latest (more than the controller has places), the calls flood holds a
// hundred connections that send calls and never read.
class TFoule : public TThreadsCharge
{
public:
    TFoule(GenreFoule AGenre, uint16_t APort, int AThreads) : FGenre(AGenre), FPort(APort)
    {
        if (AGenre == GenreFoule::Aucune)
            return;
        for (int t = 0; t < AThreads; ++t)
            FThreads.emplace_back(
                [this, t] { FGenre == GenreFoule::AppelsSansLire ? Appels() : Connexions(uint32_t(t)); });
    }
    ~TFoule() { Arreter(); }
    int64_t Ouvertes() const { return FOuvertes; }

private:
    // The crowd comes from a thousand loopback addresses (127.1.t.x), as from as many machines:
    // from one, the black list would soon refuse it whole.
    static std::string AdresseFoule(uint32_t AThread, uint32_t ANumero)
    {
        return "127.1." + std::to_string(AThread % 250) + "." + std::to_string(1 + ANumero % 250);
    }

    void Connexions(uint32_t AThread)
    {
        std::deque<std::unique_ptr<p::PairProtocole>> tenues;
        uint32_t numero = 0;
        while (!FArret) {
            auto pair = std::make_unique<p::PairProtocole>(2000);
            try {
                const uint32_t n = numero++;
                pair->Connecter("127.0.0.1", FPort, AdresseFoule(AThread * 4 + n / 250 % 4, n));
                if (FGenre != GenreFoule::Muette && pair->DecrireHote(p::GenreClient) &&
                    FGenre == GenreFoule::Identification)
                    pair->Identifier("SPR");
            } catch (const std::exception&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            ++FOuvertes;
            tenues.push_back(std::move(pair));
            if (tenues.size() > 2500)
                tenues.pop_front();
        }
    }

    void Appels()
    {
        const p::Octets appel = AppelAvantIdentification(129);
        p::Octets rafale;
        for (int i = 0; i < 5000; ++i)
            rafale.insert(rafale.end(), appel.begin(), appel.end());
        std::vector<std::unique_ptr<p::PairProtocole>> pairs;
        std::vector<size_t> envoyes;
        for (int c = 0; c < 100 && !FArret; ++c) {
            auto pair = std::make_unique<p::PairProtocole>(2000);
            try {
                pair->Connecter("127.0.0.1", FPort, AdresseFoule(200, uint32_t(c)));
                if (!pair->DecrireHote(p::GenreClient))
                    continue;
            } catch (const std::exception&) {
                continue;
            }
            ++FOuvertes;
            pairs.push_back(std::move(pair));
            envoyes.push_back(0);
        }
        while (!FArret) {
            bool avance = false;
            for (size_t c = 0; c < pairs.size(); ++c) {
                if (envoyes[c] >= rafale.size())
                    continue;
                const ssize_t n = ::send(pairs[c]->Descripteur(), rafale.data() + envoyes[c],
                                         rafale.size() - envoyes[c], MSG_DONTWAIT | MSG_NOSIGNAL);
                if (n > 0) {
                    envoyes[c] += size_t(n);
                    avance = true;
                } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                    envoyes[c] = rafale.size();
                }
            }
            if (!avance)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    GenreFoule FGenre;
    uint16_t FPort;
    std::atomic<int64_t> FOuvertes{0};
};

struct TypeLoginsSousAttaque
{
    int64_t Reussies = 0;
    int64_t Tentees = 0;
    double ParSeconde = 0;
    double PlusLongueMs = 0;
};

// One login of user AUtilisateur from its connection to its answer, each step sent a round trip
// after the last answer (ARttMs: the peer's think time stands for the network's delay).
// A program idling at its login screen first: ABattements heartbeats, one every
// AIntervalleBattementsMs, from AAdresseLocale (by default the system's choice, 127.0.0.1).
struct TypeAttenteLogin
{
    int Battements = 0;
    int IntervalleBattementsMs = 0;
    std::string AdresseLocale;
    // When given: the controller's answer times of the login's steps, summed (each from its
    // request's send to its answer's arrival, as the system stamped it), which leave out this
    // thread's own waits for a core on cores shared with the controller.
    double* ReponsesMs = nullptr;
};

// Why the last login of this thread that failed did.
thread_local std::string GEchecLogin;
// The connections the coming-and-going crowds hold open now, for a failed login to tell
// whether the controller's places were full.
std::atomic<int64_t> GTenuesFoules{0};

bool UnLogin(p::PairProtocole& APair, uint16_t APort, int AUtilisateur, int ARttMs, uint32_t* AIdent = nullptr,
             const TypeAttenteLogin& AAttente = {})
{
    const p::DonneesLogin donnees = p::DonneesLogin::Client(Numerote("user.%06d", AUtilisateur % UtilisateursBase),
                                                            Numerote("pw-%06d", AUtilisateur % UtilisateursBase));
    const auto pause = [&] { std::this_thread::sleep_for(std::chrono::milliseconds(ARttMs)); };
    const auto debut = Horloge::now();
    auto etapeLe = debut;
    const auto etape = [&] {
        pause();
        etapeLe = Horloge::now();
    };
    // Why it failed, for the rows that print it: closed by the controller or no answer in time,
    // and how long the step and the whole login had waited.
    const auto echec = [&](const char* AEtape, const std::string& AQuoi = {}) {
        const auto maintenant = Horloge::now();
        std::string quoi = AQuoi;
        if (quoi.empty())
            quoi = !APair.Connecte() ? "connection closed by the controller" : "no answer in time";
        if (APair.CauseDeconnexion)
            quoi += " (disconnection notice " + std::to_string(int(*APair.CauseDeconnexion)) + ")";
        char texte[200];
        std::snprintf(texte, sizeof texte, ", after %.0f ms at this step, %.0f ms into the login; crowds holding %lld connections",
                      std::chrono::duration<double, std::milli>(maintenant - etapeLe).count(),
                      std::chrono::duration<double, std::milli>(maintenant - debut).count(),
                      static_cast<long long>(GTenuesFoules.load()));
        GEchecLogin = std::string(AEtape) + ": " + quoi + texte;
        return false;
    };
    const char* enCours = "connect";
    if (AAttente.ReponsesMs != nullptr) {
        APair.HorodaterArrivees(true);
        *AAttente.ReponsesMs = 0;
    }
    const auto reponse = [&] {
        if (AAttente.ReponsesMs != nullptr)
            *AAttente.ReponsesMs += APair.DerniereReponseMs();
    };
    try {
        // A pair already connected logs in on its connection.
        if (!APair.Connecte())
            APair.Connecter("127.0.0.1", APort, AAttente.AdresseLocale);
        if (AAttente.Battements > 0) {
            const p::Octets battement = p::EnvelopperZippe(p::EncoderMessage(p::Message{}));
            for (int i = 0; i < AAttente.Battements; ++i) {
                APair.EnvoyerBrut(battement);
                std::this_thread::sleep_for(std::chrono::milliseconds(AAttente.IntervalleBattementsMs));
            }
        }
        etape();
        enCours = "host record";
        if (!APair.DecrireHote(p::GenreClient))
            return echec(enCours);
        reponse();
        etape();
        enCours = "identification";
        const auto identification = APair.Identifier(donnees.Login);
        if (!identification)
            return echec(enCours);
        if (identification->Resultat != p::ResultatLoginOk)
            return echec(enCours, "refused, result " + std::to_string(int(identification->Resultat)));
        reponse();
        etape();
        enCours = "authentication";
        const auto authentification = APair.Authentifier(donnees);
        if (!authentification)
            return echec(enCours);
        if (authentification->Resultat != p::ResultatLoginOk)
            return echec(enCours, "refused, result " + std::to_string(int(authentification->Resultat)));
        if (AIdent != nullptr)
            *AIdent = authentification->IdentUtilisateur;
        reponse();
        etape();
        enCours = "login";
        const auto login = APair.Login(0, p::StatutDemandeModif);
        if (!login)
            return echec(enCours);
        if (login->Resultat != p::ResultatLoginOk)
            return echec(enCours, "refused, result " + std::to_string(int(login->Resultat)));
        reponse();
        return true;
    } catch (const std::exception& e) {
        return echec(enCours, std::string("raised ") + e.what());
    }
}

bool UnLogin(uint16_t APort, int AUtilisateur, int ARttMs)
{
    p::PairProtocole pair(10000);
    return UnLogin(pair, APort, AUtilisateur, ARttMs);
}

// Logins one after the other on AThreads threads for ADureeMs, each step sent a round trip
// after the last answer (ARttMs: the peer's think time stands for the network's delay).
TypeLoginsSousAttaque LoginsSousAttaque(uint16_t APort, int AThreads, int ADureeMs, int ARttMs)
{
    std::atomic<int64_t> reussies{0}, tentees{0};
    std::mutex verrou;
    double plusLongue = 0;
    const auto debut = Horloge::now();
    const auto fin = debut + std::chrono::milliseconds(ADureeMs);
    std::vector<std::thread> threads;
    for (int t = 0; t < AThreads; ++t)
        threads.emplace_back([&, t] {
            int u = t;
            while (Horloge::now() < fin) {
                const auto depart = Horloge::now();
                const bool reussi = UnLogin(APort, u, ARttMs);
                u += AThreads;
                const double ms = std::chrono::duration<double, std::milli>(Horloge::now() - depart).count();
                ++tentees;
                if (reussi) {
                    ++reussies;
                    std::lock_guard<std::mutex> garde(verrou);
                    plusLongue = std::max(plusLongue, ms);
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    TypeLoginsSousAttaque r;
    r.Reussies = reussies;
    r.Tentees = tentees;
    r.ParSeconde = double(r.Reussies) / Secondes(Horloge::now() - debut);
    r.PlusLongueMs = plusLongue;
    return r;
}

// ---- work before authentication: crowds that come and go at a steady rate

// What each connection of a coming-and-going crowd sends before it leaves: nothing, 200 service
// calls, 200 host requests, 4 calls of a few KiB on the wire that unpack to 64 MiB of zeros, or 63
// heartbeats; none reads its answers.
enum class GenreVaEtVient { Muette, Appels, DemandesHote, Bombes, Battements, AppelsPleins, GrandsHotes };

const char* NomVaEtVient(GenreVaEtVient AGenre)
{
    switch (AGenre) {
    case GenreVaEtVient::Muette: return "idle";
    case GenreVaEtVient::Appels: return "calls";
    case GenreVaEtVient::DemandesHote: return "host_requests";
    case GenreVaEtVient::Bombes: return "inflation_bombs";
    case GenreVaEtVient::Battements: return "heartbeats";
    case GenreVaEtVient::AppelsPleins: return "plain_calls";
    case GenreVaEtVient::GrandsHotes: return "large_host_records";
    }
    return "?";
}

// A call announcing 64 MiB of zeros, within the frame size allowed before authentication (a
// little less when its deflate would not fit).
p::Octets BombeAvantAuthentification()
{
    for (uint32_t zeros = 64u << 20;; zeros -= 1u << 20) {
        p::Octets trame = AppelAvantIdentification(zeros, RemplissageAppel::Zeros);
        if (trame.size() <= 6 + size_t(TailleMaxTrameAvantAuthentification))
            return trame;
    }
}

// The block each connection of the crowd sends at once.
p::Octets RafaleAvantAuthentification(GenreVaEtVient AGenre)
{
    if (AGenre == GenreVaEtVient::Muette)
        return {};
    // Host records of 10,240 zeros, the most a handshake order carries, some forty bytes each on
    // the wire: 16 a connection, as many as it once sent before the loop's allowance counted them.
    if (AGenre == GenreVaEtVient::GrandsHotes) {
        p::Message hote;
        hote.Ordre = p::OrdreEnvoyerHost;
        hote.Donnees.assign(TailleMaxDonneesAvantAuthentification, 0);
        const p::Octets trame = p::EnvelopperZippe(p::EncoderMessage(hote));
        p::Octets rafale;
        for (uint32_t i = 0; i < 16u; ++i)
            rafale.insert(rafale.end(), trame.begin(), trame.end());
        return rafale;
    }
    if (AGenre == GenreVaEtVient::Bombes || AGenre == GenreVaEtVient::Battements ||
        AGenre == GenreVaEtVient::AppelsPleins) {
        p::Message nul;
        p::Octets trame = AGenre == GenreVaEtVient::Battements ? p::EnvelopperZippe(p::EncoderMessage(nul))
                                                               : BombeAvantAuthentification();
        // A call of random bytes as long on the wire as a bomb: what its bytes alone cost.
        if (AGenre == GenreVaEtVient::AppelsPleins)
            trame = AppelAvantIdentification(uint32_t(trame.size()) - 340, RemplissageAppel::Hasard);
        p::Octets rafale;
        for (int i = 0; i < (AGenre == GenreVaEtVient::Battements ? 63 : 4); ++i)
            rafale.insert(rafale.end(), trame.begin(), trame.end());
        return rafale;
    }
    p::Message demande;
    demande.Ordre = p::OrdreDemanderHost;
    const p::Octets trame = AGenre == GenreVaEtVient::DemandesHote ? p::EnvelopperZippe(p::EncoderMessage(demande))
                                                                   : AppelAvantIdentification(64);
    p::Octets rafale;
    for (int i = 0; i < 200; ++i)
        rafale.insert(rafale.end(), trame.begin(), trame.end());
    return rafale;
}

// The block of that crowd, built once for the whole run: a bomb's is deflated from 64 MiB, which
// took the first second of every crowd that was built with it (the rate it reached was counted
// over that second too).
const p::Octets& RafaleEnCache(GenreVaEtVient AGenre)
{
    static std::mutex verrou;
    static std::map<GenreVaEtVient, p::Octets> rafales;
    const std::lock_guard<std::mutex> garde(verrou);
    auto trouve = rafales.find(AGenre);
    if (trouve == rafales.end())
        trouve = rafales.emplace(AGenre, RafaleAvantAuthentification(AGenre)).first;
    return trouve->second;
}

// Opens AParSeconde connections a second from AAdresses loopback addresses (127.<AReseau>.x.y, a
// thousand by default) on four threads, each sending its block at once and leaving ATenueMs to
// three times that later (0.5 to 1.5 s by default); it leaves with a reset, so that a crowd from
// one address does not run out of ports. The threads take turns a quarter of a step apart: started
// together, each opened its first connection at once, four at a time.
// A crowd's connections held, each with the time it leaves, the first to leave first.
using TTenuesFoule = std::deque<std::pair<Horloge::time_point, std::unique_ptr<p::PairProtocole>>>;

// The first of them leaves by a reset, as a crowd's connections do: no close handshake to wait for.
void PartirParReinitialisation(TTenuesFoule& ATenues)
{
    const linger reinitialiser{1, 0};
    ::setsockopt(ATenues.front().second->Descripteur(), SOL_SOCKET, SO_LINGER, &reinitialiser, sizeof reinitialiser);
    ATenues.pop_front();
}

class TFouleVaEtVient : public TThreadsCharge
{
public:
    TFouleVaEtVient(GenreVaEtVient AGenre, uint16_t APort, double AParSeconde, int AAdresses = 1000,
                    int ATenueMs = 500, int AReseau = 2)
        : FRafale(RafaleEnCache(AGenre)), FPort(APort), FAdresses(uint32_t(std::max(1, AAdresses))),
          FTenueMs(ATenueMs), FReseau(AReseau), FDepart(Horloge::now())
    {
        for (int t = 0; t < Threads; ++t)
            FThreads.emplace_back([this, t, AParSeconde] { Tourner(uint32_t(t), AParSeconde / Threads); });
    }
    ~TFouleVaEtVient() { Arreter(); }
    int64_t Ouvertes() const { return FOuvertes; }
    // Since it started: over this, what it opened says what it reached of the rate asked.
    double SecondesEnMarche() const { return Secondes(Horloge::now() - FDepart); }

private:
    static constexpr int Threads = 4;

    void Tourner(uint32_t AThread, double AParSeconde)
    {
        std::mt19937 hasard(AThread + 1);
        TTenuesFoule tenues;
        const auto partir = [&tenues] {
            PartirParReinitialisation(tenues);
            --GTenuesFoules;
        };
        const auto pas = std::chrono::nanoseconds(int64_t(1e9 / std::max(0.01, AParSeconde)));
        auto prochaine = FDepart + pas * AThread / Threads;
        uint32_t numero = 0;
        while (!FArret) {
            const auto maintenant = Horloge::now();
            while (!tenues.empty() && tenues.front().first <= maintenant)
                partir();
            if (maintenant < prochaine) {
                std::this_thread::sleep_for(
                    std::min<Horloge::duration>(prochaine - maintenant, std::chrono::milliseconds(2)));
                continue;
            }
            prochaine += pas;
            const uint32_t n = (numero++ * Threads + AThread) % FAdresses;
            auto pair = std::make_unique<p::PairProtocole>(3000);
            try {
                pair->Connecter("127.0.0.1", FPort,
                                "127." + std::to_string(FReseau) + "." + std::to_string(n / 250 % 4) + "." +
                                    std::to_string(1 + n % 250));
            } catch (const std::exception&) {
                continue;
            }
            ++FOuvertes;
            if (!FRafale.empty())
                (void)::send(pair->Descripteur(), FRafale.data(), FRafale.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            // Kept in the order they leave: the next's deadline is never before the last's.
            const auto depart = maintenant + std::chrono::milliseconds(FTenueMs + int(hasard() % uint32_t(2 * FTenueMs + 1)));
            auto position = tenues.end();
            while (position != tenues.begin() && std::prev(position)->first > depart)
                --position;
            tenues.emplace(position, depart, std::move(pair));
            ++GTenuesFoules;
        }
        while (!tenues.empty())
            partir();
    }

    const p::Octets& FRafale;
    uint16_t FPort;
    uint32_t FAdresses;
    int FTenueMs;
    int FReseau;
    Horloge::time_point FDepart;
    std::atomic<int64_t> FOuvertes{0};
};

// Connections that stream host requests without ever authenticating, each opening again when
// the controller closes it when asked to; the longest a connection streamed before it was
// closed.
class TFluxDemandesHote : public TThreadsCharge
{
public:
    TFluxDemandesHote(uint16_t APort, int AConnexions, bool ARevenir)
        : FRafale(RafaleAvantAuthentification(GenreVaEtVient::DemandesHote)), FPort(APort), FRevenir(ARevenir)
    {
        for (int c = 0; c < AConnexions; ++c)
            FThreads.emplace_back([this, c] { Tourner(c); });
    }
    ~TFluxDemandesHote() { Arreter(); }
    int64_t Fermetures() const { return FFermetures; }
    double PlusLongMs() const { return FPlusLongMs; }
    double OctetsParSeconde(double ASecondes) const { return double(FOctets) / ASecondes; }

private:
    void Tourner(int AConnexion)
    {
        while (!FArret) {
            p::PairProtocole pair(3000);
            try {
                pair.Connecter("127.0.0.1", FPort, "127.3.0." + std::to_string(1 + AConnexion));
            } catch (const std::exception&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            const auto debut = Horloge::now();
            bool ferme = false;
            while (!FArret && !ferme) {
                const ssize_t n =
                    ::send(pair.Descripteur(), FRafale.data(), FRafale.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) {
                    FOctets += n;
                } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                    ferme = true;
                } else {
                    // Its answers are drained, never read: what would show the close.
                    char tampon[4096];
                    const ssize_t lu = ::recv(pair.Descripteur(), tampon, sizeof tampon, MSG_DONTWAIT);
                    ferme = lu == 0 || (lu < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
                    if (!ferme)
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            }
            if (!ferme)
                break;
            ++FFermetures;
            const double ms = std::chrono::duration<double, std::milli>(Horloge::now() - debut).count();
            double connu = FPlusLongMs.load();
            while (ms > connu && !FPlusLongMs.compare_exchange_weak(connu, ms)) {
            }
            if (!FRevenir)
                break;
        }
    }

    p::Octets FRafale;
    uint16_t FPort;
    std::atomic<int64_t> FFermetures{0};
    std::atomic<int64_t> FOctets{0};
    std::atomic<double> FPlusLongMs{0};
    bool FRevenir;
};

// Ten logins one after the other, in ms from the first connection to the last answer; -1 when
// one failed. AReponsesMs, when given, gets the controller's answer times of their steps, summed
// (each from its request's send to its answer's arrival, as the system stamped it; -1 when one
// failed): a think time between steps would hide a controller that keeps each step waiting less.
// AReponseMedianeMs, when given, the median login's (its steps' answer times summed): a core
// taken for a few ms by something else on the machine weighs on one login, not on it.
double DixLogins(uint16_t APort, int ARttMs, int& AUtilisateur, double* AReponsesMs = nullptr,
                 double* AReponseMedianeMs = nullptr)
{
    const auto debut = Horloge::now();
    bool toutes = true;
    double reponses = 0;
    std::vector<double> parLogin;
    for (int i = 0; i < 10; ++i) {
        p::PairProtocole pair(10000);
        double reponse = 0;
        TypeAttenteLogin attente;
        attente.ReponsesMs = AReponsesMs != nullptr || AReponseMedianeMs != nullptr ? &reponse : nullptr;
        if (!UnLogin(pair, APort, AUtilisateur++, ARttMs, nullptr, attente)) {
            toutes = false;
            std::printf("login %d of 10 failed at %s\n", i + 1, GEchecLogin.c_str());
        }
        reponses += reponse;
        parLogin.push_back(reponse);
    }
    if (AReponsesMs != nullptr)
        *AReponsesMs = toutes ? reponses : -1;
    if (AReponseMedianeMs != nullptr)
        *AReponseMedianeMs = toutes ? Mediane(parLogin) : -1;
    return toutes ? std::chrono::duration<double, std::milli>(Horloge::now() - debut).count() : -1;
}

// Logins one after the other, ANombre of them or as many as start within ADuree, each with no
// think time between its steps, as a tester times one, and APause between two (so that a few
// spread over the time a crowd's work comes and goes): each one's time from its connection to its
// last answer (ADurees), and the controller's answer times of its steps, summed (AReponses, each
// from its request's send to its answer's arrival as the system stamped it). False when one failed.
bool LoginsEnchaines(uint16_t APort, int ANombre, int& AUtilisateur, std::vector<double>& ADurees,
                     std::vector<double>& AReponses, Horloge::duration ADuree = {}, Horloge::duration APause = {})
{
    bool toutes = true;
    const auto fin = Horloge::now() + ADuree;
    for (int i = 0; ADuree > Horloge::duration{} ? Horloge::now() < fin : i < ANombre; ++i) {
        if (i > 0 && APause > Horloge::duration{})
            std::this_thread::sleep_for(APause);
        p::PairProtocole pair(10000);
        double reponse = 0;
        TypeAttenteLogin attente;
        attente.ReponsesMs = &reponse;
        const auto debut = Horloge::now();
        if (!UnLogin(pair, APort, AUtilisateur++, 0, nullptr, attente)) {
            toutes = false;
            std::printf("login %d of %d failed at %s\n", i + 1, ANombre, GEchecLogin.c_str());
            continue;
        }
        ADurees.push_back(std::chrono::duration<double, std::milli>(Horloge::now() - debut).count());
        AReponses.push_back(reponse);
    }
    return toutes;
}

// The listen queue's overflows of this machine's network namespace so far (TcpExt).
int64_t DebordementsFileEcoute()
{
    std::ifstream netstat("/proc/net/netstat");
    std::string entetes, valeurs;
    while (std::getline(netstat, entetes) && std::getline(netstat, valeurs)) {
        if (entetes.rfind("TcpExt:", 0) != 0)
            continue;
        std::istringstream noms(entetes), nombres(valeurs);
        std::string nom, nombre;
        while (noms >> nom && nombres >> nombre)
            if (nom == "ListenOverflows")
                return std::stoll(nombre);
    }
    return -1;
}

// A call's data of ATaille random bytes after its 277-byte head: it stays that large once
// deflated and ciphered, and nobody can read it (it is answered with a refusal).
p::Octets AppelIllisible(uint32_t ATaille)
{
    p::Octets donnees(277, 0);
    donnees[0] = 1;
    donnees[6] = p::GenreEchangeUnique;
    std::memcpy(donnees.data() + 273, &ATaille, 4);
    donnees.resize(277 + size_t(ATaille));
    std::mt19937 hasard(7);
    for (size_t i = 277; i + 4 <= donnees.size(); i += 4) {
        const uint32_t mot = hasard();
        std::memcpy(donnees.data() + i, &mot, 4);
    }
    return donnees;
}

// A call of 190 MiB of zeros, a few hundred KB once deflated, that waits for no answer.
p::Octets AppelZeros()
{
    p::Octets zeros(277, 0);
    zeros[0] = 1;
    zeros[6] = p::GenreEchangeUnique;
    const uint32_t taille = 190 * 1024 * 1024;
    std::memcpy(zeros.data() + 273, &taille, 4);
    zeros.resize(277 + size_t(taille));
    return zeros;
}

// A zlib stream that no deflate writes: ABlocsVides empty stored blocks (5 bytes each, nothing
// out), then AMessage in stored blocks, then its check.
p::Octets FluxBlocsVides(const p::Octets& AMessage, size_t ABlocsVides)
{
    p::Octets flux{0x78, 0x01};
    flux.reserve(2 + ABlocsVides * 5 + AMessage.size() + AMessage.size() / 65535 * 5 + 9);
    for (size_t i = 0; i < ABlocsVides; ++i)
        flux.insert(flux.end(), {0x00, 0x00, 0x00, 0xFF, 0xFF});
    for (size_t debut = 0; debut < AMessage.size();) {
        const size_t n = std::min<size_t>(65535, AMessage.size() - debut);
        const bool dernier = debut + n == AMessage.size();
        flux.insert(flux.end(), {uint8_t(dernier ? 1 : 0), uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
        flux.insert(flux.end(), AMessage.begin() + std::ptrdiff_t(debut), AMessage.begin() + std::ptrdiff_t(debut + n));
        debut += n;
    }
    const uLong adler = adler32(adler32(0L, Z_NULL, 0), AMessage.data(), uInt(AMessage.size()));
    for (int i = 0; i < 4; ++i)
        flux.push_back(uint8_t(adler >> (24 - 8 * i)));
    return flux;
}

// The controller's resident memory two sweeps after the last answer with its sender still
// there, then two sweeps after the sender left.
std::pair<double, double> MemoireApresEmetteur(TControleurEnfant& AControleur, p::PairProtocole& AEmetteur)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const double reste = AControleur.Memoire();
    AEmetteur.Fermer();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    return {reste, AControleur.Memoire()};
}

// A logged-in client sends one whole frame of 199 MiB that does not compress (a call nobody can
// read: it is answered with a refusal); the controller's resident memory before, two sweeps
// after its answer while the client stays, and two sweeps after it left.
// Datagrams to the controller's UDP port, from a source nothing proves. Large: a response that
// unpacks to as much as a datagram's 20 KB of zlib can hold (zeros), beside one of random bytes
// as long on the wire, 200 a second. Small: a response of 10,240 zeros deflated to some fifty
// bytes, beside the same announcing more than its row allows, as fast as one sender sends.
p::Octets DatagrammeGonfle(bool AZeros, bool APetit)
{
    p::Message reponse;
    reponse.Ordre = 0x70004;
    if (APetit) {
        // Deflated, however small: the stored form would not be a bomb.
        const size_t seuil = p::SeuilStockage();
        p::DefinirSeuilStockage(0);
        reponse.Donnees.assign(TailleMaxDonneesAvantAuthentification, 0);
        p::Octets message = p::EncoderMessage(reponse);
        // The same whose header announces more than the order's row allows: refused from its
        // header by that check, after the same zlib, and reported as the refused bomb is.
        if (!AZeros)
            for (int i = 11; i < 15; ++i)
                message[size_t(i)] = i == 14 ? 0x7F : 0xFF;
        p::Octets trame = p::EnvelopperZippe(message);
        p::DefinirSeuilStockage(seuil);
        return trame;
    }
    for (uint32_t taille = 24u << 20;; taille -= 1u << 20) {
        reponse.Donnees.assign(taille, 0);
        if (p::Octets bombe = p::EnvelopperZippe(p::EncoderMessage(reponse)); bombe.size() <= 20400) {
            if (AZeros)
                return bombe;
            // Past its head (a name of zeros), bytes that do not compress.
            std::mt19937 hasard(7);
            reponse.Donnees.assign(bombe.size() - 60, 0);
            for (size_t i = 262; i < reponse.Donnees.size(); ++i)
                reponse.Donnees[i] = uint8_t(hasard());
            return p::EnvelopperZippe(p::EncoderMessage(reponse));
        }
    }
}

uint16_t PortUdp(TControleurEnfant& AControleur)
{
    const QSettings ruche(QString::fromStdString(AControleur.Chemin("machine.ini")), QSettings::IniFormat);
    return uint16_t(
        ruche.value(QStringLiteral("Software/Tramontis/Orventa/Controleur/Connexion/Port UDP Serveur")).toUInt());
}

// Sends ADatagramme to the loopback port until AArret, one every AIntervalle (0: as fast as it
// goes).
void EnvoyerDatagrammes(uint16_t APort, const p::Octets& ADatagramme, std::chrono::microseconds AIntervalle,
                        const std::atomic<bool>& AArret)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in vers{};
    vers.sin_family = AF_INET;
    vers.sin_port = htons(APort);
    vers.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto prochaine = Horloge::now();
    while (!AArret) {
        (void)::sendto(fd, ADatagramme.data(), ADatagramme.size(), 0, reinterpret_cast<sockaddr*>(&vers), sizeof vers);
        if (AIntervalle.count() == 0)
            continue;
        prochaine += AIntervalle;
        std::this_thread::sleep_until(prochaine);
    }
    ::close(fd);
}

// Logins while one loopback sender sends such datagrams, against logins while it sends the
// plain ones.
void DatagrammesGonfles(TControleurEnfant& AControleur, int& AUtilisateur, bool ARapide)
{
    const uint16_t portUdp = PortUdp(AControleur);
    for (const bool petit : {false, true}) {
        double base = 0;
        for (const bool zeros : {false, true}) {
            const p::Octets datagramme = DatagrammeGonfle(zeros, petit);
            std::atomic<bool> arret{false};
            // Large ones 200 a second: 4 MB/s of upload.
            std::thread envoi([&] {
                EnvoyerDatagrammes(portUdp, datagramme, std::chrono::microseconds(petit ? 0 : 5000), arret);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const double processeurAvant = AControleur.TempsProcesseur();
            const auto debut = Horloge::now();
            std::vector<double> durees;
            while (Secondes(Horloge::now() - debut) < (ARapide ? 2.0 : 4.0))
                durees.push_back(DixLogins(AControleur.PortTcp, 0, AUtilisateur));
            const double processeur =
                (AControleur.TempsProcesseur() - processeurAvant) / Secondes(Horloge::now() - debut) * 100;
            arret = true;
            envoi.join();
            const bool echec = std::count(durees.begin(), durees.end(), -1.0) > 0;
            const std::vector<double> parTour = durees;
            std::sort(durees.begin(), durees.end());
            const double mediane = echec ? -1 : durees[durees.size() / 2];
            const std::string nom = std::string("work_udp_") +
                                    (petit ? (zeros ? "small_inflation_bombs" : "out_of_row_datagrams")
                                           : (zeros ? "inflation_bombs" : "random_responses")) +
                                    (petit ? "_flood" : "_200_per_s");
            Ligne(nom + "_10_logins", mediane, "ms (10 logins, no round trip, median; -1: one failed)");
            Ligne(nom + "_controller_cpu", processeur, "% of a core (the controller, datagrams and logins)");
            Ligne(nom + "_datagram_bytes", double(datagramme.size()), "bytes a datagram");
            if (!zeros) {
                base = mediane;
                continue;
            }
            const double ratio = base > 0 && mediane > 0 ? mediane / base : 0;
            const std::string texte = petit ? "small UDP inflation bombs / beside UDP datagrams as long refused by their row, a flood"
                                            : "UDP inflation bombs / beside random UDP responses as long";
            Ratio("10 logins beside " + texte, ratio);
            Cible("10 logins beside " + texte + " <= 1.5", ratio > 0 && ratio <= 1.5);
        }
    }
}

// One sender, 500 datagrams a second: each holding some 800 tiny frames that each announce a host
// record of zeros, against junk as long (random bytes); the controller's processor time under each.
void DatagrammesDeTramesMinuscules(TControleurEnfant& AControleur)
{
    const uint16_t portUdp = PortUdp(AControleur);
    const p::Octets trame = DatagrammeGonfle(true, true);
    p::Octets minuscules;
    while (minuscules.size() + trame.size() <= 20482)
        minuscules.insert(minuscules.end(), trame.begin(), trame.end());
    p::Octets dechet(minuscules.size());
    std::mt19937 hasard(11);
    for (uint8_t& octet : dechet)
        octet = uint8_t(hasard() | 0x80);
    double base = 0;
    for (const p::Octets* datagramme : {&dechet, &minuscules}) {
        std::atomic<bool> arret{false};
        std::thread envoi([&] { EnvoyerDatagrammes(portUdp, *datagramme, std::chrono::microseconds(2000), arret); });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double avant = AControleur.TempsProcesseur();
        const auto debut = Horloge::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        const double processeur = (AControleur.TempsProcesseur() - avant) / Secondes(Horloge::now() - debut) * 100;
        arret = true;
        envoi.join();
        const bool junk = datagramme == &dechet;
        Ligne(std::string("work_udp_") + (junk ? "junk" : "tiny_frames") + "_500_per_s_controller_cpu", processeur,
              junk ? "% of a core (datagrams of random bytes)"
                   : ("% of a core (datagrams of " + std::to_string(minuscules.size() / trame.size()) +
                      " frames each announcing 10,240 bytes)")
                         .c_str());
        if (junk)
            base = processeur;
        else
            Ratio("controller cpu under datagrams of tiny frames / under junk datagrams as long",
                  base > 0 ? processeur / base : 0);
    }
}

// Presence requests over UDP, where a source is anyone's to claim: from twice as many sources as
// the table of peers present holds, each in turn, so that once the table is full every request
// comes from a newcomer and makes room; against as many requests from half as many sources as it
// holds, each present after its first. Logins back to back during each: the longest, and the
// median. BANC_SOURCES_UDP sets the newcomers' sources.
void PresencesUdp()
{
    TControleurEnfant controleur;
    const uint16_t portUdp = PortUdp(controleur);
    p::Message demande;
    demande.Ordre = 0x1;
    demande.Donnees.assign(12, 0);
    demande.Donnees[0] = 3;
    const p::Octets trame = p::EnvelopperZippe(p::EncoderMessage(demande));
    const char* parametre = std::getenv("BANC_SOURCES_UDP");
    const uint32_t nouvelles = parametre != nullptr ? uint32_t(std::atol(parametre)) : 8192u;
    int utilisateur = 0;
    const auto pendant = [&](uint32_t ASources, uint32_t APremiere) {
        std::vector<int> sockets;
        for (uint32_t n = APremiere; n < APremiere + ASources; ++n) {
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in source{};
            source.sin_family = AF_INET;
            source.sin_addr.s_addr = htonl((127u << 24) | ((100u + n / 62500) << 16) | ((n / 250 % 250) << 8) | (1 + n % 250));
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0)
                Echec("a UDP source's socket");
            sockets.push_back(fd);
        }
        sockaddr_in vers{};
        vers.sin_family = AF_INET;
        vers.sin_port = htons(portUdp);
        vers.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::atomic<bool> arret{false};
        std::atomic<int64_t> envoyes{0};
        std::thread envoi([&] {
            // 20,000 a second.
            auto prochaine = Horloge::now();
            for (size_t i = 0; !arret; ++i) {
                (void)::sendto(sockets[i % sockets.size()], trame.data(), trame.size(), 0,
                               reinterpret_cast<sockaddr*>(&vers), sizeof vers);
                ++envoyes;
                if (i % 20 == 19) {
                    prochaine += std::chrono::milliseconds(1);
                    std::this_thread::sleep_until(prochaine);
                }
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        std::vector<double> durees, reponses;
        LoginsEnchaines(controleur.PortTcp, 0, utilisateur, durees, reponses, std::chrono::seconds(4));
        arret = true;
        envoi.join();
        for (const int fd : sockets)
            ::close(fd);
        std::sort(durees.begin(), durees.end());
        std::printf("  %u sources: %lld requests, %zu logins, median %.2f ms, longest %.2f ms\n", ASources,
                    static_cast<long long>(envoyes.load()), durees.size(), durees.empty() ? 0.0 : durees[durees.size() / 2],
                    durees.empty() ? 0.0 : durees.back());
        return durees;
    };
    const std::vector<double> presentes = pendant(2048, 0);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::vector<double> venues = pendant(nouvelles, 100000);
    const double plusLongPresentes = presentes.empty() ? 0.0 : presentes.back();
    const double plusLongVenues = venues.empty() ? 0.0 : venues.back();
    Ligne("udp_presence_newcomers_longest_login", plusLongVenues, "ms (presence requests from newcomers, the table full)");
    Ligne("udp_presence_present_longest_login", plusLongPresentes, "ms (as many from sources present)");
    Cible("logins beside UDP presence requests from newcomers: longest within 10 ms of beside those of sources present",
          plusLongVenues <= plusLongPresentes + 10.0);
}

void GrandeTrameRendue(TControleurEnfant& AControleur, int& AUtilisateur)
{
    constexpr double MiB = 1024.0 * 1024.0;
    const double avant = AControleur.Memoire();
    p::PairProtocole pair(120000);
    if (!UnLogin(pair, AControleur.PortTcp, AUtilisateur++, 0))
        Echec("large frame: the login failed");
    // Random, so that the frame stays large (its deflate's stored blocks and cipher take it
    // just under the ceiling).
    p::Octets donnees = AppelIllisible(uint32_t(PlafondTailleOrdre) - 1024 * 1024);
    const auto envoi = Horloge::now();
    pair.EnvoyerOrdre(p::OrdreEnvoyerOrdreReseau, donnees);
    donnees = p::Octets();
    const bool repondu = pair.Attendre(p::OrdreRepondreOrdreReseau, 120000).has_value();
    // With the fixed receive buffer its login gave it, where the system would have tuned its own.
    Ligne("large_frame_sent_and_answered", Secondes(Horloge::now() - envoi) * 1000,
          "ms (199 MiB, its answer included)");
    const auto [reste, parti] = MemoireApresEmetteur(AControleur, pair);
    Ligne("large_frame_rss_before", avant / MiB, "MiB (the controller, before the frame)");
    Ligne("large_frame_rss_sender_stays", reste / MiB,
          repondu ? "MiB (two sweeps after its answer, the sender still there)" : "MiB (no answer came)");
    Ligne("large_frame_rss_sender_left", parti / MiB, "MiB (two sweeps after the sender left)");
    Cible("after a 199 MiB frame the controller is back within 10 MiB of before, the sender there or gone",
          repondu && reste - avant <= 10 * MiB && parti - avant <= 10 * MiB);
}

// The CPU time so far of what the stat file AStat describes (a process, or one of its threads),
// in ms.
double CpuStatMs(const std::string& AStat)
{
    std::ifstream etat(AStat);
    std::string texte;
    std::getline(etat, texte);
    // After the command's closing parenthesis: state is field 3, utime 14 and stime 15.
    std::istringstream champs(texte.substr(texte.rfind(')') + 2));
    std::string champ;
    double ticks = 0;
    for (int numero = 3; numero <= 15 && champs >> champ; ++numero)
        if (numero >= 14)
            ticks += std::atof(champ.c_str());
    return ticks * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

// The controller's CPU time so far (every thread), in ms.
double CpuControleurMs(pid_t APid)
{
    return CpuStatMs("/proc/" + std::to_string(APid) + "/stat");
}

// The loop thread's CPU time so far (the controller's main thread), in ms.
double CpuBoucleMs(pid_t APid)
{
    return CpuStatMs("/proc/" + std::to_string(APid) + "/task/" + std::to_string(APid) + "/stat");
}

// A thread's time on a processor and its time waiting for one so far, in ms, from its schedstat.
std::pair<double, double> OrdonnancementMs(const std::string& ASchedstat)
{
    std::ifstream etat(ASchedstat);
    double surProcesseur = 0;
    double enAttente = 0;
    etat >> surProcesseur >> enAttente;
    return {surProcesseur / 1e6, enAttente / 1e6};
}

// A thread's time on a processor counted in samples: a software clock event of the thread's own
// that takes one every PeriodeNs of its time there, read from the event's ring. The system's count
// (schedstat, the event's own count) is the time from the thread's switch-in to its switch-out,
// and on this machine's kind of virtual machine that holds what the hypervisor does while the
// thread is current: no steal time is told to the guest, and the first return to a process whose
// threads all slept a while costs milliseconds of the host's work, more the more memory the
// process holds. A thread spinning 0.5 ms after each of 60 wake-ups, its process's other thread
// asleep, was charged 39-42 ms in a process of no memory and 62-65 ms in one of 1 GiB; sampled,
// 34-35 ms in both. A sample skips the host's time: the guest's timer cannot fire while the host
// holds it, and the one that fires on its return counts one period, not the periods missed.
// Unavailable (no event, the system refusing it) it reads nothing and says so.
class TTempsEchantillonne
{
public:
    static constexpr uint64_t PeriodeNs = 100000;

    explicit TTempsEchantillonne(pid_t AThread)
    {
        perf_event_attr attributs{};
        attributs.size = sizeof attributs;
        attributs.type = PERF_TYPE_SOFTWARE;
        attributs.config = PERF_COUNT_SW_CPU_CLOCK;
        attributs.sample_period = PeriodeNs;
        attributs.sample_type = 0;
        attributs.exclude_hv = 1;
        FDescripteur = int(::syscall(SYS_perf_event_open, &attributs, AThread, -1, -1, PERF_FLAG_FD_CLOEXEC));
        if (FDescripteur < 0)
            return;
        FTaille = size_t(::sysconf(_SC_PAGESIZE)) * (1 + 64);
        FAnneau = ::mmap(nullptr, FTaille, PROT_READ | PROT_WRITE, MAP_SHARED, FDescripteur, 0);
        if (FAnneau == MAP_FAILED) {
            ::close(FDescripteur);
            FDescripteur = -1;
        }
    }
    ~TTempsEchantillonne()
    {
        if (FAnneau != MAP_FAILED)
            ::munmap(FAnneau, FTaille);
        if (FDescripteur >= 0)
            ::close(FDescripteur);
    }
    TTempsEchantillonne(const TTempsEchantillonne&) = delete;
    TTempsEchantillonne& operator=(const TTempsEchantillonne&) = delete;

    bool Disponible() const { return FDescripteur >= 0; }
    // No more samples: each costs the thread an interrupt, which the measures after would count.
    void Arreter()
    {
        if (Disponible())
            ::ioctl(FDescripteur, PERF_EVENT_IOC_DISABLE, 0);
    }

    // The samples so far as ms; the ring is emptied on each reading, and samples the ring could not
    // hold between two readings are counted from the system's record of them.
    double Ms()
    {
        const std::lock_guard verrou(FVerrou);
        if (!Disponible())
            return 0;
        auto* entete = static_cast<perf_event_mmap_page*>(FAnneau);
        const auto* donnees = static_cast<const unsigned char*>(FAnneau) + entete->data_offset;
        const uint64_t taille = entete->data_size;
        const uint64_t fin = __atomic_load_n(&entete->data_head, __ATOMIC_ACQUIRE);
        uint64_t position = entete->data_tail;
        while (position < fin) {
            perf_event_header enregistrement;
            CopierCirculaire(donnees, taille, position, &enregistrement, sizeof enregistrement);
            if (enregistrement.type == PERF_RECORD_SAMPLE) {
                ++FEchantillons;
            } else if (enregistrement.type == PERF_RECORD_LOST) {
                uint64_t perdus[2];
                CopierCirculaire(donnees, taille, position + sizeof enregistrement, perdus, sizeof perdus);
                FEchantillons += perdus[1];
            }
            position += enregistrement.size;
        }
        __atomic_store_n(&entete->data_tail, fin, __ATOMIC_RELEASE);
        return double(FEchantillons) * double(PeriodeNs) / 1e6;
    }

private:
    static void CopierCirculaire(const unsigned char* ADonnees, uint64_t ATaille, uint64_t APosition, void* ACible,
                                 size_t ANombre)
    {
        auto* cible = static_cast<unsigned char*>(ACible);
        for (size_t i = 0; i < ANombre; ++i)
            cible[i] = ADonnees[(APosition + i) % ATaille];
    }

    int FDescripteur = -1;
    void* FAnneau = MAP_FAILED;
    size_t FTaille = 0;
    uint64_t FEchantillons = 0;
    std::mutex FVerrou;
};

// Where the longest gap between two logins went: the controller's loop thread on a processor and
// waiting for one, and the logins' own thread (this one) waiting for one, in ms.
struct TypeEcartLogins
{
    double BoucleActive = 0;
    double BoucleEnAttente = 0;
    double ClientEnAttente = 0;
    double ClientActif = 0;
    int Echecs = 0;
    std::string Echec;
};

// Logins one after the other on new connections for ADuree s: their rate (logins/s) and the
// longest gap between two answers (ms), what that gap went to in AEcart if given. Never the user
// 0, whom the large frames' sender is: a second login of it would push the sender out.
std::pair<double, double> LoginsPendant(const TControleurEnfant& AControleur, int& AUtilisateur, double ADuree,
                                        TypeEcartLogins* AEcart = nullptr)
{
    const std::string boucle =
        "/proc/" + std::to_string(AControleur.Pid) + "/task/" + std::to_string(AControleur.Pid) + "/schedstat";
    struct TypeFin
    {
        Horloge::time_point Le;
        std::pair<double, double> Boucle;
        std::pair<double, double> Client;
        // The logins that failed since the last one that passed, and why the last of them did.
        int Echecs = 0;
        std::string Echec;
    };
    const auto fin = [&] {
        return TypeFin{Horloge::now(), OrdonnancementMs(boucle), OrdonnancementMs("/proc/thread-self/schedstat")};
    };
    std::vector<TypeFin> fins;
    const auto debut = Horloge::now();
    fins.push_back(fin());
    int echecs = 0;
    while (Secondes(Horloge::now() - debut) < ADuree)
        if (UnLogin(AControleur.PortTcp, 1 + (AUtilisateur++ % (UtilisateursBase - 1)), 0)) {
            fins.push_back(fin());
            fins.back().Echecs = std::exchange(echecs, 0);
            if (fins.back().Echecs > 0)
                fins.back().Echec = GEchecLogin;
        } else {
            ++echecs;
        }
    double ecart = 0;
    for (size_t i = 1; i < fins.size(); ++i)
        if (const double duree = Secondes(fins[i].Le - fins[i - 1].Le) * 1000; duree > ecart) {
            ecart = duree;
            if (AEcart != nullptr)
                *AEcart = {fins[i].Boucle.first - fins[i - 1].Boucle.first,
                           fins[i].Boucle.second - fins[i - 1].Boucle.second,
                           fins[i].Client.second - fins[i - 1].Client.second,
                           fins[i].Client.first - fins[i - 1].Client.first, fins[i].Echecs, fins[i].Echec};
        }
    if (std::getenv("BANC_ECARTS") != nullptr)
        for (size_t i = 1; i < fins.size(); ++i)
            if (const double duree = Secondes(fins[i].Le - fins[i - 1].Le) * 1000; duree > 30)
                std::fprintf(stderr, "gap %.1f ms from %.6f to %.6f s (monotonic)\n", duree,
                             std::chrono::duration<double>(fins[i - 1].Le.time_since_epoch()).count(),
                             std::chrono::duration<double>(fins[i].Le.time_since_epoch()).count());
    return {double(fins.size() - 1) / Secondes(Horloge::now() - debut), ecart};
}

void LigneEcart(const std::string& ANom, const TypeEcartLogins& AEcart)
{
    Ligne(ANom + "_loop_ran", AEcart.BoucleActive, "ms the controller's loop ran in the longest gap");
    Ligne(ANom + "_loop_waited", AEcart.BoucleEnAttente, "ms the loop waited for a core in it");
    Ligne(ANom + "_client_waited", AEcart.ClientEnAttente, "ms the logins' thread waited for a core in it");
    // What is left of the gap was waited elsewhere: the loop asleep or blocked (a lock, the
    // memory map's lock), the login thread blocked in its own process.
    Ligne(ANom + "_client_ran", AEcart.ClientActif, "ms the logins' thread ran in it");
    Ligne(ANom + "_failed_logins", AEcart.Echecs,
          "logins that failed in it" + (AEcart.Echecs > 0 ? " (the last at " + AEcart.Echec + ")" : std::string()));
}

// The least work a received frame needs, over the same bytes: one copy, AES-128-CBC, MD5 and
// inflate, in ms of this thread's CPU, its blocks touched beforehand (the least of three).
double PlancherTrameMs(const p::Octets& AMessage)
{
    QByteArray zip;
    TCompresseurZlib(NiveauCompressionDefaut).Compresser(AMessage.data(), AMessage.size(), zip);
    const int tailleChiffree = int((uint32_t(zip.size()) | 15u) + 1u);
    std::vector<uint8_t> chiffre(size_t(tailleChiffree), 1), copie(size_t(tailleChiffree), 1),
        clair(size_t(tailleChiffree) + 16, 1), gonfle(AMessage.size(), 1);
    const uint8_t cle[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const uint8_t iv[16] = {};
    EVP_CIPHER_CTX* contexte = EVP_CIPHER_CTX_new();
    int n = 0;
    int fin = 0;
    EVP_EncryptInit_ex(contexte, EVP_aes_128_cbc(), nullptr, cle, iv);
    EVP_EncryptUpdate(contexte, chiffre.data(), &n, reinterpret_cast<const uint8_t*>(zip.constData()),
                      int(zip.size()));
    EVP_EncryptFinal_ex(contexte, chiffre.data() + n, &fin);
    const auto cpu = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
    };
    // The least of three: on a busy machine one measure was once ten times the others, which
    // made any frame's CPU look within its goal.
    double duree = 0;
    size_t sortis = 0;
    TGUID empreinte{};
    for (int essai = 0; essai < 3; ++essai) {
        const double debut = cpu();
        std::memcpy(copie.data(), chiffre.data(), chiffre.size());
        EVP_DecryptInit_ex(contexte, EVP_aes_128_cbc(), nullptr, cle, iv);
        EVP_DecryptUpdate(contexte, clair.data(), &n, copie.data(), int(copie.size()));
        EVP_DecryptFinal_ex(contexte, clair.data() + n, &fin);
        empreinte = CalculerEmpreinteMd5(clair.data(), n + fin);
        TDecompresseurZlib decompresseur;
        decompresseur.Demarrer(clair.data(), size_t(n + fin));
        sortis = decompresseur.Lire(gonfle.data(), gonfle.size());
        const double mesure = cpu() - debut;
        duree = essai == 0 ? mesure : std::min(duree, mesure);
    }
    EVP_CIPHER_CTX_free(contexte);
    if (sortis != AMessage.size() || empreinte == TGUID{})
        Echec("large frame floor: the bytes did not come back");
    return duree;
}

// 199 MiB frames from one logged-in client: the controller's CPU per MiB of a frame against the
// floor's; then logins on other connections while such frames come back to back, their rate
// and the longest gap between two of them, against the same logins with the controller quiet.
void GrandesTrames(TControleurEnfant& AControleur, int& AUtilisateur, bool ARapide)
{
    constexpr double MiB = 1024.0 * 1024.0;
    const uint32_t taille = uint32_t(PlafondTailleOrdre) - 1024 * 1024;
    p::Octets donnees = AppelIllisible(taille);
    // The frame's message: its 15-byte head and the call's data, as the peer deflates it.
    p::Octets message(15, 0);
    message.insert(message.end(), donnees.begin(), donnees.end());
    const double plancher = PlancherTrameMs(message) / (double(message.size()) / MiB);
    message = p::Octets();
    // Stored rather than deflated: the sender's deflate of random bytes took seconds a frame,
    // and the frames are to come back to back.
    p::DefinirSeuilStockage(size_t(PlafondTailleOrdre) * 2);
    const auto seuil = qScopeGuard([] { p::DefinirSeuilStockage(TailleMaxMessageStocke); });
    const double memoireAvant = AControleur.Memoire();
    p::PairProtocole pair(120000);
    if (!UnLogin(pair, AControleur.PortTcp, 0, 0))
        Echec("large frames: the login failed");
    // The frame is built (ciphered under the session) once, before the measure, and sent again
    // as it is (the protocol takes the same frame twice): building 199 MiB took 15-20 s a frame
    // on the controller's 2 cores here, so that the frames did not come back to back as a
    // client's do, and the blocks the last frame left had gone by the next. It goes in pieces, as a
    // client's network layer sends it.
    const p::Octets trame = pair.TrameOrdre(p::OrdreEnvoyerOrdreReseau, donnees);
    const auto envoyer = [&pair, &trame] {
        constexpr size_t Morceau = 256 * 1024;
        for (size_t envoye = 0; envoye < trame.size(); envoye += Morceau)
            pair.EnvoyerBrut(trame.data() + envoye, std::min(Morceau, trame.size() - envoye));
    };
    std::vector<double> parMiB;
    std::vector<double> premieres;
    std::vector<double> durees;
    // The first frame of a burst finds no block kept; those after it, back to back, find the
    // blocks the frame before left. Three bursts, each after the blocks kept have gone (idle a
    // second, then the sweep): the first frames' median and the others' each against the floor.
    constexpr int Rafales = 3;
    const double memoireDepart = AControleur.Memoire();
    // A burst started before the memory was back would find the last one's blocks kept: its first
    // frame, cheap then, says nothing of fresh pages, and the goal is not met on it.
    bool rafalesFraiches = true;
    for (int rafale = 0; rafale < Rafales; ++rafale) {
        if (rafale > 0) {
            // Until the blocks the last burst kept (hundreds of MiB, resident) have gone.
            const auto attente = Horloge::now();
            do
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            while (AControleur.Memoire() - memoireDepart > 10 * MiB && Secondes(Horloge::now() - attente) < 10);
            const double audessus = AControleur.Memoire() - memoireDepart;
            rafalesFraiches = rafalesFraiches && audessus <= 10 * MiB;
            Ligne("large_frame_burst_" + std::to_string(rafale + 1) + "_rss_above_start", audessus / MiB,
                  "MiB (the controller before the burst, against before the first)");
        }
        for (int r = 0; r < (ARapide ? 2 : 3); ++r) {
            const double avant = CpuControleurMs(AControleur.Pid);
            const auto debut = Horloge::now();
            envoyer();
            if (!pair.Attendre(p::OrdreRepondreOrdreReseau, 120000))
                Echec("large frames: no answer");
            durees.push_back(Secondes(Horloge::now() - debut) * 1000);
            const double cpu = (CpuControleurMs(AControleur.Pid) - avant) / (double(donnees.size()) / MiB);
            Ligne("large_frame_burst_" + std::to_string(rafale + 1) + "_frame_" + std::to_string(r + 1) + "_cpu_per_mib",
                  cpu, "ms of the controller's CPU per MiB (that frame alone)");
            (r == 0 ? premieres : parMiB).push_back(cpu);
        }
    }
    const double cpuParMiB = Mediane(parMiB);
    const double premiereParMiB = Mediane(premieres);
    Ligne("large_frame_stored_sent_and_answered", Mediane(durees), "ms (199 MiB, stored, its answer included, median)");
    Ligne("large_frame_cpu_per_mib", cpuParMiB,
          "ms of the controller's CPU per MiB (199 MiB frames after the first of a burst, back to back, median)");
    Ligne("large_frame_first_cpu_per_mib", premiereParMiB,
          "ms of the controller's CPU per MiB (the first frame of a burst, median of 3 bursts)");
    Ligne("large_frame_floor_per_mib", plancher, "ms per MiB (copy, AES-128-CBC, MD5, inflate of the same bytes)");
    Ratio("the first large frame's CPU per MiB (fresh blocks) / the floor's, least of 3 bursts",
          plancher > 0 ? *std::min_element(premieres.begin(), premieres.end()) / plancher : 0);
    Ratio("the first large frame's CPU per MiB (fresh blocks) / the floor's, most of 3 bursts",
          plancher > 0 ? *std::max_element(premieres.begin(), premieres.end()) / plancher : 0);
    Ratio("the first large frame's CPU per MiB (fresh blocks) / the floor's, median", plancher > 0 ? premiereParMiB / plancher : 0);
    Ratio("large frame's CPU per MiB / the floor's", plancher > 0 ? cpuParMiB / plancher : 0);
    Cible("a large frame's CPU per MiB <= 3x the floor's", plancher > 0 && cpuParMiB <= 3 * plancher);
    Cible("the first large frame of a burst's CPU per MiB <= 3x the floor's (median of 3 bursts, each started "
          "with the memory back within 10 MiB)",
          plancher > 0 && premiereParMiB <= 3 * plancher && rafalesFraiches);

    const auto logins = [&](double ADuree) { return LoginsPendant(AControleur, AUtilisateur, ADuree); };
    const auto [calme, ecartCalme] = logins(2.0);
    std::atomic<bool> arret{false};
    std::atomic<int> envoyees{0};
    std::thread emetteur([&] {
        while (!arret) {
            envoyer();
            if (!pair.Attendre(p::OrdreRepondreOrdreReseau, 120000))
                break;
            ++envoyees;
        }
    });
    // The first frame on its way before the logins start.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // A frame takes seconds to arrive (the receive buffer its login fixed): long enough for a
    // few to be handled.
    TypeEcartLogins ouEcart;
    const auto [charge, ecartCharge] = LoginsPendant(AControleur, AUtilisateur, ARapide ? 15.0 : 30.0, &ouEcart);
    arret = true;
    emetteur.join();
    Ligne("large_frames_quiet_logins", calme, "logins/s (the controller quiet)");
    Ligne("large_frames_quiet_longest_gap", ecartCalme, "ms between two logins (quiet)");
    Ligne("large_frames_back_to_back_logins", charge, "logins/s (199 MiB frames back to back beside)");
    Ligne("large_frames_back_to_back_longest_gap", ecartCharge, "ms between two logins (frames beside)");
    LigneEcart("large_frames_back_to_back_longest_gap", ouEcart);
    Ligne("large_frames_back_to_back_frames", double(envoyees), "frames answered meanwhile");
    Ratio("logins beside 199 MiB frames / quiet", calme > 0 ? charge / calme : 0);
    Cible("logins beside 199 MiB frames keep >= 0.5 of their quiet rate", calme > 0 && charge >= 0.5 * calme);
    Cible("the longest gap between two logins beside 199 MiB frames < 50 ms", ecartCharge < 50);
    const auto [reste, parti] = MemoireApresEmetteur(AControleur, pair);
    Ligne("large_frames_rss_before", memoireAvant / MiB, "MiB (the controller, before the frames)");
    Ligne("large_frames_rss_sender_stays", reste / MiB, "MiB (two sweeps after the last answer, the sender there)");
    Ligne("large_frames_rss_sender_left", parti / MiB, "MiB (two sweeps after the sender left)");
    Cible("after 199 MiB frames the controller is back within 10 MiB of before, the sender there or gone",
          reste - memoireAvant <= 10 * MiB && parti - memoireAvant <= 10 * MiB);

    // A logged-in client's call of 190 MiB of zeros, a few hundred KB on the wire: a login
    // started 0.1 s after it, against the same login quiet.
    p::DefinirSeuilStockage(TailleMaxMessageStocke);
    const p::Octets zeros = AppelZeros();
    p::PairProtocole bombe(120000);
    if (!UnLogin(bombe, AControleur.PortTcp, 0, 0))
        Echec("inflating call: the login failed");
    std::vector<double> apres;
    std::vector<double> calmes;
    const auto unLogin = [&] {
        const auto debut = Horloge::now();
        if (!UnLogin(AControleur.PortTcp, 1 + (AUtilisateur++ % (UtilisateursBase - 1)), 0))
            Echec("inflating call: a login failed");
        return Secondes(Horloge::now() - debut) * 1000;
    };
    for (int r = 0; r < 3; ++r) {
        calmes.push_back(unLogin());
        bombe.EnvoyerOrdre(p::OrdreEnvoyerOrdreReseau, zeros);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        apres.push_back(unLogin());
        // Its zeros say that it waits for no answer: the server's description, asked behind it,
        // comes once it is handled.
        if (!bombe.Synchroniser())
            Echec("inflating call: the connection was lost");
    }
    Ligne("inflating_call_login_quiet", Mediane(calmes), "ms (a login, quiet, median)");
    Ligne("inflating_call_login_after", Mediane(apres),
          "ms (a login 0.1 s after a call of 190 MiB of zeros, median)");
    Ratio("a login after a call of 190 MiB of zeros / quiet", Mediane(apres) / std::max(0.001, Mediane(calmes)));
}

// The decoding workers shared: another user's 16 KiB calls (over the size whose decoding leaves
// the loop) while one account floods two connections with calls that each unpack to 190 MiB of
// zeros, back to back; against the same calls quiet. Then the memory a few seconds after two,
// then four, senders of 199 MiB frames at once have left, against before, and the longest small
// call on the loop meanwhile (the trim runs then, on its own thread).
void PartageDecodages(TControleurEnfant& AControleur, int& AUtilisateur, bool ARapide)
{
    constexpr double MiB = 1024.0 * 1024.0;
    const p::Octets appel = AppelIllisible(16 * 1024);
    p::PairProtocole victime(30000);
    if (!UnLogin(victime, AControleur.PortTcp, 1 + (AUtilisateur++ % (UtilisateursBase - 1)), 0))
        Echec("decoding share: the login failed");
    const auto appels = [&](double ADuree) {
        std::vector<double> durees;
        const auto debut = Horloge::now();
        while (Secondes(Horloge::now() - debut) < ADuree) {
            const auto envoi = Horloge::now();
            victime.EnvoyerOrdre(p::OrdreEnvoyerOrdreReseau, appel);
            if (!victime.Attendre(p::OrdreRepondreOrdreReseau, 30000))
                Echec("decoding share: a call got no answer");
            durees.push_back(Secondes(Horloge::now() - envoi) * 1000);
        }
        return durees;
    };
    const double duree = ARapide ? 6.0 : 10.0;
    // The other user's calls quiet, then beside each flood. The controller counts what the other
    // user's frames wait for a worker (from the frame handed to the workers to a worker starting
    // it, each slice after as well): what the goal is on; the calls end to end also wait for the
    // loop and the machine's two cores, which the benchmark's own clients share.
    AControleur.AttentesDecodages();
    const std::vector<double> calmes = appels(duree);
    const TControleurEnfant::TAttentesDecodages attentesCalmes = AControleur.AttentesDecodages();
    const auto plusLongue = [](const std::vector<double>& ADurees) {
        return ADurees.empty() ? 0.0 : *std::max_element(ADurees.begin(), ADurees.end());
    };
    Ligne("decoding_share_quiet_calls", double(calmes.size()) / duree, "16 KiB calls/s answered (quiet)");
    Ligne("decoding_share_quiet_longest", plusLongue(calmes), "ms (the longest 16 KiB call, quiet)");
    // The waits for a worker: quiet, every part's (the calls' own); beside a flood, every part's
    // but the flooding accounts'.
    const auto attentes = [](const std::string& AQuand, const TControleurEnfant::TAttentes& AAttentes,
                             const std::string& ALibelle) {
        const std::string nom = "decoding_share_" + AQuand;
        Ligne(nom + "_wait_pieces", AAttentes.Pieces, "pieces of work the workers ran (" + ALibelle + ")");
        Ligne(nom + "_wait_longest", AAttentes.PlusLongue, "ms (the longest wait of a piece for a worker, " + ALibelle + ")");
        Ligne(nom + "_wait_p99", AAttentes.Centile99, "ms (99th percentile of those, " + ALibelle + ")");
        Ligne(nom + "_frame_wait_longest", AAttentes.TravailPlusLong,
              "ms (a frame's waits for a worker together, longest, " + ALibelle + ")");
        Ligne(nom + "_frame_wait_p99", AAttentes.TravailCentile99, "ms (99th percentile of those, " + ALibelle + ")");
    };
    attentes("quiet", attentesCalmes.Toutes, "quiet: the 16 KiB calls'");

    // A flood: each connection sends its frame again as soon as the last is handled (answered
    // when AReponse, else followed by the server's description). Its frames are built before
    // anything is measured and sent as they are: deflating 190 MiB took the sender seconds of the
    // controller's cores a call, so that the measure saw the sender's deflate and hardly any of
    // the controller's decoding.
    struct TFlot
    {
        std::string Nom;
        std::string Libelle;
        std::vector<std::unique_ptr<p::PairProtocole>> Pairs;
        std::vector<p::Octets> Trames;
        bool Reponse = false;
        // The accounts it comes from, whose work is not counted as the others'.
        int Comptes = 1;
        std::string Cible;
    };
    const auto inonder = [&](TFlot& AFlot) {
        std::atomic<bool> arret{false};
        std::atomic<int> traitees{0};
        std::vector<std::thread> emetteurs;
        for (size_t c = 0; c < AFlot.Trames.size(); ++c)
            emetteurs.emplace_back([&, c] {
                try {
                    p::PairProtocole& pair = *AFlot.Pairs[c];
                    while (!arret) {
                        pair.EnvoyerBrut(AFlot.Trames[c]);
                        if (AFlot.Reponse ? !pair.Attendre(p::OrdreRepondreOrdreReseau, 120000) : !pair.Synchroniser())
                            break;
                        ++traitees;
                    }
                } catch (const std::exception&) {
                    // Cut: the rows say how many were handled.
                }
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        const int traiteesAvant = traitees;
        AControleur.AttentesDecodages();
        const std::vector<double> charges = appels(duree);
        const TControleurEnfant::TAttentesDecodages attentesFlot = AControleur.AttentesDecodages();
        const int traiteesPendant = traitees - traiteesAvant;
        arret = true;
        for (std::thread& emetteur : emetteurs)
            emetteur.join();
        const std::string n = "decoding_share_" + AFlot.Nom;
        Ligne(n + "_calls", double(charges.size()) / duree, "16 KiB calls/s answered (" + AFlot.Libelle + " beside)");
        Ligne(n + "_median", Mediane(charges), "ms (a 16 KiB call beside them, median)");
        Ligne(n + "_longest", plusLongue(charges), "ms (the longest 16 KiB call beside them)");
        Ligne(n + "_connected", double(AFlot.Trames.size()), "of the flood's connections logged in");
        Ligne(n + "_bombs", double(traiteesPendant), "of the flood's frames handled meanwhile");
        Ratio("16 KiB calls beside " + AFlot.Libelle + " / quiet",
              calmes.empty() ? 0 : double(charges.size()) / double(calmes.size()));
        const TControleurEnfant::TAttentes& autres = AFlot.Comptes == 2 ? attentesFlot.AutresSaufDeux : attentesFlot.Autres;
        attentes(AFlot.Nom, autres, "the other users', " + AFlot.Libelle + " beside");
        Ligne(n + "_longest_slice", AFlot.Comptes == 2 ? attentesFlot.PieceDeuxOccupees : attentesFlot.PieceOccupee,
              "ms (the flooding accounts' longest piece of work on a worker, slices of 10 ms, preemptions included)");
        if (AFlot.Comptes == 1) {
            Ligne(n + "_longest_slice_cpu", attentesFlot.PieceProcesseurOccupee,
                  "ms (the same in its worker's processor time: its own work)");
            Ligne(n + "_work", attentesFlot.DureeOccupee, "ms (the flooding account's work on the workers)");
        }
        Cible(AFlot.Cible, autres.PlusLongue <= 50 && autres.TravailPlusLong <= 50);
    };
    // Logged in as AUtilisateur on AConnexions connections, each frame made by ATrame for its
    // connection.
    const auto connecter = [&](TFlot& AFlot, int AUtilisateur, int AConnexions,
                               const std::function<p::Octets(p::PairProtocole&)>& ATrame) {
        for (int c = 0; c < AConnexions; ++c) {
            AFlot.Pairs.push_back(std::make_unique<p::PairProtocole>(120000));
            if (UnLogin(*AFlot.Pairs.back(), AControleur.PortTcp, AUtilisateur, 0))
                AFlot.Trames.push_back(ATrame(*AFlot.Pairs.back()));
            else
                AFlot.Pairs.pop_back();
        }
    };

    // One account on two connections: calls that each unpack to 190 MiB of zeros.
    {
        TFlot flot;
        flot.Nom = "flood";
        flot.Libelle = "one account's 190 MiB-inflating calls on 2 connections";
        flot.Cible = "another user's frame waits for a worker <= 50 ms beside one account's flood";
        const p::Octets zeros = AppelZeros();
        connecter(flot, 1 + (AUtilisateur++ % (UtilisateursBase - 1)), 2,
                  [&](p::PairProtocole& APair) { return APair.TrameOrdre(p::OrdreEnvoyerOrdreReseau, zeros); });
        inonder(flot);
    }
    // One account on two connections: frames whose zlib stream is millions of empty stored
    // blocks (5 bytes each, nothing out) before a small call (the published base's identifier),
    // 40 MiB a frame.
    {
        TFlot flot;
        flot.Nom = "empty_blocks";
        flot.Libelle = "one account's frames of 8 million empty zlib blocks on 2 connections";
        flot.Reponse = true;
        flot.Cible = "another user's frame waits for a worker <= 50 ms beside one account's empty zlib blocks";
        connecter(flot, 1 + (AUtilisateur++ % (UtilisateursBase - 1)), 2, [&](p::PairProtocole& APair) {
            p::Octets message;
            p::CommencerMessage(message, p::OrdreEnvoyerOrdreReseau, 0, p::GenreEchangeUnique);
            const size_t tete = message.size();
            p::CommencerEnvoiOrdreReseau(message, p::NomOrdreInvocationService, 0, p::InterlocuteurApplicatif,
                                         APair.IdentConnexion);
            p::AjouterOrdreInvocationService(message, p::GuidNul, p::GuidServiceBasePubliee(),
                                             p::MethodeIdentifiantReseauBasePubliee, {}, {});
            p::TerminerEnvoiOrdreReseau(message, tete);
            p::TerminerMessage(message);
            return APair.TrameFlux(FluxBlocsVides(message, 8 * 1024 * 1024));
        });
        inonder(flot);
    }
    // Large service calls back to back: ModifierNom of a 190 MiB name on no user, read off the loop
    // and then refused (the user is not there), from two accounts that may write, one connection
    // each; then from one account without the right on two connections, refused before its
    // values are read.
    {
        constexpr uint32_t PersonneIdent = 0xFFFFFFF0u;
        std::string nom(190 * 1024 * 1024, 'n');
        for (size_t i = 0; i < nom.size(); i += 7)
            nom[i] = char('a' + i % 26);
        p::Octets parametres;
        p::AjouterU32(parametres, PersonneIdent);
        p::AjouterTexte(parametres, nom);
        std::string().swap(nom);
        p::DefinirSeuilStockage(size_t(PlafondTailleOrdre) * 2);
        const auto seuil = qScopeGuard([] { p::DefinirSeuilStockage(TailleMaxMessageStocke); });
        // The call on the user base's published list, as the connection's frame.
        const auto trameAppel = [](p::PairProtocole& APair, const p::Octets& AParametres) {
            std::string erreur;
            const auto liste = c::ListeBasePubliee(APair, 30000, erreur);
            if (!liste)
                Echec("decoding share: the published base's list: " + erreur);
            p::Octets donnees;
            p::CommencerEnvoiOrdreReseau(donnees, p::NomOrdreInvocationService, 0, p::InterlocuteurApplicatif,
                                         APair.IdentConnexion);
            p::AjouterOrdreInvocationService(donnees, *liste, p::GuidServiceUtilisateur(), p::MethodeModifierNom,
                                             AParametres, {});
            p::TerminerEnvoiOrdreReseau(donnees, 0);
            return APair.TrameOrdre(p::OrdreEnvoyerOrdreReseau, donnees);
        };
        // The generated users who may write (those of the administrators' group): a small call
        // on nobody tells, refused for its rights or for nobody.
        std::vector<int> ecrivains;
        int sansDroit = -1;
        {
            p::Octets petit;
            p::AjouterU32(petit, PersonneIdent);
            p::AjouterTexte(petit, "x");
            for (int u = 0; u < UtilisateursBase && ecrivains.size() < 2; ++u) {
                p::PairProtocole essai(30000);
                std::string erreur;
                if (!UnLogin(essai, AControleur.PortTcp, u, 0))
                    continue;
                const auto liste = c::ListeBasePubliee(essai, 30000, erreur);
                if (!liste)
                    continue;
                const p::ResultatAppel r = essai.AppelerService(p::InterlocuteurApplicatif, *liste,
                                                                p::GuidServiceUtilisateur(), p::MethodeModifierNom,
                                                                petit, {}, 30000);
                if (r.MessageException.find("droits insuffisants") == std::string::npos)
                    ecrivains.push_back(u);
                else if (sansDroit < 0)
                    sansDroit = u;
            }
        }
        Ligne("decoding_share_large_calls_writers", double(ecrivains.size()),
              "generated accounts found that may write (of the 2 wanted)");
        TFlot grands;
        grands.Nom = "large_calls";
        grands.Libelle = "two accounts' 190 MiB service calls back to back";
        grands.Reponse = true;
        grands.Comptes = 2;
        grands.Cible = "another user's frame waits for a worker <= 50 ms beside two accounts' 190 MiB calls";
        for (const int u : ecrivains)
            connecter(grands, u, 1, [&](p::PairProtocole& APair) { return trameAppel(APair, parametres); });
        inonder(grands);
        grands = TFlot();
        if (sansDroit >= 0) {
            TFlot refuses;
            refuses.Nom = "refused_calls";
            refuses.Libelle = "one account's 190 MiB service calls refused for its rights, on 2 connections";
            refuses.Reponse = true;
            refuses.Cible =
                "another user's frame waits for a worker <= 50 ms beside one account's refused 190 MiB calls";
            connecter(refuses, sansDroit, 2, [&](p::PairProtocole& APair) { return trameAppel(APair, parametres); });
            inonder(refuses);
        }
    }

    // 199 MiB frames from several senders at once, who then leave.
    p::DefinirSeuilStockage(size_t(PlafondTailleOrdre) * 2);
    const auto seuil = qScopeGuard([] { p::DefinirSeuilStockage(TailleMaxMessageStocke); });
    const p::Octets grande = AppelIllisible(uint32_t(PlafondTailleOrdre) - 1024 * 1024);
    const p::Octets petit = AppelIllisible(1024);
    for (const int nombre : {2, 4}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        const double avant = AControleur.Memoire();
        std::vector<std::thread> envois;
        std::atomic<int> repondues{0};
        for (int e = 0; e < nombre; ++e)
            envois.emplace_back([&, utilisateur = 1 + (AUtilisateur++ % (UtilisateursBase - 1))] {
                try {
                    p::PairProtocole pair(180000);
                    if (!UnLogin(pair, AControleur.PortTcp, utilisateur, 0))
                        return;
                    pair.EnvoyerOrdre(p::OrdreEnvoyerOrdreReseau, grande);
                    if (pair.Attendre(p::OrdreRepondreOrdreReseau, 180000))
                        ++repondues;
                } catch (const std::exception&) {
                    // Cut while sending: counted as not answered.
                }
            });
        for (std::thread& envoi : envois)
            envoi.join();
        // Meanwhile the sweep asks for the trim, which runs on its own thread while the loop
        // serves: the longest small call (answered on the loop) says how long the loop waited,
        // were it for the arena's lock the trim holds.
        double plusLongApres = 0;
        const auto finAttente = Horloge::now() + std::chrono::milliseconds(3000);
        while (Horloge::now() < finAttente) {
            const auto envoi = Horloge::now();
            victime.EnvoyerOrdre(p::OrdreEnvoyerOrdreReseau, petit);
            if (!victime.Attendre(p::OrdreRepondreOrdreReseau, 30000))
                Echec("decoding share: a small call got no answer");
            plusLongApres = std::max(plusLongApres, Secondes(Horloge::now() - envoi) * 1000);
        }
        const double apres = AControleur.Memoire();
        const std::string n = std::to_string(nombre);
        Ligne("senders_" + n + "_loop_longest_after", plusLongApres,
              "ms (the longest 1 KiB call, answered on the loop, in the 3 s after they left: the trim's)");
        Ligne("senders_" + n + "_rss_before", avant / MiB, "MiB (before " + n + " senders of 199 MiB frames at once)");
        Ligne("senders_" + n + "_answered", double(repondues), "frames answered");
        Ligne("senders_" + n + "_rss_3s_after", apres / MiB, "MiB (3 s after they all left)");
        Cible("3 s after " + n + " senders of 199 MiB frames left, within 10 MiB of before",
              apres - avant <= 10 * MiB);
    }
}

// Two, then four logged-in users each sending a 199 MiB frame at the same moment, more than the
// budget of frames holds together: the longest login on other connections meanwhile (the
// controller's answer times of its steps, stamped at each answer's arrival: the load generator's
// threads share the controller's cores, and their own waits for a core are not the controller's;
// the gap between two logins' ends, which counts them, is printed beside it), the longest answer
// to a third logged-in client's 1 KiB and 16 KiB calls, the senders cut (each must be answered, in
// its turn) and the memory 3 s after.
void GrandesTramesSimultanees(TControleurEnfant& AControleur, bool ARapide)
{
    const uint32_t taille = uint32_t(PlafondTailleOrdre) - 1024 * 1024;
    const p::Octets donnees = AppelIllisible(taille);
    const p::Octets petit = AppelIllisible(1024);
    const p::Octets moyen = AppelIllisible(16 * 1024);
    p::DefinirSeuilStockage(size_t(PlafondTailleOrdre) * 2);
    const auto seuil = qScopeGuard([] { p::DefinirSeuilStockage(TailleMaxMessageStocke); });
    // The senders and the third client are the base's last users; the logins take the others.
    constexpr int UtilisateursLogins = UtilisateursBase - 10;
    int utilisateur = 0;
    for (const int emetteurs : {2, 4}) {
        for (int r = 0; r < (ARapide ? 1 : 2); ++r) {
            std::vector<std::unique_ptr<p::PairProtocole>> pairs;
            for (int i = 0; i < emetteurs; ++i) {
                pairs.push_back(std::make_unique<p::PairProtocole>(120000));
                if (!UnLogin(*pairs.back(), AControleur.PortTcp, UtilisateursBase - 1 - i, 0))
                    Echec("large frames at once: a sender's login failed");
            }
            p::PairProtocole tiers(120000);
            if (!UnLogin(tiers, AControleur.PortTcp, UtilisateursBase - 6, 0))
                Echec("large frames at once: the third client's login failed");
            tiers.HorodaterArrivees(true);
            const double memoireAvant = AControleur.Memoire();
            // Each sender's frame is built (ciphered under its session) before the start: on the
            // controller's cores, building 199 MiB in fresh pages is the load generator's own
            // work, not the controller's. It then goes in pieces, as a client's network layer
            // sends it: one send of the whole frame holds a core in the kernel for 100 ms.
            std::vector<p::Octets> trames;
            for (int i = 0; i < emetteurs; ++i)
                trames.push_back(pairs[size_t(i)]->TrameOrdre(p::OrdreEnvoyerOrdreReseau, donnees));
            constexpr size_t Morceau = 256 * 1024;
            std::atomic<int> finis{0};
            std::atomic<int> repondus{0};
            std::vector<std::thread> threads;
            const auto debut = Horloge::now();
            for (int i = 0; i < emetteurs; ++i)
                threads.emplace_back([&, i] {
                    try {
                        const p::Octets& trame = trames[size_t(i)];
                        for (size_t envoye = 0; envoye < trame.size(); envoye += Morceau)
                            pairs[size_t(i)]->EnvoyerBrut(trame.data() + envoye,
                                                          std::min(Morceau, trame.size() - envoye));
                        if (pairs[size_t(i)]->Attendre(p::OrdreRepondreOrdreReseau, 120000))
                            ++repondus;
                    } catch (const std::exception&) {
                    }
                    ++finis;
                });
            // The third client's calls, one every 10 ms, 1 KiB and 16 KiB in turn: the
            // controller's answer time (stamped at the answer's arrival), and what this thread saw.
            double attentePetit = 0;
            double attenteMoyen = 0;
            double vuPetit = 0;
            double vuMoyen = 0;
            int appels = 0;
            std::thread appelant([&] {
                for (int n = 0; finis < emetteurs; ++n) {
                    const bool grand = n % 2 == 1;
                    const auto envoi = Horloge::now();
                    tiers.EnvoyerOrdre(p::OrdreEnvoyerOrdreReseau, grand ? moyen : petit);
                    if (!tiers.Attendre(p::OrdreRepondreOrdreReseau, 120000))
                        break;
                    const double ms = Secondes(Horloge::now() - envoi) * 1000;
                    (grand ? attenteMoyen : attentePetit) =
                        std::max(grand ? attenteMoyen : attentePetit, tiers.DerniereReponseMs());
                    (grand ? vuMoyen : vuPetit) = std::max(grand ? vuMoyen : vuPetit, ms);
                    ++appels;
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            });
            // Logins one after the other until every sender has its answer or lost its connection.
            // The gap between two logins ends counts this thread's own waits for a core, which the
            // senders beside it on the controller's cores make; the controller's part of each
            // login is its steps' answer times, stamped at their arrival.
            std::vector<Horloge::time_point> fins{Horloge::now()};
            // A login that fails is tried again: the gap then spans the failures, the loop serving meanwhile.
            int echoues = 0;
            double reponsesLogin = 0;
            double plusLongLogin = 0;
            TypeAttenteLogin horodate;
            horodate.ReponsesMs = &reponsesLogin;
            while (finis < emetteurs) {
                p::PairProtocole login(10000);
                const auto essai = Horloge::now();
                if (UnLogin(login, AControleur.PortTcp, 1 + (utilisateur++ % UtilisateursLogins), 0, nullptr,
                            horodate)) {
                    fins.push_back(Horloge::now());
                    plusLongLogin = std::max(plusLongLogin, reponsesLogin);
                } else {
                    // A login that failed has no answer to stamp (a step left unanswered in time, a
                    // connection cut): its whole attempt counts, or a controller that kept a login
                    // waiting until it gave up would pass.
                    plusLongLogin = std::max(plusLongLogin, Secondes(Horloge::now() - essai) * 1000);
                    ++echoues;
                }
            }
            fins.push_back(Horloge::now());
            const double duree = Secondes(Horloge::now() - debut) * 1000;
            for (std::thread& thread : threads)
                thread.join();
            appelant.join();
            double ecart = 0;
            for (size_t i = 1; i < fins.size(); ++i)
                ecart = std::max(ecart, Secondes(fins[i] - fins[i - 1]) * 1000);
            if (std::getenv("BANC_ECARTS") != nullptr)
                for (size_t i = 1; i < fins.size(); ++i)
                    if (const double ms = Secondes(fins[i] - fins[i - 1]) * 1000; ms > 30)
                        std::fprintf(stderr, "gap %.1f ms from %.6f to %.6f s (monotonic)\n", ms,
                                     std::chrono::duration<double>(fins[i - 1].time_since_epoch()).count(),
                                     std::chrono::duration<double>(fins[i].time_since_epoch()).count());
            const std::string n = std::to_string(emetteurs);
            Ligne("large_frames_at_once_" + n + "_all_answered", duree, "ms (" + n + " senders of 199 MiB at once)");
            Ligne("large_frames_at_once_" + n + "_logins", double(fins.size() - 2), "logins meanwhile");
            const auto Texte = [](double AMs) {
                char texte[32];
                std::snprintf(texte, sizeof texte, "%.1f", AMs);
                return std::string(texte);
            };
            // The trim after they left, then the memory against before.
            std::this_thread::sleep_for(std::chrono::milliseconds(3000));
            const double memoireApres = AControleur.Memoire();
            Ligne("large_frames_at_once_" + n + "_longest_login_answer", plusLongLogin,
                  "ms (the controller's answer times of a login's steps, summed: the longest login)");
            Ligne("large_frames_at_once_" + n + "_longest_login_gap", ecart,
                  "ms between two logins (with the login thread's own waits for a core)");
            Ligne("large_frames_at_once_" + n + "_logins_failed", double(echoues), "logins failed meanwhile");
            Ligne("large_frames_at_once_" + n + "_third_1k_call_longest", attentePetit,
                  "ms (a third client's 1 KiB call, answer time; " + Texte(vuPetit) + " ms seen by its thread)");
            Ligne("large_frames_at_once_" + n + "_third_16k_call_longest", attenteMoyen,
                  "ms (a third client's 16 KiB call, answer time; " + Texte(vuMoyen) + " ms seen by its thread; " +
                      std::to_string(appels) + " calls)");
            Ligne("large_frames_at_once_" + n + "_senders_cut", double(emetteurs - repondus), "senders without an answer");
            Ligne("large_frames_at_once_" + n + "_rss_3s_after", (memoireApres - memoireAvant) / (1024.0 * 1024.0),
                  "MiB above before, 3 s after they were answered");
            Cible("beside " + n + " large frames at once the longest login's answer times < 50 ms", plusLongLogin < 50);
            Cible("beside " + n + " large frames at once no sender is cut", repondus == emetteurs);
        }
    }
}

// Logged-in senders of frames under the size read off the loop, more than the frames' budget
// holds together: each sends all of its frame but the last 64 KiB, then, 2 s after all have (or
// after 5 s), the rest. Those past the room left wait for it with their sockets unread and are answered
// in their turn, none cut; logins beside them meanwhile.
void PetitesTramesRemplissantLeBudget(TControleurEnfant& AControleur)
{
    constexpr uint32_t Taille = 1000 * 1000;
    constexpr size_t Fin = 64 * 1024;
    constexpr size_t Morceau = 256 * 1024;
    const int emetteurs = int(BudgetTramesPartiellesDefaut / (Taille - Fin)) + 8;
    const p::Octets donnees = AppelIllisible(Taille);
    p::DefinirSeuilStockage(size_t(PlafondTailleOrdre) * 2);
    const auto seuil = qScopeGuard([] { p::DefinirSeuilStockage(TailleMaxMessageStocke); });
    constexpr int UtilisateursLogins = UtilisateursBase - 10;
    std::vector<std::unique_ptr<p::PairProtocole>> pairs;
    std::vector<p::Octets> trames;
    for (int i = 0; i < emetteurs; ++i) {
        pairs.push_back(std::make_unique<p::PairProtocole>(120000));
        if (!UnLogin(*pairs.back(), AControleur.PortTcp, UtilisateursBase - 1 - i % 5, 0))
            Echec("small frames filling the budget: a sender's login failed");
        trames.push_back(pairs.back()->TrameOrdre(p::OrdreEnvoyerOrdreReseau, donnees));
    }
    std::atomic<int> debuts{0};
    std::atomic<int> finis{0};
    std::atomic<int> repondus{0};
    std::vector<std::thread> threads;
    const auto debut = Horloge::now();
    for (int i = 0; i < emetteurs; ++i)
        threads.emplace_back([&, i] {
            try {
                const p::Octets& trame = trames[size_t(i)];
                const size_t avantFin = trame.size() - Fin;
                for (size_t envoye = 0; envoye < avantFin; envoye += Morceau)
                    pairs[size_t(i)]->EnvoyerBrut(trame.data() + envoye, std::min(Morceau, avantFin - envoye));
                ++debuts;
                const auto limite = Horloge::now() + std::chrono::seconds(5);
                while (debuts < emetteurs && Horloge::now() < limite)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                // What the system holds of them is the controller's to read meanwhile: the frames
                // begun are then held by it, not by the system's buffers.
                std::this_thread::sleep_for(std::chrono::seconds(2));
                pairs[size_t(i)]->EnvoyerBrut(trame.data() + avantFin, Fin);
                if (pairs[size_t(i)]->Attendre(p::OrdreRepondreOrdreReseau, 120000))
                    ++repondus;
            } catch (const std::exception&) {
            }
            ++finis;
        });
    int logins = 0;
    int echoues = 0;
    double reponsesLogin = 0;
    double plusLongLogin = 0;
    TypeAttenteLogin horodate;
    horodate.ReponsesMs = &reponsesLogin;
    for (int utilisateur = 0; finis < emetteurs; ++utilisateur) {
        p::PairProtocole login(10000);
        const auto essai = Horloge::now();
        if (UnLogin(login, AControleur.PortTcp, 1 + utilisateur % UtilisateursLogins, 0, nullptr, horodate)) {
            ++logins;
            plusLongLogin = std::max(plusLongLogin, reponsesLogin);
        } else {
            plusLongLogin = std::max(plusLongLogin, Secondes(Horloge::now() - essai) * 1000);
            ++echoues;
        }
    }
    const double duree = Secondes(Horloge::now() - debut) * 1000;
    for (std::thread& thread : threads)
        thread.join();
    const std::string n = std::to_string(emetteurs);
    Ligne("small_frames_filling_budget_all_answered", duree,
          "ms (" + n + " logged-in senders of 1,000,000 B frames, each holding all but 64 KiB)");
    Ligne("small_frames_filling_budget_senders_cut", double(emetteurs - repondus), "senders without an answer");
    Ligne("small_frames_filling_budget_logins", double(logins), "logins meanwhile");
    Ligne("small_frames_filling_budget_longest_login_answer", plusLongLogin,
          "ms (the controller's answer times of a login's steps, summed: the longest login)");
    Ligne("small_frames_filling_budget_logins_failed", double(echoues), "logins failed meanwhile");
    Cible("logged-in senders of frames under 1 MiB filling the budget: no sender is cut", repondus == emetteurs);
}

// Three senders of 199 MiB frames, the first started ahead so that it is the one to go on beyond
// the frames' budget once room is short; it sends all but its last MiB, then nothing for 1.5 s
// while the two others wait for room (it loses its turn), then the rest. Every frame answered, and
// the time the last took; a sender left waiting ends the row after AttenteMs.
void GrandesTramesEnPause(TControleurEnfant& AControleur)
{
    constexpr int AttenteMs = 60000;
    constexpr size_t Morceau = 256 * 1024;
    constexpr size_t Fin = 1024 * 1024;
    const uint32_t taille = uint32_t(PlafondTailleOrdre) - 1024 * 1024;
    const p::Octets donnees = AppelIllisible(taille);
    p::DefinirSeuilStockage(size_t(PlafondTailleOrdre) * 2);
    const auto seuil = qScopeGuard([] { p::DefinirSeuilStockage(TailleMaxMessageStocke); });
    constexpr int Emetteurs = 3;
    std::vector<std::unique_ptr<p::PairProtocole>> pairs;
    std::vector<p::Octets> trames;
    for (int i = 0; i < Emetteurs; ++i) {
        pairs.push_back(std::make_unique<p::PairProtocole>(AttenteMs));
        if (!UnLogin(*pairs.back(), AControleur.PortTcp, UtilisateursBase - 1 - i, 0))
            Echec("large frame paused near its end: a sender's login failed");
        trames.push_back(pairs.back()->TrameOrdre(p::OrdreEnvoyerOrdreReseau, donnees));
    }
    const double memoireAvant = AControleur.Memoire();
    std::atomic<size_t> envoyesPremier{0};
    std::atomic<int> repondus{0};
    std::atomic<int> finis{0};
    std::vector<std::thread> threads;
    const auto debut = Horloge::now();
    const auto envoyer = [&](int AIndice) {
        try {
            const p::Octets& trame = trames[size_t(AIndice)];
            for (size_t envoye = 0; envoye < trame.size(); envoye += Morceau) {
                if (AIndice == 0 && envoye < trame.size() - Fin && envoye + Morceau >= trame.size() - Fin)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                pairs[size_t(AIndice)]->EnvoyerBrut(trame.data() + envoye, std::min(Morceau, trame.size() - envoye));
                if (AIndice == 0)
                    envoyesPremier = envoye + Morceau;
            }
            if (pairs[size_t(AIndice)]->Attendre(p::OrdreRepondreOrdreReseau, AttenteMs))
                ++repondus;
        } catch (const std::exception&) {
        }
        ++finis;
    };
    threads.emplace_back(envoyer, 0);
    while (envoyesPremier < 64 * 1024 * 1024 && Secondes(Horloge::now() - debut) < 30)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int i = 1; i < Emetteurs; ++i)
        threads.emplace_back(envoyer, i);
    while (finis < Emetteurs && Secondes(Horloge::now() - debut) * 1000 < AttenteMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const double duree = Secondes(Horloge::now() - debut) * 1000;
    // A sender the controller no longer reads stays blocked in its send: its connection is cut here.
    if (finis < Emetteurs)
        for (const auto& pair : pairs)
            ::shutdown(pair->Descripteur(), SHUT_RDWR);
    for (std::thread& thread : threads)
        thread.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    const double memoireApres = AControleur.Memoire();
    Ligne("large_frame_paused_near_its_end_all_answered", duree,
          "ms (3 senders of 199 MiB, the one beyond the budget pausing 1.5 s a MiB before its end)");
    Ligne("large_frame_paused_near_its_end_senders_unanswered", double(Emetteurs - repondus),
          "senders without an answer within " + std::to_string(AttenteMs / 1000) + " s");
    Ligne("large_frame_paused_near_its_end_rss_3s_after", (memoireApres - memoireAvant) / (1024.0 * 1024.0),
          "MiB above before, 3 s after the last answer");
    Cible("a sender that pauses near its end beyond the budget and the two waiting beside it are all answered",
          repondus == Emetteurs);
}

// A peer logged in as generated user AUtilisateur (its ident in AIdent), and the published base
// its calls name; AQuoi names the shape in the failure.
p::GuidPair LoginEtBasePubliee(p::PairProtocole& APair, uint16_t APort, int AUtilisateur, uint32_t& AIdent,
                               const std::string& AQuoi)
{
    if (!UnLogin(APair, APort, AUtilisateur, 0, &AIdent))
        Echec(AQuoi + ": the login failed");
    std::string erreur;
    const auto liste = c::ListeBasePubliee(APair, 30000, erreur);
    if (!liste)
        Echec(AQuoi + ": the published base's list: " + erreur);
    return *liste;
}

// A logged-in user's calls that the controller reads whole: IServiceUtilisateur.ModifierNom with a
// name as large as a frame may carry, on a user number that does not exist ("readable": refused
// once its number is looked up, its name read first), on the caller's own number with bytes left
// over after its values ("decoded": every value read, then refused for the bytes left: nothing is
// written), IServiceImportBaseUtilisateurs.RecupererDonnees with a stream as large that is no user
// base ("stream": read, then refused by the import), IServiceUtilisateur.EffacerIdentifiantCASTableau
// of as many user numbers from a user without any right ("refused_array": refused before its
// numbers are read), the same of the caller's own number from a user with rights ("granted_array":
// read off the loop, its one distinct number looked up by the loop; "granted_array_alternating":
// the caller's and another user's numbers in turn, the body given each user once), and last the ModifierNom granted ("granted": the caller may rename itself, and
// the name, past the bound of the user base's texts, is refused before the user base does any work
// for it), and ModifierMotDePasse of a 199 MiB ciphered password on another user from a user
// without rights ("refused_password": a user may change his own, so that only the body knows the
// rights, after the values are read). The loop thread's CPU per call, and what of it the loop spends as long with no call;
// then logins on other connections while such calls come back to back, against the same logins
// quiet, and the controller's resident memory at its highest meanwhile, above what it held
// before, against the call's value.
void GrandAppelLisible(TControleurEnfant& AControleur, int& AUtilisateur, bool ARapide)
{
    constexpr double MiB = 1024.0 * 1024.0;
    const size_t taille = size_t(PlafondTailleOrdre) - 1024 * 1024;
    std::string nom(taille, 'n');
    for (size_t i = 0; i < nom.size(); i += 7)
        nom[i] = char('a' + i % 26);
    p::DefinirSeuilStockage(size_t(PlafondTailleOrdre) * 2);
    const auto seuil = qScopeGuard([] { p::DefinirSeuilStockage(TailleMaxMessageStocke); });
    p::PairProtocole pair(120000);
    uint32_t soi = 0;
    const p::GuidPair liste = LoginEtBasePubliee(pair, AControleur.PortTcp, 0, soi, "large readable call");
    const p::GuidPair serviceImport = p::GuidDepuisTexte("{03638431-D4AB-4983-9913-2CD19A3CC7D0}");
    // A generated user outside the administrators' group: no right to write at all.
    p::PairProtocole sansDroit(120000);
    uint32_t identSansDroit = 0;
    const p::GuidPair listeSansDroit =
        LoginEtBasePubliee(sansDroit, AControleur.PortTcp, 1, identSansDroit, "large refused array call");
    constexpr int32_t MethodeEffacerIdentifiantCASTableau = 16;
    constexpr int32_t MethodeModifierMotDePasse = 8;
    // The most the loop woke up per second with no call, over the shapes' idle seconds.
    double reveilsReposParSeconde = 0;
    // The moment a call's bytes start to leave is known once it is answered: the loop's CPU is
    // then taken from there, and not over the 199 MiB the peer compresses first, during which the
    // loop is idle and its idle cost, subtracted over seconds, would weigh as much as the call.
    pair.HorodaterArrivees(true);
    sansDroit.HorodaterArrivees(true);
    const struct
    {
        const char* Forme;
        const char* Libelle;
        uint32_t Ident;
        size_t EnTrop;
    } formes[] = {
        {"readable", "ModifierNom of a 199 MiB name on no user, refused once read", 0xFFFFFFF0u, 0},
        {"decoded", "ModifierNom of a 199 MiB name on the caller and 3 bytes more, read whole then refused", soi, 3},
        {"stream", "RecupererDonnees of a 199 MiB stream that is no user base, refused once read", 0, 0},
        {"refused_array",
         "EffacerIdentifiantCASTableau of 52 million numbers from a user without rights, refused before they are read",
         identSansDroit, 0},
        {"granted_array",
         "EffacerIdentifiantCASTableau of 52 million numbers of the caller, granted, looked up in turns off the loop",
         soi, 0},
        {"granted_array_alternating",
         "EffacerIdentifiantCASTableau of 52 million numbers alternating the caller and another user, granted",
         soi, 0},
        {"granted", "ModifierNom of a 199 MiB name on the caller, granted, refused for its size", soi, 0},
        {"refused_password",
         "ModifierMotDePasse of a 199 MiB ciphered password on another user from a user without rights, whose "
         "rights only its body knows",
         soi, 0},
    };
    for (const auto& forme : formes) {
        const std::string f = forme.Forme;
        if (const char* seule = std::getenv("BANC_FORME"); seule != nullptr && f != seule)
            continue;
        const bool flux = f == "stream";
        const bool refuse = f == "refused_array";
        const bool motDePasse = f == "refused_password";
        p::PairProtocole& emetteurAppel = refuse || motDePasse ? sansDroit : pair;
        const bool alterne = f == "granted_array_alternating";
        const bool tableau = refuse || f == "granted_array" || alterne;
        p::Octets parametres;
        if (tableau) {
            // The high index, then the caller's own number again and again.
            const uint32_t nombre = uint32_t(taille / 4);
            p::AjouterU32(parametres, nombre - 1);
            parametres.reserve(size_t(nombre) * 4 + 4);
            for (uint32_t i = 0; i < nombre; ++i)
                p::AjouterU32(parametres, alterne && i % 2 == 1 ? identSansDroit : forme.Ident);
        } else if (flux) {
            // The stream as an object: its class, its size and bytes, its position; then "create"
            // and "update".
            p::AjouterTexte(parametres, "TFLUXSERIALISABLE");
            p::AjouterU32(parametres, uint32_t(nom.size()));
            parametres.insert(parametres.end(), nom.begin(), nom.end());
            p::AjouterU32(parametres, 0);
            p::AjouterU32(parametres, 0);
            p::AjouterBooleen(parametres, true);
            p::AjouterBooleen(parametres, true);
        } else if (motDePasse) {
            // The user's number, then the record: its ciphered bytes (a count, then the bytes)
            // and its mode.
            p::AjouterU32(parametres, forme.Ident);
            p::AjouterU32(parametres, uint32_t(nom.size()));
            parametres.insert(parametres.end(), nom.begin(), nom.end());
            p::AjouterU32(parametres, 0);
        } else {
            p::AjouterU32(parametres, forme.Ident);
            p::AjouterTexte(parametres, nom);
        }
        parametres.resize(parametres.size() + forme.EnTrop, 0);
        const auto appel = [&] {
            const p::ResultatAppel r =
                refuse || motDePasse
                    ? sansDroit.AppelerService(p::InterlocuteurApplicatif, listeSansDroit, p::GuidServiceUtilisateur(),
                                               motDePasse ? MethodeModifierMotDePasse
                                                          : MethodeEffacerIdentifiantCASTableau,
                                               parametres, {}, 120000)
                    : pair.AppelerService(
                          p::InterlocuteurApplicatif, liste, flux ? serviceImport : p::GuidServiceUtilisateur(),
                          tableau ? MethodeEffacerIdentifiantCASTableau : (flux ? 3 : p::MethodeModifierNom),
                          parametres, {}, 120000);
            if (f == "granted_array" || alterne) {
                if (r.Exception)
                    Echec("large granted array call: refused: " + r.MessageException);
                return;
            }
            if (!r.Exception)
                Echec("large " + f + " call: answered without its refusal");
            if (f == "granted" && r.MessageException.find("prend 1024 caractères au plus") == std::string::npos)
                Echec("large granted call: refused for another reason: " + r.MessageException);
            if (refuse && r.MessageException.find("droits insuffisants") == std::string::npos)
                Echec("large " + f + " call: answered " + r.MessageException);
            if (motDePasse && r.MessageException.find("mot de passe refusée") == std::string::npos)
                Echec("large " + f + " call: answered " + r.MessageException);
        };
        // The loop's CPU from its schedstat, to the nanosecond: its tick-counted time would charge
        // a whole tick to a turn of a few microseconds that met one.
        const std::string schedstatBoucle =
            "/proc/" + std::to_string(AControleur.Pid) + "/task/" + std::to_string(AControleur.Pid) + "/schedstat";
        const auto cpuBoucle = [&] { return OrdonnancementMs(schedstatBoucle).first; };
        // The same time as the loop's code and the kernel's ran it, the hypervisor's left out.
        TTempsEchantillonne echantillons(AControleur.Pid);
        const auto executeBoucle = [&] { return echantillons.Ms(); };
        // The times the loop went to sleep so far: each is a wake-up after it.
        const std::string etatBoucle =
            "/proc/" + std::to_string(AControleur.Pid) + "/task/" + std::to_string(AControleur.Pid) + "/status";
        const auto reveilsBoucle = [&] {
            std::ifstream etat(etatBoucle);
            for (std::string ligne; std::getline(etat, ligne);)
                if (ligne.rfind("voluntary_ctxt_switches:", 0) == 0)
                    return std::atof(ligne.c_str() + ligne.find(':') + 1);
            return 0.0;
        };
        // What the loop spends with no call at all (its sweep and timers) over a second, per ms
        // (its CPU, its wake-ups): that much of a call's figure would have been spent without it.
        // After a pause, so that what the last calls left to finish is not counted as idle.
        const auto mesurerRepos = [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const double cpuAvant = cpuBoucle();
            const double executeAvant = executeBoucle();
            const double reveilsAvant = reveilsBoucle();
            const auto debut = Horloge::now();
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const double duree = Secondes(Horloge::now() - debut) * 1000;
            return std::tuple{(cpuBoucle() - cpuAvant) / duree, (reveilsBoucle() - reveilsAvant) / duree,
                              (executeBoucle() - executeAvant) / duree};
        };
        const auto [reposAvantParMs, reveilsReposAvantParMs, executeReposAvantParMs] = mesurerRepos();
        std::vector<double> boucle;
        std::vector<double> boucleRepos;
        std::vector<double> boucleAppel;
        // The same as the loop ran it (sampled): from the send to the answer, and past the idle cost.
        std::vector<double> boucleEnvoiExecute;
        std::vector<double> boucleAppelExecute;
        std::vector<double> reveils;
        std::vector<double> reveilsRepos;
        std::vector<double> durees;
        // From the send of the call's bytes to its answer: the loop's CPU and the time.
        std::vector<double> boucleEnvoi;
        std::vector<double> dureesEnvoi;
        for (int r = 0; r < (ARapide ? 2 : 3); ++r) {
            const double avant = cpuBoucle();
            const double reveilsAvant = reveilsBoucle();
            const auto debut = Horloge::now();
            struct TypeReleve
            {
                Horloge::time_point Le;
                double Cpu;
                double Execute;
            };
            std::vector<TypeReleve> releves{{debut, avant, executeBoucle()}};
            std::mutex verrouReleves;
            std::atomic<bool> repondu{false};
            std::thread releveur([&] {
                while (!repondu) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    const auto le = Horloge::now();
                    const double cpu = cpuBoucle();
                    const double execute = executeBoucle();
                    const std::lock_guard verrou(verrouReleves);
                    releves.push_back({le, cpu, execute});
                }
            });
            appel();
            const auto fin = Horloge::now();
            const double cpuFin = cpuBoucle();
            const double executeFin = executeBoucle();
            repondu = true;
            releveur.join();
            durees.push_back(Secondes(fin - debut) * 1000);
            boucle.push_back(cpuFin - avant);
            reveils.push_back(reveilsBoucle() - reveilsAvant);
            // The last reading before the send (the whole call where the system did not stamp
            // the answer's arrival).
            const double envoiMs = emetteurAppel.DerniereReponseMs();
            const auto envoi = fin - std::chrono::duration_cast<Horloge::duration>(
                                         std::chrono::duration<double, std::milli>(envoiMs > 0 ? envoiMs : 1e12));
            auto depuis = releves.front();
            for (const auto& releve : releves)
                if (releve.Le <= envoi)
                    depuis = releve;
            boucleEnvoi.push_back(cpuFin - depuis.Cpu);
            boucleEnvoiExecute.push_back(executeFin - depuis.Execute);
            dureesEnvoi.push_back(Secondes(fin - depuis.Le) * 1000);
        }
        // The idle cost measured on both sides of the calls, the lesser taken: the sweep's cost
        // still falls for seconds after the last shape's logins (2.5 ms a turn just after,
        // 0.2-0.8 ms a few seconds later), and a second measured too early alone would be
        // subtracted from the calls as their own.
        const auto [reposApresParMs, reveilsReposApresParMs, executeReposApresParMs] = mesurerRepos();
        const double reposParMs = std::min(reposAvantParMs, reposApresParMs);
        const double executeReposParMs = std::min(executeReposAvantParMs, executeReposApresParMs);
        echantillons.Arreter();
        const double reveilsReposParMs = std::min(reveilsReposAvantParMs, reveilsReposApresParMs);
        reveilsReposParSeconde =
            std::max({reveilsReposParSeconde, reveilsReposAvantParMs * 1000, reveilsReposApresParMs * 1000});
        for (size_t r = 0; r < durees.size(); ++r) {
            boucleRepos.push_back(reposParMs * dureesEnvoi[r]);
            reveilsRepos.push_back(reveilsReposParMs * durees[r]);
            boucleAppel.push_back(boucleEnvoi[r] - boucleRepos[r]);
            boucleAppelExecute.push_back(boucleEnvoiExecute[r] - executeReposParMs * dureesEnvoi[r]);
        }
        TypeEcartLogins ouEcart;
        const auto logins = [&](double ADuree, TypeEcartLogins* AEcart = nullptr) {
            return LoginsPendant(AControleur, AUtilisateur, ADuree, AEcart);
        };
        const auto [calme, ecartCalme] = logins(2.0);
        std::atomic<bool> arret{false};
        std::atomic<int> faits{0};
        std::thread emetteur([&] {
            while (!arret) {
                appel();
                ++faits;
            }
        });
        const double memoireAvant = AControleur.Memoire();
        std::atomic<double> memoirePic{memoireAvant};
        std::thread releve([&] {
            while (!arret) {
                memoirePic = std::max(memoirePic.load(), AControleur.Memoire());
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto [charge, ecartCharge] = logins(ARapide ? 10.0 : 20.0, &ouEcart);
        arret = true;
        emetteur.join();
        releve.join();
        const double memoireValeur = (memoirePic - memoireAvant) / double(nom.size());
        Ligne("large_" + f + "_call_answered", Mediane(durees), std::string("ms (") + forme.Libelle + ", median)");
        Ligne("large_" + f + "_call_loop_cpu", Mediane(boucle), "ms of the loop thread's CPU per call (median)");
        Ligne("large_" + f + "_call_sent_answered", Mediane(dureesEnvoi),
              "ms from the start of the call's send to its answer (median)");
        Ligne("large_" + f + "_call_sent_loop_cpu", Mediane(boucleEnvoi),
              "ms of the loop thread's CPU from the call's send to its answer (median)");
        Ligne("large_" + f + "_call_loop_cpu_idle", Mediane(boucleRepos),
              "ms of it the loop spends as long with no call (its sweep and timers, the lesser of a second just "
              "before and one just after; median)");
        Ligne("large_" + f + "_loop_idle_cpu_before", reposAvantParMs * 1000,
              "ms a second the loop spends with no call, just before the calls");
        Ligne("large_" + f + "_loop_idle_cpu_after", reposApresParMs * 1000,
              "ms a second the loop spends with no call, just after the calls");
        Ligne("large_" + f + "_call_loop_cpu_own", Mediane(boucleAppel),
              "ms of the loop thread's CPU per call from its send past its idle cost (median)");
        if (echantillons.Disponible()) {
            Ligne("large_" + f + "_call_sent_loop_cpu_ran", Mediane(boucleEnvoiExecute),
                  "ms of it the loop ran (sampled every 0.1 ms of its time on a processor: the hypervisor's time "
                  "while the loop is current left out; median)");
            Ligne("large_" + f + "_call_sent_loop_cpu_not_ran", Mediane(boucleEnvoi) - Mediane(boucleEnvoiExecute),
                  "ms the system charged the loop from the send to the answer beyond what it ran (the "
                  "hypervisor's, mostly at the loop's wake-ups; medians)");
            Ligne("large_" + f + "_loop_idle_ran", executeReposParMs * 1000,
                  "ms a second the loop ran with no call (sampled; the lesser of a second before and one after)");
            Ligne("large_" + f + "_call_loop_cpu_ran_own", Mediane(boucleAppelExecute),
                  "ms the loop ran per call from its send past what it runs as long with no call (median)");
        } else {
            Ligne("large_" + f + "_call_loop_cpu_ran_own", 0,
                  "ms: not measured, the system refused the loop's sampling event (the target reads schedstat)");
        }
        Ligne("large_" + f + "_call_loop_wakeups", Mediane(reveils),
              "times the loop woke up per call (median; " + std::to_string(int(Mediane(reveilsRepos) + 0.5)) +
                  " as long with no call)");
        Ligne("large_" + f + "_call_loop_cpu_per_mib", Mediane(boucleAppel) / (double(parametres.size()) / MiB),
              "ms of the loop thread's CPU per MiB of the call past its idle cost");
        Ligne("large_" + f + "_calls_quiet_logins", calme, "logins/s (the controller quiet)");
        Ligne("large_" + f + "_calls_quiet_longest_gap", ecartCalme, "ms between two logins (quiet)");
        Ligne("large_" + f + "_calls_back_to_back_logins", charge,
              "logins/s (199 MiB " + f + " calls back to back)");
        Ligne("large_" + f + "_calls_back_to_back_longest_gap", ecartCharge, "ms between two logins (calls beside)");
        LigneEcart("large_" + f + "_calls_back_to_back_longest_gap", ouEcart);
        Ligne("large_" + f + "_calls_back_to_back_calls", double(faits), "calls answered meanwhile");
        Ratio("logins beside 199 MiB " + f + " calls / quiet", calme > 0 ? charge / calme : 0);
        Ligne("large_" + f + "_calls_rss_peak", (memoirePic - memoireAvant) / MiB,
              "MiB (the controller's resident memory at its highest beside the calls, above before)");
        Ratio("the controller's memory beside 199 MiB " + f + " calls / the value", memoireValeur);
        // What the loop ran: the hypervisor's share of schedstat's figure follows the controller's
        // memory and the host's load, not the loop's work (past its idle cost, 0 to 13 ms a call
        // over runs in which the loop ran 3 to 6 ms of it).
        Cible("the loop thread holds a 199 MiB " + f + " call <= 10 ms past its idle cost",
              (echantillons.Disponible() ? Mediane(boucleAppelExecute) : Mediane(boucleAppel)) <= 10);
        if (f == "granted")
            Cible("the controller beside 199 MiB granted calls refused for their size holds <= 4x the value",
                  memoireValeur <= 4);
        Cible("the longest gap between two logins beside 199 MiB " + f + " calls < 50 ms", ecartCharge < 50);
        if (tableau)
            Cible("logins beside 199 MiB " + f + " calls >= 0.5 of quiet", calme > 0 && charge / calme >= 0.5);
    }
    // A loop that wakes often with nothing to do would hide a call's own work in its idle cost,
    // and spends the cores its users need.
    Ligne("large_calls_loop_idle_wakeups", reveilsReposParSeconde,
          "times a second the loop woke up with no call (the most over the shapes)");
    Cible("the loop wakes up at most 10 times a second with no call", reveilsReposParSeconde <= 10);
}

// IServiceUtilisateur.EffacerIdentifiantCASTableau naming once each user of a base of 100,000
// generated users ("granted_array_users", 400 KiB), from a user with rights: every user written
// and told, the loop doing it a piece at a time. The call's time and the loop thread's CPU per
// call; then logins on other connections while such calls come back to back, against the same
// logins quiet, and the longest gap between two of them.
void GrandAppelUtilisateurs(bool ARapide)
{
    if (const char* seule = std::getenv("BANC_FORME"); seule != nullptr && std::string(seule) != "granted_array_users")
        return;
    TControleurEnfant controleur(UtilisateursGrandeBase);
    int utilisateur = 0;
    p::PairProtocole pair(600000);
    uint32_t premier = 0;
    // The generated users' idents follow each other from the first's.
    const p::GuidPair liste = LoginEtBasePubliee(pair, controleur.PortTcp, 0, premier, "granted array of users");
    constexpr int32_t MethodeEffacerIdentifiantCASTableau = 16;
    p::Octets parametres;
    p::AjouterU32(parametres, uint32_t(UtilisateursGrandeBase) - 1);
    for (uint32_t i = 0; i < uint32_t(UtilisateursGrandeBase); ++i)
        p::AjouterU32(parametres, premier + i);
    const auto appel = [&] {
        const p::ResultatAppel r = pair.AppelerService(p::InterlocuteurApplicatif, liste, p::GuidServiceUtilisateur(),
                                                       MethodeEffacerIdentifiantCASTableau, parametres, {}, 600000);
        if (r.Exception)
            Echec("granted array of users: refused: " + r.MessageException);
    };
    const std::string schedstatBoucle =
        "/proc/" + std::to_string(controleur.Pid) + "/task/" + std::to_string(controleur.Pid) + "/schedstat";
    const auto cpuBoucle = [&] { return OrdonnancementMs(schedstatBoucle).first; };
    std::vector<double> durees;
    std::vector<double> boucle;
    for (int r = 0; r < (ARapide ? 2 : 3); ++r) {
        const double avant = cpuBoucle();
        const auto debut = Horloge::now();
        appel();
        durees.push_back(Secondes(Horloge::now() - debut) * 1000);
        boucle.push_back(cpuBoucle() - avant);
    }
    const auto [calme, ecartCalme] = LoginsPendant(controleur, utilisateur, 2.0);
    std::atomic<bool> arret{false};
    std::atomic<int> faits{0};
    std::thread emetteur([&] {
        while (!arret) {
            appel();
            ++faits;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    TypeEcartLogins ouEcart;
    const auto [charge, ecartCharge] = LoginsPendant(controleur, utilisateur, ARapide ? 10.0 : 20.0, &ouEcart);
    arret = true;
    emetteur.join();
    const std::string f = "large_granted_array_users";
    Ligne(f + "_call_answered", Mediane(durees),
          "ms (EffacerIdentifiantCASTableau naming each of 100,000 users once, granted, written in turns; median)");
    Ligne(f + "_call_loop_cpu", Mediane(boucle), "ms of the loop thread's CPU per call (median)");
    Ligne(f + "_calls_quiet_logins", calme, "logins/s (the controller quiet)");
    Ligne(f + "_calls_quiet_longest_gap", ecartCalme, "ms between two logins (quiet)");
    Ligne(f + "_calls_back_to_back_logins", charge, "logins/s (calls naming 100,000 users back to back)");
    Ligne(f + "_calls_back_to_back_longest_gap", ecartCharge, "ms between two logins (calls beside)");
    LigneEcart(f + "_calls_back_to_back_longest_gap", ouEcart);
    Ligne(f + "_calls_back_to_back_calls", double(faits), "calls answered meanwhile");
    Ratio("logins beside calls naming 100,000 users / quiet", calme > 0 ? charge / calme : 0);
    Cible("the longest gap between two logins beside calls naming 100,000 users < 50 ms", ecartCharge < 50);
    Cible("logins beside calls naming 100,000 users >= 0.5 of quiet", calme > 0 && charge / calme >= 0.5);
}

// IServiceImportBaseUtilisateurs.RecupererDonnees of a base of 30,000 users from the supervisor
// ("granted_import_users", 3 MiB): each user created the first time, modified after, and told,
// the loop merging them a piece at a time. The call's time and the loop thread's CPU per call;
// then logins on other connections while such imports come back to back, against the same logins
// quiet, and the longest gap between two of them.
void GrandImportUtilisateurs(bool ARapide)
{
    if (const char* seule = std::getenv("BANC_FORME"); seule != nullptr && std::string(seule) != "granted_import_users")
        return;
    constexpr int Importes = 30000;
    QTemporaryDir dossier;
    if (!dossier.isValid())
        Echec("granted import: no temporary folder");
    const std::string chemin = dossier.filePath(QStringLiteral("import.flux")).toStdString();
    ::setenv("BANC_FLUX_IMPORT", chemin.c_str(), 1);
    ::setenv("BANC_FLUX_IMPORT_UTILISATEURS", std::to_string(Importes).c_str(), 1);
    TControleurEnfant controleur;
    ::unsetenv("BANC_FLUX_IMPORT");
    ::unsetenv("BANC_FLUX_IMPORT_UTILISATEURS");
    QFile fichier(QString::fromStdString(chemin));
    if (!fichier.open(QIODevice::ReadOnly))
        Echec("granted import: the controller wrote no stream");
    const QByteArray octets = fichier.readAll();
    int utilisateur = 0;
    p::PairProtocole pair(600000);
    uint32_t soi = 0;
    const p::GuidPair liste = LoginEtBasePubliee(pair, controleur.PortTcp, 0, soi, "granted import of users");
    const p::GuidPair serviceImport = p::GuidDepuisTexte("{03638431-D4AB-4983-9913-2CD19A3CC7D0}");
    constexpr int32_t MethodeRecupererDonnees = 3;
    // The stream as an object: its class, its size and bytes, its position; then "create" and
    // "update".
    p::Octets parametres;
    p::AjouterTexte(parametres, "TFLUXSERIALISABLE");
    p::AjouterU32(parametres, uint32_t(octets.size()));
    parametres.insert(parametres.end(), octets.begin(), octets.end());
    p::AjouterU32(parametres, 0);
    p::AjouterU32(parametres, 0);
    p::AjouterBooleen(parametres, true);
    p::AjouterBooleen(parametres, true);
    const auto appel = [&] {
        const p::ResultatAppel r = pair.AppelerService(p::InterlocuteurApplicatif, liste, serviceImport,
                                                       MethodeRecupererDonnees, parametres, {}, 600000);
        if (r.Exception)
            Echec("granted import of users: refused: " + r.MessageException);
        // The users created, then modified: all of them each time.
        uint32_t compteurs[4] = {};
        if (r.Resultat.size() >= sizeof compteurs)
            std::memcpy(compteurs, r.Resultat.data(), sizeof compteurs);
        if (compteurs[0] + compteurs[1] != uint32_t(Importes))
            Echec("granted import of users: counted " + std::to_string(compteurs[1]) + " created and " +
                  std::to_string(compteurs[0]) + " modified");
    };
    const std::string schedstatBoucle =
        "/proc/" + std::to_string(controleur.Pid) + "/task/" + std::to_string(controleur.Pid) + "/schedstat";
    const auto cpuBoucle = [&] { return OrdonnancementMs(schedstatBoucle).first; };
    std::vector<double> durees;
    std::vector<double> boucle;
    for (int r = 0; r < (ARapide ? 2 : 3); ++r) {
        const double avant = cpuBoucle();
        const auto debut = Horloge::now();
        appel();
        durees.push_back(Secondes(Horloge::now() - debut) * 1000);
        boucle.push_back(cpuBoucle() - avant);
    }
    const auto [calme, ecartCalme] = LoginsPendant(controleur, utilisateur, 2.0);
    std::atomic<bool> arret{false};
    std::atomic<int> faits{0};
    std::thread emetteur([&] {
        while (!arret) {
            appel();
            ++faits;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    TypeEcartLogins ouEcart;
    const auto [charge, ecartCharge] = LoginsPendant(controleur, utilisateur, ARapide ? 10.0 : 20.0, &ouEcart);
    arret = true;
    emetteur.join();
    const std::string f = "large_granted_import_users";
    Ligne(f + "_call_answered", Mediane(durees),
          "ms (RecupererDonnees of 30,000 users, granted, merged in turns; median)");
    Ligne(f + "_call_loop_cpu", Mediane(boucle), "ms of the loop thread's CPU per call (median)");
    Ligne(f + "_calls_quiet_logins", calme, "logins/s (the controller quiet)");
    Ligne(f + "_calls_quiet_longest_gap", ecartCalme, "ms between two logins (quiet)");
    Ligne(f + "_calls_back_to_back_logins", charge, "logins/s (imports of 30,000 users back to back)");
    Ligne(f + "_calls_back_to_back_longest_gap", ecartCharge, "ms between two logins (imports beside)");
    LigneEcart(f + "_calls_back_to_back_longest_gap", ouEcart);
    Ligne(f + "_calls_back_to_back_calls", double(faits), "imports answered meanwhile");
    Ratio("logins beside imports of 30,000 users / quiet", calme > 0 ? charge / calme : 0);
    Cible("the longest gap between two logins beside imports of 30,000 users < 50 ms", ecartCharge < 50);
    Cible("logins beside imports of 30,000 users >= 0.5 of quiet", calme > 0 && charge / calme >= 0.5);
}

// IServiceProfilsMessagerie.AjouterProfil from the supervisor, of a profile named in 17 MiB (past
// what a start reads of the parameter file the profiles are written in) and in 199 MiB
// ("granted_profile"), each on a controller of its own: the call's time, its answer, the loop
// thread's CPU and the longest gap between logins on other connections meanwhile; then the
// controller started again over the same root, and whether its parameter file was set aside.
void GrandProfil()
{
    if (const char* seule = std::getenv("BANC_FORME"); seule != nullptr && std::string(seule) != "granted_profile")
        return;
    constexpr double MiB = 1024.0 * 1024.0;
    const p::GuidPair serviceProfils = p::GuidDepuisTexte("{1330864F-3299-43DA-BD1D-46D3CA183B87}");
    constexpr int32_t MethodeAjouterProfil = 4;
    p::DefinirSeuilStockage(size_t(PlafondTailleOrdre) * 2);
    const auto seuil = qScopeGuard([] { p::DefinirSeuilStockage(TailleMaxMessageStocke); });
    for (const size_t mib : {size_t(17), size_t(199)}) {
        TControleurEnfant controleur;
        int utilisateur = 0;
        p::PairProtocole pair(300000);
        uint32_t soi = 0;
        if (!UnLogin(pair, controleur.PortTcp, 0, 0, &soi))
            Echec("large granted profile: the login failed");
        std::string nom(mib * 1024 * 1024 - 1024 * 1024 + 512 * 1024, 'n');
        for (size_t i = 0; i < nom.size(); i += 7)
            nom[i] = char('a' + i % 26);
        // The record's fields in order: identifier, name, then the mail settings (confirmed,
        // server, port, sender's name, address and reply, copy kept, copies' address, all in
        // blind copy, authentication, ciphered login and password as bytes and mode, implicit
        // TLS, STARTTLS ignored, time-out).
        p::Octets parametres;
        p::AjouterTexte(parametres, "");
        p::AjouterTexte(parametres, nom);
        std::string().swap(nom);
        p::AjouterBooleen(parametres, false);
        p::AjouterTexte(parametres, "smtp.exemple.org");
        p::AjouterU16(parametres, 25);
        for (int i = 0; i < 3; ++i)
            p::AjouterTexte(parametres, "");
        p::AjouterBooleen(parametres, false);
        p::AjouterTexte(parametres, "");
        p::AjouterBooleen(parametres, true);
        p::AjouterBooleen(parametres, false);
        for (int i = 0; i < 2; ++i) {
            p::AjouterU32(parametres, 0);
            p::AjouterU32(parametres, 0);
        }
        p::AjouterBooleen(parametres, false);
        p::AjouterBooleen(parametres, false);
        p::AjouterU32(parametres, 10000);
        const std::string schedstatBoucle =
            "/proc/" + std::to_string(controleur.Pid) + "/task/" + std::to_string(controleur.Pid) + "/schedstat";
        // The service is on the interlocutor's current list (the null identity).
        const auto appeler = [&] {
            return pair.AppelerService(p::InterlocuteurApplicatif, p::GuidNul, serviceProfils, MethodeAjouterProfil,
                                       parametres, {}, 300000);
        };
        // Alone first, for the loop's CPU; then another name (its first letter changed) with
        // logins beside it.
        const double memoireAvant = controleur.Memoire();
        std::atomic<double> memoirePic{memoireAvant};
        std::atomic<bool> fini{false};
        std::thread releve([&] {
            while (!fini) {
                memoirePic = std::max(memoirePic.load(), controleur.Memoire());
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        // What the loop spends with no call (its sweep and timers) over a second, per ms.
        const double reposAvant = OrdonnancementMs(schedstatBoucle).first;
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        const double reposParMs = (OrdonnancementMs(schedstatBoucle).first - reposAvant) / 1000;
        const double avant = OrdonnancementMs(schedstatBoucle).first;
        const auto debut = Horloge::now();
        const p::ResultatAppel r = appeler();
        const double duree = Secondes(Horloge::now() - debut) * 1000;
        const double boucleTotale = OrdonnancementMs(schedstatBoucle).first - avant;
        const double boucle = boucleTotale - reposParMs * duree;
        const size_t positionNom = 4 + 4;
        parametres[positionNom] = 'm';
        std::thread appel([&] {
            appeler();
            fini = true;
        });
        double ecart = 0;
        int logins = 0;
        while (!fini) {
            const auto [debit, plusLong] = LoginsPendant(controleur, utilisateur, 0.5);
            ecart = std::max(ecart, plusLong);
            logins += int(debit * 0.5 + 0.5);
        }
        appel.join();
        releve.join();
        // The settings are written as the call answers; started again, the controller reads them.
        controleur.Arreter();
        controleur.Lancer(true);
        int ecartes = 0;
        int fichiers = 0;
        for (QDirIterator it(QString::fromStdString(controleur.Chemin("")), QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString chemin = it.next();
            ecartes += chemin.contains(QStringLiteral(".xcfg.")) ? 1 : 0;
            fichiers += chemin.endsWith(QStringLiteral(".xcfg")) ? 1 : 0;
        }
        const std::string f = "large_granted_profile_" + std::to_string(mib) + "mib";
        Ligne(f + "_call_answered", duree,
              "ms (AjouterProfil of a profile named in " + std::to_string(mib) + " MiB from the supervisor; " +
                  (r.Exception ? "refused: " + r.MessageException.substr(0, 120) : std::string("accepted")) + ")");
        Ligne(f + "_call_loop_cpu", boucleTotale, "ms of the loop thread's CPU from the call's start to its answer");
        Ligne(f + "_call_loop_cpu_own", boucle,
              "ms of it past what the loop spends as long with no call (a second just before)");
        Ligne(f + "_longest_login_gap", ecart, "ms between two logins on other connections meanwhile");
        Ligne(f + "_logins", double(logins), "logins meanwhile");
        Ligne(f + "_rss_peak", (memoirePic - memoireAvant) / MiB, "MiB above before, at the highest meanwhile");
        Ligne(f + "_settings_files", double(fichiers), "parameter files in the controller's root");
        Ligne(f + "_settings_set_aside", double(ecartes),
              "parameter files set aside by the start after it (every setting in them left out)");
        Cible("the loop thread holds a supervisor's " + std::to_string(mib) + " MiB profile <= 10 ms past its idle cost",
              boucle <= 10);
        Cible("the longest gap between two logins beside a " + std::to_string(mib) + " MiB profile < 50 ms",
              ecart < 50);
        Cible("the start after a " + std::to_string(mib) + " MiB profile keeps its parameter file", ecartes == 0);
    }
}

// A thousand connections from as many addresses each send 63 KiB of a 64 KiB frame and stay,
// then all leave: the controller's resident memory before, while they hold their frames, and two
// sweeps after they left. Each holds less than one large frame's worth; together they hold as
// much as one.
void TramesPartiellesRendues(TControleurEnfant& AControleur)
{
    constexpr double MiB = 1024.0 * 1024.0;
    constexpr int Connexions = 1000;
    constexpr size_t Tenus = 63 * 1024;
    const double avant = AControleur.Memoire();
    // A call's head announcing 64 KiB in all, then bytes that never end it.
    p::Octets envoi = AppelAvantIdentification(129);
    envoi.resize(6);
    const uint32_t annonce = 64 * 1024 - 6;
    std::memcpy(envoi.data() + 2, &annonce, 4);
    std::mt19937 hasard(11);
    while (envoi.size() < Tenus)
        envoi.push_back(uint8_t(hasard()));
    std::vector<std::unique_ptr<p::PairProtocole>> pairs;
    std::vector<size_t> envoyes;
    for (int c = 0; c < Connexions; ++c) {
        auto pair = std::make_unique<p::PairProtocole>(2000);
        try {
            pair->Connecter("127.0.0.1", AControleur.PortTcp,
                            "127.250." + std::to_string(c / 250) + "." + std::to_string(1 + c % 250));
        } catch (const std::exception&) {
            continue;
        }
        pairs.push_back(std::move(pair));
        envoyes.push_back(0);
    }
    const auto debut = Horloge::now();
    for (bool reste = true; reste && Secondes(Horloge::now() - debut) < 60;) {
        reste = false;
        for (size_t c = 0; c < pairs.size(); ++c) {
            if (envoyes[c] >= envoi.size())
                continue;
            const ssize_t n = ::send(pairs[c]->Descripteur(), envoi.data() + envoyes[c], envoi.size() - envoyes[c],
                                     MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0)
                envoyes[c] += size_t(n);
            reste = reste || envoyes[c] < envoi.size();
        }
    }
    size_t entieres = 0;
    for (size_t c = 0; c < pairs.size(); ++c)
        entieres += envoyes[c] >= envoi.size() ? 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const double tenues = AControleur.Memoire();
    pairs.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const double parties = AControleur.Memoire();
    Ligne("partial_frames_1000_rss_before", avant / MiB, "MiB (the controller, before the connections)");
    Ligne("partial_frames_1000_rss_held", tenues / MiB,
          ("MiB (" + std::to_string(entieres) + " connections holding 63 KiB of a 64 KiB frame)").c_str());
    Ligne("partial_frames_1000_rss_left", parties / MiB, "MiB (two sweeps after they all left)");
    Cible("once 1,000 connections that held 63 KiB of a frame each have left, the controller is within 10 MiB "
          "of before",
          entieres >= 900 && parties - avant <= 10 * MiB);
}

// A program idling at its login screen from a quiet address (20 heartbeats, one every 20 ms), then
// logging in, ten one after the other, beside heartbeat crowds from 100 addresses at 400
// connections a second and from 1,000 at 3,000, each address within its own allowance; then 1,000
// programs from 1,000 addresses opening their connections at once, each beating 20 times at once,
// then logging in.
void LoginsCalmesAcoteDesFoules(TControleurEnfant& AControleur, int& AUtilisateur, int& AReseau)
{
    const TypeAttenteLogin attente{20, 20, {}};
    struct Forme
    {
        GenreVaEtVient Genre;
        int Adresses, ParSeconde, TenueMs;
    };
    // Heartbeats as a program idling at its login screen sends them, then crowds of every other
    // shape that spends the loop's allowance: the quiet address's own allowance is whole in each.
    for (const auto& [genre, adresses, parSeconde, tenue] :
         {Forme{GenreVaEtVient::Battements, 100, 400, 500}, Forme{GenreVaEtVient::Battements, 1000, 3000, 500},
          Forme{GenreVaEtVient::Battements, 1000, 12000, 100}, Forme{GenreVaEtVient::GrandsHotes, 1000, 7000, 100},
          Forme{GenreVaEtVient::DemandesHote, 1000, 1700, 500}, Forme{GenreVaEtVient::Appels, 1000, 1700, 500}}) {
        TFouleVaEtVient foule(genre, AControleur.PortTcp, parSeconde, adresses, tenue, AReseau++);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        int reussis = 0;
        for (int i = 0; i < 10; ++i) {
            p::PairProtocole pair(10000);
            reussis += UnLogin(pair, AControleur.PortTcp, AUtilisateur++, 0, nullptr, attente) ? 1 : 0;
        }
        foule.Arreter();
        const std::string texte = std::string(NomVaEtVient(genre)) + " crowd from " + std::to_string(adresses) +
                                  " addresses at " + std::to_string(parSeconde) + " connections/s";
        const std::string forme = genre == GenreVaEtVient::Battements ? "heartbeats" : NomVaEtVient(genre);
        Ligne("work_quiet_client_beside_" + forme + "_crowd_" + std::to_string(adresses) + "_addresses_" +
                  std::to_string(parSeconde) + "_per_s_logins",
              reussis, "of 10 logins after 20 heartbeats from a quiet address");
        if (reussis < 10)
            std::printf("  last failure: %s\n", GEchecLogin.c_str());
        Cible("a quiet client's 10 logins after 20 heartbeats all pass beside a " + texte, reussis == 10);
    }
    constexpr int Programmes = 1000;
    constexpr int Threads = 8;
    const int reseau = AReseau++;
    std::vector<std::unique_ptr<p::PairProtocole>> pairs;
    for (int n = 0; n < Programmes; ++n) {
        pairs.push_back(std::make_unique<p::PairProtocole>(20000));
        try {
            pairs.back()->Connecter("127.0.0.1", AControleur.PortTcp,
                                    "127." + std::to_string(reseau) + "." + std::to_string(n / 250) + "." +
                                        std::to_string(1 + n % 250));
        } catch (const std::exception&) {
        }
    }
    const p::Octets battements = [] {
        const p::Octets battement = p::EnvelopperZippe(p::EncoderMessage(p::Message{}));
        p::Octets octets;
        for (int i = 0; i < 20; ++i)
            octets.insert(octets.end(), battement.begin(), battement.end());
        return octets;
    }();
    for (auto& pair : pairs)
        if (pair->Connecte())
            (void)::send(pair->Descripteur(), battements.data(), battements.size(), MSG_NOSIGNAL);
    std::atomic<int> reussis{0};
    const int premier = AUtilisateur;
    AUtilisateur += Programmes;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            for (int n = t; n < Programmes; n += Threads)
                if (pairs[size_t(n)]->Connecte() && UnLogin(*pairs[size_t(n)], AControleur.PortTcp, premier + n, 0))
                    ++reussis;
        });
    for (std::thread& thread : threads)
        thread.join();
    pairs.clear();
    Ligne("work_1000_programs_opened_at_once_logins", reussis.load(),
          "of 1,000 logins from 1,000 addresses, their connections opened at once, 20 heartbeats each first");
    Cible("1,000 programs that open their connections at once all log in", reussis.load() == Programmes);
}

// A crowd whose thousand addresses each come once with its whole share of the loop (five large
// host records a connection, within every bound), then wait until the controller has forgotten
// them and come again with a whole share; between two of its bursts, a burst of the same shape
// from a thousand other addresses that send nothing (the idle crowd's). Logins, each with no think
// time, go 5 ms apart all along (back to back, they were a flood of two thousand a second of
// their own): those beside a host records burst (from its first connection to 300 ms after its
// last one left) against those beside the idle burst that follows it, pair by pair, and against
// those of the same cycle well away from any burst (a second after one, half a second before the
// next). Beside bursts a few hundred ms long every 10 s, the median of every login hid them.
void RafalesDAdressesOubliees(bool ARapide)
{
    GLimiteDescripteursEnfant = "1024:4096";
    TControleurEnfant controleur;
    GLimiteDescripteursEnfant.clear();
    int utilisateur = 0;
    struct Fenetre
    {
        Horloge::time_point Debut, Fin;
    };
    std::mutex verrou;
    std::vector<Fenetre> fenetres;
    std::atomic<bool> arret{false};
    // A burst every 5 s, host records and idle in turn: each set of addresses every 10 s.
    const double duree = ARapide ? 62.0 : 122.0;
    std::thread rafales([&] {
        // Quiet logins first.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        for (size_t rafale = 0; !arret; ++rafale) {
            const auto debut = Horloge::now();
            {
                // A thousand connections, one from each address.
                const bool hotes = rafale % 2 == 0;
                TFouleVaEtVient foule(hotes ? GenreVaEtVient::GrandsHotes : GenreVaEtVient::Muette, controleur.PortTcp,
                                      2500, 1000, 100, hotes ? 60 : 61);
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                foule.Arreter();
            }
            {
                const std::lock_guard<std::mutex> garde(verrou);
                fenetres.push_back({debut, Horloge::now()});
            }
            while (!arret && Horloge::now() - debut < std::chrono::seconds(5))
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    struct Login
    {
        Horloge::time_point Debut, Fin;
        double Duree, Reponse;
    };
    std::vector<Login> logins;
    bool echec = false;
    const auto debut = Horloge::now();
    while (Secondes(Horloge::now() - debut) < duree) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::vector<double> durees, reponses;
        const auto avant = Horloge::now();
        echec |= !LoginsEnchaines(controleur.PortTcp, 1, utilisateur, durees, reponses);
        if (!durees.empty())
            logins.push_back({avant, Horloge::now(), durees.front(), reponses.front()});
    }
    arret = true;
    rafales.join();
    // Each login beside a burst to that burst, or quiet (too near none) to the cycle of the last
    // burst begun before it (before the first, the first's).
    struct Groupe
    {
        std::vector<double> Durees, Reponses;
        void Ajouter(const Login& ALogin)
        {
            Durees.push_back(ALogin.Duree);
            Reponses.push_back(ALogin.Reponse);
        }
    };
    std::vector<Groupe> acote(fenetres.size()), calmes(fenetres.size());
    for (const Login& l : logins) {
        if (fenetres.empty())
            break;
        size_t c = 0;
        while (c + 1 < fenetres.size() && fenetres[c + 1].Debut <= l.Debut)
            ++c;
        std::optional<size_t> rafale;
        bool pres = false;
        for (size_t f = 0; f < fenetres.size(); ++f) {
            // The controller still handles the last resets a moment after the crowd has gone.
            if (l.Fin >= fenetres[f].Debut && l.Debut <= fenetres[f].Fin + std::chrono::milliseconds(300))
                rafale = f;
            pres |= l.Fin >= fenetres[f].Debut - std::chrono::milliseconds(500) &&
                    l.Debut <= fenetres[f].Fin + std::chrono::seconds(1);
        }
        if (rafale)
            acote[*rafale].Ajouter(l);
        else if (!pres)
            calmes[c].Ajouter(l);
    }
    const auto moyenne = [](const std::vector<double>& AValeurs) {
        return AValeurs.empty() ? 0.0 : std::accumulate(AValeurs.begin(), AValeurs.end(), 0.0) / double(AValeurs.size());
    };
    const auto centile = [](std::vector<double> AValeurs, double AFraction) {
        if (AValeurs.empty())
            return 0.0;
        std::sort(AValeurs.begin(), AValeurs.end());
        return AValeurs[std::min(AValeurs.size() - 1, size_t(AFraction * double(AValeurs.size())))];
    };
    // The mean login beside each host records burst against that beside the idle burst after it,
    // and against the quiet logins of its cycle.
    Groupe tousHotes, tousMuets, tousCalmes;
    std::vector<double> ratios, ratiosReponses, ratiosCalmes, ratiosReponsesCalmes;
    // The same pairs by each burst's median login: a burst's fifty logins of a millisecond or two
    // make a mean that one login kept 20 ms from a core (the crowd's senders share the
    // controller's cores) moves by a quarter; beside the goal's figure, what the typical login
    // waited.
    std::vector<double> ratiosMedianes;
    for (size_t f = 0; f < fenetres.size(); ++f) {
        Groupe& tous = f % 2 == 0 ? tousHotes : tousMuets;
        tous.Durees.insert(tous.Durees.end(), acote[f].Durees.begin(), acote[f].Durees.end());
        tous.Reponses.insert(tous.Reponses.end(), acote[f].Reponses.begin(), acote[f].Reponses.end());
        tousCalmes.Durees.insert(tousCalmes.Durees.end(), calmes[f].Durees.begin(), calmes[f].Durees.end());
        tousCalmes.Reponses.insert(tousCalmes.Reponses.end(), calmes[f].Reponses.begin(), calmes[f].Reponses.end());
        if (f % 2 != 0 || acote[f].Durees.empty())
            continue;
        if (f + 1 < fenetres.size() && !acote[f + 1].Durees.empty()) {
            ratios.push_back(moyenne(acote[f].Durees) / moyenne(acote[f + 1].Durees));
            ratiosMedianes.push_back(centile(acote[f].Durees, 0.5) / std::max(1e-9, centile(acote[f + 1].Durees, 0.5)));
            ratiosReponses.push_back(moyenne(acote[f].Reponses) / std::max(1e-9, moyenne(acote[f + 1].Reponses)));
        }
        if (!calmes[f].Durees.empty()) {
            ratiosCalmes.push_back(moyenne(acote[f].Durees) / moyenne(calmes[f].Durees));
            ratiosReponsesCalmes.push_back(moyenne(acote[f].Reponses) / std::max(1e-9, moyenne(calmes[f].Reponses)));
        }
    }
    for (std::vector<double>* r : {&ratios, &ratiosReponses, &ratiosCalmes, &ratiosReponsesCalmes, &ratiosMedianes})
        std::sort(r->begin(), r->end());
    const auto mediane = [&](const std::vector<double>& ARatios) {
        return echec || ARatios.empty() ? 0 : ARatios[ARatios.size() / 2];
    };
    const auto bornes = [&](const std::string& ANom, const std::vector<double>& ARatios, const char* ABase) {
        Ligne(ANom + "_least", ARatios.empty() ? 0 : ARatios.front(), ABase);
        Ligne(ANom + "_most", ARatios.empty() ? 0 : ARatios.back(), ABase);
    };
    const std::string nom = "work_forgotten_addresses_bursts";
    Ligne(nom, double(fenetres.size()), "bursts of 1,000 connections from 1,000 addresses, host records and idle in turn");
    for (const auto& [groupe, quoi] : {std::pair{&tousHotes, "_login"}, std::pair{&tousMuets, "_idle_burst_login"},
                                        std::pair{&tousCalmes, "_quiet_login"}}) {
        const std::string texte = nom + quoi;
        Ligne(texte + "s", double(groupe->Durees.size()), "logins, 5 ms apart (-1 below: one failed)");
        Ligne(texte, echec ? -1 : moyenne(groupe->Durees), "ms a login, mean");
        Ligne(texte + "_p90", centile(groupe->Durees, 0.9), "ms a login, 90th centile");
        Ligne(texte + "_answers", moyenne(groupe->Reponses),
              "ms of the controller's answers a login (its steps', summed), mean");
    }
    bornes(nom + "_pair_ratio", ratios, "x the logins beside the idle burst that followed");
    bornes(nom + "_pair_ratio_answers", ratiosReponses, "x the logins beside the idle burst that followed");
    bornes(nom + "_quiet_ratio", ratiosCalmes, "x the quiet logins of the same cycle");
    bornes(nom + "_pair_ratio_median_login", ratiosMedianes,
           "x the median login beside the idle burst that followed (each burst's median login)");
    Ratio("logins beside bursts of host records from 1,000 forgotten addresses / beside idle bursts (median of the "
          "pairs)",
          mediane(ratios));
    Ratio("the controller's answer times of logins beside bursts from 1,000 forgotten addresses / beside idle bursts "
          "(median of the pairs)",
          mediane(ratiosReponses));
    Ratio("the median login beside bursts of host records from 1,000 forgotten addresses / beside idle bursts (each "
          "burst's median login, median of the pairs)",
          mediane(ratiosMedianes));
    Ratio("logins beside bursts from 1,000 forgotten addresses / away from any burst (median of the cycles)",
          mediane(ratiosCalmes));
    Ratio("the controller's answer times of logins beside bursts from 1,000 forgotten addresses / away from any burst "
          "(median of the cycles)",
          mediane(ratiosReponsesCalmes));
    Cible("logins beside bursts from 1,000 forgotten addresses take <= 1.5x those beside idle bursts",
          mediane(ratios) > 0 && mediane(ratios) <= 1.5);
    Cible("the controller's answer times of logins beside bursts from 1,000 forgotten addresses <= 1.5x those beside "
          "idle bursts",
          mediane(ratiosReponses) > 0 && mediane(ratiosReponses) <= 1.5);
}

// A crowd from a great many addresses (a few hundred thousand), each coming once with a burst of
// large host records and leaving: the controller follows each address until its allowance and its
// share of the loop are whole again, and a share refills at the loop's rate divided among the
// addresses followed, so they stay followed long after the crowd has gone. Logins back to back
// before the crowd, then once it has gone (nothing else for the controller to do but its
// once-a-second work over what it follows): the longest login after over the median after
// is what that work holds the loop at a stretch. BANC_ADRESSES sets the crowd's addresses.
void MultitudeDAdresses(bool ARapide)
{
    GLimiteDescripteursEnfant = "1024:4096";
    TControleurEnfant controleur;
    GLimiteDescripteursEnfant.clear();
    int utilisateur = 0;
    const auto logins = [&](int ASecondes) {
        std::vector<double> durees, reponses;
        if (!LoginsEnchaines(controleur.PortTcp, 0, utilisateur, durees, reponses, std::chrono::seconds(ASecondes)))
            Echec("a login beside the addresses followed failed");
        std::sort(durees.begin(), durees.end());
        return durees;
    };
    const char* parametre = std::getenv("BANC_ADRESSES");
    const uint32_t adresses = parametre != nullptr ? uint32_t(std::atol(parametre)) : (ARapide ? 400000u : 800000u);
    const std::vector<double> avant = logins(4);
    const double memoireAvant = controleur.Memoire();
    const p::Octets& rafale = RafaleEnCache(GenreVaEtVient::GrandsHotes);
    std::atomic<uint32_t> suivante{0};
    std::atomic<int64_t> ouvertes{0};
    const auto debutFoule = Horloge::now();
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                TTenuesFoule tenues;
                const auto partir = [&tenues] { PartirParReinitialisation(tenues); };
                for (uint32_t n; (n = suivante++) < adresses;) {
                    while (!tenues.empty() && (tenues.front().first <= Horloge::now() || tenues.size() > 200))
                        partir();
                    auto pair = std::make_unique<p::PairProtocole>(3000);
                    try {
                        pair->Connecter("127.0.0.1", controleur.PortTcp,
                                        "127." + std::to_string(64 + n / 62500) + "." + std::to_string(n / 250 % 250) +
                                            "." + std::to_string(1 + n % 250));
                    } catch (const std::exception&) {
                        continue;
                    }
                    ++ouvertes;
                    (void)::send(pair->Descripteur(), rafale.data(), rafale.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
                    tenues.emplace_back(Horloge::now() + std::chrono::milliseconds(100), std::move(pair));
                }
                while (!tenues.empty())
                    partir();
            });
        for (std::thread& thread : threads)
            thread.join();
    }
    const double secondesFoule = Secondes(Horloge::now() - debutFoule);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::vector<double> apres = logins(6);
    const double memoireApres = controleur.Memoire();
    const auto mediane = [](const std::vector<double>& A) { return A.empty() ? 0.0 : A[A.size() / 2]; };
    std::printf("  %lld connections from %u addresses in %.1f s; logins before: %zu, median %.2f ms, longest %.2f ms; "
                "after: %zu, median %.2f ms, longest %.2f ms; memory %.1f -> %.1f MiB\n",
                static_cast<long long>(ouvertes.load()), adresses, secondesFoule, avant.size(), mediane(avant),
                avant.empty() ? 0.0 : avant.back(), apres.size(), mediane(apres), apres.empty() ? 0.0 : apres.back(),
                memoireAvant / 1048576.0, memoireApres / 1048576.0);
    // Over the median login after: the longest before was taken beside the machine's other work
    // as much as the controller's (it ranged 8-32 ms here with nothing followed).
    const double tenue = (apres.empty() ? 0.0 : apres.back()) - mediane(apres);
    Ligne("addresses_followed_longest_login_over_median", tenue,
          "ms more than the median login once the crowd has gone");
    Ligne("addresses_followed_memory", (memoireApres - memoireAvant) / 1048576.0, "MiB more than before the crowd");
    Cible("the addresses a gone crowd left followed hold the loop <= 10 ms at a stretch", tenue <= 10.0);
}

// Work before authentication: logins, each with no think time, under crowds that come and go at
// the same connection rate (idle, calls, host requests, ...) from a thousand addresses, each
// against the idle crowd, by the logins' time and by the controller's answer times of their
// steps; then 10 logins with no round trip beside connections streaming host requests, against
// the same logins with the controller quiet.
void TravailAvantAuthentification(bool ARapide, bool AFoulesSeules)
{
    GLimiteDescripteursEnfant = "1024:4096";
    TControleurEnfant controleur;
    GLimiteDescripteursEnfant.clear();
    int utilisateur = 0;
    // Each set of rows from addresses of its own (127.<reseau>.x.y): what the black list holds
    // against one crowd's addresses does not carry over to the next.
    int reseau = 2;
    const auto foules = [&](const std::vector<GenreVaEtVient>& AGenres, double AParSeconde, int AAdresses,
                            int ATenueMs, const std::string& ASuffixe) {
        if (!GFouleSeule.empty() && GFouleSeule != ASuffixe) {
            ++reseau;
            return;
        }
        struct Mesure
        {
            // Round by round: the mean login's time and the controller's answer times of its
            // steps, summed (every login's of the round together, over their number); and the
            // median login's answer times.
            std::vector<double> Durees;
            std::vector<double> Reponses;
            std::vector<double> ReponsesMedianes;
            // Every login of every round.
            std::vector<double> TousDurees;
            std::vector<double> TousReponses;
            bool Echec = false;
            int64_t Logins = 0;
            int64_t Ouvertes = 0;
            // The crowd's own time running, for the rate it reached.
            double SecondesFoule = 0;
            double Secondes = 0;
            double Processeur = 0;
            double Boucle = 0;
            // The loop thread's time waiting for a core (ms).
            double BoucleEnAttente = 0;
            int64_t Debordements = 0;
        };
        const std::string ordonnancementBoucle =
            "/proc/" + std::to_string(controleur.Pid) + "/task/" + std::to_string(controleur.Pid) + "/schedstat";
        std::vector<Mesure> mesures(AGenres.size());
        // Each crowd's block is built before any is measured.
        for (const GenreVaEtVient genre : AGenres)
            (void)RafaleEnCache(genre);
        // The crowds in turn, round after round, each for one set of logins: the base crowd is
        // measured beside the others, so that what else loads the machine meanwhile weighs on
        // both alike (measured one after the other, a busy spell during one made the ratio). The
        // order turns round every other round, so that neither the base nor the other crowd is
        // always the one that follows a crowd's leftovers. Each login goes with no think time, as
        // a tester times one, and a round's are many (ten logins were a few ms of the controller's
        // answers, which one busy moment of a core elsewhere doubled), spread over 2 s with 20 ms
        // between two, so that they meet a slow crowd's work as often as the logins paced over
        // 2 s did.
        const int tours = ARapide ? 7 : 9;
        constexpr auto DureeLogins = std::chrono::seconds(2);
        constexpr auto PauseLogins = std::chrono::milliseconds(20);
        for (int tour = 0; tour < tours; ++tour)
            for (size_t rang = 0; rang < AGenres.size(); ++rang) {
                const size_t g = tour % 2 == 0 ? rang : AGenres.size() - 1 - rang;
                Mesure& mesure = mesures[g];
                const int64_t debordementsAvant = DebordementsFileEcoute();
                const double processeurAvant = controleur.TempsProcesseur();
                const double boucleAvant = CpuBoucleMs(controleur.Pid);
                const double attenteAvant = OrdonnancementMs(ordonnancementBoucle).second;
                const auto depart = Horloge::now();
                TFouleVaEtVient foule(AGenres[g], controleur.PortTcp, AParSeconde, AAdresses, ATenueMs, reseau);
                // The crowd at its full size first: its connections stay ATenueMs to three times that.
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                std::vector<double> durees, reponses;
                mesure.Echec |=
                    !LoginsEnchaines(controleur.PortTcp, 0, utilisateur, durees, reponses, DureeLogins, PauseLogins);
                // A round's mean login: rounds need not hold as many.
                mesure.Durees.push_back(std::accumulate(durees.begin(), durees.end(), 0.0) /
                                        double(std::max<size_t>(1, durees.size())));
                mesure.Reponses.push_back(std::accumulate(reponses.begin(), reponses.end(), 0.0) /
                                          double(std::max<size_t>(1, reponses.size())));
                mesure.Logins += int64_t(durees.size());
                mesure.ReponsesMedianes.push_back(reponses.empty() ? 0 : Mediane(reponses));
                mesure.TousDurees.insert(mesure.TousDurees.end(), durees.begin(), durees.end());
                mesure.TousReponses.insert(mesure.TousReponses.end(), reponses.begin(), reponses.end());
                const double secondes = Secondes(Horloge::now() - depart);
                mesure.Ouvertes += foule.Ouvertes();
                mesure.SecondesFoule += foule.SecondesEnMarche();
                mesure.Secondes += secondes;
                mesure.Processeur += controleur.TempsProcesseur() - processeurAvant;
                mesure.Boucle += CpuBoucleMs(controleur.Pid) - boucleAvant;
                mesure.BoucleEnAttente += OrdonnancementMs(ordonnancementBoucle).second - attenteAvant;
                foule.Arreter();
                mesure.Debordements += DebordementsFileEcoute() - debordementsAvant;
            }
        // Every shape against the idle crowd of the same round: the crowd that only comes and
        // goes at that rate, what a crowd's frames add beyond it.
        if (AGenres.front() != GenreVaEtVient::Muette)
            Echec("a crowd row without the idle crowd as its base");
        // Round by round, each against the base crowd's of the same round, the median of these: a
        // busy spell of the machine during one round weighs on one ratio, where the ratio of the
        // two medians could take its numerator and denominator from rounds the machine treated
        // differently. A failed login fails the row (ratio 0).
        const auto ratiosParTour = [](const std::vector<double>& AMesure, const std::vector<double>& ABase) {
            std::vector<double> ratios;
            for (size_t t = 0; t < AMesure.size(); ++t)
                ratios.push_back(AMesure[t] > 0 && ABase[t] > 0 ? AMesure[t] / ABase[t] : 0);
            std::sort(ratios.begin(), ratios.end());
            return ratios;
        };
        const auto centile = [](std::vector<double> AValeurs, double AFraction) {
            if (AValeurs.empty())
                return -1.0;
            std::sort(AValeurs.begin(), AValeurs.end());
            return AValeurs[std::min(AValeurs.size() - 1, size_t(AFraction * double(AValeurs.size())))];
        };
        const Mesure& base = mesures.front();
        const double processeurBase = base.Processeur / base.Secondes * 100;
        const double boucleBase = base.Boucle / base.Secondes / 10;
        // Where plain calls as long on the wire are measured beside, what a bomb costs beyond its bytes.
        const auto pleins = std::find(AGenres.begin(), AGenres.end(), GenreVaEtVient::AppelsPleins);
        for (size_t g = 0; g < AGenres.size(); ++g) {
            const GenreVaEtVient genre = AGenres[g];
            const Mesure& mesure = mesures[g];
            const double processeur = mesure.Processeur / mesure.Secondes * 100;
            const double boucle = mesure.Boucle / mesure.Secondes / 10;
            const double ouvertes = double(mesure.Ouvertes) / std::max(1e-9, mesure.SecondesFoule);
            const std::string nom = std::string("work_") + NomVaEtVient(genre) + "_crowd_" + ASuffixe;
            const std::string parLogin = " (" + std::to_string(mesure.Logins) + " logins in " + std::to_string(tours) +
                                         " rounds, 20 ms apart; -1: one failed)";
            Ligne(nom + "_login", mesure.Echec ? -1 : centile(mesure.TousDurees, 0.5),
                  "ms a login, connection to its last answer, median" + parLogin);
            Ligne(nom + "_login_p90", mesure.Echec ? -1 : centile(mesure.TousDurees, 0.9), "ms a login, 90th centile");
            Ligne(nom + "_login_mean", mesure.Echec ? -1 : centile(mesure.Durees, 0.5),
                  "ms a login, the round's mean, median of the rounds");
            Ligne(nom + "_login_answers", mesure.Echec ? -1 : centile(mesure.TousReponses, 0.5),
                  "ms of the controller's answers a login (its steps', summed), median");
            Ligne(nom + "_login_answers_p90", mesure.Echec ? -1 : centile(mesure.TousReponses, 0.9),
                  "ms of the controller's answers a login, 90th centile");
            Ligne(nom + "_login_answers_mean", mesure.Echec ? -1 : centile(mesure.Reponses, 0.5),
                  "ms of the controller's answers a login, the round's mean, median of the rounds");
            Ligne(nom + "_opened", ouvertes, "connections/s opened by the crowd while it ran");
            Ligne(nom + "_controller_cpu", processeur, "% of a core (the controller, crowd and logins)");
            Ligne(nom + "_loop_cpu", boucle, "% of a core (the controller's loop thread)");
            // Beside the loop's own time: what the crowd's senders on the same cores took from it.
            Ligne(nom + "_loop_waited", mesure.BoucleEnAttente / mesure.Secondes / 10,
                  "% of the time the controller's loop waited for a core");
            Ligne(nom + "_listen_overflows", double(mesure.Debordements), "listen queue overflows (whole machine)");
            // A crowd whose threads, on the controller's cores, could not open its connections at
            // its rate says the machine was short, not what the crowd costs.
            Ligne(nom + "_rate_reached", ouvertes / AParSeconde, "of the rate asked");
            // Below a hundred connections a round, a connection more or less is a tenth of the rate.
            if (AParSeconde * mesure.SecondesFoule / tours >= 100)
                Cible("the " + std::string(NomVaEtVient(genre)) + " crowd opens >= 0.9 of the " +
                          std::to_string(int(AParSeconde)) + " connections/s asked, " + ASuffixe,
                      ouvertes >= 0.9 * AParSeconde);
            if (g == 0)
                continue;
            const std::string texte = std::string(NomVaEtVient(genre)) + " crowd";
            // By the logins' time (from outside, as a tester times them), by the controller's answer
            // times of their steps (less its clients' own waits for a core), and by the median
            // login's answer times (what the median login of a round waits).
            struct Figure
            {
                std::vector<double> Mesure::*Valeurs;
                const char* Quoi;
                const char* Suffixe;
            };
            for (const Figure f :
                 {Figure{&Mesure::Durees, "the mean login", ""},
                  Figure{&Mesure::Reponses, "the controller's answer times of the mean login", "_answers"},
                  Figure{&Mesure::ReponsesMedianes, "the controller's answer times of the median login",
                         "_median_login_answers"}}) {
                const std::vector<double>& valeurs = mesure.*f.Valeurs;
                const std::vector<double>& valeursBase = base.*f.Valeurs;
                const std::vector<double> ratios = ratiosParTour(valeurs, valeursBase);
                const bool echec = mesure.Echec || base.Echec;
                const double ratio = echec ? 0 : ratios[ratios.size() / 2];
                const std::string quoi = f.Quoi;
                const std::string suffixe = f.Suffixe;
                Ligne(nom + "_round_ratio" + suffixe + "_least", ratios.front(),
                      "x the idle crowd's of the same round");
                Ligne(nom + "_round_ratio" + suffixe + "_most", ratios.back(), "x the idle crowd's of the same round");
                Ratio(quoi + " under the " + texte + " / under the idle crowd, " + ASuffixe + " (median of the rounds)",
                      ratio);
                Cible(quoi + " under the " + texte + " take <= 1.5x the idle crowd's, " + ASuffixe,
                      ratio > 0 && ratio <= 1.5);
            }
            // The slow logins too: the 90th centile of every round's logins together.
            const double p90 = centile(mesure.TousReponses, 0.9);
            const double p90Base = centile(base.TousReponses, 0.9);
            Ratio("the controller's answer times of the 90th centile login under the " + texte +
                      " / under the idle crowd, " + ASuffixe,
                  p90 > 0 && p90Base > 0 ? p90 / p90Base : 0);
            // What the crowd's frames cost the loop beyond its connections, less subject than the
            // logins to what else runs on the machine.
            Ratio("loop cpu under the " + texte + " / under the idle crowd, " + ASuffixe,
                  boucleBase > 0 ? boucle / boucleBase : 0);
            Ratio("controller cpu under the " + texte + " / under the idle crowd, " + ASuffixe,
                  processeurBase > 0 ? processeur / processeurBase : 0);
            if (pleins == AGenres.end() || genre == GenreVaEtVient::AppelsPleins)
                continue;
            const Mesure& plein = mesures[size_t(pleins - AGenres.begin())];
            const double processeurPlein = plein.Processeur / plein.Secondes * 100;
            const double bouclePlein = plein.Boucle / plein.Secondes / 10;
            const auto ratioPlein = [&](const std::vector<double>& AMesure, const std::vector<double>& APlein) {
                const std::vector<double> ratios = ratiosParTour(AMesure, APlein);
                return mesure.Echec || plein.Echec ? 0 : ratios[ratios.size() / 2];
            };
            Ratio("the mean login under the " + texte + " / under the plain_calls crowd, " + ASuffixe +
                      " (median of the rounds)",
                  ratioPlein(mesure.Durees, plein.Durees));
            Ratio("the controller's answer times of the mean login under the " + texte +
                      " / under the plain_calls crowd, " + ASuffixe + " (median of the rounds)",
                  ratioPlein(mesure.Reponses, plein.Reponses));
            Ratio("loop cpu under the " + texte + " / under the plain_calls crowd, " + ASuffixe,
                  bouclePlein > 0 ? boucle / bouclePlein : 0);
            Ratio("controller cpu under the " + texte + " / under the plain_calls crowd, " + ASuffixe,
                  processeurPlein > 0 ? processeur / processeurPlein : 0);
        }
        ++reseau;
    };
    foules({GenreVaEtVient::Muette, GenreVaEtVient::Appels, GenreVaEtVient::DemandesHote}, 1700, 1000, 500,
           "1700_per_s");
    // Calls that unpack to 64 MiB each, four a connection (within its refusals), from one address
    // at a slow and a faster rate, and from a thousand.
    struct Bombes
    {
        double ParSeconde;
        int Adresses;
        const char* Suffixe;
    };
    for (const Bombes b : {Bombes{0.5, 1, "1_address_0.5_per_s"}, Bombes{5, 1, "1_address_5_per_s"},
                           Bombes{1, 1000, "1000_addresses_1_per_s"}, Bombes{5, 1000, "1000_addresses_5_per_s"}})
        foules({GenreVaEtVient::Muette, GenreVaEtVient::Bombes}, b.ParSeconde, b.Adresses, 500, b.Suffixe);
    // What the bombs cost the controller beside calls of random bytes as long on the wire, both
    // against the idle crowd.
    foules({GenreVaEtVient::Muette, GenreVaEtVient::AppelsPleins, GenreVaEtVient::Bombes}, 200, 1000, 500,
           "1000_addresses_200_per_s");
    // 63 heartbeats a connection (within a connection's own bound of 64 frames), each connection
    // staying 0.1 to 0.3 s. At 7,000 connections a second from a thousand addresses, 441 frames a
    // second an address: within its address's allowance (512 a second). At 7,000 a second from
    // one address, and at 12,000 a second from a thousand (756 frames a second an address), past
    // it once its burst is spent. Every shape is far past the loop's allowance (8,192 a second).
    for (const auto& [adresses, parSeconde] : {std::pair{1, 7000}, std::pair{1000, 7000}, std::pair{1000, 12000}})
        foules({GenreVaEtVient::Muette, GenreVaEtVient::Battements}, parSeconde, adresses, 100,
               std::to_string(adresses) + (adresses == 1 ? "_address_" : "_addresses_") + std::to_string(parSeconde) +
                   "_per_s");
    // Host records that unpack to 10,240 bytes each, 16 a connection (the first 16 frames of a
    // connection were once outside the loop's allowance).
    foules({GenreVaEtVient::Muette, GenreVaEtVient::GrandsHotes}, 7000, 1000, 100, "1000_addresses_7000_per_s");
    if (!GFouleSeule.empty())
        return;
    LoginsCalmesAcoteDesFoules(controleur, utilisateur, reseau);
    DatagrammesDeTramesMinuscules(controleur);
    if (AFoulesSeules)
        return;
    std::vector<double> calmes;
    for (int r = 0; r < 5; ++r)
        calmes.push_back(DixLogins(controleur.PortTcp, 0, utilisateur));
    std::sort(calmes.begin(), calmes.end());
    const double calme = calmes[calmes.size() / 2];
    Ligne("work_quiet_10_logins", calme, "ms (10 logins, no round trip, median)");
    struct Flux
    {
        int Connexions;
        bool Revenir;
    };
    for (const Flux f : {Flux{1, false}, Flux{4, false}, Flux{4, true}}) {
        const double duree = ARapide ? 2.0 : 4.0;
        TFluxDemandesHote flux(controleur.PortTcp, f.Connexions, f.Revenir);
        std::vector<double> durees;
        const auto debut = Horloge::now();
        while (Secondes(Horloge::now() - debut) < duree)
            durees.push_back(DixLogins(controleur.PortTcp, 0, utilisateur));
        flux.Arreter();
        std::sort(durees.begin(), durees.end());
        const double mediane = durees[durees.size() / 2];
        const std::string texte = std::to_string(f.Connexions) + " host request streams" +
                                  (f.Revenir ? " that open again at once when closed" : "");
        const std::string nom = "work_host_request_stream_" + std::to_string(f.Connexions) + "_connections" +
                                (f.Revenir ? "_reopening" : "");
        Ligne(nom + "_10_logins", mediane, "ms (10 logins, no round trip, median)");
        Ligne(nom + "_closed", double(flux.Fermetures()), "times a streaming connection was closed");
        Ligne(nom + "_longest_open", flux.PlusLongMs(), "ms (the longest a streaming connection stayed)");
        Ratio("10 logins beside " + texte + " / quiet", calme > 0 ? mediane / calme : 0);
        Cible("a host request stream is closed within a second (" + texte + ")",
              flux.Fermetures() > 0 && flux.PlusLongMs() <= 1000);
        // Opening again at once makes it a flood of connections, which the black list and the
        // places bound, not this.
        if (!f.Revenir)
            Cible("10 logins beside " + texte + " take <= 2x quiet", calme > 0 && mediane > 0 && mediane <= 2 * calme);
    }
    DatagrammesGonfles(controleur, utilisateur, ARapide);
    GrandeTrameRendue(controleur, utilisateur);
    GrandesTrames(controleur, utilisateur, ARapide);
    TramesPartiellesRendues(controleur);
}

// Legitimate logins (a 50 ms round trip, and none) while each kind of crowd floods a controller
// whose start raised its soft descriptor limit (1,024) to the hard one (4,096), and while each
// floods one held at 256 both ways; against the same logins alone on the same controller. Then
// the controller's resident memory once the calls flood has gone.
void Attaques(bool ARapide)
{
    constexpr double MiB = 1024.0 * 1024.0;
    const int duree = ARapide ? 2000 : 4000;
    struct Limite
    {
        const char* Nom;
        const char* Texte;
    };
    for (const Limite limite : {Limite{"nofile_1024_4096", "1024:4096"}, Limite{"nofile_256", "256:256"}}) {
        GLimiteDescripteursEnfant = limite.Texte;
        TControleurEnfant controleur;
        GLimiteDescripteursEnfant.clear();
        for (const int rtt : {50, 0}) {
            const std::string suffixe = std::string(limite.Nom) + "_rtt" + std::to_string(rtt) + "ms";
            TypeLoginsSousAttaque seules{};
            for (const GenreFoule genre : {GenreFoule::Aucune, GenreFoule::Muette, GenreFoule::Hote,
                                           GenreFoule::Identification, GenreFoule::AppelsSansLire}) {
                const double memoireAvant = controleur.Memoire();
                TFoule foule(genre, controleur.PortTcp, genre == GenreFoule::AppelsSansLire ? 1 : 3);
                // The crowd takes its places first.
                std::this_thread::sleep_for(std::chrono::milliseconds(genre == GenreFoule::Aucune ? 0 : 1500));
                const TypeLoginsSousAttaque r = LoginsSousAttaque(controleur.PortTcp, 4, duree, rtt);
                const int64_t ouvertes = foule.Ouvertes();
                foule.Arreter();
                if (genre == GenreFoule::Aucune)
                    seules = r;
                const std::string nom = std::string("attack_") + NomFoule(genre) + "_" + suffixe;
                Ligne(nom + "_logins", r.ParSeconde, "logins/s");
                const std::string sur = "in 10 (of " + std::to_string(r.Tentees) + " tried)";
                Ligne(nom + "_succeeded", r.Tentees > 0 ? 10.0 * double(r.Reussies) / double(r.Tentees) : 0,
                      sur.c_str());
                Ligne(nom + "_longest", r.PlusLongueMs, "ms (the longest successful login)");
                if (genre != GenreFoule::Aucune) {
                    Ligne(nom + "_crowd", double(ouvertes), "connections opened by the crowd");
                    Ratio("logins/s under " + std::string(NomFoule(genre)) + " / alone, " + suffixe,
                          seules.ParSeconde > 0 ? r.ParSeconde / seules.ParSeconde : 0);
                    if (rtt == 50 && std::string(limite.Nom) == "nofile_1024_4096")
                        Cible("logins at 50 ms succeed >= 8 in 10 under " + std::string(NomFoule(genre)) +
                                  " (hard limit 4,096)",
                              r.Tentees > 0 && 10 * r.Reussies >= 8 * r.Tentees);
                }
                if (genre == GenreFoule::AppelsSansLire) {
                    // Its connections gone (closed by the crowd or the identification delay), the
                    // sweep gives their buffers back.
                    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
                    Ligne(nom + "_rss_before", memoireAvant / MiB, "MiB (the controller, before the flood)");
                    Ligne(nom + "_rss_after", controleur.Memoire() / MiB, "MiB (the controller, 2.5 s after it)");
                }
            }
        }
    }
}

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--serveur") == 0)
        return ServeurEnfant(argc, argv);
    bool rapide = false;
    int repetitions = 3;
    std::string seulement;
    std::string autreProgramme;
    std::string programmeLivre = ORV_PROGRAMME_CONTROLEUR;
    std::string autreProgrammeLivre;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rapide") == 0)
            rapide = true;
        else if (std::strcmp(argv[i], "--seulement") == 0 && i + 1 < argc)
            seulement = argv[++i];
        else if (std::strcmp(argv[i], "--appels") == 0)
            seulement = "appels";
        else if (std::strcmp(argv[i], "--serveur-de") == 0 && i + 1 < argc)
            autreProgramme = argv[++i];
        else if (std::strcmp(argv[i], "--programme") == 0 && i + 1 < argc)
            programmeLivre = argv[++i];
        else if (std::strcmp(argv[i], "--programme-de") == 0 && i + 1 < argc)
            autreProgrammeLivre = argv[++i];
        else if (std::strcmp(argv[i], "--utilisateurs") == 0 && i + 1 < argc)
            GUtilisateursGrandeBase = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--foule") == 0 && i + 1 < argc)
            GFouleSeule = argv[++i];
        else if (std::strcmp(argv[i], "--repetitions") == 0 && i + 1 < argc)
            repetitions = std::max(1, std::atoi(argv[++i]));
        else if (std::strncmp(argv[i], "--benchmark", 11) == 0)
            continue; // scripts/bench passes the benchmark library's options to every program
        else
            Echec(std::string("unknown option ") + argv[i] +
                  " (--rapide, --repetitions N, --seulement ROW, --serveur-de PROGRAM, --programme PROGRAM,"
                  " --programme-de PROGRAM, --utilisateurs N)");
    }
    ::signal(SIGPIPE, SIG_IGN);
    c::GarderMemoireLiberee();
    // The peers store their small messages as the controller does: deflating each call's request
    // cost the load generator more than the controller spent on the whole call.
    p::DefinirSeuilStockage(TailleMaxMessageStocke);
    const rlim_t descripteurs = LeverLimiteDescripteurs();
    TControleurEnfant controleur;
    TServeurEcho echo;
    echo.Demarrer();
    TBanc banc{controleur, echo, repetitions, rapide, descripteurs};
    std::printf("controller pid %d, port %u; medians of %d runs, measure and baseline alternated\n",
                int(controleur.Pid), unsigned(controleur.PortTcp), repetitions);
    std::fflush(stdout);
    const auto garder = [&seulement](const char* APartie) { return seulement.empty() || seulement == APartie; };
    // The anchor in a folder of its own, on the loopback, stopped by its process number.
    std::unique_ptr<TAncreSlapd> slapd;
    QTemporaryDir dossierSlapd;
    if (!garder("logins") && !garder("demarrage") && !garder("modifiernom") && !garder("concurrence") &&
        !garder("nonvus"))
        std::printf("slapd rows: not run (--seulement %s)\n", seulement.c_str());
    else if (!TAncreSlapd::Disponible())
        std::printf("slapd rows: skipped, slapd and slapadd are not there (Debian's slapd package)\n");
    else if (!dossierSlapd.isValid())
        Echec("no temporary folder for slapd");
    else {
        slapd = std::make_unique<TAncreSlapd>();
        try {
            const double premier = slapd->Demarrer(dossierSlapd.path().toStdString(), GUtilisateursGrandeBase);
            std::printf("slapd pid %d, port %u, %d users; first start to first bind %.1f ms\n", slapd->Pid(),
                        unsigned(slapd->Port()), GUtilisateursGrandeBase, premier * 1000);
        } catch (const std::exception& e) {
            Echec(e.what());
        }
        banc.Slapd = slapd.get();
        GSlapd = slapd.get();
    }
    std::unique_ptr<TControleurEnfant> grand;
    if (!rapide && (garder("logins") || garder("demarrage") || garder("nonvus") || garder("concurrence"))) {
        grand = std::make_unique<TControleurEnfant>(GUtilisateursGrandeBase);
        banc.Grand = grand.get();
    }
    if (garder("memoire"))
        banc.Memoire();
    // Not in a whole run: the rows of the start give the memory there; alone, it compares.
    if (seulement == "memoirebase")
        banc.MemoireBase(autreProgramme, programmeLivre, autreProgrammeLivre);
    if (garder("logins"))
        banc.Logins();
    if (garder("nonvus"))
        banc.NonVus();
    if (garder("demarrage"))
        banc.Demarrage();
    if (garder("appels"))
        banc.AppelsEcho();
    if (garder("modifiernom"))
        banc.ModifierNom();
    if (garder("concurrence"))
        banc.Concurrence();
    if (garder("diffusion"))
        banc.Diffusion();
    if (garder("pair"))
        banc.CodecPair();
    if (!rapide && garder("compactage"))
        banc.Compactage();
    // Run only when named: it holds 15,000 connections.
    if (seulement == "connexions_au_repos")
        banc.ConnexionsAuRepos();
    // Run only when named: it starts controllers of its own under their own limits.
    // foules_travail: its crowds and datagrams alone.
    if (seulement == "attaques" || seulement == "attaques_travail" || seulement == "foules_travail")
        TravailAvantAuthentification(rapide, seulement == "foules_travail");
    // Run only when named: bursts from addresses that come back once forgotten.
    if (seulement == "rafales_adresses")
        RafalesDAdressesOubliees(rapide);
    // Run only when named: presence requests over UDP from newcomers once the table is full.
    if (seulement == "presences_udp")
        PresencesUdp();
    // Run only when named: a crowd from a great many addresses, then logins once it has gone.
    if (seulement == "multitude_adresses")
        MultitudeDAdresses(rapide);
    // Run only when named: a quiet client's logins beside crowds of each shape, and a thousand
    // programs opened at once.
    if (seulement == "logins_calmes") {
        GLimiteDescripteursEnfant = "1024:4096";
        TControleurEnfant controleurFoules;
        GLimiteDescripteursEnfant.clear();
        int utilisateur = 0, reseau = 40;
        LoginsCalmesAcoteDesFoules(controleurFoules, utilisateur, reseau);
    }
    // Run only when named: the decoding workers shared between users, and the memory after
    // several large senders.
    if (seulement == "partage_decodages") {
        int utilisateur = 10;
        PartageDecodages(controleur, utilisateur, rapide);
    }
    // Run only when named: several senders of 199 MiB frames at once.
    if (seulement == "grandes_trames_simultanees") {
        GrandesTramesSimultanees(controleur, rapide);
        GrandesTramesEnPause(controleur);
        PetitesTramesRemplissantLeBudget(controleur);
    }
    // Its last shape alone: a sender beyond the budget that pauses near its end.
    if (seulement == "grandes_trames_en_pause")
        GrandesTramesEnPause(controleur);
    // Run only when named: several 199 MiB frames, then 199 MiB calls the controller reads whole.
    // grands_appels: the calls alone.
    if (seulement == "grandes_trames" || seulement == "grands_appels") {
        int utilisateur = 0;
        if (seulement == "grandes_trames")
            GrandesTrames(controleur, utilisateur, rapide);
        GrandAppelLisible(controleur, utilisateur, rapide);
        GrandAppelUtilisateurs(rapide);
        GrandImportUtilisateurs(rapide);
        GrandProfil();
    }
    if (seulement == "attaques")
        Attaques(rapide);
    return 0;
}
