/*
 * An eventfd registered with the socket loop carries the wake-up: Signaler adds one to its
 * counter, which makes it readable, and the loop's call to EvenementSocket runs the owner's
 * handler. Nothing here empties the counter by itself, so that handler has to call Vider.
 */
#include "network/ReveilBoucle.h"

#include "platform/rtl/Exceptions.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace orv {

TReveilBoucle::TReveilBoucle(std::function<void()> AQuandReveille) : FQuandReveille(std::move(AQuandReveille))
{
    FEvenement = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (FEvenement < 0)
        throw EOSError(QStringLiteral("eventfd"), errno);
    try {
        FCle = TBoucleSockets::Instance().Ajouter(FEvenement, EPOLLIN, *this);
    } catch (...) {
        ::close(FEvenement);
        throw;
    }
}

TReveilBoucle::~TReveilBoucle()
{
    TBoucleSockets::Instance().Retirer(FCle);
    ::close(FEvenement);
}

void TReveilBoucle::Signaler()
{
    const uint64_t un = 1;
    // Only an interrupted write is tried again; one refused because the counter is full needs no
    // retry, the descriptor being readable already.
    while (::write(FEvenement, &un, sizeof un) < 0 && errno == EINTR) {
    }
}

void TReveilBoucle::Vider()
{
    uint64_t compte = 0;
    while (::read(FEvenement, &compte, sizeof compte) < 0 && errno == EINTR) {
    }
}

void TReveilBoucle::EvenementSocket(uint32_t /*AEvenements*/)
{
    FQuandReveille();
}

} // namespace orv
