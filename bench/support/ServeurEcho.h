#pragma once
// The baseline of the network benchmarks: a raw single-threaded epoll echo server on the
// loopback (TCP_NODELAY, every byte read sent straight back), with nothing of the protocol.
// Turned one pass at a time by the caller, or on a thread of its own.

#include <atomic>
#include <cstdint>
#include <thread>
#include <unordered_set>

class TServeurEcho
{
public:
    TServeurEcho();
    ~TServeurEcho();
    TServeurEcho(const TServeurEcho&) = delete;
    TServeurEcho& operator=(const TServeurEcho&) = delete;

    // One pass: waits up to ADelaiMs for readiness, accepts, echoes, closes what the clients
    // closed.
    void Passe(int ADelaiMs = 0);
    // From now on the passes run on a thread of the server's own, until it is destroyed.
    void Demarrer();

    uint16_t Port = 0;

private:
    int FEpoll = -1;
    int FEcoute = -1;
    std::unordered_set<int> FClients;
    std::atomic<bool> FArret{false};
    std::thread FThread;
};

// A blocking client socket on the loopback with TCP_NODELAY; -1 when the connection failed.
int ConnecterBoucleLocale(uint16_t APort);
