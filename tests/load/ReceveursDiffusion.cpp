#include "tests/load/ReceveursDiffusion.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace orv::charge {

namespace {

// Room each peer starts with: a broadcast's frame is a few hundred bytes, and a read that fills
// the room grows it and reads again.
constexpr size_t PlaceInitialeRecu = 4096;
constexpr size_t TailleEnteteTrameRecue = 6;
constexpr int EvenementsParAttente = 64;
// The pause between two looks at a set once the round's frames are coming: what the clock may
// run past the last frame, at most (with the timer's slack).
constexpr long PauseReleveNs = 50000;

} // namespace

ReceveursDiffusion::ReceveursDiffusion(std::vector<std::unique_ptr<pair::PairProtocole>>& APairs, int AThreads)
    : FRecus(APairs.size()), FEquipe(APairs, AThreads)
{
    for (size_t i = 0; i < APairs.size(); ++i) {
        FRecus[i].Pair = APairs[i].get();
        FRecus[i].Tampon.resize(PlaceInitialeRecu);
    }
    for (size_t t = 0; t < FEquipe.NombreThreads(); ++t) {
        const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
        if (epoll < 0)
            throw std::runtime_error("epoll_create1");
        FEpolls.push_back(epoll);
        const auto [debut, fin] = EquipePairs::Part(FRecus.size(), FEquipe.NombreThreads(), t);
        for (size_t i = debut; i < fin; ++i) {
            const int descripteur = FRecus[i].Pair->Descripteur();
            if (descripteur < 0) {
                FRecus[i].Ferme = true;
                continue;
            }
            epoll_event evenement{};
            evenement.events = EPOLLIN;
            evenement.data.u64 = i;
            if (::epoll_ctl(epoll, EPOLL_CTL_ADD, descripteur, &evenement) != 0)
                throw std::runtime_error("epoll_ctl");
        }
    }
}

ReceveursDiffusion::~ReceveursDiffusion()
{
    FEquipe.Attendre();
    for (const int epoll : FEpolls)
        ::close(epoll);
}

void ReceveursDiffusion::Lancer(int ADelaiMs)
{
    FEquipe.Attendre();
    for (Recu& recu : FRecus)
        recu.Complet = false;
    FEquipe.LancerParParts([this, ADelaiMs](size_t AIndex, size_t ADebut, size_t AFin) {
        return Recevoir(FEpolls[AIndex], ADebut, AFin, ADelaiMs);
    });
}

int64_t ReceveursDiffusion::Attendre()
{
    return FEquipe.Attendre();
}

double ReceveursDiffusion::SecondesProcesseur()
{
    return FEquipe.SecondesProcesseur();
}

void ReceveursDiffusion::Remettre()
{
    FEquipe.Attendre();
    for (Recu& recu : FRecus) {
        if (recu.Tenu > 0)
            recu.Pair->Remettre(recu.Tampon.data(), recu.Tenu);
        recu.Tenu = 0;
    }
}

int64_t ReceveursDiffusion::Recevoir(int AEpoll, size_t ADebut, size_t AFin, int ADelaiMs)
{
    using Horloge = std::chrono::steady_clock;
    size_t restants = 0;
    for (size_t i = ADebut; i < AFin; ++i)
        if (!FRecus[i].Ferme)
            ++restants;
    const auto fin = Horloge::now() + std::chrono::milliseconds(ADelaiMs);
    epoll_event evenements[EvenementsParAttente];
    // The thread sleeps in its set until the round's first frame, then looks at it between short
    // pauses: on the loopback, the wake-up of a peer asleep in its set is paid by the sender's
    // own send, at every frame, which no remote client ever costs a server.
    bool releve = false;
    while (restants > 0) {
        const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - Horloge::now()).count();
        if (reste <= 0)
            break;
        const int n = ::epoll_wait(AEpoll, evenements, EvenementsParAttente, releve ? 0 : int(reste));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n == 0 && !releve))
            break;
        for (int e = 0; e < n; ++e) {
            Recu& recu = FRecus[size_t(evenements[e].data.u64)];
            // A peer already whole still has its socket read: level-triggered, a socket left
            // holding bytes would be reported at every wait.
            const bool attendu = !recu.Complet && !recu.Ferme;
            Lire(AEpoll, recu);
            if (attendu && (recu.Complet || recu.Ferme))
                --restants;
        }
        releve = true;
        // A full batch may have more behind it at once; otherwise the next comes after a pause.
        if (n < EvenementsParAttente && restants > 0) {
            const timespec pause{0, PauseReleveNs};
            ::nanosleep(&pause, nullptr);
        }
    }
    int64_t complets = 0;
    for (size_t i = ADebut; i < AFin; ++i)
        if (FRecus[i].Complet)
            ++complets;
    return complets;
}

void ReceveursDiffusion::Lire(int AEpoll, Recu& ARecu)
{
    const int descripteur = ARecu.Pair->Descripteur();
    for (;;) {
        if (ARecu.Tenu == ARecu.Tampon.size())
            ARecu.Tampon.resize(ARecu.Tampon.size() * 2);
        const size_t place = ARecu.Tampon.size() - ARecu.Tenu;
        const ssize_t n = ::recv(descripteur, ARecu.Tampon.data() + ARecu.Tenu, place, MSG_DONTWAIT);
        if (n > 0) {
            ARecu.Tenu += size_t(n);
            // A read short of the room found the socket's queue empty: anything later is
            // reported by the next wait.
            if (size_t(n) < place)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // Closed or failed: out of the set, or it would be reported at every wait.
        ARecu.Ferme = true;
        ::epoll_ctl(AEpoll, EPOLL_CTL_DEL, descripteur, nullptr);
        break;
    }
    if (!ARecu.Complet && ARecu.Tenu >= TailleEnteteTrameRecue &&
        ARecu.Tenu - TailleEnteteTrameRecue >= pair::LireU32(ARecu.Tampon.data() + 2))
        ARecu.Complet = true;
}

} // namespace orv::charge
