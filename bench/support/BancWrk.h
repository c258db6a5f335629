#pragma once
// What the HTTP benchmarks share: their options, the pinning of a process to cores, a run of wrk
// (two threads, 16 keep-alive connections, on cores 1 and 2) read back, and the median of runs.
// A failure ends the benchmark: what would follow would measure nothing.

#include <fcntl.h>
#include <sched.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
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
};

// --rapide (one short run), --repetitions N, --duree S; the benchmark library's options, which
// scripts/bench passes to every program, are passed over.
inline TOptions LireOptions(const char* AProgramme, int argc, char** argv)
{
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rapide") == 0) {
            o.Repetitions = 1;
            o.Duree = 2;
        } else if (std::strcmp(argv[i], "--repetitions") == 0 && i + 1 < argc) {
            o.Repetitions = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--duree") == 0 && i + 1 < argc) {
            o.Duree = std::max(1, std::atoi(argv[++i]));
        } else if (std::strncmp(argv[i], "--benchmark", 11) == 0) {
            continue;
        } else {
            Echec(AProgramme, std::string("unknown option ") + argv[i] + " (--rapide, --repetitions N, --duree S)");
        }
    }
    return o;
}

// Cores this machine lacks are left out; with none left, the process stays where it was.
inline void Epingler(pid_t APid, std::initializer_list<int> ACoeurs)
{
    cpu_set_t ensemble;
    CPU_ZERO(&ensemble);
    const int nombre = int(std::thread::hardware_concurrency());
    for (int c : ACoeurs)
        if (c < nombre)
            CPU_SET(c, &ensemble);
    if (CPU_COUNT(&ensemble) > 0)
        ::sched_setaffinity(APid, sizeof(ensemble), &ensemble);
}

struct TMesure
{
    double RequetesParSeconde = 0;
    std::string Latence99;
};

inline TMesure Wrk(const char* AProgramme, const std::string& AUrl, int ADuree)
{
    const std::string sortie = std::string("/tmp/orv-") + AProgramme + "-wrk-" + std::to_string(::getpid()) + ".txt";
    // What this program printed must not be printed again by the child's stdio.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        Epingler(0, {1, 2});
        const int fd = ::open(sortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        const std::string d = "-d" + std::to_string(ADuree) + "s";
        ::execl("/usr/bin/wrk", "wrk", "-t2", "-c16", d.c_str(), "--latency", AUrl.c_str(), nullptr);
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
    if (!WIFEXITED(statut) || WEXITSTATUS(statut) != 0)
        Echec(AProgramme, "wrk failed: " + texte);
    if (texte.find("Non-2xx") != std::string::npos || texte.find("Socket errors") != std::string::npos)
        Echec(AProgramme, "wrk saw errors: " + texte);
    TMesure m;
    std::smatch trouve;
    if (std::regex_search(texte, trouve, std::regex(R"(Requests/sec:\s+([0-9.]+))")))
        m.RequetesParSeconde = std::stod(trouve[1]);
    if (std::regex_search(texte, trouve, std::regex(R"(99%\s+(\S+))")))
        m.Latence99 = trouve[1];
    return m;
}

inline double Mediane(std::vector<double> AValeurs)
{
    std::sort(AValeurs.begin(), AValeurs.end());
    return AValeurs[AValeurs.size() / 2];
}

} // namespace orv::banc_wrk
