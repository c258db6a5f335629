#pragma once
// What the HTTP benchmarks share: their options, the pinning of a process to cores, a run of wrk
// (two threads, 16 keep-alive connections, on the benchmark's cores 1 and 2) read back,
// nginx-light as the baseline, and the median of runs. The benchmark's cores are numbered within
// those it was started on (Coeur): under `taskset -c 0,1` everything runs on cores 0 and 1.
// A failure ends the benchmark: what would follow would measure nothing.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace orv::banc_wrk {

[[noreturn]] inline void Echec(const char* AProgramme, const std::string& AMessage)
{
    std::fprintf(stderr, "%s: %s\n", AProgramme, AMessage.c_str());
    std::exit(1);
}

struct TOptions
{
    int Repetitions = 3;
    int Duree = 5; // seconds per run
    // Whether they were given (--rapide gives both): a program may have other defaults for some parts.
    bool RepetitionsDonnees = false;
    bool DureeDonnee = false;
    // The parts to run, as the program names them; empty: all.
    std::vector<std::string> Seulement;
    // The allocator's arenas left as the system sets them (the in-process controller's benchmarks).
    bool ArenesLibres = false;
    bool Partie(const std::string& ANom) const
    {
        return Seulement.empty() || std::find(Seulement.begin(), Seulement.end(), ANom) != Seulement.end();
    }
};

// --rapide (one short run), --repetitions N, --duree S, --seulement PART (repeatable),
// --arenes-libres; the benchmark library's options, which scripts/bench passes to every program,
// are passed over.
inline TOptions LireOptions(const char* AProgramme, int argc, char** argv)
{
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rapide") == 0) {
            o.Repetitions = 1;
            o.Duree = 2;
            o.RepetitionsDonnees = o.DureeDonnee = true;
        } else if (std::strcmp(argv[i], "--repetitions") == 0 && i + 1 < argc) {
            o.Repetitions = std::max(1, std::atoi(argv[++i]));
            o.RepetitionsDonnees = true;
        } else if (std::strcmp(argv[i], "--duree") == 0 && i + 1 < argc) {
            o.Duree = std::max(1, std::atoi(argv[++i]));
            o.DureeDonnee = true;
        } else if (std::strcmp(argv[i], "--seulement") == 0 && i + 1 < argc) {
            o.Seulement.emplace_back(argv[++i]);
        } else if (std::strcmp(argv[i], "--arenes-libres") == 0) {
            o.ArenesLibres = true;
        } else if (std::strncmp(argv[i], "--benchmark", 11) == 0) {
            continue;
        } else {
            Echec(AProgramme, std::string("unknown option ") + argv[i] + " (--rapide, --repetitions N, --duree S, --seulement PART, --arenes-libres)");
        }
    }
    return o;
}

// The cores the benchmark was started on (an outer taskset, or every core), read before any
// pinning of its own: the benchmark's core numbers are places in this set, so that a benchmark
// given two cores runs the controller, its clients and nginx on those two only.
inline const std::vector<int>& CoeursDonnes()
{
    static const std::vector<int> coeurs = [] {
        std::vector<int> r;
        cpu_set_t ensemble;
        CPU_ZERO(&ensemble);
        if (::sched_getaffinity(0, sizeof(ensemble), &ensemble) == 0)
            for (int c = 0; c < CPU_SETSIZE; ++c)
                if (CPU_ISSET(c, &ensemble))
                    r.push_back(c);
        if (r.empty())
            for (unsigned c = 0; c < std::max(1U, std::thread::hardware_concurrency()); ++c)
                r.push_back(int(c));
        return r;
    }();
    return coeurs;
}
// Read at the program's start, before main pins anything.
inline const bool CoeursDonnesLus = !CoeursDonnes().empty();

// The benchmark's core ANumero: that place in the cores given, round again past their number
// (with cores 0 and 1 given, 0 and 3 are 0 and 1, and 1 and 2 are 1 and 0).
inline int Coeur(int ANumero)
{
    const std::vector<int>& coeurs = CoeursDonnes();
    return coeurs[std::size_t(ANumero) % coeurs.size()];
}

// The benchmark's cores ACoeurs, each read by Coeur.
inline void Epingler(pid_t APid, std::initializer_list<int> ACoeurs)
{
    cpu_set_t ensemble;
    CPU_ZERO(&ensemble);
    for (int c : ACoeurs)
        CPU_SET(Coeur(c), &ensemble);
    ::sched_setaffinity(APid, sizeof(ensemble), &ensemble);
}

// Back on every core the benchmark was given.
inline void EpinglerSurCoeursDonnes(pid_t APid)
{
    cpu_set_t ensemble;
    CPU_ZERO(&ensemble);
    for (int c : CoeursDonnes())
        CPU_SET(c, &ensemble);
    ::sched_setaffinity(APid, sizeof(ensemble), &ensemble);
}

// The benchmark's cores ACoeurs as the machine numbers them, for its messages: "0,1".
inline std::string NomsCoeurs(std::initializer_list<int> ACoeurs)
{
    std::vector<int> reels;
    for (int c : ACoeurs)
        reels.push_back(Coeur(c));
    std::sort(reels.begin(), reels.end());
    reels.erase(std::unique(reels.begin(), reels.end()), reels.end());
    std::string r;
    for (int c : reels)
        r += (r.empty() ? "" : ",") + std::to_string(c);
    return r;
}

struct TMesure
{
    double RequetesParSeconde = 0;
    std::string Latence99;
};

// What a run of wrk may change: its connections, a Lua script, and whether socket errors (of
// connections the server closes) are counted rather than fatal; an answer other than 2xx always is.
struct TAppelWrk
{
    int Connexions = 16;
    std::string Script;
    bool ErreursSocketAdmises = false;
};

inline TMesure Wrk(const char* AProgramme, const std::string& AUrl, int ADuree, const TAppelWrk& AAppel = {})
{
    const std::string base = std::string("/tmp/orv-") + AProgramme + "-wrk-" + std::to_string(::getpid());
    const std::string sortie = base + ".txt", script = base + ".lua";
    if (!AAppel.Script.empty())
        if (FILE* f = std::fopen(script.c_str(), "w")) {
            std::fwrite(AAppel.Script.data(), 1, AAppel.Script.size(), f);
            std::fclose(f);
        }
    // What this program printed must not be printed again by the child's stdio.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        Epingler(0, {1, 2});
        const int fd = ::open(sortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        const std::string d = "-d" + std::to_string(ADuree) + "s", cx = "-c" + std::to_string(AAppel.Connexions);
        if (AAppel.Script.empty())
            ::execl("/usr/bin/wrk", "wrk", "-t2", cx.c_str(), d.c_str(), "--latency", AUrl.c_str(), nullptr);
        else
            ::execl("/usr/bin/wrk", "wrk", "-t2", cx.c_str(), d.c_str(), "--latency", "-s", script.c_str(),
                    AUrl.c_str(), nullptr);
        ::_exit(127);
    }
    int statut = 0;
    ::waitpid(pid, &statut, 0);
    std::string texte;
    if (FILE* f = std::fopen(sortie.c_str(), "r")) {
        char tampon[4096];
        std::size_t n;
        while ((n = std::fread(tampon, 1, sizeof(tampon), f)) > 0)
            texte.append(tampon, n);
        std::fclose(f);
    }
    ::unlink(sortie.c_str());
    if (!AAppel.Script.empty())
        ::unlink(script.c_str());
    if (!WIFEXITED(statut) || WEXITSTATUS(statut) != 0)
        Echec(AProgramme, "wrk failed: " + texte);
    if (texte.find("Non-2xx") != std::string::npos)
        Echec(AProgramme, "wrk saw answers other than 2xx: " + texte);
    if (!AAppel.ErreursSocketAdmises && texte.find("Socket errors") != std::string::npos)
        Echec(AProgramme, "wrk saw errors: " + texte);
    TMesure m;
    std::smatch trouve;
    if (std::regex_search(texte, trouve, std::regex(R"(Requests/sec:\s+([0-9.]+))")))
        m.RequetesParSeconde = std::stod(trouve[1]);
    if (std::regex_search(texte, trouve, std::regex(R"(99%\s+(\S+))")))
        m.Latence99 = trouve[1];
    return m;
}

inline bool PortOuvert(uint16_t APort)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(APort);
    const bool ouvert = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    ::close(s);
    return ouvert;
}

inline std::string LireFichier(const std::string& AChemin)
{
    std::ifstream f(AChemin, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// nginx-light, one process pinned to ACoeurs, in a temporary folder of its own and ended by its
// process id: it serves APage as log.html under the administration's root, with AEmplacements
// (location blocks) in its server; keep-alive as asked.
class TNginx
{
public:
    TNginx(const char* AProgramme, const std::string& APage, uint16_t APort, std::initializer_list<int> ACoeurs,
           bool AKeepAlive = true, const std::string& AEmplacements = {})
    {
        std::string modele = std::string("/tmp/orv-") + AProgramme + "-nginx-XXXXXX";
        if (!::mkdtemp(modele.data()))
            Echec(AProgramme, "no temporary folder");
        FDossier = modele;
        std::string chemin = FDossier + "/www";
        ::mkdir(chemin.c_str(), 0700);
        for (const char* d : {"/ov", "/administration", "/controleur"}) {
            chemin += d;
            ::mkdir(chemin.c_str(), 0700);
        }
        ::mkdir((FDossier + "/tmp").c_str(), 0700);
        std::ofstream(chemin + "/log.html", std::ios::binary) << APage;
        std::ofstream(FDossier + "/nginx.conf")
            << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << FDossier << "/nginx.pid;\n"
            << "error_log " << FDossier << "/error.log;\n"
            << "events { worker_connections 1024; }\n"
            << "http {\n  access_log off;\n  default_type text/html;\n"
            << "  client_body_temp_path " << FDossier << "/tmp/body;\n"
            << "  proxy_temp_path " << FDossier << "/tmp/proxy;\n"
            << "  fastcgi_temp_path " << FDossier << "/tmp/fastcgi;\n"
            << "  uwsgi_temp_path " << FDossier << "/tmp/uwsgi;\n"
            << "  scgi_temp_path " << FDossier << "/tmp/scgi;\n"
            << "  keepalive_requests 1000000;\n  keepalive_timeout " << (AKeepAlive ? "75" : "0") << ";\n"
            << "  server {\n    listen 127.0.0.1:" << APort << ";\n    root " << FDossier << "/www;\n"
            << AEmplacements << "  }\n}\n";
        std::fflush(nullptr);
        FPid = ::fork();
        if (FPid == 0) {
            Epingler(0, ACoeurs);
            const int fd = ::open((FDossier + "/sortie.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::execl("/usr/sbin/nginx", "nginx", "-p", FDossier.c_str(), "-c", (FDossier + "/nginx.conf").c_str(),
                    nullptr);
            ::_exit(127);
        }
        for (int i = 0; i < 500 && !PortOuvert(APort); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!PortOuvert(APort))
            Echec(AProgramme, "nginx did not start: " + LireFichier(FDossier + "/sortie.txt") +
                                  LireFichier(FDossier + "/error.log"));
    }
    ~TNginx()
    {
        if (FPid > 0) {
            ::kill(FPid, SIGTERM);
            ::waitpid(FPid, nullptr, 0);
        }
        std::error_code ignore;
        std::filesystem::remove_all(FDossier, ignore);
    }
    TNginx(const TNginx&) = delete;
    TNginx& operator=(const TNginx&) = delete;

private:
    std::string FDossier;
    pid_t FPid = -1;
};

// 0 for no values.
inline double Mediane(std::vector<double> AValeurs)
{
    if (AValeurs.empty())
        return 0;
    std::sort(AValeurs.begin(), AValeurs.end());
    return AValeurs[AValeurs.size() / 2];
}

} // namespace orv::banc_wrk
