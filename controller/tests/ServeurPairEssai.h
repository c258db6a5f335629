#pragma once
// What the tests that drive the real server with the independent test peer share: the peer's
// steps run on a thread of their own while the test thread turns the server's socket loop, and
// the running base is reached through the registry as the launch registers it.

#include "controller/KxServeur.h"
#include "network/VclCommTcp.h"
#include "platform/net/BoucleSockets.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/I_GestionBaseUtilisateurs.h"

#include <atomic>
#include <exception>
#include <optional>
#include <thread>
#include <utility>

namespace orv::essai_serveur {

// Runs AEtape on a thread of its own while this thread turns the server's loop; answers its
// result, or raises here what it raised there.
template <class F>
auto Pendant(F AEtape) -> decltype(AEtape())
{
    std::atomic<bool> fini{false};
    std::optional<decltype(AEtape())> resultat;
    std::exception_ptr echec;
    std::thread pair([&] {
        try {
            resultat.emplace(AEtape());
        } catch (...) {
            echec = std::current_exception();
        }
        fini = true;
    });
    while (!fini)
        TBoucleSockets::Instance().Traiter(5);
    pair.join();
    if (echec)
        std::rethrow_exception(echec);
    return std::move(*resultat);
}

// The running base's manager reduced to the base itself.
class TGestionBaseEssai : public TObjetInterfacable, public IGestionBaseUtilisateurs
{
    ORV_CLASSE(TGestionBaseEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IGestionBaseUtilisateurs)
public:
    explicit TGestionBaseEssai(TBaseXiUTI* ABase) : FBase(ABase) {}
    TBaseXiUTI* GetBaseXiUTI() override { return FBase; }

private:
    TBaseXiUTI* FBase;
};

// TCP alone, on the loopback, on a port the system chooses; answers that port, 0 when the
// server did not become active.
inline uint16_t ActiverTcpBoucleLocale(TKxServeur& AServeur)
{
    AServeur.SetUdpActive(false);
    AServeur.CommunicationTcp()->SetAdresseLocal(QStringLiteral("127.0.0.1"));
    AServeur.SetPortTcp(QStringLiteral("0"));
    TContexteActivation tcp({TypeDefinitionProtocole::TCP}, false, false);
    AServeur.Activer(&tcp, false);
    return AServeur.GetActifTcp() ? AServeur.CommunicationTcp()->GetPortNum() : 0;
}

} // namespace orv::essai_serveur
