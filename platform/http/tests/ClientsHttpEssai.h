#pragma once
// The clients of the listener's tests: curl, Debian's, and other client programs run as child
// processes without a shell, and a raw socket for what curl will not send (malformed requests,
// silences, half requests).

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace orv::essai {

struct TypeSortieCurl
{
    int Code = -1;       // curl's exit status
    std::string Sortie;  // its standard output
    std::string Erreurs; // its standard error (the -v trace)
};

inline std::string LireToutDescripteur(int ADescripteur)
{
    std::string r;
    char tampon[65536];
    for (;;) {
        const ssize_t n = ::read(ADescripteur, tampon, sizeof(tampon));
        if (n > 0)
            r.append(tampon, std::size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    return r;
}

// Runs AExecutable (AArguments begin with its argv[0]) as a child without a shell. Its standard
// output and error go to files rather than pipes, so that a chatty child never blocks on a full
// pipe while the test waits for it; AErreursDansSortie puts both in Sortie.
inline TypeSortieCurl ExecuterEnfant(const char* AExecutable, std::vector<std::string> AArguments,
                                     bool AErreursDansSortie)
{
    TypeSortieCurl r;
    char modeleSortie[] = "/tmp/orv-enfant-sortie-XXXXXX";
    char modeleErreurs[] = "/tmp/orv-enfant-erreurs-XXXXXX";
    const int sortie = ::mkstemp(modeleSortie);
    if (sortie < 0)
        return r;
    ::unlink(modeleSortie);
    const int erreurs = AErreursDansSortie ? sortie : ::mkstemp(modeleErreurs);
    if (erreurs < 0) {
        ::close(sortie);
        return r;
    }
    if (!AErreursDansSortie)
        ::unlink(modeleErreurs);
    std::vector<char*> argv;
    for (auto& a : AArguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Spawned rather than forked: a fork copies the page tables of the sanitizers' shadow memory,
    // a tenth of a second of the system's time for each client a test runs.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, sortie, 1);
    ::posix_spawn_file_actions_adddup2(&actions, erreurs, 2);
    pid_t pid = -1;
    const int echec = ::posix_spawn(&pid, AExecutable, &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    int statut = 0;
    if (echec != 0)
        r.Code = 127;
    else if (::waitpid(pid, &statut, 0) == pid && WIFEXITED(statut))
        r.Code = WEXITSTATUS(statut);
    ::lseek(sortie, 0, SEEK_SET);
    r.Sortie = LireToutDescripteur(sortie);
    ::close(sortie);
    if (!AErreursDansSortie) {
        ::lseek(erreurs, 0, SEEK_SET);
        r.Erreurs = LireToutDescripteur(erreurs);
        ::close(erreurs);
    }
    return r;
}

// Runs /usr/bin/curl with these arguments (never more than 30 s).
inline TypeSortieCurl ExecuterCurl(std::vector<std::string> AArguments)
{
    AArguments.insert(AArguments.begin(), {"curl", "-sS", "--max-time", "30", "--noproxy", "*"});
    return ExecuterEnfant("/usr/bin/curl", std::move(AArguments), false);
}

// Runs a client program (no shell) with its output and errors together in Sortie; never more
// than 120 s, so that a client stuck on a server that never answers fails instead of hanging.
inline TypeSortieCurl ExecuterClientSousDelai(const std::string& AProgramme, std::vector<std::string> AArguments)
{
    AArguments.insert(AArguments.begin(), {"timeout", "120", AProgramme});
    return ExecuterEnfant("/usr/bin/timeout", std::move(AArguments), true);
}

// What Debian's Chromium, headless, makes of a page: its DOM (the standard output). Anything that
// is not the loopback goes to a proxy that does not exist, so the browser reaches nothing else.
// AProfil: a folder of the test's own for the browser's profile.
inline std::string DomChromium(const std::string& AProfil, const std::string& AUrl)
{
    return ExecuterClientSousDelai("/usr/bin/chromium",
                                   {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                                    "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                    "--disable-default-apps", "--disable-extensions", "--metrics-recording-only",
                                    "--proxy-server=http://127.0.0.1:9", "--proxy-bypass-list=127.0.0.1",
                                    "--user-data-dir=" + AProfil, "--dump-dom", AUrl})
        .Sortie;
}

// The socket of this process listening on APort, or -1: tests break it under the listener
// (shutdown of a listening socket makes the next accept fail as a broken socket would).
inline int DescripteurEcouteProcessus(uint16_t APort)
{
    for (int d = 0; d < 4096; ++d) {
        int ecoute = 0;
        socklen_t taille = sizeof(ecoute);
        if (::getsockopt(d, SOL_SOCKET, SO_ACCEPTCONN, &ecoute, &taille) != 0 || !ecoute)
            continue;
        sockaddr_storage adresse{};
        socklen_t longueur = sizeof(adresse);
        if (::getsockname(d, reinterpret_cast<sockaddr*>(&adresse), &longueur) != 0)
            continue;
        const uint16_t port = adresse.ss_family == AF_INET6
                                  ? ntohs(reinterpret_cast<const sockaddr_in6*>(&adresse)->sin6_port)
                                  : ntohs(reinterpret_cast<const sockaddr_in*>(&adresse)->sin_port);
        if (port == APort)
            return d;
    }
    return -1;
}

// A blocking TCP client on the loopback; every read gives up after 10 s.
class TClientBrut
{
public:
    // ASource: the IPv4 address the client sends from (another loopback address stands for
    // another machine); nil for the system's choice.
    explicit TClientBrut(uint16_t APort, bool AIPv6 = false, const char* ASource = nullptr)
    {
        FSocket = ::socket(AIPv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        timeval delai{10, 0};
        ::setsockopt(FSocket, SOL_SOCKET, SO_RCVTIMEO, &delai, sizeof(delai));
        if (ASource && !AIPv6) {
            sockaddr_in source{};
            source.sin_family = AF_INET;
            ::inet_pton(AF_INET, ASource, &source.sin_addr);
            ::bind(FSocket, reinterpret_cast<sockaddr*>(&source), sizeof(source));
        }
        if (AIPv6) {
            sockaddr_in6 a{};
            a.sin6_family = AF_INET6;
            a.sin6_addr = in6addr_loopback;
            a.sin6_port = htons(APort);
            Connecte = ::connect(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
        } else {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(APort);
            Connecte = ::connect(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
        }
    }
    ~TClientBrut() { ::close(FSocket); }
    TClientBrut(const TClientBrut&) = delete;
    TClientBrut& operator=(const TClientBrut&) = delete;

    bool Envoyer(const std::string& AOctets)
    {
        std::size_t fait = 0;
        while (fait < AOctets.size()) {
            const ssize_t n = ::send(FSocket, AOctets.data() + fait, AOctets.size() - fait, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            fait += std::size_t(n);
        }
        return true;
    }
    void FinirEnvoi() { ::shutdown(FSocket, SHUT_WR); }
    // Everything up to the server's end of the connection (or the read's time-out).
    std::string LireJusquALaFin()
    {
        std::string r;
        char tampon[8192];
        for (;;) {
            const ssize_t n = ::recv(FSocket, tampon, sizeof(tampon), 0);
            if (n > 0) {
                r.append(tampon, std::size_t(n));
                continue;
            }
            FinRecue = n == 0;
            break;
        }
        return r;
    }
    // At least ACompte bytes, or what came before the end.
    std::string LireAuMoins(std::size_t ACompte)
    {
        std::string r;
        char tampon[8192];
        while (r.size() < ACompte) {
            const ssize_t n = ::recv(FSocket, tampon, sizeof(tampon), 0);
            if (n <= 0) {
                FinRecue = n == 0;
                break;
            }
            r.append(tampon, std::size_t(n));
        }
        return r;
    }
    // One answer: its headers, then as many body bytes as its Content-Length says (none for an
    // answer to HEAD).
    std::string LireReponse(bool AAvecCorps = true)
    {
        std::string r;
        char c;
        while (r.find("\r\n\r\n") == std::string::npos) {
            if (::recv(FSocket, &c, 1, 0) != 1) {
                FinRecue = true;
                return r;
            }
            r += c;
        }
        const auto p = r.find("Content-Length: ");
        if (p != std::string::npos && AAvecCorps) {
            // Byte by byte: a following answer stays in the socket for the next read.
            const std::size_t longueur = std::stoul(r.substr(p + 16));
            for (std::size_t i = 0; i < longueur && ::recv(FSocket, &c, 1, 0) == 1; ++i)
                r += c;
        }
        return r;
    }

    // What has come so far, without waiting; FinRecue once the server's end has come.
    std::string LireDisponible()
    {
        std::string r;
        char tampon[8192];
        for (;;) {
            const ssize_t n = ::recv(FSocket, tampon, sizeof(tampon), MSG_DONTWAIT);
            if (n > 0) {
                r.append(tampon, std::size_t(n));
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                FinRecue = true;
            break;
        }
        return r;
    }

    bool Connecte = false;
    bool FinRecue = false;

private:
    int FSocket = -1;
};

} // namespace orv::essai
