/*
 * Sends back to each loopback client whatever bytes it receives, and offers a helper that opens
 * such a client. The constructor leaves the server listening, so clients can connect before any
 * pass has run. Each pass then takes the ready sockets from one epoll set, accepting on the
 * listening one and echoing on the others. The set of open clients has no lock: once the server's
 * own thread runs, passes belong to it alone.
 */
#include "bench/support/ServeurEcho.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

TServeurEcho::TServeurEcho()
{
    FEpoll = epoll_create1(EPOLL_CLOEXEC);
    FEcoute = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int un = 1;
    setsockopt(FEcoute, SOL_SOCKET, SO_REUSEADDR, &un, sizeof(un));
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(FEcoute, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse));
    ::listen(FEcoute, SOMAXCONN);
    socklen_t taille = sizeof(adresse);
    // The address was bound with port 0, so the kernel chose a free one; it is read back here for
    // clients to connect to.
    getsockname(FEcoute, reinterpret_cast<sockaddr*>(&adresse), &taille);
    Port = ntohs(adresse.sin_port);
    epoll_event evenement{};
    evenement.events = EPOLLIN;
    evenement.data.fd = FEcoute;
    epoll_ctl(FEpoll, EPOLL_CTL_ADD, FEcoute, &evenement);
}

TServeurEcho::~TServeurEcho()
{
    // The thread leaves its loop within about one 50 ms wait. It must be joined before the sockets
    // are closed, since a pass uses them and the client set.
    FArret = true;
    if (FThread.joinable())
        FThread.join();
    for (int client : FClients)
        ::close(client);
    ::close(FEcoute);
    ::close(FEpoll);
}

void TServeurEcho::Demarrer()
{
    // A second call changes nothing while the thread exists.
    if (!FThread.joinable())
        FThread = std::thread([this] {
            while (!FArret)
                Passe(50);
        });
}

void TServeurEcho::Passe(int ADelaiMs)
{
    epoll_event evenements[256];
    const int n = epoll_wait(FEpoll, evenements, 256, ADelaiMs);
    char bloc[16384];
    for (int i = 0; i < n; ++i) {
        const int handle = evenements[i].data.fd;
        if (handle == FEcoute) {
            int client;
            // Accepts until none is pending, so one event can bring in several clients.
            while ((client = ::accept4(FEcoute, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0) {
                const int un = 1;
                setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &un, sizeof(un));
                epoll_event evenement{};
                evenement.events = EPOLLIN;
                evenement.data.fd = client;
                epoll_ctl(FEpoll, EPOLL_CTL_ADD, client, &evenement);
                FClients.insert(client);
            }
            continue;
        }
        // One read per ready client and pass: of 20000 waiting bytes, at most 16384 are taken, and
        // epoll, being level-triggered, reports the rest at the next pass.
        const ssize_t lu = ::recv(handle, bloc, sizeof(bloc), MSG_DONTWAIT);
        if (lu > 0)
            ::send(handle, bloc, size_t(lu), MSG_NOSIGNAL);
        else if (lu == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            // A closed client would otherwise stay readable and be read again at every pass.
            epoll_ctl(FEpoll, EPOLL_CTL_DEL, handle, nullptr);
            ::close(handle);
            // The kernel may give the closed number to a later socket, so it must not stay in the
            // set that the destructor closes.
            FClients.erase(handle);
        }
    }
}

int ConnecterBoucleLocale(uint16_t APort)
{
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(APort);
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(handle, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse)) != 0) {
        ::close(handle);
        return -1;
    }
    const int un = 1;
    setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &un, sizeof(un));
    return handle;
}
